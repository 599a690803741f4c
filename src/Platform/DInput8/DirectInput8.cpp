// DirectInput8Create, the DirectInput 8 object and its GUIDs and data formats.
#include "Platform/DInput8/DInput8.h"
#include "Platform/DInput8/DirectInputDevice8.h"

#include <cstdio>
#include <cstring>

// QueryInterface and DirectInput8Create compare requested interface IDs against these two values.
const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
// EnumDevices reports these two GUIDs as both the instance and the product GUID, and CreateDevice
// matches them to make the keyboard or the mouse.
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Object type GUIDs placed in guidType by the device's object list. Both sliders share
// GUID_Slider.
const GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RzAxis = {0xA36D02E3, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Slider = {0xA36D02E4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The real API names its predefined properties by small numbers cast to GUID references; here
// each property is a GUID object of its own with that number in its first field.
const GUID DIPROP_AXISMODE = {2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// SetProperty tells properties apart only by comparing against these objects, so callers must pass
// these exact GUIDs.
const GUID DIPROP_RANGE = {4, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DIPROP_DEADZONE = {5, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DIPROP_SATURATION = {6, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The device reads its format's layout itself, so the predefined formats carry no object list.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 0, nullptr};
// dwDataSize is 20, the size GetDeviceState requires for the mouse. DIDF_RELAXIS makes mouse axes
// relative by default.
const DIDATAFORMAT c_dfDIMouse2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE2), 0, nullptr};
// Joystick reads need a 272-byte buffer. DIDF_ABSAXIS sets the device's relative-axis flag to
// false.
const DIDATAFORMAT c_dfDIJoystick2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE2), 0, nullptr};

namespace {

// The root object. Construction starts the input backend and destruction stops it, so the backend
// stays running while any instance is alive. The count starts at 1 for the caller of
// DirectInput8Create.
class DirectInput8 final : public IDirectInput8A {
public:
    DirectInput8() { BackendInputStart(); }

    // Only IID_IDirectInput8A is recognised. The out pointer is cleared first, so it is null on
    // every failure after the null check.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (riid != IID_IDirectInput8A)
            return DIERR_NOINTERFACE;
        AddRef();
        *ppvObject = static_cast<IDirectInput8A*>(this);
        return DI_OK;
    }

    ULONG AddRef() override { return ++m_nRefs; }

    // The count is copied before the delete, so the returned value never reads the freed object.
    ULONG Release() override
    {
        const ULONG refs = --m_nRefs;
        if (refs == 0)
            delete this;
        return refs;
    }

    // Each call makes a new device with its own count of 1. Keyboard and mouse devices get
    // joystick index -1. The out pointer is null on every failure.
    HRESULT CreateDevice(REFGUID rguid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN pUnkOuter) override
    {
        if (!out)
            return DIERR_INVALIDPARAM;
        *out = nullptr;
        if (pUnkOuter)
            return DIERR_NOAGGREGATION;
        if (rguid == GUID_SysKeyboard) {
            *out = new DirectInputDevice8(DIDeviceKind::Keyboard, -1);
        } else if (rguid == GUID_SysMouse) {
            *out = new DirectInputDevice8(DIDeviceKind::Mouse, -1);
        } else {
            // This yields -1 for a GUID that is not one DIJoystickInstanceGuid makes for a
            // currently present controller.
            const int index = DIJoystickIndexFromGuid(rguid);
            if (index < 0)
                return DIERR_DEVICENOTREG;
            *out = new DirectInputDevice8(DIDeviceKind::Joystick, index);
        }
        return DI_OK;
    }

    // Reports devices in a fixed order and filters them either by class or by exact type. The
    // callback may end the walk early, and the method still returns DI_OK.
    HRESULT EnumDevices(DWORD dwDevType, LPDIENUMDEVICESCALLBACKA callback, LPVOID pvRef, DWORD dwFlags) override
    {
        if (!callback || (dwFlags & ~DWORD{DIEDFL_ATTACHEDONLY}) != 0)
            return DIERR_INVALIDPARAM;
        // For example, DI8DEVCLASS_GAMECTRL (4) selects every controller. DI8DEVTYPE_GAMEPAD
        // (0x15) selects only controllers flagged isGameController, because the type test compares
        // the low byte of each device's type.
        const bool isClass = dwDevType <= DI8DEVCLASS_GAMECTRL;
        if (!isClass && (dwDevType < DI8DEVTYPE_DEVICE || dwDevType > DI8DEVTYPE_1STPERSON))
            return DIERR_INVALIDPARAM;

        // Every device here is attached: the keyboard, the mouse, then the controllers in order.
        const int count = BackendInputJoystickCount();
        // i == -2 is the keyboard and i == -1 is the mouse. 0 to count-1 are the controllers.
        for (int i = -2; i < count; ++i) {
            DIDEVICEINSTANCEA inst{};
            inst.dwSize = sizeof(inst);
            BackendJoystickInfo info{};
            DWORD deviceClass;
            if (i == -2) {
                inst.guidInstance = inst.guidProduct = GUID_SysKeyboard;
                inst.dwDevType = DIDeviceType(DIDeviceKind::Keyboard, nullptr);
                std::snprintf(inst.tszInstanceName, sizeof(inst.tszInstanceName), "Keyboard");
                deviceClass = DI8DEVCLASS_KEYBOARD;
            } else if (i == -1) {
                inst.guidInstance = inst.guidProduct = GUID_SysMouse;
                inst.dwDevType = DIDeviceType(DIDeviceKind::Mouse, nullptr);
                std::snprintf(inst.tszInstanceName, sizeof(inst.tszInstanceName), "Mouse");
                deviceClass = DI8DEVCLASS_POINTER;
            } else {
                // A controller whose info cannot be read is skipped without a callback.
                if (!BackendInputGetJoystickInfo(i, info))
                    continue;
                inst.guidInstance = DIJoystickInstanceGuid(i);
                // Product GUIDs of HID devices carry the vendor and product ids.
                inst.guidProduct = GUID{static_cast<uint32_t>(info.product) << 16 | info.vendor,
                                        0,
                                        0,
                                        {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
                inst.dwDevType = DIDeviceType(DIDeviceKind::Joystick, &info);
                std::snprintf(inst.tszInstanceName, sizeof(inst.tszInstanceName), "%s", info.name);
                deviceClass = DI8DEVCLASS_GAMECTRL;
            }
            // The full buffer is copied. inst was zero-initialised, so the copied name stays
            // terminated.
            std::memcpy(inst.tszProductName, inst.tszInstanceName, sizeof(inst.tszProductName));
            const bool wanted = isClass ? (dwDevType == DI8DEVCLASS_ALL || dwDevType == deviceClass)
                                        : GET_DIDEVICE_TYPE(inst.dwDevType) == dwDevType;
            if (wanted && callback(&inst, pvRef) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    // Private, so only Release can destroy the object.
    ~DirectInput8() override { BackendInputStop(); }

    ULONG m_nRefs = 1;
};

} // namespace

// Checks run in order: out pointer, aggregation, version, interface. The HINSTANCE is ignored. On
// success the caller owns the one reference.
HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, LPUNKNOWN punkOuter)
{
    if (!ppvOut)
        return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    if (punkOuter)
        return DIERR_NOAGGREGATION;
    if (dwVersion < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (dwVersion > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (riidltf != IID_IDirectInput8A)
        return DIERR_NOINTERFACE;
    *ppvOut = static_cast<IDirectInput8A*>(new DirectInput8());
    return DI_OK;
}
