// The player's run of hits (ComboController).
#include "Components/Game/ComboController.h"

#include <algorithm>

#include "Components/Game/TalkChannel.h"
#include "System/Common/FrameCounter.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/PlayStatistics.h"

const ClassKey ComboController::s_Class("ComboController");

void (*g_pfnShowComboCount)(int32_t count) = nullptr;

ComboController::ComboController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys ComboController::s_Keys{
    "ComboController",
    {
        // The time a hit has to follow the last: the data must say it; at 0 or below
        // no combo is shown, any length reads as written.
        LuaKey::Number<&ComboController::m_fAcceptableTime>("comboAcceptableTime").Required(),
        // The count shown is capped here, whatever the cap (0 or below: the cap is shown).
        LuaKey::Integer<&ComboController::m_nMaxCount>("maxComboCount"),
        LuaKey::Integer<&ComboController::m_nNotice>("comboNotice"),
    },
};

bool ComboController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool ComboController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void ComboController::Update()
{
    // The first frame only starts the run's clock; the HUD is found (and kept by the stage's
    // quest) when the first count is shown.
    if (m_bFirstUpdate) {
        m_bFirstUpdate = false;
        return;
    }
    if (m_nCount < 0)
        return;
    m_fTimer += GetAppDeltaTime();
    if (m_fTimer >= m_fAcceptableTime)
        m_nCount = -1;
}

void ComboController::AddHit()
{
    const bool started = m_nCount >= 0;
    m_nCount = m_nCount == INT32_MAX ? INT32_MAX : m_nCount + 1;
    m_fTimer = 0.0f;
    if (!started)
        return;
    m_nCount = std::min(m_nCount, m_nMaxCount);
    if (g_pfnShowComboCount)
        g_pfnShowComboCount(m_nCount);
    TalkOnCombo(m_nCount);
    g_PlayStatistics.m_nBestCombo = std::max(g_PlayStatistics.m_nBestCombo, m_nCount);
}
