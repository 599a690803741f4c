// Where the player reads its buttons.
#include "Components/Game/PlayerPad.h"

#include "System/Input/InputSystem.h"

namespace {

// Set through SetPlayerPadReader; while it is null, ReadPlayerPad reads pad 0 of the input system
// instead.
PlayerPadReader s_Reader = nullptr;

} // namespace

PlayerPadMasks ReadFirstPad()
{
    PlayerPadMasks masks;
    // With no input system or no pad 0, both masks keep their default-constructed values.
    if (const VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr) {
        masks.current = pad->GetCurrentMask();
        masks.previous = pad->GetPreviousMask();
    }
    return masks;
}

void SetPlayerPadReader(PlayerPadReader reader) { s_Reader = reader; }

PlayerPadMasks ReadPlayerPad() { return s_Reader ? s_Reader() : ReadFirstPad(); }
