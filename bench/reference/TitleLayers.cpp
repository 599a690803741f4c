// What the title menu costs at least: SDL2 and OpenGL 3.3 core, the game's window and buffer
// request, and per 1/60 s frame the layers the title menu shows once it has settled:
//  - a clear of colour and depth;
//  - the title movie: the same Theora file decoded with libtheora at the movie's own rate, each
//    new picture converted to BGRA on the CPU (by tables) and uploaded whole into a texture of the coded
//    frame's size, drawn as one opaque quad of that size from the screen's top left (blending
//    off: the picture has no transparency), depth tested and written;
//  - the menu: 30 alpha-blended sprites of the menu's sizes and colours from two textures of the
//    menu's sizes (a 256x128 atlas and a 512x512 glyph page), in six draw calls, near over far.
// Paced by sleeping to the next 1/60 s as the game's frame pacer does. Nothing of the engine is
// linked: scripts/idle-cpu --title --x11 measures the game's title against it in the same run.
//   qm_titlelayers MOVIE.ogv [seconds]   (runs until SIGINT/SIGTERM without seconds)
#include <SDL.h>
#include <epoxy/gl.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_bStop = 0;

void OnSignal(int) { g_bStop = 1; }

// The movie's Theora packets, read once; played in a loop as the title plays its movie.
struct Movie {
    th_info info{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    std::vector<std::vector<unsigned char>> frames; // the data packets after the headers
    size_t next = 0;
};

bool LoadMovie(const char* path, Movie& movie)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    th_comment comment;
    th_info_init(&movie.info);
    th_comment_init(&comment);
    ogg_stream_state stream{};
    bool haveStream = false;
    int headers = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            if (!ogg_page_bos(&page))
                continue;
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&page));
            ogg_stream_pagein(&candidate, &page);
            ogg_packet packet;
            // A Theora stream opens with its identification header: 0x80 then "theora".
            if (ogg_stream_packetpeek(&candidate, &packet) == 1 && packet.bytes >= 7 && packet.packet[0] == 0x80 &&
                std::memcmp(packet.packet + 1, "theora", 6) == 0) {
                stream = candidate;
                haveStream = true;
            } else {
                ogg_stream_clear(&candidate);
                continue;
            }
        } else if (ogg_page_serialno(&page) != stream.serialno) {
            continue;
        } else {
            ogg_stream_pagein(&stream, &page);
        }
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                const int r = th_decode_headerin(&movie.info, &comment, &movie.setup, &packet);
                if (r < 0)
                    return false;
                if (r > 0) {
                    ++headers;
                    continue;
                }
                headers = 3; // the first data packet
            }
            movie.frames.emplace_back(packet.packet, packet.packet + packet.bytes);
        }
    }
    if (haveStream)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    th_comment_clear(&comment);
    if (!movie.setup || movie.frames.empty())
        return false;
    movie.decoder = th_decode_alloc(&movie.info, movie.setup);
    return movie.decoder != nullptr;
}

// Decodes the next packet; true with the picture converted into `bgra` when it holds a new one.
bool DecodeNext(Movie& movie, std::vector<unsigned char>& bgra)
{
    if (movie.next == movie.frames.size())
        movie.next = 0; // the first packet is a key frame: the loop decodes on from it
    std::vector<unsigned char>& data = movie.frames[movie.next++];
    ogg_packet packet{};
    packet.packet = data.data();
    packet.bytes = static_cast<long>(data.size());
    packet.granulepos = -1;
    if (th_decode_packetin(movie.decoder, &packet, nullptr) != 0)
        return false; // a repeated frame (or a bad packet): the picture stays
    th_ycbcr_buffer planes;
    th_decode_ycbcr_out(movie.decoder, planes);
    const int w = static_cast<int>(movie.info.frame_width), h = static_cast<int>(movie.info.frame_height);
    // Studio-range BT.601 by tables, integer: the chroma terms once per pair of pixels.
    static const struct Tables {
        int y[256], rv[256], gu[256], gv[256], bu[256];
        unsigned char clamp[1024 + 512];
        Tables()
        {
            for (int i = 0; i < 256; ++i) {
                y[i] = 298 * (i - 16) + 128;
                rv[i] = 409 * (i - 128);
                gu[i] = -100 * (i - 128);
                gv[i] = -208 * (i - 128);
                bu[i] = 516 * (i - 128);
            }
            for (int i = 0; i < 1024 + 512; ++i)
                clamp[i] = static_cast<unsigned char>(std::clamp(i - 512, 0, 255));
        }
    } t;
    const unsigned char* clamp = t.clamp + 512;
    for (int y = 0; y < h; ++y) {
        const unsigned char* py = planes[0].data + y * planes[0].stride;
        const unsigned char* pu = planes[1].data + (y >> 1) * planes[1].stride;
        const unsigned char* pv = planes[2].data + (y >> 1) * planes[2].stride;
        unsigned char* out = bgra.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; x += 2) {
            const int r = t.rv[pv[x >> 1]], g = t.gu[pu[x >> 1]] + t.gv[pv[x >> 1]], b = t.bu[pu[x >> 1]];
            for (int k = 0; k < 2 && x + k < w; ++k) {
                const int c = t.y[py[x + k]];
                unsigned char* o = out + 4 * (x + k);
                o[0] = clamp[(c + b) >> 8];
                o[1] = clamp[(c + g) >> 8];
                o[2] = clamp[(c + r) >> 8];
                o[3] = 255;
            }
        }
    }
    return true;
}

GLuint Compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "qm_titlelayers: %s\n", log);
    }
    return shader;
}

// Position in screen pixels (y down) and depth, colour, texture coordinates.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main()
{
    // The game's orthographic screen: 960 x 540, y down, depth 0.1 (near) to 100 (far).
    gl_Position = vec4(position.x / 480.0 - 1.0, 1.0 - position.y / 270.0, (position.z - 0.1) / 99.9 * 2.0 - 1.0, 1.0);
    vColour = colour;
    vUv = uv;
}
)";

const char* const kFragmentSource = R"(#version 330 core
in vec4 vColour;
in vec2 vUv;
uniform sampler2D picture;
out vec4 colour;
void main()
{
    colour = texture(picture, vUv) * vColour;
}
)";

void Quad(std::vector<Vertex>& out, float x, float y, float w, float h, float z, const float rgba[4], float u0 = 0.0f,
          float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
{
    const Vertex a{x, y, z, rgba[0], rgba[1], rgba[2], rgba[3], u0, v0};
    const Vertex b{x + w, y, z, rgba[0], rgba[1], rgba[2], rgba[3], u1, v0};
    const Vertex c{x, y + h, z, rgba[0], rgba[1], rgba[2], rgba[3], u0, v1};
    const Vertex d{x + w, y + h, z, rgba[0], rgba[1], rgba[2], rgba[3], u1, v1};
    out.insert(out.end(), {a, b, c, c, b, d});
}

GLuint MakeTexture(int w, int h, const void* pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qm_titlelayers MOVIE.ogv [seconds]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.0;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Movie movie;
    if (!LoadMovie(argv[1], movie)) {
        std::fprintf(stderr, "qm_titlelayers: %s is not a Theora movie\n", argv[1]);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qm_titlelayers: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("title layers", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "qm_titlelayers: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexSource));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentSource));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);

    const int mw = static_cast<int>(movie.info.frame_width), mh = static_cast<int>(movie.info.frame_height);
    std::vector<unsigned char> picture(static_cast<size_t>(mw) * mh * 4, 0);
    const GLuint movieTexture = MakeTexture(mw, mh, picture.data());
    const std::vector<unsigned char> atlasPixels(256 * 128 * 4, 0xC0), glyphPixels(512 * 512 * 4, 0xC0);
    const GLuint atlas = MakeTexture(256, 128, atlasPixels.data());
    const GLuint glyphs = MakeTexture(512, 512, glyphPixels.data());

    // The movie's quad, then the menu's sprites far to near in their draw calls (first vertex,
    // vertex count, texture): the sizes, places, depths and colours the title menu queues.
    const float white[4] = {1, 1, 1, 1}, amber[4] = {1, 0.666667f, 0.156863f, 1};
    std::vector<Vertex> vertices;
    Quad(vertices, -static_cast<float>(movie.info.pic_x), -static_cast<float>(movie.info.pic_y), float(mw), float(mh),
         50.0f, white, 0.0f, 0.0f, 1.0f, 1.0f);
    struct Call {
        GLint first;
        GLsizei count;
        GLuint texture;
    };
    std::vector<Call> calls;
    auto begin = [&](GLuint texture) { calls.push_back({static_cast<GLint>(vertices.size()), 0, texture}); };
    auto end = [&] { calls.back().count = static_cast<GLsizei>(vertices.size()) - calls.back().first; };
    auto centred = [&](float cx, float cy, float w, float h, float z, const float* rgba) {
        Quad(vertices, cx - w / 2, cy - h / 2, w, h, z, rgba, 0.1f, 0.1f, 0.4f, 0.4f);
    };
    begin(atlas);
    centred(640, 270, 42.6f, 42.6f, 3.5f, white); // the turning ornament
    end();
    begin(atlas);
    centred(480, 270, 160, 64, 3, white); // the logo
    centred(321, 270, 24, 24, 3, white);
    // The two choice frames: nine pieces each, the chosen one amber.
    for (int frame = 0; frame < 2; ++frame) {
        const float* rgba = frame == 0 ? amber : white;
        const float top = frame == 0 ? 326.0f : 382.0f;
        const float rows[3][2] = {{top, 4}, {top + 18, 32}, {top + 36, 4}};
        for (const auto& row : rows) {
            centred(407, row[0], 4, row[1], 3, rgba);
            centred(480, row[0], 142, row[1], 3, rgba);
            centred(553, row[0], 4, row[1], 3, rgba);
        }
    }
    end();
    begin(glyphs);
    const float letters[8][4] = {{440, 346, 17, 18}, {461, 346, 14, 18}, {480, 346, 18, 19}, {500, 346, 19, 18},
                                 {520, 346, 15, 19}, {460, 402, 17, 18}, {480, 402, 18, 18}, {500, 402, 16, 17}};
    for (int i = 0; i < 5; ++i)
        centred(letters[i][0], letters[i][1], letters[i][2], letters[i][3], 2.8f, white);
    end();
    begin(glyphs);
    for (int i = 5; i < 8; ++i)
        centred(letters[i][0], letters[i][1], letters[i][2], letters[i][3], 2.8f, white);
    end();
    begin(atlas);
    centred(560, 240, 24, 24, 2, white);
    end();
    begin(atlas);
    centred(384.5f, 344, 23, 28, 1, white); // the cursor
    end();

    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(7 * sizeof(float)));
    glViewport(0, 0, 960, 540);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    const double moviePeriod = double(movie.info.fps_denominator) / double(movie.info.fps_numerator);
    const auto start = Clock::now();
    auto next = start;
    double movieClock = 0.0, movieDue = 0.0;
    while (!g_bStop) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                g_bStop = 1;
        // The movie advances at its own rate: a new picture every other frame at 30 frames a second.
        movieClock += 1.0 / 60.0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, movieTexture);
        while (movieClock >= movieDue) {
            movieDue += moviePeriod;
            if (DecodeNext(movie, picture))
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mw, mh, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
        }
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glEnable(GL_BLEND);
        for (const Call& call : calls) {
            glBindTexture(GL_TEXTURE_2D, call.texture);
            glDrawArrays(GL_TRIANGLES, call.first, call.count);
        }
        SDL_GL_SwapWindow(window);
        next += period;
        const auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
        if (seconds > 0.0 && std::chrono::duration<double>(Clock::now() - start).count() >= seconds)
            break;
    }
    th_decode_free(movie.decoder);
    th_setup_free(movie.setup);
    th_info_clear(&movie.info);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
