# The browser build's libraries, from the prefix web/deps.sh builds with emcc,
# given the target names the desktop build gets from pkg-config, so the rest of
# the build is the same for both. Needs -DCMAKE_FIND_ROOT_PATH=PREFIX: the
# emscripten toolchain searches only inside its roots.

find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# Named by path: emcc takes -lSDL2_mixer for its own port, which cannot be fetched.
find_library(ANTIPODES_MIXER_LIB SDL2_mixer REQUIRED)
find_library(ANTIPODES_VORBISFILE_LIB vorbisfile REQUIRED)
find_library(ANTIPODES_VORBIS_LIB vorbis REQUIRED)
find_library(ANTIPODES_OGG_LIB ogg REQUIRED)
find_path(ANTIPODES_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
get_filename_component(ANTIPODES_PREFIX_INCLUDE ${ANTIPODES_SDL2_INCLUDE} DIRECTORY)

add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE
  ${ANTIPODES_VORBISFILE_LIB} ${ANTIPODES_VORBIS_LIB} ${ANTIPODES_OGG_LIB})
target_include_directories(PkgConfig::VORBISFILE INTERFACE ${ANTIPODES_PREFIX_INCLUDE})

# SDL2 and its mixer, linked in. The SDL2 folder goes first: emcc puts its own
# SDL 1 headers on the system path.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${ANTIPODES_SDL2_INCLUDE} ${ANTIPODES_PREFIX_INCLUDE})
target_link_libraries(PkgConfig::SDL2 INTERFACE ${ANTIPODES_MIXER_LIB} SDL2::SDL2-static)
set(SDL2_MIXER_INCLUDE_DIRS ${ANTIPODES_SDL2_INCLUDE})
# WebGL comes with emscripten's own GL library; there is no epoxy.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)

# C++20's std::bit_cast, which this emscripten's C++ library lacks.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/compat/bit_cast.h")

# A page is sent before it runs: its C++ is built for size. The game's steps
# are the same single-precision operations whatever the optimisation (no fast
# math, no contraction), which the desktop/page match comparison checks.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
# Nor does it carry run-time type names: nothing of the game asks a type at run time.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
