// A frame with nothing to draw. The render system's own tick (clear, begin, end, present) on a
// 960 x 540 window, against a bare OpenGL clear and swap of a window of the same size made
// through the same backend; and a 960 x 540 back buffer shown scaled in a 1280 x 720 window,
// against a bare clear of an offscreen framebuffer of that size copied scaled into the window.
// The case's time is the whole process's CPU per frame (the rasteriser's threads included); the
// counters add the submitting thread's CPU and the wall time. Every frame is finished on both
// sides, so that no frame's rendering is left running into the next one's timing.
#include "FrameClock.h"
#include "Platform/Backend/GLContext.h"
#include "Platform/Backend/Video.h"
#include "Platform/D3D9/D3D9.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/IWindowProc.h"
#include "System/Graphics/RenderWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace {

// The 960 x 540 size is the back buffer of all four cases and also the window of the unscaled
// pair; the scaled pair's 1280 x 720 window is 4/3 of it each way (960 x 4/3 = 1280, 540 x 4/3 =
// 720).
constexpr int kWidth = 960, kHeight = 540;
constexpr int kScaledWidth = 1280, kScaledHeight = 720;

// Passes every message to the default handler, so the window serves only as a surface to draw
// into.
class NullWindowProc : public IWindowProc {
public:
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
};

void BM_IdleFrame(benchmark::State& state)
{
    NullWindowProc proc;
    RenderWindow window;
    window.Create(&proc, "idle frame bench", kWidth, kHeight, false);
    // The render system is deleted before the window is destroyed and the video backend shut down,
    // so the device never outlives its window.
    auto* renderSystem = new D3D9RenderSystem;
    // A failed window or device skips the case, but the cleanup after the branch still runs on
    // both paths.
    if (!window.GetHandle() || !renderSystem->Init(&window)) {
        state.SkipWithError("no render device");
    } else {
        FrameClock clock;
        for (auto _ : state) {
            clock.Start();
            renderSystem->Clear(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
            renderSystem->BeginScene();
            renderSystem->EndScene();
            renderSystem->Present();
            glFinish();
            // With UseManualTime, the framework reports these process CPU seconds in place of its
            // own timer; the thread and wall clocks reach the output only through Report.
            state.SetIterationTime(clock.Stop());
        }
        // Turns the summed clocks into per-frame millisecond counters; with no frames timed it
        // adds none.
        clock.Report(state);
    }
    delete renderSystem;
    window.Destroy();
    // Called on success and on skip alike, so each case leaves the backend shut down before the
    // next case makes its own window.
    BackendShutdownVideo();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_IdleFrame_Baseline(benchmark::State& state)
{
    NullWindowProc proc;
    RenderWindow window;
    window.Create(&proc, "idle frame bench baseline", kWidth, kHeight, false);
    // The GL calls below need the context this attaches to the window; no render system is created
    // on this side.
    if (!window.GetHandle() || !BackendGLAttach(window.GetHandle())) {
        state.SkipWithError("no OpenGL context");
    } else {
        FrameClock clock;
        for (auto _ : state) {
            clock.Start();
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            // Colour and depth are both cleared, matching the render system's clear of target and
            // depth.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            BackendGLSwap(window.GetHandle());
            glFinish();
            state.SetIterationTime(clock.Stop());
        }
        clock.Report(state);
    }
    window.Destroy();
    BackendShutdownVideo();
}
BENCHMARK(BM_IdleFrame_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ScaledIdleFrame(benchmark::State& state)
{
    NullWindowProc proc;
    RenderWindow window;
    window.Create(&proc, "scaled idle frame bench", kScaledWidth, kScaledHeight, false);
    // Uses the device interface directly so the back buffer can be 960 x 540 while the window is
    // 1280 x 720; the windowed Present with null rectangles then stretches it over the window.
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window.GetHandle();
    pp.Windowed = TRUE;
    // The 16-bit depth buffer matches the baseline's GL_DEPTH_COMPONENT16 renderbuffer.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    // Short-circuiting calls CreateDevice only when the window and the Direct3D object exist; on
    // failure device stays null, so the release below skips it.
    if (!window.GetHandle() || !d3d ||
        FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.GetHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                 &device))) {
        state.SkipWithError("no render device");
    } else {
        FrameClock clock;
        for (auto _ : state) {
            clock.Start();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device->BeginScene();
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            glFinish();
            state.SetIterationTime(clock.Stop());
        }
        clock.Report(state);
    }
    // The device is released before the Direct3D object that made it, and both before the window
    // goes.
    if (device)
        device->Release();
    if (d3d)
        d3d->Release();
    window.Destroy();
    BackendShutdownVideo();
}
BENCHMARK(BM_ScaledIdleFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ScaledIdleFrame_Baseline(benchmark::State& state)
{
    NullWindowProc proc;
    RenderWindow window;
    window.Create(&proc, "scaled idle frame bench baseline", kScaledWidth, kScaledHeight, false);
    if (!window.GetHandle() || !BackendGLAttach(window.GetHandle())) {
        state.SkipWithError("no OpenGL context");
    } else {
        // This framebuffer stands for the D3D back buffer: a 960 x 540 RGBA8 colour buffer with a
        // 16-bit depth buffer.
        GLuint framebuffer = 0, buffers[2] = {};
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        FrameClock clock;
        for (auto _ : state) {
            clock.Start();
            // Rebound each frame because the draw binding is moved to the window below; binding
            // GL_FRAMEBUFFER sets both draw and read back to the offscreen buffer for the clear.
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Only the draw binding moves, so the read framebuffer stays the offscreen one, which
            // is the blit's source.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            // Linear filtering stretches 960 x 540 to 1280 x 720, the same scale the D3D side gets
            // from Present.
            glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kScaledWidth, kScaledHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            BackendGLSwap(window.GetHandle());
            glFinish();
            state.SetIterationTime(clock.Stop());
        }
        clock.Report(state);
        // Unbound before deletion so no deleted object remains bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers);
        glDeleteFramebuffers(1, &framebuffer);
    }
    window.Destroy();
    BackendShutdownVideo();
}
BENCHMARK(BM_ScaledIdleFrame_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
