// The base of the interactive UI components (UIWidget, UIFrame).
#include "Components/UI/UIWidget.h"

#include "Components/UI/UIRoot.h"
#include "World/GameObj.h"

const ClassKey UIWidget::s_Class("UIWidget");
const ClassKey UIFrame::s_Class("UIFrame");

UIWidget::UIWidget(GameObj* owner, const ClassKey& classKey) : Component(owner, classKey) {}

// Default reactions do nothing, so a derived widget overrides only the events it needs; OnMessage
// calls them virtually.
void UIWidget::OnHover(bool) {}
void UIWidget::OnPress(bool) {}
void UIWidget::OnSelect(bool) {}
void UIWidget::OnClick() {}
void UIWidget::OnDoubleClick() {}
void UIWidget::OnDrag(int32_t, int32_t) {}
void UIWidget::OnDrop(GameObj*) {}
void UIWidget::OnInput(std::string) {}
void UIWidget::OnTooltip(bool) {}
void UIWidget::OnScroll(int32_t, int32_t) {}
void UIWidget::OnPad(uint32_t) {}
void UIWidget::Open() {}
void UIWidget::OnClosing(GameObj*) {}
void UIWidget::Close() {}

// A zero tag gives null without any search, so an unset tag member never matches an object.
GameObj* UIFindTaggedObject(GameObj* within, NameId tag) { return tag ? within->FindActiveByTag(tag) : nullptr; }

Component* UIFindTaggedComponent(GameObj* within, NameId tag, TypeKey kind)
{
    GameObj* object = UIFindTaggedObject(within, tag);
    return object ? object->GetComponent(kind) : nullptr;
}

void UIWidget::OnEnable()
{
    // The search runs only while no root is known: a widget outside a UI tree searches again on
    // each enable, and one that found its root keeps both pointers.
    if (!m_pRoot)
        FindRootAndFrame();
    // Open comes after the search, so an override already sees m_pRoot and m_pFrame.
    Open();
}

void UIWidget::OnDisable() { Close(); }

void UIWidget::FindRootAndFrame()
{
    for (GameObj* o = GetOwner()->GetParent(); o; o = o->GetParent()) {
        // Once a frame is found, no farther ancestor is checked for one, so the nearest frame
        // wins; on an object with both, its frame is taken before the walk stops at its root.
        if (!m_pFrame)
            for (Component* c : o->GetComponents())
                if (c->IsKindOf(UIFrame::s_Class.Key)) {
                    m_pFrame = static_cast<UIFrame*>(c);
                    break;
                }
        for (Component* c : o->GetComponents())
            if (c->IsKindOf(UIRoot::s_Class.Key)) {
                m_pRoot = static_cast<UIRoot*>(c);
                // This can leave m_pFrame null when no frame lies between owner and root; if no
                // root is found, a frame met on the way stays set while m_pRoot stays null.
                return;
            }
    }
}

void UIWidget::OnMessage(IMessage* message)
{
    if (message->GetTypeId() != MsgUIEvent::s_Class.Key)
        return;
    const auto* e = static_cast<const MsgUIEvent*>(message);
    // Only the low byte decides the boolean events: 0x100 gives false, while 1 and 0x101 give
    // true.
    const bool flag = (e->m_nParam & 0xFF) != 0;
    switch (e->m_eKind) {
    case eUIEvent_Hover: OnHover(flag); break;
    case eUIEvent_Press: OnPress(flag); break;
    case eUIEvent_Select: OnSelect(flag); break;
    case eUIEvent_Click: OnClick(); break;
    case eUIEvent_DoubleClick: OnDoubleClick(); break;
    case eUIEvent_Drag: OnDrag(e->m_nParam, e->m_nParam2); break;
    // The object arrives as an integer parameter and is turned back into a pointer, null when the
    // object no longer exists.
    case eUIEvent_Drop: OnDrop(UIObjectFromParam(e->m_nParam)); break;
    case eUIEvent_Input: OnInput(e->m_Text); break;
    case eUIEvent_Tooltip: OnTooltip(flag); break;
    case eUIEvent_Scroll: OnScroll(e->m_nParam, e->m_nParam2); break;
    case eUIEvent_Pad: OnPad(static_cast<uint32_t>(e->m_nParam)); break;
    case eUIEvent_Closing: OnClosing(UIObjectFromParam(e->m_nParam)); break;
    default: break;
    }
}

void UIWidget::Post(GameObj* target, MsgUIEventKind kind, int32_t param)
{
    // Without a root nothing is posted, whatever the target; the sender is always the owner.
    if (m_pRoot)
        PostUIEvent(GetOwner(), target, kind, param);
}

GameObj* UIWidget::UpwardTarget() const
{
    // A frame wins over the root, so closing and close notices go one level up rather than
    // straight to the root.
    if (m_pFrame)
        return m_pFrame->GetOwner();
    return m_pRoot ? m_pRoot->GetOwner() : nullptr;
}

UIFrame::UIFrame(GameObj* owner) : UIWidget(owner, s_Class) {}

UIFrame::UIFrame(GameObj* owner, const ClassKey& classKey) : UIWidget(owner, classKey) {}

const LuaKeys UIFrame::s_Keys{
    "UIFrame",
    {
        LuaKey::Boolean<&UIFrame::m_bNotSelect>("not_select"),
        LuaKey::Integer<&UIFrame::m_nClosePad>("close_pad"),
    },
};

bool UIFrame::Load(lua_State* L)
{
    LoadFrame(L, s_Keys);
    return true;
}

void UIFrame::LoadFrame(lua_State* L, const LuaKeys& keys)
{
    // Through the frame's own keys, so that errors name the frame's class.
    const LuaKeyReader in(L, keys, GetOwner()->GetPrototypeName(), static_cast<Component*>(this));
    for (const LuaKey& row : s_Keys.rows)
        row.bind(in, row);
}

// The base class is not consulted, so only these two keys match; FindRootAndFrame relies on this
// to recognise a frame.
bool UIFrame::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

// m_nSelected holds the object in parameter form, -1 for none; a stored value whose object is gone
// gives null.
GameObj* UIFrame::GetSelected() const { return UIObjectFromParam(m_nSelected); }

void UIFrame::OnMessage(IMessage* message)
{
    // The frame's own operations run first, then the child gets its copy.
    UIWidget::OnMessage(message);
    if (message->GetTypeId() == MsgUIEvent::s_Class.Key) {
        const auto* e = static_cast<const MsgUIEvent*>(message);
        GameObj* child = GetSelected();
        // Select events sent to the frame describe its own selection, so they stop here.
        if (child && e->m_eKind != eUIEvent_Select) {
            auto* copy = new MsgUIEvent(GetOwner());
            copy->CopyPayload(*e);
            child->PostMessage(copy, 0.0f);
        }
    } else if (message->GetTypeId() == MsgUIResult::s_Class.Key) {
        if (GameObj* child = GetSelected()) {
            const auto* r = static_cast<const MsgUIResult*>(message);
            auto* copy = new MsgUIResult(GetOwner());
            copy->m_Values = r->m_Values;
            copy->m_Values2 = r->m_Values2;
            copy->m_pOrigin = r->m_pOrigin;
            child->PostMessage(copy, 0.0f);
        }
    }
}

void UIFrame::OnPad(uint32_t mask)
{
    // The match is exact: with close_pad 0x1 a mask of 0x3 does nothing. The Closing event goes to
    // the frame's own object, comes back through OnMessage to OnClosing and is passed up from
    // there.
    if (m_nClosePad != 0 && mask == m_nClosePad)
        Post(GetOwner(), eUIEvent_Closing, UIObjectToParam(GetOwner()));
}

void UIFrame::Open()
{
    // Outside a UI tree there is nobody to select the frame or to hear of it.
    if (!m_pRoot)
        return;
    // A nested frame asks its parent frame to select it, which sends Select(false) to the parent's
    // previous child; a top frame asks the root.
    if (!m_bNotSelect) {
        if (m_pFrame)
            m_pFrame->SetSelection(GetOwner());
        else
            m_pRoot->Select(GetOwner());
    }
    m_bClosing = false;
    // Open goes to the root's object even for a nested frame, unlike Closing and Close, which go
    // one level up.
    Post(m_pRoot->GetOwner(), eUIEvent_Open);
}

void UIFrame::OnClosing(GameObj* object)
{
    Post(UpwardTarget(), eUIEvent_Closing, UIObjectToParam(object));
    m_bClosing = true;
}

void UIFrame::Close()
{
    Post(UpwardTarget(), eUIEvent_Close);
    // The child is dropped without the Select(false) that SetSelection would send.
    m_nSelected = -1;
}

void UIFrame::SetSelection(GameObj* object)
{
    GameObj* old = GetSelected();
    // Returns early when the same live object is asked again, or null is asked with nothing
    // selected; when the stored child is gone, a null request still goes on and resets
    // m_nSelected.
    if (object == old && (object || m_nSelected < 0))
        return;
    // Both posts need a root, but m_nSelected changes either way.
    Post(old, eUIEvent_Select, 0);
    Post(object, eUIEvent_Select, 1);
    m_nSelected = UIObjectToParam(object);
}
