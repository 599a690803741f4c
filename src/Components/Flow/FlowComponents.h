// The component classes of this folder (the game's flow), registered in the game's fixed order:
// the directors (quests and their spawn director, the boss battle, the title, the ending), then,
// after the fight's items, the home's gimmicks (src/Application/ComponentList calls each part in
// turn).
#pragma once

class ComponentFactory;

void RegisterFlowDirectors(ComponentFactory& factory);
void RegisterFlowGimmicks(ComponentFactory& factory);
