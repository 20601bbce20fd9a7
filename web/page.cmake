# The page: index.html, index.js and index.wasm in ANTIPODES_PAGE_DIR, and
# beside them the files the page fetches for itself (ANTIPODES_PAGE_FILES).
# ANTIPODES_WEB_LOOP chooses how the game's frames give the browser its turn:
#   callback  the browser calls each pass from its display refresh, once the
#             frame the pass would wait for is due (the default: smaller, see
#             docs/measuring.md)
#   asyncify  each wait inside a pass unwinds to the browser and resumes after
#             a timeout (emscripten's ASYNCIFY)
set(ANTIPODES_WEB_LOOP callback CACHE STRING "callback or asyncify")
set_property(CACHE ANTIPODES_WEB_LOOP PROPERTY STRINGS callback asyncify)
if(ANTIPODES_WEB_LOOP STREQUAL "asyncify")
  set(web_loop_options -sASYNCIFY)
  target_compile_definitions(antipodes_sdl PRIVATE ANTIPODES_WEB_ASYNCIFY)
elseif(ANTIPODES_WEB_LOOP STREQUAL "callback")
  set(web_loop_options "")
else()
  message(FATAL_ERROR "ANTIPODES_WEB_LOOP is '${ANTIPODES_WEB_LOOP}': use callback or asyncify")
endif()
set(ANTIPODES_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page is written")
set(ANTIPODES_WEB_OPT -Oz CACHE STRING "emcc's optimisation for the page's link")

file(WRITE ${CMAKE_BINARY_DIR}/web_library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
# The shell as sent: its comments are for the reader of web/shell.html, not for
# every player's download (emcc's own HTML minifier crashes, see below). Only
# comments that stand on lines of their own go: // lines of its script, /* */
# in its style, <!-- --> in its markup.
file(READ ${CMAKE_SOURCE_DIR}/web/shell.html shell_text)
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" shell_text "${shell_text}")
string(REGEX REPLACE "\n[ \t]*/\\*([^*]|\\*+[^*/])*\\*+/" "" shell_text "${shell_text}")
string(REGEX REPLACE "\n[ \t]*<!--[^\n]*-->" "" shell_text "${shell_text}")
set(page_shell ${CMAKE_BINARY_DIR}/shell.html)
file(WRITE ${page_shell}.in "${shell_text}")
configure_file(${page_shell}.in ${page_shell} COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)
set_target_properties(antipodes PROPERTIES
  OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${ANTIPODES_PAGE_DIR})
set_property(TARGET antipodes APPEND PROPERTY LINK_DEPENDS ${page_shell})
set(web_page_options -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 --shell-file ${page_shell})
# No threads: sounds are decoded in the frame loop's idle moments.
target_compile_definitions(antipodes_platform PRIVATE ANTIPODES_IDLE_DECODING=1)
target_link_options(antipodes PRIVATE
  ${ANTIPODES_WEB_OPT}
  ${web_loop_options}
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  # glGetError reports WebGL's own errors only, not also those emscripten's GL
  # layer records of its own; the browsers a page of WebGL 1 runs in all decode
  # text with TextDecoder.
  -sGL_TRACK_ERRORS=0 -sTEXTDECODER=2
  ${web_page_options}
  # The smaller allocator: the game allocates little once a match runs.
  -sMALLOC=emmalloc
  # SDL's surface converter and run-length decoder stay out (platform/web/no_surface_conversion.cpp).
  -Wl,--wrap=SDL_ConvertSurfaceFormat -Wl,--wrap=SDL_UnRLESurface
  # The game reads only files built into it.
  -sFILESYSTEM=0
  # The HTML minifier of this emscripten crashes at -O2.
  -sMINIFY_HTML=0
  # Called by SDL2's audio code from JavaScript only, so the linker would drop them.
  # Given in a file: make would double the dollar signs of a command line.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.json
  # The page hands over the files it fetched (platform/web/late_files.cpp):
  # nothing in the program calls those functions, so the linker is told to keep them.
  -Wl,-u,antipodes_file_expected -Wl,-u,antipodes_file_arrived -Wl,-u,antipodes_file_missing
  # And the page's buttons press and hold the game's keys (platform/web/page.cpp).
  -Wl,-u,antipodes_page_press -Wl,-u,antipodes_page_hold
  # The same for online play's controls (web/online.js, net/web/online_page.cpp),
  # and the browser's WebSocket they use.
  -Wl,-u,antipodes_online_create -Wl,-u,antipodes_online_join -Wl,-u,antipodes_online_state
  -Wl,-u,antipodes_online_room -Wl,-u,antipodes_online_words -Wl,-u,antipodes_online_leave
  -Wl,-u,antipodes_online_check -lwebsocket.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall)

# The Closure Compiler minifies the page's JavaScript (a third of what emcc's
# own minifier leaves). web/build-page.sh installs it from web/tools' lock file;
# without it the page builds as before, only larger.
set(ANTIPODES_CLOSURE_COMPILER ${CMAKE_SOURCE_DIR}/web/tools/node_modules/.bin/google-closure-compiler
    CACHE FILEPATH "The Closure Compiler emcc minifies the page's JavaScript with")
if(EXISTS ${ANTIPODES_CLOSURE_COMPILER})
  # The names the shell shares with SDL2's script are kept (web/closure-externs.js).
  target_link_options(antipodes PRIVATE --closure 1
    "--closure-args=--externs=${CMAKE_SOURCE_DIR}/web/closure-externs.js")
  set_property(TARGET antipodes APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/closure-externs.js)
  # emcc finds the compiler through its configuration, which this variable sets.
  set_property(TARGET antipodes PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${ANTIPODES_CLOSURE_COMPILER})
else()
  message(WARNING "no Closure Compiler at ${ANTIPODES_CLOSURE_COMPILER}: the page's JavaScript is only "
                  "minified by emcc (web/build-page.sh installs it)")
endif()

set(page_files "")
foreach(name IN LISTS ANTIPODES_PAGE_FILES)
  add_custom_command(
    OUTPUT ${ANTIPODES_PAGE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ASSET_DIR}/${name} ${ANTIPODES_PAGE_DIR}/${name}
    DEPENDS ${ASSET_DIR}/${name}
    VERBATIM)
  list(APPEND page_files ${ANTIPODES_PAGE_DIR}/${name})
endforeach()
# Online play's controls and the QR code library they load, both only when the
# player first asks for online play (web/online.js); the library comes from
# web/tools' lock file, as the Closure Compiler does.
set(ANTIPODES_QRCODE_JS ${CMAKE_SOURCE_DIR}/web/tools/node_modules/qrcode-generator/qrcode.js
    CACHE FILEPATH "qrcode-generator's script, which the page's online controls load")
set(online_files ${CMAKE_SOURCE_DIR}/web/online.js=online.js)
if(EXISTS ${ANTIPODES_QRCODE_JS})
  list(APPEND online_files ${ANTIPODES_QRCODE_JS}=qrcode.js)
else()
  message(WARNING "no qrcode-generator at ${ANTIPODES_QRCODE_JS}: the page shows room links without a QR code "
                  "(web/build-page.sh installs it)")
endif()
foreach(pair IN LISTS online_files)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 name)
  add_custom_command(
    OUTPUT ${ANTIPODES_PAGE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${ANTIPODES_PAGE_DIR}/${name}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND page_files ${ANTIPODES_PAGE_DIR}/${name})
endforeach()
add_custom_target(antipodes_page_files ALL DEPENDS ${page_files})
add_dependencies(antipodes antipodes_page_files)

# Nothing the page runs throws: the headless test backend's exit does, and it
# is not part of the page.
foreach(page_library antipodes_platform antipodes_net antipodes_sdl antipodes_game antipodes_assets antipodes)
  target_compile_options(${page_library} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
endforeach()

# The finished page (web/finish-page.mjs): icons and manifest, the code's sizes
# for the progress bar, the service worker named by the build's contents, and
# compressed copies for static hosts. The icons are the asset generator's
# (--icons), drawn by the desktop build beside its art and sounds.
get_filename_component(default_icon_dir ${ASSET_DIR} DIRECTORY)
set(ANTIPODES_ICON_DIR ${default_icon_dir}/icons CACHE PATH "The asset generator's icons (antipodes-SIZE.png)")
find_program(ANTIPODES_NODE NAMES node nodejs REQUIRED)
set(page_finished ${CMAKE_BINARY_DIR}/page-finished.stamp)
add_custom_command(
  OUTPUT ${page_finished}
  COMMAND ${ANTIPODES_NODE} ${CMAKE_SOURCE_DIR}/web/finish-page.mjs ${ANTIPODES_PAGE_DIR} ${ANTIPODES_ICON_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${page_finished}
  DEPENDS antipodes ${page_files} ${CMAKE_SOURCE_DIR}/web/finish-page.mjs ${CMAKE_SOURCE_DIR}/web/sw.js
          ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest
          ${ANTIPODES_ICON_DIR}/antipodes-32.png ${ANTIPODES_ICON_DIR}/antipodes-192.png
          ${ANTIPODES_ICON_DIR}/antipodes-512.png
  COMMENT "Finishing the page: icons, manifest, service worker, compressed copies"
  VERBATIM)
add_custom_target(antipodes_page_finish ALL DEPENDS ${page_finished})
