// The director of one visit to a stage, on the stage's root (QuestController).
#include "Components/Flow/QuestController.h"

#include <cmath>

#include <lua.hpp>

#include "Components/Core/Camera2D.h"
#include "Components/Flow/ObjectiveController.h"
#include "Components/Flow/QuestPlacement.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/AppControl.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/GameSettings.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey QuestController::s_Class("QuestController");

namespace {

// The home quest's key; every leave from a quest stage targets it, and StateLeave and
// StageNotBuilt fall back to it when a target names no quest.
const NameId kHome = HashName("vididezare");
const char* const kTitleStage = "stage_TitleScene";
// ExitGame is only a next-target value: StateLeave quits the app for it instead of requesting a
// stage. StartQuest and CloseWindow are matched against the first value of a MsgUIResult.
const NameId kExitGame = HashName("ExitGame");
const NameId kStartQuest = HashName("StartQuest");
const NameId kCloseWindow = HashName("CloseWindow");
const NameId kChannelImmediate = HashName("ImmediateLisvet");
const NameId kChannelHomeBase = HashName("HomeBaseLisvet");

// Used for both the fade-in and the fade-out; the music fade-out in StateLeave takes the same
// time, so sound and picture end together.
constexpr float kFadeSeconds = 0.5f;
constexpr Color kOpaqueBlack{0, 0, 0, 255};
constexpr Color kClearBlack{0, 0, 0, 0};

// Does nothing without a fader, so the visit still runs its steps on a stage that has none.
void StartFade(uint16_t mode, Color color, float duration)
{
    if (g_pScreenFader)
        g_pScreenFader->Start(mode, 0, color, duration);
}

// Idle and Held both count as settled, so a state waiting on this moves on once a fade ends, and
// at once when there is no fader.
bool FaderFading()
{
    return g_pScreenFader && g_pScreenFader->m_nMode != eScreenFade_Idle && g_pScreenFader->m_nMode != eScreenFade_Held;
}

// One group of lines, drawn at random, queued in order on the channel.
void QueueRandomGroup(const std::vector<std::vector<std::string>>& groups, NameId channel)
{
    if (groups.empty())
        return;
    // The group is RandomNext() modulo the group count; with 3 groups a draw of 7 picks group 1.
    // An empty group queues nothing.
    const auto& lines = groups[RandomNext() % groups.size()];
    for (const std::string& line : lines)
        g_TalkChannelQueue.PushBack(channel, line);
}

} // namespace

QuestController::QuestController(GameObj* owner) : QuestView(owner, s_Class) {}

const LuaKeys QuestController::s_Keys{
    "QuestController",
    {
        LuaKey::Point<&QuestController::SetInitPlayerPos>("initPlayerPos"),
    },
};

bool QuestController::Load(lua_State* L)
{
    // ReadKeys calls SetInitPlayerPos only when "initPlayerPos" is present; otherwise
    // ChoosePlayerPosition falls back to a random spot. Loading never fails.
    ReadKeys(L, s_Keys);
    return true;
}

bool QuestController::Attach()
{
    g_CameraRegistry.Clear();
    return true;
}

QuestController* FindRootQuestController()
{
    // Null when there is no scene manager, no root, or the root has no QuestController.
    GameObj* root = g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr;
    return root ? root->GetComponent<QuestController>() : nullptr;
}

bool QuestController::IsKindOf(TypeKey key) const { return key == s_Class.Key || QuestView::IsKindOf(key); }

Vec2 QuestController::ChoosePlayerPosition() const
{
    if (m_bHasInitPlayerPos)
        return m_vInitPlayerPos;
    // Without a quest the area count passed is 0.
    return QuestPlacement::RandomPlayerPosition(m_pQuest ? m_pQuest->m_nAreaCount : 0);
}

void QuestController::Start()
{
    g_PlayStatistics.Reset();
    m_pQuest = g_pQuestTable ? g_pQuestTable->m_pCurrentQuest : nullptr;
    QuestMenus::ListenToPanels(GetOwner());
    // This may be null, for example on the home stage; StatePlay then reaches success only through
    // a chosen next target.
    m_pObjective = GetOwner()->GetComponent(ObjectiveController::s_Class.Key);
    // Only the stage's own director places: one on a placed object would place again at every
    // start, without end when the player carries one.
    if (!g_pSceneManager || g_pSceneManager->GetRoot() != GetOwner()) {
        LOG_ERROR << "QuestController of \"" << GetOwner()->GetPrototypeName()
                  << "\" is not on the stage's root; it places nothing.";
        return;
    }
    if (!m_pQuest) {
        LOG_ERROR << "QuestController of \"" << GetOwner()->GetPrototypeName()
                  << "\": no current quest; nothing is placed.";
        return;
    }
    m_bHome = m_pQuest->m_nKey == HashName("vididezare");
    if (m_bHome) {
        QuestPlacement::RefreshPlacedStats(GetOwner());
        QuestPlacement::PlaceCast(GetOwner(), {kHomePlacementX, kHomePlacementY});
        if (GetAppSettings() && GetAppSettings()->m_bAutoSave)
            Save();
    } else {
        const int32_t clears = static_cast<int32_t>(g_PlayerSaveData.GetQuestClearCount(m_pQuest->m_nKey));
        // The quest level stays one below the statistics level. With initial level 3 and 2 clears,
        // m_nQuestLevel is 4 and the statistics show 5. The count is fetched before PlaceCast, so
        // the characters it places read the new level.
        m_nQuestLevel = m_pQuest->m_nInitialLevel + clears - 1;
        g_PlayStatistics.m_nLevel = m_pQuest->m_nInitialLevel + clears;
        QuestPlacement::RefreshPlacedStats(GetOwner());
        QuestPlacement::PlaceCast(GetOwner(), ChoosePlayerPosition());
    }
    m_nOutcome = 0;
    // Turns on all 31 low bits of the talk mask. The time scale is reset to 1 in case the last
    // stage left it changed.
    g_nTalkEnableMask = 0x7FFFFFFF;
    SetAppTimeScale(1.0f);
}

void QuestController::Update()
{
    const float dt = GetAppDeltaTime();
    // A non-negative result switches state. Step and timer then go back to 0, so every state
    // starts at its step 0.
    const int32_t next = RunState(dt);
    if (next >= 0) {
        m_nState = next;
        m_nStep = 0;
        m_fStateTimer = 0.0f;
    }
    // The player object is cleared when the player goes; its actor goes with it.
    if (!m_pPlayerObj)
        m_pPlayerActor = nullptr;
    if (m_pPlayerActor) {
        const Vec2 at = WorldPosition(m_pPlayerObj);
        // Only horizontal movement counts, as an absolute difference each frame: going from x 100
        // to 90 and then to 110 adds 10 + 20 = 30.
        g_PlayStatistics.m_fDistanceX += std::fabs(m_vLastPlayerPos.x - at.x);
        m_vLastPlayerPos = at;
    }
    g_PlayStatistics.m_fPlayTime += dt;
}

int32_t QuestController::RunState(float dt)
{
    // Without a quest no state runs, and the visit stays in eQuest_Start.
    if (!m_pQuest)
        return -1;
    switch (m_nState) {
    case eQuest_Start: return StateStart();
    case eQuest_Play: return StatePlay(dt);
    case eQuest_Clear: return StateClear();
    case eQuest_Leave: return StateLeave();
    default: return -1;
    }
}

int32_t QuestController::StateStart()
{
    // Step 0 holds the screen black at once. Step 1 binds the player's actor, fills the status
    // bar, marks the quest seen and starts the fade-in. Later steps wait for the fade, then enter
    // play. The step advances only on frames that do not return a state.
    if (m_nStep == 0) {
        StartFade(eScreenFade_Held, kOpaqueBlack, 0.0f);
    } else if (m_nStep == 1) {
        m_StatusFeed.FindBar();
        m_pPlayerActor = m_pPlayerObj ? m_pPlayerObj->GetActorController() : nullptr;
        if (!m_pPlayerActor)
            LOG_ERROR << "QuestController of \"" << GetOwner()->GetPrototypeName()
                      << "\": no player actor; the visit runs without one.";
        if (m_pPlayerActor)
            m_vLastPlayerPos = WorldPosition(m_pPlayerObj);
        // Called even when the actor is null.
        m_StatusFeed.Copy(m_pPlayerActor, true);
        if (!m_bHome)
            g_PlayerSaveData.MarkQuestSeen(m_pQuest->m_nKey);
        StartFade(eScreenFade_FadeIn, kOpaqueBlack, kFadeSeconds);
    } else if (!FaderFading()) {
        return eQuest_Play;
    }
    ++m_nStep;
    return -1;
}

void QuestController::Save()
{
    // The log alone would leave the screen as after a real save: quitting would lose the
    // progress without the player knowing.
    if (!g_PlayerSaveData.Write("QMSave.sav"))
        m_bSaveUntold = true;
}

int32_t QuestController::StatePlay(float dt)
{
    // While a save failure is untold, opening its panel is retried every play frame until it
    // succeeds.
    if (m_bSaveUntold && QuestMenus::OpenSaveFailed())
        m_bSaveUntold = false;
    QuestMenus::OpenFromPad(m_bHome);
    m_StatusFeed.Copy(m_pPlayerActor, false);
    switch (m_nStep) {
    case 0:
        // Step 0 runs once per visit, so the start-up lines are queued a single time.
        QueueRandomGroup(m_pQuest->m_StartUpMessages, kChannelImmediate);
        ++m_nStep;
        return -1;
    case 1: {
        const auto* objective = static_cast<const ObjectiveController*>(m_pObjective);
        // Success is tested first, so a frame with both the last target's fall and the player's
        // death counts as success. On home, any next target set by "StartQuest" counts as success.
        // Death is taken only while no outcome is set. A give-up from OnResult also advances,
        // because the outcome is no longer None.
        if ((objective && objective->m_bComplete) || (m_bHome && m_nNextTarget != 0)) {
            m_nOutcome = eOutcome_Success;
            SetAppTimeScale(1.0f);
        } else if (m_nOutcome == eOutcome_None && m_pPlayerObj && !m_pPlayerObj->IsActive()) {
            TalkOnDead();
            m_nOutcome = eOutcome_Dead;
        }
        if (m_nOutcome != eOutcome_None)
            ++m_nStep;
        return -1;
    }
    case 2:
        // A quest's success goes to the report with home as the next target. Home's success leaves
        // for the chosen quest. A death waits out kDeathLeaveDelay at step 3. Anything else, a
        // give-up, goes home at once.
        if (m_nOutcome == eOutcome_Success && !m_bHome) {
            QueueRandomGroup(m_pQuest->m_ClearImpressions, kChannelHomeBase);
            m_nNextTarget = kHome;
            return eQuest_Clear;
        }
        if (m_nOutcome == eOutcome_Success)
            return eQuest_Leave;
        if (m_nOutcome == eOutcome_Dead) {
            m_fStateTimer = 0.0f;
            m_nStep = 3;
            return -1;
        }
        m_nNextTarget = kHome;
        return eQuest_Leave;
    default:
        // Counts from the death. For example, 2.2 seconds at 60 frames a second is about 132
        // frames before the leave.
        m_fStateTimer += dt;
        if (m_fStateTimer >= kDeathLeaveDelay) {
            m_nNextTarget = kHome;
            return eQuest_Leave;
        }
        return -1;
    }
}

int32_t QuestController::StateClear()
{
    if (m_nStep == 0) {
        // A report that does not open is logged. The next step then finds no report up and grants
        // the rewards at once.
        if (!QuestMenus::OpenReport())
            LOG_ERROR << "QuestController of \"" << GetOwner()->GetPrototypeName()
                      << "\": the panel \"ui_report\" did not open; the quest clears without it.";
    } else if (m_nStep == 1) {
        if (QuestMenus::ReportUp())
            return -1;
        ConditionContext context;
        context.m_pObject = GetOwner();
        context.m_pQuest = this;
        // Rewards are granted before the clear is counted, and the context hands the grant this
        // controller and the stage's root.
        g_PlayerSaveData.GrantRewards(m_pQuest->m_Rewards, context);
        g_PlayerSaveData.CountQuestClear(m_pQuest->m_nKey);
    } else {
        return eQuest_Leave;
    }
    ++m_nStep;
    return -1;
}

int32_t QuestController::StateLeave()
{
    if (m_nStep == 0) {
        StartFade(eScreenFade_FadeOut, kClearBlack, kFadeSeconds);
        if (g_pSoundManager)
            g_pSoundManager->FadeOutBgm(kFadeSeconds);
        // The next stage's textures are decoded while the screen fades.
        const QuestRecord* next =
            m_nNextTarget != kExitGame && g_pQuestTable ? g_pQuestTable->Find(m_nNextTarget) : nullptr;
        if (next && g_pSceneManager)
            g_pSceneManager->PrepareStage(next->m_StageName);
    } else if (m_nStep == 1) {
        if (FaderFading())
            return -1;
        // Once the fade-out ends, the screen is held black so the stage switch shows no frame of
        // the old stage.
        StartFade(eScreenFade_Held, kOpaqueBlack, 0.0f);
    } else if (m_nStep == 2) {
        // On home the talk channel passed is 0; on a quest stage the immediate channel is cleared.
        g_TalkChannelQueue.Clear(m_bHome ? 0 : kChannelImmediate);
        if (m_nNextTarget == kExitGame) {
            QuitApp();
        } else {
            // Restores the full update mask; the Exit panel had set the leave mask.
            if (g_pSceneManager)
                g_pSceneManager->m_nUpdateMask = kFullUpdateMask;
            QuestRecord* next = g_pQuestTable ? g_pQuestTable->Find(m_nNextTarget) : nullptr;
            if (!next) {
                LOG_ERROR << "QuestController of \"" << GetOwner()->GetPrototypeName() << "\": the next target "
                          << m_nNextTarget << " names no quest; going home (\"vididezare\").";
                // If home is missing too, no stage is requested and the visit waits at the last
                // step.
                next = g_pQuestTable ? g_pQuestTable->Find(kHome) : nullptr;
            }
            if (next) {
                // g_pQuestTable is non-null here, since next came from it.
                g_pQuestTable->m_pCurrentQuest = next;
                if (g_pSceneManager)
                    g_pSceneManager->RequestStage(next->m_StageName);
            }
        }
    } else {
        // Step 3 and later only wait for the requested stage to replace this one.
        return -1;
    }
    ++m_nStep;
    return -1;
}

void QuestController::StageNotBuilt(const std::string& stage)
{
    QuestRecord* home = g_pQuestTable ? g_pQuestTable->Find(kHome) : nullptr;
    // Requesting home after home itself failed would only fail again, so home, the title, or a
    // missing home or scene manager end with the error alone.
    if (!home || !g_pSceneManager || stage == home->m_StageName || stage == kTitleStage) {
        LOG_ERROR << "The stage \"" << stage << "\" could not be built; the scene is empty.";
        return;
    }
    LOG_ERROR << "The stage \"" << stage << "\" could not be built; going home (\"vididezare\").";
    g_pQuestTable->m_pCurrentQuest = home;
    g_pSceneManager->m_nUpdateMask = kFullUpdateMask;
    g_pSceneManager->RequestStage(home->m_StageName);
}

void QuestController::OnMessage(IMessage* message)
{
    // Messages of any other type are ignored.
    if (message->GetTypeId() == MsgUIResult::s_Class.Key)
        OnResult(*static_cast<const MsgUIResult*>(message));
    else if (message->GetTypeId() == MsgUIEvent::s_Class.Key)
        OnPanelEvent(*static_cast<const MsgUIEvent*>(message));
}

void QuestController::OnResult(const MsgUIResult& result)
{
    // A result needs at least a name hash and a value.
    if (result.m_Values.size() < 2)
        return;
    const NameId name = static_cast<NameId>(result.m_Values[0]);
    const int32_t value = result.m_Values[1];
    if (name == kStartQuest) {
        // The value is stored as a quest key. On home, any nonzero key ends play in StatePlay and
        // becomes the stage StateLeave requests.
        m_nNextTarget = static_cast<uint32_t>(value);
        return;
    }
    // Only a CloseWindow result with value 1 from a known origin acts.
    if (name != kCloseWindow || value != 1 || !result.m_pOrigin)
        return;
    const QuestPanel panel = QuestMenus::PanelOf(result.m_pOrigin->GetTag());
    if (panel == eQuestPanel_GiveUp) {
        m_nOutcome = eOutcome_GiveUp;
    } else if (panel == eQuestPanel_Save || panel == eQuestPanel_SaveFailed) {
        // Both panels save, so a second failure sets m_bSaveUntold again and the failure panel
        // reopens in play.
        Save();
    } else if (panel == eQuestPanel_Exit) {
        // On home this nonzero target also ends play, and StateLeave then quits.
        m_nNextTarget = kExitGame;
        if (g_pSceneManager)
            g_pSceneManager->m_nUpdateMask = kLeaveUpdateMask;
    }
}

void QuestController::OnPanelEvent(const MsgUIEvent& event)
{
    // Only Open and Close events from panels the menus know are handled.
    if ((event.m_eKind != eUIEvent_Open && event.m_eKind != eUIEvent_Close) || !event.m_pOrigin)
        return;
    const QuestPanel panel = QuestMenus::PanelOf(event.m_pOrigin->GetTag());
    if (panel == eQuestPanel_Other)
        return;
    if (event.m_eKind == eUIEvent_Open) {
        // Opening any known panel pauses the stage; the matching close resumes it.
        m_Menus.Pause();
        return;
    }
    m_Menus.Resume();
    // After the upgrade panel closes on home, the stats are recomputed, health is set to the new
    // maximum, and the status bar is refilled in full.
    if (panel == eQuestPanel_Upgrade && m_bHome && m_pPlayerActor && m_pPlayerObj) {
        if (StatusParameter* status = m_pPlayerActor->m_pStatus) {
            status->Refresh();
            if (HealthController* health = m_pPlayerActor->m_pHealth)
                health->m_nHealth = health->m_nMaxHealth = status->m_nHealth;
        }
        m_StatusFeed.Copy(m_pPlayerActor, true);
    } else if (panel == eQuestPanel_QuestSelect && m_nNextTarget != 0) {
        // Closing quest select after a quest was chosen keeps the menus held while the stage
        // leaves.
        m_Menus.HoldForLeave();
    }
}
