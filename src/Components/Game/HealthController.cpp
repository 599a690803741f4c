// Hit points (HealthController).
#include "Components/Game/HealthController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

#include "Components/Game/ActorController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/PlayStatistics.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

void (*g_pfnShowDamageNumber)(GameObj* number, int32_t value, int32_t damageType) = nullptr;

const ClassKey HealthController::s_Class("HealthController");

HealthController::HealthController(GameObj* owner) : Component(owner, s_Class) {}

static const LuaKeys kRegenKeys{
    "regen",
    {
        // Below 0: without end.
        LuaKey::Number<&HealthController::m_fRegenDuration>("duration"),
        // Health comes back once per interval, the timer brought below it by the
        // remainder; 0 or below, it never comes back.
        LuaKey::Number<&HealthController::m_fRegenInterval>("interval"),
        LuaKey::Integer<&HealthController::m_nRegenPointType>("pointType"),
        LuaKey::Number<&HealthController::m_fRegenPoint>("point"),
    },
};
const LuaKeys HealthController::s_Keys{
    "HealthController",
    {
        LuaKey::Table<&HealthController::ReadRegen>("regen", kRegenKeys),
        LuaKey::Boolean<&HealthController::m_bUpdateIntensity>("updateIntensity"),
    },
};

bool HealthController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    // The warning also fires when the interval is NaN, because the test is written as "not above
    // 0" rather than "at or below 0".
    if (m_bRegen && !(m_fRegenInterval > 0.0f))
        LOG_WARNING << "HealthController of \"" << GetOwner()->GetPrototypeName()
                    << "\": regen has no interval; it never ticks.";
    return true;
}

void HealthController::ReadRegen(const LuaKeyReader& regen)
{
    // The flag is set before the keys are read, so an empty "regen" table is enough to switch
    // regeneration on.
    m_bRegen = true;
    regen.ReadBound();
}

bool HealthController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// Without a StatusParameter, both health and maximum are 0. LateUpdate then never ticks, and
// ApplyDamage clamps every result to 0.
void HealthController::Start()
{
    m_pStatus = GetOwner()->GetComponent<StatusParameter>();
    m_nMaxHealth = m_nHealth = m_pStatus ? m_pStatus->m_nHealth : 0;
    if (m_bRegen) {
        m_fRegenElapsed = 0.0f;
        m_fRegenTimer = 0.0f;
        // A fractional point becomes hit points here because the maximum is only known at Start.
        // For example, a maximum of 200 and a point of 0.25 give 200 × 0.25 + 0.5 = 50.5.
        if (m_nRegenPointType == 1)
            m_fRegenPoint = static_cast<float>(m_nMaxHealth) * m_fRegenPoint + 0.5f;
    }
}

// Once the flag is cleared, LateUpdate returns at once, so the zeroed values are never read until
// StartRegen sets new ones.
void HealthController::StopRegen()
{
    m_bRegen = false;
    m_fRegenElapsed = m_fRegenDuration = m_fRegenTimer = m_fRegenInterval = m_fRegenPoint = 0.0f;
}

void HealthController::LateUpdate()
{
    // A dead owner is not healed; the regeneration also does not advance its timers or duration
    // until health is above 0 again.
    if (!m_bRegen || m_nHealth <= 0)
        return;
    const float dt = GetAppDeltaTime();
    if (m_fRegenInterval > 0.0f) {
        m_fRegenTimer += dt;
        // A tiny interval would leave the timer where it is; the ticks due are counted instead.
        const double due = std::floor(static_cast<double>(m_fRegenTimer) / m_fRegenInterval);
        m_fRegenTimer = std::fmod(m_fRegenTimer, m_fRegenInterval);
        // The point is kept at -INT32_MAX or above, so negating it for ApplyDamage cannot
        // overflow.
        const int32_t point = std::max(LuaTruncateToInt32(m_fRegenPoint), -INT32_MAX);
        // At most 1000 ticks are applied per frame. Each tick goes through ApplyDamage, so
        // statistics, damage numbers and intensity see every tick. A negative point hurts, with
        // type 1; otherwise the tick heals, with type 3.
        for (double i = 0; i < std::min(due, 1000.0); ++i)
            ApplyDamage(-point, point < 0 ? 1 : 3);
    }
    // A duration below 0 never ends. A duration of 0 ends after the first frame, once that frame's
    // ticks are applied.
    if (m_fRegenDuration >= 0.0f) {
        m_fRegenElapsed += dt;
        if (m_fRegenElapsed >= m_fRegenDuration)
            StopRegen();
    }
}

bool HealthController::ApplyDamage(int32_t amount, int32_t damageType)
{
    const ActorController* actor = GetOwner()->GetActorController();
    // Statistics count only for an owner whose actor is on side 0. An amount of 0 is counted as
    // healing of 0. INT32_MIN is taken as INT32_MAX, because its absolute value does not fit in 32
    // bits.
    if (actor && actor->GetSide() == 0) {
        if (amount >= 1)
            g_PlayStatistics.m_nDamageTaken += amount;
        else
            g_PlayStatistics.m_nHealingReceived += amount == INT32_MIN ? INT32_MAX : std::abs(amount);
    }
    // A number is spawned for every call, including healing and 0, placed 60 above the owner's
    // world position.
    static const std::string kDamageNumber = "gameobj_effect_damage_number";
    if (g_pSceneManager && g_pSceneManager->HasPrototype(kDamageNumber)) {
        const Vec2 p = WorldPosition(GetOwner());
        GameObj* number = g_pSceneManager->Spawn(kDamageNumber, g_pSceneManager->GetRoot(), p.x, p.y + 60.0f);
        if (number && g_pfnShowDamageNumber)
            g_pfnShowDamageNumber(number, amount == INT32_MIN ? INT32_MAX : std::abs(amount), damageType);
    }
    // The subtraction is done in 64 bits, so amounts such as INT32_MIN cannot overflow. A negative
    // maximum is treated as 0. For example, health 30 with a maximum of 100 and an amount of -90
    // gives 120, which is clamped to 100.
    const int64_t health = static_cast<int64_t>(m_nHealth) - amount;
    m_nHealth = static_cast<int32_t>(std::clamp<int64_t>(health, 0, std::max(m_nMaxHealth, 0)));
    // The raw amount is fed, not the change that was actually applied after clamping.
    if (m_bUpdateIntensity)
        FeedIntensity(amount);
    return m_nHealth > 0;
}

// Both timers restart. A pointType other than 0 or 1 keeps the previous point. m_nRegenPointType
// is not stored, and type 1 uses the current maximum.
void HealthController::StartRegen(int32_t pointType, float duration, float interval, float value)
{
    m_fRegenElapsed = 0.0f;
    m_fRegenTimer = 0.0f;
    m_bRegen = true;
    m_fRegenDuration = duration;
    m_fRegenInterval = interval;
    if (pointType == 0)
        m_fRegenPoint = value;
    else if (pointType == 1)
        m_fRegenPoint = static_cast<float>(m_nMaxHealth) * value + 0.5f;
}

void HealthController::FeedIntensity(int32_t amount) const
{
    // Shares in float: in whole numbers every loss short of death would read as none.
    if (m_nMaxHealth <= 0 || !g_pSceneManager || !g_pSceneManager->GetRoot())
        return;
    DirectorIntensity* director = FindRootDirector();
    if (!director)
        return;
    const float k = director->m_fIntensityMax;
    const float max = static_cast<float>(m_nMaxHealth);
    // The floor is the missing share of health times the director's maximum. For example, 25 of
    // 100 health with a maximum of 8 gives 6. The change adds amount / max × 8, so 10 damage adds
    // 0.8.
    const float t = (1.0f - static_cast<float>(m_nHealth) / max) * k;
    const float u = director->m_fIntensity + static_cast<float>(amount) / max * k;
    director->m_fIntensityFloor = t;
    // Healing lowers the intensity but never below the floor. Damage raises it, capped at the
    // director's maximum.
    director->m_fIntensity = t > u ? t : std::min(k, u);
}
