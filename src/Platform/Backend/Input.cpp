// Keyboard, mouse and game-controller state from SDL2, for the input stand-in above.
#include "Platform/Backend/Input.h"

#include "Platform/Backend/PlatformLog.h"
#include "Platform/Backend/Video.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One row of kScancodeTable; the table becomes a lookup array at compile time.
struct ScancodePair {
    SDL_Scancode scancode;
    uint8_t pcCode;
};

// Every SDL scancode that has a PC scan code (set 1; a key sent with the E0 prefix has bit 7
// set). Keys that share one make code on a PC keyboard (the ISO '#' key and backslash) share the
// code as well.
constexpr ScancodePair kScancodeTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_STOP, 0x95},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// Runs at compile time; every scancode missing from the table stays 0, which
// BackendScancodeToPcCode returns and BackendInputHandleEvent treats as no key.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildScancodeMap()
{
    std::array<uint8_t, SDL_NUM_SCANCODES> map{};
    // Each row sets its own scancode's slot, so two scancodes sharing a PC code both map to it.
    for (const ScancodePair& pair : kScancodeTable)
        map[pair.scancode] = pair.pcCode;
    return map;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScancodeToPcCode = BuildScancodeMap();

// A trigger counts as a pressed button beyond this much of its travel (30 of 255).
constexpr int kTriggerButtonThreshold = 30 * 32767 / 255;

// controller is set only for devices SDL maps as game controllers, and joystick is then the
// controller's own joystick, not opened separately.
struct Joystick {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    BackendJoystickInfo info{};
};

// All input state of the process, shared by the event observer and the read functions.
struct InputState {
    // BackendInputStart calls not yet matched by BackendInputStop; only the first start and the
    // last stop do work.
    int refs = 0;
    // Handle from BackendAddEventObserver, -1 when not registered.
    int observer = -1;
    // Set only when OpenJoysticks initialised the subsystems, so CloseJoysticks quits them only
    // then.
    bool joystickSubsystem = false;
    bool focus = false;
    // Grows by one per focus loss and is never reset, so comparing two readings shows whether
    // focus was lost between them.
    uint32_t focusLosses = 0;
    // Indexed by PC scan code, 0x80 while held and 0 otherwise; a uint8_t code can never leave the
    // 256 entries.
    uint8_t keys[256] = {};
    // Running totals of x motion, y motion and wheel (120 per notch); neither start, stop nor
    // focus loss resets them.
    int64_t mouse[3] = {};
    // Indexed by MouseButtonIndex, 0x80 while held.
    uint8_t mouseButtons[kBackendMouseButtons] = {};
    // Only devices that opened, so an index here can differ from the SDL device index once one
    // fails to open.
    std::vector<Joystick> joysticks;
};

InputState g_Input;

void OpenJoysticks()
{
    // Failure only logs a warning; input then runs with no controllers.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        PLATFORM_LOG_WARNING << "Game controllers are not available: " << SDL_GetError();
        return;
    }
    g_Input.joystickSubsystem = true;
    // Controllers are read on demand (BackendInputReadJoystick updates them); their events would
    // only pile up in the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    // The device list is read only here, when input starts, so a device plugged in later is seen
    // only after input is stopped and started again.
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        Joystick joy;
        if (SDL_IsGameController(i)) {
            joy.controller = SDL_GameControllerOpen(i);
            // The joystick comes from the controller rather than its own open, so CloseJoysticks
            // closes only the controller for these.
            joy.joystick = joy.controller ? SDL_GameControllerGetJoystick(joy.controller) : nullptr;
        } else {
            joy.joystick = SDL_JoystickOpen(i);
        }
        if (!joy.joystick) {
            PLATFORM_LOG_WARNING << "Game controller " << i << " cannot be opened: " << SDL_GetError();
            // A controller whose joystick could not be had is closed before the device is skipped.
            if (joy.controller)
                SDL_GameControllerClose(joy.controller);
            continue;
        }
        BackendJoystickInfo& info = joy.info;
        const char* name = SDL_JoystickName(joy.joystick);
        // snprintf truncates a long name to the field and always terminates it.
        std::snprintf(info.name, sizeof(info.name), "%s", name ? name : "Game controller");
        info.vendor = SDL_JoystickGetVendor(joy.joystick);
        info.product = SDL_JoystickGetProduct(joy.joystick);
        info.isGameController = joy.controller != nullptr;
        if (info.isGameController) {
            // A game controller always reports the fixed layout that ReadGameController fills: six
            // axes, the eBackendPad buttons and one hat built from the d-pad.
            info.axisCount = 6;
            info.buttonCount = eBackendPad_max;
            info.hatCount = 1;
        } else {
            // Counts are clamped to the state limits, so ReadJoystick's loops stay inside the
            // arrays; a negative SDL error count becomes 0.
            info.axisCount = std::clamp(SDL_JoystickNumAxes(joy.joystick), 0, kBackendJoystickAxes);
            info.buttonCount = std::clamp(SDL_JoystickNumButtons(joy.joystick), 0, kBackendJoystickButtons);
            info.hatCount = std::clamp(SDL_JoystickNumHats(joy.joystick), 0, kBackendJoystickHats);
        }
        g_Input.joysticks.push_back(joy);
    }
}

void CloseJoysticks()
{
    for (Joystick& joy : g_Input.joysticks) {
        // Controllers are closed through the controller handle only, since their joystick was not
        // opened on its own.
        if (joy.controller)
            SDL_GameControllerClose(joy.controller);
        else
            SDL_JoystickClose(joy.joystick);
    }
    g_Input.joysticks.clear();
    // Quitting only when the init succeeded keeps SDL's subsystem reference count balanced.
    if (g_Input.joystickSubsystem)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_Input.joystickSubsystem = false;
}

// Centidegrees clockwise from up: RIGHTDOWN gives 13500.
uint32_t HatToCentidegrees(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    // Centred, and any mix with no angle such as up and down together, give kBackendHatCentred.
    default: return kBackendHatCentred;
    }
}

// -1 for buttons beyond the five tracked, which the event handler then ignores.
int MouseButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

void ReadGameController(SDL_GameController* gc, BackendJoystickState& state)
{
    // A pressed button reads 0x80, the same convention as keys and mouse buttons.
    auto button = [gc](SDL_GameControllerButton b) -> uint8_t { return SDL_GameControllerGetButton(gc, b) ? 0x80 : 0; };
    const int leftTrigger = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    const int rightTrigger = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    state.buttons[eBackendPad_X] = button(SDL_CONTROLLER_BUTTON_X);
    state.buttons[eBackendPad_A] = button(SDL_CONTROLLER_BUTTON_A);
    state.buttons[eBackendPad_B] = button(SDL_CONTROLLER_BUTTON_B);
    state.buttons[eBackendPad_Y] = button(SDL_CONTROLLER_BUTTON_Y);
    // The threshold is 30 * 32767 / 255 = 3855 in integer arithmetic, so a trigger reading 3856 or
    // more counts as pressed; the raw trigger values still go to axes 3 and 4.
    state.buttons[eBackendPad_LeftTrigger] = leftTrigger > kTriggerButtonThreshold ? 0x80 : 0;
    state.buttons[eBackendPad_RightTrigger] = rightTrigger > kTriggerButtonThreshold ? 0x80 : 0;
    state.buttons[eBackendPad_LeftShoulder] = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    state.buttons[eBackendPad_RightShoulder] = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    state.buttons[eBackendPad_Start] = button(SDL_CONTROLLER_BUTTON_START);
    state.buttons[eBackendPad_Back] = button(SDL_CONTROLLER_BUTTON_BACK);
    state.buttons[eBackendPad_LeftStick] = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    state.buttons[eBackendPad_RightStick] = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);

    // Axis order is left X, left Y, right X, left trigger, right trigger, right Y, and it must
    // stay in step with axisCount 6 set in OpenJoysticks.
    state.axes[0] = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
    state.axes[1] = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY);
    state.axes[2] = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTX);
    state.axes[3] = leftTrigger;
    state.axes[4] = rightTrigger;
    state.axes[5] = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_RIGHTY);

    // The d-pad is rebuilt as a hat by OR-ing its directions: up with right gives SDL_HAT_RIGHTUP,
    // which becomes 4500.
    uint8_t hat = SDL_HAT_CENTERED;
    if (SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_UP))
        hat |= SDL_HAT_UP;
    if (SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
        hat |= SDL_HAT_RIGHT;
    if (SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
        hat |= SDL_HAT_DOWN;
    if (SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
        hat |= SDL_HAT_LEFT;
    state.hats[0] = HatToCentidegrees(hat);
}

void ReadJoystick(SDL_Joystick* joy, const BackendJoystickInfo& info, BackendJoystickState& state)
{
    // Counts come from OpenJoysticks, already clamped; entries beyond them keep the zero or
    // centred values the caller set.
    for (int i = 0; i < info.axisCount; ++i)
        state.axes[i] = SDL_JoystickGetAxis(joy, i);
    for (int i = 0; i < info.buttonCount; ++i)
        state.buttons[i] = SDL_JoystickGetButton(joy, i) ? 0x80 : 0;
    for (int i = 0; i < info.hatCount; ++i)
        state.hats[i] = HatToCentidegrees(SDL_JoystickGetHat(joy, i));
}

} // namespace

void BackendInputStart()
{
    // Only the call that takes refs from 0 to 1 sets up; later calls just count.
    if (g_Input.refs++ > 0)
        return;
    // Keys and buttons are cleared, but the mouse totals and the focus-loss count carry over from
    // any earlier run.
    std::memset(g_Input.keys, 0, sizeof(g_Input.keys));
    std::memset(g_Input.mouseButtons, 0, sizeof(g_Input.mouseButtons));
    // The focus is followed from the events at all times; a window that SDL already knows to
    // have the focus counts as well (its focus event may have gone by before input started).
    if (SDL_GetKeyboardFocus() != nullptr)
        g_Input.focus = true;
    // The observer is how BackendInputHandleEvent receives SDL events; the handle is kept so
    // BackendInputStop can remove it.
    g_Input.observer = BackendAddEventObserver(BackendInputHandleEvent);
    OpenJoysticks();
}

void BackendInputStop()
{
    // A stop with no start does nothing, and only the stop that brings refs to 0 tears down.
    if (g_Input.refs <= 0 || --g_Input.refs > 0)
        return;
    BackendRemoveEventObserver(g_Input.observer);
    g_Input.observer = -1;
    // The key and button arrays keep their last values; the next first start clears them.
    CloseJoysticks();
}

bool BackendInputStarted() { return g_Input.refs > 0; }

void BackendInputHandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Scancodes with no PC code give 0 and are dropped, so keys[0] is never written by an
        // event.
        const uint8_t code = BackendScancodeToPcCode(event.key.keysym.scancode);
        if (code != 0)
            g_Input.keys[code] = event.type == SDL_KEYDOWN ? 0x80 : 0;
        break;
    }
    case SDL_MOUSEMOTION:
        // Only relative motion is summed; no absolute pointer position is kept.
        g_Input.mouse[0] += event.motion.xrel;
        g_Input.mouse[1] += event.motion.yrel;
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel has its sign reversed so that the same physical direction always adds
        // the same way: y = -2 with FLIPPED adds 2 * 120 = 240.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        g_Input.mouse[2] += static_cast<int64_t>(notches) * 120;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = MouseButtonIndex(event.button.button);
        if (index >= 0)
            g_Input.mouseButtons[index] = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        break;
    }
    case SDL_WINDOWEVENT:
        // Focus follows these window events from any window; gaining focus restores no key held
        // before.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            g_Input.focus = true;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys and buttons let go elsewhere never come back as events: forget them.
            g_Input.focus = false;
            // The mouse totals are kept across the loss; only held states are cleared.
            ++g_Input.focusLosses;
            std::memset(g_Input.keys, 0, sizeof(g_Input.keys));
            std::memset(g_Input.mouseButtons, 0, sizeof(g_Input.mouseButtons));
        }
        break;
    default: break;
    }
}

bool BackendInputHasFocus() { return g_Input.focus; }

uint32_t BackendInputFocusLossCount() { return g_Input.focusLosses; }

// The caller's array must hold 256 bytes; the whole table is copied.
void BackendInputGetKeys(uint8_t keys[256]) { std::memcpy(keys, g_Input.keys, sizeof(g_Input.keys)); }

// Gives the running totals, not the change since the last call, so a reader takes differences
// itself.
void BackendInputGetMouse(int64_t totals[3], uint8_t buttons[kBackendMouseButtons])
{
    for (int i = 0; i < 3; ++i)
        totals[i] = g_Input.mouse[i];
    std::memcpy(buttons, g_Input.mouseButtons, sizeof(g_Input.mouseButtons));
}

int BackendInputJoystickCount() { return static_cast<int>(g_Input.joysticks.size()); }

// Indexes only the opened devices, from 0 to BackendInputJoystickCount() - 1.
bool BackendInputGetJoystickInfo(int index, BackendJoystickInfo& info)
{
    if (index < 0 || index >= BackendInputJoystickCount())
        return false;
    info = g_Input.joysticks[index].info;
    return true;
}

bool BackendInputReadJoystick(int index, BackendJoystickState& state)
{
    if (index < 0 || index >= BackendInputJoystickCount())
        return false;
    // With joystick events ignored, SDL does not refresh device state by itself, so it is
    // refreshed here before each read; this updates every device, not only the one asked for.
    SDL_JoystickUpdate();
    const Joystick& joy = g_Input.joysticks[index];
    // Zeroing first makes every entry the device does not fill read as released and at rest.
    std::memset(&state, 0, sizeof(state));
    // Hats are then set to centred, since 0 would mean up in centidegrees.
    std::fill(std::begin(state.hats), std::end(state.hats), kBackendHatCentred);
    if (joy.controller)
        ReadGameController(joy.controller, state);
    else
        ReadJoystick(joy.joystick, joy.info, state);
    return true;
}

uint8_t BackendScancodeToPcCode(int scancode)
{
    // An out-of-range scancode gives 0, the same as one with no PC code.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return kScancodeToPcCode[scancode];
}
