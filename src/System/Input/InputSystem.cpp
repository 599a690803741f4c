// The input system (InputSystem).
#include "System/Input/InputSystem.h"

InputSystem* g_pInputSystem = nullptr;

InputSystem::InputSystem() = default;

// The destructor deletes every pad the system made.
InputSystem::~InputSystem() { FreePads(); }

void InputSystem::CreatePads(int count)
{
    for (int i = 0; i < count; ++i) {
        VirtualPad* pad = new VirtualPad();
        // A pad's index is its place in the list, so pads added by a later call carry on the
        // numbering.
        pad->Init(static_cast<int>(m_Pads.size()), this);
        m_Pads.push_back(pad);
    }
}

void InputSystem::FreePads()
{
    for (VirtualPad* pad : m_Pads)
        delete pad;
    // Clearing the list after deleting keeps GetPad and UpdatePads from reaching freed pads.
    m_Pads.clear();
}

void InputSystem::UpdatePads()
{
    for (VirtualPad* pad : m_Pads)
        pad->Update();
}

VirtualPad* InputSystem::GetPad(int index) const
{
    // An index outside the list gives null and never touches the vector.
    if (index < 0 || index >= GetPadCount())
        return nullptr;
    return m_Pads[index];
}
