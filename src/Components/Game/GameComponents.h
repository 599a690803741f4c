// The component classes of this folder (what acts and fights), registered in the game's fixed
// order: the items come after the flow's directors (src/Components/ComponentList calls each part
// in turn).
#pragma once

class ComponentFactory;

void RegisterGameComponents(ComponentFactory& factory);
void RegisterGameItems(ComponentFactory& factory);
