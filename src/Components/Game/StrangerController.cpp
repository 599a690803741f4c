// A visiting character on top of an enemy (StrangerController).
#include "Components/Game/StrangerController.h"

#include <algorithm>
#include <cmath>

#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/MusicPlayer.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"
#include "World/SceneManager.h"

const ClassKey StrangerController::s_Class("StrangerController");

namespace {

// Key 0 means no song, and nothing starts.
void StartBgm(NameId key)
{
    // The music already stopped: PlayBgm starts the key afresh, looping.
    if (key != 0)
        g_pSoundManager->PlayBgm(0.0f, key, true);
}

} // namespace

// When the stage music is already playing it is left alone, so returning to it does not restart
// it. Otherwise the current music fades over fadeSeconds and the stage track starts.
void RestoreStageMusic(NameId stageMusic, float fadeSeconds)
{
    // StartBgm uses the sound manager without checking it, so this guard covers it too.
    if (!g_pSoundManager)
        return;
    const IAudioSource* current = g_pSoundManager->GetCurrentBgm();
    if (current && current->GetKey() == stageMusic)
        return;
    g_pSoundManager->FadeOutBgm(fadeSeconds);
    StartBgm(stageMusic);
}

StrangerController::StrangerController(GameObj* owner) : Component(owner, s_Class) {}

bool StrangerController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys StrangerController::s_Keys{
    "StrangerController",
    {
        LuaKey::Name<&StrangerController::m_nThemeSong>("themeSong", LuaRef::Sound),
        // Each a number, or {a, b} drawn between.
        LuaKey::NumberOrRange<&StrangerController::m_fDurationLow, &StrangerController::m_fDurationHigh>("duration"),
        LuaKey::NumberOrRange<&StrangerController::m_fExtraExpLow, &StrangerController::m_fExtraExpHigh>("extraExp"),
        // Without the key it leaves through the state named "exitState"; with none
        // to enter it would never leave and its theme would play on.
        LuaKey::String<&StrangerController::m_strExitState>("exitState").Refers(LuaRef::MachineState),
    },
};

bool StrangerController::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    // A range draws once here; a number (a range of one value) draws nothing.
    m_fDuration = m_fDurationLow == m_fDurationHigh ? m_fDurationLow : RandomFloat(m_fDurationLow, m_fDurationHigh);
    double exp = m_fExtraExpLow;
    if (m_fExtraExpLow != m_fExtraExpHigh) {
        // Taken as min and max, so a range may be written {high, low}.
        const double lo = std::min(m_fExtraExpLow, m_fExtraExpHigh), hi = std::max(m_fExtraExpLow, m_fExtraExpHigh);
        // The draw divided by 4294967295 gives a fraction from 0 to 1, and the truncation makes
        // the result whole. For example, lo 10 and hi 20 with a fraction of 0.55 give 10 + 5 = 15.
        exp = lo + std::trunc((hi - lo) * static_cast<double>(RandomNext()) / 4294967295.0);
    }
    m_nExtraExp = LuaTruncateToInt32(exp);
    // An empty "exitState" falls back to kDefaultExitState.
    m_nExitState = HashName(m_strExitState.empty() ? std::string(kDefaultExitState) : m_strExitState);
    return true;
}

void StrangerController::Start()
{
    m_pEnemy = GetOwner()->GetComponent<EnemyController>();
    // The stage's own track, kept to restore on leaving; 0 without a root MusicPlayer.
    const GameObj* root = g_pSceneManager ? g_pSceneManager->GetRoot() : nullptr;
    const auto* music = root ? root->GetComponent<MusicPlayer>() : nullptr;
    m_nStageMusic = music ? music->m_nTrack : 0;
    uint32_t levels = 0;
    for (uint32_t level : g_PlayerSaveData.m_aLevels)
        levels += level;
    // The drawn experience scales with the player's summed saved levels in sixths. For example, a
    // sum of 20 gives 20/6 + 1 = 4, so 50 becomes 200. It saturates at the int32 range.
    m_nExtraExp = SaturateToInt32(static_cast<double>(m_nExtraExp) * static_cast<double>(levels / 6 + 1));
}

void StrangerController::Update()
{
    // Steps: 0 starts the theme, 1 waits out the duration, 2 waits to be far from the camera, 3
    // has left, and the default case does nothing.
    switch (m_nStep) {
    case 0:
        if (g_pSoundManager) {
            // The stage music stops at once, with no fade, before the theme starts.
            g_pSoundManager->FadeOutBgm(0.0f);
            StartBgm(m_nThemeSong);
        }
        TalkOnBargeIn();
        m_nStep = 1;
        break;
    case 1:
        m_fTimer += GetAppDeltaTime();
        if (m_fTimer < m_fDuration)
            break;
        // Released from the clamp and given an empty culling mask before it walks off.
        if (Kinematics* body = GetOwner()->GetKinematics())
            body->m_bNeedClamp = false;
        if (Collider* collider = GetOwner()->GetCollider())
            collider->SetCullingMask(0);
        // Without its exit state it would stand where it is for good, its theme playing on:
        // it goes at once instead.
        if (!m_pEnemy || !m_pEnemy->EnterState(m_nExitState)) {
            LOG_ERROR << "StrangerController of \"" << GetOwner()->GetPrototypeName() << "\": "
                      << (m_pEnemy ? "its exit state " + DescribeNameId(m_nExitState) + " cannot be entered"
                                   : std::string("it has no EnemyController to walk off with"))
                      << "; it leaves at once.";
            Leave();
            break;
        }
        m_nStep = 2;
        break;
    case 2: {
        const Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
        // Without the game camera it stays in step 2 until one exists.
        if (!camera)
            break;
        const Vec2 at = WorldPosition(GetOwner());
        const Vec2 eye = WorldPosition(camera->GetOwner());
        const float dx = at.x - eye.x, dy = at.y - eye.y;
        // Squared distances avoid a square root; it leaves only at or beyond that distance from
        // the camera.
        if (dx * dx + dy * dy < kStrangerGoneDistanceSq)
            break;
        Leave();
        break;
    }
    default: break;
    }
}

void StrangerController::Leave()
{
    // Marked despawned before its object is deactivated.
    if (m_pEnemy)
        m_pEnemy->m_nFlags |= eEnemyFlag_Despawned;
    GetOwner()->Deactivate();
    // The stage music comes back over one second unless it is already playing.
    RestoreStageMusic(m_nStageMusic, 1.0f);
    TalkOnBowOut();
    // Step 3 falls to the default case, so no later Update acts again.
    m_nStep = 3;
}

GameObj* SpawnStranger(const std::string& name, GameObj* parent, float x, float y)
{
    if (!g_pSceneManager)
        return nullptr;
    GameObj* object = g_pSceneManager->Spawn(name, parent, x, y);
    // A failed spawn logs and returns null; callers must check for it.
    if (!object) {
        LOG_ERROR << "The stranger \"" << name << "\" could not be made; it does not come.";
        return nullptr;
    }
    auto* enemy = object->GetComponent<EnemyController>();
    if (!enemy) {
        LOG_ERROR << "The stranger \"" << name << "\" has no EnemyController; it does not come.";
        // Destroyed with no delay, so an object without the controller it needs does not stay in
        // the scene.
        g_pSceneManager->DestroyLater(object, 0.0f);
        return nullptr;
    }
    // Flagged so the enemy is kept while off screen.
    enemy->m_nFlags |= eEnemyFlag_KeepOffscreen;
    return object;
}

void PayStrangerExperience(GameObj* victim)
{
    // Victims without a StrangerController pay nothing and spawn no effect.
    const auto* stranger = victim ? victim->GetComponent<StrangerController>() : nullptr;
    if (!stranger)
        return;
    const int32_t e = stranger->GetExtraExperience();
    // The saved points and the play's statistic both.
    if (e > 0)
        g_PlayerSaveData.AddExperience(static_cast<uint32_t>(e));
    // The experience effect spawns at the victim's position even when the payout is 0 or below.
    if (g_pSceneManager) {
        const Vec2 at = WorldPosition(victim);
        g_pSceneManager->Spawn("gameobj_effect_experience_emitter", g_pSceneManager->GetRoot(), at.x, at.y);
    }
}
