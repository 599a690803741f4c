/*
 * Drives a started MainApp through its window procedure and main loop, checking how window
 * messages reach the frame pacer, the full-screen switch, the saved settings, the screensaver and
 * the event handlers. The fixture makes a temporary game folder and runs each test from its bin
 * folder, so the settings file lands under userdata/<user>/, where SettingsText reads it back.
 * Start swaps the application's pacer for one driven by FakeClock, whose Sleep only moves the
 * clock, so frame times are exact and tests never wait. The last test drives the base Application
 * loop through LoopApp, which scripts each tick and records the user messages its window receives.
 */
#include "Application/MainApp.h"

#include "Application/FramePacer.h"
#include "Platform/Backend/Video.h"
#include "Support/TempDir.h"
#include "System/Common/GameSettings.h"
#include "System/Graphics/RenderWindow.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A clock the test moves by hand: Sleep returns at once after adding the requested milliseconds to
// now, so a pacer that sleeps off the rest of a frame lands exactly on its target time.
class FakeClock : public IFrameClock {
public:
    uint32_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override { now += milliseconds; }
    // Starts away from zero; tests also add work time to it directly between ticks.
    uint32_t now = 5000;
};

// Collects the wParam of each EvtWinMsgActivate it is given, in order of arrival, and returns
// false for every event.
class ActivateRecorder : public IEventHandler {
public:
    bool HandleEvent(IEvent* event) override
    {
        if (event->GetTypeId() == EvtWinMsgActivate::TypeId())
            wParams.push_back(static_cast<EvtWinMsgActivate*>(event)->m_wParam);
        return false;
    }
    std::vector<WPARAM> wParams;
};

// Name of the signed-in user, or an empty string when GetUserNameA fails; size goes in as the
// buffer length and the call updates it.
std::string UserName()
{
    char name[UNLEN + 1];
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? name : "";
}

// The game runs from <game>/bin; the settings go to <game>/userdata/<user>/.
class MainAppTest : public testing::Test {
protected:
    // bin/.keep exists only to create the bin folder; the working directory moves there for the
    // test and comes back in TearDown before video is shut down.
    void SetUp() override
    {
        m_Game.WriteFile("bin/.keep", "");
        m_pCwd = std::make_unique<ScopedCwd>(m_Game.File("bin"));
    }
    void TearDown() override
    {
        m_pCwd.reset();
        BackendShutdownVideo();
    }

    // The tests read it only after Shutdown, which is where the settings are written back.
    std::string SettingsText() const { return m_Game.ReadFile("userdata/" + UserName() + "/QMPref.ini"); }

    // Starts the application and swaps its frame pacer for one on a clock the test controls.
    void Start(MainApp& app)
    {
        ASSERT_TRUE(app.Startup());
        ASSERT_NE(app.m_pWindow->GetHandle(), nullptr);
        // The pacer made by Startup is deleted and replaced; the new one keeps a pointer to
        // m_Clock, a fixture member that outlives every MainApp made inside a test.
        delete app.m_pFramePacer;
        app.m_pFramePacer = new FramePacer(60, &m_Clock);
    }

    // Lets one frame pass, so that a reset shows as an elapsed time of 0.
    void RunOneFrame(MainApp& app)
    {
        // Wait sleeps on the fake clock up to the next frame target, so the elapsed time it leaves
        // is a full period and not 0; a reset afterwards brings it back to 0.
        app.m_pFramePacer->Wait();
        ASSERT_NE(app.m_pFramePacer->GetElapsed(), 0u);
    }

    TempDir m_Game;
    std::unique_ptr<ScopedCwd> m_pCwd;
    FakeClock m_Clock;
};

} // namespace

TEST_F(MainAppTest, PauseMessagesRestartTheFrameClock)
{
    MainApp app;
    Start(app);
    HWND hwnd = app.m_pWindow->GetHandle();
    // A nonzero high word in WA_ACTIVATE's wParam marks a minimised window and still resets;
    // deactivation, Enter whose lParam lacks the Alt bit, and unrelated messages do not.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool resets;
    } cases[] = {
        {"activated", WM_ACTIVATE, WA_ACTIVE, 0, true},
        {"activated by a click", WM_ACTIVATE, WA_CLICKACTIVE, 0, true},
        {"activated while minimised", WM_ACTIVATE, WA_ACTIVE | 0x10000, 0, true},
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, 0, false},
        {"application activated", WM_ACTIVATEAPP, 1, 0, true},
        {"application deactivated", WM_ACTIVATEAPP, 0, 0, false},
        {"end of move or size", WM_EXITSIZEMOVE, 0, 0, true},
        {"Enter without Alt", WM_SYSKEYDOWN, VK_RETURN, 1, false},
        {"other message", WM_USER, 0, 0, false},
    };
    // Each case starts from a frame with nonzero elapsed time, so reading 0 after the message
    // means that message reset the pacer.
    for (const Case& c : cases) {
        RunOneFrame(app);
        SendMessageA(hwnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(app.m_pFramePacer->GetElapsed() == 0, c.resets) << c.name;
    }
    // The Enter case's lParam of 1 lacks bit 29, the Alt flag, so no case switched to full screen.
    EXPECT_FALSE(app.m_pWindow->IsFullScreen());
    app.Shutdown();
}

TEST_F(MainAppTest, AltEnterSwitchesTheDisplayAndTheSavedSetting)
{
    MainApp app;
    Start(app);
    HWND hwnd = app.m_pWindow->GetHandle();
    // Key lParam: repeat count 1 in the low word, scan code in bits 16 to 23, and bit 29 set for
    // Alt held, which makes WM_SYSKEYDOWN with VK_RETURN an Alt+Enter.
    const LPARAM altEnter = 1 | (0x1C << 16) | (1 << 29);

    RunOneFrame(app);
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_RETURN, altEnter);
    EXPECT_TRUE(app.m_pWindow->IsFullScreen());
    EXPECT_TRUE(app.m_pSettings->m_bFullScreen);
    // The switch also resets the pacer, so the frame after it does not measure the time the mode
    // change took.
    EXPECT_EQ(app.m_pFramePacer->GetElapsed(), 0u);
    RECT client;
    GetClientRect(hwnd, &client);
    // In full screen the client area covers the whole primary screen.
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN));

    // The cursor is hidden in full screen and shown in a window.
    EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), 1);
    // WM_SETCURSOR over the client area is claimed with 1, and the handler sets the SDL cursor
    // visibility to match the display mode.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_RETURN, altEnter | (1 << 30)); // a held key toggles again
    EXPECT_FALSE(app.m_pWindow->IsFullScreen());
    // Window state and saved setting follow every toggle together.
    EXPECT_FALSE(app.m_pSettings->m_bFullScreen);
    EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // A third toggle leaves full screen on at Shutdown, so the written file must carry
    // FullScreen=1.
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_RETURN, altEnter);
    app.Shutdown();
    EXPECT_NE(SettingsText().find("FullScreen=1"), std::string::npos) << SettingsText();
}

TEST_F(MainAppTest, ScreensaverRequestsFollowTheSetting)
{
    MainApp app;
    Start(app);
    HWND hwnd = app.m_pWindow->GetHandle();
    // Returning 1 refuses the request; the low four bits of a WM_SYSCOMMAND wParam are for system
    // use, so SC_SCREENSAVE | 0x2 must still be recognised, while other commands such as minimise
    // get 0.
    struct Case {
        bool disable;
        WPARAM command;
        LRESULT expected;
    } cases[] = {
        {true, SC_SCREENSAVE, 1},
        {true, SC_MONITORPOWER, 1},
        {true, SC_SCREENSAVE | 0x2, 1},
        {true, SC_MONITORPOWER | 0x1, 1},
        {false, SC_SCREENSAVE, 0},
        {false, SC_MONITORPOWER, 0},
        {true, 0xF020, 0}, // minimise: not ours to refuse
    };
    // The setting changes between messages without a restart, so the handler must read it on each
    // WM_SYSCOMMAND.
    for (const Case& c : cases) {
        app.m_pSettings->m_bDisableScreensaver = c.disable;
        EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, c.command, 0), c.expected) << std::hex << c.command << c.disable;
    }
    app.Shutdown();
}

TEST_F(MainAppTest, ActivationReachesTheEventHandlers)
{
    MainApp app;
    Start(app);
    ActivateRecorder recorder;
    // Registered handlers receive the window's activation as EvtWinMsgActivate, in message order,
    // for activation and deactivation alike.
    app.GetEventManager()->Register(&recorder);
    SendMessageA(app.m_pWindow->GetHandle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    SendMessageA(app.m_pWindow->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(recorder.wParams, (std::vector<WPARAM>{WA_CLICKACTIVE, WA_INACTIVE}));
    // Unregistered before the recorder, a local declared after app, is destroyed.
    app.GetEventManager()->Unregister(&recorder);
    app.Shutdown();
}

TEST_F(MainAppTest, QuitSentToTheWindowHidesIt)
{
    MainApp app;
    Start(app);
    HWND hwnd = app.m_pWindow->GetHandle();
    // An lParam holding only bit 29 still counts as Alt+Enter.
    SendMessageA(hwnd, WM_SYSKEYDOWN, VK_RETURN, 1 << 29); // full screen: topmost popup
    // WM_QUIT is sent straight to the window procedure here rather than posted, and the procedure
    // answers 0 after hiding the window.
    EXPECT_EQ(SendMessageA(hwnd, WM_QUIT, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // The style equals WS_POPUP alone, so WS_VISIBLE is cleared as well; the SDL window reports
    // itself hidden too.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
    EXPECT_TRUE(SDL_GetWindowFlags(BackendGetSDLWindow(hwnd)) & SDL_WINDOW_HIDDEN);
    app.Shutdown();
}

TEST_F(MainAppTest, HandlersLeaveAbsentServicesAlone)
{
    MainApp app; // nothing started
    // With nothing started there is no window, pacer, settings or event manager; each handler must
    // return its usual result without touching them, WM_SETCURSOR still claiming the message with
    // 1.
    HWND none = nullptr;
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0, 0}, {WM_ACTIVATEAPP, 1, 0, 0},
        {WM_EXITSIZEMOVE, 0, 0, 0},     {WM_SYSKEYDOWN, VK_RETURN, 1 << 29, 0},
        {WM_SETCURSOR, 0, HTCLIENT, 1}, {WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0},
        {WM_CREATE, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.WindowProc(none, c.message, c.wParam, c.lParam), c.expected) << std::hex << c.message;
    // Shutdown must also cope with an application that never started.
    app.Shutdown();
}

TEST_F(MainAppTest, TickCountsFramesAndScalesTheFrameTime)
{
    MainApp app;
    Start(app);
    struct Case {
        float timeScale;
        uint32_t workMs; // time spent in the frame before the next tick
        float rawSeconds;
        float scaledSeconds;
    } cases[] = {
        {1.0f, 0, 0.016f, 0.016f},                             // the 16, 17, 16, 17, 17 targets
        {0.5f, 5, 0.017f, 0.0085f},                            // work inside the period is slept off
        {2.0f, 30, 0.030f, 0.060f},                            // a late frame is measured as it was
        {0.0f, 0, 0.017f, 0.0f},    {1.0f, 400, 0.05f, 0.05f}, // a hitch is played as a twentieth of a second
        {0.5f, 250, 0.05f, 0.025f},
    };
    // Frame numbers are compared relative to whatever count Startup left, and the pacer is reset
    // so the first tick is measured from the current fake time.
    uint32_t frame = app.m_nFrameCount;
    app.m_pFramePacer->Reset();
    for (const Case& c : cases) {
        // Work time is added before the tick: 5 ms still measures 17 ms because the pacer sleeps
        // off the rest of the period, while 30 ms overruns it and is reported as 30 ms, scaled by
        // 2 to 0.060.
        m_Clock.now += c.workMs;
        app.m_fTimeScale = c.timeScale;
        app.Tick();
        EXPECT_EQ(app.m_nFrameCount, ++frame);
        EXPECT_FLOAT_EQ(app.m_fRawDeltaTime, c.rawSeconds) << c.timeScale;
        // m_fDeltaTime is m_fRawDeltaTime times m_fTimeScale after the raw time is capped: 400 ms
        // and 250 ms both read 0.05 s, and 0.05 x 0.5 gives 0.025.
        EXPECT_FLOAT_EQ(app.m_fDeltaTime, c.scaledSeconds) << c.timeScale;
    }
    app.Shutdown();
}

TEST_F(MainAppTest, ClosingTheWindowEndsTheLoopAndShutdownWritesTheSettings)
{
    MainApp app;
    Start(app);
    // Posted before Run, so the loop finds WM_CLOSE on its first pass and ends once the window is
    // destroyed.
    PostMessageA(app.m_pWindow->GetHandle(), WM_CLOSE, 0, 0);
    app.Run();
    EXPECT_FALSE(IsWindow(app.m_pWindow->GetHandle()));
    app.Shutdown();
    // Shutdown leaves the window, pacer and settings pointers null.
    EXPECT_EQ(app.m_pWindow, nullptr);
    EXPECT_EQ(app.m_pFramePacer, nullptr);
    EXPECT_EQ(app.m_pSettings, nullptr);
    const std::string ini = SettingsText();
    // A key the settings save writes even though this test changed no setting.
    EXPECT_NE(ini.find("GAMEPAD_1_SELECT="), std::string::npos) << ini;
}

TEST_F(MainAppTest, WithoutAWindowTheProgramStopsWithAnError)
{
    // Video is shut down first so that start-up initialises it again under the bad driver name.
    BackendShutdownVideo();
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    const std::string previous = saved ? saved : "";
    // An unknown SDL video driver makes window creation fail inside RunApplication.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);

    testing::internal::CaptureStdout();
    const int result = RunApplication();
    const std::string out = testing::internal::GetCapturedStdout();
    // The variable is put back before the checks, so later tests see the environment as it was.
    if (saved)
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    // RunApplication returns 1 and logs the error on stdout.
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find(":ERROR:"), std::string::npos) << out;
    EXPECT_NE(out.find("game window could not be created"), std::string::npos) << out;
    // What did start was shut down: the settings were written back.
    EXPECT_NE(SettingsText().find("[GameConfig]"), std::string::npos);
}

namespace {

// A loop-only application: each tick runs the test's script for that tick.
class LoopApp : public Application {
public:
    // Startup and Shutdown do nothing, so Run exercises only the Application loop.
    bool Startup() override { return true; }
    void Shutdown() override {}
    void Tick() override
    {
        ++ticks;
        if (onTick)
            onTick(ticks);
    }
    // Records messages at or above WM_USER as offsets from it, then leaves every message to the
    // base window procedure.
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER)
            seen.push_back(message - WM_USER);
        return Application::WindowProc(hWnd, message, wParam, lParam);
    }
    int ticks = 0;
    std::function<void(int)> onTick;
    std::vector<UINT> seen;
};

} // namespace

TEST_F(MainAppTest, LoopDispatchesWhatFollowsTheQuitMessageAndTicksNoMore)
{
    // No MainApp start-up here, so video is initialised directly before a window is made for
    // LoopApp.
    ASSERT_TRUE(BackendInitVideo());
    LoopApp app;
    RenderWindow window;
    window.Create(&app, "loop", 320, 200, false);
    HWND hwnd = window.GetHandle();
    ASSERT_NE(hwnd, nullptr);
    // Each tick posts WM_USER + tick; tick 3 asks to quit and then posts one more message.
    app.onTick = [&](int tick) {
        PostMessageA(hwnd, WM_USER + tick, 0, 0);
        if (tick == 3) {
            app.Quit();
            PostMessageA(hwnd, WM_USER + 10, 0, 0);
        }
    };
    app.Run();
    // No fourth tick follows Quit, yet the message posted after it (10) is still dispatched, and
    // all arrive in posting order.
    EXPECT_EQ(app.ticks, 3);
    EXPECT_EQ(app.seen, (std::vector<UINT>{1, 2, 3, 10}));
}
