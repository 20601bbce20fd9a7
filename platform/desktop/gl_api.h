#pragma once
// The OpenGL the desktop's renderer speaks: OpenGL 2.1 through libepoxy. The
// shared renderer includes this as "gl_api.h", found in the folder of the build
// it is compiled for (platform/web/gl_api.h is the page's WebGL 1).
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/pixmap.h"

namespace platform::sdl::gl {

// The shaders' first line: GLSL 1.20.
inline constexpr char kVertexHeader[] = "#version 120\n";
inline constexpr char kFragmentHeader[] = "#version 120\n";
// The texels come in the order the shader uses.
inline constexpr char kTexelOrder[] = "";

// ARGB in a 32-bit word is exactly BGRA with the 8_8_8_8_REV packing, on any
// byte order: no conversion on our side.
inline constexpr GLint kInternalFormat = GL_RGBA8;
inline constexpr GLenum kUploadFormat = GL_BGRA;
inline constexpr GLenum kUploadType = GL_UNSIGNED_INT_8_8_8_8_REV;

// Whether the context offers what the renderer uses; if not, `error` says why.
inline bool Offered(std::string& error) {
  if (epoxy_gl_version() >= 21) return true;
  const int v = epoxy_gl_version();
  error = "OpenGL 2.1 is not available (the driver offers " + std::to_string(v / 10) + "." +
          std::to_string(v % 10) + ")";
  return false;
}

// The rows an upload of `pixels` reads, set up for it. The buffer may be a
// window on a wider one: rows are Pitch() pixels apart.
inline const void* BeginUpload(const Pixmap& pixels, std::vector<uint32_t>& /*packed*/) {
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.Pitch());
  return pixels.Row(0);
}
inline void EndUpload() { glPixelStorei(GL_UNPACK_ROW_LENGTH, 0); }

}  // namespace platform::sdl::gl
