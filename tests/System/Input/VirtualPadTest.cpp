/*
 * Tests the virtual pad: how one binding (kind, device, code) reads a device, how the pad's mask,
 * hold counts, trigger and repeat flags change over successive Update calls, how stick and trigger
 * axes are bound, how bindings come from settings, and how the DirectInput system answers for
 * devices it never opened. FakeInputSystem owns four FakeDevices whose keys, axes and hat angles a
 * test writes before calling Update, which runs UpdatePads over the pads that Init created. Init
 * has to run before GetPad, because only CreatePads makes the pads.
 */
#include "System/Input/VirtualPad.h"

#include "System/Common/GameSettings.h"
#include "System/Input/DI8InputSystem.h"
#include "System/Input/DI8JoystickDevice.h"
#include "System/Input/InputDevice.h"
#include "System/Input/InputSystem.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

namespace {

// A device whose state the test sets directly.
class FakeDevice : public InputDevice {
public:
    // A code reads down only while the test has it in the set.
    bool IsDown(int code) const override { return down.count(code) != 0; }
    float GetAxis(int index) const override
    {
        auto it = axes.find(index);
        return it == axes.end() ? 0.0f : it->second;
    }
    // A hat the test never set reads -1, the same value HatValueToRadians gives for a centred hat,
    // so unset hats count as centred.
    float GetPov(int index) const override
    {
        auto it = povs.find(index);
        return it == povs.end() ? -1.0f : it->second;
    }

    std::set<int> down;
    std::map<int, float> axes;
    std::map<int, float> povs;
};

// An input system over fake devices 0..3.
class FakeInputSystem : public InputSystem {
public:
    FakeInputSystem()
    {
        for (auto& device : devices)
            device = std::make_unique<FakeDevice>();
    }
    bool Init(HWND, int padCount, EventManager*) override
    {
        CreatePads(padCount);
        return true;
    }
    void Shutdown() override { FreePads(); }
    void Update() override { UpdatePads(); }
    // An index outside 0..3 returns the plain InputDevice member instead of a null pointer.
    InputDevice* GetDevice(int index) override { return index >= 0 && index < 4 ? devices[index].get() : &nothing; }

    std::unique_ptr<FakeDevice> devices[4];
    InputDevice nothing;
};

struct VirtualPadTest : ::testing::Test {
    // One pad is created. The window handle and event manager are null, and the fake Init ignores
    // both.
    void SetUp() override
    {
        system.Init(nullptr, 1, nullptr);
        pad = system.GetPad(0);
    }
    FakeDevice& Device(int i) { return *system.devices[i]; }

    FakeInputSystem system;
    VirtualPad* pad = nullptr;
};

constexpr uint32_t Bit(int button) { return 1u << button; }

} // namespace

// Whole multiples of 4500 hundredths of a degree are multiples of 45 degrees. The expected angle
// is computed in double and then rounded to float; for example, k = 2 gives 9000, which is
// 1.57079637f.
TEST(VirtualPadHatAngleTest, EightPositionsGiveTheSinglePrecisionMultiplesOfQuarterPi)
{
    for (int k = 0; k < 8; ++k) {
        const float expected = static_cast<float>(k * std::numbers::pi / 4);
        const float angle = HatValueToRadians(static_cast<DWORD>(k * 4500));
        EXPECT_EQ(angle, expected) << k * 4500; // bit for bit: the bindings compare with ==
    }
    EXPECT_EQ(HatValueToRadians(9000), 1.57079637f);
    EXPECT_EQ(HatValueToRadians(0xFFFFFFFFu), -1.0f);
    EXPECT_EQ(HatValueToRadians(0xFFFFu), -1.0f);
    // 1000 is 10 degrees, which is no multiple of pi/4, so only closeness is checked.
    EXPECT_NEAR(HatValueToRadians(1000), 0.174532920f, 1e-7f);
}

TEST_F(VirtualPadTest, BindingsByKind)
{
    const float noHat = -1.0f;
    struct Case {
        int32_t kind;
        int32_t code;
        std::set<int> down;
        std::map<int, float> axes;
        float pov; // hat 0 and 1 angle
        bool active;
    };
    // An AxisPositive binding needs a value strictly above 0. An axis the device lacks reads 0, so
    // binding axis 2 while only axis 3 is set stays off. Kind 42 stays off even with its key down
    // and the hat at angle 0.
    const Case cases[] = {
        {eBindingKind_Button, 7, {7}, {}, noHat, true},
        {eBindingKind_Button, 7, {6, 8}, {}, noHat, false},
        {eBindingKind_AxisPositive, 2, {}, {{2, 0.25f}}, noHat, true},
        {eBindingKind_AxisPositive, 2, {}, {{2, 0.0f}}, noHat, false},
        {eBindingKind_AxisPositive, 2, {}, {{2, -0.5f}}, noHat, false},
        {eBindingKind_AxisPositive, 2, {}, {{3, 0.5f}}, noHat, false},
        {eBindingKind_AxisNegative, 1, {}, {{1, -1.0f}}, noHat, true},
        {eBindingKind_AxisNegative, 1, {}, {{1, 0.0f}}, noHat, false},
        {eBindingKind_AxisNegative, 1, {}, {{1, 1.0f}}, noHat, false},
        {eBindingKind_Axis, 1, {1}, {{1, 1.0f}}, noHat, false}, // stick markers never press a button
        {42, 1, {1}, {{1, 1.0f}}, 0.0f, false},
        {eBindingKind_None, 1, {1}, {}, noHat, false},
    };
    for (const Case& c : cases) {
        // Each binding names device 2, so only that fake device is filled.
        FakeDevice& device = Device(2);
        device.down = c.down;
        device.axes = c.axes;
        device.povs = {{0, c.pov}};
        EXPECT_EQ(IsBindingActive(device, PadBinding{c.kind, 2, c.code}), c.active) << "kind " << c.kind;
    }
}

TEST_F(VirtualPadTest, HatDirectionsIncludingDiagonals)
{
    // Rows: hat position in hundredths of a degree (-1 = centred). Columns: binding kinds 3..10
    // (up, up-right, right, down-right, down, down-left, left, up-left).
    const struct {
        int position;
        bool active[8];
    } rows[] = {
        {-1, {0, 0, 0, 0, 0, 0, 0, 0}},    {0, {1, 0, 0, 0, 0, 0, 0, 0}},     {4500, {1, 1, 1, 0, 0, 0, 0, 0}},
        {9000, {0, 0, 1, 0, 0, 0, 0, 0}},  {13500, {0, 0, 1, 1, 1, 0, 0, 0}}, {18000, {0, 0, 0, 0, 1, 0, 0, 0}},
        {22500, {0, 0, 0, 0, 1, 1, 1, 0}}, {27000, {0, 0, 0, 0, 0, 0, 1, 0}}, {31500, {1, 0, 0, 0, 0, 0, 1, 1}},
        {1000, {0, 0, 0, 0, 0, 0, 0, 0}}, // between positions: no direction
    };
    for (const auto& row : rows) {
        // Only hat 1 is set, so hat 0 keeps reading the unset value -1. Position -1 goes through
        // 0xFFFFFFFF, which is also -1.
        Device(2).povs = {{1, HatValueToRadians(row.position < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(row.position))}};
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(IsBindingActive(Device(2), PadBinding{eBindingKind_HatUp + k, 2, 1}), row.active[k])
                << "position " << row.position << " kind " << eBindingKind_HatUp + k;
            // Hat 0 stays centred.
            EXPECT_FALSE(IsBindingActive(Device(2), PadBinding{eBindingKind_HatUp + k, 2, 0}));
        }
    }
}

// With the system's own delay and interval, holding from frame 1 repeats on frame 1, on frame 24,
// and then every 6 frames. A press that starts afresh on frame 42 repeats at once.
TEST_F(VirtualPadTest, HeldButtonTriggersOnceAndRepeatsOnSchedule)
{
    pad->AddBinding(ePadButton_A, PadBinding{eBindingKind_Button, 0, 0x27});
    // Held from frame 1 to 40, released on 41, pressed again on 42.
    const std::set<int> repeatFrames = {1, 24, 30, 36, 42};
    for (int frame = 1; frame <= 42; ++frame) {
        if (frame <= 40 || frame == 42)
            Device(0).down = {0x27};
        else
            Device(0).down.clear();
        system.Update();
        const bool held = frame != 41;
        EXPECT_EQ(pad->GetCurrentMask(), held ? Bit(ePadButton_A) : 0u) << frame;
        // The hold count equals the number of frames held, drops to 0 on release and starts again
        // at 1.
        EXPECT_EQ(pad->GetHoldCount(ePadButton_A), frame <= 40   ? static_cast<uint32_t>(frame)
                                                   : frame == 41 ? 0u
                                                                 : 1u)
            << frame;
        EXPECT_EQ(pad->IsTriggered(Bit(ePadButton_A)), frame == 1 || frame == 42) << frame;
        EXPECT_EQ(pad->IsRepeated(Bit(ePadButton_A)), repeatFrames.count(frame) != 0) << frame;
        // An empty mask reads as repeated on every frame but never as triggered.
        EXPECT_TRUE(pad->IsRepeated(0)) << frame;
        EXPECT_FALSE(pad->IsTriggered(0)) << frame;
    }
}

TEST_F(VirtualPadTest, RepeatFollowsTheSystemsDelayAndInterval)
{
    // A delay of 10 and an interval of 4 give repeats on frames 1, 12, 16, 20 and 24.
    system.m_nKeyRepeatDelay = 10;
    system.m_nKeyRepeatInterval = 4;
    pad->AddBinding(ePadButton_B, PadBinding{eBindingKind_Button, 0, 1});
    Device(0).down = {1};
    std::vector<int> repeats;
    for (int frame = 1; frame <= 24; ++frame) {
        system.Update();
        if (pad->IsRepeated(Bit(ePadButton_B)))
            repeats.push_back(frame);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 12, 16, 20, 24}));
}

// The chord triggers on the frame its last button goes down. It repeats only when both buttons
// start their hold on the same frame.
TEST_F(VirtualPadTest, ChordTriggersWhenItsLastButtonGoesDown)
{
    pad->AddBinding(ePadButton_A, PadBinding{eBindingKind_Button, 0, 1});
    pad->AddBinding(ePadButton_B, PadBinding{eBindingKind_Button, 0, 2});
    const uint32_t chord = Bit(ePadButton_A) | Bit(ePadButton_B);
    // Frame: keys down -> chord triggered, chord repeated.
    const struct {
        std::set<int> keys;
        bool triggered;
        bool repeated;
    } frames[] = {
        {{1}, false, false},   // A only
        {{1}, false, false},   // A held
        {{1, 2}, true, false}, // B joins: triggered, but A is on hold 3 and B on 1
        {{1, 2}, false, false}, {{}, false, false}, {{1, 2}, true, true}, // both on their first frame together
    };
    int n = 0;
    for (const auto& f : frames) {
        Device(0).down = f.keys;
        system.Update();
        EXPECT_EQ(pad->IsTriggered(chord), f.triggered) << "frame " << n;
        EXPECT_EQ(pad->IsRepeated(chord), f.repeated) << "frame " << n;
        ++n;
    }
}

// Any one of a button's bindings is enough to press it. The binding of kind None, on key 0x30,
// presses nothing even while that key is down.
TEST_F(VirtualPadTest, AnyBindingOfAButtonPressesIt)
{
    pad->AddBinding(ePadButton_X, PadBinding{eBindingKind_Button, 0, 0x25});
    pad->AddBinding(ePadButton_X, PadBinding{eBindingKind_Button, 2, 0});
    pad->AddBinding(ePadButton_X, PadBinding{eBindingKind_None, 0, 0x30});
    const struct {
        bool key;
        bool controller;
        bool unboundKey;
        bool down;
    } cases[] = {
        {false, false, false, false}, {true, false, false, true},  {false, true, false, true},
        {true, true, false, true},    {false, false, true, false},
    };
    for (const auto& c : cases) {
        Device(0).down.clear();
        Device(2).down.clear();
        if (c.key)
            Device(0).down.insert(0x25);
        if (c.unboundKey)
            Device(0).down.insert(0x30);
        if (c.controller)
            Device(2).down.insert(0);
        system.Update();
        EXPECT_EQ((pad->GetCurrentMask() & Bit(ePadButton_X)) != 0, c.down);
    }
}

// Stick 1 has only its X bound, so both of its values read 0. Trigger 0 is unbound and reads 0
// even though axis 5 is at -1.
TEST_F(VirtualPadTest, SticksNeedBothAxesBoundAndTriggersTheirOwn)
{
    Device(2).axes = {{0, 0.5f}, {1, -0.25f}, {2, 1.0f}, {3, 0.75f}, {5, -1.0f}};
    pad->SetAxisBinding(ePadAxis_Stick0X, PadBinding{eBindingKind_Axis, 2, 0});
    pad->SetAxisBinding(ePadAxis_Stick0Y, PadBinding{eBindingKind_Axis, 2, 1});
    pad->SetAxisBinding(ePadAxis_Stick1X, PadBinding{eBindingKind_Axis, 2, 2}); // y unbound
    pad->SetAxisBinding(ePadAxis_Trigger1, PadBinding{eBindingKind_Axis, 2, 3});
    system.Update();
    EXPECT_EQ(pad->GetStickX(0), 0.5f);
    EXPECT_EQ(pad->GetStickY(0), -0.25f);
    EXPECT_EQ(pad->GetStickX(1), 0.0f);
    EXPECT_EQ(pad->GetStickY(1), 0.0f);
    EXPECT_EQ(pad->GetTrigger(0), 0.0f);
    EXPECT_EQ(pad->GetTrigger(1), 0.75f);

    // Values do not linger once the axis returns.
    Device(2).axes.clear();
    // With the axes cleared the device reads 0, and the pad follows on the very next Update.
    system.Update();
    EXPECT_EQ(pad->GetStickX(0), 0.0f);
    EXPECT_EQ(pad->GetTrigger(1), 0.0f);
}

TEST(VirtualPadBindingTest, FromSettings)
{
    GameSettings settings;
    for (int i = 0; i < eGameSettings_BindingCount; ++i)
        settings.m_aBindings[i] = GetBindingDefault(i);
    // This slot is Start's slot in the second set. Per the case table below, Start keeps only its
    // first-set binding.
    settings.m_aBindings[int{eGameSettings_BindingsPerSet} + ePadButton_Start] = 0x80B02; // kind 11: skipped
    // Select's first-set slot is replaced. The expected list below reads it back as kind 10,
    // device 3, code 0x0A.
    settings.m_aBindings[ePadButton_Select] = 0x0A0A03;                                   // hat up-left of device 3
    FakeInputSystem system;
    system.Init(nullptr, 1, nullptr);
    VirtualPad* pad = system.GetPad(0);
    pad->BindFromSettings(settings);

    const struct {
        int button;
        std::vector<std::vector<int32_t>> bindings; // {kind, device, code}
    } cases[] = {
        {ePadButton_Up, {{0, 0, 0xC8}, {2, 2, 1}}},      {ePadButton_Right, {{0, 0, 0xCD}, {1, 2, 0}}},
        {ePadButton_A, {{0, 0, 0x27}, {0, 2, 1}}},       {ePadButton_X, {{0, 0, 0x25}, {0, 2, 0}}},
        {ePadButton_LSB, {{0, 0, 0}, {0, 2, 10}}},       {ePadButton_Start, {{0, 0, 0x12}}},
        {ePadButton_Select, {{10, 3, 0x0A}, {0, 2, 9}}},
    };
    for (const auto& c : cases) {
        const std::vector<PadBinding>& list = pad->GetBindings(c.button);
        ASSERT_EQ(list.size(), c.bindings.size()) << "button " << c.button;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].kind, c.bindings[i][0]) << "button " << c.button;
            EXPECT_EQ(list[i].device, c.bindings[i][1]) << "button " << c.button;
            EXPECT_EQ(list[i].code, c.bindings[i][2]) << "button " << c.button;
        }
    }
    // By default the four stick axes read device 2, axes 0, 1, 2 and 5, and both triggers stay
    // unbound.
    const int32_t stickAxes[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pad->GetAxisBinding(ePadAxis_Stick0X + i).kind, eBindingKind_Axis);
        EXPECT_EQ(pad->GetAxisBinding(ePadAxis_Stick0X + i).device, 2);
        EXPECT_EQ(pad->GetAxisBinding(ePadAxis_Stick0X + i).code, stickAxes[i]);
    }
    EXPECT_EQ(pad->GetAxisBinding(ePadAxis_Trigger0).kind, eBindingKind_None);
    EXPECT_EQ(pad->GetAxisBinding(ePadAxis_Trigger1).kind, eBindingKind_None);
}

// GetDevice grows the device count on demand to index + 1 and returns the same device when asked
// again. Index 5 takes the count from 0 to 6.
TEST(VirtualPadDI8InputSystemTest, MissingDevicesReadAsNothing)
{
    DI8InputSystem system; // never started: no DirectInput at all
    EXPECT_EQ(system.GetDeviceCount(), 0);
    InputDevice* device = system.GetDevice(5);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(system.GetDeviceCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(system.GetDevice(i), nullptr);
    EXPECT_EQ(system.GetDevice(5), device);
    // Negative indices, kMaxDevices and larger indices get a non-null device that reads up,
    // centred and 0, and the count does not grow.
    for (int index : {-1, DI8InputSystem::kMaxDevices, 1 << 30}) {
        InputDevice* outside = system.GetDevice(index);
        ASSERT_NE(outside, nullptr);
        EXPECT_FALSE(outside->IsDown(0));
        EXPECT_EQ(outside->GetPov(0), -1.0f);
        EXPECT_EQ(outside->GetAxis(0), 0.0f);
    }
    EXPECT_EQ(system.GetDeviceCount(), 6);

    // A pad bound to a missing device simply stays up.
    system.CreatePads(1);
    VirtualPad* pad = system.GetPad(0);
    // Device 200 grows the count to 201, as the check below shows. Device -7 adds nothing to the
    // count. Neither binding presses anything.
    pad->AddBinding(ePadButton_A, PadBinding{eBindingKind_Button, 200, 1});
    pad->AddBinding(ePadButton_B, PadBinding{eBindingKind_HatUp, -7, 0});
    system.Update();
    EXPECT_EQ(pad->GetCurrentMask(), 0u);
    EXPECT_EQ(system.GetDeviceCount(), 201);
}
