// The director of one visit to a stage, on the stage's root: it places the player and the
// cameras when the stage starts and holds the quest's level, which the characters' stats read.
// Then it runs the visit: fade-in, play (menus, HUD copies, success, death, giving up), the
// report and its rewards, and the fade-out that requests the next stage. The home stage (the
// quest "vididezare") places them at its own spot, may autosave and leaves for the quest chosen
// on its quest-select screen. Its helpers each keep one job: QuestPlacement what the start
// places, QuestMenus the menus and the stage standing still under them, QuestStatusFeed the
// HUD's status bar.
#pragma once

#include <cstdint>
#include <string>

#include "Components/Flow/QuestMenus.h"
#include "Components/Flow/QuestStatusFeed.h"
#include "Components/Game/StageViews.h"
#include "System/Common/MathUtil.h"
#include "System/Lua/LuaKeys.h"

class ActorController;
class MsgUIEvent;
class MsgUIResult;
struct QuestRecord;

enum QuestState : int32_t {
    eQuest_Start = 0,
    eQuest_Play,
    eQuest_Clear,
    eQuest_Leave,
};

enum QuestOutcome : int32_t {
    eOutcome_None = 0,
    eOutcome_Success = 1, // or a leave chosen on the home stage
    eOutcome_Dead = 2,
    eOutcome_GiveUp = 3,
};

// Seconds from the player's death to the leave.
constexpr float kDeathLeaveDelay = 2.2f;

// Where the home stage puts the player and the camera, from their prototype positions.
constexpr float kHomePlacementX = 732.0f;
constexpr float kHomePlacementY = 152.0f;

class QuestController : public QuestView {
public:
    static const ClassKey s_Class;
    static const LuaKeys s_Keys;

    explicit QuestController(GameObj* owner);

    // "initPlayerPos" {x, y} when present.
    bool Load(lua_State* L) override;
    // Empties the camera registry: this stage places its own cameras.
    bool Attach() override;
    bool IsKindOf(TypeKey key) const override;
    // Takes the current quest, places the player and the cameras, sets the levels (or, on the
    // home stage, autosaves). Without a current quest, or off the stage's root, an error and
    // nothing placed.
    void Start() override;
    // The state, then the player's horizontal distance and the play time.
    void Update() override;
    // Menu results ("StartQuest", "CloseWindow") and the menus' Open and Close events.
    void OnMessage(IMessage* message) override;

    // A stage that could not be built leaves the scene empty, with no flow to leave it by: a
    // quest's (or a boss's next) stage goes home instead, with an error naming it. The title and
    // the home themselves stay empty, with the error: the title loads the save that home would
    // write over.
    static void StageNotBuilt(const std::string& stage);

    // The player's spot on a quest stage: "initPlayerPos", else a random x over the areas
    // (128 from either end, rounded) at y 512.
    Vec2 ChoosePlayerPosition() const;
    // "initPlayerPos" when it holds a point.
    void SetInitPlayerPos(float x, float y)
    {
        m_vInitPlayerPos = {x, y};
        m_bHasInitPlayerPos = true;
    }

    Vec2 m_vInitPlayerPos = {0.0f, 0.0f};
    bool m_bHasInitPlayerPos = false;
    int32_t m_nState = eQuest_Start;
    int32_t m_nStep = 0;
    QuestRecord* m_pQuest = nullptr;
    ActorController* m_pPlayerActor = nullptr;
    Vec2 m_vLastPlayerPos = {0.0f, 0.0f};
    QuestStatusFeed m_StatusFeed;
    Component* m_pObjective = nullptr;
    uint32_t m_nNextTarget = 0;
    int32_t m_nOutcome = 0;
    float m_fStateTimer = 0.0f;
    QuestMenus m_Menus;
    // The last save failed and the player has not been told yet.
    bool m_bSaveUntold = false;

private:
    // Writes the save; a failure is shown to the player (the question opens in play).
    void Save();
    int32_t RunState(float dt);
    int32_t StateStart();
    int32_t StatePlay(float dt);
    int32_t StateClear();
    int32_t StateLeave();
    void OnResult(const MsgUIResult& result);
    void OnPanelEvent(const MsgUIEvent& event);
};

// The root's quest controller, or null.
QuestController* FindRootQuestController();
