// The yardstick for the game's start-up: the least a program can do to show a
// frame in the game's window. It opens the window and OpenGL context exactly as
// the real backend does (the same hints, attributes, place, size and flags, swap
// interval 1), then clears to the game's grey and presents, 60 times a second,
// until it is asked to quit (SIGTERM, SIGINT or the window's close).
//
// scripts/measure_startup.sh times it beside the game; by hand:
//
//   xvfb-run -s '-screen 0 1024x768x24' BUILD/bench/bare_window_bench
//
// Nothing of the game is used, not even its renderer: the difference between the
// two figures is what the game does of its own before its first frame.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bare_window.h"

namespace {

// With --textured, every frame also draws one alpha-blended textured quad through
// a minimal shader program: what it costs a program to show its first picture with
// shaders at all (the driver sets up its shader compiler and translates the first
// drawing to machine code), beside the bare clear.
struct TexturedQuad {
  GLuint program = 0, buffer = 0, texture = 0;

  static GLuint Shader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  }

  void Init() {
    const GLuint vs =
        Shader(GL_VERTEX_SHADER,
               "#version 120\nattribute vec2 position; attribute vec2 texel; varying vec2 uv;\n"
               "void main() { gl_Position = vec4(position, 0.0, 1.0); uv = texel; }\n");
    const GLuint fs = Shader(
        GL_FRAGMENT_SHADER,
        "#version 120\nuniform sampler2D image; varying vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(image, uv) * vec4(1.0, 1.0, 1.0, 0.01); }\n");
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texel");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(program);
    // A quad the size of a 284 x 125 picture in the middle of a 1024 x 768 screen.
    const float quad[] = {-0.277f, 0.163f,  0, 0, 0.277f,  0.163f,  1, 0,
                          0.277f,  -0.163f, 1, 1, -0.277f, -0.163f, 0, 1};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    std::vector<uint32_t> pixels(284 * 125, 0xFFFFFFFFu);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 284, 125, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void Draw() const { glDrawArrays(GL_TRIANGLE_FAN, 0, 4); }
};

}  // namespace

int main(int argc, char** argv) {
  const bool textured = argc > 1 && std::string(argv[1]) == "--textured";
  const bare::GameWindow w = bare::OpenGameWindow("bare_window_bench");
  SDL_DisplayMode mode{};
  SDL_GetDesktopDisplayMode(0, &mode);
  TexturedQuad quad;
  if (textured) quad.Init();
  SDL_StartTextInput();
  SDL_WarpMouseInWindow(w.window, mode.w / 2, mode.h / 2);
  return bare::RunAt60Hz(w, [&] {
    if (textured) quad.Draw();
  });
}
