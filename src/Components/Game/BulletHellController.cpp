// A bullet pattern (BulletHellController).
#include "Components/Game/BulletHellController.h"

#include <cmath>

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

// Items 7 on of a shot and 4 on of a timeline entry mean what the shot's motion or the entry's
// type makes them, so a row names each meaning its place has; only the shared items must be there.
const LuaKeys kShot = LuaKeys::Tuple("shot",
                                     {
                                         LuaKey::Integer("motion"),
                                         LuaKey::String("bullet").Refers(LuaRef::Prototype).Required(),
                                         LuaKey::NumberOrRange("baseTime"),
                                         LuaKey::Integer("origin"),
                                         LuaKey::NumberOrRange("offsetX"),
                                         LuaKey::NumberOrRange("offsetY"),
                                         LuaKey::NumberOrRange("turnRate|radius|amplitude"),
                                         LuaKey::NumberOrRange("angularSpeed|period"),
                                         LuaKey::Integer("startAngleKind"),
                                         LuaKey::NumberOrRange("startAngle"),
                                         LuaKey::Integer("centre"),
                                     },
                                     6);

const LuaKeys kEvent =
    LuaKeys::Tuple("timeline entry",
                   {
                       LuaKey::Integer("type"),
                       LuaKey::Integer("shot"),
                       LuaKey::NumberOrRange("time"),
                       // A speed mode (motion), a clip (clip) or the shot fired (fire from, a range of shots).
                       LuaKey::NumberOrRange("speedMode|clip|firedShot").Or(LuaKind::String),
                       LuaKey::NumberOrRange("speed"),
                       LuaKey::NumberOrRange("accel"),
                       LuaKey::NumberOrRange("maxSpeed"),
                       LuaKey::Integer("angleKind"),
                       LuaKey::NumberOrRange("angle"),
                   },
                   3);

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

// Items are read in their order: ranges draw at load, and the draws keep the data's order.
ShotDefinition ReadShot(const LuaKeyReader& in)
{
    ShotDefinition shot;
    shot.motion = in.Integer("motion");
    shot.prototype = in.String("bullet");
    shot.baseTime = RangeItem(in, "baseTime");
    shot.origin = in.Integer("origin");
    shot.offsetX = RangeItem(in, "offsetX");
    shot.offsetY = RangeItem(in, "offsetY");
    switch (shot.motion) {
    case eBulletMotion_Homing: shot.turnRate = RangeItem(in, "turnRate|radius|amplitude") * kDegToRad; break;
    case eBulletMotion_Orbit:
        shot.radius = RangeItem(in, "turnRate|radius|amplitude");
        shot.angularSpeed = RangeItem(in, "angularSpeed|period") * kDegToRad;
        shot.startAngleKind = in.Integer("startAngleKind");
        shot.startAngle = RangeItem(in, "startAngle") * kDegToRad;
        shot.centre = in.Integer("centre");
        break;
    case eBulletMotion_Wave:
        shot.amplitude = RangeItem(in, "turnRate|radius|amplitude");
        shot.period = RangeItem(in, "angularSpeed|period");
        break;
    default: break;
    }
    return shot;
}

TimelineEvent ReadEvent(const LuaKeyReader& in)
{
    TimelineEvent event;
    event.type = in.Integer("type");
    event.shot = in.UInteger("shot");
    event.time = RangeItem(in, "time");
    switch (event.type) {
    case eTimeline_SetMotion:
        event.speedMode = IntegerItem(in, "speedMode|clip|firedShot");
        event.speed = RangeItem(in, "speed");
        event.accel = RangeItem(in, "accel");
        event.maxSpeed = RangeItem(in, "maxSpeed");
        event.angleKind = in.Integer("angleKind");
        event.angle = RangeItem(in, "angle") * kDegToRad;
        break;
    case eTimeline_PlayAnimation: {
        const std::string clip = in.String("speedMode|clip|firedShot");
        event.animation = clip.empty() ? 0 : HashName(clip);
        break;
    }
    case eTimeline_FireFrom: event.firedShot = UIntRangeItem(in, "speedMode|clip|firedShot"); break;
    default: break;
    }
    return event;
}

} // namespace

void SetPatternShooter(GameObj* attendant, GameObj* owner)
{
    if (auto* pattern = attendant->GetComponent<BulletHellController>())
        pattern->SetShooter(owner);
}

BulletHellController::BulletHellController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys BulletHellController::s_Keys("BulletHellController", {
                                                                       LuaKey::ListOf("createShots", kShot),
                                                                       LuaKey::ListOf("timeline", kEvent),
                                                                   });

bool BulletHellController::Load(lua_State* L)
{
    const LuaKeyReader in(L, s_Keys, GetOwner()->GetPrototypeName());
    // An item that is no list still holds its place: the timeline names shots by place.
    in.ForEach("createShots", [&](const LuaKeyReader& item, size_t) { m_Shots.push_back(ReadShot(item)); });
    bool warned = false;
    in.ForEach("timeline", [&](const LuaKeyReader& item, size_t index) {
        TimelineEvent event = ReadEvent(item);
        const bool shotKnown = event.shot < m_Shots.size();
        const bool firedKnown = event.type != eTimeline_FireFrom || event.firedShot < m_Shots.size();
        if (shotKnown)
            event.time += m_Shots[event.shot].baseTime;
        if (!(shotKnown && firedKnown)) {
            // Kept (it still counts in cancelling) but it never acts: the index has no shot.
            if (!warned)
                LOG_ERROR << "BulletHellController of \"" << GetOwner()->GetPrototypeName() << "\": timeline entry "
                          << index + 1 << " names shot " << (shotKnown ? event.firedShot : event.shot) << " of "
                          << m_Shots.size() << "; such entries are skipped.";
            warned = true;
        } else if (event.type == eTimeline_FireFrom) {
            m_Shots[event.firedShot].baseTime += event.time;
        }
        m_Timeline.push_back(event);
    });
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
