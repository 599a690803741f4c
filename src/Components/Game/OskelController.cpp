// A two-stage fight over two enemies of its own subtree (OskelController).
#include "Components/Game/OskelController.h"

#include <cmath>

#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Graphics/ScreenFader.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/PlayerSaveData.h"
#include "World/SceneManager.h"

const ClassKey OskelController::s_Class("OskelController");
// It reads nothing from its table.
const LuaKeys OskelController::s_Keys{
    "OskelController",
    {},
};

namespace {

// The cover is a soft pale lilac, not white: a full screen of white held for seconds blinds, in
// a dark cave most of all.
constexpr Color kWhiteClear{0xA8, 0xA0, 0xBC, 0};
// Both colours share the same tint and differ only in alpha. Fades out go to alpha 255 and fades
// in start from it, so each form swap happens under a full, uniform cover.
constexpr Color kWhiteFull{0xA8, 0xA0, 0xBC, 255};

// Returns null both for a missing object and for one without an EnemyController.
EnemyController* EnemyOf(GameObj* object) { return object ? object->GetComponent<EnemyController>() : nullptr; }

// An enemy that has not started yet (its layer frozen by a special move as it appeared) has
// not fought: it stands until it has started and its health has run out. One that is gone
// counts as fallen, or the event could never end.
bool StillStanding(GameObj* object)
{
    const EnemyController* enemy = EnemyOf(object);
    if (enemy && !enemy->IsStarted())
        return true;
    // A started enemy without a health component counts as fallen, as does one whose health is 0
    // or below.
    return enemy && enemy->m_pHealth && enemy->m_pHealth->m_nHealth > 0;
}

// The fallen enemy's bar empties and it stops acting.
void Fell(GameObj* object)
{
    // Only the EnemyController is disabled here. The object itself stays active until a phase
    // deactivates it and its parent.
    if (EnemyController* enemy = EnemyOf(object)) {
        if (enemy->m_pHealthBar)
            enemy->m_pHealthBar->SetFillRatio(0.0f);
        enemy->Disable();
    }
}

// Without a fader the fade is skipped. ScreenFadeSettled then reports true at once, so the steps
// that wait on it pass straight through.
void StartFade(uint16_t mode, Color color, float duration)
{
    if (g_pScreenFader)
        g_pScreenFader->Start(mode, 0, color, duration);
}

void SetActive(GameObj* object, bool active)
{
    if (!object)
        return;
    if (active)
        object->Activate();
    else
        object->Deactivate();
}

GameObj* FindLiveObject(int32_t id)
{
    // A negative id returns null without any lookup. Otherwise the object is looked up again by id
    // on each call, so the phases never hold a pointer across frames.
    if (id < 0 || !g_pSceneManager || !g_pSceneManager->GetMessageManager())
        return nullptr;
    return g_pSceneManager->GetMessageManager()->FindObject(id);
}

} // namespace

bool ScreenFadeSettled()
{
    // Idle and Held both count as settled. A fade-out that reaches Held lets the next step run
    // under the full cover.
    return !g_pScreenFader || g_pScreenFader->m_nMode == eScreenFade_Idle ||
           g_pScreenFader->m_nMode == eScreenFade_Held;
}

OskelController::OskelController(GameObj* owner) : Component(owner, s_Class) {}

bool OskelController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

GameObj* OskelController::Oskel() const { return FindLiveObject(m_nOskelId); }

GameObj* OskelController::Liberated() const { return FindLiveObject(m_nLiberatedId); }

void OskelController::Start()
{
    // Both tags are searched for among active objects from the owner, so both forms must be active
    // when Start runs. Start hides the second one itself.
    GameObj* oskel = GetOwner()->FindActiveByTag(HashName("Oskel"));
    GameObj* liberated = GetOwner()->FindActiveByTag(HashName("LiberatedOskel"));
    EnemyController* first = EnemyOf(oskel);
    EnemyController* second = EnemyOf(liberated);
    if (!first || !second) {
        // The message names which part is missing. For example, with "Oskel" found and carrying an
        // EnemyController but no active "LiberatedOskel", it reads: no active object tagged
        // "LiberatedOskel".
        LOG_ERROR << "OskelController of \"" << GetOwner()->GetPrototypeName() << "\": no active "
                  << (!oskel || !liberated ? "object tagged " : "EnemyController on the object tagged ")
                  << (!first ? "\"Oskel\"" : "\"LiberatedOskel\"") << " below it; the event is off.";
        Disable();
        return;
    }
    m_nOskelId = oskel->GetId();
    m_nLiberatedId = liberated->GetId();
    first->m_nFlags |= eEnemyFlag_KeepOffscreen;
    second->m_nFlags |= eEnemyFlag_KeepOffscreen;
    // The second form and its parent stay hidden until RunPhase1 step 0 activates the parent first
    // and then the form.
    liberated->Deactivate();
    SetActive(liberated->GetParent(), false);
}

void OskelController::Update()
{
    // Any phase other than 0 runs RunPhase1. The step resets to 0 only when a phase returns a new
    // phase.
    const int32_t next = m_nPhase == 0 ? RunPhase0() : RunPhase1();
    if (next >= 0) {
        m_nPhase = next;
        m_nStep = 0;
    }
}

// Pushes and pops come in pairs across the event. Phase 0 step 1 pushes and phase 1 step 1 pops;
// phase 1 step 2 pushes and the final step pops. The player therefore ends without an extra mask.
void OskelController::HoldPlayerInvincible(bool hold)
{
    const QuestView* quest = FindRootQuestView();
    const ActorController* player = quest && quest->m_pPlayerObj ? quest->m_pPlayerObj->GetActorController() : nullptr;
    if (!player || !player->m_pInvincible)
        return;
    if (hold)
        player->m_pInvincible->PushMask();
    else
        player->m_pInvincible->PopMask();
}

void OskelController::SetQuestEnabled(bool enabled)
{
    // The quest is disabled while the slow-motion cover runs and enabled again once the cover has
    // cleared.
    if (QuestView* quest = FindRootQuestView()) {
        if (enabled)
            quest->Enable();
        else
            quest->Disable();
    }
}

int32_t OskelController::RunPhase0()
{
    switch (m_nStep) {
    // Step 0 falls straight into step 1 in the same frame.
    case 0: m_nStep = 1; [[fallthrough]];
    case 1:
        if (StillStanding(Oskel()))
            return -1;
        Fell(Oskel());
        HoldPlayerInvincible(true);
        // Invincibility, slow motion, the quest pause and the fade-out all start in the frame the
        // fall is first seen.
        SetAppTimeScale(kOskelTimeScale);
        SetQuestEnabled(false);
        StartFade(eScreenFade_FadeOut, kWhiteClear, kOskelFlashRise);
        m_nStep = 2;
        return -1;
    default:
        // Waits until the fade-out reaches its full cover. Only then is the first form hidden
        // (parent first, then the object), and the return of 1 starts phase 1 at step 0.
        if (!ScreenFadeSettled())
            return -1;
        if (GameObj* oskel = Oskel()) {
            SetActive(oskel->GetParent(), false);
            oskel->Deactivate();
        }
        return 1;
    }
}

int32_t OskelController::RunPhase1()
{
    // This is looked up again each frame and may be null. Every use below checks for that.
    GameObj* liberated = Liberated();
    switch (m_nStep) {
    case 0:
        if (liberated) {
            SetActive(liberated->GetParent(), true);
            liberated->Activate();
        }
        // The second form is shown but disabled while the cover clears, so it cannot act. Step 1
        // enables it once the fade has settled.
        if (EnemyController* enemy = EnemyOf(liberated))
            enemy->Disable();
        // Normal speed is restored before the fade-in starts, so the clear runs at normal speed.
        SetAppTimeScale(1.0f);
        StartFade(eScreenFade_FadeIn, kWhiteFull, kOskelFlashClear);
        m_nStep = 1;
        return -1;
    case 1:
        if (!ScreenFadeSettled())
            return -1;
        if (EnemyController* enemy = EnemyOf(liberated))
            enemy->Enable();
        SetQuestEnabled(true);
        HoldPlayerInvincible(false);
        m_nStep = 2;
        return -1;
    case 2: {
        // A second form that has vanished counts as fallen, so the event can still end.
        if (StillStanding(liberated))
            return -1;
        Fell(liberated);
        const QuestView* quest = FindRootQuestView();
        const ActorController* player =
            quest && quest->m_pPlayerObj ? quest->m_pPlayerObj->GetActorController() : nullptr;
        const EnemyController* enemy = EnemyOf(liberated);
        if (g_pSceneManager && liberated) {
            // The death effect spawns at the parent's world position when there is a parent,
            // otherwise at the form's own position.
            const Vec2 at = WorldPosition(liberated->GetParent() ? liberated->GetParent() : liberated);
            g_pSceneManager->Spawn("gameobj_effect_dead_with_flower4", g_pSceneManager->GetRoot(), at.x, at.y);
        }
        // The enemy's experience is passed through the player's ApplyAbility. For example, a
        // result of 150.7 truncates to 150, which is then added to the save data.
        float experience = enemy && enemy->m_pStatus ? static_cast<float>(enemy->m_pStatus->m_nExperience) : 0.0f;
        if (player && player->m_pStatus)
            experience = player->m_pStatus->ApplyAbility(16, experience);
        // Truncation goes toward zero and saturates to int32. A result of 0 or less adds nothing,
        // so a negative value never reaches the unsigned cast.
        const int32_t e = SaturateToInt32(std::trunc(experience));
        if (e > 0)
            g_PlayerSaveData.AddExperience(static_cast<uint32_t>(e));
        HoldPlayerInvincible(true);
        SetAppTimeScale(kOskelTimeScale);
        StartFade(eScreenFade_FadeOut, kWhiteClear, kOskelSecondFlashRise);
        SetQuestEnabled(false);
        m_nStep = 3;
        return -1;
    }
    default:
        if (!ScreenFadeSettled())
            return -1;
        // The event is over: the quest goes on, the player can be hit again and the white
        // clears, or the stage could never end.
        SetQuestEnabled(true);
        HoldPlayerInvincible(false);
        StartFade(eScreenFade_FadeIn, kWhiteFull, kOskelLastFlashClear);
        // The owner is deactivated after the fade-in has been started. The fader is global, so the
        // fade goes on without the owner.
        GetOwner()->Deactivate();
        SetAppTimeScale(1.0f);
        m_nStep = 4;
        return -1;
    }
}
