// The parameter upgrade screen (UIUpgradeBar, UIAccessoryBar, UIFrameUpgradeParameter).
#include "Components/UI/UIUpgradeParameter.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Game/ActorController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "Components/UI/UIDialogFrames.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UILayoutWidgets.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "System/Common/Log.h"
#include "System/Graphics/Color.h"
#include "System/Lua/LuaTableReader.h"
#include "World/AccessoryTable.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"
#include "World/Transform.h"

// Result names travel as the first int32 of a MsgUIResult, and OnMessage compares them back as
// NameIds.
const NameId g_nResultLevelUp = HashName("LevelUp");
const NameId g_nResultLevelDown = HashName("LevelDown");
const NameId g_nResultAccessoryPrev = HashName("AccessoryPrev");
const NameId g_nResultAccessorySkipPrev = HashName("AccessorySkipPrev");
const NameId g_nResultAccessoryNext = HashName("AccessoryNext");
const NameId g_nResultAccessorySkipNext = HashName("AccessorySkipNext");
const NameId g_nResultAccessorySpecified = HashName("AccessorySpecified");

// Colours for numbers and the cost label: Saved for unchanged rows and a covered cost, Short when
// experience falls short, and Pending for raised rows otherwise.
const Color g_upgradeColorSaved = ColorFromUnits(1.0f, 1.0f, 1.0f, 1.0f);
const Color g_upgradeColorShort = ColorFromUnits(1.0f, 0.2f, 0.2f, 1.0f);
const Color g_upgradeColorPending = ColorFromUnits(0.08627451f, 0.9529412f, 0.5411765f, 1.0f);

const ClassKey UIUpgradeBar::s_Class("UIUpgradeBar");
const ClassKey UIAccessoryBar::s_Class("UIAccessoryBar");
const ClassKey UIFrameUpgradeParameter::s_Class("UIFrameUpgradeParameter");

namespace {

// Indexed by row kind 0 to 5; SetUpgradePieceSprites puts one entry on every piece of a row.
const NameId kPieceSprites[kUpgradeRowCount] = {
    HashName("upgrade_parameter/piece_hp_max"),         HashName("upgrade_parameter/piece_hp_cure"),
    HashName("upgrade_parameter/piece_attack"),         HashName("upgrade_parameter/piece_defense"),
    HashName("upgrade_parameter/piece_special_attack"), HashName("upgrade_parameter/piece_special_charge"),
};

// Indexed by honour level; Open shows no badge for levels outside 0 to 4.
const NameId kRankSprites[5] = {
    HashName("upgrade_parameter/honor_01"), HashName("upgrade_parameter/honor_02"),
    HashName("upgrade_parameter/honor_03"), HashName("upgrade_parameter/honor_04"),
    HashName("upgrade_parameter/honor_05"),
};

const char* const* const kRowTagNames = UIFrameUpgradeParameter::s_RowTags;
// Hashed from the frame's row tag names, with the index as the row kind. FindChildren finds rows
// by these tags, and OnLevelResult maps a sender's tag back to its kind.
const NameId kRowTags[kUpgradeRowCount] = {
    HashName(kRowTagNames[0]), HashName(kRowTagNames[1]), HashName(kRowTagNames[2]),
    HashName(kRowTagNames[3]), HashName(kRowTagNames[4]), HashName(kRowTagNames[5]),
};

const NameId kYesNoPanel = HashName("ui_common_yes_no");

// The row kinds' curves in the player status, in row order.
const int kRowStats[kUpgradeRowCount] = {eStat_Health,  eStat_HealthRecharge, eStat_Attack,
                                         eStat_Defense, eStat_SpecialAtk,     eStat_PowerRecharge};

// Wraps UIFindTaggedComponent with T's class key and casts the result to T.
template <class T>
T* FindTagged(GameObj* owner, NameId tag)
{
    return static_cast<T*>(UIFindTaggedComponent(owner, tag, T::s_Class.Key));
}

// Toggles a part without failing on a part that is null.
void SetShown(Component* component, bool shown)
{
    if (!component)
        return;
    if (shown)
        component->Enable();
    else
        component->Disable();
}

// Posts nothing unless both ends are given. Otherwise the values move into a new MsgUIResult,
// which is posted with no delay.
void PostResult(GameObj* sender, GameObj* target, std::vector<int32_t> values)
{
    if (!sender || !target)
        return;
    auto* result = new MsgUIResult(sender);
    result->m_Values = std::move(values);
    target->PostMessage(result, 0.0f);
}

// Returns the position of the equipped key in the owned list, the first one if the key appears
// twice, or -1 if the key is not owned.
int IndexOfEquipped()
{
    const std::vector<uint32_t>& owned = g_PlayerSaveData.m_OwnedAccessories;
    auto it = std::find(owned.begin(), owned.end(), g_PlayerSaveData.m_nEquippedAccessory);
    return it == owned.end() ? -1 : static_cast<int>(it - owned.begin());
}

} // namespace

// Walks the table object and its subtree in order, stopping at the first object outside it, and
// points every enabled atlas at the kind's piece. An out-of-range kind changes nothing.
void SetUpgradePieceSprites(int kind, GameObj* table)
{
    if (!table || kind < 0 || kind >= kUpgradeRowCount)
        return;
    const NameId entry = kPieceSprites[kind];
    for (GameObj *o = table, *end = table->GetNextSkippingSubtree(); o && o != end; o = o->GetNext())
        for (Component* c : o->GetComponents())
            if (c->IsEnabled() && c->IsKindOf(TextureAtlas::s_Class.Key))
                static_cast<TextureAtlas*>(c)->SetAtlasEntry(entry);
}

// --- UIUpgradeBar

UIUpgradeBar::UIUpgradeBar(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIUpgradeBar::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIUpgradeBar::m_nSelectSound>("select_bar", LuaRef::Sound),
    },
};

const LuaKeys UIUpgradeBar::s_Keys{
    "UIUpgradeBar",
    {
        LuaKey::Name<&UIUpgradeBar::m_nTitleTag>("label_title", LuaRef::ObjectTag),
        LuaKey::Name<&UIUpgradeBar::m_nNumberTag>("label_num", LuaRef::ObjectTag),
        LuaKey::Name<&UIUpgradeBar::m_nSelectTag>("sprite_select", LuaRef::ObjectTag),
        LuaKey::Name<&UIUpgradeBar::m_nArrowLeftTag>("sprite_arrow_left", LuaRef::ObjectTag),
        LuaKey::Name<&UIUpgradeBar::m_nArrowRightTag>("sprite_arrow_right", LuaRef::ObjectTag),
        LuaKey::Name<&UIUpgradeBar::m_nPiecesTag>("table_piece", LuaRef::OpeningTable),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
};

bool UIUpgradeBar::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIUpgradeBar::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

// The search runs only once: the flag is set first, so a part that is not found stays null for the
// bar's life.
void UIUpgradeBar::FindChildren()
{
    if (m_bFound)
        return;
    m_bFound = true;
    static constexpr UITaggedPart<UIUpgradeBar> kParts[] = {
        UIPartByTag<&UIUpgradeBar::m_nTitleTag, &UIUpgradeBar::m_pTitle>(),
        UIPartByTag<&UIUpgradeBar::m_nNumberTag, &UIUpgradeBar::m_pNumber>(),
        UIPartByTag<&UIUpgradeBar::m_nSelectTag, &UIUpgradeBar::m_pSelect>(),
        UIPartByTag<&UIUpgradeBar::m_nArrowLeftTag, &UIUpgradeBar::m_pArrowLeft>(),
        UIPartByTag<&UIUpgradeBar::m_nArrowRightTag, &UIUpgradeBar::m_pArrowRight>(),
        UIPartByTag<&UIUpgradeBar::m_nPiecesTag, &UIUpgradeBar::m_pPieces>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

// The parts are looked up before the base OnEnable runs.
void UIUpgradeBar::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

void UIUpgradeBar::Start()
{
    // A kind still unset has no piece of its own: the pieces keep what the data gave them.
    if (m_pPieces)
        SetUpgradePieceSprites(m_nRowKind, m_pPieces->GetOwner());
}

// Discards raises that were not applied: the current level and shown value go back to the saved
// ones before the refresh. The highlight and arrows stay hidden until OnSelect.
void UIUpgradeBar::Open()
{
    m_nCurrentLevel = m_nSavedLevel;
    m_nShownValue = m_nSavedValue;
    Refresh(false);
    if (m_pTitle)
        m_pTitle->SetText(GetOwner()->GetObjectName());
    SetShown(m_pSelect, false);
    SetShown(m_pArrowLeft, false);
    SetShown(m_pArrowRight, false);
}

// An unchanged row always takes the Saved colour. A raised row is Short or Pending by the frame's
// flag: saved 3, current 5 and too little experience shows Short.
void UIUpgradeBar::Refresh(bool shortage)
{
    UpdatePieces(m_nCurrentLevel);
    if (!m_pNumber)
        return;
    if (m_nCurrentLevel == m_nSavedLevel)
        m_pNumber->SetColor(g_upgradeColorSaved);
    else
        m_pNumber->SetColor(shortage ? g_upgradeColorShort : g_upgradeColorPending);
    char text[32];
    std::snprintf(text, sizeof text, "%d", m_nShownValue);
    m_pNumber->SetText(text);
}

// Lays out the table, then walks its cells. Pieces with an index below count are activated and the
// rest are deactivated; when there are fewer items than cells, the items wrap round through the
// modulo.
void UIUpgradeBar::UpdatePieces(int count)
{
    if (!m_pPieces)
        return;
    m_pPieces->Reposition(false);
    const size_t cells = m_pPieces->GetCellCount();
    const std::vector<GameObj*> items = m_pPieces->GetItems();
    GameObj* parent = GetOwner()->GetParent();
    // When the parent has a TweenColor, it is the blink that every pending piece follows.
    UITweener* reference = parent ? parent->GetComponent<TweenColor>() : nullptr;
    // No laid-out piece: nothing to walk (a modulo by zero otherwise).
    for (size_t i = 0; !items.empty() && i < cells; ++i) {
        GameObj* piece = items[i % items.size()];
        const int index = static_cast<int>(i);
        if (index >= count) {
            if (piece->IsActive())
                piece->Deactivate();
            continue;
        }
        if (!piece->IsActive())
            piece->Activate();
        auto* tween = piece->GetComponent<TweenColor>();
        if (!tween)
            continue;
        // Saved pieces are reset to factor 0. Pending pieces copy the reference's duration, signed
        // speed and factor, so they blink in phase. Without a parent tween, the first pending
        // piece plays and becomes the reference for the rest.
        if (index < m_nSavedLevel) {
            tween->Reset();
        } else if (reference) {
            tween->SetDuration(reference->GetDuration());
            tween->SetAmountPerDelta(reference->GetAmountPerDelta());
            tween->SetFactor(reference->GetFactor());
        } else {
            tween->Play(true);
            reference = tween;
        }
    }
}

// The highlight and arrows follow the selection, and the select sound plays on deselection.
void UIUpgradeBar::OnSelect(bool selected)
{
    SetShown(m_pSelect, selected);
    SetShown(m_pArrowLeft, selected);
    SetShown(m_pArrowRight, selected);
    if (!selected)
        PlayUISound(m_nSelectSound);
}

// Carries only the result name; the frame learns the row from the sender's tag.
void UIUpgradeBar::PostToFrame(NameId result)
{
    if (m_pFrame)
        PostResult(GetOwner(), m_pFrame->GetOwner(), {static_cast<int32_t>(result)});
}

// Nothing happens while the frame is closing. Mask 8 always asks for a raise and leaves the
// decision to the frame; mask 4 asks for a lowering only when the bar is above its saved level.
void UIUpgradeBar::OnPad(uint32_t mask)
{
    if (m_pFrame && m_pFrame->IsClosing())
        return;
    if (mask == 8)
        PostToFrame(g_nResultLevelUp);
    else if (mask == 4 && m_nSavedLevel < m_nCurrentLevel)
        PostToFrame(g_nResultLevelDown);
}

// --- UIAccessoryBar

UIAccessoryBar::UIAccessoryBar(GameObj* owner) : UIWidget(owner, s_Class) {}

// Select, next, previous.
const LuaKeys UIAccessoryBar::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIAccessoryBar::ReadSound<0>>("select_bar", LuaRef::Sound),
        LuaKey::Name<&UIAccessoryBar::ReadSound<1>>("item_next", LuaRef::Sound),
        LuaKey::Name<&UIAccessoryBar::ReadSound<2>>("item_prev", LuaRef::Sound),
    },
};

const LuaKeys UIAccessoryBar::s_Keys{
    "UIAccessoryBar",
    {
        LuaKey::Name<&UIAccessoryBar::m_nNameTag>("label_name", LuaRef::ObjectTag),
        LuaKey::Name<&UIAccessoryBar::m_nInfoTag>("label_info", LuaRef::ObjectTag),
        LuaKey::Name<&UIAccessoryBar::m_nArrowLeftTag>("sprite_arrow_left", LuaRef::ObjectTag),
        LuaKey::Name<&UIAccessoryBar::m_nArrowRightTag>("sprite_arrow_right", LuaRef::ObjectTag),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
};

bool UIAccessoryBar::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIAccessoryBar::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIAccessoryBar::FindChildren()
{
    if (m_bFound)
        return;
    m_bFound = true;
    static constexpr UITaggedPart<UIAccessoryBar> kParts[] = {
        UIPartByTag<&UIAccessoryBar::m_nNameTag, &UIAccessoryBar::m_pName>(),
        UIPartByTag<&UIAccessoryBar::m_nInfoTag, &UIAccessoryBar::m_pInfo>(),
        UIPartByTag<&UIAccessoryBar::m_nArrowLeftTag, &UIAccessoryBar::m_pArrowLeft>(),
        UIPartByTag<&UIAccessoryBar::m_nArrowRightTag, &UIAccessoryBar::m_pArrowRight>(),
    };
    UIFindParts(*this, GetOwner(), kParts);
}

void UIAccessoryBar::OnEnable()
{
    FindChildren();
    UIWidget::OnEnable();
}

// Asks the frame to equip the index of the equipped accessory, which also fills the name and info
// texts. An index of -1 (not owned) is stored by the frame and goes no further.
void UIAccessoryBar::Open()
{
    SetShown(m_pArrowLeft, false);
    SetShown(m_pArrowRight, false);
    PostToFrame(g_nResultAccessorySpecified, IndexOfEquipped(), true);
}

// Follows the same pattern as UIUpgradeBar, playing sound slot 0 on deselection.
void UIAccessoryBar::OnSelect(bool selected)
{
    SetShown(m_pArrowLeft, selected);
    SetShown(m_pArrowRight, selected);
    if (!selected)
        PlayUISound(m_aSounds[0]);
}

// The value is appended only when withValue is set, so paging results carry the name alone.
void UIAccessoryBar::PostToFrame(NameId result, int32_t value, bool withValue)
{
    if (!m_pFrame)
        return;
    std::vector<int32_t> values{static_cast<int32_t>(result)};
    if (withValue)
        values.push_back(value);
    PostResult(GetOwner(), m_pFrame->GetOwner(), std::move(values));
}

// Masks 4 and 256 page back with the sound in slot 2, and masks 8 and 512 page forward with the
// sound in slot 1; any other mask does nothing.
void UIAccessoryBar::OnPad(uint32_t mask)
{
    if (m_pFrame && m_pFrame->IsClosing())
        return;
    switch (mask) {
    case 4: PostToFrame(g_nResultAccessoryPrev, 0, false), PlayUISound(m_aSounds[2]); break;
    case 256: PostToFrame(g_nResultAccessorySkipPrev, 0, false), PlayUISound(m_aSounds[2]); break;
    case 8: PostToFrame(g_nResultAccessoryNext, 0, false), PlayUISound(m_aSounds[1]); break;
    case 512: PostToFrame(g_nResultAccessorySkipNext, 0, false), PlayUISound(m_aSounds[1]); break;
    default: break;
    }
}

// The parts are looked up first, since this may be called before OnEnable. The name label reports
// its width, and the right arrow is placed 25 units past the left arrow's x plus that width, at
// the left's y and its own z. With no name label the width stays 0.
void UIAccessoryBar::SetTexts(const std::string& name, const std::string& info)
{
    FindChildren();
    float width = 0.0f, height = 0.0f;
    if (m_pName)
        m_pName->SetText(name, width, height);
    if (m_pInfo)
        m_pInfo->SetText(info);
    if (!m_pArrowLeft || !m_pArrowRight)
        return;
    Transform* left = m_pArrowLeft->GetOwner()->GetTransform();
    Transform* right = m_pArrowRight->GetOwner()->GetTransform();
    if (!left || !right)
        return;
    right->SetLocalPosition(left->LocalMatrix().m[3][0] + width + 25.0f, left->LocalMatrix().m[3][1],
                            right->LocalMatrix().m[3][2]);
    right->UpdateWorldMatrices();
}

// --- UIFrameUpgradeParameter

UIFrameUpgradeParameter::UIFrameUpgradeParameter(GameObj* owner) : UIFrame(owner, s_Class) {}

// In the order of the frame's sound slots.
const LuaKeys UIFrameUpgradeParameter::s_SoundKeys{
    "sound_effect",
    {
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_Open>>("open_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_Accept>>("upgrade_accept", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_NoExperience>>("no_experience", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_OpenConfirm>>("open_confirm_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_SelectConfirm>>("select_confirm_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_Close>>("close_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_ForceClose>>("force_close_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_CancelClose>>("cancel_close_window", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_LevelUp>>("level_up", LuaRef::Sound),
        LuaKey::Name<&UIFrameUpgradeParameter::ReadSound<eSound_LevelDown>>("level_down", LuaRef::Sound),
    },
};

const LuaKeys UIFrameUpgradeParameter::s_Keys{
    "UIFrameUpgradeParameter",
    {
        // Only 1 makes the rows selectable.
        LuaKey::Integer<&UIFrameUpgradeParameter::ReadUpdatable>("updatable"),
        LuaKey::String<&UIFrameUpgradeParameter::m_AcceptText>("accept_upgrade_confirm_text"),
        LuaKey::String<&UIFrameUpgradeParameter::m_CancelText>("cancel_upgrade_confirm_text"),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nSelectTag>("select", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nTableTag>("table", LuaRef::OpeningTable),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nAccessoryTag>("accessory", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nCostLabelTag>("label_experience_cost", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nTotalLabelTag>("label_experience_total", LuaRef::ObjectTag),
        LuaKey::Name<&UIFrameUpgradeParameter::m_nRankTag>("sprite_rank_badge", LuaRef::ObjectTag),
        LuaKey::Table("sound_effect", s_SoundKeys),
    },
    &UIFrame::s_Keys,
};

// Reads the UIFrame keys through LoadFrame, then this level's keys.
bool UIFrameUpgradeParameter::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    ReadKeys(L, s_Keys);
    return true;
}

// Also true for every key that UIFrame accepts.
bool UIFrameUpgradeParameter::IsKindOf(TypeKey key) const { return key == s_Class.Key || UIFrame::IsKindOf(key); }

StatusParameter* UIFrameUpgradeParameter::PlayerStatus() const
{
    // Looked up at each use: the player may be replaced while the screen's stage lives on.
    QuestView* quest = FindRootQuestView();
    GameObj* player = quest ? quest->m_pPlayerObj : nullptr;
    return player ? player->GetComponent<StatusParameter>() : nullptr;
}

// Gives the price of going from level to level + 1: the curve table's entry at that level, or the
// step entry past the table. A table of 3 entries prices level 5 with step.second.
int64_t UIFrameUpgradeParameter::LevelCost(int level, int kind) const
{
    const StatusParameter* status = PlayerStatus();
    // No status, a kind outside 0 to 5, or a negative level costs 0, and OnLevelResult refuses a
    // cost of 0.
    if (!status || kind < 0 || kind >= kUpgradeRowCount || level < 0)
        return 0;
    const StatCurve& curve = status->GetCurve(kRowStats[kind]);
    const float cost = static_cast<size_t>(level) < curve.table.size() ? curve.table[static_cast<size_t>(level)].second
                                                                       : curve.step.second;
    // Past 2^53 a cost is no whole number any more; bounded there, six rows' worth still add
    // up in 64 bits.
    return std::min<int64_t>(LuaTruncateToInt64(cost), int64_t(1) << 53);
}

// Gives row values as they are shown: kind 1 in hundredths rounded half up (0.125 shows 13), and
// kind 5 in whole seconds, rounded. An unknown kind or a missing status shows 0.
int UIFrameUpgradeParameter::DisplayValue(int level, int kind) const
{
    const StatusParameter* status = PlayerStatus();
    if (!status)
        return 0;
    switch (kind) {
    case 0: return LuaTruncateToInt32(status->ComputeHealth(level));
    case 1: return LuaTruncateToInt32(status->ComputeHealthRecharge(level) * 100.0f + 0.5f);
    case 2: return LuaTruncateToInt32(status->ComputeAttack(level));
    case 3: return LuaTruncateToInt32(status->ComputeDefense(level));
    case 4: return LuaTruncateToInt32(status->ComputeSpecialAtk(level));
    // The power recharge is the seconds an empty gauge takes to fill (the power controller's
    // reading): a percent of it would show 3000 for 30 s. The row says seconds.
    case 5: return LuaTruncateToInt32(status->ComputePowerRecharge(level) + 0.5f);
    default: return 0;
    }
}

// Maps result names to paging ops 2 to 6. Any other name gives -1, which OnMessage passes on.
int UIFrameUpgradeParameter::AccessoryOpFromResult(NameId name)
{
    if (name == g_nResultAccessoryNext)
        return 2;
    if (name == g_nResultAccessoryPrev)
        return 3;
    if (name == g_nResultAccessorySkipNext)
        return 4;
    if (name == g_nResultAccessorySkipPrev)
        return 5;
    if (name == g_nResultAccessorySpecified)
        return 6;
    return -1;
}

// Steps and skips of 10 wrap round. With n = 25, a skip forward from 20 stops at 24, and from 24
// lands on 10; a skip back from 3 stops at 0, and from 0 lands on 14. With n = 4, a skip back from
// 0 lands on 4 - 1 - 2 = 1.
int UIFrameUpgradeParameter::PageAccessory(int op, int i, int n)
{
    // An empty list has nowhere to page to.
    if (n <= 0)
        return i;
    switch (op) {
    case 2: return i + 1 >= n ? 0 : i + 1;
    case 3: return i - 1 < 0 ? n - 1 : i - 1;
    case 4:
        if (i + 10 < n)
            return i + 10;
        return i == n - 1 ? 10 % n : n - 1;
    case 5:
        if (i - 10 >= 0)
            return i - 10;
        return i == 0 ? n - 1 - 10 % n : 0;
    default: return i;
    }
}

// True when any found row's current level differs from its saved one. This gates the accept and
// cancel confirmations.
bool UIFrameUpgradeParameter::AnyChange() const
{
    for (const UIUpgradeBar* row : m_apRows)
        if (row && row->m_nCurrentLevel != row->m_nSavedLevel)
            return true;
    return false;
}

// Compared in 64 bits, so a pending sum of several capped costs cannot overflow.
bool UIFrameUpgradeParameter::Shortage() const
{
    return static_cast<int64_t>(g_PlayerSaveData.m_nExperience) < m_nPendingCost;
}

// The cost takes the Short colour when experience cannot cover it. The total shows as "/" followed
// by the experience.
void UIFrameUpgradeParameter::RefreshCostLabels()
{
    char text[256];
    if (m_pCostLabel) {
        m_pCostLabel->SetColor(Shortage() ? g_upgradeColorShort : g_upgradeColorSaved);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(m_nPendingCost));
        m_pCostLabel->SetText(text);
    }
    if (m_pTotalLabel) {
        std::snprintf(text, sizeof text, "/%d", static_cast<int>(g_PlayerSaveData.m_nExperience));
        m_pTotalLabel->SetText(text);
    }
}

void UIFrameUpgradeParameter::RefreshAllBars(bool shortage)
{
    for (UIUpgradeBar* row : m_apRows)
        if (row)
            row->Refresh(shortage);
}

// The whole purchase is refused when experience falls short. Otherwise the cost is spent, and each
// found row's level is written to the save data and becomes its saved level and value. The save
// entry of a row that was not found is left untouched.
void UIFrameUpgradeParameter::Apply()
{
    // A purchase only ever spends experience, and only what there is.
    if (m_nPendingCost > static_cast<int64_t>(g_PlayerSaveData.m_nExperience))
        return;
    if (m_nPendingCost > 0)
        g_PlayerSaveData.m_nExperience -= static_cast<uint32_t>(m_nPendingCost);
    m_nPendingCost = 0;
    for (int kind = 0; kind < kUpgradeRowCount; ++kind) {
        UIUpgradeBar* row = m_apRows[kind];
        if (!row)
            continue;
        g_PlayerSaveData.m_aLevels[kind] = static_cast<uint32_t>(row->m_nCurrentLevel);
        row->m_nSavedLevel = row->m_nCurrentLevel;
        row->m_nSavedValue = row->m_nShownValue;
        row->Refresh(false);
    }
    RefreshCostLabels();
}

// Children are looked up on the first Open, and again on each Open while no row table has been
// found. The selection is set only on an updatable screen. The pending cost restarts at 0, and the
// accessory index and count for paging are read from the save data.
void UIFrameUpgradeParameter::Open()
{
    UIFrame::Open();
    if (!m_pRowTable)
        FindChildren();
    if (m_bUpdatable)
        UIFrame::SetSelection(m_nSelectTag ? GetOwner()->FindActiveByTag(m_nSelectTag) : nullptr);
    m_nPendingCost = 0;
    RefreshCostLabels();
    m_nAccessoryIndex = IndexOfEquipped();
    m_nAccessoryCount = static_cast<int>(g_PlayerSaveData.m_OwnedAccessories.size());
    const int32_t rank = g_PlayerSaveData.m_nHonourLevel;
    auto* badge = m_pRankObject ? m_pRankObject->GetComponent<TextureAtlas>() : nullptr;
    // A rank outside the five badges has none to show.
    if (badge && rank >= 0 && rank < 5)
        badge->SetAtlasEntry(kRankSprites[rank]);
    PlayUISound(m_aSounds[eSound_Open]);
}

// Each row found by its tag takes its kind and its saved level from the save data. Its current
// level and shown value start equal to the saved ones.
void UIFrameUpgradeParameter::FindChildren()
{
    GameObj* o = GetOwner();
    static constexpr UITaggedPart<UIFrameUpgradeParameter> kParts[] = {
        UIPartByTag<&UIFrameUpgradeParameter::m_nCostLabelTag, &UIFrameUpgradeParameter::m_pCostLabel>(),
        UIPartByTag<&UIFrameUpgradeParameter::m_nTotalLabelTag, &UIFrameUpgradeParameter::m_pTotalLabel>(),
        UIPartByTag<&UIFrameUpgradeParameter::m_nRankTag, &UIFrameUpgradeParameter::m_pRankObject>(),
    };
    UIFindParts(*this, o, kParts);
    for (int kind = 0; kind < kUpgradeRowCount; ++kind) {
        UIUpgradeBar* row = FindTagged<UIUpgradeBar>(o, kRowTags[kind]);
        m_apRows[kind] = row;
        if (!row) {
            LOG_ERROR << "UIFrameUpgradeParameter of " << o->GetPrototypeName()
                      << ": no active row with a UIUpgradeBar tagged \"" << kRowTagNames[kind]
                      << "\"; that parameter is not shown";
            continue;
        }
        row->m_nRowKind = kind;
        row->m_nSavedLevel = static_cast<int>(g_PlayerSaveData.m_aLevels[kind]);
        row->m_nSavedValue = DisplayValue(row->m_nSavedLevel, kind);
        row->m_nCurrentLevel = row->m_nSavedLevel;
        row->m_nShownValue = row->m_nSavedValue;
    }
    // A TweenColor on the table object is set playing forwards here.
    GameObj* tableObject = m_nTableTag ? o->FindActiveByTag(m_nTableTag) : nullptr;
    if (!tableObject)
        return;
    if (auto* blink = tableObject->GetComponent<TweenColor>())
        blink->Play(true);
    m_pRowTable = tableObject->GetComponent<UITable>();
    if (!m_pRowTable)
        return;
    // When the table has more cells than items, rows wrap by the modulo, as in UpdatePieces.
    m_pRowTable->Reposition(false);
    const size_t rows = m_pRowTable->GetCellCount();
    const std::vector<GameObj*> items = m_pRowTable->GetItems();
    // No laid-out row: nothing to wire (a modulo by zero otherwise).
    for (size_t j = 0; !items.empty() && j < rows; ++j) {
        GameObj* row = items[j % items.size()];
        // Each row slides in. It is moved 800 units toward negative local x, then eases out from
        // there to its old world position over 0.2 s, with a delay of 0.03 s per row, so row 3
        // starts after 0.09 s.
        if (auto* slide = static_cast<TweenPosition*>(row->AddComponent("TweenPosition", nullptr))) {
            slide->SetMethod(eTweenMethod_EaseOut);
            slide->SetStyle(eTweenStyle_Once);
            slide->SetDuration(0.2f);
            slide->SetFactor(0.0f);
            slide->SetDelay(static_cast<float>(j) * 0.03f);
            if (Transform* t = row->GetTransform()) {
                const float toX = t->WorldPosition().x, toY = t->WorldPosition().y;
                t->SetLocalPosition(t->LocalMatrix().m[3][0] - 800.0f, t->LocalMatrix().m[3][1],
                                    t->LocalMatrix().m[3][2]);
                t->UpdateWorldMatrices();
                slide->SetFrom(t->WorldPosition().x, t->WorldPosition().y);
                slide->SetTo(toX, toY);
            }
            slide->Play(true);
        }
        // Up and down link to the neighbouring cells; the first row has no up neighbour and the
        // last has no down. Left and right are cleared.
        if (auto* keys = static_cast<UIButtonKeys*>(row->AddComponent("UIButtonKeys", nullptr))) {
            keys->SetNeighbour(eUIDirection_Up, j > 0 ? items[(j - 1) % items.size()] : nullptr);
            keys->SetNeighbour(eUIDirection_Down, j + 1 < rows ? items[(j + 1) % items.size()] : nullptr);
            keys->SetNeighbour(eUIDirection_Left, nullptr);
            keys->SetNeighbour(eUIDirection_Right, nullptr);
            keys->SetResolved(true);
        }
    }
    // The accessory object joins the chain: its up neighbour is the last row, and the last row's
    // down neighbour is the accessory.
    GameObj* accessory = m_nAccessoryTag ? o->FindActiveByTag(m_nAccessoryTag) : nullptr;
    if (!accessory || items.empty() || rows == 0)
        return;
    GameObj* lastRow = items[(rows - 1) % items.size()];
    if (auto* keys = static_cast<UIButtonKeys*>(accessory->AddComponent("UIButtonKeys", nullptr))) {
        keys->SetNeighbour(eUIDirection_Up, lastRow);
        keys->SetResolved(true);
    }
    if (auto* keys = lastRow->GetComponent<UIButtonKeys>())
        keys->SetNeighbour(eUIDirection_Down, accessory);
}

// The shared yes/no panel gets the text, the caller value (0 for accept, 1 for cancel) and the
// sounds. Only an accept whose panel opened sets m_bConfirming, which holds off level changes
// until the dialog's close result arrives.
void UIFrameUpgradeParameter::OpenConfirm(const std::string& text, int32_t callerValue, NameId yesSound,
                                          NameId cancelSound)
{
    GameObj* panel = UIRoot::FindPanel(kYesNoPanel);
    auto* dialog = panel ? panel->GetComponent<UIFrameCommonYesNo>() : nullptr;
    if (!dialog) {
        LOG_ERROR << "UIFrameUpgradeParameter: no panel \"ui_common_yes_no\" with a UIFrameCommonYesNo to confirm with";
        return;
    }
    dialog->m_InfoText = text;
    dialog->m_nCallerValue = callerValue;
    dialog->SetSounds(m_aSounds[eSound_OpenConfirm], m_aSounds[eSound_SelectConfirm], yesSound, cancelSound);
    if (UIRoot::OpenPanel(kYesNoPanel) && callerValue == 0)
        m_bConfirming = true;
}

// Mask 16 with changes opens the accept confirmation when experience covers the pending cost, and
// plays the no-experience sound otherwise. Mask 32 asks to confirm a cancel when there are
// changes, and closes at once when there are none.
void UIFrameUpgradeParameter::OnPad(uint32_t mask)
{
    if (m_bClosing)
        return;
    if (mask == 16) {
        if (!AnyChange())
            return;
        if (static_cast<int64_t>(g_PlayerSaveData.m_nExperience) >= m_nPendingCost)
            OpenConfirm(m_AcceptText, 0, m_aSounds[eSound_Accept], m_aSounds[eSound_Close]);
        else
            PlayUISound(m_aSounds[eSound_NoExperience]);
    } else if (mask == 32) {
        if (AnyChange()) {
            OpenConfirm(m_CancelText, 1, m_aSounds[eSound_ForceClose], m_aSounds[eSound_CancelClose]);
        } else {
            Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
            PlayUISound(m_aSounds[eSound_Close]);
        }
    }
}

// Ignored while an accept confirmation is open. The sender's tag gives the kind, and with
// duplicate tags the last match wins.
void UIFrameUpgradeParameter::OnLevelResult(NameId name, GameObj* sender)
{
    if (m_bConfirming || !sender)
        return;
    int kind = -1;
    for (int k = 0; k < kUpgradeRowCount; ++k)
        if (sender->GetTag() == kRowTags[k])
            kind = k;
    auto* bar = sender->GetComponent<UIUpgradeBar>();
    if (kind < 0 || !bar)
        return;
    if (name == g_nResultLevelUp) {
        const int64_t cost = LevelCost(bar->m_nCurrentLevel, kind);
        // A status-less screen has no curve to price a level with, a price of 0 or below would
        // give the level away (or pay for it), and a level past the curve's cap buys nothing:
        // each such raise is refused.
        const StatusParameter* status = PlayerStatus();
        const StatCurve* curve = status ? &status->GetCurve(kRowStats[kind]) : nullptr;
        // "priced" needs a curve and a positive cost. "worth" needs the next level's curve value
        // to differ, and excludes INT32_MAX so that the + 1 cannot overflow. "covered" needs
        // experience to meet the pending sum plus this cost.
        const bool priced = curve && cost > 0;
        const bool worth = curve && bar->m_nCurrentLevel < INT32_MAX &&
                           curve->Value(bar->m_nCurrentLevel + 1) != curve->Value(bar->m_nCurrentLevel);
        const bool covered = static_cast<int64_t>(g_PlayerSaveData.m_nExperience) >= m_nPendingCost + cost;
        // The first raise over the saved level goes through even when it is not covered, so the
        // shortage colours show; Apply and the accept key still demand the whole cost.
        if (priced && worth && (covered || bar->m_nCurrentLevel == bar->m_nSavedLevel)) {
            m_nPendingCost += cost;
            ++bar->m_nCurrentLevel;
            PlayUISound(m_aSounds[eSound_LevelUp]);
        } else {
            PlayUISound(m_aSounds[eSound_NoExperience]);
        }
    } else {
        // The bar asks only above its saved level; a late request after an Apply is dropped.
        if (bar->m_nCurrentLevel <= bar->m_nSavedLevel)
            return;
        // The level is lowered first, then the cost of the now-current level is taken back. A
        // raise from 3 added LevelCost(3), and lowering from 4 to 3 subtracts the same amount.
        --bar->m_nCurrentLevel;
        m_nPendingCost -= LevelCost(bar->m_nCurrentLevel, kind);
        PlayUISound(m_aSounds[eSound_LevelDown]);
    }
    bar->m_nShownValue = DisplayValue(bar->m_nCurrentLevel, kind);
    // Every bar is refreshed, because the shortage flag colours all raised rows.
    RefreshAllBars(Shortage());
    RefreshCostLabels();
}

// Op 6 takes the index from the second value, or -1 if there is none. The other ops page from the
// stored index over the count read at Open.
void UIFrameUpgradeParameter::OnAccessoryResult(int op, const MsgUIResult& result)
{
    int index = m_nAccessoryIndex;
    if (op == 6)
        index = result.m_Values.size() >= 2 ? result.m_Values[1] : -1;
    else
        index = PageAccessory(op, index, m_nAccessoryCount);
    m_nAccessoryIndex = index;
    const std::vector<uint32_t>& owned = g_PlayerSaveData.m_OwnedAccessories;
    // Outside the owned list (an equipped key that is not owned, or an empty list) there is no
    // accessory to equip or to describe.
    if (index < 0 || static_cast<size_t>(index) >= owned.size())
        return;
    // The accessory is equipped at once in the save data, with no confirmation. The sender bar
    // shows the record's name and explanation, or empty texts when the table has no record.
    const uint32_t key = owned[static_cast<size_t>(index)];
    g_PlayerSaveData.m_nEquippedAccessory = key;
    const AccessoryRecord* record = g_pAccessoryTable ? g_pAccessoryTable->Find(key) : nullptr;
    auto* bar = result.m_pSender ? result.m_pSender->GetComponent<UIAccessoryBar>() : nullptr;
    if (bar) {
        if (record)
            bar->SetTexts(record->m_Name, record->m_Explanation);
        else
            bar->SetTexts("", "");
    }
    // The status is refreshed before every found row's shown value is recomputed at its current
    // level.
    StatusParameter* status = PlayerStatus();
    if (status)
        status->Refresh();
    for (int kind = 0; kind < kUpgradeRowCount; ++kind)
        if (UIUpgradeBar* row = m_apRows[kind])
            row->m_nShownValue = DisplayValue(row->m_nCurrentLevel, kind);
    RefreshAllBars(Shortage());
}

// The base frame handles the message first. Only results with at least one value continue, and the
// first value is the name.
void UIFrameUpgradeParameter::OnMessage(IMessage* message)
{
    UIFrame::OnMessage(message);
    if (message->GetTypeId() != MsgUIResult::s_Class.Key)
        return;
    const auto* r = static_cast<const MsgUIResult*>(message);
    if (r->m_Values.empty())
        return;
    const NameId name = static_cast<NameId>(r->m_Values[0]);
    if (name == g_nResultLevelUp || name == g_nResultLevelDown) {
        OnLevelResult(name, r->m_pSender);
    } else if (const int op = AccessoryOpFromResult(name); op >= 0) {
        OnAccessoryResult(op, *r);
    } else if (name == g_nResultCloseWindow) {
        // These values come from the yes/no dialog: the answer is the second value (0 if absent),
        // and the caller value is the third (-1 if absent). An accept answered 1 applies only if
        // experience still covers the cost, a cancel answered 1 closes the screen, and
        // m_bConfirming clears on any close result.
        const int32_t answer = r->m_Values.size() >= 2 ? r->m_Values[1] : 0;
        const int32_t caller = r->m_Values.size() >= 3 ? r->m_Values[2] : -1;
        if (caller == 0 && answer == 1 && static_cast<int64_t>(g_PlayerSaveData.m_nExperience) >= m_nPendingCost)
            Apply();
        else if (caller == 1 && answer == 1)
            Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
        m_bConfirming = false;
    }
}
