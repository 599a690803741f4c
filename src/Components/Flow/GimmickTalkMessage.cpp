// Plays the waiting lines of a talk channel in the talk window, one per press (GimmickTalkMessage).
#include "Components/Flow/GimmickTalkMessage.h"

#include <lua.hpp>

#include "Components/Flow/GimmickOpenMenu.h"
#include "Components/Game/TalkChannel.h"
#include "Components/UI/UIRoot.h"
#include "Components/UI/UITalkWindow.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "World/GameObj.h"
#include "World/IMessage.h"

const ClassKey GimmickTalkMessage::s_Class("GimmickTalkMessage");

GimmickTalkMessage::GimmickTalkMessage(GameObj* owner) : Component(owner, s_Class) {}

bool GimmickTalkMessage::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// An "open_pad" of 0 means no button is needed, because Update treats that case as pressed.
// Display times of 0 keep the window's own values.
const LuaKeys GimmickTalkMessage::s_Keys{
    "GimmickTalkMessage",
    {
        LuaKey::Name<&GimmickTalkMessage::m_nTalkWindow>("talk_window"),
        LuaKey::Name<&GimmickTalkMessage::m_nChannel>("message_type"),
        LuaKey::Integer<&GimmickTalkMessage::m_nOpenPad>("open_pad"),
        LuaKey::Number<&GimmickTalkMessage::m_fCharacterDisplayTime>("character_display_time"),
        LuaKey::Number<&GimmickTalkMessage::m_fAutoDisplayTime>("auto_display_time"),
        LuaKey::List<&GimmickTalkMessage::m_vRandomTexts>("random_texts", LuaKind::String),
    },
};

bool GimmickTalkMessage::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// Each enable starts again at the Fill step. The window's listener is not cleared here.
void GimmickTalkMessage::OnEnable() { m_nStep = eGimmickTalk_Fill; }

GameObj* GimmickTalkMessage::GetPanel() const { return UIObjectFromParam(m_nPanelId); }

// The window is taken from the panel's children on each call, so it follows the panel it was
// resolved from.
UITalkWindow* GimmickTalkMessage::GetWindow() const
{
    GameObj* panel = GetPanel();
    return panel ? panel->GetComponentInChildren<UITalkWindow>() : nullptr;
}

void GimmickTalkMessage::Update()
{
    // The panel and window are looked up once, on the first Update. If either is missing, m_bIdle
    // is set and nothing in the shown code clears it again.
    if (!m_bLookedUp) {
        m_bLookedUp = true;
        GameObj* panel = UIRoot::FindPanel(m_nTalkWindow);
        m_nPanelId = UIObjectToParam(panel);
        if (!panel || !GetWindow()) {
            LOG_ERROR << "GimmickTalkMessage of \"" << GetOwner()->GetPrototypeName() << "\": "
                      << (panel ? "the talk panel has no UITalkWindow" : "no talk panel with its \"talk_window\" tag")
                      << "; it shows nothing.";
            m_bIdle = true;
        }
    }
    if (m_bIdle)
        return;

    // The queue count is read before the switch. Fill uses it, so a random text is pushed only
    // into a channel that was empty this frame.
    const bool pressed = m_nOpenPad == 0 || GimmickPadPressed(m_nOpenPad);
    const size_t waiting = g_TalkChannelQueue.Count(m_nChannel);
    GameObj* panel = GetPanel();
    UITalkWindow* window = GetWindow();
    // If the panel or window is gone after the lookup, the frame does nothing and the overlap is
    // forgotten.
    if (!panel || !window) {
        m_bOverlapping = false;
        return;
    }
    switch (m_nStep) {
    case eGimmickTalk_Fill:
        // Fill lasts one frame. With three random texts, RandomNext() % 3 picks index 0, 1 or 2,
        // and the text goes to the front of the queue.
        if (waiting == 0 && !m_vRandomTexts.empty())
            g_TalkChannelQueue.PushFront(m_nChannel, m_vRandomTexts[RandomNext() % m_vRandomTexts.size()]);
        m_nStep = eGimmickTalk_Open;
        break;
    case eGimmickTalk_Open:
        // All four conditions must hold in the same frame. A window that already has a listener
        // belongs to another gimmick, so opening waits. Setting m_bAdvance makes the Play step
        // show the first line in the next frame without a "next" message.
        if (waiting > 0 && pressed && m_bOverlapping && !window->GetListener()) {
            panel->Activate();
            window->SetListener(GetOwner());
            if (m_fCharacterDisplayTime != 0.0f)
                window->m_fCharacterDisplayTime = m_fCharacterDisplayTime;
            if (m_fAutoDisplayTime != 0.0f)
                window->m_fAutoDisplayTime = m_fAutoDisplayTime;
            m_bAdvance = true;
            m_nStep = eGimmickTalk_Play;
        }
        break;
    case eGimmickTalk_Play:
        // Each advance pops one line. When the queue is empty, a Closing event goes to the panel
        // and the step moves to Close. Clearing m_bAdvance every frame means one "next" moves
        // exactly one line.
        if (m_bAdvance) {
            std::string line;
            if (g_TalkChannelQueue.PopFront(m_nChannel, line)) {
                window->m_Text = line;
                window->ShowText();
            } else {
                PostUIEvent(GetOwner(), panel, eUIEvent_Closing, UIObjectToParam(GetOwner()));
                m_nStep = eGimmickTalk_Close;
            }
        }
        m_bAdvance = false;
        break;
    default:
        // This is the Close step: the listener is freed only after the panel has deactivated, so a
        // new talk cannot take the window while it is still closing.
        if (!panel->IsActive()) {
            window->SetListener(nullptr);
            m_nStep = eGimmickTalk_Fill;
        }
        break;
    }
    // The overlap is reset at the end of every frame and OnCollisionStay sets it again. A gimmick
    // without a collider counts as always overlapped, since no contact could ever set the flag.
    m_bOverlapping = GetOwner()->GetCollider() == nullptr;
}

void GimmickTalkMessage::OnCollisionStay(const CollisionInfo&) { m_bOverlapping = true; }

void GimmickTalkMessage::OnMessage(IMessage* message)
{
    // Only an MsgUIResult whose first value is the talk window's "next" result is acted on. An
    // empty result or any other value is ignored.
    if (message->GetTypeId() != MsgUIResult::s_Class.Key)
        return;
    const auto* result = static_cast<const MsgUIResult*>(message);
    if (!result->m_Values.empty() && static_cast<NameId>(result->m_Values[0]) == g_nResultTalkWindowNext)
        m_bAdvance = true;
}
