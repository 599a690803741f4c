// A bullet pattern (BulletHellController).
#include "Components/Game/BulletHellController.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "Components/Core/Animation.h"
#include "Components/Core/Kinematics.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/BulletController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/StageViews.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey BulletHellController::s_Class("BulletHellController");

namespace {

constexpr double kTwoPi = 6.283185307179586476925;
constexpr float kDegToRad = 0.017453292519943295f;

// A range item: a number as it stands, or {a, b} drawn once.
float RangeItem(const LuaKeyReader& in, const char* key)
{
    double a = 0.0, b = 0.0;
    if (in.NumberOrRange(key, a, b) == 2)
        return RandomFloat(LuaRoundToFloat(a), LuaRoundToFloat(b));
    return LuaRoundToFloat(a);
}

// The unsigned kind: a number truncated, or {a, b} drawn once over the whole numbers between.
uint32_t UIntRangeItem(const LuaKeyReader& in, const char* key)
{
    double a = 0.0, b = 0.0;
    const int read = in.NumberOrRange(key, a, b);
    if (read == 2)
        return RandomUIntRange(uint32_t(LuaTruncateToInt64(a)), uint32_t(LuaTruncateToInt64(b)));
    return read == 1 ? uint32_t(LuaTruncateToInt64(a)) : 0;
}

// A whole number at a place that may also hold a range or a name: anything else reads 0.
int32_t IntegerItem(const LuaKeyReader& in, const char* key)
{
    double a = 0.0, b = 0.0;
    return in.NumberOrRange(key, a, b) == 1 ? int32_t(uint64_t(LuaTruncateToInt64(a))) : 0;
}

// The rows are read in their order, so ranges draw at load in the data's order, and an item
// whose meaning hangs on the shot's motion (or the entry's type) finds it already read.

// A range item every shot or entry has; drawn even when read into nothing, as the draws must
// keep their order.
template <auto Member>
void ReadRangeItem(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(Member)>::Class;
    const float value = RangeItem(in, row.name);
    if (C* object = in.Target<C>())
        object->*Member = value;
}

// An item read only where the `Kind` member (already read) is `Want`; a range in degrees when
// `Degrees`.
template <auto Member, auto Kind, int32_t Want, bool Degrees = false>
void ReadItemFor(const LuaKeyReader& in, const LuaKey& row)
{
    using C = typename LuaMemberOf<decltype(Member)>::Class;
    using T = typename LuaMemberOf<decltype(Member)>::Type;
    C* object = in.Target<C>();
    if (!object || object->*Kind != Want)
        return;
    if constexpr (std::is_same_v<T, float>)
        object->*Member = RangeItem(in, row.name) * (Degrees ? kDegToRad : 1.0f);
    else
        object->*Member = in.Integer(row.name);
}

// Item 7 of a shot: the homing turn rate (degrees), the orbit's radius or the wave's amplitude.
void ReadShotSpan(const LuaKeyReader& in, const LuaKey& row)
{
    ShotDefinition* shot = in.Target<ShotDefinition>();
    if (!shot)
        return;
    switch (shot->motion) {
    case eBulletMotion_Homing: shot->turnRate = RangeItem(in, row.name) * kDegToRad; break;
    case eBulletMotion_Orbit: shot->radius = RangeItem(in, row.name); break;
    case eBulletMotion_Wave: shot->amplitude = RangeItem(in, row.name); break;
    default: break;
    }
}

// Item 8 of a shot: the orbit's angular speed (degrees) or the wave's period.
void ReadShotPace(const LuaKeyReader& in, const LuaKey& row)
{
    ShotDefinition* shot = in.Target<ShotDefinition>();
    if (!shot)
        return;
    if (shot->motion == eBulletMotion_Orbit)
        shot->angularSpeed = RangeItem(in, row.name) * kDegToRad;
    else if (shot->motion == eBulletMotion_Wave)
        shot->period = RangeItem(in, row.name);
}

// Item 4 of a timeline entry: the speed mode of a motion, the clip played, or the shot fired.
void ReadEventFourth(const LuaKeyReader& in, const LuaKey& row)
{
    TimelineEvent* event = in.Target<TimelineEvent>();
    if (!event)
        return;
    switch (event->type) {
    case eTimeline_SetMotion: event->speedMode = IntegerItem(in, row.name); break;
    case eTimeline_PlayAnimation: {
        const std::string clip = in.String(row.name);
        event->animation = clip.empty() ? 0 : HashName(clip);
        break;
    }
    case eTimeline_FireFrom: event->firedShot = UIntRangeItem(in, row.name); break;
    default: break;
    }
}

constexpr int32_t kOrbit = eBulletMotion_Orbit;
constexpr int32_t kMotion = eTimeline_SetMotion;

// Items 7 on of a shot and 4 on of a timeline entry mean what the shot's motion or the entry's
// type makes them, so a row names each meaning its place has; only the shared items must be there.
const LuaKeys kShot{
    "shot",
    {
        LuaKey::Integer<&ShotDefinition::motion>("motion"),
        LuaKey::String<&ShotDefinition::prototype>("bullet").Refers(LuaRef::Prototype).Required(),
        LuaKey::NumberOrRange("baseTime").ReadWith(&ReadRangeItem<&ShotDefinition::baseTime>),
        LuaKey::Integer<&ShotDefinition::origin>("origin"),
        LuaKey::NumberOrRange("offsetX").ReadWith(&ReadRangeItem<&ShotDefinition::offsetX>),
        LuaKey::NumberOrRange("offsetY").ReadWith(&ReadRangeItem<&ShotDefinition::offsetY>),
        LuaKey::NumberOrRange("turnRate|radius|amplitude").ReadWith(&ReadShotSpan),
        LuaKey::NumberOrRange("angularSpeed|period").ReadWith(&ReadShotPace),
        LuaKey::Integer("startAngleKind")
            .ReadWith(&ReadItemFor<&ShotDefinition::startAngleKind, &ShotDefinition::motion, kOrbit>),
        LuaKey::NumberOrRange("startAngle")
            .ReadWith(&ReadItemFor<&ShotDefinition::startAngle, &ShotDefinition::motion, kOrbit, true>),
        LuaKey::Integer("centre").ReadWith(&ReadItemFor<&ShotDefinition::centre, &ShotDefinition::motion, kOrbit>),
    },
    LuaTuple{6},
};

const LuaKeys kEvent{
    "timeline entry",
    {
        LuaKey::Integer<&TimelineEvent::type>("type"),
        LuaKey::Integer<&TimelineEvent::shot>("shot"),
        LuaKey::NumberOrRange("time").ReadWith(&ReadRangeItem<&TimelineEvent::time>),
        // A speed mode (motion), a clip (clip) or the shot fired (fire from, a range of shots).
        LuaKey::NumberOrRange("speedMode|clip|firedShot").Or(LuaKind::String).ReadWith(&ReadEventFourth),
        LuaKey::NumberOrRange("speed").ReadWith(&ReadItemFor<&TimelineEvent::speed, &TimelineEvent::type, kMotion>),
        LuaKey::NumberOrRange("accel").ReadWith(&ReadItemFor<&TimelineEvent::accel, &TimelineEvent::type, kMotion>),
        LuaKey::NumberOrRange("maxSpeed")
            .ReadWith(&ReadItemFor<&TimelineEvent::maxSpeed, &TimelineEvent::type, kMotion>),
        LuaKey::Integer("angleKind").ReadWith(&ReadItemFor<&TimelineEvent::angleKind, &TimelineEvent::type, kMotion>),
        LuaKey::NumberOrRange("angle").ReadWith(
            &ReadItemFor<&TimelineEvent::angle, &TimelineEvent::type, kMotion, true>),
    },
    LuaTuple{3},
};

// An item that is no list still holds its place: the timeline names shots by place.
void ReadShots(const LuaKeyReader& in, const LuaKey& row)
{
    BulletHellController* pattern = in.Target<BulletHellController>();
    in.ForEach(
        row.name,
        [&](const LuaKeyReader& item, size_t) {
            ShotDefinition shot;
            item.Into(&shot).ReadBound();
            if (pattern)
                pattern->m_Shots.push_back(std::move(shot));
        },
        LuaOtherItems::AsDefaults);
}

// Read after the shots: an entry's time adds its shot's base time, and a fire-from entry's
// time is added to the base time of the shot it fires.
void ReadTimeline(const LuaKeyReader& in, const LuaKey& row)
{
    BulletHellController* pattern = in.Target<BulletHellController>();
    bool warned = false;
    in.ForEach(
        row.name,
        [&](const LuaKeyReader& item, size_t index) {
            TimelineEvent event;
            item.Into(&event).ReadBound();
            if (!pattern)
                return;
            std::vector<ShotDefinition>& shots = pattern->m_Shots;
            const bool shotKnown = event.shot < shots.size();
            const bool firedKnown = event.type != eTimeline_FireFrom || event.firedShot < shots.size();
            if (shotKnown)
                event.time += shots[event.shot].baseTime;
            if (!(shotKnown && firedKnown)) {
                // Kept (it still counts in cancelling) but it never acts: the index has no shot.
                if (!warned)
                    LOG_ERROR << "BulletHellController of \"" << in.Object() << "\": timeline entry " << index + 1
                              << " names shot " << (shotKnown ? event.firedShot : event.shot) << " of " << shots.size()
                              << "; such entries are skipped.";
                warned = true;
            } else if (event.type == eTimeline_FireFrom) {
                shots[event.firedShot].baseTime += event.time;
            }
            pattern->m_Timeline.push_back(event);
        },
        LuaOtherItems::AsDefaults);
}

} // namespace

void SetPatternShooter(GameObj* attendant, GameObj* owner)
{
    if (auto* pattern = attendant->GetComponent<BulletHellController>())
        pattern->SetShooter(owner);
}

BulletHellController::BulletHellController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys BulletHellController::s_Keys{
    "BulletHellController",
    {
        LuaKey::ListOf("createShots", kShot).ReadWith(&ReadShots),
        LuaKey::ListOf("timeline", kEvent).ReadWith(&ReadTimeline),
    },
};

bool BulletHellController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool BulletHellController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

BulletController* BulletHellController::GetBullet(uint32_t shot) const
{
    return shot < m_Bullets.size() ? m_Bullets[shot] : nullptr;
}

void BulletHellController::SetShooter(const GameObj* shooter) { m_nShooterId = shooter ? shooter->GetId() : -1; }

GameObj* BulletHellController::FindLive(int32_t id) const
{
    const MessageManager* messages = GetOwner()->GetMessageManager();
    return messages ? messages->FindLiveObject(id) : nullptr;
}

GameObj* BulletHellController::FindShooter() const { return FindLive(m_nShooterId); }

GameObj* BulletHellController::FindPlayer() const { return FindLive(m_nPlayerId); }

void BulletHellController::Start()
{
    m_fClock = 0.0f;
    GameObj* shooter = FindShooter();
    if (!shooter || !shooter->IsActive()) {
        m_nShooterId = -1;
        return;
    }
    ActorController* shooterActor = shooter->GetActorController();
    if (QuestView* quest = FindRootQuestView())
        if (quest->m_pPlayerObj)
            m_nPlayerId = quest->m_pPlayerObj->GetId();
    if (!g_pSceneManager)
        return;
    m_Bullets.assign(m_Shots.size(), nullptr);
    m_BulletIds.assign(m_Shots.size(), -1);
    for (size_t i = 0; i < m_Shots.size(); ++i) {
        GameObj* object = g_pSceneManager->Instantiate(m_Shots[i].prototype, GetOwner(), nullptr);
        if (!object)
            continue;
        if (auto* damage = object->GetComponent<AttemptDamageController>())
            if (shooterActor)
                damage->SetAttacker(*shooterActor);
        m_BulletIds[i] = object->GetId();
        m_Bullets[i] = object->GetComponent<BulletController>();
        if (!m_Bullets[i] && !m_bWarnedEmptySlot) {
            m_bWarnedEmptySlot = true;
            LOG_ERROR << "BulletHellController of \"" << GetOwner()->GetPrototypeName() << "\": shot " << i << " (\""
                      << m_Shots[i].prototype << "\") has no BulletController; its timeline entries are skipped.";
        }
    }
}

void BulletHellController::Update()
{
    DropLostBullets();
    bool anyLeft = false;
    for (size_t i = 0; i < m_Bullets.size(); ++i) {
        BulletController* bullet = m_Bullets[i];
        if (!bullet)
            continue;
        if (bullet->m_bErased && bullet->GetOwner()->IsActive()) {
            CancelShot(uint32_t(i));
            bullet->GetOwner()->Deactivate();
        }
        // A shot counts while it flies or a pending entry may still fire it: one that nothing
        // fires would keep the pattern for good.
        anyLeft |= !bullet->m_bErased && (bullet->GetOwner()->IsActive() || MayStillFire(uint32_t(i)));
    }
    if (!anyLeft) {
        if (g_pSceneManager && !(GetOwner()->GetFlags() & eGameObjFlag_PendingRemoval))
            g_pSceneManager->DestroyLater(GetOwner(), 0.0f);
        return;
    }
    m_fClock += GetAppDeltaTime();
    for (TimelineEvent& event : m_Timeline) {
        if (event.done || event.time > m_fClock)
            continue;
        event.done = true;
        Perform(event);
    }
}

bool BulletHellController::MayStillFire(uint32_t shot) const
{
    for (const TimelineEvent& event : m_Timeline) {
        if (event.done || !GetBullet(event.shot))
            continue;
        if ((event.type == eTimeline_Fire && event.shot == shot) ||
            (event.type == eTimeline_FireFrom && event.firedShot == shot))
            return true;
    }
    return false;
}

void BulletHellController::Perform(const TimelineEvent& event)
{
    BulletController* bullet = GetBullet(event.shot);
    if (!bullet || bullet->m_bErased)
        return;
    switch (event.type) {
    case eTimeline_SetMotion:
        bullet->m_fSpeed = event.speedMode == 1 ? bullet->m_fSpeed + event.speed : event.speed;
        bullet->m_fAccel = event.accel;
        bullet->m_fMaxSpeed = event.maxSpeed;
        bullet->SetDirection(ComputeShotAngle(bullet, event.angleKind, event.angle));
        break;
    case eTimeline_Erase: bullet->Erase(); break;
    case eTimeline_PlayAnimation:
        if (bullet->m_pSpriteAnimation)
            bullet->m_pSpriteAnimation->Play(event.animation, true);
        if (bullet->m_pCollisionAnimation)
            bullet->m_pCollisionAnimation->Play(event.animation, true);
        break;
    case eTimeline_Fire: FireShot(event.shot, bullet, nullptr); break;
    case eTimeline_FireFrom:
        if (BulletController* fired = GetBullet(event.firedShot); fired && !fired->m_bErased)
            FireShot(event.firedShot, fired, bullet);
        break;
    default: break;
    }
}

void BulletHellController::CancelShot(uint32_t shot)
{
    // Depth-first through fire-from chains; an event is marked done before it is followed, so a
    // chain that leads back to itself ends.
    for (TimelineEvent& event : m_Timeline) {
        if (event.done || event.shot != shot)
            continue;
        event.done = true;
        if (event.type == eTimeline_Erase || event.type == eTimeline_Fire) {
            if (BulletController* bullet = GetBullet(shot); bullet && !bullet->m_bErased)
                bullet->Erase();
        } else if (event.type == eTimeline_FireFrom) {
            CancelShot(event.firedShot);
            if (BulletController* fired = GetBullet(event.firedShot); fired && !fired->m_bErased)
                fired->Erase();
        }
    }
}

bool BulletHellController::FireShot(uint32_t shotIndex, BulletController* bullet, BulletController* source)
{
    if (!bullet || shotIndex >= m_Shots.size())
        return false;
    const ShotDefinition& shot = m_Shots[shotIndex];
    GameObj* shooter = FindShooter();
    GameObj* player = FindPlayer();
    const Kinematics* shooterBody = shooter ? shooter->GetKinematics() : nullptr;
    const Kinematics* playerBody = player ? player->GetKinematics() : nullptr;
    float x = 0.0f, y = 0.0f;
    bool placed = true;
    switch (shot.origin) {
    case 0:
        x = shot.offsetX;
        y = shot.offsetY;
        break;
    case 1:
        if (source && source->m_pKinematics) {
            x = source->m_pKinematics->m_fPosX + shot.offsetX;
            y = source->m_pKinematics->m_fPosY + shot.offsetY;
        } else if (shooterBody) {
            const ActorController* actor = shooter->GetActorController();
            const bool left = actor && !actor->m_bFacesRight;
            x = shooterBody->m_fPosX + (left ? -shot.offsetX : shot.offsetX);
            y = shooterBody->m_fPosY + shot.offsetY;
        } else {
            placed = false;
        }
        break;
    case 2:
        if (playerBody) {
            x = playerBody->m_fPosX + shot.offsetX;
            y = playerBody->m_fPosY + shot.offsetY;
        } else {
            placed = false;
        }
        break;
    default: placed = false; break;
    }
    if (!placed || !bullet->m_pKinematics) {
        // Nowhere to fire from: the shot never flies, and nothing waits on it.
        bullet->Erase();
        CancelShot(shotIndex);
        return false;
    }
    bullet->m_pKinematics->m_fPosX = x;
    bullet->m_pKinematics->m_fPosY = y;
    if (Transform* transform = bullet->m_pTransform) {
        float px = 0.0f, py = 0.0f;
        if (GameObj* parent = bullet->GetOwner()->GetParent())
            if (Transform* p = parent->GetTransform()) {
                px = p->WorldPosition().x;
                py = p->WorldPosition().y;
            }
        transform->SetLocalPosition(x - px, y - py, transform->LocalMatrix().m[3][2]);
        transform->UpdateWorldMatrices();
    }
    bullet->m_nMotion = shot.motion;
    switch (shot.motion) {
    case eBulletMotion_Straight:
        if (source) {
            bullet->m_fSpeed = source->m_fSpeed;
            bullet->m_fAccel = source->m_fAccel;
            bullet->m_fMaxSpeed = source->m_fMaxSpeed;
            bullet->SetDirection(std::atan2(source->m_vDirY, source->m_vDirX));
        }
        break;
    case eBulletMotion_Homing:
        bullet->SetTarget(player);
        bullet->m_fTurnRate = shot.turnRate;
        break;
    case eBulletMotion_Orbit: {
        bullet->SetTarget(shot.centre == 1 ? shooter : shot.centre == 2 ? player : nullptr);
        bullet->m_vBaseX = x;
        bullet->m_vBaseY = y;
        bullet->m_fAmpX = bullet->m_fAmpY = shot.radius;
        // An angular speed of 0 holds the bullet at its centre's offset-free point.
        const float w = shot.angularSpeed;
        bullet->m_fPeriodX = bullet->m_fPeriodY = w != 0.0f ? float(kTwoPi) / w : 0.0f;
        const float a = ComputeShotAngle(bullet, shot.startAngleKind, shot.startAngle);
        bullet->m_fPhaseX = bullet->m_fPhaseY = w != 0.0f ? a / w : 0.0f;
        break;
    }
    case eBulletMotion_Wave:
        bullet->m_vBaseX = x;
        bullet->m_vBaseY = y;
        bullet->m_fAmpX = shot.amplitude;
        bullet->m_fAmpY = 0.0f;
        bullet->m_fPeriodX = shot.period;
        bullet->m_fPeriodY = 0.0f;
        break;
    default: break;
    }
    bullet->ApplyTerrainRule();
    bullet->GetOwner()->Activate();
    return true;
}

float BulletHellController::ComputeShotAngle(const BulletController* bullet, int32_t kind, float angle) const
{
    double result = angle;
    switch (kind) {
    case eShotAngle_Relative:
        if (bullet)
            result += std::atan2(bullet->m_vDirY, bullet->m_vDirX);
        break;
    case eShotAngle_Mirrored: {
        const GameObj* shooter = FindShooter();
        const ActorController* actor = shooter ? shooter->GetActorController() : nullptr;
        if (actor && !actor->m_bFacesRight)
            result = kTwoPi / 2.0 - result;
        break;
    }
    case eShotAngle_Aimed: {
        const GameObj* player = FindPlayer();
        const Kinematics* body = player ? player->GetKinematics() : nullptr;
        if (body && bullet && bullet->m_pKinematics) {
            const double dx = double(body->m_fPosX) - bullet->m_pKinematics->m_fPosX;
            const double dy = double(body->m_fPosY) - bullet->m_pKinematics->m_fPosY;
            result += std::atan2(dy, dx);
        }
        break;
    }
    default: break;
    }
    // Reduced first, so that any finite angle from data ends in one step.
    if (!std::isfinite(result))
        return 0.0f;
    result = std::fmod(result, kTwoPi);
    if (result < 0.0)
        result += kTwoPi;
    return float(result);
}

void BulletHellController::LateUpdate() { DropLostBullets(); }

void BulletHellController::DropLostBullets()
{
    const MessageManager* messages = GetOwner()->GetMessageManager();
    if (!messages)
        return;
    for (size_t i = 0; i < m_Bullets.size(); ++i)
        if (m_Bullets[i] && !messages->FindLiveObject(m_BulletIds[i]))
            m_Bullets[i] = nullptr;
}
