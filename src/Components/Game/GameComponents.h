// The component classes of this folder (what acts and fights), registered in the game's fixed
// order: the effects come between the core's colliders and its stage parts, the items after the
// flow's directors (src/Application/ComponentList calls each part in turn).
#pragma once

class ComponentFactory;

void RegisterGameEffects(ComponentFactory& factory);
void RegisterGameComponents(ComponentFactory& factory);
void RegisterGameItems(ComponentFactory& factory);
