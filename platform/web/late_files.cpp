// Files the page fetches beside the program instead of carrying them inside it:
// the long music, which the first frame does not need and would otherwise wait
// for (web/page.cmake leaves it out of the wasm). web/shell.html starts each
// fetch with the page, says which files are coming once the program can hear it
// (before main runs), and hands over the bytes, or the news that they will not
// come, when the fetch is over. The game then finds them under their names in
// the resource table, like the files built in.
#include <emscripten.h>

#include <vector>

#include "platform/files/resources.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE void antipodes_file_expected(const char* name) {
  platform::ExpectResource(name);
}

// The page frees the bytes after the call: the table keeps its own copy.
EMSCRIPTEN_KEEPALIVE void antipodes_file_arrived(const char* name, const unsigned char* bytes,
                                                 int length) {
  platform::DeliverResource(name,
                            std::vector<unsigned char>(bytes, bytes + (length > 0 ? length : 0)));
}

// The fetch failed: the game goes on without the file (silent, for the music).
EMSCRIPTEN_KEEPALIVE void antipodes_file_missing(const char* name) {
  platform::GiveUpResource(name);
}

}  // extern "C"
