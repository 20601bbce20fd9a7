/* Links every library of the prefix the way the game will and prints the
 * versions they report, so a broken or half-built prefix shows at once.
 * Also round-trips a buffer through zlib: a miscompiled zlib would fail it,
 * and libpng decodes through it. Run under node by web/deps/check-prefix.sh. */
#include <SDL.h>
#include <SDL_mixer.h>
#include <png.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    const SDL_version *mixer = Mix_Linked_Version();
    printf("SDL2 %d.%d.%d\n", sdl.major, sdl.minor, sdl.patch);
    printf("SDL2_mixer %d.%d.%d\n", mixer->major, mixer->minor, mixer->patch);
    printf("libpng %s\n", png_get_libpng_ver(NULL));
    printf("zlib %s\n", zlibVersion());
    printf("vorbis %s\n", vorbis_version_string());

    /* ov_clear on a zeroed file touches vorbisfile without any stream. */
    OggVorbis_File file;
    memset(&file, 0, sizeof file);
    ov_clear(&file);

    unsigned char text[4096], packed[8192], unpacked[4096];
    for (size_t i = 0; i < sizeof text; ++i) text[i] = (unsigned char)(i * i % 251);
    uLongf packedSize = sizeof packed, unpackedSize = sizeof unpacked;
    if (compress(packed, &packedSize, text, sizeof text) != Z_OK
        || uncompress(unpacked, &unpackedSize, packed, packedSize) != Z_OK
        || unpackedSize != sizeof text || memcmp(text, unpacked, sizeof text) != 0) {
        fprintf(stderr, "zlib round trip failed\n");
        return 1;
    }
    printf("zlib round trip ok (%lu bytes to %lu)\n", (unsigned long)sizeof text, (unsigned long)packedSize);
    return 0;
}
