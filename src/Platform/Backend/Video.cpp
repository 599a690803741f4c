// The SDL video side of the platform layer.
#include "Platform/Backend/Video.h"

#include "Platform/Backend/PlatformLog.h"

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Set from the signal handler, read by the pump on the main thread.
volatile std::sig_atomic_t g_SignalPending = 0;
// When the pending signal came, in milliseconds of the monotonic clock.
std::atomic<int64_t> g_SignalTimeMs{0};

int64_t MonotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OnTerminateSignal(int signal)
{
    // A second signal before the pump took up the first: the main thread is stuck and would
    // never see it, so the process ends here.
    if (g_SignalPending)
        _exit(128 + signal);
    g_SignalTimeMs.store(MonotonicMs(), std::memory_order_relaxed);
    g_SignalPending = 1;
}

struct VideoState {
    bool ready = false;
    bool exitHookRegistered = false;
    bool screensaverAsked = false;
    std::string error;
    std::map<BackendWindowKey, SDL_Window*> windows;
    std::set<BackendWindowKey> released; // released windows: hidden, freed at shutdown
    std::map<Uint32, BackendWindowKey> byId;
    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> observers;
    std::vector<std::pair<int, std::function<void()>>> shutdownHooks;
    int nextId = 1;
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};
    SDL_Cursor* arrow = nullptr;
};

VideoState& State()
{
    static VideoState state;
    return state;
}

SDL_Window* LiveWindow(BackendWindowKey key)
{
    VideoState& s = State();
    if (s.released.count(key))
        return nullptr;
    auto it = s.windows.find(key);
    return it == s.windows.end() ? nullptr : it->second;
}

BackendWindowKey LiveKeyOf(Uint32 windowId)
{
    VideoState& s = State();
    auto it = s.byId.find(windowId);
    if (it == s.byId.end() || s.released.count(it->second))
        return nullptr;
    return it->second;
}

void InstallSignalHandlers()
{
    VideoState& s = State();
    struct sigaction action = {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &s.oldInt);
    sigaction(SIGTERM, &action, &s.oldTerm);
}

void RestoreSignalHandlers()
{
    VideoState& s = State();
    sigaction(SIGINT, &s.oldInt, nullptr);
    sigaction(SIGTERM, &s.oldTerm, nullptr);
}

void ExitHook() { BackendShutdownVideo(); }

int PinLibrary(struct dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// The OpenGL driver libraries that the first window loads stay loaded until the process ends:
// restarting video then finds them in place, and the allocations they keep until exit can still
// be told apart by library name.
void PinLoadedLibraries()
{
    static bool pinned = false;
    if (!pinned) {
        pinned = true;
        dl_iterate_phdr(PinLibrary, nullptr);
    }
}

// SDL never tells when a screensaver would start, so the windows are asked once whether it may.
void AskScreensaver(BackendWindowEvents& events)
{
    VideoState& s = State();
    if (s.screensaverAsked)
        return;
    const std::optional<bool> allowed = events.ScreensaverAllowed();
    if (!allowed)
        return;
    s.screensaverAsked = true;
    if (*allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// A borderless window over the whole desktop is the game's full screen. Window managers (and
// Wayland, which places windows itself) only honour that through the desktop full-screen state.
bool CoversDesktop(const BackendWindowPlace& place)
{
    int width = 0, height = 0;
    return !place.bordered && place.x == 0 && place.y == 0 && BackendDesktopSize(&width, &height) &&
           place.width == width && place.height == height;
}

// SDL falls back to a driver without any screen when no display can be reached; a window there
// is never seen, so unless that driver was asked for, the missing display is the failure. Empty
// when a display was found or a driver was asked for.
std::string MissingDisplay()
{
    const char* current = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!current || (asked && *asked) || (std::strcmp(current, "offscreen") != 0 && std::strcmp(current, "dummy") != 0))
        return "";
    std::string reason = "there is no display to open a window on: ";
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11)
        reason += std::string("the X display \"") + x11 + "\" (DISPLAY) accepts no connection";
    else
        reason += "DISPLAY is not set";
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        reason += std::string(", nor does the Wayland display \"") + wayland + "\" (WAYLAND_DISPLAY)";
    return reason + ". SDL_VIDEODRIVER=offscreen runs without a display.";
}

} // namespace

bool BackendInitVideo()
{
    VideoState& s = State();
    if (s.ready)
        return true;
    // Terminal signals are ours: they close the windows through the message queue.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A full-screen window stays when another window takes the focus, as a popup does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Every caller retries; the reason is logged once.
        const std::string reason = SDL_GetError();
        if (reason != s.error)
            PLATFORM_LOG_ERROR << "The video system could not start: " << reason;
        s.error = reason;
        return false;
    }
    if (const std::string missing = MissingDisplay(); !missing.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (missing != s.error)
            PLATFORM_LOG_ERROR << "The video system could not start: " << missing;
        s.error = missing;
        return false;
    }
    s.error.clear();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own framebuffer can then serve as a device's back buffer (8-bit colour and
    // alpha, a 16-bit depth buffer) when the two have the same size.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    InstallSignalHandlers();
    s.ready = true;
    s.screensaverAsked = false;
    if (!s.exitHookRegistered) {
        s.exitHookRegistered = true;
        std::atexit(ExitHook);
    }
    return true;
}

void BackendShutdownVideo()
{
    VideoState& s = State();
    if (!s.ready)
        return;
    auto hooks = std::move(s.shutdownHooks);
    s.shutdownHooks.clear();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        it->second();
    for (auto& entry : s.windows)
        SDL_DestroyWindow(entry.second);
    s.windows.clear();
    s.released.clear();
    s.byId.clear();
    if (s.arrow) {
        SDL_FreeCursor(s.arrow);
        s.arrow = nullptr;
    }
    RestoreSignalHandlers();
    g_SignalPending = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.ready = false;
}

bool BackendIsVideoReady() { return State().ready; }

double BackendSecondsSinceUnseenQuitSignal()
{
    if (!g_SignalPending)
        return -1.0;
    return static_cast<double>(MonotonicMs() - g_SignalTimeMs.load(std::memory_order_relaxed)) / 1000.0;
}

const std::string& BackendVideoError() { return State().error; }

SDL_Window* BackendGetSDLWindow(BackendWindowKey window)
{
    VideoState& s = State();
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : it->second;
}

void BackendPumpEvents(BackendWindowEvents& events)
{
    VideoState& s = State();
    if (g_SignalPending) {
        g_SignalPending = 0;
        events.QuitAsked();
    }
    if (!s.ready)
        return;
    AskScreensaver(events);

    std::set<BackendWindowKey> cursorMoved, sizeMoved;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const auto observers = s.observers; // an observer may remove itself
        for (const auto& observer : observers)
            observer.second(e);

        switch (e.type) {
        case SDL_WINDOWEVENT: {
            BackendWindowKey key = LiveKeyOf(e.window.windowID);
            if (!key)
                break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: events.FocusChanged(key, true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: events.FocusChanged(key, false); break;
            case SDL_WINDOWEVENT_CLOSE: events.CloseAsked(key); break;
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int x = 0, y = 0, width = 0, height = 0;
                SDL_Window* window = LiveWindow(key);
                SDL_GetWindowPosition(window, &x, &y);
                SDL_GetWindowSize(window, &width, &height);
                if (events.ClientMoved(key, x, y, width, height))
                    sizeMoved.insert(key);
                break;
            }
            case SDL_WINDOWEVENT_ENTER: cursorMoved.insert(key); break;
            default: break;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (BackendWindowKey key = LiveKeyOf(e.motion.windowID))
                cursorMoved.insert(key);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = e.key.keysym;
            const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
            BackendWindowKey window = LiveKeyOf(e.key.windowID);
            if (window && enter && (key.mod & KMOD_ALT))
                events.AltEnter(window, key.scancode == SDL_SCANCODE_KP_ENTER, e.key.repeat != 0);
            break;
        }
        default: break;
        }
    }
    // A drag gives many moves; the window hears once that it ended, and the cursor once per pump.
    for (BackendWindowKey key : sizeMoved)
        events.MoveEnded(key);
    for (BackendWindowKey key : cursorMoved)
        events.CursorOver(key);
}

int BackendAddEventObserver(std::function<void(const SDL_Event&)> fn)
{
    VideoState& s = State();
    const int id = s.nextId++;
    s.observers.emplace_back(id, std::move(fn));
    return id;
}

void BackendRemoveEventObserver(int id)
{
    std::erase_if(State().observers, [id](const auto& entry) { return entry.first == id; });
}

int BackendAddShutdownHook(std::function<void()> fn)
{
    VideoState& s = State();
    const int id = s.nextId++;
    s.shutdownHooks.emplace_back(id, std::move(fn));
    return id;
}

void BackendRemoveShutdownHook(int id)
{
    std::erase_if(State().shutdownHooks, [id](const auto& entry) { return entry.first == id; });
}

bool BackendDesktopSize(int* width, int* height)
{
    if (!State().ready)
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool BackendCreateWindow(BackendWindowKey key, const char* title, const BackendWindowPlace& place, bool visible)
{
    VideoState& s = State();
    if (!s.ready)
        return false;
    Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!place.bordered)
        flags |= SDL_WINDOW_BORDERLESS;
    if (place.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (place.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (CoversDesktop(place))
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, place.width, place.height, flags);
    if (!window) {
        // A display without an alpha channel or depth buffer still gets a window: devices then
        // keep their back buffer offscreen.
        PLATFORM_LOG_WARNING << "The window \"" << title << "\" has no 8-bit alpha and 16-bit depth (" << SDL_GetError()
                             << "); asking for a plain colour buffer";
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window = SDL_CreateWindow(title, place.x, place.y, place.width, place.height, flags);
    }
    if (!window) {
        PLATFORM_LOG_ERROR << "The window \"" << title << "\" could not be created: " << SDL_GetError();
        return false;
    }
    PinLoadedLibraries();
    s.windows[key] = window;
    s.byId[SDL_GetWindowID(window)] = key;
    return true;
}

void BackendPlaceWindow(BackendWindowKey key, const BackendWindowPlace& place)
{
    SDL_Window* window = LiveWindow(key);
    if (!window)
        return;
    const bool fullScreen = CoversDesktop(place);
    const bool wasFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (wasFullScreen && !fullScreen)
        SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, place.bordered ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window, place.resizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window, place.topmost ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window, place.width, place.height);
    SDL_SetWindowPosition(window, place.x, place.y);
    if (fullScreen && !wasFullScreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void BackendShowWindow(BackendWindowKey key, bool visible)
{
    if (SDL_Window* window = LiveWindow(key)) {
        if (visible)
            SDL_ShowWindow(window);
        else
            SDL_HideWindow(window);
    }
}

void BackendFocusWindow(BackendWindowKey key)
{
    if (SDL_Window* window = LiveWindow(key))
        SDL_RaiseWindow(window);
}

void BackendSetWindowTitle(BackendWindowKey key, const char* title)
{
    if (SDL_Window* window = LiveWindow(key))
        SDL_SetWindowTitle(window, title);
}

void BackendSetWindowIcon(BackendWindowKey key, const uint32_t* argb, int width, int height)
{
    SDL_Window* window = LiveWindow(key);
    if (!window || !argb)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

void BackendReleaseWindow(BackendWindowKey key)
{
    SDL_Window* window = LiveWindow(key);
    if (!window)
        return;
    SDL_HideWindow(window);
    State().released.insert(key);
}

void BackendShowCursor(bool arrow)
{
    VideoState& s = State();
    if (!s.ready)
        return;
    if (arrow) {
        if (!s.arrow)
            s.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (s.arrow)
            SDL_SetCursor(s.arrow);
    }
    SDL_ShowCursor(arrow ? SDL_ENABLE : SDL_DISABLE);
}
