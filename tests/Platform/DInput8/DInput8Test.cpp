/*
 * Checks the DirectInput 8 layer that sits on the SDL-based input backend, driving it only through
 * the DirectInput COM interfaces plus the test-support feeders (FeedFocus, FeedKey, FeedMouse*,
 * VirtualJoystick). The fixtures create one IDirectInput8A per test, record every device they
 * create, and release devices before the DirectInput object; TearDown then expects the backend to
 * have stopped. Each test feeds SDL-side events or virtual joystick state, then reads DIJOYSTATE2,
 * DIMOUSESTATE2 or a 256-byte key array and compares it with the expected DirectInput values.
 * Device state depends on call order: data format, then cooperative level, then Acquire, then Poll
 * or GetDeviceState.
 */
#include "Platform/DInput8/DInput8.h"

#include "Platform/Backend/InputTestSupport.h"
#include "Platform/DInput8/DirectInputDevice8.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace {

// A made-up non-null handle, enough to pass the window check in SetCooperativeLevel; a null window
// is refused with E_HANDLE, as CooperativeLevelsAreChecked shows.
HWND TestWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// A DirectInput object for one test, released at the end.
struct DInput8Test : ::testing::Test {
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
        di = static_cast<IDirectInput8A*>(out);
        // Starts every fixture test with the focus held, so foreground devices can be acquired
        // unless a test takes the focus away.
        FeedFocus(true);
    }
    void TearDown() override
    {
        // Devices are released before the DirectInput object that created them.
        for (IDirectInputDevice8A* device : devices)
            device->Release();
        if (di)
            di->Release();
        // Once every interface is released the backend must have shut down; a leaked reference
        // would fail here.
        EXPECT_FALSE(BackendInputStarted());
    }
    IDirectInputDevice8A* Create(const GUID& guid, const DIDATAFORMAT* format, DWORD coop)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(di->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device)
            return nullptr;
        // Recorded before the format and level calls, so TearDown releases the device even if one
        // of the expectations below fails.
        devices.push_back(device);
        EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), coop), DI_OK);
        return device;
    }

    IDirectInput8A* di = nullptr;
    std::vector<IDirectInputDevice8A*> devices;
};

std::vector<DIDEVICEINSTANCEA> Enumerate(IDirectInput8A* di, DWORD type)
{
    std::vector<DIDEVICEINSTANCEA> found;
    // A lambda with no captures converts to the plain callback pointer EnumDevices wants; the
    // vector travels through the ref argument.
    auto callback = [](LPCDIDEVICEINSTANCEA inst, LPVOID ref) -> BOOL {
        static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*inst);
        return DIENUM_CONTINUE;
    };
    EXPECT_EQ(di->EnumDevices(type, callback, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    return found;
}

// Fills the DIPROPHEADER sizes the way SetProperty checks them: dwSize is the whole DIPROPRANGE,
// dwHeaderSize the header alone.
DIPROPRANGE Range(DWORD how, DWORD obj, LONG min, LONG max)
{
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwHow = how;
    range.diph.dwObj = obj;
    range.lMin = min;
    range.lMax = max;
    return range;
}

// Same as Range, for properties carried in a DIPROPDWORD.
DIPROPDWORD Dword(DWORD how, DWORD obj, DWORD value)
{
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof(prop);
    prop.diph.dwHeaderSize = sizeof(prop.diph);
    prop.diph.dwHow = how;
    prop.diph.dwObj = obj;
    prop.dwData = value;
    return prop;
}

} // namespace

TEST(DInput8ScancodesTest, KeysMapToTheirDirectInputCodes)
{
    const struct {
        SDL_Scancode scancode;
        uint8_t dik;
    } cases[] = {
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_J, 0x24},
        {SDL_SCANCODE_N, 0x31},
        {SDL_SCANCODE_U, 0x16},
        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_E, 0x12},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_SPACE, 0x39},
    };
    // The scancode name in the message tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(BackendScancodeToPcCode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);

    // The unknown scancode, a negative value and the value one past the last scancode all map to
    // 0, meaning no DirectInput code.
    EXPECT_EQ(BackendScancodeToPcCode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(BackendScancodeToPcCode(-1), 0);
    EXPECT_EQ(BackendScancodeToPcCode(SDL_NUM_SCANCODES), 0);
}

TEST(DInput8ScancodesTest, DistinctKeysGetDistinctCodes)
{
    // Only keys that are one key to DirectInput as well may share a code.
    const std::set<std::set<int>> shared = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
        {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SYSREQ},
    };
    // Groups every scancode by the nonzero code it maps to, so any code reached from more than one
    // scancode shows up as a set larger than one.
    std::map<int, std::set<int>> byDik;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (const int dik = BackendScancodeToPcCode(scancode))
            byDik[dik].insert(scancode);
    // A lower bound on how many distinct codes are covered, so an empty or mostly empty table
    // cannot pass.
    EXPECT_GE(byDik.size(), 120u);
    for (const auto& [dik, scancodes] : byDik)
        if (scancodes.size() > 1) {
            // The whole set of sharing scancodes must equal one of the allowed pairs, so a third
            // key joining a pair also fails.
            EXPECT_TRUE(shared.count(scancodes)) << "DIK 0x" << std::hex << dik;
        }
}

TEST(DInput8CreateTest, RejectsWhatItCannotServe)
{
    struct Case {
        DWORD version;
        const GUID* iid;
        bool withOut;
        HRESULT expected;
    } cases[] = {
        {0x0800, &IID_IDirectInput8A, true, DI_OK},
        {0x0700, &IID_IDirectInput8A, true, DIERR_OLDDIRECTINPUTVERSION},
        {0x0900, &IID_IDirectInput8A, true, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, &IID_IDirectInputDevice8A, true, DIERR_NOINTERFACE},
        {0x0800, &IID_IDirectInput8A, false, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        // Seeded with a non-null value so the check below can see the pointer cleared on failure,
        // not merely left alone.
        void* out = reinterpret_cast<void*>(1);
        const HRESULT hr = DirectInput8Create(nullptr, c.version, *c.iid, c.withOut ? &out : nullptr, nullptr);
        EXPECT_EQ(hr, c.expected) << std::hex << c.version;
        if (c.withOut) {
            // Only checked when an out pointer was passed: it is set exactly when the call
            // succeeds.
            EXPECT_EQ(out != nullptr, hr == DI_OK);
        }
        if (hr == DI_OK)
            static_cast<IDirectInput8A*>(out)->Release();
    }
    // Creating and releasing DirectInput objects must leave the backend stopped.
    EXPECT_FALSE(BackendInputStarted());
}

TEST_F(DInput8Test, CreateDeviceKnowsOnlyAttachedDevices)
{
    IDirectInputDevice8A* device = nullptr;
    // No joystick exists in this fixture, so joystick instance 0 is not registered, and the out
    // pointer stays null.
    EXPECT_EQ(di->CreateDevice(DIJoystickInstanceGuid(0), &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    // An object-type GUID such as an axis is not a device instance.
    EXPECT_EQ(di->CreateDevice(GUID_XAxis, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(di->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);

    const std::vector<DIDEVICEINSTANCEA> all = Enumerate(di, DI8DEVCLASS_ALL);
    // Without a controller only the system keyboard and mouse are attached, listed keyboard first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].guidInstance, GUID_SysKeyboard);
    EXPECT_EQ(GET_DIDEVICE_TYPE(all[0].dwDevType), DI8DEVTYPE_KEYBOARD);
    EXPECT_EQ(all[1].guidInstance, GUID_SysMouse);
    EXPECT_TRUE(Enumerate(di, DI8DEVCLASS_GAMECTRL).empty());
    EXPECT_EQ(Enumerate(di, DI8DEVCLASS_KEYBOARD).size(), 1u);
    // A device type is accepted as a filter as well as a device class.
    EXPECT_EQ(Enumerate(di, DI8DEVTYPE_MOUSE).size(), 1u);
}

TEST_F(DInput8Test, KeyboardAcquisitionFollowsTheFocus)
{
    IDirectInputDevice8A* kb = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    devices.push_back(kb);
    uint8_t keys[256];

    // Before a data format is set, nothing can be acquired.
    EXPECT_EQ(kb->Acquire(), DIERR_INVALIDPARAM);
    // A mouse format does not fit the keyboard and is refused before any format is set.
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(kb->SetCooperativeLevel(TestWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // With format and level set, reading still needs an Acquire first.
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);

    FeedFocus(false);
    // A foreground device cannot be acquired while the window lacks the focus.
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    FeedFocus(true);
    EXPECT_EQ(kb->Acquire(), DI_OK);
    // Acquiring an acquired device succeeds with DI_NOEFFECT, and its format cannot change until
    // it is unacquired.
    EXPECT_EQ(kb->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The keyboard state must be read into a buffer of exactly 256 bytes.
    EXPECT_EQ(kb->GetDeviceState(100, keys), DIERR_INVALIDPARAM);

    FeedKey(SDL_SCANCODE_SEMICOLON, true);
    FeedKey(SDL_SCANCODE_F12, true);
    ASSERT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(keys[i], (i == DIK_SEMICOLON || i == DIK_F12) ? 0x80 : 0) << i;
    FeedKey(SDL_SCANCODE_F12, false);
    ASSERT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_F12], 0);
    EXPECT_EQ(keys[DIK_SEMICOLON], 0x80);

    // Losing the focus unacquires: the first read reports the loss, later ones no acquisition,
    // and getting the focus back is not enough until the device is acquired again.
    FeedFocus(false);
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    FeedFocus(true);
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(kb->Acquire(), DI_OK);
    ASSERT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
    // Acquiring again starts from a cleared state, so the semicolon still held before the focus
    // loss reads as up.
    EXPECT_EQ(keys[DIK_SEMICOLON], 0) << "keys held when the focus went are up";

    // A loss and regain between two reads still counts as a loss.
    FeedFocus(false);
    FeedFocus(true);
    // The focus came back but the device was never reacquired, so Poll reports the loss and
    // Unacquire finds nothing to undo.
    EXPECT_EQ(kb->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(kb->Unacquire(), DI_NOEFFECT);
}

TEST_F(DInput8Test, BackgroundDeviceReadsWithoutTheFocus)
{
    // DISCL_BACKGROUND lets Acquire and reads succeed even with the focus gone.
    IDirectInputDevice8A* kb = Create(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    ASSERT_TRUE(kb);
    FeedFocus(false);
    uint8_t keys[256];
    EXPECT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(kb->GetDeviceState(sizeof(keys), keys), DI_OK);
}

TEST_F(DInput8Test, CooperativeLevelsAreChecked)
{
    IDirectInputDevice8A* kb = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    devices.push_back(kb);
    const struct {
        bool window;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DI_OK},
        {true, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND | DISCL_NOWINKEY, DI_OK},
        {true, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
        {false, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
        {true, DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {true, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {true, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | 0x100, DIERR_INVALIDPARAM},
        {true, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
    };
    // Exactly one of exclusive or nonexclusive and exactly one of foreground or background must be
    // set; unknown bits such as 0x100 are refused, and exclusive with background is refused as
    // unsupported.
    for (const auto& c : cases)
        EXPECT_EQ(kb->SetCooperativeLevel(c.window ? TestWindow() : nullptr, c.flags), c.expected) << c.flags;
}

TEST_F(DInput8Test, MouseReportsMotionSinceTheLastRead)
{
    IDirectInputDevice8A* mouse = Create(GUID_SysMouse, &c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_TRUE(mouse);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(mouse->GetCapabilities(&caps), DI_OK);
    // The DIMOUSESTATE2 mouse reports X, Y and wheel as its axes, and 5 buttons.
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 5u);

    // Motion fed before Acquire must not reach the first read.
    FeedMouseMotion(50, 50); // before acquisition: not reported
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    FeedMouseMotion(3, -4);
    FeedMouseMotion(2, 1);
    FeedMouseWheel(-2);
    FeedMouseButton(SDL_BUTTON_RIGHT, true);
    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Relative axes sum the motion since the last read: X 3 + 2 = 5, Y -4 + 1 = -3.
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    // Each wheel step counts as 120, so -2 steps read as -240.
    EXPECT_EQ(state.lZ, -240);
    const uint8_t expected[8] = {0, 0x80, 0, 0, 0, 0, 0, 0};
    // Only the right button is down, and it sits at index 1.
    EXPECT_EQ(std::memcmp(state.rgbButtons, expected, 8), 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // A second read without new motion gives zero deltas while the held button stays down.
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    FeedMouseButton(SDL_BUTTON_RIGHT, false);

    // In absolute mode the axes are running totals.
    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    DIPROPDWORD mode = Dword(DIPH_DEVICE, 0, DIPROPAXISMODE_ABS);
    // The axis mode is a device-wide property and is only set while unacquired.
    ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE2 first{}, second{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(first), &first), DI_OK);
    FeedMouseMotion(7, 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(second), &second), DI_OK);
    // In absolute mode a read gives positions, so the 7 fed between two reads shows as their
    // difference, and a read with no motion in between repeats the last position.
    EXPECT_EQ(second.lX - first.lX, 7);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(first), &first), DI_OK);
    EXPECT_EQ(first.lX, second.lX);
}

TEST(DInput8AxisTest, RangeDeadZoneAndSaturation)
{
    const struct {
        int32_t raw;
        LONG min, max;
        DWORD deadZone, saturation;
        LONG expected;
    } cases[] = {
        {0, -65536, 65536, 2500, 10000, 0},
        {32767, -65536, 65536, 2500, 10000, 65536},
        {-32768, -65536, 65536, 2500, 10000, -65536},
        {-32767, -65536, 65536, 2500, 10000, -65536},
        {8191, -65536, 65536, 2500, 10000, 0},      // 25 % of the travel: inside the dead zone
        {16384, -65536, 65536, 2500, 10000, 21847}, // half way: a third past the dead zone
        {-16384, -65536, 65536, 2500, 10000, -21847},
        {16384, -65536, 65536, 0, 10000, 32769},
        {16384, -65536, 65536, 0, 5000, 65536}, // saturated at half way
        {29491, -65536, 65536, 2500, 9000, 65536},
        {29490, -65536, 65536, 2500, 9000, 65535},
        {0, 0, 65535, 0, 10000, 32768}, // the default range: the centre rounds up
        {32767, 0, 65535, 0, 10000, 65535},
        {-32768, 0, 65535, 0, 10000, 0},
        {16384, -1000, 1000, 5000, 5000, 1000}, // saturation at the dead zone: a step
        {16383, -1000, 1000, 5000, 5000, 0},
    };
    // Each row passes a raw SDL value in -32768..32767 with a target range and dead zone and
    // saturation in units of 1/10000 of the travel from centre. For example 16384 with dead zone
    // 2500 is about half the travel, a third of the way from the dead zone's edge to full
    // saturation, giving 21847 out of 65536. With saturation at 9000, 29491 is already past 90 %
    // of 32767 and gives the maximum 65536, while 29490 stays one short at 65535.
    for (const auto& c : cases)
        EXPECT_EQ(DIScaleAxis(c.raw, c.min, c.max, c.deadZone, c.saturation), c.expected)
            << c.raw << " in " << c.min << ".." << c.max << " dz " << c.deadZone << " sat " << c.saturation;
}

// Adds a virtual SDL game controller to the base fixture, so exactly one game controller is
// attached during each test.
struct DInput8GameControllerTest : DInput8Test {
    void SetUp() override
    {
        // The virtual pad is set up before the base SetUp creates the DirectInput object, and it
        // is torn down only after the base TearDown has released all the interfaces.
        pad = std::make_unique<VirtualJoystick>(SDL_JOYSTICK_TYPE_GAMECONTROLLER, VirtualJoystick::kGcAxes,
                                                VirtualJoystick::kGcButtons, VirtualJoystick::kGcHats);
        ASSERT_TRUE(pad->Ok()) << SDL_GetError();
        DInput8Test::SetUp();
    }
    void TearDown() override
    {
        DInput8Test::TearDown();
        pad.reset();
    }
    IDirectInputDevice8A* CreateController()
    {
        const std::vector<DIDEVICEINSTANCEA> found = Enumerate(di, DI8DEVCLASS_GAMECTRL);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty())
            return nullptr;
        // Each call creates a new device on the same controller, which
        // ExclusiveAcquisitionHasOneOwner relies on to get two devices.
        return Create(found[0].guidInstance, &c_dfDIJoystick2, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    }
    DIJOYSTATE2 Read(IDirectInputDevice8A* device)
    {
        DIJOYSTATE2 state{};
        // Poll comes first so the state read reflects the values set on the virtual pad just
        // before.
        EXPECT_EQ(device->Poll(), DI_OK);
        EXPECT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    std::unique_ptr<VirtualJoystick> pad;
};

TEST_F(DInput8GameControllerTest, PresentsTheFixedPadLayout)
{
    const std::vector<DIDEVICEINSTANCEA> found = Enumerate(di, DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[0].dwDevType), DI8DEVTYPE_GAMEPAD);
    // The controller joins the keyboard and the mouse in the full list and is reported as a
    // gamepad, not a joystick.
    EXPECT_EQ(Enumerate(di, DI8DEVCLASS_ALL).size(), 3u);
    EXPECT_EQ(Enumerate(di, DI8DEVTYPE_GAMEPAD).size(), 1u);
    EXPECT_EQ(Enumerate(di, DI8DEVTYPE_JOYSTICK).size(), 0u);

    IDirectInputDevice8A* joy = CreateController();
    ASSERT_TRUE(joy);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
    // Six axes, twelve buttons and one POV, regardless of how many SDL reports for the pad.
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 12u);
    EXPECT_EQ(caps.dwPOVs, 1u);
    ASSERT_EQ(joy->Acquire(), DI_OK);

    // SDL's virtual button -> the DirectInput button it must appear as.
    const struct {
        int sdlButton;
        int diButton;
    } buttons[] = {{2, 0}, {0, 1}, {1, 2}, {3, 3}, {9, 6}, {10, 7}, {6, 8}, {4, 9}, {7, 10}, {8, 11}};
    for (const auto& b : buttons) {
        pad->SetButton(b.sdlButton, true);
        const DIJOYSTATE2 state = Read(joy);
        // Exactly one DirectInput button may be down for each SDL button, which also catches two
        // SDL buttons landing on the same slot.
        for (int i = 0; i < 128; ++i)
            EXPECT_EQ(state.rgbButtons[i], i == b.diButton ? 0x80 : 0) << "SDL " << b.sdlButton << " DI " << i;
        pad->SetButton(b.sdlButton, false);
    }

    // Triggers: axes 3 and 4 from rest (centre) to the top of the range, and buttons 4 and 5.
    pad->SetAxis(4, 32767);
    DIJOYSTATE2 state = Read(joy);
    // A trigger at rest reads as the centre, 32768, and fully pressed as 65535, so each trigger
    // covers only the upper half of the default range; the pressed trigger also shows as button 4.
    EXPECT_EQ(state.lRx, 65535);
    EXPECT_EQ(state.lRy, 32768);
    EXPECT_EQ(state.rgbButtons[4], 0x80);
    EXPECT_EQ(state.rgbButtons[5], 0);
    pad->SetAxis(4, -32768);
    pad->SetAxis(5, 0); // half way
    state = Read(joy);
    // With the first trigger back at rest and the second half way, button 4 is released and button
    // 5 is down.
    EXPECT_EQ(state.rgbButtons[4], 0);
    EXPECT_EQ(state.rgbButtons[5], 0x80);
    pad->SetAxis(5, -32768);

    // Sticks: left on X/Y, right on Z/Rz.
    pad->SetAxis(0, 32767);
    pad->SetAxis(1, -32768);
    pad->SetAxis(2, -32768);
    pad->SetAxis(3, 32767);
    state = Read(joy);
    // Full positive and full negative SDL values reach the ends of the default 0..65535 range; Rx
    // back at rest reads as the centre.
    EXPECT_EQ(state.lX, 65535);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.lRz, 65535);
    EXPECT_EQ(state.lRx, 32768);
}

TEST_F(DInput8GameControllerTest, DpadIsHatZero)
{
    IDirectInputDevice8A* joy = CreateController();
    ASSERT_TRUE(joy);
    ASSERT_EQ(joy->Acquire(), DI_OK);
    // d-pad buttons of SDL's mapping: up 11, down 12, left 13, right 14.
    const struct {
        std::vector<int> held;
        DWORD pov;
    } cases[] = {
        {{}, 0xFFFFFFFFu}, {{11}, 0},         {{11, 14}, 4500}, {{14}, 9000},      {{12, 14}, 13500},
        {{12}, 18000},     {{12, 13}, 22500}, {{13}, 27000},    {{11, 13}, 31500}, {{11, 12}, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        for (int b : c.held)
            pad->SetButton(b, true);
        const DIJOYSTATE2 state = Read(joy);
        EXPECT_EQ(state.rgdwPOV[0], c.pov);
        // The pad has one hat, so the second POV slot must read as having no direction.
        EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
        for (int b : c.held)
            pad->SetButton(b, false);
    }
}

TEST_F(DInput8GameControllerTest, RangeAndDeadZoneProperties)
{
    IDirectInputDevice8A* joy = CreateController();
    ASSERT_TRUE(joy);

    std::vector<DIDEVICEOBJECTINSTANCEA> axes;
    auto collect = [](LPCDIDEVICEOBJECTINSTANCEA obj, LPVOID ref) -> BOOL {
        static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(ref)->push_back(*obj);
        return DIENUM_CONTINUE;
    };
    // DIDFT_AXIS limits the enumeration to axes, which come in DIJOYSTATE2 order X, Y, Z, Rx, Ry,
    // Rz.
    ASSERT_EQ(joy->EnumObjects(collect, &axes, DIDFT_AXIS), DI_OK);
    ASSERT_EQ(axes.size(), 6u);
    const GUID* types[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
    for (size_t i = 0; i < axes.size(); ++i) {
        EXPECT_EQ(axes[i].guidType, *types[i]);
        // Each axis is a 4-byte LONG, so the offset of axis i in DIJOYSTATE2 is 4 * i.
        EXPECT_EQ(axes[i].dwOfs, i * 4);
        EXPECT_EQ(DIDFT_GETTYPE(axes[i].dwType), DWORD{DIDFT_ABSAXIS});
        // Addressing each axis by its type ID widens every range to -65536..65536.
        DIPROPRANGE range = Range(DIPH_BYID, axes[i].dwType, -65536, 65536);
        EXPECT_EQ(joy->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    }
    // X alone by offset: a narrower range.
    DIPROPRANGE narrow = Range(DIPH_BYOFFSET, DIJOFS_X, -100, 100);
    ASSERT_EQ(joy->SetProperty(DIPROP_RANGE, &narrow.diph), DI_OK);
    DIPROPDWORD deadZone = Dword(DIPH_DEVICE, 0, 2500);
    // A dead zone set for the whole device applies to every axis: 2500 is 25 % of the travel from
    // centre.
    ASSERT_EQ(joy->SetProperty(DIPROP_DEADZONE, &deadZone.diph), DI_OK);

    ASSERT_EQ(joy->Acquire(), DI_OK);
    pad->SetAxis(0, 32767);
    pad->SetAxis(1, 8000); // inside the dead zone
    pad->SetAxis(2, -32768);
    pad->SetAxis(3, 16384);
    DIJOYSTATE2 state = Read(joy);
    // SDL's maximum reaches the top of the narrowed range, 100; the Y value 8000 is under 25 % of
    // 32767 and reads 0.
    EXPECT_EQ(state.lX, 100);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, -65536);
    // Rz at 16384 gives 21847, the same worked value as in DInput8AxisTest; Rx, a trigger at rest,
    // reads the range centre 0.
    EXPECT_EQ(state.lRz, 21847);
    EXPECT_EQ(state.lRx, 0);

    // Errors: properties are fixed while acquired, sizes and values are checked.
    DIPROPRANGE range = Range(DIPH_DEVICE, 0, -1, 1);
    // While acquired, properties cannot change.
    EXPECT_EQ(joy->SetProperty(DIPROP_RANGE, &range.diph), DIERR_ACQUIRED);
    ASSERT_EQ(joy->Unacquire(), DI_OK);
    const struct {
        const GUID* prop;
        DIPROPRANGE range;
        HRESULT expected;
    } rangeCases[] = {
        {&DIPROP_RANGE, Range(DIPH_DEVICE, 0, 5, 5), DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, Range(DIPH_DEVICE, 0, 5, -5), DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, Range(DIPH_DEVICE, 3, -5, 5), DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, Range(7, 0, -5, 5), DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, Range(DIPH_BYOFFSET, 200, -5, 5), DIERR_OBJECTNOTFOUND},
        {&DIPROP_RANGE, Range(DIPH_BYOFFSET, DIJOFS_BUTTON(0), -5, 5), DIERR_UNSUPPORTED},
        {&DIPROP_RANGE, Range(DIPH_BYID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(9), -5, 5), DIERR_OBJECTNOTFOUND},
        {&DIPROP_DEADZONE, Range(DIPH_DEVICE, 0, -5, 5), DIERR_INVALIDPARAM},
    };
    for (const auto& c : rangeCases)
        EXPECT_EQ(joy->SetProperty(*c.prop, &c.range.diph), c.expected)
            << c.range.diph.dwHow << " " << c.range.diph.dwObj;
    // Dead zone and saturation go up to 10000, so 10001 is refused for both.
    DIPROPDWORD tooBig = Dword(DIPH_DEVICE, 0, 10001);
    EXPECT_EQ(joy->SetProperty(DIPROP_DEADZONE, &tooBig.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(joy->SetProperty(DIPROP_SATURATION, &tooBig.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD badMode = Dword(DIPH_DEVICE, 0, 2);
    EXPECT_EQ(joy->SetProperty(DIPROP_AXISMODE, &badMode.diph), DIERR_INVALIDPARAM);
    DIPROPDWORD modeByObject = Dword(DIPH_BYOFFSET, DIJOFS_X, DIPROPAXISMODE_ABS);
    // The axis mode accepts only the two known values and only for the whole device.
    EXPECT_EQ(joy->SetProperty(DIPROP_AXISMODE, &modeByObject.diph), DIERR_INVALIDPARAM);
    // GUID_Key is not a property this device understands, so SetProperty refuses it as
    // unsupported.
    EXPECT_EQ(joy->SetProperty(GUID_Key, &deadZone.diph), DIERR_UNSUPPORTED);
    EXPECT_EQ(joy->SetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DInput8GameControllerTest, ExclusiveAcquisitionHasOneOwner)
{
    IDirectInputDevice8A* first = CreateController();
    IDirectInputDevice8A* second = CreateController();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Acquire(), DI_OK);
    // One exclusive owner at a time: the second device on the same controller waits until the
    // first unacquires.
    EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(first->Unacquire(), DI_OK);
    EXPECT_EQ(second->Acquire(), DI_OK);
    // Losing the focus ends the exclusive hold as well.
    FeedFocus(false);
    // The focus loss unacquires the exclusive owner, so after the focus returns the first device
    // can take the controller.
    EXPECT_EQ(second->Poll(), DIERR_INPUTLOST);
    FeedFocus(true);
    EXPECT_EQ(first->Acquire(), DI_OK);
}

TEST(DInput8JoystickTest, OtherJoysticksAppearAsSdlReportsThem)
{
    // A joystick SDL does not treat as a game controller, with 3 axes, 4 buttons and 2 hats, is
    // passed through with the counts SDL gives.
    VirtualJoystick stick(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 4, 2);
    ASSERT_TRUE(stick.Ok()) << SDL_GetError();
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
    IDirectInput8A* di = static_cast<IDirectInput8A*>(out);
    // This test builds its own DirectInput object, so it sets the focus and releases both
    // interfaces itself.
    FeedFocus(true);

    const std::vector<DIDEVICEINSTANCEA> found = Enumerate(di, DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[0].dwDevType), DI8DEVTYPE_JOYSTICK);
    IDirectInputDevice8A* joy = nullptr;
    ASSERT_EQ(di->CreateDevice(found[0].guidInstance, &joy, nullptr), DI_OK);
    ASSERT_EQ(joy->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(joy->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 4u);
    EXPECT_EQ(caps.dwPOVs, 2u);
    ASSERT_EQ(joy->Acquire(), DI_OK);

    stick.SetAxis(2, 32767);
    stick.SetButton(3, true);
    // The left-down hat sets only the second POV slot.
    stick.SetHat(1, SDL_HAT_LEFTDOWN);
    DIJOYSTATE2 state{};
    ASSERT_EQ(joy->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lZ, 65535); // default range 0..65535
    // Untouched axes read the centre of the default range.
    EXPECT_EQ(state.lX, 32768);
    EXPECT_EQ(state.rgbButtons[3], 0x80);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    // Left-down on the second hat reads 22500; the first hat, never moved, and the third slot,
    // which has no hat, read as having no direction.
    EXPECT_EQ(state.rgdwPOV[1], 22500u);
    EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu);
    joy->Release();
    di->Release();
}
