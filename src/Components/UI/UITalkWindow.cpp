// A framed window that shows one line of dialogue at a time (UITalkWindow).
#include "Components/UI/UITalkWindow.h"

#include <algorithm>
#include <climits>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/UI/UIRoot.h"
#include "Platform/Win32/CodePage.h"
#include "System/Common/AppControl.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/GameSettings.h"
#include "System/Graphics/Color.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"

// Implements the talk window. OnEnable finds root, frame and parts, then starts the stored text.
// Update advances the reveal with time, posts Wait once the text is complete, then runs the auto
// timer toward Next. OnPad lets the player finish the line or advance. Results go as MsgUIResult
// to a listener held by id, which defaults to the root's object. Text is measured in bytes: code
// page 932 double-byte characters and markup tags are never split.
const ClassKey UITalkWindow::s_Class("UITalkWindow");
const NameId g_nResultTalkWindowWait = HashName("TalkWindowMessageWait");
const NameId g_nResultTalkWindowNext = HashName("TalkWindowMessageNext");

namespace {

int32_t WindowTransmittance()
{
    // The value is a percentage; FindChildren divides by 100, so 80 becomes an alpha of 0.8.
    if (const GameSettings* settings = GetAppSettings())
        return settings->m_nWindowTransmittance;
    return GameSettings().m_nWindowTransmittance;
}

} // namespace

UITalkWindow::UITalkWindow(GameObj* owner) : UIWidget(owner, s_Class) {}

// 0 or less for either time means "at once" and "never by itself". The parts are found by tag
// in the window's own subtree.
const LuaKeys UITalkWindow::s_Keys{
    "UITalkWindow",
    {
        LuaKey::Name<&UITalkWindow::m_nLabelTag>("label_text", LuaRef::ObjectTag),
        LuaKey::Name<&UITalkWindow::m_nFrameTag>("sprite_frame", LuaRef::ObjectTag),
        // Some windows have no arrow.
        LuaKey::Name<&UITalkWindow::m_nArrowTag>("sprite_frame_arrow", LuaRef::OptionalTag),
        LuaKey::Name<&UITalkWindow::m_nNextTag>("sprite_next", LuaRef::ObjectTag),
        LuaKey::String<&UITalkWindow::m_Text>("text"),
        LuaKey::Number<&UITalkWindow::m_fCharacterDisplayTime>("character_display_time"),
        LuaKey::Number<&UITalkWindow::m_fAutoDisplayTime>("auto_display_time"),
        LuaKey::Integer<&UITalkWindow::m_nPadNext>("pad_next"),
    },
};

bool UITalkWindow::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UITalkWindow::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UITalkWindow::OnEnable()
{
    // OnEnable can run on each activation; the root and frame are looked up only while none is
    // known.
    if (!m_pRoot)
        FindRootAndFrame();
    Open();
    FindChildren();
    if (m_pFrame)
        m_pFrame->SetSelection(GetOwner());
    if (!m_Text.empty())
        ShowText();
}

void UITalkWindow::FindChildren()
{
    // Defaulted only when no listener is set, so a SetListener made before enabling is kept.
    if (m_nListener < 0 && m_pRoot)
        m_nListener = m_pRoot->GetOwner()->GetId();
    // The search repeats on later calls for as long as the label stays unfound.
    if (!m_pLabel) {
        static constexpr UITaggedPart<UITalkWindow> kParts[] = {
            UIPartByTag<&UITalkWindow::m_nLabelTag, &UITalkWindow::m_pLabel>(),
            UIPartByTag<&UITalkWindow::m_nFrameTag, &UITalkWindow::m_pFrameSprite>(),
            UIPartByTag<&UITalkWindow::m_nArrowTag, &UITalkWindow::m_pArrow>(),
            UIPartByTag<&UITalkWindow::m_nNextTag, &UITalkWindow::m_pNext>(),
        };
        UIFindParts(*this, GetOwner(), kParts);
    }
    // Reapplied on every call, so a changed transparency setting shows at the next enable.
    const Color color = ColorFromUnits(1.0f, 1.0f, 1.0f, static_cast<float>(WindowTransmittance()) / 100.0f);
    if (m_pFrameSprite)
        m_pFrameSprite->SetColor(color);
    if (m_pArrow)
        m_pArrow->SetColor(color);
}

void UITalkWindow::SetListener(GameObj* listener) { m_nListener = listener ? listener->GetId() : -1; }

GameObj* UITalkWindow::GetListener() const
{
    MessageManager* manager = GetOwner()->GetMessageManager();
    return m_nListener >= 0 && manager ? manager->FindObject(m_nListener) : nullptr;
}

void UITalkWindow::ShowText()
{
    // A byte count, clamped so it fits the int32 positions used below.
    m_nLength = static_cast<int32_t>(std::min<size_t>(m_Text.size(), INT32_MAX));
    m_nRevealed = 0;
    if (m_fCharacterDisplayTime <= 0.0f) {
        if (m_pLabel)
            m_pLabel->SetText(m_Text);
        m_nRevealed = m_nLength;
        // Auto-advancing windows never show the marker. No Wait is posted on this path: Update
        // goes straight to the auto countdown.
        if (m_fAutoDisplayTime <= 0.0f)
            SetNextVisible(true);
    } else {
        if (m_pLabel)
            m_pLabel->SetText(std::string());
        SetNextVisible(false);
    }
    // Both timers restart, so a new line's auto wait counts from the moment it is complete.
    m_fRevealTimer = 0.0f;
    m_fWaitTimer = 0.0f;
}

void UITalkWindow::ShowAll()
{
    // Without a listener the text is left unfinished as well as unannounced.
    if (!GetListener() || m_nRevealed >= m_nLength)
        return;
    if (m_pLabel)
        m_pLabel->SetText(m_Text);
    m_nRevealed = m_nLength;
    if (m_fAutoDisplayTime <= 0.0f)
        SetNextVisible(true);
    PostResult(g_nResultTalkWindowWait);
}

void UITalkWindow::OnPad(uint32_t mask)
{
    // The event's mask must equal m_nPadNext exactly; the root sends one bit per Pad event.
    if (m_fAutoDisplayTime > 0.0f || mask != m_nPadNext)
        return;
    if (m_nRevealed < m_nLength)
        ShowAll();
    else
        PostResult(g_nResultTalkWindowNext);
}

void UITalkWindow::PostNext() { PostResult(g_nResultTalkWindowNext); }

int32_t UITalkWindow::CharLength(int32_t position) const
{
    if (position >= m_nLength)
        return 0;
    const BYTE b = static_cast<BYTE>(m_Text[static_cast<size_t>(position)]);
    // Code page 932, whatever the C library's locale says; a final lead byte stands alone.
    return IsDBCSLeadByteEx(CP_SHIFT_JIS, b) && position + 1 < m_nLength ? 2 : 1;
}

void UITalkWindow::Update()
{
    const float dt = GetAppDeltaTime();
    if (m_nRevealed < m_nLength) {
        m_fRevealTimer += dt;
        // At most one step per frame, and any time left over is dropped. With a time of 0.05 and
        // dt of 1/60, the fourth frame (about 0.067) reveals one character and the timer restarts
        // at 0.
        if (m_fRevealTimer > m_fCharacterDisplayTime) {
            int32_t p = m_nRevealed;
            // Only when the label reports an encoding. For "<b>Hi" at p = 0 the loop stops at the
            // ">" at 2, and the step below makes it 3, so "<b>" appears in one step.
            if (m_pLabel && m_pLabel->GetEncoding() && m_Text[static_cast<size_t>(p)] == '<') {
                // A tag appears whole: up to its ">" (or the end of an unclosed one).
                do
                    p += CharLength(p);
                while (p < m_nLength && m_Text[static_cast<size_t>(p)] != '>');
            }
            p += CharLength(p);
            m_nRevealed = std::min(p, m_nLength);
            if (m_pLabel) {
                m_Shown.assign(m_Text, 0, static_cast<size_t>(m_nRevealed));
                m_pLabel->SetText(m_Shown);
            }
            m_fRevealTimer = 0.0f;
        }
        // Wait is posted once, on the frame the last character appears; later frames take the auto
        // branch below.
        if (m_nRevealed < m_nLength)
            return;
        if (m_fAutoDisplayTime <= 0.0f)
            SetNextVisible(true);
        PostResult(g_nResultTalkWindowWait);
        return;
    }
    // Once the timer passes the auto time it stops counting, so Next is posted only once per line.
    // With 2.0, Next comes on the first frame the sum exceeds 2.0.
    if (m_fAutoDisplayTime > 0.0f && m_fWaitTimer <= m_fAutoDisplayTime) {
        m_fWaitTimer += dt;
        if (m_fWaitTimer > m_fAutoDisplayTime)
            PostResult(g_nResultTalkWindowNext);
    }
}

void UITalkWindow::PostResult(NameId name)
{
    GameObj* listener = GetListener();
    if (!listener)
        return;
    auto* result = new MsgUIResult(GetOwner());
    // The result carries the name hash cast to int32 as its only value.
    result->m_Values = {static_cast<int32_t>(name)};
    listener->PostMessage(result, 0.0f);
}

void UITalkWindow::SetNextVisible(bool visible)
{
    if (!m_pNext)
        return;
    GameObj* next = m_pNext->GetOwner();
    // Activates or deactivates only on a change of state.
    if (visible && !next->IsActive())
        next->Activate();
    else if (!visible && next->IsActive())
        next->Deactivate();
}

UITalkWindow* FindCompanionTalkWindow()
{
    // Hashed once, on first use; returns the UITalkWindow found under that panel.
    static const NameId kPanel = HashName("ui_lisvet_window");
    GameObj* panel = UIRoot::FindPanel(kPanel);
    return panel ? panel->GetComponentInChildren<UITalkWindow>() : nullptr;
}
