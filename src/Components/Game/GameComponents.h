// The component classes of this folder (what acts and fights), registered in the game's fixed
// order.
#pragma once

class ComponentFactory;

void RegisterGameComponents(ComponentFactory& factory);
