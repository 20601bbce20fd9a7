// The JavaScript in EM_JS and EM_ASM is not C++, and the formatter would break it:
// clang-format off
/* The bare page: SDL2 opens a WebGL 1 canvas and audio, and every frame draws
 * one textured quad. It is the yardstick for the game's page: whatever start-up
 * time or CPU the game's page costs beyond this one is the game's own.
 *
 * It tells the page (and the harness) what it did through window.bare:
 * firstFrameMs is performance.now() when the first frame was drawn, which
 * counts from the start of the navigation; frames counts the frames drawn. */
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>

/* The quad's colour: the harness looks for exactly this at the canvas centre.
 * The texture holds it in every texel, so a wrong upload or a broken sampler
 * shows as another colour, not as the same one. */
enum { QuadR = 255, QuadG = 128, QuadB = 0 };
enum { TexSize = 4 };

static const char *const vertexSource =
    "#version 100\n"
    "attribute vec2 pos;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "    uv = pos * 0.5 + 0.5;\n"
    "    gl_Position = vec4(pos * 0.5, 0.0, 1.0);\n"
    "}\n";

static const char *const fragmentSource =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform sampler2D tex;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(tex, uv); }\n";

static SDL_Window *window;
static int frames;

static GLuint compile(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512];
        glGetShaderInfoLog(shader, sizeof text, NULL, text);
        fprintf(stderr, "shader: %s\n", text);
    }
    return shader;
}

static void setUpDrawing(void)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glBindAttribLocation(program, 0, "pos");
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "tex"), 0);

    /* Two triangles as a strip covering the middle half of the canvas. */
    static const GLfloat corners[] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);

    unsigned char texels[TexSize * TexSize * 4];
    for (int i = 0; i < TexSize * TexSize; ++i) {
        texels[i * 4 + 0] = QuadR;
        texels[i * 4 + 1] = QuadG;
        texels[i * 4 + 2] = QuadB;
        texels[i * 4 + 3] = 255;
    }
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    /* WebGL 1 takes RGBA bytes only; nearest sampling, as the game's images. */
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TexSize, TexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

/* Silence: the game's page keeps an audio device open all the time, so the
 * yardstick pays for one too. */
static void fillSilence(void *user, Uint8 *stream, int length)
{
    (void)user;
    SDL_memset(stream, 0, length);
}

static void openAudio(void)
{
    SDL_AudioSpec want = { 0 };
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillSilence;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0);
    if (device == 0) {
        /* A browser without audio is still a browser we draw in. */
        printf("no audio: %s\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

static void frame(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }

    int width, height;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);

    ++frames;
    if (frames == 1) {
        EM_ASM({ window.bare.firstFrameMs = performance.now(); });
        printf("first frame drawn\n");
    }
    EM_ASM({ window.bare.frames = $0; }, frames);
}

int main(void)
{
    /* Built field by field: a comma would split EM_ASM's macro arguments. */
    EM_ASM({
        window.bare = {};
        window.bare.frames = 0;
        window.bare.firstFrameMs = null;
    });
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    /* The shell's style makes the canvas fill the window; SDL follows the
     * canvas's CSS size from then on because the window is resizable. */
    double cssWidth, cssHeight;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              (int)cssWidth, (int)cssHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == NULL || SDL_GL_CreateContext(window) == NULL) {
        fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    setUpDrawing();
    openAudio();

    /* 0 fps: one call per requestAnimationFrame, in step with the display. */
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
// clang-format on
