// The OpenGL context of the process, on the SDL window behind a window of the layer above.
#include "Platform/Backend/GLContext.h"

#include "Platform/Backend/PlatformLog.h"
#include "Platform/Backend/Video.h"

#include <SDL.h>

namespace {

// One context for the process, created on the first successful attach and deleted only by
// BackendGLShutdown.
SDL_GLContext g_GLContext = nullptr;
// The window the context was last made current on, so a repeated make-current on the same window
// is skipped.
SDL_Window* g_pContextWindow = nullptr;
// -1 while no shutdown hook is registered.
int g_nShutdownHook = -1;

// A zero key gives null without asking the video layer.
SDL_Window* ResolveWindow(BackendWindowKey key) { return key ? BackendGetSDLWindow(key) : nullptr; }

} // namespace

bool BackendGLAttach(BackendWindowKey key)
{
    SDL_Window* window = ResolveWindow(key);
    if (!window) {
        PLATFORM_LOG_ERROR << "No window to attach the OpenGL context to";
        return false;
    }
    if (!g_GLContext) {
        // The context is created on whichever window is attached first; later attaches reuse it.
        g_GLContext = SDL_GL_CreateContext(window);
        if (!g_GLContext) {
            PLATFORM_LOG_ERROR << "OpenGL 3.3 core context could not be created: " << SDL_GetError();
            return false;
        }
        // The context goes before the windows when video shuts down.
        g_nShutdownHook = BackendAddShutdownHook(BackendGLShutdown);
    }
    if (SDL_GL_MakeCurrent(window, g_GLContext) != 0) {
        PLATFORM_LOG_ERROR << "OpenGL context could not be made current: " << SDL_GetError();
        return false;
    }
    g_pContextWindow = window;
    // Swap interval 0 asks SDL not to wait for vertical retrace, so a swap returns at once.
    SDL_GL_SetSwapInterval(0);
    return true;
}

bool BackendGLMakeCurrent(BackendWindowKey key)
{
    SDL_Window* window = ResolveWindow(key);
    if (!window || !g_GLContext)
        return false;
    // SDL_GL_MakeCurrent is called only when the target window changes.
    if (window == g_pContextWindow)
        return true;
    if (SDL_GL_MakeCurrent(window, g_GLContext) != 0)
        return false;
    g_pContextWindow = window;
    return true;
}

void BackendGLSwap(BackendWindowKey key)
{
    SDL_Window* window = ResolveWindow(key);
    if (!window || !g_GLContext)
        return;
    if (window != g_pContextWindow && SDL_GL_MakeCurrent(window, g_GLContext) == 0)
        g_pContextWindow = window;
    SDL_GL_SwapWindow(window);
}

bool BackendGLDrawableSize(BackendWindowKey key, int* width, int* height)
{
    SDL_Window* window = ResolveWindow(key);
    if (!window)
        return false;
    SDL_GL_GetDrawableSize(window, width, height);
    return true;
}

bool BackendWindowIsMinimized(BackendWindowKey key)
{
    SDL_Window* window = ResolveWindow(key);
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void BackendGLShutdown()
{
    // The hook is removed first, so a direct call leaves nothing registered to run again at video
    // shutdown.
    if (g_nShutdownHook >= 0) {
        BackendRemoveShutdownHook(g_nShutdownHook);
        g_nShutdownHook = -1;
    }
    if (g_GLContext) {
        // Unbinds the context from this thread before deleting it, and both globals are cleared so
        // a later attach creates a new context.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(g_GLContext);
        g_GLContext = nullptr;
        g_pContextWindow = nullptr;
    }
}

int BackendGetDisplayCount()
{
    // Each display query first makes sure video is initialised and reports 0 or false when it is
    // not.
    if (!BackendInitVideo())
        return 0;
    int count = SDL_GetNumVideoDisplays();
    // A negative count, which SDL returns on error, becomes 0.
    return count > 0 ? count : 0;
}

bool BackendGetDesktopMode(int display, BackendDisplayMode* mode)
{
    SDL_DisplayMode m;
    if (!BackendInitVideo() || SDL_GetDesktopDisplayMode(display, &m) != 0)
        return false;
    *mode = {m.w, m.h, m.refresh_rate};
    return true;
}

int BackendGetDisplayModeCount(int display)
{
    if (!BackendInitVideo())
        return 0;
    int count = SDL_GetNumDisplayModes(display);
    return count > 0 ? count : 0;
}

bool BackendGetDisplayMode(int display, int index, BackendDisplayMode* mode)
{
    SDL_DisplayMode m;
    if (!BackendInitVideo() || SDL_GetDisplayMode(display, index, &m) != 0)
        return false;
    *mode = {m.w, m.h, m.refresh_rate};
    return true;
}
