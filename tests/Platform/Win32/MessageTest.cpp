/*
 * Tests the message layer that turns SDL events, signals and posted messages into window messages.
 * TestProc records each dispatched message, except creation and final destruction, into g_Seen,
 * and answers the screensaver question with g_ScreensaverAnswer. The MessageTest fixture starts
 * video and registers the window class for each test; at teardown it destroys the window, drains
 * the queue and shuts video down. Each test pushes SDL events or posts messages, pumps the queue
 * with Drain and compares g_Seen. A shown window is asked about the screensaver once after video
 * starts, so SeenWithoutScreensaver filters that question out of comparisons.
 */
#include "Platform/Backend/Video.h"
#include "Platform/Win32/Windows.h"

#include <SDL.h>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The defaulted == lets whole vectors of recorded messages be compared with EXPECT_EQ.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// Globals, because TestProc is a plain function with no object to write to. They are reset in
// SetUp and cleared again just before each measured pump.
std::vector<Seen> g_Seen;
LRESULT g_ScreensaverAnswer = 0;

LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creation and final-destroy messages go to the default handler unrecorded, so expected lists
    // hold only the messages a test drives.
    if (message == WM_NCCREATE || message == WM_CREATE || message == WM_NCDESTROY)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    g_Seen.push_back({message, wParam, lParam});
    // The low four bits of a system command's wParam are masked off before comparing with
    // SC_SCREENSAVE.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_SCREENSAVE)
        return g_ScreensaverAnswer;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class MessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_Seen.clear();
        g_ScreensaverAnswer = 0;
        ASSERT_TRUE(BackendInitVideo()) << BackendVideoError();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "QmMessageTest";
        RegisterClassExA(&wc);
    }
    void TearDown() override
    {
        // The window is destroyed and the queue drained before video shuts down, so nothing queued
        // outlives the test.
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        Drain();
        BackendShutdownVideo();
    }

    HWND Create(DWORD style = 0x12CE0000)
    {
        m_hwnd = CreateWindowExA(0, "QmMessageTest", "", style, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
        return m_hwnd;
    }

    // Dispatches everything queued; returns the messages taken, WM_QUIT included.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> taken;
        MSG msg;
        // No window filter and PM_REMOVE, so thread messages and WM_QUIT are taken as well; only
        // those with a window reach TestProc.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg.message);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return taken;
    }

    // Dispatched messages other than the one-time screensaver question.
    std::vector<Seen> SeenWithoutScreensaver() const
    {
        std::vector<Seen> out;
        for (const Seen& s : g_Seen)
            if (s.message != WM_SYSCOMMAND)
                out.push_back(s);
        return out;
    }

    // Synthetic events carry this id so the backend routes them to m_hwnd.
    Uint32 SdlId() const { return SDL_GetWindowID(BackendGetSDLWindow(m_hwnd)); }

    HWND m_hwnd = nullptr;
};

} // namespace

TEST_F(MessageTest, QuitComesAfterThePostedMessagesAndOnlyOnce)
{
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    Drain();
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0); // a thread message: no window to dispatch to

    MSG msg;
    // A filtered PM_NOREMOVE peek finds WM_USER + 2 even though it was posted after the quit, and
    // it leaves the queue as it was for Drain.
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    g_Seen.clear();
    // WM_QUIT is taken last, after messages posted both before and after PostQuitMessage.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_QUIT}));
    // WM_USER + 3 was taken but has no window, so TestProc never saw it.
    EXPECT_EQ(SeenWithoutScreensaver(), (std::vector<Seen>{{WM_USER + 1, 0, 0}, {WM_USER + 2, 0, 0}}));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitCarriesItsExitCode)
{
    PostQuitMessage(7);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // The exit code travels in wParam, and the quit has no window.
    EXPECT_EQ(msg.hwnd, nullptr);
}

TEST_F(MessageTest, DestroyingAWindowDropsItsPostedMessages)
{
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    Drain();
    PostMessageA(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    // Cleared so TearDown does not destroy the handle a second time.
    m_hwnd = nullptr;
    EXPECT_TRUE(Drain().empty());
    // Posting to a destroyed handle is refused.
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(MessageTest, SdlEventsBecomeWindowMessages)
{
    ASSERT_NE(Create(), nullptr);
    Drain();
    // Laid out as a Win32 keystroke lParam: repeat count 1 in the low word, scan code 0x1C at bit
    // 16, and bit 29 set because Alt is held. The cases add bit 30 for a repeat and bit 24 for the
    // keypad key.
    const LPARAM altEnter = 1 | (0x1C << 16) | (1 << 29);
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<Seen> expected;
    };
    // These lambdas capture the fixture, so SdlId is read when each case is built, after Create.
    auto windowEvent = [&](Uint8 kind) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SdlId();
        e.window.event = kind;
        return e;
    };
    auto key = [&](SDL_Scancode code, Uint16 mod, Uint8 repeat) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SdlId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        return e;
    };
    // Gaining focus gives WM_ACTIVATEAPP before WM_ACTIVATE, and losing it gives the reverse. Of
    // the key cases, only Alt with either Enter key gives messages; Enter alone and Alt+A give
    // none.
    const Case cases[] = {
        {"focus gained",
         windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
         {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}}},
        {"focus lost",
         windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0}}},
        {"alt+enter",
         key(SDL_SCANCODE_RETURN, KMOD_LALT, 0),
         {{WM_SYSKEYDOWN, VK_RETURN, altEnter}, {WM_SYSCHAR, VK_RETURN, altEnter}}},
        {"alt+enter held",
         key(SDL_SCANCODE_RETURN, KMOD_RALT, 1),
         {{WM_SYSKEYDOWN, VK_RETURN, altEnter | (1 << 30)}, {WM_SYSCHAR, VK_RETURN, altEnter | (1 << 30)}}},
        {"keypad enter",
         key(SDL_SCANCODE_KP_ENTER, KMOD_LALT, 0),
         {{WM_SYSKEYDOWN, VK_RETURN, altEnter | (1 << 24)}, {WM_SYSCHAR, VK_RETURN, altEnter | (1 << 24)}}},
        {"enter without alt", key(SDL_SCANCODE_RETURN, KMOD_NONE, 0), {}},
        {"alt+a", key(SDL_SCANCODE_A, KMOD_LALT, 0), {}},
        {"other window",
         [&] {
             SDL_Event e = windowEvent(SDL_WINDOWEVENT_CLOSE);
             // An id other than this window's: the close must reach no window.
             e.window.windowID += 100;
             return e;
         }(),
         {}},
    };
    for (const Case& c : cases) {
        g_Seen.clear();
        SDL_Event e = c.event;
        // SDL_PushEvent returns 1 when the event was queued; otherwise the test stops with SDL's
        // error.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Drain();
        EXPECT_EQ(SeenWithoutScreensaver(), c.expected) << c.name;
    }
}

TEST_F(MessageTest, ClosingTheSdlWindowEndsInDestroy)
{
    ASSERT_NE(Create(), nullptr);
    Drain();
    g_Seen.clear();
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    Drain();
    EXPECT_EQ(SeenWithoutScreensaver(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    // TestProc passes WM_CLOSE to DefWindowProcA, and the expected WM_DESTROY shows that default
    // handling destroys the window.
    EXPECT_FALSE(IsWindow(m_hwnd));
    m_hwnd = nullptr;
}

TEST_F(MessageTest, TerminalSignalsCloseTheWindow)
{
    for (int signal : {SIGINT, SIGTERM}) {
        ASSERT_NE(Create(), nullptr);
        Drain();
        g_Seen.clear();
        // The raised signal shows up as WM_CLOSE on the next pump, for SIGINT and SIGTERM alike.
        std::raise(signal);
        Drain();
        EXPECT_EQ(SeenWithoutScreensaver(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}})) << signal;
        EXPECT_FALSE(IsWindow(m_hwnd));
        m_hwnd = nullptr;
    }
    // With no window left, a signal ends the loop directly.
    std::raise(SIGINT);
    EXPECT_EQ(Drain(), std::vector<UINT>{WM_QUIT});
}

TEST_F(MessageTest, ScreensaverFollowsTheWindowsAnswerOnce)
{
    // A nonzero answer refuses the screensaver, so SDL's screensaver must end up enabled only for
    // answer 0.
    for (LRESULT answer : {1, 0}) {
        g_ScreensaverAnswer = answer;
        ASSERT_NE(Create(), nullptr);
        g_Seen.clear();
        Drain();
        // Two pumps, yet g_Seen must hold exactly one question.
        Drain();
        ASSERT_EQ(g_Seen.size(), 1u);
        EXPECT_EQ(g_Seen[0], (Seen{WM_SYSCOMMAND, SC_SCREENSAVE, 0}));
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, answer == 0);
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        BackendShutdownVideo(); // the question is asked once per start of video
        ASSERT_TRUE(BackendInitVideo());
    }
}

TEST_F(MessageTest, HiddenWindowIsNotAskedAboutTheScreensaver)
{
    // Created with a style other than the default: no question while the window stays hidden, then
    // exactly one once ShowWindow shows it.
    ASSERT_NE(Create(0x02CE0000), nullptr);
    g_Seen.clear();
    Drain();
    EXPECT_TRUE(g_Seen.empty());
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    Drain();
    EXPECT_EQ(g_Seen, (std::vector<Seen>{{WM_SYSCOMMAND, SC_SCREENSAVE, 0}}));
}

TEST_F(MessageTest, ObserversSeeEveryEventUntilRemoved)
{
    std::vector<Uint32> types;
    const int id = BackendAddEventObserver([&](const SDL_Event& e) { types.push_back(e.type); });
    SDL_Event e = {};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    Drain();
    BackendRemoveEventObserver(id);
    SDL_PushEvent(&e);
    Drain();
    // A count of 1 means the second push, made after removal, was not seen.
    EXPECT_EQ(std::count(types.begin(), types.end(), static_cast<Uint32>(SDL_USEREVENT)), 1);
}

TEST_F(MessageTest, ShutdownHooksRunNewestFirstBeforeTheWindowsGo)
{
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* window = BackendGetSDLWindow(hwnd);
    std::vector<int> order;
    bool windowAlive = false;
    // Hook 3 is removed before shutdown and must never run; the other two must run newest first
    // (2, then 1).
    BackendAddShutdownHook([&] { order.push_back(1); });
    BackendAddShutdownHook([&] {
        order.push_back(2);
        // Expected true: at shutdown the hook still finds the same SDL window for hwnd, even
        // though DestroyWindow ran earlier.
        windowAlive = BackendGetSDLWindow(hwnd) == window;
    });
    const int removed = BackendAddShutdownHook([&] { order.push_back(3); });
    BackendRemoveShutdownHook(removed);
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    BackendShutdownVideo();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(windowAlive);
    EXPECT_FALSE(BackendIsVideoReady());
}

TEST_F(MessageTest, MovesAndResizesByTheSystemEndInOneExitSizeMove)
{
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    Drain();
    SDL_Window* window = BackendGetSDLWindow(hwnd);
    struct Case {
        const char* name;
        int x, y, width, height; // where the system put the client area
        RECT outer;              // the window rectangle that follows
        size_t exitSizeMoves;
    } cases[] = {
        {"moved", 200, 131, 304, 161, {192, 100, 512, 300}, 1},
        {"resized", 200, 131, 500, 400, {192, 100, 708, 539}, 1},
        {"reported where it already is", 200, 131, 500, 400, {192, 100, 708, 539}, 0},
    };
    for (const Case& c : cases) {
        SDL_SetWindowPosition(window, c.x, c.y);
        SDL_SetWindowSize(window, c.width, c.height);
        // Two moves and a resize in one pump must fold into at most one WM_EXITSIZEMOVE.
        for (Uint8 kind : {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_MOVED}) {
            SDL_Event e = {};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SdlId();
            e.window.event = kind;
            SDL_PushEvent(&e);
        }
        g_Seen.clear();
        Drain();
        EXPECT_EQ(SeenWithoutScreensaver().size(), c.exitSizeMoves) << c.name;
        if (c.exitSizeMoves) {
            EXPECT_EQ(SeenWithoutScreensaver()[0], (Seen{WM_EXITSIZEMOVE, 0, 0})) << c.name;
        }
        RECT outer;
        GetWindowRect(hwnd, &outer);
        EXPECT_EQ(outer.left, c.outer.left) << c.name;
        EXPECT_EQ(outer.top, c.outer.top) << c.name;
        EXPECT_EQ(outer.right, c.outer.right) << c.name;
        EXPECT_EQ(outer.bottom, c.outer.bottom) << c.name;
    }
}

TEST_F(MessageTest, MouseOverTheWindowAsksForTheCursorOncePerPump)
{
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    Drain();
    g_Seen.clear();
    // Three motions in one pump must give a single WM_SETCURSOR.
    for (int i = 0; i < 3; ++i) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SdlId();
        e.motion.x = i;
        SDL_PushEvent(&e);
    }
    Drain();
    // The hit-test code HTCLIENT goes in the low word and the triggering WM_MOUSEMOVE in the high
    // word; wParam carries the window handle.
    const LPARAM lParam = HTCLIENT | (WM_MOUSEMOVE << 16);
    EXPECT_EQ(SeenWithoutScreensaver(), (std::vector<Seen>{{WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), lParam}}));
}
