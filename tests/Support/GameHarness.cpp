/*
 * Drives the real program one frame at a time for tests and reads back what it shows. Start points
 * the working folder at the bin folder, installs an SDL event filter, builds and starts MainApp,
 * swaps its FramePacer for one on the harness clock and seeds the random generator; Teardown
 * undoes these, and both the destructor and Restart call it. Tick pushes the queued keys and focus
 * changes, may pace to real time, pumps window messages, advances the clock by a fixed step, runs
 * one application tick and may record its time. Stage jumps go through RequestStage, after which
 * SkipEntryFade cancels the stage's fade-in.
 */
#include "Support/GameHarness.h"

#include "Platform/Backend/Input.h"
#include "Platform/Backend/Video.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Windows.h"
#include "Support/GraphicsFixture.h"
#include "Support/ScopedGlobal.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/RenderWindow.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"

#include <algorithm>
#include <cstdio>
#include <epoxy/gl.h>
#include <sstream>
#include <thread>

namespace {

// The game's own loop runs at 60 Hz.
constexpr std::chrono::steady_clock::duration kRealFramePeriod =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

} // namespace

// Row-major and unclipped: outside the frame it returns 0; in a 640-wide frame, (3, 2) is element
// 2 * 640 + 3 = 1283.
uint32_t HarnessFrame::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Unlike Pixel, a point outside the frame fails with its position instead of reading as 0.
testing::AssertionResult HarnessFrame::Probe(int x, int y, uint32_t argb, int tolerance) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return testing::AssertionFailure()
               << "(" << x << ", " << y << ") lies outside the " << width << " x " << height << " frame";
    const uint32_t actual = Pixel(x, y);
    // The back buffer is X8R8G8B8: its alpha byte says nothing.
    if (NearColor(actual | 0xFF000000u, argb | 0xFF000000u, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << HexColor(actual) << ", not "
                                       << HexColor(argb) << " within " << tolerance;
}

double HarnessFrame::Share(int x, int y, int w, int h, uint32_t argb, int tolerance) const
{
    // The rectangle is clipped to the frame, and the share is of the clipped area: x = -10, w = 20
    // counts columns 0 to 9 only, out of 10. A rectangle lying wholly outside gives 0.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    if (x1 <= x0 || y1 <= y0)
        return 0.0;
    size_t hits = 0;
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col)
            hits += NearColor(Pixel(col, row) | 0xFF000000u, argb | 0xFF000000u, tolerance) ? 1 : 0;
    return static_cast<double>(hits) / (static_cast<double>(x1 - x0) * (y1 - y0));
}

bool HarnessFrame::WritePpm(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Binary PPM: a text header, then three bytes per pixel, with red, green and blue taken from
    // bits 16-23, 8-15 and 0-7; alpha is dropped.
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = Pixel(x, y);
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>(c >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(c >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(c);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

namespace {

// The backend's focus outlives a window: each game starts in the background, whatever focus an
// earlier game in this process gave.
void LoseFocus()
{
    // Handed straight to the backend's input handling rather than pushed through SDL, so the event
    // filter never sees it.
    SDL_Event blur{};
    blur.type = SDL_WINDOWEVENT;
    blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    BackendInputHandleEvent(blur);
}

// The keyboard and the focus are the harness's alone. On a real display the window system sends
// its own: the windows of tests sharing one X server take the focus from one another, and a lost
// focus lets go of every key a test holds. Those never reach the game; what the harness pushes
// (while this is set) does.
bool g_bHarnessPushing = false;

int HarnessEventsOnly(void*, SDL_Event* event)
{
    // An SDL filter returns 0 to drop an event and 1 to keep it. While the harness pushes,
    // everything passes; otherwise keys, text input and focus changes are dropped, and other
    // window events, such as resizes, still pass.
    if (g_bHarnessPushing)
        return 1;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return 0;
    case SDL_WINDOWEVENT:
        return event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       event->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                       event->window.event == SDL_WINDOWEVENT_TAKE_FOCUS
                   ? 0
                   : 1;
    default: return 1;
    }
}

} // namespace

GameHarness::GameHarness() { LoseFocus(); }

GameHarness::~GameHarness() { Teardown(); }

void GameHarness::Teardown()
{
    // Shutdown runs only while m_bRunning is set, so a second Teardown is harmless, and the
    // emptied m_pApp lets a later Start proceed.
    if (m_bRunning)
        Shutdown();
    // The application registers itself globally and takes itself off as it goes.
    m_pApp.reset();
    m_pCwd.reset();
    BackendShutdownVideo();
    SDL_SetEventFilter(nullptr, nullptr);
}

bool GameHarness::Restart(uint32_t seed, bool focused)
{
    // Teardown leaves m_pApp empty, which Start requires; a second Start without it fails.
    Teardown();
    // Nothing of the last run reaches the new one: no queued key, no jump still watched.
    m_Queued.clear();
    m_JumpedTo.clear();
    LoseFocus();
    return Start(seed, focused);
}

bool GameHarness::Start(uint32_t seed, bool focused)
{
    if (m_pApp) {
        ADD_FAILURE() << "the game was started before";
        return false;
    }
    // The program runs from m_Folder's bin folder, so its relative paths resolve inside this
    // harness's own game folder.
    m_pCwd = std::make_unique<ScopedCwd>(m_Folder.BinFolder());
    // Before start-up: setting a filter empties SDL's queue, which must not lose the game's own
    // window events.
    SDL_SetEventFilter(HarnessEventsOnly, nullptr);
    m_pApp = std::make_unique<MainApp>();
    m_bRunning = true; // a failed start-up still has services to shut down
    if (!m_pApp->Startup())
        return false;
    // The application's own pacer is replaced by one fed by m_Clock, so game time moves only by
    // the fixed step that Tick advances, not by the real time a frame takes.
    delete m_pApp->m_pFramePacer;
    m_pApp->m_pFramePacer = new FramePacer(60, &m_Clock);
    SfmtInit(seed);
    if (focused)
        Focus(true);
    return true;
}

void GameHarness::Shutdown()
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    m_pApp->Shutdown();
}

void GameHarness::KeyDown(SDL_Scancode scancode) { m_Queued.push_back({SDL_KEYDOWN, scancode}); }

void GameHarness::KeyUp(SDL_Scancode scancode) { m_Queued.push_back({SDL_KEYUP, scancode}); }

void GameHarness::Focus(bool gained)
{
    m_Queued.push_back({SDL_WINDOWEVENT, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST});
}

void GameHarness::Tick()
{
    // ASSERT_TRUE returns from Tick on failure, so nothing is pushed or ticked then.
    ASSERT_TRUE(m_bRunning) << "the game is not running";
    // Pushed events carry the game window's ID, or 0 while the game has no window.
    const uint32_t window =
        m_pApp->m_pWindow ? SDL_GetWindowID(BackendGetSDLWindow(m_pApp->m_pWindow->GetHandle())) : 0;
    for (const QueuedEvent& queued : m_Queued) {
        SDL_Event e{};
        e.type = queued.type;
        if (queued.type == SDL_WINDOWEVENT) {
            e.window.event = static_cast<uint8_t>(queued.detail);
            e.window.windowID = window;
        } else {
            const bool down = queued.type == SDL_KEYDOWN;
            const auto scancode = static_cast<SDL_Scancode>(queued.detail);
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.windowID = window;
            e.key.keysym.scancode = scancode;
            e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        }
        int pushed = 0;
        {
            // The flag lets this one event through the filter and is reset when the scope ends,
            // before the next event.
            const ScopedGlobal pushing(g_bHarnessPushing, true);
            pushed = SDL_PushEvent(&e);
        }
        // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
        // value on error.
        ASSERT_EQ(pushed, 1) << SDL_GetError();
    }
    m_Queued.clear();
    if (m_bPaceFrames) {
        std::this_thread::sleep_until(m_NextFrameStart);
        // The next start never falls behind now: a frame that overran its slot starts the next one
        // at once rather than letting several run back to back; an on-time frame keeps a 16.67 ms
        // grid.
        m_NextFrameStart = std::max(m_NextFrameStart + kRealFramePeriod, std::chrono::steady_clock::now());
    }
    // Begun after the sleep, so pacing waits are not counted in the frame time.
    if (m_bRecordFrameTimes)
        m_FrameTimes.BeginFrame();
    MSG msg;
    // Every pending message is handled; each WM_QUIT seen is counted, and the loop still goes on.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            ++m_nQuits;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The clock moves before the application tick, so the pacer sees this frame's step.
    m_Clock.Advance(m_nStepMilliseconds);
    m_pApp->Tick();
    if (m_bRecordFrameTimes) {
        // The driver draws behind the caller's back: the frame ends when its picture is done,
        // or its drawing would be billed to whichever later frame waits for the driver.
        if (g_pD3D9RenderSystem && g_pD3D9RenderSystem->GetDevice())
            glFinish();
        // Both sides references: no string is copied inside the timed frames.
        static const std::string kNoStage;
        const GameObj* root = Root();
        m_FrameTimes.EndFrame(root ? root->GetPrototypeName() : kNoStage);
    }
    ++m_nTicks;
    // Runs after the tick, since the fade begins during a tick.
    SkipEntryFade();
}

void GameHarness::SkipEntryFade()
{
    // Empty means nothing is watched: there was no jump, the fade was kept, or the watch already
    // ended.
    if (m_JumpedTo.empty())
        return;
    const GameObj* root = Root();
    if (!root || root->GetPrototypeName() != m_JumpedTo)
        return;
    // A stage fades in from black as it starts; the fade may begin in a later frame than the
    // build, so a few frames are watched.
    if (g_pScreenFader && g_pScreenFader->m_nMode == eScreenFade_FadeIn) {
        g_pScreenFader->m_nMode = eScreenFade_Idle;
        m_JumpedTo.clear();
    } else if (++m_nFramesOnJumpedStage > kEntryFadeFrames) {
        m_JumpedTo.clear();
    }
}

void GameHarness::Ticks(int count)
{
    for (int i = 0; i < count; ++i)
        Tick();
}

testing::AssertionResult GameHarness::TickUntil(const std::function<bool()>& condition, const std::string& description,
                                                int frameLimit)
{
    // The condition is checked before each tick, so at most frameLimit ticks run: with a limit of
    // 3 it ticks after checks 0, 1 and 2 and fails at check 3; a limit of 0 only checks.
    for (int spent = 0;; ++spent) {
        if (condition())
            return testing::AssertionSuccess();
        if (spent >= frameLimit)
            return testing::AssertionFailure() << "\"" << description << "\" still false after " << spent << " ticks";
        Tick();
        // Stops early when an assertion inside Tick failed fatally.
        if (testing::Test::HasFatalFailure())
            return testing::AssertionFailure() << "a tick failed while waiting for \"" << description << "\"";
    }
}

HarnessFrame GameHarness::ReadFrame() const
{
    HarnessFrame frame;
    IDirect3DDevice9* device = g_pD3D9RenderSystem ? g_pD3D9RenderSystem->GetDevice() : nullptr;
    if (!device) {
        ADD_FAILURE() << "no render device to read the back buffer from";
        return frame;
    }
    // ReadBackBuffer writes the width; the height follows from the pixel count, and a width of 0
    // gives an empty frame.
    frame.pixels = ReadBackBuffer(device, &frame.width);
    frame.height = frame.width ? static_cast<int>(frame.pixels.size() / static_cast<size_t>(frame.width)) : 0;
    return frame;
}

bool GameHarness::MakeQuestCurrent(const std::string& questName)
{
    if (!g_pQuestTable) {
        ADD_FAILURE() << "no quest table";
        return false;
    }
    QuestRecord* quest = g_pQuestTable->Find(HashName(questName));
    if (!quest) {
        ADD_FAILURE() << "no quest " << questName;
        return false;
    }
    g_pQuestTable->m_pCurrentQuest = quest;
    return true;
}

bool GameHarness::EnterQuestStage(const std::string& questName, const std::string& stageName, bool keepEntryFade)
{
    if (!MakeQuestCurrent(questName) || !RequestStage(stageName, keepEntryFade))
        return false;
    // One tick lets the scene manager act on the request; whether the stage was built is not
    // checked here.
    Tick();
    return true;
}

bool GameHarness::EnterQuest(const std::string& questName, bool keepEntryFade)
{
    if (!MakeQuestCurrent(questName))
        return false;
    // The stage is the one the quest itself names.
    return EnterQuestStage(questName, g_pQuestTable->m_pCurrentQuest->m_StageName, keepEntryFade);
}

testing::AssertionResult GameHarness::StartOnTitle(uint32_t seed)
{
    if (!Start(seed))
        return testing::AssertionFailure() << "the game did not start";
    Tick();
    if (testing::Test::HasFatalFailure())
        return testing::AssertionFailure() << "the title's first tick failed";
    return testing::AssertionSuccess();
}

testing::AssertionResult GameHarness::StartInQuest(const std::string& questName, const std::string& stageName,
                                                   uint32_t seed, bool keepEntryFade)
{
    testing::AssertionResult started = StartOnTitle(seed);
    if (!started)
        return started;
    if (!MakeQuestCurrent(questName))
        return testing::AssertionFailure() << "the quest " << questName << " cannot be made current";
    const std::string stage = stageName.empty() ? g_pQuestTable->m_pCurrentQuest->m_StageName : stageName;
    if (!EnterQuestStage(questName, stage, keepEntryFade))
        return testing::AssertionFailure() << "the stage " << stage << " cannot be requested";
    const GameObj* root = Root();
    // The requested stage must be the scene's root after that one tick, or start-up counts as
    // failed.
    if (!root || root->GetPrototypeName() != stage)
        return testing::AssertionFailure() << "the stage " << stage << " was not built (the scene holds "
                                           << (root ? root->GetPrototypeName() : std::string("nothing")) << ")";
    return testing::AssertionSuccess();
}

testing::AssertionResult GameHarness::StartAtHome(uint32_t seed) { return StartInQuest(kHomeQuest, kHomeStage, seed); }

bool GameHarness::RequestStage(const std::string& stageName, bool keepEntryFade)
{
    if (!g_pSceneManager) {
        ADD_FAILURE() << "no scene manager";
        return false;
    }
    // A jump away from the title skips its leave, which would have cleared its fade-in and
    // stopped its music: done here, so that the stage jumped to is seen and heard as itself.
    const GameObj* root = g_pSceneManager->GetRoot();
    if (root && root->GetPrototypeName() == "stage_TitleScene") {
        if (g_pScreenFader)
            g_pScreenFader->m_nMode = eScreenFade_Idle;
        if (g_pSoundManager)
            g_pSoundManager->FadeOutBgm(0.0f);
    }
    g_pSceneManager->RequestStage(stageName);
    // With keepEntryFade the watch stays empty and the fade plays; otherwise SkipEntryFade watches
    // for this stage's fade-in, counting frames from 0.
    m_JumpedTo = keepEntryFade ? std::string() : stageName;
    m_nFramesOnJumpedStage = 0;
    return true;
}

GameObj* GameHarness::Root() const { return g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr; }

std::vector<GameObj*> GameHarness::FindObjects(const std::string& prototypeName) const
{
    std::vector<GameObj*> found;
    GameObj* root = Root();
    // The walk runs in GetNext order from the root, the root included, and stops at the object
    // GetNextSkippingSubtree gives for the root; with no root the result is empty.
    const GameObj* end = root ? root->GetNextSkippingSubtree() : nullptr;
    for (GameObj* object = root; object && object != end; object = object->GetNext())
        if (object->GetPrototypeName() == prototypeName)
            found.push_back(object);
    return found;
}

GameObj* GameHarness::FindObject(const std::string& prototypeName) const
{
    const std::vector<GameObj*> found = FindObjects(prototypeName);
    return found.empty() ? nullptr : found.front();
}

GameObj* GameHarness::FindObjectByTag(const std::string& tag) const
{
    GameObj* root = Root();
    const GameObj* end = root ? root->GetNextSkippingSubtree() : nullptr;
    for (GameObj* object = root; object && object != end; object = object->GetNext())
        if (object->GetTag() == HashName(tag))
            return object;
    return nullptr;
}
