// The component classes of this folder, registered in the game's fixed order.
#pragma once

class ComponentFactory;

void RegisterUIComponents(ComponentFactory& factory);

// Hands the fight the UI's displays it shows through: the combo count, damage numbers, and the
// companion's talk window moving on.
void InstallUIFightDisplays();
