// Frames for a yes/no confirmation window and the quest result report (UIFrameCommonYesNo, UIFrameReport).
#include "Components/UI/UIDialogFrames.h"

#include <cstdio>
#include <vector>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/StageViews.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UIRoot.h"
#include "ScreenTexts.h"
#include "System/Common/Log.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

// This is the first value of every result message that Close posts. It is followed by the answer
// and the caller value.
const NameId g_nResultCloseWindow = HashName("CloseWindow");

const ClassKey UIFrameCommonYesNo::s_Class("UIFrameCommonYesNo");
const ClassKey UIFrameReport::s_Class("UIFrameReport");

namespace {

// Close and OnClosing compare the closing object's tag with these. Any other tag leaves the answer
// unchanged.
const NameId kSelectYes = HashName("select_yes");
const NameId kSelectNo = HashName("select_no");

// The report's line formats, in the code page 932 the font and the data speak.
std::string Line(const char* format)
{
    // Each format gets a trailing newline. The accessors below build each one once, on first use,
    // through a static local.
    std::string line = format;
    line += '\n';
    return line;
}

const std::string& TimeFormat()
{
    static const std::string s = Line(ScreenTexts::report_clear_time);
    return s;
}
const std::string& KillFormat()
{
    static const std::string s = Line(ScreenTexts::report_kill_count);
    return s;
}
const std::string& ExperienceFormat()
{
    static const std::string s = Line(ScreenTexts::report_experience);
    return s;
}

// A null target posts nothing. The message carries the frame as sender and is posted with no
// delay.
void PostResultTo(GameObj* sender, GameObj* target, std::vector<int32_t> values)
{
    if (!target)
        return;
    auto* result = new MsgUIResult(sender);
    result->m_Values = std::move(values);
    target->PostMessage(result, 0.0f);
}

} // namespace

// A key of 0, or having no sound manager, plays nothing.
void PlayUISound(NameId key)
{
    if (key && g_pSoundManager)
        g_pSoundManager->PlaySe(key, false);
}

// Rank counts as held when the honour level reaches the value (level 2 against value 3 is not
// held). Flags count when any bit is shared. Any other type counts as held.
bool IsRewardHeld(const QuestReward& reward)
{
    const PlayerSaveData& save = g_PlayerSaveData;
    switch (reward.m_nRewardType) {
    case eRewardType_Rank: return save.m_nHonourLevel >= static_cast<int32_t>(reward.m_nRewardValue);
    case eRewardType_Flags: return (save.m_nFlagBits & reward.m_nRewardValue) != 0;
    case eRewardType_Accessory: return save.HasAccessory(reward.m_nRewardValue);
    default: return true;
    }
}

// --- UIFrameCommonYesNo

UIFrameCommonYesNo::UIFrameCommonYesNo(GameObj* owner) : UIFrame(owner, s_Class) {}

const LuaKeys UIFrameCommonYesNo::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIFrameCommonYesNo::m_nOpenSound>("open", LuaRef::Sound),
        LuaKey::Name<&UIFrameCommonYesNo::m_nSelectSound>("select", LuaRef::Sound),
        LuaKey::Name<&UIFrameCommonYesNo::m_nYesSound>("yes", LuaRef::Sound),
        LuaKey::Name<&UIFrameCommonYesNo::m_nCancelSound>("cancel", LuaRef::Sound),
    },
};

const LuaKeys UIFrameCommonYesNo::s_Keys{
    "UIFrameCommonYesNo",
    {
        LuaKey::Name<&UIFrameCommonYesNo::m_nWindowRootTag>("window_root", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameCommonYesNo::m_nInfoLabelTag>("label_info", LuaRef::ObjectTag),
        LuaKey::String<&UIFrameCommonYesNo::m_InfoText>("info_text"),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
    &UIFrame::s_Keys,
};

// ResetSounds must come after ReadKeys, because it copies the just-loaded sounds into the current
// slots.
bool UIFrameCommonYesNo::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    ResetSounds();
    return true;
}

// The slots are 0 open, 1 select, 2 yes and 3 cancel. Overrides from SetSounds are dropped here.
void UIFrameCommonYesNo::ResetSounds()
{
    const NameId defaults[4] = {m_nOpenSound, m_nSelectSound, m_nYesSound, m_nCancelSound};
    for (int i = 0; i < 4; ++i)
        m_aCurrentSounds[i] = defaults[i];
}

bool UIFrameCommonYesNo::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

// The search stops once the label is found. A tag that finds nothing is searched again on each
// call.
void UIFrameCommonYesNo::FindChildren()
{
    if (m_pInfoLabel)
        return;
    static constexpr UITaggedPart<UIFrameCommonYesNo> kParts[] = {
        UIPartByTag<&UIFrameCommonYesNo::m_nInfoLabelTag, &UIFrameCommonYesNo::m_pInfoLabel>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

// The root is found before Open, so Open can record the root's current selection as the caller.
// Only then does the frame take the selection. Empty info text keeps the label's own text.
void UIFrameCommonYesNo::OnEnable()
{
    FindChildren();
    if (!m_pRoot)
        FindRootAndFrame();
    Open();
    if (m_pRoot)
        m_pRoot->Select(GetOwner());
    if (!m_InfoText.empty() && m_pInfoLabel)
        m_pInfoLabel->SetText(m_InfoText);
    PlayUISound(m_aCurrentSounds[0]);
}

// The selection is read before UIFrame::Open. With no selection the caller id is -1, and Close
// then answers only the root.
void UIFrameCommonYesNo::Open()
{
    GameObj* selected = m_pRoot ? m_pRoot->GetSelected() : nullptr;
    m_nCallerId = selected ? selected->GetId() : -1;
    UIFrame::Open();
}

// The select sound plays only when something was already selected, so the first selection is
// silent.
void UIFrameCommonYesNo::SetSelection(GameObj* object)
{
    if (GetSelected())
        PlayUISound(m_aCurrentSounds[1]);
    UIFrame::SetSelection(object);
}

// The closing flag keeps a second close from changing the answer or replaying a sound. Yes gives 1
// and no gives 2. Every answer except 1 plays the cancel sound.
void UIFrameCommonYesNo::OnClosing(GameObj* object)
{
    if (m_bClosing)
        return;
    UIFrame::OnClosing(object);
    if (object && object->GetTag() == kSelectYes)
        m_nAnswer = 1;
    else if (object && object->GetTag() == kSelectNo)
        m_nAnswer = 2;
    PlayUISound(m_nAnswer == 1 ? m_aCurrentSounds[2] : m_aCurrentSounds[3]);
}

// The caller is looked up again by id, so one that has gone since Open is skipped. Afterwards the
// position, sounds, answer and caller value are reset, so the next opening starts from the loaded
// defaults.
void UIFrameCommonYesNo::Close()
{
    UIFrame::Close();
    if (m_pRoot) {
        GameObj* caller = nullptr;
        if (m_nCallerId >= 0 && GetOwner()->GetMessageManager())
            caller = GetOwner()->GetMessageManager()->FindObject(m_nCallerId);
        const std::vector<int32_t> answer = {static_cast<int32_t>(g_nResultCloseWindow), m_nAnswer, m_nCallerValue};
        // The screen that asked hears the answer as its caller; the root always hears it too,
        // for gameplay listens there: a dialog the game flow opened while another widget held
        // the selection (a talk window) answers the flow, not that widget.
        GameObj* root = m_pRoot->GetOwner();
        if (caller && caller != root)
            PostResultTo(GetOwner(), caller, answer);
        PostResultTo(GetOwner(), root, answer);
        m_nCallerId = -1;
    }
    PlaceWindow(0.0f, 0.0f);
    ResetSounds();
    m_nAnswer = 0;
    m_nCallerValue = 0;
}

// A key of 0 keeps the loaded sound. SetSounds(0, 0, x, 0) changes only the yes sound, and only
// until Close.
void UIFrameCommonYesNo::SetSounds(NameId open, NameId select, NameId yes, NameId cancel)
{
    const NameId keys[4] = {open, select, yes, cancel};
    ResetSounds();
    for (int i = 0; i < 4; ++i)
        if (keys[i])
            m_aCurrentSounds[i] = keys[i];
}

void UIFrameCommonYesNo::SetWindowPosition(float x, float y) { PlaceWindow(x, y); }

// x and y replace the window's local position while its depth is kept. A missing tag or window
// does nothing.
void UIFrameCommonYesNo::PlaceWindow(float x, float y)
{
    GameObj* window = m_nWindowRootTag ? GetOwner()->FindActiveByTag(m_nWindowRootTag) : nullptr;
    if (!window || !window->GetTransform())
        return;
    window->GetTransform()->SetLocalPosition(x, y, window->GetTransform()->LocalMatrix().m[3][2]);
    window->GetTransform()->UpdateWorldMatrices();
}

// --- UIFrameReport

UIFrameReport::UIFrameReport(GameObj* owner) : UIFrame(owner, s_Class) {}

const LuaKeys UIFrameReport::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIFrameReport::m_nOpenSound>("open_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameReport::m_nCloseSound>("close_window", LuaRef::Sound),
    },
};

const LuaKeys UIFrameReport::s_Keys{
    "UIFrameReport",
    {
        LuaKey::Name<&UIFrameReport::m_nReportLabelTag>("label_report", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameReport::m_nQuestTitleTag>("bg_quest_title", LuaRef::ObjectTag),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
    &UIFrame::s_Keys,
};

bool UIFrameReport::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

bool UIFrameReport::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

// The parts are found on the first opening. The report is rebuilt on every opening.
void UIFrameReport::Open()
{
    UIFrame::Open();
    if (!m_pReportLabel) {
        static constexpr UITaggedPart<UIFrameReport> kParts[] = {
            UIPartByTag<&UIFrameReport::m_nReportLabelTag, &UIFrameReport::m_pReportLabel>(),
            UIPartByTag<&UIFrameReport::m_nQuestTitleTag, &UIFrameReport::m_pQuestTitle>(),
        };
        UIFindParts(*this, GetOwner(), kParts);
    }
    BuildReport();
    PlayUISound(m_nOpenSound);
}

// Play time is split into hours, minutes and seconds: 3725 seconds gives 1, 2 and 5. Each
// formatted line is cut at 255 characters. A blank line separates the statistics from the reward
// texts.
std::string UIFrameReport::BuildReport()
{
    m_pQuest = g_pQuestTable ? g_pQuestTable->m_pCurrentQuest : nullptr;
    const PlayStatistics& stats = g_PlayStatistics;
    const int t = static_cast<int>(stats.m_fPlayTime);
    char line[256];
    std::string text;
    std::snprintf(line, sizeof line, TimeFormat().c_str(), t / 3600, (t / 60) % 60, t % 60);
    text += line;
    std::snprintf(line, sizeof line, KillFormat().c_str(), stats.m_nKillCount);
    text += line;
    std::snprintf(line, sizeof line, ExperienceFormat().c_str(), stats.m_nExperience);
    text += line;
    text += "\n";

    if (m_pQuest) {
        ConditionContext context;
        context.m_pObject = GetOwner();
        context.m_pQuest = FindRootQuestView();
        // Only rank, flag and accessory rewards are listed, and each only when not yet held and
        // its condition holds.
        for (const QuestReward& reward : m_pQuest->m_Rewards) {
            const int type = reward.m_nRewardType;
            if (type != eRewardType_Rank && type != eRewardType_Flags && type != eRewardType_Accessory)
                continue;
            if (!IsRewardHeld(reward) && reward.m_Condition.Evaluate(context))
                text += reward.m_RewardText + "\n";
        }
    }

    // Without a current quest there is no title to show.
    if (m_pQuestTitle) {
        // The title object is active only when the quest has a name image. Otherwise it is
        // switched off, so an earlier quest's image is not left showing.
        if (m_pQuest && m_pQuest->m_nNameImage) {
            m_pQuestTitle->GetOwner()->Activate();
            m_pQuestTitle->SetAtlasEntry(m_pQuest->m_nNameImage);
        } else {
            m_pQuestTitle->GetOwner()->Deactivate();
        }
    }
    if (m_pReportLabel)
        m_pReportLabel->SetText(text);
    return text;
}

void UIFrameReport::OnPad(uint32_t mask)
{
    // Only a mask of exactly 32 closes the report, so a combination that includes it is ignored.
    // The closing flag stops repeats once closing has begun.
    if (m_bClosing || mask != 32)
        return;
    Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
    PlayUISound(m_nCloseSound);
}
