// The menus of a visit (QuestMenus).
#include "Components/Flow/QuestMenus.h"

#include "Components/Game/PlayerPad.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UIUpgradeParameter.h"
#include "System/Common/Log.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"

namespace {

const NameId kPanelGiveUp = HashName("ui_giveup_yes_no");
const NameId kPanelSave = HashName("ui_save_yes_no");
const NameId kPanelExit = HashName("ui_exit_yes_no");
const NameId kPanelReport = HashName("ui_report");
const NameId kPanelUpgrade = HashName("ui_upgrade_parameter");
const NameId kPanelQuestSelect = HashName("ui_quest_select");
const NameId kPanelSaveFailed = HashName("ui_save_failed_yes_no");

constexpr uint32_t kPadSelect = 0x8000;
constexpr uint32_t kPadStart = 0x4000;

} // namespace

QuestPanel QuestMenus::PanelOf(NameId tag)
{
    if (tag == kPanelGiveUp)
        return eQuestPanel_GiveUp;
    if (tag == kPanelSave)
        return eQuestPanel_Save;
    if (tag == kPanelExit)
        return eQuestPanel_Exit;
    if (tag == kPanelReport)
        return eQuestPanel_Report;
    if (tag == kPanelUpgrade)
        return eQuestPanel_Upgrade;
    if (tag == kPanelQuestSelect)
        return eQuestPanel_QuestSelect;
    if (tag == kPanelSaveFailed)
        return eQuestPanel_SaveFailed;
    return eQuestPanel_Other;
}

void QuestMenus::ListenToPanels(GameObj* object) { UIRoot::AddListenerToAll(object); }

void QuestMenus::OpenFromPad(bool home)
{
    const PlayerPadMasks pad = ReadPlayerPad();
    const uint32_t pressed = pad.current & ~pad.previous;
    GameObj* opened = nullptr;
    if (!home) {
        if (pressed & kPadSelect)
            opened = UIRoot::OpenPanel(kPanelGiveUp);
        else if (pressed & kPadStart) {
            opened = UIRoot::OpenPanel(kPanelUpgrade);
            // Levels are bought at home only: on a quest the screen just shows them. The panel
            // is switched on by a message, so the flag is in place before its opening.
            auto* upgrade = opened ? opened->GetComponent<UIFrameUpgradeParameter>() : nullptr;
            if (upgrade)
                upgrade->m_bUpdatable = false;
        }
    } else if (pressed & kPadSelect) {
        opened = UIRoot::OpenPanel(kPanelExit);
    }
    // Only a menu that opened will send the Open that clears the lock.
    if (opened)
        g_bUILocked = 1;
}

bool QuestMenus::OpenReport() { return UIRoot::OpenPanel(kPanelReport) != nullptr; }

bool QuestMenus::OpenSaveFailed()
{
    GameObj* panel = UIRoot::FindPanel(kPanelSaveFailed);
    if (!panel) {
        LOG_ERROR << "QuestMenus: no panel \"ui_save_failed_yes_no\" to tell the player that the save failed";
        return true;
    }
    if (!UIRoot::OpenPanel(kPanelSaveFailed))
        return false;
    g_bUILocked = 1;
    return true;
}

bool QuestMenus::ReportUp()
{
    const GameObj* report = UIRoot::FindPanel(kPanelReport);
    return report && report->IsActive();
}

void QuestMenus::Pause()
{
    if (!g_pSceneManager)
        return;
    m_nSavedUpdateMask = g_pSceneManager->m_nUpdateMask;
    g_pSceneManager->m_nUpdateMask = kMenuUpdateMask;
    g_bUILocked = 0;
}

void QuestMenus::Resume()
{
    // A Close with nothing saved leaves the mask: restoring 0 would freeze every layer.
    if (!g_pSceneManager || m_nSavedUpdateMask == 0)
        return;
    g_pSceneManager->m_nUpdateMask = m_nSavedUpdateMask;
    m_nSavedUpdateMask = 0;
}

void QuestMenus::HoldForLeave()
{
    if (!g_pSceneManager)
        return;
    m_nSavedUpdateMask = g_pSceneManager->m_nUpdateMask;
    g_pSceneManager->m_nUpdateMask = kLeaveUpdateMask;
}
