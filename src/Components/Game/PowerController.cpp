// The special-power gauge (PowerController).
#include "Components/Game/PowerController.h"

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "Components/Game/StatusParameter.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"

const ClassKey PowerController::s_Class("PowerController");

PowerController::PowerController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys PowerController::s_Keys{
    "PowerController",
    {
        LuaKey::Integer<&PowerController::m_nMaxPower>("maxPower"),
    },
};

bool PowerController::Load(lua_State* L)
{
    // s_Keys reads "maxPower" straight into m_nMaxPower; Load reports success whatever the table
    // holds, so a missing key leaves the maximum at 0.
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

bool PowerController::Attach()
{
    m_nPower = m_nMaxPower;
    return true;
}

bool PowerController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void PowerController::Start()
{
    m_pStatus = GetOwner()->GetComponent<StatusParameter>();
    // With no StatusParameter the recharge is 0. Written as !(recharge > 0), the test also sends a
    // NaN recharge down the instant-fill path.
    const float recharge = m_pStatus ? m_pStatus->m_fPowerRecharge : 0.0f;
    m_bInstantFill = !(recharge > 0.0f);
    if (m_bInstantFill) {
        // Dividing by it would make the gain infinite or NaN.
        LOG_WARNING << "PowerController of \"" << GetOwner()->GetPrototypeName() << "\": powerRecharge " << recharge
                    << " is not positive; the gauge fills at once.";
        m_fGainPerStep = 0.0f;
    } else {
        // Points per second times the step length. For example, maxPower 300 and recharge 10 s
        // give 30 points a second, about 1 point per 1/30-second step.
        m_fGainPerStep = (static_cast<float>(m_nMaxPower) / recharge) * kPowerStep;
    }
    m_fPending = 0.0f;
    m_fStepTimer = 0.0f;
}

void PowerController::RestartRegen()
{
    if (m_bRegen)
        return;
    m_bRegen = true;
    // The timer restarts only when the refill was stopped; a call while it runs keeps the step
    // already in progress.
    m_fStepTimer = 0.0f;
}

void PowerController::LateUpdate()
{
    if (!m_bRegen)
        return;
    if (m_bInstantFill) {
        // The max with 0 keeps a negative maximum from setting the gauge below 0.
        m_nPower = std::max(m_nMaxPower, 0);
        return;
    }
    m_fStepTimer += GetAppDeltaTime();
    // A long frame runs several steps to catch up; a 0.1 s frame gives about three.
    while (m_fStepTimer >= kPowerStep) {
        m_fStepTimer -= kPowerStep;
        // The carry runs negative, so whole is negative and subtracting it adds points. With a
        // gain of 0.4 the carry goes -0.4, -0.8, -1.2; then whole is -1, the gauge gains 1 and
        // -0.2 is carried.
        m_fPending -= m_fGainPerStep;
        const int32_t whole = LuaTruncateToInt32(m_fPending);
        if (whole != 0) {
            const int64_t power = static_cast<int64_t>(m_nPower) - whole;
            // Done in 64 bits so that power minus whole cannot overflow before the clamp to [0,
            // max].
            m_nPower = static_cast<int32_t>(std::clamp<int64_t>(power, 0, std::max(m_nMaxPower, 0)));
            m_fPending -= static_cast<float>(whole);
        }
    }
}
