// The component classes of this folder, registered in the game's fixed order: the bodies,
// renderers and colliders, then (after the fight's effects, src/Application/ComponentList) the
// stage's layout, landscape, music and animations.
#pragma once

class ComponentFactory;

void RegisterCoreComponents(ComponentFactory& factory);
void RegisterCoreStageComponents(ComponentFactory& factory);
