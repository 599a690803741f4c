// The player's hit points and power, copied into the HUD's status bar on every frame of play.
#pragma once

class ActorController;
class UIHudStatusBar;

class QuestStatusFeed {
public:
    // The status bar of the stage's HUD, when there is one.
    void FindBar();
    // `first` also sets the previous life, so that the first copy shows no change. Without a
    // player, empty values.
    void Copy(const ActorController* player, bool first);

    UIHudStatusBar* m_pStatusBar = nullptr;
};
