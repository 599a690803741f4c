// The program's frame (Application).
#include "Application/Application.h"

// Each pass drains every queued message and then ticks once, whether or not messages were waiting;
// only a drained batch that held WM_QUIT returns before the tick.
void Application::Run()
{
    bool quit = false;
    MSG msg;
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Whatever is queued behind the quit message is still dispatched.
            do {
                if (msg.message == WM_QUIT)
                    quit = true;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
            if (quit)
                return;
        }
        Tick();
    }
}

void Application::Quit() { PostQuitMessage(0); }

LRESULT Application::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return 0;
    // The posted quit reaches Run's next drain, and this message still gets the default handling
    // below.
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_ACTIVATE: m_EventManager.Post(new EvtWinMsgActivate(hWnd, wParam, lParam)); break;
    case WM_QUIT:
        ShowWindow(hWnd, SW_HIDE);
        // The window keeps only the popup style and moves to 0,0 at its current size, out of the
        // topmost band.
        SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
        return 0;
    default: break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
