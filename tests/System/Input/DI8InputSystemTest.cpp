/*
 * Drives the DirectInput 8 input system with SDL-backed fake keys, mouse buttons, focus and
 * controllers, and checks what its keyboard, mouse and joystick devices and the virtual pad read.
 * `Start` initialises the system with one pad bound from the default settings. Each `Update` polls
 * the devices and refreshes the pad from them. Activation events posted to the event manager
 * acquire or release the devices. A fixture that fails to create DirectInput, and scripted
 * DirectInput objects returning queued results, check how polls recover from lost or refused
 * devices.
 */
#include "System/Input/DI8InputSystem.h"

#include "Platform/Backend/InputTestSupport.h"
#include "System/Common/EventManager.h"
#include "System/Common/GameSettings.h"
#include "System/Input/DI8JoystickDevice.h"
#include "System/Input/DI8KeyboardDevice.h"
#include "System/Input/DI8MouseDevice.h"

#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A fixed fake window handle; the tests only pass it through.
HWND TestWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000)); }

constexpr uint32_t Bit(int button) { return 1u << button; }

// `wParam` carries the activation state into the system's activate handler.
void PostActivate(EventManager& events, WPARAM wParam) { events.Post(new EvtWinMsgActivate(TestWindow(), wParam, 0)); }

// Reads the raw 256-byte keyboard state straight from the DirectInput interface. It returns
// `DI_OK` when the device is acquired and `DIERR_NOTACQUIRED` when it is not.
HRESULT ReadKeys(InputDevice* device)
{
    uint8_t keys[256];
    return static_cast<DI8InputDevice*>(device)->GetInterface()->GetDeviceState(sizeof(keys), keys);
}

// The input system as start-up makes it: one pad, bound from the default settings.
struct DI8InputSystemTest : ::testing::Test {
    void SetUp() override { FeedFocus(true); }
    void Start()
    {
        ASSERT_TRUE(system.Init(TestWindow(), 1, &events));
        GameSettings settings;
        for (int i = 0; i < eGameSettings_BindingCount; ++i)
            settings.m_aBindings[i] = GetBindingDefault(i);
        pad = system.GetPad(0);
        ASSERT_NE(pad, nullptr);
        pad->BindFromSettings(settings);
    }
    // Shutdown must remove every handler the system registered and stop the backend input. The
    // keys tests may leave held are then released so they do not carry into the next test.
    void TearDown() override
    {
        system.Shutdown();
        EXPECT_TRUE(events.GetHandlers().empty());
        EXPECT_FALSE(BackendInputStarted());
        for (SDL_Scancode key : {SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_UP, SDL_SCANCODE_L, SDL_SCANCODE_F12})
            FeedKey(key, false);
    }

    EventManager events;
    DI8InputSystem system;
    VirtualPad* pad = nullptr;
};

} // namespace

TEST_F(DI8InputSystemTest, KeyHeldAcrossTicks)
{
    Start();
    // With no controller attached, the devices are the keyboard at index 0 and the mouse at index
    // 1, each with its own event handler.
    ASSERT_EQ(system.GetDeviceCount(), 2);
    ASSERT_EQ(events.GetHandlers().size(), 2u);
    InputDevice* kb = system.GetDevice(0);
    EXPECT_GT(kb->GetButtonCount(), 100);

    // Each tick: what happens to the key before the poll, then what the keyboard and pad report.
    enum Feed { None, Down, Up, DownUp };
    const struct {
        Feed feed;
        bool down, pressed, released;
    } ticks[] = {
        {Down, true, true, false}, {None, true, false, false},  {None, true, false, false},
        {Up, false, false, true},  {None, false, false, false}, {DownUp, false, false, false},
        {Down, true, true, false}, {Up, false, false, true},
    };
    int n = 0;
    for (const auto& t : ticks) {
        if (t.feed == Down || t.feed == DownUp)
            FeedKey(SDL_SCANCODE_SEMICOLON, true);
        if (t.feed == Up || t.feed == DownUp)
            FeedKey(SDL_SCANCODE_SEMICOLON, false);
        system.Update();
        EXPECT_EQ(kb->IsDown(DIK_SEMICOLON), t.down) << "tick " << n;
        EXPECT_EQ(kb->IsPressed(DIK_SEMICOLON), t.pressed) << "tick " << n;
        EXPECT_EQ(kb->IsReleased(DIK_SEMICOLON), t.released) << "tick " << n;
        EXPECT_EQ(pad->GetCurrentMask(), t.down ? Bit(ePadButton_A) : 0u) << "tick " << n;
        EXPECT_EQ(pad->IsTriggered(Bit(ePadButton_A)), t.pressed) << "tick " << n;
        EXPECT_FALSE(kb->IsDown(DIK_L));
        ++n;
    }
}

TEST_F(DI8InputSystemTest, FocusLossReadsAllUpAndActivationAcquiresAgain)
{
    Start();
    InputDevice* kb = system.GetDevice(0);
    InputDevice* mouse = system.GetDevice(1);
    FeedKey(SDL_SCANCODE_UP, true);
    FeedMouseButton(SDL_BUTTON_LEFT, true);
    system.Update();
    // After the second poll the key and button are held rather than just pressed.
    system.Update();
    ASSERT_TRUE(kb->IsDown(DIK_UP));
    ASSERT_TRUE(mouse->IsDown(0));
    ASSERT_EQ(pad->GetCurrentMask(), Bit(ePadButton_Up));

    // The window goes to the background: everything reads up, and nothing is reported released.
    FeedFocus(false);
    PostActivate(events, 0);
    for (int tick = 0; tick < 3; ++tick) {
        system.Update();
        EXPECT_FALSE(kb->IsDown(DIK_UP));
        EXPECT_FALSE(kb->IsReleased(DIK_UP));
        EXPECT_FALSE(mouse->IsDown(0));
        EXPECT_FALSE(mouse->IsReleased(0));
        EXPECT_EQ(pad->GetCurrentMask(), 0u);
        // The first tick after focus loss still carries Up as the previous mask; from then on both
        // masks are empty.
        EXPECT_EQ(pad->GetPreviousMask(), tick == 0 ? Bit(ePadButton_Up) : 0u);
    }

    // Back in front, and the key pressed again.
    FeedFocus(true);
    PostActivate(events, 1); // WA_ACTIVE
    // The activate event has acquired the keyboard again before any poll.
    EXPECT_EQ(ReadKeys(kb), DI_OK);
    FeedKey(SDL_SCANCODE_UP, true);
    system.Update();
    EXPECT_TRUE(kb->IsPressed(DIK_UP));
    EXPECT_TRUE(pad->IsTriggered(Bit(ePadButton_Up)));
}

TEST_F(DI8InputSystemTest, ActivationLooksAtTheLowWordOnly)
{
    Start();
    InputDevice* kb = system.GetDevice(0);
    const struct {
        WPARAM wParam;
        bool acquired;
    } cases[] = {
        {0x00000001, true},  // WA_ACTIVE
        {0x00000000, false}, // WA_INACTIVE
        {0x00000002, true},  // WA_CLICKACTIVE
        {0x00010000, false}, // WA_INACTIVE while minimised
        {0x00010001, true},  // WA_ACTIVE while minimised
    };
    for (const auto& c : cases) {
        PostActivate(events, c.wParam);
        EXPECT_EQ(ReadKeys(kb), c.acquired ? DI_OK : DIERR_NOTACQUIRED) << std::hex << c.wParam;
        EXPECT_EQ(ReadKeys(system.GetDevice(1)) == DIERR_NOTACQUIRED, !c.acquired) << std::hex << c.wParam;
    }
}

TEST_F(DI8InputSystemTest, OutOfRangeCodesReadAsNothing)
{
    VirtualJoystick controller(SDL_JOYSTICK_TYPE_GAMECONTROLLER, VirtualJoystick::kGcAxes, VirtualJoystick::kGcButtons,
                               VirtualJoystick::kGcHats);
    ASSERT_TRUE(controller.Ok());
    Start();
    InputDevice* kb = system.GetDevice(0);
    InputDevice* mouse = system.GetDevice(1);
    InputDevice* joy = system.GetDevice(2);
    FeedKey(SDL_SCANCODE_L, true);
    FeedMouseButton(SDL_BUTTON_MIDDLE, true);
    controller.SetButton(0, true); // A: DirectInput button 1
    controller.SetAxis(0, 32767);
    system.Update();

    for (InputDevice* device : {kb, mouse, joy}) {
        // Negative codes and codes at 256 or above read as not down, pressed or released on every
        // device.
        for (int code : {-1, -1000, 256, 1 << 20}) {
            EXPECT_FALSE(device->IsDown(code)) << code;
            EXPECT_FALSE(device->IsPressed(code)) << code;
            EXPECT_FALSE(device->IsReleased(code)) << code;
        }
        for (int index : {-1, 4, 1000})
            EXPECT_EQ(device->GetPov(index), -1.0f) << index;
        for (int index : {-1, 24, 1000})
            EXPECT_EQ(device->GetAxis(index), 0.0f) << index;
        // A code past the device's range clears nothing.
        device->ClearKey(300); // ignored
    }
    // Each device also has its own limit: 8 mouse buttons, 3 mouse axes, 128 joystick buttons.
    EXPECT_FALSE(mouse->IsDown(8));
    EXPECT_EQ(mouse->GetAxis(3), 0.0f);
    EXPECT_FALSE(joy->IsDown(128));
    EXPECT_TRUE(kb->IsDown(DIK_L));
    // SDL's middle button is mouse button 2, and a full positive axis reads 1.0.
    EXPECT_TRUE(mouse->IsDown(2));
    EXPECT_TRUE(joy->IsDown(1));
    EXPECT_EQ(joy->GetAxis(0), 1.0f);

    // One code clears one key; a negative code clears them all.
    FeedKey(SDL_SCANCODE_SEMICOLON, true);
    system.Update();
    kb->ClearKey(DIK_L);
    EXPECT_FALSE(kb->IsDown(DIK_L));
    EXPECT_TRUE(kb->IsDown(DIK_SEMICOLON));
    for (InputDevice* device : {kb, mouse, joy})
        device->ClearKey(-1);
    EXPECT_FALSE(kb->IsDown(DIK_SEMICOLON));
    EXPECT_FALSE(mouse->IsDown(2));
    EXPECT_FALSE(joy->IsDown(1));
    EXPECT_EQ(joy->GetAxis(0), 1.0f) << "clearing buttons leaves the axes";
    // The fixture's teardown releases only keys, so the mouse button is let go here.
    FeedMouseButton(SDL_BUTTON_MIDDLE, false);
}

TEST_F(DI8InputSystemTest, ControllerDrivesThePad)
{
    VirtualJoystick controller(SDL_JOYSTICK_TYPE_GAMECONTROLLER, VirtualJoystick::kGcAxes, VirtualJoystick::kGcButtons,
                               VirtualJoystick::kGcHats);
    ASSERT_TRUE(controller.Ok());
    Start();
    ASSERT_EQ(system.GetControllerCount(), 1);
    // The controller adds a third device and a third handler.
    ASSERT_EQ(system.GetDeviceCount(), 3);
    EXPECT_EQ(events.GetHandlers().size(), 3u);
    InputDevice* joy = system.GetDevice(2);
    EXPECT_EQ(joy->GetAxisCount(), 6);
    EXPECT_EQ(joy->GetButtonCount(), 12);
    EXPECT_EQ(joy->GetPovCount(), 1);
    // Maps pad Y to the hat's up-right direction, on top of the default bindings.
    pad->AddBinding(ePadButton_Y, PadBinding{eBindingKind_HatUpRight, 2, 0});

    // SDL axis values and buttons -> the pad's mask and sticks.
    const struct {
        int leftX, leftY, rightX, rightY;
        std::vector<int> buttons; // SDL virtual buttons
        uint32_t mask;
        float stick0x, stick0y, stick1x, stick1y;
    } cases[] = {
        {0, 0, 0, 0, {}, 0u, 0, 0, 0, 0},
        {-32768, 0, 0, 0, {}, Bit(ePadButton_Left), -1.0f, 0, 0, 0},
        {6553, -6553, 0, 0, {}, 0u, 0, 0, 0, 0}, // 20 %: inside the 25 % dead zone
        {0, 32767, 32767, -32768, {}, Bit(ePadButton_Down), 0, 1.0f, 1.0f, -1.0f},
        {0, 0, 0, 0, {0, 2}, Bit(ePadButton_A) | Bit(ePadButton_X), 0, 0, 0, 0},
        {0,
         0,
         0,
         0,
         {1, 3, 9, 10},
         Bit(ePadButton_B) | Bit(ePadButton_Y) | Bit(ePadButton_LB) | Bit(ePadButton_RB),
         0,
         0,
         0,
         0},
        {0,
         0,
         0,
         0,
         {6, 4, 7, 8},
         Bit(ePadButton_Start) | Bit(ePadButton_Select) | Bit(ePadButton_LSB) | Bit(ePadButton_RSB),
         0,
         0,
         0,
         0},
        {0, 0, 0, 0, {11, 14}, Bit(ePadButton_Y), 0, 0, 0, 0}, // d-pad up-right: the hat binding
        {0, 0, 0, 0, {11}, 0u, 0, 0, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        controller.SetAxis(0, c.leftX);
        controller.SetAxis(1, c.leftY);
        controller.SetAxis(2, c.rightX);
        controller.SetAxis(3, c.rightY);
        for (int b : c.buttons)
            controller.SetButton(b, true);
        system.Update();
        EXPECT_EQ(pad->GetCurrentMask(), c.mask) << "case " << n;
        EXPECT_EQ(pad->GetStickX(0), c.stick0x) << "case " << n;
        EXPECT_EQ(pad->GetStickY(0), c.stick0y) << "case " << n;
        EXPECT_EQ(pad->GetStickX(1), c.stick1x) << "case " << n;
        EXPECT_EQ(pad->GetStickY(1), c.stick1y) << "case " << n;
        for (int b : c.buttons)
            controller.SetButton(b, false);
        ++n;
    }

    // The triggers press LT and RT.
    controller.SetAxis(4, 32767);
    system.Update();
    EXPECT_EQ(pad->GetCurrentMask(), Bit(ePadButton_LT));
    // With the left trigger full, joystick axis 3 reads 1.0; with it released and the right
    // trigger full, it reads 0.0.
    EXPECT_EQ(joy->GetAxis(3), 1.0f);
    controller.SetAxis(4, -32768);
    controller.SetAxis(5, 32767);
    system.Update();
    EXPECT_EQ(pad->GetCurrentMask(), Bit(ePadButton_RT));
    EXPECT_EQ(joy->GetAxis(3), 0.0f);
    controller.SetAxis(5, -32768);

    // Losing the focus: the controller reads as released with its hat centred.
    controller.SetButton(0, true);
    controller.SetButton(11, true);
    system.Update();
    ASSERT_TRUE(joy->IsDown(1));
    // SDL button 0 is DirectInput button 1, and the hat held up reads 0 degrees.
    ASSERT_EQ(joy->GetPov(0), 0.0f);
    FeedFocus(false);
    system.Update();
    EXPECT_FALSE(joy->IsDown(1));
    EXPECT_FALSE(joy->IsReleased(1));
    // A centred hat reads -1.
    EXPECT_EQ(joy->GetPov(0), -1.0f);
    EXPECT_EQ(pad->GetCurrentMask(), 0u);
    FeedFocus(true);
    // This poll fails, but its failure acquires the device again, so only the next poll reads it.
    system.Update(); // the failed poll acquired it again
    system.Update();
    EXPECT_TRUE(joy->IsDown(1));
    EXPECT_EQ(joy->GetPov(0), 0.0f);
}

namespace {

class NoDirectInputSystem : public DI8InputSystem {
protected:
    // Makes DirectInput creation fail.
    HRESULT CreateDirectInput(IDirectInput8A** out) override
    {
        *out = nullptr;
        return DIERR_OUTOFMEMORY;
    }
};

} // namespace

TEST(DI8InputSystemStartTest, WithoutDirectInputThePadsStillExist)
{
    EventManager events;
    NoDirectInputSystem system;
    FeedFocus(true);
    // Init fails and creates no devices and no handlers, but the pad still exists.
    EXPECT_FALSE(system.Init(TestWindow(), 1, &events));
    EXPECT_EQ(system.GetDeviceCount(), 0);
    EXPECT_TRUE(events.GetHandlers().empty());
    ASSERT_EQ(system.GetPadCount(), 1);
    VirtualPad* pad = system.GetPad(0);
    GameSettings settings;
    for (int i = 0; i < eGameSettings_BindingCount; ++i)
        settings.m_aBindings[i] = GetBindingDefault(i);
    pad->BindFromSettings(settings);
    FeedKey(SDL_SCANCODE_SEMICOLON, true);
    system.Update();
    system.Update();
    // The devices the bindings reach read nothing, so the pad stays empty.
    EXPECT_EQ(pad->GetCurrentMask(), 0u);
    EXPECT_FALSE(system.GetDevice(0)->IsDown(DIK_F12));
    // `GetDevice` and the pad's bindings give device slots even without DirectInput: the bindings
    // reach devices 0 and 2, so the count reaches 3.
    EXPECT_EQ(system.GetDeviceCount(), 3); // the pad's bindings asked for devices 0 and 2
    FeedKey(SDL_SCANCODE_SEMICOLON, false);
}

namespace {

// A DirectInput device whose results a test scripts, to drive the devices' poll logic.
class ScriptedDevice final : public IDirectInputDevice8A {
public:
    HRESULT QueryInterface(REFIID, void**) override { return DIERR_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    // The count is only tracked, never freed, since the device lives inside `ScriptedDirectInput`.
    ULONG Release() override { return --refs; }
    HRESULT GetCapabilities(LPDIDEVCAPS caps) override
    {
        // 128 buttons, 3 axes and 4 POVs are reported, whatever the device kind.
        caps->dwButtons = 128;
        caps->dwAxes = 3;
        caps->dwPOVs = 4;
        return DI_OK;
    }
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
    HRESULT SetProperty(REFGUID, LPCDIPROPHEADER) override { return DI_OK; }
    HRESULT Acquire() override
    {
        ++acquireCalls;
        return Next(acquireResults);
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT GetDeviceState(DWORD size, LPVOID data) override
    {
        const HRESULT hr = Next(stateResults);
        if (SUCCEEDED(hr)) {
            // Zeroing also leaves every POV at 0, which reads as up.
            std::memset(data, 0, size);
            // Button / key 1 down; for a joystick, hat 0 up.
            static_cast<uint8_t*>(data)[size == sizeof(DIJOYSTATE2) ? DIJOFS_BUTTON(1) : size == 20 ? 13 : 1] = 0x80;
        }
        return hr;
    }
    HRESULT SetDataFormat(LPCDIDATAFORMAT) override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
    HRESULT Poll() override { return Next(pollResults); }

    // An empty queue yields `DI_OK`, so unscripted calls succeed.
    static HRESULT Next(std::deque<HRESULT>& results)
    {
        if (results.empty())
            return DI_OK;
        const HRESULT hr = results.front();
        results.pop_front();
        return hr;
    }

    ULONG refs = 1;
    int acquireCalls = 0;
    std::deque<HRESULT> acquireResults, stateResults, pollResults;
};

class ScriptedDirectInput final : public IDirectInput8A {
public:
    HRESULT QueryInterface(REFIID, void**) override { return DIERR_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateDevice(REFGUID, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN) override
    {
        *out = &device;
        return DI_OK;
    }
    HRESULT EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA, LPVOID, DWORD) override { return DI_OK; }

    ScriptedDevice device;
};

} // namespace

TEST(DI8InputSystemDevicePollTest, FailedReadsNeverLeaveAStaleState)
{
    const HRESULT lost = DIERR_INPUTLOST;
    const HRESULT denied = DIERR_OTHERAPPHASPRIO;
    // Per poll: the read results, the acquire results; then whether key 1 reads down.
    const struct {
        std::deque<HRESULT> reads;
        std::deque<HRESULT> acquires;
        bool down;
    } polls[] = {
        {{DI_OK}, {}, true},
        {{lost}, {denied}, false}, // cannot acquire: all up
        {{DI_OK}, {}, true},
        {{lost, DI_OK}, {DI_OK}, true}, // acquired again and read
        {{lost, lost}, {DI_OK}, false}, // acquired but the second read fails: all up too
        {{DI_OK}, {}, true},
    };
    for (int kind = 0; kind < 2; ++kind) {
        ScriptedDirectInput di;
        std::unique_ptr<DI8InputDevice> device;
        // The keyboard and the mouse share this poll logic, so both run the same script.
        if (kind == 0)
            device = std::make_unique<DI8KeyboardDevice>(&di);
        else
            device = std::make_unique<DI8MouseDevice>(&di);
        ASSERT_TRUE(device->Create(TestWindow(), nullptr));
        const int code = 1;
        int n = 0;
        bool before = false;
        for (const auto& p : polls) {
            di.device.stateResults = p.reads;
            di.device.acquireResults = p.acquires;
            device->Poll();
            EXPECT_EQ(device->IsDown(code), p.down) << "device " << kind << " poll " << n;
            // A release is only ever reported from a good read after a good read.
            EXPECT_EQ(device->IsReleased(code), false) << "device " << kind << " poll " << n;
            EXPECT_EQ(device->IsPressed(code), p.down && !before) << "device " << kind << " poll " << n;
            before = p.down;
            ++n;
        }
        device.reset();
        // `refs` starts at 1; reaching 0 shows the device released every reference it held,
        // including the one `CreateDevice` handed over.
        EXPECT_EQ(di.device.refs, 0u);
    }
}

TEST(DI8InputSystemDevicePollTest, JoystickRetriesALostDeviceABoundedNumberOfTimes)
{
    ScriptedDirectInput di;
    DI8JoystickDevice joy(&di);
    const GUID instance = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    ASSERT_TRUE(joy.Create(TestWindow(), &instance));
    joy.Poll();
    ASSERT_TRUE(joy.IsDown(1));

    di.device.acquireCalls = 0;
    di.device.pollResults = {DIERR_INPUTLOST};
    // Poll reports the device lost and every acquire fails. The joystick stops after its first
    // attempt plus `kMaxAcquireRetries` more, rather than draining the queue of 100.
    di.device.acquireResults = std::deque<HRESULT>(100, DIERR_INPUTLOST);
    joy.Poll();
    EXPECT_EQ(di.device.acquireCalls, 1 + DI8JoystickDevice::kMaxAcquireRetries);
    EXPECT_FALSE(joy.IsDown(1));
    // A joystick that cannot be acquired reads all up, with its hat centred.
    EXPECT_EQ(joy.GetPov(0), -1.0f);

    di.device.acquireCalls = 0;
    di.device.acquireResults = {DIERR_INPUTLOST, DI_OK};
    di.device.pollResults = {DIERR_NOTACQUIRED};
    joy.Poll();
    // The first retry fails and the second succeeds, so acquiring stops at two calls.
    EXPECT_EQ(di.device.acquireCalls, 2);

    // A good poll whose read fails clears both states.
    di.device.stateResults = {DI_OK};
    joy.Poll();
    // With no poll result queued, `Poll` succeeds and the read shows button 1 down again.
    ASSERT_TRUE(joy.IsDown(1));
    di.device.stateResults = {DIERR_INPUTLOST};
    joy.Poll();
    EXPECT_FALSE(joy.IsDown(1));
    EXPECT_FALSE(joy.IsReleased(1));
}
