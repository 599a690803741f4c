// The component classes of this folder (the game's flow: quests and their director, the boss
// battle, the title, the ending, the home's gimmicks), registered in the game's fixed order.
#pragma once

class ComponentFactory;

void RegisterFlowComponents(ComponentFactory& factory);
