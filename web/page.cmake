# The page: index.html, index.js and index.wasm in ANTIPODES_PAGE_DIR.
# ANTIPODES_WEB_LOOP chooses how the game's loops give the browser its turn:
#   asyncify  the loops stay as they are; each sleep unwinds to the browser
set(ANTIPODES_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is written")
set(ANTIPODES_WEB_OPT -O2 CACHE STRING "emcc's optimisation for the page")

file(WRITE ${CMAKE_BINARY_DIR}/web_library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(antipodes PROPERTIES
  OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${ANTIPODES_PAGE_DIR})
set_property(TARGET antipodes APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
target_link_options(antipodes PRIVATE
  ${ANTIPODES_WEB_OPT}
  -sASYNCIFY
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # The game reads only files built into it.
  -sFILESYSTEM=0
  # The HTML minifier of this emscripten crashes at -O2.
  -sMINIFY_HTML=0
  # Called by SDL2's audio code from JavaScript only, so the linker would drop them.
  # Given in a file: make would double the dollar signs of a command line.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.json
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html)
