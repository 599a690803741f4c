// The quest select screen (UIStageTab, UIQuestNumberDisplay, UIQuestWindow, UIFrameQuestSelect).
#include "Components/UI/UIQuestSelect.h"

#include <cstdio>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/UI/UIDialogFrames.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "ScreenTexts.h"
#include "System/Common/Log.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/Transform.h"

// Written by UIFrameQuestSelect::ShowQuest each time a quest is shown, and read by FindChildren to
// reopen on the tab and index that hold this quest.
uint32_t g_LastSelectedQuestKey = 0;

// Hashed names that travel as the first value of a MsgUIResult, cast to int32_t on the way out and
// back to NameId in UIFrameQuestSelect::OnMessage.
const NameId g_nResultStartQuest = HashName("StartQuest");
const NameId g_nResultStageChange = HashName("StageChange");
const NameId g_nResultQuestPrev = HashName("QuestPrev");
const NameId g_nResultQuestNext = HashName("QuestNext");
const NameId g_nResultRewardPrev = HashName("RewardPrev");
const NameId g_nResultRewardNext = HashName("RewardNext");
const NameId g_nResultStartConfirm = HashName("StartConfirm");

const ClassKey UIStageTab::s_Class("UIStageTab");
const ClassKey UIQuestNumberDisplay::s_Class("UIQuestNumberDisplay");
const ClassKey UIQuestWindow::s_Class("UIQuestWindow");
const ClassKey UIFrameQuestSelect::s_Class("UIFrameQuestSelect");

namespace {

// Atlas entries for the window's new/clear icon and for a reward row's held or not-held icon.
const NameId kNewIcon = HashName("quest_select/new_icon");
const NameId kClearIcon = HashName("quest_select/clear_icon");
const NameId kRewardIcon = HashName("quest_select/reward_icon");
const NameId kRewardIconBlack = HashName("quest_select/reward_icon_black");

// A function-local static, built once on the first call from ScreenTexts::reward_undefined and
// handed out by reference.
const std::string& UndefinedRewardText()
{
    static const std::string s = ScreenTexts::reward_undefined;
    return s;
}

// Wraps the values in a MsgUIResult from sender to target with no delay; when either end is null
// nothing is posted. The values are moved into the message.
void PostResult(GameObj* sender, GameObj* target, std::vector<int32_t> values)
{
    if (!sender || !target)
        return;
    auto* result = new MsgUIResult(sender);
    result->m_Values = std::move(values);
    target->PostMessage(result, 0.0f);
}

// Activate or Deactivate is called only when the state really changes; null is ignored.
void SetActive(GameObj* object, bool active)
{
    if (!object || object->IsActive() == active)
        return;
    if (active)
        object->Activate();
    else
        object->Deactivate();
}

// Chains a tab to its usable neighbours on LB and RB, with no up or down.
void LinkTab(GameObj* tab, GameObj* left, GameObj* right)
{
    auto* keys = tab->GetComponent<UIButtonKeys>();
    if (!keys)
        return;
    keys->SetNeighbour(eUIDirection_Up, nullptr);
    keys->SetNeighbour(eUIDirection_Down, nullptr);
    keys->SetNeighbour(eUIDirection_Left, left);
    keys->SetNeighbour(eUIDirection_Right, right);
    keys->SetNeighbourTag(eUIDirection_Up, 0);
    keys->SetNeighbourTag(eUIDirection_Down, 0);
    keys->SetNeighbourTag(eUIDirection_Left, left ? left->GetTag() : 0);
    keys->SetNeighbourTag(eUIDirection_Right, right ? right->GetTag() : 0);
    // Marked resolved only after every neighbour and tag above has been written.
    keys->SetResolved(true);
    keys->SetPadMask(eUIDirection_Up, 0);
    keys->SetPadMask(eUIDirection_Down, 0);
    // Only left and right get a pad mask (256 and 512); up and down get mask 0 along with their
    // null neighbour.
    keys->SetPadMask(eUIDirection_Left, 256);
    keys->SetPadMask(eUIDirection_Right, 512);
}

} // namespace

// The quest's rewards minus experience, in their stored order, as pointers into quest.m_Rewards.
// Index i here is row i in ShowRewardProgress and page i in ShowRewardPage, so both must use this
// same filter.
std::vector<const QuestReward*> ListedRewards(const QuestRecord& quest)
{
    std::vector<const QuestReward*> out;
    for (const QuestReward& r : quest.m_Rewards)
        if (r.m_nRewardType != eRewardType_Experience)
            out.push_back(&r);
    return out;
}

// --- UIStageTab

UIStageTab::UIStageTab(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIStageTab::s_Keys{
    "UIStageTab",
    {
        LuaKey::List<&UIStageTab::m_Stages>("stage_names", LuaKind::Name, LuaRef::QuestStage),
        LuaKey::Integer<&UIStageTab::m_nStartSelected>("start_selected"),
    },
};

bool UIStageTab::Load(lua_State* L)
{
    // Cleared first so that a second Load does not add to the quests and stages of an earlier one.
    m_Quests.clear();
    m_Stages.clear();
    ReadKeys(L, s_Keys);
    // Stage 0 would ask the table for the quests of every stage.
    for (size_t i = 0; i < m_Stages.size(); ++i)
        if (m_Stages[i] == 0)
            LOG_ERROR << "UIStageTab of " << GetOwner()->GetPrototypeName() << ": stage name " << i + 1
                      << " is empty or not a string; it is left out";
    // The zero names are removed only after each one is logged with its one-based position.
    std::erase(m_Stages, NameId{0});
    // Without a quest table the tab keeps an empty quest list, and
    // UIFrameQuestSelect::FindChildren then deactivates it as unusable.
    if (g_pQuestTable)
        for (NameId stage : m_Stages)
            g_pQuestTable->Query(m_Quests, g_PlayerSaveData.m_nFlagBits, stage);
    return true;
}

bool UIStageTab::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIStageTab::OnEnable()
{
    UIWidget::OnEnable();
    // Selecting here would show this tab's first quest and overwrite the last quest's key
    // before the quest select screen reopens on that quest.
    if (IsStartSelected() && m_pFrame && !m_pFrame->IsKindOf(UIFrameQuestSelect::s_Class.Key))
        m_pFrame->UIFrame::SetSelection(GetOwner());
}

// Sends the result name as the only value, from the tab's owner to the frame's owner; the frame
// uses the sender to find this tab on a stage change.
void UIStageTab::PostToFrame(NameId result)
{
    if (m_pFrame)
        PostResult(GetOwner(), m_pFrame->GetOwner(), {static_cast<int32_t>(result)});
}

void UIStageTab::OnSelect(bool selected)
{
    // Only gaining the selection reports; losing it posts nothing.
    if (selected)
        PostToFrame(g_nResultStageChange);
}

void UIStageTab::OnPad(uint32_t mask)
{
    // Pad input is dropped while the frame is closing, so no quest, reward or start action begins
    // then.
    if (m_pFrame && m_pFrame->IsClosing())
        return;
    // Each mask must be exactly one of these values: a combined mask such as 3 matches no case and
    // posts nothing.
    switch (mask) {
    case 1: PostToFrame(g_nResultQuestPrev); break;
    case 2: PostToFrame(g_nResultQuestNext); break;
    case 4: PostToFrame(g_nResultRewardPrev); break;
    case 8: PostToFrame(g_nResultRewardNext); break;
    case 16: PostToFrame(g_nResultStartConfirm); break;
    default: break;
    }
}

void UIStageTab::OnClick()
{
    if (m_pFrame && m_pFrame->IsClosing())
        return;
    // A click asks to start as pad mask 16 does; the frame ignores the second request while the
    // yes/no panel is active.
    PostToFrame(g_nResultStartConfirm);
}

// --- UIQuestNumberDisplay

UIQuestNumberDisplay::UIQuestNumberDisplay(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIQuestNumberDisplay::s_Keys{
    "UIQuestNumberDisplay",
    {
        LuaKey::Name<&UIQuestNumberDisplay::m_nNowTag>("label_now_quest_count", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestNumberDisplay::m_nTotalTag>("label_total_quest_count", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestNumberDisplay::m_nArrowUpTag>("sprite_arrow_up", LuaRef::OptionalTag),
        LuaKey::Name<&UIQuestNumberDisplay::m_nArrowDownTag>("sprite_arrow_down", LuaRef::OptionalTag),
    },
};

bool UIQuestNumberDisplay::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIQuestNumberDisplay::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIQuestNumberDisplay::OnEnable()
{
    // Parts are looked up on the first enable only; later enables reuse the pointers, and the
    // optional arrow tags may leave theirs null.
    if (!m_bFound) {
        m_bFound = true;
        static constexpr UITaggedPart<UIQuestNumberDisplay> kParts[] = {
            UIPartByTag<&UIQuestNumberDisplay::m_nNowTag, &UIQuestNumberDisplay::m_pNow>(),
            UIPartByTag<&UIQuestNumberDisplay::m_nTotalTag, &UIQuestNumberDisplay::m_pTotal>(),
            UIPartByTag<&UIQuestNumberDisplay::m_nArrowUpTag, &UIQuestNumberDisplay::m_pArrowUp>(),
            UIPartByTag<&UIQuestNumberDisplay::m_nArrowDownTag, &UIQuestNumberDisplay::m_pArrowDown>(),
        };
        UIFindParts(*this, GetOwner(), kParts);
    }
    UIWidget::OnEnable();
}

void UIQuestNumberDisplay::SetIndex(int index, int count, bool animate)
{
    // Moving to a higher index, e.g. 2 to 3, presses the down arrow; a lower or equal index
    // presses the up arrow. The comparison uses the old index, so it runs before m_nIndex is
    // overwritten.
    if (animate)
        Post(m_nIndex < index ? m_pArrowDown : m_pArrowUp, eUIEvent_Press, 1);
    m_nIndex = index;
    m_nCount = count;
    Refresh();
}

void UIQuestNumberDisplay::Refresh()
{
    char text[256];
    if (m_pNow) {
        // The shown number is one-based: index 0 reads "1", while the total shows the count
        // unchanged.
        std::snprintf(text, sizeof text, "%d", m_nIndex + 1);
        m_pNow->SetText(text);
    }
    if (m_pTotal) {
        std::snprintf(text, sizeof text, "%d", m_nCount);
        m_pTotal->SetText(text);
    }
}

// --- UIQuestWindow

UIQuestWindow::UIQuestWindow(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIQuestWindow::s_Keys{
    "UIQuestWindow",
    {
        LuaKey::Name<&UIQuestWindow::m_nTitleTag>("label_title", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nLevelTag>("label_level", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nTitleImageTag>("sprite_title", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nNewIconTag>("sprite_new", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nRewardCursorTag>("sprite_reward_cursor", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nInfoTag>("label_info", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nRewardInfoTag>("label_reward_info", LuaRef::ObjectTag),
        LuaKey::Name<&UIQuestWindow::m_nProgressTag>("table_progress", LuaRef::ObjectTag),
    },
};

bool UIQuestWindow::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIQuestWindow::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIQuestWindow::FindChildren()
{
    // Runs once; ShowQuest calls it too, so a quest can be shown before the window was ever
    // enabled.
    if (m_bFound)
        return;
    m_bFound = true;
    static constexpr UITaggedPart<UIQuestWindow> kParts[] = {
        UIPartByTag<&UIQuestWindow::m_nTitleTag, &UIQuestWindow::m_pTitle>(),
        UIPartByTag<&UIQuestWindow::m_nLevelTag, &UIQuestWindow::m_pLevel>(),
        UIPartByTag<&UIQuestWindow::m_nTitleImageTag, &UIQuestWindow::m_pTitleImage>(),
        UIPartByTag<&UIQuestWindow::m_nNewIconTag, &UIQuestWindow::m_pNewIcon>(),
        UIPartByTag<&UIQuestWindow::m_nRewardCursorTag, &UIQuestWindow::m_pRewardCursor>(),
        UIPartByTag<&UIQuestWindow::m_nInfoTag, &UIQuestWindow::m_pInfo>(),
        UIPartByTag<&UIQuestWindow::m_nRewardInfoTag, &UIQuestWindow::m_pRewardInfo>(),
        UIPartByTag<&UIQuestWindow::m_nProgressTag, &UIQuestWindow::m_pProgress>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

void UIQuestWindow::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

void UIQuestWindow::ShowQuest(QuestRecord* quest)
{
    FindChildren();
    m_pQuest = quest;
    if (!quest)
        return;
    if (m_pTitle)
        m_pTitle->SetText(quest->m_QuestName);
    if (m_pInfo)
        m_pInfo->SetText(quest->m_Explanation);
    // A quest without a progress record counts as never seen and cleared 0 times.
    auto progress = g_PlayerSaveData.m_QuestProgress.find(quest->m_nKey);
    const bool hasRecord = progress != g_PlayerSaveData.m_QuestProgress.end();
    const uint32_t clears = hasRecord ? progress->second.m_nClearCount : 0;
    if (m_pLevel) {
        char text[128];
        // The level is the clear count plus the quest's initial level, e.g. 3 clears on initial
        // level 5 reads "LV 8".
        std::snprintf(text, sizeof text, "LV %d", static_cast<int>(clears) + quest->m_nInitialLevel);
        m_pLevel->SetText(text);
    }
    // The name image is used only when the quest has one and the sprite exists; then the text
    // title is hidden, otherwise the text shows and the image is hidden.
    if (quest->m_nNameImage && m_pTitleImage) {
        if (m_pTitle)
            SetActive(m_pTitle->GetOwner(), false);
        SetActive(m_pTitleImage->GetOwner(), true);
        m_pTitleImage->SetAtlasEntry(quest->m_nNameImage);
    } else {
        if (m_pTitle)
            SetActive(m_pTitle->GetOwner(), true);
        if (m_pTitleImage)
            SetActive(m_pTitleImage->GetOwner(), false);
    }
    if (m_pNewIcon) {
        // No record or not yet seen shows the new icon; seen and cleared at least once shows the
        // clear icon; seen but never cleared hides it.
        if (hasRecord && progress->second.m_nSeen) {
            if (clears >= 1) {
                m_pNewIcon->SetAtlasEntry(kClearIcon);
                SetActive(m_pNewIcon->GetOwner(), true);
            } else {
                SetActive(m_pNewIcon->GetOwner(), false);
            }
        } else {
            m_pNewIcon->SetAtlasEntry(kNewIcon);
            SetActive(m_pNewIcon->GetOwner(), true);
        }
    }
    // Rows are set before the page is reset, because ShowRewardPage places the cursor on the
    // laid-out rows.
    ShowRewardProgress(quest);
    m_nRewardPage = 0;
    ShowRewardPage(0);
}

void UIQuestWindow::ShowRewardProgress(QuestRecord* quest)
{
    if (!m_pProgress || !quest)
        return;
    // Every cell, not only the rows the previous quest left shown.
    for (GameObj* cell : m_pProgress->GetCellObjects())
        SetActive(cell, true);
    // Laid out with every cell active so that GetItems returns all rows before any is hidden.
    m_pProgress->Reposition(true);
    const std::vector<GameObj*> items = m_pProgress->GetItems();
    const std::vector<const QuestReward*> listed = ListedRewards(*quest);
    // The loop runs over the recorded cells, while the rows are taken from the laid-out items.
    const size_t rows = m_pProgress->GetCellCount();
    // No items laid out: nothing to walk (a modulo by zero otherwise).
    for (size_t i = 0; !items.empty() && i < rows; ++i) {
        // When fewer items than cells are alive the index wraps: with 5 cells and 4 items, i = 4
        // reuses item 0.
        GameObj* row = items[i % items.size()];
        // Rows past the listed rewards are hidden, e.g. 2 rewards on 4 rows show rows 0 and 1 and
        // hide 2 and 3.
        if (i < listed.size()) {
            SetActive(row, true);
            auto* atlas = row->GetComponentInChildren<TextureAtlas>();
            if (atlas)
                atlas->SetAtlasEntry(IsRewardHeld(*listed[i]) ? kRewardIcon : kRewardIconBlack);
        } else {
            SetActive(row, false);
        }
    }
    // Laid out again now that the unused rows are inactive.
    m_pProgress->Reposition(true);
}

void UIQuestWindow::ShowRewardPage(int page)
{
    if (!m_pQuest)
        return;
    const std::vector<const QuestReward*> listed = ListedRewards(*m_pQuest);
    // A quest without listed rewards has no page to show.
    if (listed.empty())
        return;
    const int n = static_cast<int>(listed.size());
    // The page wraps into 0..n-1: with 3 rewards, -1 % 3 is -1 and becomes 2, while 3 becomes 0,
    // so stepping past either end cycles.
    page %= n;
    if (page < 0)
        page += n;
    if (m_pProgress && m_pRewardCursor) {
        const std::vector<GameObj*> items = m_pProgress->GetItems();
        GameObj* cursor = m_pRewardCursor->GetOwner();
        if (!items.empty() && cursor->GetTransform()) {
            // The cursor takes the row's world x and y; its z is left as it was.
            GameObj* row = items[static_cast<size_t>(page) % items.size()];
            if (row->GetTransform()) {
                const Vec3 at = row->GetTransform()->WorldPosition();
                cursor->GetTransform()->SetWorldPosition(at.x, at.y);
            }
        }
    }
    // The page is stored even when the cursor had no row or transform to move to.
    m_nRewardPage = page;
    if (m_pRewardInfo) {
        const QuestReward& reward = *listed[static_cast<size_t>(page)];
        // A held reward shows info entry 1, otherwise entry 0; when that entry is missing, e.g. a
        // held reward with only one entry, the undefined text shows.
        const size_t entry = IsRewardHeld(reward) ? 1 : 0;
        if (entry < reward.m_RewardInfo.size())
            m_pRewardInfo->SetText(reward.m_RewardInfo[entry].m_Name + "\n" + reward.m_RewardInfo[entry].m_Suggestion);
        else
            m_pRewardInfo->SetText(UndefinedRewardText());
    }
}

// --- UIFrameQuestSelect

UIFrameQuestSelect::UIFrameQuestSelect(GameObj* owner) : UIFrame(owner, s_Class) {}

const LuaKeys UIFrameQuestSelect::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIFrameQuestSelect::m_nOpenSound>("open", LuaRef::Sound),
        LuaKey::Name<&UIFrameQuestSelect::m_nStageSound>("change_stage", LuaRef::Sound),
        LuaKey::Name<&UIFrameQuestSelect::m_nQuestSound>("change_quest", LuaRef::Sound),
        LuaKey::Name<&UIFrameQuestSelect::m_nRewardSound>("change_reward", LuaRef::Sound),
        LuaKey::Name<&UIFrameQuestSelect::m_nCloseSound>("close", LuaRef::Sound),
    },
};

const LuaKeys UIFrameQuestSelect::s_Keys{
    "UIFrameQuestSelect",
    {
        LuaKey::Name<&UIFrameQuestSelect::m_nTabTableTag>("tab_table", LuaRef::OpeningTable),
        LuaKey::Name<&UIFrameQuestSelect::m_nQuestWindowTag>("quest_window", LuaRef::OptionalTag),
        LuaKey::Name<&UIFrameQuestSelect::m_nNumberDisplayTag>("quest_number_display", LuaRef::OptionalTag),
        LuaKey::String<&UIFrameQuestSelect::m_ConfirmText>("yes_no_window_text"),
        LuaKey::Point<&UIFrameQuestSelect::m_fConfirmX, &UIFrameQuestSelect::m_fConfirmY>("yes_no_window_offset"),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
    &UIFrame::s_Keys,
};

bool UIFrameQuestSelect::Load(lua_State* L)
{
    // The frame's keys are loaded before this class's own keys are read.
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

bool UIFrameQuestSelect::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

void UIFrameQuestSelect::Open()
{
    // The base opens first; FindChildren then sets the first tab selection and the open sound
    // plays last.
    UIFrame::Open();
    FindChildren();
    PlayUISound(m_nOpenSound);
}

void UIFrameQuestSelect::FindChildren()
{
    // Parts are looked up again on every Open.
    static constexpr UITaggedPart<UIFrameQuestSelect> kParts[] = {
        UIPartByTag<&UIFrameQuestSelect::m_nTabTableTag, &UIFrameQuestSelect::m_pTabTable>(),
        UIPartByTag<&UIFrameQuestSelect::m_nQuestWindowTag, &UIFrameQuestSelect::m_pQuestWindow>(),
        UIPartByTag<&UIFrameQuestSelect::m_nNumberDisplayTag, &UIFrameQuestSelect::m_pNumberDisplay>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
    // Without a tab table, or with no laid-out tab, the selection is cleared and nothing is
    // linked.
    if (!m_pTabTable) {
        UIFrame::SetSelection(nullptr);
        return;
    }
    // Lays the tabs out only if a layout is pending.
    m_pTabTable->Reposition(false);
    const size_t n = m_pTabTable->GetCellCount();
    const std::vector<GameObj*> items = m_pTabTable->GetItems();
    if (n < 1 || items.empty()) {
        UIFrame::SetSelection(nullptr);
        return;
    }
    GameObj* first = nullptr;
    GameObj* startTab = nullptr;
    GameObj* previous = nullptr;
    GameObj* beforePrevious = nullptr;
    GameObj* chosen = nullptr;
    int usable = 0;
    // Every recorded cell is visited; a tab lacking a UIStageTab or quests is deactivated and
    // skipped, so links join usable tabs only.
    for (size_t i = 0; i < n; ++i) {
        GameObj* tab = items[i % items.size()];
        // Every tab's colour tween is stopped and reset, usable or not.
        if (auto* color = tab->GetComponent<TweenColor>()) {
            color->Play(false);
            color->ResetToBeginning();
        }
        auto* stage = tab->GetComponent<UIStageTab>();
        if (!stage || stage->GetQuests().empty()) {
            SetActive(tab, false);
            continue;
        }
        ++usable;
        if (!first)
            first = tab;
        if (!startTab && stage->IsStartSelected())
            startTab = tab;
        // Each usable tab links the one before it. For usable A, B, C: at B, A gets (none, B); at
        // C, B gets (A, C); after the loop C gets (B, none).
        if (previous)
            LinkTab(previous, beforePrevious, tab);
        beforePrevious = previous;
        previous = tab;
        const std::vector<QuestRecord*>& quests = stage->GetQuests();
        // A later match overwrites an earlier one, so the last tab holding the last quest wins;
        // m_nPendingIndex is used by the next stage change.
        for (size_t q = 0; q < quests.size(); ++q)
            if (quests[q]->m_nKey == g_LastSelectedQuestKey) {
                chosen = tab;
                m_nPendingIndex = static_cast<int>(q);
            }
    }
    // The tab holding the last quest comes first, then the first start-selected tab, then the
    // first usable one; with none usable the selection is cleared.
    UIFrame::SetSelection(chosen ? chosen : startTab ? startTab : first);
    // With a single usable tab no link is written at all.
    if (usable >= 2)
        LinkTab(previous, beforePrevious, nullptr);
}

void UIFrameQuestSelect::SetSelection(GameObj* object)
{
    // The stage sound plays only when a tab was already selected, so the selection made by
    // FindChildren is silent.
    if (GetSelected())
        PlayUISound(m_nStageSound);
    UIFrame::SetSelection(object);
}

void UIFrameQuestSelect::OnPad(uint32_t mask)
{
    // Only mask 32 closes, and never while already closing; the close sound follows the closing
    // event.
    if (m_bClosing || mask != 32)
        return;
    Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
    PlayUISound(m_nCloseSound);
}

void UIFrameQuestSelect::OnMessage(IMessage* message)
{
    // The base handles every message first; only result messages go on below.
    UIFrame::OnMessage(message);
    if (message->GetTypeId() != MsgUIResult::s_Class.Key)
        return;
    const auto* r = static_cast<const MsgUIResult*>(message);
    if (r->m_Values.empty())
        return;
    const NameId name = static_cast<NameId>(r->m_Values[0]);
    if (name == g_nResultStageChange) {
        auto* tab = r->m_pSender ? r->m_pSender->GetComponent<UIStageTab>() : nullptr;
        // The quest list is copied from the sending tab, or emptied if the sender has none. The
        // pending index from FindChildren is used once and then reset to -1, which keeps cursor 0.
        m_Quests = tab ? tab->GetQuests() : std::vector<QuestRecord*>();
        m_nCursor = 0;
        ShowQuest(m_nPendingIndex < 0 ? -1 : m_nPendingIndex, false);
        m_nPendingIndex = -1;
    } else if (name == g_nResultRewardNext || name == g_nResultRewardPrev) {
        if (m_pQuestWindow) {
            // ShowRewardPage wraps the page, so the plus or minus one cycles through the rewards.
            m_pQuestWindow->ShowRewardPage(m_pQuestWindow->GetRewardPage() + (name == g_nResultRewardNext ? 1 : -1));
            PlayUISound(m_nRewardSound);
        }
    } else if (name == g_nResultQuestNext) {
        // The cursor stops at the last quest without wrapping; the sound plays only when it moves.
        if (m_nCursor + 1 < static_cast<int>(m_Quests.size())) {
            ++m_nCursor;
            ShowQuest(-1, true);
            PlayUISound(m_nQuestSound);
        }
    } else if (name == g_nResultQuestPrev) {
        // The cursor stops at the first quest; the emptiness check keeps the cursor at 0 on an
        // empty list.
        if (m_nCursor > 0 && !m_Quests.empty()) {
            --m_nCursor;
            ShowQuest(-1, true);
            PlayUISound(m_nQuestSound);
        }
    } else if (name == g_nResultStartConfirm) {
        GameObj* panel = UIRoot::FindPanel(HashName("ui_common_yes_no"));
        // A tap of A asks twice (its pad event, then its click when the question is not up yet).
        if (panel && panel->IsActive())
            return;
        auto* dialog = panel ? panel->GetComponent<UIFrameCommonYesNo>() : nullptr;
        if (!dialog) {
            LOG_ERROR << "UIFrameQuestSelect: no panel \"ui_common_yes_no\" with a UIFrameCommonYesNo to confirm with";
            return;
        }
        // The text and offset are set before the panel opens.
        dialog->m_InfoText = m_ConfirmText;
        dialog->SetWindowPosition(m_fConfirmX, m_fConfirmY);
        UIRoot::OpenPanel(HashName("ui_common_yes_no"));
    } else if (name == g_nResultCloseWindow) {
        // Only a second value of 1 starts the quest: the root gets StartQuest with the current
        // quest's key, and this frame then closes.
        if (r->m_Values.size() >= 2 && r->m_Values[1] == 1 && m_nCursor < static_cast<int>(m_Quests.size()) &&
            m_pRoot) {
            PostResult(GetOwner(), m_pRoot->GetOwner(),
                       {static_cast<int32_t>(g_nResultStartQuest), static_cast<int32_t>(m_Quests[m_nCursor]->m_nKey)});
            Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
        }
    }
}

void UIFrameQuestSelect::ShowQuest(int index, bool animate)
{
    // Past the end nothing changes; any negative index keeps the present cursor.
    if (m_Quests.empty() || index >= static_cast<int>(m_Quests.size()))
        return;
    if (index >= 0)
        m_nCursor = index;
    QuestRecord* quest = m_Quests[static_cast<size_t>(m_nCursor)];
    if (m_pQuestWindow)
        m_pQuestWindow->ShowQuest(quest);
    if (m_pNumberDisplay)
        m_pNumberDisplay->SetIndex(m_nCursor, static_cast<int>(m_Quests.size()), animate);
    // Remembered so that the next FindChildren reopens on this quest.
    g_LastSelectedQuestKey = quest->m_nKey;
}
