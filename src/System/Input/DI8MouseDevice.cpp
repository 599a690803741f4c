// The system mouse (DI8MouseDevice).
#include "System/Input/DI8MouseDevice.h"

#include <cstring>

// The instance GUID is unused, because the device is always the system mouse. The first
// DirectInput call that fails ends Create with false, and the axis and button counts come from the
// device's reported capabilities.
bool DI8MouseDevice::Create(HWND hWnd, const GUID*)
{
    if (FAILED(m_pDirectInput->CreateDevice(GUID_SysMouse, &m_pDevice, nullptr)))
        return false;
    if (FAILED(m_pDevice->SetDataFormat(&c_dfDIMouse2)))
        return false;
    if (FAILED(m_pDevice->SetCooperativeLevel(hWnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND)))
        return false;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (FAILED(m_pDevice->GetCapabilities(&caps)))
        return false;
    m_nAxisCount = static_cast<int>(caps.dwAxes);
    m_nButtonCount = static_cast<int>(caps.dwButtons);
    DIPROPDWORD mode{};
    mode.diph.dwSize = sizeof(mode);
    mode.diph.dwHeaderSize = sizeof(mode.diph);
    mode.diph.dwHow = DIPH_DEVICE;
    // Relative axis mode makes lX, lY and lZ the motion since the last read, which is what GetAxis
    // hands out.
    mode.dwData = DIPROPAXISMODE_REL;
    if (FAILED(m_pDevice->SetProperty(DIPROP_AXISMODE, &mode.diph)))
        return false;
    // The result of Acquire is not checked here; when a later read fails, Poll acquires again.
    m_pDevice->Acquire();
    return true;
}

bool DI8MouseDevice::IsDown(int code) const { return Down(m_aStates[m_nCurrent], code); }

bool DI8MouseDevice::IsPressed(int code) const
{
    // 1 - m_nCurrent is the previous poll's slot, because Poll flips between the two slots before
    // each read.
    return Down(m_aStates[m_nCurrent], code) && !Down(m_aStates[1 - m_nCurrent], code);
}

bool DI8MouseDevice::IsReleased(int code) const
{
    return Down(m_aStates[1 - m_nCurrent], code) && !Down(m_aStates[m_nCurrent], code);
}

float DI8MouseDevice::GetAxis(int index) const
{
    const DIMOUSESTATE2& state = m_aStates[m_nCurrent];
    switch (index) {
    case 0: return static_cast<float>(state.lX);
    case 1: return static_cast<float>(state.lY);
    case 2: return static_cast<float>(state.lZ);
    default: return 0.0f;
    }
}

void DI8MouseDevice::ClearBoth() { std::memset(m_aStates, 0, sizeof(m_aStates)); }

// A negative code clears only the buttons of both polls and leaves the motion values alone. Codes
// 8 and above are ignored, because the state holds eight buttons.
void DI8MouseDevice::ClearKey(int code)
{
    if (code < 0) {
        for (DIMOUSESTATE2& state : m_aStates)
            std::memset(state.rgbButtons, 0, sizeof(state.rgbButtons));
    } else if (code < 8) {
        m_aStates[0].rgbButtons[code] = m_aStates[1].rgbButtons[code] = 0;
    }
}

void DI8MouseDevice::Poll()
{
    if (!m_pDevice)
        return;
    // Flipping first keeps the last state as the previous poll, and the new state is read into the
    // other slot.
    m_nCurrent = 1 - m_nCurrent;
    DIMOUSESTATE2& state = m_aStates[m_nCurrent];
    if (SUCCEEDED(m_pDevice->GetDeviceState(sizeof(state), &state)))
        return;
    // When the first read fails, the device is acquired again and read once more. If that also
    // fails, both polls are zeroed, so no button reads as held, pressed or released and all motion
    // reads 0.
    if (FAILED(m_pDevice->Acquire()) || FAILED(m_pDevice->GetDeviceState(sizeof(state), &state)))
        ClearBoth();
}
