// The player's hit points and power, copied into the HUD's status bar every frame of play (QuestStatusFeed).
#include "Components/Flow/QuestStatusFeed.h"

#include <algorithm>

#include "Components/Game/ActorController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/PowerController.h"
#include "Components/UI/UIHud.h"

void QuestStatusFeed::FindBar()
{
    const UIFrameHud* hud = FindHud();
    m_pStatusBar = hud ? hud->m_pStatusBar : nullptr;
}

void QuestStatusFeed::Copy(const ActorController* player, bool first)
{
    UIHudStatusBar* bar = m_pStatusBar;
    if (!bar)
        return;
    const HealthController* health = player ? player->m_pHealth : nullptr;
    const PowerController* power = player ? player->m_pPower : nullptr;
    const float life = health ? static_cast<float>(health->m_nHealth) : 0.0f;
    const float lifeMax = health ? static_cast<float>(health->m_nMaxHealth) : 0.0f;
    const float special = power ? static_cast<float>(power->m_nPower) : 0.0f;
    const float specialMax = power ? static_cast<float>(power->m_nMaxPower) : 0.0f;
    if (first) {
        bar->m_fLifeMax = lifeMax;
        bar->m_fLife = std::clamp(life, 0.0f, std::max(lifeMax, 0.0f));
        bar->m_fPrevLife = life;
        bar->m_fSpecialMax = specialMax;
        bar->m_fSpecial = std::clamp(special, 0.0f, std::max(specialMax, 0.0f));
        return;
    }
    // Clamped to the maximum the bar held before, then the new maximum: the order of the
    // original copy, which the flower's change follows.
    bar->m_fLife = std::clamp(life, 0.0f, std::max(bar->m_fLifeMax, 0.0f));
    bar->m_fLifeMax = lifeMax;
    bar->m_fSpecial = std::clamp(special, 0.0f, std::max(bar->m_fSpecialMax, 0.0f));
    bar->m_fSpecialMax = specialMax;
}
