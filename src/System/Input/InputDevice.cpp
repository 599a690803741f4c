// The input device interface (InputDevice).
#include "System/Input/InputDevice.h"

// The base handles no events and reports each one as not handled.
bool InputDevice::HandleEvent(IEvent*) { return false; }
bool InputDevice::IsDown(int) const { return false; }
bool InputDevice::IsPressed(int) const { return false; }
bool InputDevice::IsReleased(int) const { return false; }
// -1.0 is the centred value; it matches no angle in the pad's hat table, so hat bindings stay
// inactive on this device.
float InputDevice::GetPov(int) const { return -1.0f; }
float InputDevice::GetAxis(int) const { return 0.0f; }
void InputDevice::ClearKey(int) {}
int InputDevice::GetButtonCount() const { return 0; }
int InputDevice::GetPovCount() const { return 0; }
int InputDevice::GetAxisCount() const { return 0; }
void InputDevice::Poll() {}
