#pragma once
// The OpenGL the page's renderer speaks: WebGL 1, which offers all the game
// uses. The shared renderer includes this as "gl_api.h", found in the folder of
// the build it is compiled for (platform/desktop/gl_api.h is the desktop's).
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/pixmap.h"

namespace platform::sdl::gl {

// WebGL 1 speaks GLSL ES 1.00, which must be told a float precision. Positions
// are drawable pixels, thousands of them: half precision would round them, so
// the vertex shader asks for full precision; colours and texture coordinates
// need less.
inline constexpr char kVertexHeader[] = "#version 100\nprecision highp float;\n";
inline constexpr char kFragmentHeader[] = "#version 100\nprecision mediump float;\n";
// WebGL 1 cannot upload BGRA: an ARGB word, which is the bytes B, G, R, A in
// memory, goes up as RGBA, and the shader puts the channels back in order.
inline constexpr char kTexelOrder[] = ".bgra";

inline constexpr GLint kInternalFormat = GL_RGBA;
inline constexpr GLenum kUploadFormat = GL_RGBA;
inline constexpr GLenum kUploadType = GL_UNSIGNED_BYTE;

inline bool Offered(std::string& /*error*/) { return true; }

// The rows an upload of `pixels` reads. WebGL 1 has no row length: a window on
// a wider buffer is packed tight into `packed` first.
inline const void* BeginUpload(const Pixmap& pixels, std::vector<uint32_t>& packed) {
  if (pixels.Pitch() == pixels.Width()) return pixels.Row(0);
  packed.resize(static_cast<size_t>(pixels.Width()) * pixels.Height());
  for (int y = 0; y < pixels.Height(); ++y)
    std::copy_n(pixels.Row(y), pixels.Width(),
                packed.data() + static_cast<size_t>(y) * pixels.Width());
  return packed.data();
}
inline void EndUpload() {}

}  // namespace platform::sdl::gl
