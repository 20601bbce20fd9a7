/*
 * Draws a frame's DrawOps with OpenGL, joining neighbours that share a texture and blend mode into
 * one draw call. Init builds the shader program, two buffers and a white texture, and must succeed
 * before the rest does anything; Upload copies an image's pixels to the card, Draw turns ops into
 * quads and issues them, and Release ends it all while the context still exists. The blend mode,
 * viewport size and index count are remembered to save GL calls, so a change made to them
 * elsewhere would go unnoticed. A shared ContextLife tells each image's texture whether its
 * context still lives.
 */
#include "platform/sdl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace platform::sdl {
namespace {

// String literals joined at compile time, into one terminated string.
template <size_t... N>
constexpr auto Join(const char (&... parts)[N]) {
  // Each N counts its literal's terminator; all are dropped and one is put back. Join("ab", "cd")
  // has N of 3 and 3, so 3 + 3 - 2 + 1 = 5 chars, the last left 0.
  std::array<char, (N + ...) - sizeof...(N) + 1> out{};
  size_t at = 0;
  ((std::copy_n(parts, N - 1, out.begin() + at), at += N - 1), ...);
  return out;
}

// The shaders are the same in every build, below the build's first lines
// (gl_api.h).
constexpr char kVertexBody[] = R"(
attribute vec2 position;
attribute vec2 texel;
attribute vec4 tint;
uniform vec2 scale;
varying vec2 uv;
varying vec4 colour;
void main() {
  // Drawable pixels, y down, to clip space.
  gl_Position = vec4(position * scale + vec2(-1.0, 1.0), 0.0, 1.0);
  uv = texel;
  colour = tint;
}
)";

constexpr auto kVertexShader = Join(gl::kVertexHeader, kVertexBody);

// Ends inside an expression: gl::kTexelOrder is spliced in right after the texture2D call, before
// the tail multiplies by the tint.
constexpr char kFragmentHead[] = R"glsl(
uniform sampler2D image;
varying vec2 uv;
varying vec4 colour;
void main() {
  gl_FragColor = texture2D(image, uv))glsl";
constexpr char kFragmentTail[] = R"glsl( * colour;
}
)glsl";
constexpr auto kFragmentShader =
    Join(gl::kFragmentHeader, kFragmentHead, gl::kTexelOrder, kFragmentTail);

enum Attribute : GLuint { kPosition = 0, kTexel = 1, kTint = 2 };

using gl::kInternalFormat;
using gl::kUploadFormat;
using gl::kUploadType;

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

void SetSampling() {
  // Nearest-pixel sampling keeps the game's pixel art (and its terrain) crisp;
  // clamping keeps the edge texels from bleeding in from the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

uint8_t Component(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }
uint8_t AlphaByte(float alpha) {
  const float a = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;  // NaN draws nothing
  return static_cast<uint8_t>(std::lround(a * 255.0f));
}

}  // namespace

// An image's copy on the graphics card. Images may outlive the context (globals
// are released after the program has shut the display), so a texture deletes
// itself only while the context that made it is alive.
struct GlRenderer::Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  // Shared with the renderer, so the alive flag can still be read after the renderer has let go of
  // it.
  std::shared_ptr<ContextLife> life;

  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture() {
    if (id != 0 && life && life->alive) glDeleteTextures(1, &id);
  }
};

bool GlRenderer::Init(std::string& error) {
  if (!gl::Offered(error)) return false;
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader.data(), error);
  if (vs == 0) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader.data(), error);
  if (fs == 0) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  // The slots asked for here take effect at the link, so these calls must come before it.
  glBindAttribLocation(program_, kPosition, "position");
  glBindAttribLocation(program_, kTexel, "texel");
  glBindAttribLocation(program_, kTint, "tint");
  glLinkProgram(program_);
  // Only marks the shaders: GL keeps them while they are attached to the program and frees them
  // with it.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("shader program does not link: ") + log;
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "image"), 0);
  scaleUniform_ = glGetUniformLocation(program_, "scale");

  // The only buffers ever bound: their attribute layout is set once.
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kTexel);
  glEnableVertexAttribArray(kTint);
  glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(kTexel, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(kTint, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));

  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // Set outright, not through BindTexture, whose remembered name may come from an earlier context.
  boundTexture_ = white_;
  SetSampling();
  // Rectangles and lines use this single texel: white times the tint is the tint, so they need no
  // shader of their own.
  const uint32_t opaqueWhite = 0xFFFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, kInternalFormat, 1, 1, 0, kUploadFormat, kUploadType,
               &opaqueWhite);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  // Every entry point is looked up on its first call, and a lookup waits for any
  // library another thread is loading (the mixer loads during the intro): the
  // clipping of partial frames is looked up now, before the first frame.
  glScissor(0, 0, 1, 1);
  glDisable(GL_DITHER);  // exact colours: the palette's grey must read back as itself
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // -1 differs from the mode asked for next, which makes ApplyBlend really set the state; the
  // zeros below likewise force the first index fill, viewport and scale.
  blend_ = -1;
  ApplyBlend(3);
  indexedQuads_ = 0;
  viewW_ = viewH_ = 0;
  // Comes last: while life_ is null, Upload, Draw and Release return at once.
  life_ = std::make_shared<ContextLife>();
  return true;
}

// Needs the context still current, for the deletes. Clearing alive afterwards makes textures still
// held by images skip their own delete; a second call finds no life_ and returns.
void GlRenderer::Release() {
  if (!life_) return;
  if (program_ != 0) glDeleteProgram(program_);
  if (vertexBuffer_ != 0) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
  if (white_ != 0) glDeleteTextures(1, &white_);
  program_ = vertexBuffer_ = indexBuffer_ = white_ = 0;
  life_->alive = false;
  life_.reset();
}

// A texture from an earlier context counts as none, since its name means nothing in this one;
// Upload then makes a new one.
GlRenderer::Texture* GlRenderer::TextureOf(Image& image) {
  auto* texture = static_cast<Texture*>(image.texture.get());
  return texture != nullptr && texture->life == life_ ? texture : nullptr;
}

void GlRenderer::BindTexture(GLuint texture) {
  if (texture == boundTexture_) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture_ = texture;
}

void GlRenderer::Upload(Image& image) {
  if (!life_) return;
  Texture* texture = TextureOf(image);
  if (texture == nullptr) {
    auto made = std::make_shared<Texture>();
    made->life = life_;
    glGenTextures(1, &made->id);
    BindTexture(made->id);
    SetSampling();
    texture = made.get();
    image.texture = std::move(made);
  }
  const Pixmap& pixels = image.pixels;
  if (pixels.Empty() || pixels.Width() <= 0 || pixels.Height() <= 0) return;
  BindTexture(texture->id);
  const void* rows = gl::BeginUpload(pixels, packed_);
  // A new texture is 0 by 0, so its first upload lands here and allocates; later ones of equal
  // size only replace the pixels.
  if (texture->width != pixels.Width() || texture->height != pixels.Height()) {
    glTexImage2D(GL_TEXTURE_2D, 0, kInternalFormat, pixels.Width(), pixels.Height(), 0,
                 kUploadFormat, kUploadType, rows);
    texture->width = pixels.Width();
    texture->height = pixels.Height();
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.Width(), pixels.Height(), kUploadFormat,
                    kUploadType, rows);
  }
  gl::EndUpload();
}

void GlRenderer::ApplyBlend(int mode) {
  if (mode == blend_) return;
  blend_ = mode;
  switch (mode) {
    case 1:  // solid
      glDisable(GL_BLEND);
      break;
    case 4:  // light: adds
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case 5:  // shade: multiplies
      glEnable(GL_BLEND);
      // The colour times what is there, with alpha left out: 0.5 over 0.8 gives 0.4.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    default:  // 3, alpha blending, the game's mode throughout
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

// Adds to the last batch while texture and blend stay the same, and never looks further back,
// because ops must be painted in order: with one blend mode, textures A, A, B, A make three
// batches of 2, 1 and 1 quads.
void GlRenderer::AddQuad(const DrawOp& op, GLuint texture, const float* uv) {
  const int quad = static_cast<int>(vertices_.size() / 4);
  if (batches_.empty() || batches_.back().clear || batches_.back().texture != texture ||
      batches_.back().blend != op.blend) {
    Batch batch;
    batch.texture = texture;
    batch.blend = op.blend;
    batch.firstQuad = quad;
    batches_.push_back(batch);
  }
  const uint8_t r = Component(op.red), g = Component(op.green), b = Component(op.blue);
  const uint8_t a = AlphaByte(op.alpha);
  for (int i = 0; i < 4; ++i)
    vertices_.push_back(
        {op.corners[2 * i], op.corners[2 * i + 1], uv[2 * i], uv[2 * i + 1], r, g, b, a});
  ++batches_.back().quads;
}

// Fills the index buffer ahead of need, at least doubling it: 1025 quads after 1024 make room for
// 2048. The pattern does not depend on what the vertices hold, so it is rewritten only to grow.
void GlRenderer::EnsureIndices(int quads) {
  if (quads <= indexedQuads_) return;
  const int capacity = std::max(quads, std::max(1024, indexedQuads_ * 2));
  std::vector<GLuint> indices;
  indices.reserve(static_cast<size_t>(capacity) * 6);
  for (GLuint q = 0; q < static_cast<GLuint>(capacity); ++q) {
    const GLuint v = q * 4;  // corners go round the quad: two triangles 0-1-2, 0-2-3
    indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
               indices.data(), GL_STATIC_DRAW);
  indexedQuads_ = capacity;
}

// Works in two passes: the ops become vertices and batches in memory, then the vertex buffer is
// filled once and the batches are drawn in order.
void GlRenderer::Draw(const std::vector<DrawOp>& ops, int width, int height,
                      const PixelRect& clip) {
  if (!life_ || width <= 0 || height <= 0 || clip.Empty()) return;
  vertices_.clear();
  batches_.clear();
  const bool clipped = !clip.Covers(WholeScreen(width, height));
  static constexpr float kWhiteTexel[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  for (const DrawOp& op : ops) {
    // What lies wholly outside the clip would be cut away pixel by pixel anyway.
    if (clipped && op.kind != DrawOp::Kind::kClear &&
        !clip.Intersects(Footprint(op, width, height)))
      continue;
    switch (op.kind) {
      case DrawOp::Kind::kClear: {
        Batch batch;
        batch.clear = true;
        batch.red = static_cast<float>(Component(op.red)) / 255.0f;
        batch.green = static_cast<float>(Component(op.green)) / 255.0f;
        batch.blue = static_cast<float>(Component(op.blue)) / 255.0f;
        batches_.push_back(batch);
        break;
      }
      case DrawOp::Kind::kImage: {
        if (!op.image) break;
        Texture* texture = TextureOf(*op.image);
        if (texture == nullptr) {  // never uploaded by this context
          Upload(*op.image);
          texture = TextureOf(*op.image);
        }
        if (texture == nullptr || texture->width <= 0 || texture->height <= 0) break;
        float uv[8];
        for (int i = 0; i < 4; ++i) {
          // Texel positions become fractions of the texture: 16 in one 64 wide is 0.25.
          uv[2 * i] = op.texels[2 * i] / static_cast<float>(texture->width);
          uv[2 * i + 1] = op.texels[2 * i + 1] / static_cast<float>(texture->height);
        }
        AddQuad(op, texture->id, uv);
        break;
      }
      case DrawOp::Kind::kRect:
      case DrawOp::Kind::kLine:
        AddQuad(op, white_, kWhiteTexel);
        break;
    }
  }

  if (width != viewW_ || height != viewH_) {
    glViewport(0, 0, width, height);
    // With the shader's offset of (-1, 1) this maps pixels to clip space: at width 800, x = 800
    // gives 800 * 0.0025 - 1 = 1, and y = 0 gives 1, the top.
    glUniform2f(scaleUniform_, 2.0f / static_cast<float>(width),
                -2.0f / static_cast<float>(height));
    viewW_ = width;
    viewH_ = height;
  }
  const int quads = static_cast<int>(vertices_.size() / 4);
  if (quads > 0) {
    EnsureIndices(quads);
    // Respecifying the whole store each frame lets the driver hand us fresh memory
    // instead of waiting for the previous frame to finish with it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
  }
  if (clipped) {
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows upward: rows 100 to 150 of 600 start at 600 - 150 = 450 and are 50
    // high.
    glScissor(clip.x0, height - clip.y1, clip.x1 - clip.x0,
              clip.y1 - clip.y0);  // rows from the bottom
  }
  for (const Batch& batch : batches_) {
    if (batch.clear) {
      glClearColor(batch.red, batch.green, batch.blue, 1.0f);
      // The scissor limits this too, so a partial frame clears only its clip.
      glClear(GL_COLOR_BUFFER_BIT);
      continue;
    }
    BindTexture(batch.texture);
    ApplyBlend(batch.blend);
    // The offset is in bytes: a batch from quad 3 starts at 3 * 6 * 4 = 72.
    glDrawElements(GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstQuad) * 6 *
                                                 sizeof(GLuint)));
  }
  // Off again, since the next Draw may cover the whole screen and would not turn it off itself.
  if (clipped) glDisable(GL_SCISSOR_TEST);
}

}  // namespace platform::sdl
