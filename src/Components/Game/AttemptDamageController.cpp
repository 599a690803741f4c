// The hit object's side of a contact (AttemptDamageController).
#include "Components/Game/AttemptDamageController.h"

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "Components/Core/Camera2D.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Game/ComboController.h"
#include "Components/Game/EffectController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/StrangerController.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Sound/SoundManager.h"
#include "World/AccessoryTable.h"
#include "World/DataTableLoader.h"
#include "World/GameObj.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey AttemptDamageController::s_Class("AttemptDamageController");

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

} // namespace

// Checks NaN first because it compares false with both bounds. Values at or past either bound
// saturate, and everything else truncates toward zero: 3e9 gives INT32_MAX, and -1.7 gives -1.
int32_t SaturateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

AttemptDamageController::AttemptDamageController(GameObj* owner) : Component(owner, s_Class) {}

using Damage = AttemptDamageController;

// Each row writes its field straight into the member or setter it names. Only "angularVel" is
// converted afterwards, by Load.
static const LuaKeys kKnockbackKeys{
    "knockback",
    {
        LuaKey::Point<&Damage::SetKnockbackVelocity>("velocity"),
        // In degrees a second; Load turns it into radians.
        LuaKey::Number<&Damage::m_fSpin>("angularVel"),
        LuaKey::Integer<&Damage::m_nBoundCount>("boundCount"),
        LuaKey::Boolean<&Damage::m_bBlow>("blow"),
    },
};
static const LuaKeys kCameraShakeKeys{
    "cameraShake",
    {
        LuaKey::Number<&Damage::m_fShakeDx>("dx"),
        LuaKey::Number<&Damage::m_fShakeDy>("dy"),
        // 0 or below ends the shake at once; 0 cycles make no wave.
        LuaKey::Number<&Damage::m_fShakeDuration>("duration"),
        LuaKey::Integer<&Damage::m_nShakeCount>("count"),
    },
};
static const LuaKeys kHitEffectKeys{
    "hitEffects",
    {
        LuaKey::String<&Damage::SetHitEffectName>("name").Refers(LuaRef::Prototype),
        LuaKey::Integer<&Damage::SetHitEffectPosType>("posType"),
        // In degrees.
        LuaKey::Number<&Damage::SetHitEffectAngle>("angle"),
        LuaKey::Name<&Damage::SetHitEffectSe>("se", LuaRef::Sound),
    },
};
// A "knockback" or "cameraShake" table that is present switches its part on through ReadKnockback
// or ReadCameraShake. Each "hitEffects" item appends one HitEffect, which the kHitEffectKeys
// setters then fill.
const LuaKeys AttemptDamageController::s_Keys{
    "AttemptDamageController",
    {
        LuaKey::Integer<&AttemptDamageController::m_nTargetLayer>("targetLayer"),
        LuaKey::Name<&AttemptDamageController::m_nTargetTag>("targetTag"),
        LuaKey::Integer<&AttemptDamageController::m_nDamageParamType>("damageParamType"),
        LuaKey::Number<&AttemptDamageController::m_fDamageScale>("damageScale"),
        // A percentage; past 100 (after the accessory's change) always, below 0 never.
        LuaKey::Integer<&AttemptDamageController::m_nCriticalRate>("criticalRate"),
        LuaKey::Table<&Damage::ReadKnockback>("knockback", kKnockbackKeys),
        LuaKey::Table<&Damage::ReadCameraShake>("cameraShake", kCameraShakeKeys),
        LuaKey::ListOf<&Damage::ReadHitEffect>("hitEffects", kHitEffectKeys),
        LuaKey::Byte<&AttemptDamageController::m_nNotifyOverKillPercent>("notifyOverKillPercentile"),
        LuaKey::Byte<&AttemptDamageController::m_nNotifyAttackedPercent>("notifyAttackedPercentile"),
        LuaKey::Boolean<&AttemptDamageController::m_bResetAirActCount>("resetAirActCount"),
    },
};

bool AttemptDamageController::Load(lua_State* L)
{
    // Cleared first, because ReadHitEffect only appends: without this, a second Load would keep
    // the earlier entries.
    m_HitEffects.clear();
    ReadKeys(L, s_Keys);
    // Runs after ReadKeys, because the row stores the value in degrees.
    m_fSpin *= kDegToRad;
    return true;
}

void AttemptDamageController::ReadKnockback(const LuaKeyReader& knockback)
{
    // The flag is set before the rows are read, so a table with none of its keys still turns
    // knockback on, using the member defaults.
    m_bHasKnockback = true;
    knockback.ReadBound();
}

void AttemptDamageController::ReadCameraShake(const LuaKeyReader& shake)
{
    m_bHasCameraShake = true;
    shake.ReadBound();
}

void AttemptDamageController::ReadHitEffect(const LuaKeyReader& item, size_t)
{
    // Must come before ReadBound: the hit-effect setters all write to m_HitEffects.back(), so they
    // need this fresh entry to exist.
    m_HitEffects.emplace_back();
    item.ReadBound();
}

void AttemptDamageController::SetKnockbackVelocity(float x, float y) { m_vKnockbackVelocity = {x, y}; }
void AttemptDamageController::SetHitEffectName(const std::string& name) { m_HitEffects.back().name = name; }
void AttemptDamageController::SetHitEffectPosType(int32_t posType) { m_HitEffects.back().posType = posType; }
void AttemptDamageController::SetHitEffectAngle(float degrees) { m_HitEffects.back().angle = degrees * kDegToRad; }
void AttemptDamageController::SetHitEffectSe(NameId se) { m_HitEffects.back().se = se; }

bool AttemptDamageController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void AttemptDamageController::Start() { m_pTransform = GetOwner()->GetTransform(); }

// Picks the attacker's stat chosen by m_nDamageParamType. An unknown type or a missing
// StatusParameter leaves the base at 0, and Hit then deals its floor of 1. For example, a scale of
// 1.5 and an attack of 40 give 60 before the accessory's change.
void AttemptDamageController::SetAttacker(ActorController& attacker)
{
    const StatusParameter* status = attacker.m_pStatus;
    const AccessoryRecord* accessory = status ? status->GetAccessory() : nullptr;
    float base = 0.0f;
    if (status) {
        switch (m_nDamageParamType) {
        case eStat_Attack: base = static_cast<float>(status->m_nAttack); break;
        case eStat_Defense: base = static_cast<float>(status->m_nDefense); break;
        case eStat_SpecialAtk: base = static_cast<float>(status->m_nSpecialAtk); break;
        default: break;
        }
    }
    m_fEffectiveDamage = ApplyAccessoryAbility(accessory, 13, m_fDamageScale * base);
    m_nEffectiveBounces = SaturateToInt32(ApplyAccessoryAbility(accessory, 12, static_cast<float>(m_nBoundCount)));
    const float rate = ApplyAccessoryAbility(accessory, 17, static_cast<float>(m_nCriticalRate));
    // Clamped before the conversion, so an accessory result of 130 becomes 100 and -5 becomes 0.
    m_nEffectiveCriticalRate = SaturateToInt32(std::clamp(rate, 0.0f, 100.0f));
    // Starts from 2 before the accessory's change, and never drops below 1, so a critical hit
    // never lowers the damage.
    m_fCriticalMultiplier = std::max(1.0f, ApplyAccessoryAbility(accessory, 18, 2.0f));
    // Side 0 is the only case cast to PlayerController, and Hit relies on that cast for the
    // player's bookkeeping.
    if (attacker.GetSide() == 0) {
        m_pPlayerAttacker = static_cast<PlayerController*>(&attacker);
    } else {
        m_pPlayerAttacker = nullptr;
        // Only an EnemyController supplies an attack message; any other non-player actor clears it
        // to 0.
        m_nEnemyAttackMessage = attacker.IsKindOf(EnemyController::s_Class.Key)
                                    ? static_cast<EnemyController&>(attacker).m_nAttackMessage
                                    : 0;
    }
}

void AttemptDamageController::OnCollisionEnter(const CollisionInfo& info) { Hit(info.other); }

// Filters in order: a null victim, no overlap with m_nTargetLayer, a set tag that differs, and
// finally a missing or disabled actor. Any of these leaves the hit unregistered, and m_bHasHit
// stays unchanged.
void AttemptDamageController::Hit(GameObj* victim)
{
    if (!victim || (victim->GetLayer() & m_nTargetLayer) == 0)
        return;
    if (m_nTargetTag != 0 && victim->GetTag() != m_nTargetTag)
        return;
    ActorController* actor = victim->GetActorController();
    if (!actor || !actor->IsEnabled())
        return;

    if (m_bHasKnockback) {
        Vec2 velocity = m_vKnockbackVelocity;
        // The knockback is defined for a right-facing hit, so the horizontal part is mirrored
        // otherwise.
        if (!m_bFacesRight)
            velocity.x = -velocity.x;
        actor->OnDamaged(velocity, m_fSpin, m_nEffectiveBounces, m_bBlow);
    }

    if (g_pSceneManager) {
        for (const HitEffect& effect : m_HitEffects) {
            if (!effect.name.empty()) {
                // A posType of 0 places the effect at the hit object, and any other value places
                // it at the victim.
                const Vec2 at = WorldPosition(effect.posType != 0 ? victim : GetOwner());
                GameObj* object = g_pSceneManager->Spawn(effect.name, g_pSceneManager->GetRoot(), at.x, at.y);
                if (object) {
                    if (auto* fx = object->GetComponent<EffectController>())
                        fx->SetFacing(m_bFacesRight);
                    if (effect.angle != 0.0f && object->GetTransform())
                        object->GetTransform()->SetRotation(m_bFacesRight ? -effect.angle : effect.angle, true);
                }
            }
            // The sound plays even when the effect has no name or failed to spawn, but only while
            // a scene manager exists.
            if (effect.se != 0 && g_pSoundManager)
                g_pSoundManager->PlaySe(effect.se, false);
        }
    }

    if (m_bHasCameraShake)
        if (Camera2D* camera = g_CameraRegistry.Find(GameCameraTag()))
            camera->Shake(m_fShakeDx, m_fShakeDy, m_fShakeDuration, static_cast<float>(m_nShakeCount));

    HealthController* health = victim->GetComponent<HealthController>();
    if (m_pPlayerAttacker) {
        PlayerController& player = *m_pPlayerAttacker;
        player.m_vLastHitPosition = WorldPosition(victim);
        const NameId tag = victim->GetTag();
        // These two tags, and any victim without Kinematics, clear the player's homing target
        // instead of setting it.
        if (tag == HashName("Oskel") || tag == HashName("LiberatedOskel") || !victim->GetKinematics())
            player.SetHomingTarget(nullptr);
        else
            player.SetHomingTarget(victim);
        if (m_bResetAirActCount)
            player.m_nAirActions = player.m_nMaxAirActions;
        // Health is read before this hit's damage is applied below, so this fires only for a
        // victim already at 0.
        if (health && health->m_nHealth == 0 && RandomChance(m_nNotifyOverKillPercent))
            TalkOnOverKill();
        if (player.m_pCombo && player.m_pCombo->IsKindOf(ComboController::s_Class.Key))
            static_cast<ComboController*>(player.m_pCombo)->AddHit();
    } else {
        const uint32_t w = RandomNext();
        // With the default of 30, a draw of 0 to 29 talks, which is about 30% of hits. A value of
        // 100 or more always talks.
        if (w % 100 < m_nNotifyAttackedPercent) {
            // The enemy's own message is used unless RandomChance(25) succeeds. When it does, or
            // when there is no message, the health-based line is used if the victim has health.
            if (m_nEnemyAttackMessage != 0 && !RandomChance(25))
                TalkByKeyHash(m_nEnemyAttackMessage);
            else if (health)
                TalkOnAttacked(health->m_nHealth, health->m_nMaxHealth);
        }
    }

    if (health) {
        const StatusParameter* status = victim->GetComponent<StatusParameter>();
        const float defense = status ? static_cast<float>(status->m_nDefense) : 0.0f;
        // Damage grows as the victim's defense falls and is scaled by a random factor. For
        // example, defense 50 and effective damage 60 give 150 × 0.01 × 60 = 90, which the factor
        // spreads over 78.75 to 101.25.
        float x = (200.0f - defense) * 0.01f * m_fEffectiveDamage * RandomFloat(0.875f, 1.125f);
        if (status)
            x = status->ApplyAbility(14, x);
        const bool critical = RandomNext() % 100 < static_cast<uint32_t>(std::max(m_nEffectiveCriticalRate, 0));
        if (critical)
            x *= m_fCriticalMultiplier;
        // Written as a negated comparison so that NaN also falls to the minimum of 1.
        if (!(x > 1.0f))
            x = 1.0f;
        // Damage type 2 marks a critical hit, 1 a non-critical hit on a side-0 victim, and 0
        // anything else.
        const int32_t type = critical ? 2 : (actor->GetSide() == 0 ? 1 : 0);
        // Rounds half up: 78.75 + 0.5 truncates to 79. Since x is at least 1, at least 1 point is
        // always dealt.
        health->ApplyDamage(SaturateToInt32(std::trunc(static_cast<double>(x) + 0.5)), type);
    }
    // Runs for every hit that passes the filters, whether or not the victim has health.
    PayStrangerExperience(victim);

    // BulletController::Update reads this flag to remove a bullet that does not penetrate.
    m_bHasHit = true;
}
