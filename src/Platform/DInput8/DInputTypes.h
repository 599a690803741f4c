// Types, structures and constants of the DirectInput 8 stand-in, with the layouts and numeric
// values of the real API. Only what the game uses is declared.
#pragma once

#include "Platform/COM/ComApartment.h"
#include "Platform/COM/Unknown.h"
#include "Platform/Win32/WinTypes.h"
#include "Platform/Win32/Window.h"

#include <cstdint>

// Pointer alias used for the aggregation argument of CreateDevice and DirectInput8Create; any
// non-null value passed there is refused with DIERR_NOAGGREGATION.
typedef IUnknown* LPUNKNOWN;

// Result codes.
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_PROPNOEFFECT S_FALSE
// A success code; it is positive, so it still passes a SUCCEEDED test.
#define DI_POLLEDDEVICE 2
// DirectInput8Create returns this when the requested version is below DIRECTINPUT_VERSION, and
// DIERR_BETADIRECTINPUTVERSION when it is above.
#define DIERR_OLDDIRECTINPUTVERSION static_cast<HRESULT>(0x8007047EU)
#define DIERR_BETADIRECTINPUTVERSION static_cast<HRESULT>(0x80070481U)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_OTHERAPPHASPRIO static_cast<HRESULT>(0x80070005U) // E_ACCESSDENIED
#define DIERR_NOTACQUIRED static_cast<HRESULT>(0x8007000CU)
#define DIERR_INPUTLOST static_cast<HRESULT>(0x8007001EU)
#define DIERR_ACQUIRED static_cast<HRESULT>(0x800700AAU)
#define DIERR_NOTINITIALIZED static_cast<HRESULT>(0x80070015U)
#define DIERR_DEVICENOTREG static_cast<HRESULT>(0x80040154U)
#define DIERR_OBJECTNOTFOUND static_cast<HRESULT>(0x80070002U)
#define DIERR_NOAGGREGATION static_cast<HRESULT>(0x80040110U)
// Alias, so either name compares equal to the same HRESULT.
#define DIERR_NOTFOUND DIERR_OBJECTNOTFOUND
#ifndef E_HANDLE
// Defined here only if the Win32 headers have not already defined it. SetCooperativeLevel returns
// it for a null window handle.
#define E_HANDLE static_cast<HRESULT>(0x80070006U)
#endif

// The only version DirectInput8Create accepts; any other value fails.
#define DIRECTINPUT_VERSION 0x0800

// Device classes and types.
#define DI8DEVCLASS_ALL 0
// Class values 0 to 4 ask EnumDevices for a class of devices. Values from 0x11 to 0x18 ask for an
// exact device type, and values between the two ranges are rejected.
#define DI8DEVCLASS_DEVICE 1
#define DI8DEVCLASS_POINTER 2
#define DI8DEVCLASS_KEYBOARD 3
#define DI8DEVCLASS_GAMECTRL 4

// Device types sit in the low byte of a dwDevType value. DIDeviceType puts the subtype in the next
// byte.
#define DI8DEVTYPE_DEVICE 0x11
#define DI8DEVTYPE_MOUSE 0x12
#define DI8DEVTYPE_KEYBOARD 0x13
#define DI8DEVTYPE_JOYSTICK 0x14
#define DI8DEVTYPE_GAMEPAD 0x15
#define DI8DEVTYPE_DRIVING 0x16
#define DI8DEVTYPE_FLIGHT 0x17
#define DI8DEVTYPE_1STPERSON 0x18
// Subtypes are shifted left by 8. For example, the keyboard reports 0x13 | (4 << 8) = 0x0413.
#define DI8DEVTYPEMOUSE_TRADITIONAL 2
#define DI8DEVTYPEKEYBOARD_PCENH 4
#define DI8DEVTYPEJOYSTICK_STANDARD 2
#define DI8DEVTYPEGAMEPAD_STANDARD 2
// ORed into the type of every game controller, so controller types carry bit 16.
#define DIDEVTYPE_HID 0x00010000
// Keeps only the low byte, so the subtype and HID bits drop out: 0x00010215 gives 0x15 (gamepad).
#define GET_DIDEVICE_TYPE(dwDevType) ((dwDevType)&0xFF)

#define DIEDFL_ALLDEVICES 0x00000000
// EnumDevices rejects every flag except this one. Every device here counts as attached, so both
// values list the same devices.
#define DIEDFL_ATTACHEDONLY 0x00000001

// Enumeration callbacks return one of these two values. EnumDevices and EnumObjects stop at the
// first DIENUM_STOP.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001
// SetCooperativeLevel requires exactly one of EXCLUSIVE or NONEXCLUSIVE, and exactly one of
// FOREGROUND or BACKGROUND.
#define DISCL_NONEXCLUSIVE 0x00000002
#define DISCL_FOREGROUND 0x00000004
#define DISCL_BACKGROUND 0x00000008
#define DISCL_NOWINKEY 0x00000010

// Capability flags.
#define DIDC_ATTACHED 0x00000001
// GetCapabilities sets this only for game controllers, which also makes Poll return DI_OK only for
// them.
#define DIDC_POLLEDDEVICE 0x00000002

// Object types: the low byte is the kind, bits 8-23 the instance number.
#define DIDFT_ALL 0x00000000
#define DIDFT_RELAXIS 0x00000001
#define DIDFT_ABSAXIS 0x00000002
// Union of the two axis kinds, so a filter or an ID built with it matches both relative and
// absolute axes.
#define DIDFT_AXIS 0x00000003
#define DIDFT_PSHBUTTON 0x00000004
#define DIDFT_TGLBUTTON 0x00000008
// Union of the push and toggle kinds. Devices here report buttons only as DIDFT_PSHBUTTON.
#define DIDFT_BUTTON 0x0000000C
#define DIDFT_POV 0x00000010
#define DIDFT_ANYINSTANCE 0x00FFFF00
// Worked example: DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(3) = 0x302. DIDFT_GETINSTANCE(0x302) then
// gives 3 and DIDFT_GETTYPE gives 0x02.
#define DIDFT_MAKEINSTANCE(n) (static_cast<DWORD>(n) << 8)
#define DIDFT_GETTYPE(n) ((n)&0xFF)
#define DIDFT_GETINSTANCE(n) (((n) >> 8) & 0xFFFF)

// Flags of a DIDATAFORMAT. SetDataFormat turns relative axis mode on when DIDF_RELAXIS is set.
#define DIDF_ABSAXIS 0x00000001
#define DIDF_RELAXIS 0x00000002

// Property selection.
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
#define DIPH_BYID 2
#define DIPROPAXISMODE_ABS 0
#define DIPROPAXISMODE_REL 1

// Data offsets of the joystick and mouse formats.
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20
#define DIJOFS_SLIDER(n) (24 + (n)*4)
#define DIJOFS_POV(n) (32 + (n)*4)
#define DIJOFS_BUTTON(n) (48 + (n))
// Byte offsets into DIMOUSESTATE2. Button n sits at 12 + n.
#define DIMOFS_X 0
#define DIMOFS_Y 4
#define DIMOFS_Z 8
#define DIMOFS_BUTTON0 12

// EnumDevices fills one of these for each device. The product name is copied from the instance
// name.
struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
typedef DIDEVICEINSTANCEA* LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(LPCDIDEVICEINSTANCEA lpddi, LPVOID pvRef);

// EnumObjects passes these out. dwType combines the object kind in its low byte with its instance
// number.
struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    CHAR tszName[MAX_PATH];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReportId;
};
typedef DIDEVICEOBJECTINSTANCEA* LPDIDEVICEOBJECTINSTANCEA;
typedef const DIDEVICEOBJECTINSTANCEA* LPCDIDEVICEOBJECTINSTANCEA;
typedef BOOL (*LPDIENUMDEVICEOBJECTSCALLBACKA)(LPCDIDEVICEOBJECTINSTANCEA lpddoi, LPVOID pvRef);

// GetCapabilities refuses the structure unless the caller has set dwSize to 44.
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
typedef DIDEVCAPS* LPDIDEVCAPS;

// dwSize is the size of the whole enclosing property structure (20 for DIPROPDWORD, 24 for
// DIPROPRANGE). dwHeaderSize must be 16.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef DIPROPHEADER* LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// An entry of a format's object list. The predefined formats have no list, so nothing reads these
// here.
struct DIOBJECTDATAFORMAT {
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

// dwDataSize is the exact buffer size that GetDeviceState demands: 256, 20 or 272 bytes.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

// Three LONG axes plus eight button bytes give 20 bytes.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};

// The 272-byte layout that the DIJOFS_ offsets index into. Only the axes, sliders, POVs and
// buttons at the start are filled. The velocity, acceleration and force fields stay zero.
struct DIJOYSTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX;
    LONG lVY;
    LONG lVZ;
    LONG lVRx;
    LONG lVRy;
    LONG lVRz;
    LONG rglVSlider[2];
    LONG lAX;
    LONG lAY;
    LONG lAZ;
    LONG lARx;
    LONG lARy;
    LONG lARz;
    LONG rglASlider[2];
    LONG lFX;
    LONG lFY;
    LONG lFZ;
    LONG lFRx;
    LONG lFRy;
    LONG lFRz;
    LONG rglFSlider[2];
};

// Compile-time layout checks. The offsets, dwDataSize values and dwSize checks elsewhere depend on
// these exact sizes.
static_assert(sizeof(GUID) == 16);
static_assert(sizeof(DIMOUSESTATE2) == 20);
static_assert(sizeof(DIJOYSTATE2) == 272);
static_assert(sizeof(DIDEVCAPS) == 44);
static_assert(sizeof(DIPROPHEADER) == 16 && sizeof(DIPROPDWORD) == 20 && sizeof(DIPROPRANGE) == 24);

// Keyboard scan codes (the index into the 256-byte keyboard state).
#define DIK_ESCAPE 0x01
#define DIK_1 0x02
#define DIK_2 0x03
#define DIK_3 0x04
#define DIK_4 0x05
#define DIK_5 0x06
#define DIK_6 0x07
#define DIK_7 0x08
#define DIK_8 0x09
#define DIK_9 0x0A
#define DIK_0 0x0B
#define DIK_MINUS 0x0C
#define DIK_EQUALS 0x0D
#define DIK_BACK 0x0E
#define DIK_TAB 0x0F
#define DIK_Q 0x10
#define DIK_W 0x11
#define DIK_E 0x12
#define DIK_R 0x13
#define DIK_T 0x14
#define DIK_Y 0x15
#define DIK_U 0x16
#define DIK_I 0x17
#define DIK_O 0x18
#define DIK_P 0x19
#define DIK_LBRACKET 0x1A
#define DIK_RBRACKET 0x1B
#define DIK_RETURN 0x1C
#define DIK_LCONTROL 0x1D
#define DIK_A 0x1E
#define DIK_S 0x1F
#define DIK_D 0x20
#define DIK_F 0x21
#define DIK_G 0x22
#define DIK_H 0x23
#define DIK_J 0x24
#define DIK_K 0x25
#define DIK_L 0x26
#define DIK_SEMICOLON 0x27
#define DIK_APOSTROPHE 0x28
#define DIK_GRAVE 0x29
#define DIK_LSHIFT 0x2A
#define DIK_BACKSLASH 0x2B
#define DIK_Z 0x2C
#define DIK_X 0x2D
#define DIK_C 0x2E
#define DIK_V 0x2F
#define DIK_B 0x30
#define DIK_N 0x31
#define DIK_M 0x32
#define DIK_COMMA 0x33
#define DIK_PERIOD 0x34
#define DIK_SLASH 0x35
#define DIK_RSHIFT 0x36
#define DIK_MULTIPLY 0x37
#define DIK_LMENU 0x38
#define DIK_SPACE 0x39
#define DIK_CAPITAL 0x3A
#define DIK_F1 0x3B
#define DIK_F2 0x3C
#define DIK_F3 0x3D
#define DIK_F4 0x3E
#define DIK_F5 0x3F
#define DIK_F6 0x40
#define DIK_F7 0x41
#define DIK_F8 0x42
#define DIK_F9 0x43
#define DIK_F10 0x44
#define DIK_NUMLOCK 0x45
#define DIK_SCROLL 0x46
#define DIK_NUMPAD7 0x47
#define DIK_NUMPAD8 0x48
#define DIK_NUMPAD9 0x49
#define DIK_SUBTRACT 0x4A
#define DIK_NUMPAD4 0x4B
#define DIK_NUMPAD5 0x4C
#define DIK_NUMPAD6 0x4D
#define DIK_ADD 0x4E
#define DIK_NUMPAD1 0x4F
#define DIK_NUMPAD2 0x50
#define DIK_NUMPAD3 0x51
#define DIK_NUMPAD0 0x52
#define DIK_DECIMAL 0x53
#define DIK_OEM_102 0x56
#define DIK_F11 0x57
#define DIK_F12 0x58
// The codes jump here; values from 0x59 to 0x63 are not declared.
#define DIK_F13 0x64
#define DIK_F14 0x65
#define DIK_F15 0x66
#define DIK_KANA 0x70
#define DIK_ABNT_C1 0x73
#define DIK_CONVERT 0x79
#define DIK_NOCONVERT 0x7B
#define DIK_YEN 0x7D
#define DIK_ABNT_C2 0x7E
#define DIK_NUMPADEQUALS 0x8D
#define DIK_PREVTRACK 0x90
#define DIK_AT 0x91
#define DIK_COLON 0x92
#define DIK_UNDERLINE 0x93
#define DIK_KANJI 0x94
#define DIK_STOP 0x95
#define DIK_AX 0x96
#define DIK_UNLABELED 0x97
#define DIK_NEXTTRACK 0x99
// Extended keys reuse the base scan code with 0x80 added, as in Enter 0x1C versus numpad Enter
// 0x9C, or left Ctrl 0x1D versus right Ctrl 0x9D.
#define DIK_NUMPADENTER 0x9C
#define DIK_RCONTROL 0x9D
#define DIK_MUTE 0xA0
#define DIK_CALCULATOR 0xA1
#define DIK_PLAYPAUSE 0xA2
#define DIK_MEDIASTOP 0xA4
#define DIK_VOLUMEDOWN 0xAE
#define DIK_VOLUMEUP 0xB0
#define DIK_WEBHOME 0xB2
#define DIK_NUMPADCOMMA 0xB3
#define DIK_DIVIDE 0xB5
#define DIK_SYSRQ 0xB7
#define DIK_RMENU 0xB8
#define DIK_PAUSE 0xC5
#define DIK_HOME 0xC7
#define DIK_UP 0xC8
#define DIK_PRIOR 0xC9
#define DIK_LEFT 0xCB
#define DIK_RIGHT 0xCD
#define DIK_END 0xCF
#define DIK_DOWN 0xD0
#define DIK_NEXT 0xD1
#define DIK_INSERT 0xD2
#define DIK_DELETE 0xD3
#define DIK_LWIN 0xDB
#define DIK_RWIN 0xDC
#define DIK_APPS 0xDD
#define DIK_POWER 0xDE
#define DIK_SLEEP 0xDF
#define DIK_WAKE 0xE3
#define DIK_WEBSEARCH 0xE5
#define DIK_WEBFAVORITES 0xE6
#define DIK_WEBREFRESH 0xE7
#define DIK_WEBSTOP 0xE8
#define DIK_WEBFORWARD 0xE9
#define DIK_WEBBACK 0xEA
#define DIK_MYCOMPUTER 0xEB
#define DIK_MAIL 0xEC
#define DIK_MEDIASELECT 0xED
