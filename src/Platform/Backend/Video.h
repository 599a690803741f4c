// The SDL video side of the platform layer: the video driver, one SDL window behind each window
// of the layer above, and the event pump that hands what happened to those windows up as plain
// calls (the window layer above turns them into its messages). Only the backend includes SDL;
// this header names its types without defining them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

// A window as the layer above names it: the backend keys its SDL window by it and hands it back
// in events, never looking into it.
using BackendWindowKey = void*;

// What the event pump reports, in the order it happened, to the window layer above.
class BackendWindowEvents {
public:
    // SIGINT or SIGTERM came: the program is asked to end.
    virtual void QuitAsked() = 0;
    virtual void FocusChanged(BackendWindowKey window, bool gained) = 0;
    // The user asked to close the window (its close button).
    virtual void CloseAsked(BackendWindowKey window) = 0;
    // The system moved or resized the window's client area (screen coordinates); true when that
    // changed where the window is.
    virtual bool ClientMoved(BackendWindowKey window, int x, int y, int width, int height) = 0;
    // Once per pump for a window that ClientMoved changed: the move or resize is over.
    virtual void MoveEnded(BackendWindowKey window) = 0;
    // Once per pump for a window the cursor moved over or entered.
    virtual void CursorOver(BackendWindowKey window) = 0;
    // Alt with Enter (or the keypad's Enter) went down; `repeat` when the key is held.
    virtual void AltEnter(BackendWindowKey window, bool keypad, bool repeat) = 0;
    // Whether the screensaver may start, asked at a pump after video starts until it is answered;
    // nothing while no window is shown to answer.
    virtual std::optional<bool> ScreensaverAllowed() = 0;

protected:
    ~BackendWindowEvents() = default;
};

// Starts SDL video once (later calls answer whether it runs). Sets the OpenGL attributes of a 3.3
// core context with 8-bit RGBA and 16-bit depth on the default framebuffer before any window
// exists, and catches SIGINT and SIGTERM for the pump to report. Shutdown runs at exit on its own.
bool BackendInitVideo();
// Runs the shutdown hooks (newest first: the GL context goes before its window), frees every SDL
// window, hidden ones included, restores the signal handlers and stops SDL video.
void BackendShutdownVideo();
bool BackendIsVideoReady();
// Seconds since SIGINT or SIGTERM came while the pump has not yet taken it up, or -1 when none
// waits. Code that may run long without pumping (a data file's Lua) checks it to stop; a second
// signal before the pump takes up the first ends the process at once with status 128 + signal.
double BackendSecondsSinceUnseenQuitSignal();
// Why the last start of video failed; empty when it did not.
const std::string& BackendVideoError();

// The SDL window behind a window, also after BackendReleaseWindow (hidden); null when unknown.
SDL_Window* BackendGetSDLWindow(BackendWindowKey window);

// Takes the pending SDL events, hands each to the observers first and reports what it means for
// the windows to `events`; a signal received since the last pump comes first, as QuitAsked.
void BackendPumpEvents(BackendWindowEvents& events);
int BackendAddEventObserver(std::function<void(const SDL_Event&)> fn);
void BackendRemoveEventObserver(int id);

// Work to do before the SDL windows are freed at shutdown, such as deleting a GL context.
int BackendAddShutdownHook(std::function<void()> fn);
void BackendRemoveShutdownHook(int id);

// --- Used by the window layer above ---
struct BackendWindowPlace {
    int x, y, width, height; // client area, screen coordinates
    bool bordered;
    bool resizable;
    bool topmost;
};
bool BackendDesktopSize(int* width, int* height);
bool BackendCreateWindow(BackendWindowKey window, const char* title, const BackendWindowPlace& place, bool visible);
void BackendPlaceWindow(BackendWindowKey window, const BackendWindowPlace& place);
void BackendShowWindow(BackendWindowKey window, bool visible);
void BackendFocusWindow(BackendWindowKey window);
void BackendSetWindowTitle(BackendWindowKey window, const char* title);
void BackendSetWindowIcon(BackendWindowKey window, const uint32_t* argb, int width, int height);
// Hides the window and keeps its SDL window (and any GL context on it) until shutdown.
void BackendReleaseWindow(BackendWindowKey window);
void BackendShowCursor(bool arrow);
