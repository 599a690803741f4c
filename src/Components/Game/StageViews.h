// What the fighters and the UI read of the game's flow, which sits above them: the stage's quest
// (who the player is, whether this is home, the quest's level) and the spawn director's
// intensity. The flow's components are these kinds, found on the stage's root by kind, so that
// nothing below the flow names a flow component.
#pragma once

#include <cstdint>

#include "World/Component.h"

class QuestView : public Component {
public:
    static const ClassKey s_Class;

    bool IsKindOf(TypeKey key) const override;

    GameObj* m_pPlayerObj = nullptr;
    // Nothing fills it; conditions and steering that read it find it empty.
    GameObj* m_pSecondObj = nullptr;
    // The HUD panel, found once by the HUD and kept for the stage.
    Component* m_pHud = nullptr;
    int32_t m_nQuestLevel = 0;
    bool m_bHome = false;

protected:
    QuestView(GameObj* owner, const ClassKey& classKey);
};

// How hard the fight presses the player, which paces the spawns: health lost raises it.
class DirectorIntensity : public Component {
public:
    static const ClassKey s_Class;

    bool IsKindOf(TypeKey key) const override;

    float m_fIntensityMax = 100.0f;
    float m_fIntensity = 0.0f;
    // Written by a HealthController with "updateIntensity": the player's missing health.
    float m_fIntensityFloor = 0.0f;

protected:
    DirectorIntensity(GameObj* owner, const ClassKey& classKey);
};

// The stage root's quest, or null.
QuestView* FindRootQuestView();
// The stage root's spawn director, or null.
DirectorIntensity* FindRootDirector();
