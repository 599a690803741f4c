// Queued messages between objects (MsgRemoveObject, MsgSetActivate, MsgSetCamera, MsgUIEvent, MsgUIResult, IMessage).
#include "World/IMessage.h"

#include <cstdio>

#include "System/Common/FrameCounter.h"
#include "World/Component.h"
#include "World/GameObj.h"

const ClassKey MsgRemoveObject::s_Class("MsgRemoveObject");
const ClassKey MsgSetActivate::s_Class("MsgSetActivate");
const ClassKey MsgSetCamera::s_Class("MsgSetCamera");
const ClassKey MsgUIEvent::s_Class("MsgUIEvent");
const ClassKey MsgUIResult::s_Class("MsgUIResult");
const ClassKey g_MsgUISetSelectClass("MsgUISetSelect");

// The frame is stamped once here: delivery waits for a later application frame, so a message is
// never delivered in the frame it was made. Broadcast and self-execution start cleared for
// subclasses to set.
IMessage::IMessage(const ClassKey& classKey)
    : m_pClassName(&classKey.Text), m_pTarget(nullptr), m_nTypeId(classKey.Key), m_fDeliveryTime(0.0f),
      m_nPostFrame(GetAppFrameCount()), m_bBroadcast(0), m_bSelfExecuting(0)
{
}

IMessage::~IMessage() = default;

void IMessage::SetTarget(GameObj* target) { m_pTarget = target; }

std::string IMessage::Describe() const { return *m_pClassName; }

// Dispatch calls Execute only for self-executing messages; the others go to the target's
// components instead.
void IMessage::Execute() {}

MsgRemoveObject::MsgRemoveObject(GameObj* target) : IMessage(s_Class)
{
    SetTarget(target);
    // Self-executing, so Dispatch runs Execute instead of handing the message to the target; a
    // null target makes Execute delete nothing.
    SetSelfExecuting(true);
}

void MsgRemoveObject::Execute() { delete GetTarget(); }

// Active by default and not a broadcast, so only the target changes unless the poster sets the
// broadcast flag.
MsgSetActivate::MsgSetActivate(GameObj* target) : IMessage(s_Class), m_bActive(true)
{
    SetTarget(target);
    SetSelfExecuting(true);
}

namespace {

void SetActiveTree(GameObj* obj, bool active, bool broadcast)
{
    if (active)
        obj->Activate();
    else
        obj->Deactivate();
    if (!broadcast)
        return;
    // Recursion goes as deep as the object tree.
    for (GameObj* child = obj->GetFirstChild(); child; child = child->GetNextSibling())
        SetActiveTree(child, active, broadcast);
}

void SendToEveryComponent(GameObj* obj, IMessage* message)
{
    // Components are called directly, whatever their activity, and the list's size is read again
    // each round.
    for (size_t i = 0; i < obj->GetComponents().size(); ++i)
        obj->GetComponents()[i]->OnMessage(message);
    if (!message->IsBroadcast())
        return;
    for (GameObj* child = obj->GetFirstChild(); child; child = child->GetNextSibling())
        SendToEveryComponent(child, message);
}

} // namespace

void MsgSetActivate::Execute()
{
    if (GameObj* target = GetTarget())
        SetActiveTree(target, m_bActive, IsBroadcast());
}

MsgSetCamera::MsgSetCamera(GameObj* target, int32_t camera) : IMessage(s_Class), m_nCamera(camera)
{
    SetTarget(target);
    // Set here so that SendToEveryComponent goes on into the target's children.
    SetBroadcast(true);
    SetSelfExecuting(true);
}

void MsgSetCamera::Execute()
{
    if (GameObj* target = GetTarget())
        SendToEveryComponent(target, this);
}

MsgUIEvent::MsgUIEvent(GameObj* sender)
    : IMessage(s_Class), m_pSender(sender), m_pOrigin(sender), m_eKind(eUIEvent_None), m_nParam(0), m_nParam2(0)
{
}

std::string MsgUIEvent::Describe() const
{
    // Indexed by the kind's value, so the order must follow MsgUIEventKind from None (0) to Close
    // (14).
    static const char* const kNames[] = {"None",  "Hover",   "Press",  "Select", "Click", "DoubleClick", "Drag", "Drop",
                                         "Input", "Tooltip", "Scroll", "Pad",    "Open",  "Closing",     "Close"};
    const char* cls = GetClassName().c_str();
    const char* sender = m_pSender ? m_pSender->GetObjectName().c_str() : "";
    // Only the low byte counts: a parameter of 0x100 reads as up for Press and false for Select.
    const bool flag = (m_nParam & 0xFF) != 0;
    // Object names come from data: the fixed buffer cuts a long line rather than overrun it.
    char text[256];
    switch (m_eKind) {
    case eUIEvent_Press:
        std::snprintf(text, sizeof(text), "%s(%s) Press(%s)", cls, sender, flag ? "down" : "up");
        break;
    case eUIEvent_Select:
        std::snprintf(text, sizeof(text), "%s(%s) Select(%s)", cls, sender, flag ? "true" : "false");
        break;
    case eUIEvent_Pad:
        std::snprintf(text, sizeof(text), "%s(%s) Pad(%d)", cls, sender, static_cast<int>(m_nParam));
        break;
    default:
        // A kind outside 0 to 14, say 20, prints as its number, "MsgUIEvent(name) 20", instead of
        // reading past kNames.
        if (m_eKind >= eUIEvent_None && m_eKind <= eUIEvent_Close)
            std::snprintf(text, sizeof(text), "%s(%s) %s", cls, sender, kNames[m_eKind]);
        else
            std::snprintf(text, sizeof(text), "%s(%s) %d", cls, sender, static_cast<int>(m_eKind));
        break;
    }
    return text;
}

void MsgUIEvent::CopyPayload(const MsgUIEvent& from)
{
    m_eKind = from.m_eKind;
    m_Text = from.m_Text;
    m_nParam = from.m_nParam;
    m_nParam2 = from.m_nParam2;
    // The sender is left alone, so the copy still names the object that made it.
    m_pOrigin = from.m_pOrigin;
}

MsgUIResult::MsgUIResult(GameObj* sender) : IMessage(s_Class), m_pSender(sender), m_pOrigin(sender) {}
