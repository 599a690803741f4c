// A two-stage fight over two enemies of its own subtree: the one tagged "Oskel" must fall first;
// then, in slow motion behind white fades, the one tagged "LiberatedOskel" takes its place, and
// its fall pays the player its experience and ends the event.
#pragma once

#include <cstdint>

#include "System/Lua/LuaKeys.h"
#include "World/Component.h"

class ActorController;
class EnemyController;
class HealthController;

// The slow motion of the event's defeats.
constexpr float kOskelTimeScale = 0.35f;
// Each defeat covers the screen in slow motion (game time: 1.0 s for the first form, 2.0 s for
// the second), the form is swapped behind the full cover, and the cover clears in 1.5 s; after
// the second the event ends and the cover clears in 1.0 s.
constexpr float kOskelFlashRise = 1.0f;
constexpr float kOskelSecondFlashRise = 2.0f;
constexpr float kOskelFlashClear = 1.5f;
constexpr float kOskelLastFlashClear = 1.0f;

class OskelController : public Component {
public:
    static const ClassKey s_Class;
    static const LuaKeys s_Keys;

    explicit OskelController(GameObj* owner);

    bool IsKindOf(TypeKey key) const override;
    // Finds both tagged objects (first active in pre-order), keeps them on while off screen and
    // hides the second with its parent. Either one missing (or without an enemy controller) is
    // an error and the controller disables itself: the event cannot run.
    void Start() override;
    // Runs the phase; a phase returns the next one (-1: stay), which starts at step 0.
    void Update() override;

    int32_t m_nPhase = 0;
    int32_t m_nStep = 0;
    // Ids: both objects belong to the scene and the event never outlives a lookup failing.
    int32_t m_nOskelId = -1;
    int32_t m_nLiberatedId = -1;

private:
    int32_t RunPhase0();
    int32_t RunPhase1();
    GameObj* Oskel() const;
    GameObj* Liberated() const;
    void HoldPlayerInvincible(bool hold);
    void SetQuestEnabled(bool enabled);
};

// True when the screen fade is idle or has reached its end (no fader: always).
bool ScreenFadeSettled();
