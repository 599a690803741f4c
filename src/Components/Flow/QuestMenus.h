// The menus of a visit: the panels the quest flow opens and listens to, the pad buttons that
// open them, and the stage standing still while one is up.
#pragma once

#include <cstdint>

#include "System/Common/NameHash.h"

class GameObj;

// The panels the quest flow reacts to, by their tags.
enum QuestPanel : int32_t {
    eQuestPanel_Other = 0,
    eQuestPanel_GiveUp,      // "ui_giveup_yes_no"
    eQuestPanel_Save,        // "ui_save_yes_no"
    eQuestPanel_Exit,        // "ui_exit_yes_no"
    eQuestPanel_Report,      // "ui_report"
    eQuestPanel_Upgrade,     // "ui_upgrade_parameter"
    eQuestPanel_QuestSelect, // "ui_quest_select"
    eQuestPanel_SaveFailed,  // "ui_save_failed_yes_no"
};

// The scene's update masks of the quest flow: a menu up updates only its layer (bit 11); a
// chosen leave keeps only the talk layer (bit 7) still.
constexpr uint32_t kMenuUpdateMask = 0x800;
constexpr uint32_t kLeaveUpdateMask = 0x7FFFFF7F;
constexpr uint32_t kFullUpdateMask = 0x7FFFFFFF;

class QuestMenus {
public:
    static QuestPanel PanelOf(NameId tag);
    // The object hears every panel's results and events.
    static void ListenToPanels(GameObj* object);
    // Select and Start open their menus (on the home stage, Select opens the exit dialog and
    // Start nothing); the lock is set only when one opened.
    static void OpenFromPad(bool home);
    // False when the report panel did not open.
    static bool OpenReport();
    static bool ReportUp();
    // The question after a save that failed (try again?). True once it is dealt with: opened,
    // or missing from the stage's UI (logged); false while another menu keeps it from opening.
    static bool OpenSaveFailed();

    // A menu up: the stage stands still. The mask is saved at every Open, restored only when
    // saved.
    void Pause();
    void Resume();
    // The leave mask now, the current one kept for a Resume.
    void HoldForLeave();

    uint32_t m_nSavedUpdateMask = 0;
};
