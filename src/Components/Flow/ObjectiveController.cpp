// The director of a quest stage, beside its QuestController on the stage's root (ObjectiveController).
#include "Components/Flow/ObjectiveController.h"

#include <algorithm>
#include <cmath>

#include "Components/Core/Renderer.h"
#include "Components/Flow/QuestController.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/EffectController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/ItemController.h"
#include "Components/Game/StrangerController.h"
#include "Components/Game/TalkChannel.h"
#include "Components/UI/UIHud.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"

const ClassKey ObjectiveController::s_Class("ObjectiveController");

// These are twenty offsets from the player, in mirrored left and right pairs, in rows at y 334,
// 462, 590 and 718 with fewer columns in the lower rows. ChooseSpawnPoints shuffles a copy, so one
// call never gives the same point twice.
const Vec2 kSpawnOffsets[kSpawnPointCount] = {
    {544, 334},  {-544, 334}, {672, 334},  {-672, 334}, {800, 334},  {-800, 334}, {928, 334},
    {-928, 334}, {544, 462},  {-544, 462}, {672, 462},  {-672, 462}, {800, 462},  {-800, 462},
    {544, 590},  {-544, 590}, {672, 590},  {-672, 590}, {544, 718},  {-544, 718},
};

// This is the effect made at the last target's fall. StateComplete waits while it runs.
const char* const kLastTargetEffect = "gameobj_effect_dead_with_flower4";

namespace {

EnemyController* EnemyOf(GameObj* object) { return object ? object->GetComponent<EnemyController>() : nullptr; }

// This is true only for an object whose EnemyController has the Despawned flag. The upkeep methods
// remove such objects without counting a defeat or giving rewards.
bool Despawned(GameObj* object)
{
    const EnemyController* enemy = EnemyOf(object);
    return enemy && (enemy->m_nFlags & eEnemyFlag_Despawned) != 0;
}

// A negative id, such as the -1 that stands for "none", or the lack of a message manager gives
// null.
GameObj* Lookup(const GameObj* owner, int32_t id)
{
    const MessageManager* messages = owner->GetMessageManager();
    return messages && id >= 0 ? messages->FindObject(id) : nullptr;
}

} // namespace

ObjectiveController::ObjectiveController(GameObj* owner) : DirectorIntensity(owner, s_Class) {}

// Times in seconds. A state whose time is 0 or below ends in the frame it begins; a spawn
// interval of 0 or below stops spawning (the tick keeps a remainder, so a tiny one spawns once a
// frame); a hunt count of 0 never remarks on defeats.
const LuaKeys ObjectiveController::s_Keys{
    "ObjectiveController",
    {
        LuaKey::Number<&ObjectiveController::m_fRelaxTimeMin>("relaxTimeMin"),
        LuaKey::Number<&ObjectiveController::m_fRelaxTimeMax>("relaxTimeMax"),
        LuaKey::Number<&ObjectiveController::m_fSustainPeakTimeMin>("sustainPeakTimeMin"),
        LuaKey::Number<&ObjectiveController::m_fSustainPeakTimeMax>("sustainPeakTimeMax"),
        LuaKey::Number<&ObjectiveController::m_fBuildUpSpawnFrequency>("buildUpSpawnFrequency"),
        LuaKey::Number<&ObjectiveController::m_fSustainPeakSpawnFrequency>("sustainPeakSpawnFrequency"),
        LuaKey::Number<&ObjectiveController::m_fPeakFadeSpawnFrequency>("peakFadeSpawnFrequency"),
        LuaKey::Number<&ObjectiveController::m_fRelaxSpawnFrequency>("relaxSpawnFrequency"),
        LuaKey::Number<&ObjectiveController::m_fIntensityMax>("intensityMax"),
        LuaKey::Number<&ObjectiveController::m_fIntensityDecaySpeed>("intensityDecaySpeed"),
        LuaKey::Number<&ObjectiveController::m_fEnemyThreat>("enemyThreat"),
        LuaKey::Byte<&ObjectiveController::m_nNoticeHuntCount>("noticeHuntCount"),
    },
};

bool ObjectiveController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// The kinds hold pointers into the current quest's objectives, so they are dropped when the
// component detaches.
void ObjectiveController::Detach() { m_Kinds.clear(); }

bool ObjectiveController::IsKindOf(TypeKey key) const { return key == s_Class.Key || DirectorIntensity::IsKindOf(key); }

// The quest may be null. Init then sets up no targets, and TickSpawn never spawns.
void ObjectiveController::Start()
{
    m_pQuest = g_pQuestTable ? g_pQuestTable->m_pCurrentQuest : nullptr;
    m_nState = eDirector_Init;
    m_nStep = 0;
    m_fStateTimer = 0.0f;
    m_fSpawnAccumulator = 0.0f;
    m_fElapsed = 0.0f;
    m_fIntensity = 0.0f;
}

// Example: intensity 3, floor 2, max 10 and amount -5 give max(-2, 2) = 2. With a floor of 12, the
// result is capped at 10.
void ObjectiveController::AddIntensity(float amount)
{
    // The floor may pass the ceiling (a floor of max health lost); the ceiling wins.
    m_fIntensity = std::min(std::max(m_fIntensity + amount, m_fIntensityFloor), m_fIntensityMax);
}

void ObjectiveController::Update()
{
    // The order is the state machine first, then decay, elapsed time, timed spawns, the stranger,
    // the three upkeeps, and finally the completion check.
    const float dt = GetAppDeltaTime();
    const int32_t next = RunState(dt);
    // A negative result means the state stays. A new state resets its step and timer, so its
    // step-0 setup runs in the next frame.
    if (next >= 0) {
        m_nState = next;
        m_nStep = 0;
        m_fStateTimer = 0.0f;
    }
    // Intensity decays only while no tracked mob is visible. Example: a decay of 2 per second at
    // dt 0.5 removes 1, and the floor still holds.
    if (!AnyMobOnScreen())
        AddIntensity(-m_fIntensityDecaySpeed * dt);
    m_fElapsed += dt;
    SpawnTimedObjectives();
    StrangerArrival();
    MobUpkeep();
    StrangerUpkeep();
    // TargetUpkeep reports the last target's fall. The state check keeps Complete from running
    // twice.
    if (TargetUpkeep() && m_nState != eDirector_Complete)
        Complete();
}

int32_t ObjectiveController::RunState(float dt)
{
    switch (m_nState) {
    case eDirector_Init: return StateInit();
    case eDirector_BuildUp: return StateBuildUp(dt);
    case eDirector_SustainPeak: return StateSustainPeak(dt);
    case eDirector_PeakFade: return StatePeakFade(dt);
    case eDirector_Relax: return StateRelax(dt);
    case eDirector_Complete: return StateComplete();
    default: return -1;
    }
}

ObjectiveKind* ObjectiveController::FindKind(NameId icon)
{
    for (ObjectiveKind& kind : m_Kinds)
        if (kind.icon == icon)
            return &kind;
    return nullptr;
}

int32_t ObjectiveController::StateInit()
{
    // Init returns -1 every frame until the HUD's quest-target display exists, so no targets are
    // set up before it can show them.
    if (!m_pQuestTarget) {
        const UIFrameHud* hud = FindHud();
        m_pQuestTarget = hud ? hud->m_pQuestTarget : nullptr;
        if (!m_pQuestTarget)
            return -1;
    }
    m_Kinds.clear();
    m_nTargetsLeft = 0;
    if (m_pQuest) {
        // Objectives that share an icon merge into one kind. For example, counts 2 and 3 give 5
        // remaining, and each objective keeps its own random spawn time. The kind's "first"
        // pointer stays on the first objective with that icon, and that objective's name is
        // spawned for all of them.
        for (const QuestObjective& objective : m_pQuest->m_EnemyList.m_Objectives) {
            ObjectiveKind* kind = FindKind(objective.m_nIcon);
            if (!kind) {
                m_Kinds.push_back({objective.m_nIcon, 0, &objective, {}});
                kind = &m_Kinds.back();
            }
            kind->remaining += objective.m_nCount;
            kind->times.push_back({RandomFloat(objective.m_fTimeFrom, objective.m_fTimeTo), objective.m_nCount, false});
        }
        for (const ObjectiveKind& kind : m_Kinds) {
            m_pQuestTarget->AddTarget(kind.icon);
            m_pQuestTarget->SetCount(kind.icon, kind.remaining);
            m_nTargetsLeft += kind.remaining;
        }
        const QuestEnemyList& list = m_pQuest->m_EnemyList;
        m_fStrangerTime = RandomFloat(list.m_fStrangerTimeFrom, list.m_fStrangerTimeTo);
        // RandomNext() % 100 falls in 0 to 99. The stranger stays away when that value is at least
        // the rate: a rate of 30 lets it come for 30 of the 100 values. A quest without a stranger
        // name never has one.
        const bool stays = static_cast<int64_t>(RandomNext() % 100) >= list.m_nStrangerRate;
        m_bStrangerDone = stays || list.m_StrangerName.empty();
    }
    // Init always moves on to Relax, even when there is no quest.
    return eDirector_Relax;
}

// An interval of 0 or below stops spawning and clears the leftover time. Otherwise the leftover
// carries over modulo the new interval: 2.5 seconds with a new interval of 1 keeps 0.5.
void ObjectiveController::SetSpawnInterval(float interval)
{
    m_fSpawnInterval = interval;
    if (interval <= 0.0f) {
        m_fSpawnAccumulator = 0.0f;
        return;
    }
    // A remainder, not a loop: subtracting an interval far below the time left changes nothing.
    m_fSpawnAccumulator = std::fmod(m_fSpawnAccumulator, interval);
}

// The interval is set once, at step 0. Each successful spawn raises m_nLiveSpawnCount, which
// PeakFade later waits to drain.
int32_t ObjectiveController::StateBuildUp(float dt)
{
    if (m_nStep == 0) {
        SetSpawnInterval(m_fBuildUpSpawnFrequency);
        ++m_nStep;
    }
    if (m_fIntensity >= m_fIntensityMax)
        return eDirector_SustainPeak;
    // The intensity check comes before the spawn, so the frame that reaches max spawns nothing
    // more.
    if (TickSpawn(dt))
        ++m_nLiveSpawnCount;
    return -1;
}

int32_t ObjectiveController::StateSustainPeak(float dt)
{
    if (m_nStep == 0) {
        SetSpawnInterval(m_fSustainPeakSpawnFrequency);
        m_fSustainTime = RandomFloat(m_fSustainPeakTimeMin, m_fSustainPeakTimeMax);
        ++m_nStep;
    }
    // The length of the peak is drawn once per entry. A length of 0 or below ends the peak in its
    // first frame.
    m_fStateTimer += dt;
    if (m_fStateTimer >= m_fSustainTime)
        return eDirector_PeakFade;
    if (TickSpawn(dt))
        ++m_nLiveSpawnCount;
    return -1;
}

int32_t ObjectiveController::StatePeakFade(float dt)
{
    // PeakFade sets no interval of its own, so it keeps the SustainPeak interval. Defeats lower
    // m_nLiveSpawnCount in MobUpkeep. Mobs that vanish or despawn leave the list without lowering
    // it, and the spawn below replaces them.
    if (m_fIntensity <= m_fIntensityFloor && m_nLiveSpawnCount <= 0)
        return eDirector_Relax;
    // One attempt a frame: a loop here would never end while no spawn can be made.
    if (static_cast<int32_t>(m_Mobs.size()) < m_nLiveSpawnCount)
        TickSpawn(dt);
    return -1;
}

int32_t ObjectiveController::StateRelax(float dt)
{
    if (m_nStep == 0) {
        SetSpawnInterval(m_fRelaxSpawnFrequency);
        m_fRelaxTime = RandomFloat(m_fRelaxTimeMin, m_fRelaxTimeMax);
        ++m_nStep;
    }
    m_fStateTimer += dt;
    if (m_fStateTimer >= m_fRelaxTime)
        return eDirector_BuildUp;
    // Relax spawns only while intensity above the floor is at most half of max. With max 10 and
    // floor 2, intensity 6 (4 above) spawns and 8 (6 above) does not. These spawns do not raise
    // the live count.
    if (m_fIntensity - m_fIntensityFloor <= m_fIntensityMax * 0.5f)
        TickSpawn(dt);
    return -1;
}

int32_t ObjectiveController::StateComplete()
{
    // After completion, this state only ever returns -1, so the director stays in Complete.
    if (m_bComplete)
        return -1;
    // The flower removes itself when it ends: one gone, on its way out or never made has ended.
    GameObj* effect = Lookup(GetOwner(), m_nLastEffectId);
    // The wait lasts only while the effect exists, is not pending removal, and has an active
    // EffectController. An effect without that controller counts as ended.
    if (effect && !(effect->GetFlags() & eGameObjFlag_PendingRemoval)) {
        const auto* controller = effect->GetComponent<EffectController>();
        if (controller && controller->m_bActive)
            return -1;
    }
    m_bComplete = true;
    return -1;
}

std::vector<Vec2> ObjectiveController::ChooseSpawnPoints(int32_t n)
{
    std::vector<Vec2> points;
    const QuestController* quest = FindRootQuestController();
    GameObj* player = quest ? quest->m_pPlayerObj : nullptr;
    // An empty result means no player or actor yet, or n of 0 or below. Callers treat this as "try
    // again later".
    if (!player || !player->GetActorController() || n <= 0)
        return points;
    Vec2 offsets[kSpawnPointCount];
    std::copy(std::begin(kSpawnOffsets), std::end(kSpawnOffsets), offsets);
    // This is a Fisher-Yates shuffle of the copy. The first min(n, count) offsets are then placed
    // around the player's world position.
    for (int32_t i = kSpawnPointCount - 1; i > 0; --i)
        std::swap(offsets[i], offsets[RandomNext() % static_cast<uint32_t>(i + 1)]);
    const Vec2 at = WorldPosition(player);
    const int32_t count = std::min(n, kSpawnPointCount);
    for (int32_t i = 0; i < count; ++i)
        points.push_back({at.x + offsets[i].x, at.y + offsets[i].y});
    return points;
}

// The role appears only in the log lines. An object without an actor is removed at once, so every
// object returned has an actor, and the upkeep code relies on that.
GameObj* ObjectiveController::SpawnEnemy(const std::string& name, const Vec2& at, bool keepOffscreen, const char* role)
{
    if (!g_pSceneManager)
        return nullptr;
    GameObj* object = g_pSceneManager->Spawn(name, GetOwner(), at.x, at.y);
    if (!object) {
        LOG_ERROR << "ObjectiveController of \"" << GetOwner()->GetPrototypeName() << "\": the " << role << " \""
                  << name << "\" cannot be made; skipped.";
        return nullptr;
    }
    if (!object->GetActorController()) {
        LOG_ERROR << "ObjectiveController of \"" << GetOwner()->GetPrototypeName() << "\": the " << role << " \""
                  << name << "\" has no actor; skipped.";
        Remove(object);
        return nullptr;
    }
    // Objective targets are spawned with keepOffscreen set, so their EnemyController gets the
    // KeepOffscreen flag. Mobs are not.
    if (keepOffscreen)
        if (EnemyController* enemy = EnemyOf(object))
            enemy->m_nFlags |= eEnemyFlag_KeepOffscreen;
    return object;
}

// Example: interval 2, leftover 1.5, dt 0.7 gives 2.2, one attempt, and 0.2 carried over. That
// time is used up even if the spawn below fails.
bool ObjectiveController::TickSpawn(float dt)
{
    if (m_fSpawnInterval <= 0.0f)
        return false;
    m_fSpawnAccumulator += dt;
    if (m_fSpawnAccumulator < m_fSpawnInterval)
        return false;
    // One spawn a frame at most, however many intervals passed.
    m_fSpawnAccumulator = std::fmod(m_fSpawnAccumulator, m_fSpawnInterval);
    if (!m_pQuest || m_pQuest->m_EnemyList.m_Mobs.empty())
        return false;
    const std::vector<QuestMob>& mobs = m_pQuest->m_EnemyList.m_Mobs;
    std::vector<int32_t> rates;
    rates.reserve(mobs.size());
    for (const QuestMob& mob : mobs)
        rates.push_back(mob.m_nRate);
    // The mob is chosen by the weights in m_nRate. A negative pick means none could be chosen, and
    // the frame spawns nothing.
    const int32_t pick = PickWeighted(rates, RandomNext());
    if (pick < 0)
        return false;
    const std::vector<Vec2> points = ChooseSpawnPoints(1);
    if (points.empty())
        return false;
    GameObj* mob = SpawnEnemy(mobs[static_cast<size_t>(pick)].m_Name, points[0], false, "mob");
    if (!mob)
        return false;
    m_Mobs.push_back(mob->GetId());
    // Each mob raises intensity by the threat. A defeat lowers it by the same amount in MobUpkeep.
    AddIntensity(m_fEnemyThreat);
    return true;
}

bool ObjectiveController::AnyMobOnScreen() const
{
    for (int32_t id : m_Mobs) {
        const GameObj* mob = Lookup(GetOwner(), id);
        // A mob counts as on screen only when it is active and has a renderer with the Visible
        // flag.
        if (mob && mob->IsActive() && mob->GetRenderer() && mob->GetRenderer()->HasFlags(eComponentFlag_Visible))
            return true;
    }
    return false;
}

void ObjectiveController::SpawnTimedObjectives()
{
    for (ObjectiveKind& kind : m_Kinds)
        for (ObjectiveSpawnTime& time : kind.times) {
            // Each timed entry fires once, when the elapsed time has reached its time. Without a
            // player it is not marked done and is tried again each frame.
            if (time.done || time.time > m_fElapsed)
                continue;
            // Asking for more than the number of spawn points is clipped. For example, 25 asked
            // with 20 points makes at most 20, and DropUnmadeTargets takes the other 5 off the
            // count.
            if (time.count > kSpawnPointCount)
                LOG_ERROR << "ObjectiveController: the objective \"" << kind.first->m_Name << "\" asks for "
                          << time.count << " at once; " << kSpawnPointCount << " are made.";
            const std::vector<Vec2> points = ChooseSpawnPoints(time.count);
            if (points.empty())
                continue; // no player to place them by yet: they wait
            int32_t made = 0;
            for (const Vec2& at : points)
                if (GameObj* target = SpawnEnemy(kind.first->m_Name, at, true, "objective target")) {
                    m_Targets.push_back({kind.icon, target->GetId()});
                    ++made;
                }
            time.done = true;
            // Only targets that exist can fall: the rest leave the count, or the quest could
            // never complete.
            if (made < time.count)
                DropUnmadeTargets(kind, time.count - made);
        }
}

// Both counts are kept at 0 or above, and the HUD row shows the reduced number.
void ObjectiveController::DropUnmadeTargets(ObjectiveKind& kind, int32_t missing)
{
    LOG_ERROR << "ObjectiveController: " << missing << " of the objective \"" << kind.first->m_Name
              << "\" could not be made; they are not counted.";
    kind.remaining = std::max(0, kind.remaining - missing);
    m_nTargetsLeft = std::max(0, m_nTargetsLeft - missing);
    if (m_pQuestTarget)
        m_pQuestTarget->SetCount(kind.icon, kind.remaining);
    // Nothing left standing: the stage completes as when the last target falls.
    if (m_nTargetsLeft == 0 && m_nState != eDirector_Complete)
        Complete();
}

void ObjectiveController::StrangerArrival()
{
    // The stranger comes once. Without a spawn point it is tried again next frame, but a failed
    // spawn still marks it done.
    if (m_bStrangerDone || !m_pQuest || m_fElapsed < m_fStrangerTime)
        return;
    const std::vector<Vec2> points = ChooseSpawnPoints(1);
    if (points.empty())
        return;
    if (GameObj* stranger = SpawnStranger(m_pQuest->m_EnemyList.m_StrangerName, GetOwner(), points[0].x, points[0].y))
        m_Strangers.push_back(stranger->GetId());
    m_bStrangerDone = true;
}

// Destruction is scheduled only for an object not yet pending removal. Setting the flag afterwards
// keeps a second call from scheduling it again.
void ObjectiveController::Remove(GameObj* object)
{
    if (!(object->GetFlags() & eGameObjFlag_PendingRemoval) && g_pSceneManager)
        g_pSceneManager->DestroyLater(object, 0.0f);
    object->Deactivate();
    object->SetFlags(eGameObjFlag_PendingRemoval);
}

// The result is -1 with no scene manager, an empty effect name, or a failed spawn.
int32_t ObjectiveController::SpawnDeadEffect(GameObj* object, const std::string& effect)
{
    if (!g_pSceneManager || effect.empty())
        return -1;
    const Vec2 at = WorldPosition(object);
    GameObj* made = g_pSceneManager->Spawn(effect, GetOwner(), at.x, at.y);
    return made ? made->GetId() : -1;
}

// The notice uses the total kill count, targets included. With noticeHuntCount 10, it speaks when
// a mob or stranger defeat brings the total to 10, 20 and so on.
void ObjectiveController::CountDefeat(GameObj* object, bool mobOrStranger)
{
    ++g_PlayStatistics.m_nKillCount;
    if (mobOrStranger) {
        ++g_PlayStatistics.m_nMobKillCount;
        if (m_nNoticeHuntCount != 0 && g_PlayStatistics.m_nKillCount % m_nNoticeHuntCount == 0)
            TalkOnAnyEnemyObliterate();
    }
    // A run counts consecutive defeats with the same hashed name: A, A, B gives runs of 2 and then
    // 1. The statistic keeps the longest run seen.
    const NameId name = HashName(object->GetObjectName());
    if (name == m_nLastDefeatedName) {
        ++m_nDefeatRun;
        g_PlayStatistics.m_nSameNameKillRun = std::max(g_PlayStatistics.m_nSameNameKillRun, m_nDefeatRun);
    } else {
        m_nDefeatRun = 1;
    }
    m_nLastDefeatedName = name;
}

// An id that no longer resolves is dropped silently. An inactive mob that was not despawned counts
// as defeated: intensity falls, the effect plays, rewards are given and the defeat is counted. A
// despawned mob is only removed, and its threat stays in the intensity.
void ObjectiveController::MobUpkeep()
{
    for (size_t i = 0; i < m_Mobs.size();) {
        GameObj* mob = Lookup(GetOwner(), m_Mobs[i]);
        if (!mob) {
            m_Mobs.erase(m_Mobs.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        if (mob->IsActive()) {
            ++i;
            continue;
        }
        if (!Despawned(mob)) {
            AddIntensity(-m_fEnemyThreat);
            m_nLiveSpawnCount = std::max(m_nLiveSpawnCount - 1, 0);
            SpawnDeadEffect(mob, mob->GetActorController()->m_strDeadEffect);
            if (EnemyController* enemy = EnemyOf(mob))
                enemy->GrantDefeatRewards();
            CountDefeat(mob, true);
        }
        Remove(mob);
        m_Mobs.erase(m_Mobs.begin() + static_cast<ptrdiff_t>(i));
    }
}

// A defeated stranger also sets a bit in the save data's flags. Whether it was defeated or
// despawned, a stranger that leaves before completion brings back the stage music over one second.
void ObjectiveController::StrangerUpkeep()
{
    for (size_t i = 0; i < m_Strangers.size();) {
        GameObj* stranger = Lookup(GetOwner(), m_Strangers[i]);
        if (!stranger) {
            m_Strangers.erase(m_Strangers.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        if (stranger->IsActive()) {
            ++i;
            continue;
        }
        if (!Despawned(stranger)) {
            SpawnDeadEffect(stranger, stranger->GetActorController()->m_strDeadEffect);
            if (EnemyController* enemy = EnemyOf(stranger))
                enemy->GrantDefeatRewards();
            g_PlayerSaveData.m_nFlagBits |= 0x100;
            CountDefeat(stranger, true);
        }
        const auto* visitor = stranger->GetComponent<StrangerController>();
        if (visitor && m_nState != eDirector_Complete)
            RestoreStageMusic(visitor->GetStageMusic(), 1.0f);
        Remove(stranger);
        m_Strangers.erase(m_Strangers.begin() + static_cast<ptrdiff_t>(i));
    }
}

// The entry is copied because it is erased from the list before the loop is done with it. A
// target's count drops once, when it turns inactive.
bool ObjectiveController::TargetUpkeep()
{
    bool lastFell = false;
    for (size_t i = 0; i < m_Targets.size();) {
        const LiveTarget entry = m_Targets[i];
        GameObj* target = Lookup(GetOwner(), entry.id);
        if (!target) {
            m_Targets.erase(m_Targets.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        const ActorController* actor = target->GetActorController();
        // Only the last remaining target is forced down when its health falls below 1, so the
        // stage can end even if the target's own code has not deactivated it.
        if (m_nTargetsLeft == 1 && actor->IsStarted() && actor->m_pHealth && actor->m_pHealth->m_nHealth < 1) {
            target->Deactivate();
            lastFell = true;
        }
        if (target->IsActive()) {
            ++i;
            continue;
        }
        ObjectiveKind* kind = FindKind(entry.icon);
        if (kind)
            --kind->remaining;
        --m_nTargetsLeft;
        // The last fall plays the fixed flower effect instead of the target's own, and its id is
        // kept for StateComplete. If that effect fails, the id is -1 and completion is not held
        // back.
        if (m_nTargetsLeft == 0) {
            // However it went, the last one down ends the stage.
            lastFell = true;
            m_nLastEffectId = SpawnDeadEffect(target, kLastTargetEffect);
            if (m_nLastEffectId < 0)
                LOG_ERROR << "ObjectiveController: no \"" << kLastTargetEffect
                          << "\" to mark the last target's fall; the stage completes at once.";
        } else {
            SpawnDeadEffect(target, actor->m_strDeadEffect);
        }
        if (EnemyController* enemy = EnemyOf(target))
            enemy->GrantDefeatRewards();
        if (m_pQuestTarget && kind)
            m_pQuestTarget->SetCount(entry.icon, kind->remaining);
        Remove(target);
        m_Targets.erase(m_Targets.begin() + static_cast<ptrdiff_t>(i));
        // Targets are counted with mobOrStranger false, so they never trigger the hunt notice but
        // do add to the kill and same-name statistics.
        CountDefeat(target, false);
    }
    return lastFell;
}

// This is reached from Update or from DropUnmadeTargets, and both check the state first. Game time
// slows to 0.35, the player's invincibility mask is pushed, talk is turned off with a mask of 0
// after the closing line, and the jingle plays while the music stops at once.
void ObjectiveController::Complete()
{
    m_nState = eDirector_Complete;
    m_nStep = 0;
    m_fStateTimer = 0.0f;
    SetAppTimeScale(0.35f);
    const QuestController* quest = FindRootQuestController();
    const ActorController* player = quest && quest->m_pPlayerObj ? quest->m_pPlayerObj->GetActorController() : nullptr;
    if (player && player->m_pInvincible)
        player->m_pInvincible->PushMask();
    TalkOnTargetObliterate();
    g_nTalkEnableMask = 0;
    if (g_pSoundManager) {
        g_pSoundManager->PlaySe(HashName("assets.v1/sounds/se/jingle_last_battle_end"), false);
        g_pSoundManager->FadeOutBgm(0.0f);
    }
}
