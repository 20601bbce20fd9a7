#pragma once
// Draws a frame's primitives with OpenGL 2.1: one shader, one vertex buffer
// streamed per frame, one draw call per run of primitives that share a texture
// and blend mode. Rectangles and lines use a white texel, so the same shader
// serves them.
// The build's own OpenGL, from its folder (platform/desktop/, platform/web/).
#include "gl_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/damage.h"
#include "platform/draw/draw_op.h"
#include "platform/draw/image.h"

namespace platform::sdl {

class GlRenderer {
 public:
  GlRenderer() = default;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // With the context current. On failure `error` says why.
  bool Init(std::string& error);
  // Frees the renderer's objects while the context is still current; textures
  // that images still hold become inert. Later calls are harmless.
  void Release();

  // Makes the image's texture (creating it on first use) hold its whole pixel buffer.
  void Upload(Image& image);
  // Draws the primitives in order into a drawable of width x height pixels,
  // touching only the pixels inside `clip`.
  void Draw(const std::vector<DrawOp>& ops, int width, int height, const PixelRect& clip);

 private:
  struct ContextLife {
    bool alive = true;
  };
  struct Texture;
  struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
  };
  struct Batch {
    bool clear = false;
    GLuint texture = 0;
    int blend = 3;
    int firstQuad = 0;
    int quads = 0;
    float red = 0, green = 0, blue = 0;  // clear colour
  };

  Texture* TextureOf(Image& image);
  void AddQuad(const DrawOp& op, GLuint texture, const float* uv);
  void EnsureIndices(int quads);
  void BindTexture(GLuint texture);
  void ApplyBlend(int mode);

  std::shared_ptr<ContextLife> life_;
  GLuint program_ = 0;
  GLint scaleUniform_ = -1;
  GLuint vertexBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  GLuint white_ = 0;
  int indexedQuads_ = 0;
  GLuint boundTexture_ = 0;
  int blend_ = -1;
  int viewW_ = 0, viewH_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> packed_;  // a window packed tight for an upload without row length (WebGL)
  std::vector<Batch> batches_;
};

}  // namespace platform::sdl
