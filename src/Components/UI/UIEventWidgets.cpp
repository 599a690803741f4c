// Small behaviours that screens are assembled from in Lua: UIActivateTween, UIButtonKeyBinding,
// UIButtonKeys, UIButtonMessage, UIForwardEvents, UITriggerSound, UITriggerTween (and UIObjectRef).
#include "Components/UI/UIEventWidgets.h"

#include <cstring>

#include "Components/UI/UIRoot.h"
#include "Components/UI/UITweener.h"
#include "System/Input/InputSystem.h"
#include "System/Input/VirtualPad.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/AudioDevice.h"
#include "System/Sound/Decoder.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"

// The class keys each widget hands to its base and tests in IsKindOf; every widget here except
// UIButtonKeyBinding also answers to UIWidget's key.
const ClassKey UIActivateTween::s_Class("UIActivateTween");
const ClassKey UIButtonKeyBinding::s_Class("UIButtonKeyBinding");
const ClassKey UIButtonKeys::s_Class("UIButtonKeys");
const ClassKey UIButtonMessage::s_Class("UIButtonMessage");
const ClassKey UIForwardEvents::s_Class("UIForwardEvents");
const ClassKey UITriggerSound::s_Class("UITriggerSound");
const ClassKey UITriggerTween::s_Class("UITriggerTween");

namespace {

// Two reserved target tags that ResolveUITarget turns into the root's or the frame's own object
// instead of searching the frame's subtree by tag.
const NameId kPresetRoot = HashName("PresetTarget_UIRoot");
const NameId kPresetFrame = HashName("PresetTarget_UIFrame");

// A float's bits in an int parameter, as drag and scroll events carry their x and y.
int32_t FloatBits(float value)
{
    // memcpy copies the bits without breaking strict aliasing; for example 0.0f gives 0 and 1.0f
    // gives 0x3F800000.
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The UITweener components of one object, kept with it.
void CollectTweens(GameObj* object, std::vector<UITweenRef>& out)
{
    // Takes every component that reports itself a UITweener, enabled or not, and pairs it with a
    // reference to its object so the tween is dropped once that object is deleted.
    for (Component* c : object->GetComponents())
        if (c->IsKindOf(UITweener::s_Class.Key))
            out.push_back({UIObjectRef(object), static_cast<UITweener*>(c)});
}

// Once every listed tween of the group has finished, all in the wanted direction, the target
// switches off. The list empties once they have all finished, so the check fires once a play.
// True when the target was switched off.
bool DisableWhenDone(std::vector<UITweenRef>& tweens, int32_t group, int32_t condition, GameObj* target)
{
    // Condition 0 means the target is never switched off here; an empty list means nothing was
    // collected or this play's check has already run.
    if (condition == 0 || tweens.empty())
        return false;
    bool allFinished = true;
    bool allMatch = true;
    for (const UITweenRef& ref : tweens) {
        UITweener* tween = ref.Get();
        // Tweens of deleted objects and of other groups are skipped; if none belongs to the group,
        // both flags stay true, so the list is cleared and the target switched off at once.
        if (!tween || tween->GetGroup() != group)
            continue;
        if (!tween->IsFinished()) {
            allFinished = false;
            break;
        }
        // A non-negative amount per delta counts as forward, so condition 1 wants every tween
        // forward and any other non-zero condition wants every tween backward; e.g. condition 2
        // with a tween at +0.5 leaves allMatch false.
        const bool forward = tween->GetAmountPerDelta() >= 0.0f;
        if ((condition == 1) != forward)
            allMatch = false;
    }
    if (!allFinished)
        return false;
    // Cleared even when the directions did not match, so a play that ended the other way never
    // switches the target off later.
    tweens.clear();
    if (!allMatch || !target)
        return false;
    target->Deactivate();
    return true;
}

} // namespace

// An id of -1 marks an empty reference; Get compares the stored pointer with what the id currently
// names.
void UIObjectRef::Set(GameObj* object)
{
    m_pObject = object;
    m_nId = object ? object->GetId() : -1;
}

GameObj* UIObjectRef::Get() const
{
    // Unset or null references give null without consulting the id lookup.
    if (m_nId < 0 || !m_pObject)
        return nullptr;
    // An id names the object only while it is registered; a reused id names another one.
    return UIObjectFromParam(m_nId) == m_pObject ? m_pObject : nullptr;
}

GameObj* ResolveUITarget(const UIWidget& widget, NameId tag)
{
    // Tag 0 means no target was configured.
    if (tag == 0)
        return nullptr;
    if (tag == kPresetRoot)
        return widget.GetRoot() ? widget.GetRoot()->GetOwner() : nullptr;
    if (tag == kPresetFrame)
        return widget.GetFrame() ? widget.GetFrame()->GetOwner() : nullptr;
    // Needs the frame found first (FindRootAndFrame); without a frame only the root preset can
    // resolve.
    return widget.GetFrame() ? widget.GetFrame()->GetOwner()->FindActiveByTag(tag) : nullptr;
}

// --- UIActivateTween

UIActivateTween::UIActivateTween(GameObj* owner) : UIWidget(owner, s_Class) {}

// "group" accepts an integer or a boolean and goes through ReadGroup; the other keys write their
// members directly.
const LuaKeys UIActivateTween::s_Keys{
    "UIActivateTween",
    {
        LuaKey::Integer("group").Or(LuaKind::Boolean).ReadWith(&UIActivateTween::ReadGroup),
        LuaKey::Boolean<&UIActivateTween::m_bChildren>("children"),
        LuaKey::Integer<&UIActivateTween::m_nDisableCondition>("disable_condition"),
        LuaKey::Boolean<&UIActivateTween::m_bRemoveOnDisable>("disable_when_remove_gameobj"),
    },
};

bool UIActivateTween::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// Static, so it reaches the component being loaded through the reader's target.
void UIActivateTween::ReadGroup(const LuaKeyReader& in, const LuaKey& row)
{
    const char* key = row.name;
    // A number names the group as the tweens' own "group" does (so 0 stays group 0); true is
    // group 1, anything else group 0 (a value of neither kind with its error).
    int32_t group = 0;
    if (in.Holds(key, LuaKind::Boolean))
        group = in.Boolean(key) ? 1 : 0;
    else if (in.Has(key))
        group = in.Integer(key);
    // Writes only when the reader's target is a UIActivateTween.
    if (UIActivateTween* target = in.Target<UIActivateTween>())
        target->m_nGroup = group;
}

bool UIActivateTween::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

// Opening plays forward; the tweens collected here are the ones Update then checks against the
// disable condition.
void UIActivateTween::Open() { PlayGroup(true); }

void UIActivateTween::OnClosing(GameObj*)
{
    // With no tween of the group started nothing would ever finish, so the object is switched off
    // right away instead of waiting for Update.
    if (PlayGroup(false) == 0)
        GetOwner()->Deactivate();
}

int UIActivateTween::PlayGroup(bool forward)
{
    GameObj* target = GetOwner();
    // Rebuilt on every play, so Update watches only the latest play's tweens.
    m_Tweens.clear();
    if (m_bChildren) {
        // Walks from the owner to the first object after its subtree, that is the owner and all
        // its descendants; an inactive object's tweens are skipped, but its children are still
        // visited.
        GameObj* end = target->GetNextSkippingSubtree();
        for (GameObj* o = target; o && o != end; o = o->GetNext()) {
            if (!o->IsActive())
                continue;
            for (Component* c : o->GetComponents())
                if (c->IsEnabled() && c->IsKindOf(UITweener::s_Class.Key))
                    m_Tweens.push_back({UIObjectRef(o), static_cast<UITweener*>(c)});
        }
    } else {
        // Without "children" only the owner's tweens are taken, disabled ones included.
        CollectTweens(target, m_Tweens);
    }
    int started = 0;
    // Tweens of other groups stay in the list but are neither played nor counted; DisableWhenDone
    // skips them by group.
    for (const UITweenRef& ref : m_Tweens)
        if (ref.tween->GetGroup() == m_nGroup) {
            ref.tween->Play(forward);
            ++started;
        }
    return started;
}

void UIActivateTween::Update()
{
    GameObj* target = GetOwner();
    // The object is destroyed only in the frame DisableWhenDone actually switched it off and
    // removal was asked for, with a delay of 0.
    if (DisableWhenDone(m_Tweens, m_nGroup, m_nDisableCondition, target) && m_bRemoveOnDisable && g_pSceneManager)
        g_pSceneManager->DestroyLater(target, 0.0f);
}

// --- UIButtonKeyBinding

UIButtonKeyBinding::UIButtonKeyBinding(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys UIButtonKeyBinding::s_Keys{
    "UIButtonKeyBinding",
    {
        LuaKey::Integer<&UIButtonKeyBinding::m_nKey>("key"),
    },
};

bool UIButtonKeyBinding::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

bool UIButtonKeyBinding::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void UIButtonKeyBinding::Update()
{
    // Every button of the key mask must be down and extra buttons don't matter: key 3 fires while
    // mask 7 is held, not while 1 is; key 0 fires in every frame.
    VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr;
    if (pad && (pad->GetCurrentMask() & m_nKey) == m_nKey)
        PostUIEvent(GetOwner(), GetOwner(), eUIEvent_Press, 1);
}

// --- UIButtonKeys

UIButtonKeys::UIButtonKeys(GameObj* owner) : UIWidget(owner, s_Class) {}

// The pads' defaults are the pad's direction bits.
const LuaKeys UIButtonKeys::s_Keys{
    "UIButtonKeys",
    {
        LuaKey::Name<&UIButtonKeys::ReadTag<eUIDirection_Up>>("up", LuaRef::PanelTag),
        LuaKey::Name<&UIButtonKeys::ReadTag<eUIDirection_Down>>("down", LuaRef::PanelTag),
        LuaKey::Name<&UIButtonKeys::ReadTag<eUIDirection_Left>>("left", LuaRef::PanelTag),
        LuaKey::Name<&UIButtonKeys::ReadTag<eUIDirection_Right>>("right", LuaRef::PanelTag),
        LuaKey::Integer<&UIButtonKeys::ReadPad<eUIDirection_Up>>("pad_up"),
        LuaKey::Integer<&UIButtonKeys::ReadPad<eUIDirection_Down>>("pad_down"),
        LuaKey::Integer<&UIButtonKeys::ReadPad<eUIDirection_Left>>("pad_left"),
        LuaKey::Integer<&UIButtonKeys::ReadPad<eUIDirection_Right>>("pad_right"),
        LuaKey::Boolean<&UIButtonKeys::m_bStartSelected>("start_selected"),
    },
};

bool UIButtonKeys::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIButtonKeys::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIButtonKeys::OnEnable()
{
    // Root and frame are looked up once and reused on later enables.
    if (!m_pRoot)
        FindRootAndFrame();
    // Runs on every enable, so a start_selected button takes the selection each time it is
    // switched on.
    if (m_bStartSelected && m_pFrame)
        m_pFrame->SetSelection(GetOwner());
}

void UIButtonKeys::Start()
{
    // A screen that wired neighbours in code marks the button resolved, so these tag lookups don't
    // overwrite them.
    if (m_bResolved)
        return;
    m_bResolved = true;
    GameObj* frame = m_pFrame ? m_pFrame->GetOwner() : nullptr;
    // A zero tag or missing frame clears that direction; the lookup finds only active objects, so
    // a neighbour inactive at Start stays unlinked.
    for (int d = 0; d < 4; ++d)
        m_aNeighbours[d].Set(frame && m_aTags[d] ? frame->FindActiveByTag(m_aTags[d]) : nullptr);
}

void UIButtonKeys::SetNeighbour(int direction, GameObj* object) { m_aNeighbours[direction].Set(object); }

GameObj* UIButtonKeys::GetNeighbour(int direction) const { return m_aNeighbours[direction].Get(); }

void UIButtonKeys::OnPad(uint32_t mask)
{
    // Only the button the frame has selected reacts to the pad.
    if (!m_pFrame || m_pFrame->GetSelected() != GetOwner())
        return;
    for (int d = 0; d < 4; ++d)
        if (m_aPads[d] == mask) {
            if (GameObj* next = m_aNeighbours[d].Get())
                m_pFrame->SetSelection(next);
            return;
        }
}

// --- UIButtonMessage

UIButtonMessage::UIButtonMessage(GameObj* owner) : UIWidget(owner, s_Class) {}

// The events' own tables; "click", "doubleClick", "open", "closing" and "closed" only need
// to be there. Each names the event and sets its parameters (left out, 0, false or "").
const LuaKeys UIButtonMessage::s_HoverKeys{
    "hover",
    {
        LuaKey::Boolean<&UIButtonMessage::ReadFlag>("is_over"),
    },
};
const LuaKeys UIButtonMessage::s_PressKeys{
    "press",
    {
        LuaKey::Boolean<&UIButtonMessage::ReadFlag>("is_down"),
    },
};
const LuaKeys UIButtonMessage::s_SelectKeys{
    "select",
    {
        LuaKey::Boolean<&UIButtonMessage::ReadFlag>("selected"),
    },
};
// Drag and scroll share this table; x and y are kept as float bits in the two parameters.
const LuaKeys UIButtonMessage::s_PointKeys{
    "drag",
    {
        LuaKey::Number<&UIButtonMessage::ReadX>("x"),
        LuaKey::Number<&UIButtonMessage::ReadY>("y"),
    },
};
const LuaKeys UIButtonMessage::s_InputKeys{
    "input",
    {
        LuaKey::String<&UIButtonMessage::m_Text>("text"),
    },
};
const LuaKeys UIButtonMessage::s_TooltipKeys{
    "tooltip",
    {
        LuaKey::Boolean<&UIButtonMessage::ReadFlag>("show"),
    },
};
// The pad key is kept as the first parameter as read.
const LuaKeys UIButtonMessage::s_PadKeys{
    "pad",
    {
        LuaKey::Integer<&UIButtonMessage::m_nParam>("key"),
    },
};

// In this order: a later key overrides the kind an earlier one set. An event's table that is
// no table is refused and sets nothing.
const LuaKeys UIButtonMessage::s_Keys{
    "UIButtonMessage",
    {
        LuaKey::Integer<&UIButtonMessage::m_nTrigger>("trigger"),
        LuaKey::Name<&UIButtonMessage::m_nTargetTag>("target", LuaRef::PanelTag),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Hover>>("hover", s_HoverKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Press>>("press", s_PressKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Select>>("select", s_SelectKeys),
        LuaKey::Boolean<&UIButtonMessage::ReadPresence<eUIEvent_Click>>("click"),
        LuaKey::Boolean<&UIButtonMessage::ReadPresence<eUIEvent_DoubleClick>>("doubleClick"),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Drag>>("drag", s_PointKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Input>>("input", s_InputKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Tooltip>>("tooltip", s_TooltipKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Scroll>>("scroll", s_PointKeys),
        LuaKey::Table<&UIButtonMessage::ReadEvent<eUIEvent_Pad>>("pad", s_PadKeys),
        LuaKey::Boolean<&UIButtonMessage::ReadPresence<eUIEvent_Open>>("open"),
        LuaKey::Boolean<&UIButtonMessage::ReadPresence<eUIEvent_Closing>>("closing"),
        LuaKey::Boolean<&UIButtonMessage::ReadPresence<eUIEvent_Close>>("closed"),
    },
};

template <MsgUIEventKind Kind>
void UIButtonMessage::ReadEvent(const LuaKeyReader& event)
{
    // Resets the parameters first so an earlier event key's values don't carry into this one; drag
    // and scroll start at the bits of 0.0f.
    m_eKind = Kind;
    m_nParam = Kind == eUIEvent_Drag || Kind == eUIEvent_Scroll ? FloatBits(0.0f) : 0;
    m_nParam2 = m_nParam;
    if (Kind == eUIEvent_Input)
        m_Text.clear();
    // Only then reads the event's own table, whose handlers overwrite those defaults.
    event.ReadBound();
}

template <MsgUIEventKind Kind>
void UIButtonMessage::ReadPresence(bool)
{
    // The boolean is ignored, so "click = false" still selects the click event.
    m_eKind = Kind;
    // Closing names the own object; a "closed" after it still leaves that parameter.
    if (Kind == eUIEvent_Closing)
        m_bClosingParam = true;
}

void UIButtonMessage::ReadFlag(bool flag) { m_nParam = flag ? 1 : 0; }
void UIButtonMessage::ReadX(float x) { m_nParam = FloatBits(x); }
void UIButtonMessage::ReadY(float y) { m_nParam2 = FloatBits(y); }

bool UIButtonMessage::Load(lua_State* L)
{
    // Only a "closing" key sets this, so it is cleared before each load.
    m_bClosingParam = false;
    ReadKeys(L, s_Keys);
    return true;
}

bool UIButtonMessage::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIButtonMessage::Start()
{
    if (!m_pRoot)
        FindRootAndFrame();
    // Resolved once here; if the target is deleted later, Send finds it gone and does nothing,
    // with no new lookup.
    m_Target.Set(ResolveUITarget(*this, m_nTargetTag));
    // The closing parameter becomes the owner as UIObjectToParam encodes it, replacing whatever
    // the table set.
    if (m_bClosingParam)
        m_nParam = UIObjectToParam(GetOwner());
}

void UIButtonMessage::Send(uint32_t code)
{
    // Trigger codes: 0 click, 1 hover on, 2 hover off, 3 press down, 4 press up, 5 double click;
    // any other trigger never sends.
    if (code != m_nTrigger)
        return;
    GameObj* target = m_Target.Get();
    if (!target)
        return;
    // A new event for each send, built from the loaded kind, text and both parameters and posted
    // with a delay of 0.
    auto* e = new MsgUIEvent(GetOwner());
    e->m_eKind = m_eKind;
    e->m_Text = m_Text;
    e->m_nParam = m_nParam;
    e->m_nParam2 = m_nParam2;
    target->PostMessage(e, 0.0f);
}

void UIButtonMessage::OnClick() { Send(0); }
void UIButtonMessage::OnHover(bool hover) { Send(hover ? 1 : 2); }
void UIButtonMessage::OnPress(bool down) { Send(down ? 3 : 4); }
void UIButtonMessage::OnDoubleClick() { Send(5); }

// --- UIForwardEvents

UIForwardEvents::UIForwardEvents(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIForwardEvents::s_Keys{
    "UIForwardEvents",
    {
        LuaKey::Name<&UIForwardEvents::m_nTargetTag>("target", LuaRef::PanelTag),
        LuaKey::Integer<&UIForwardEvents::m_nMask>("mask"),
    },
};

bool UIForwardEvents::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UIForwardEvents::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIForwardEvents::Start()
{
    if (!m_pRoot)
        FindRootAndFrame();
    m_Target.Set(ResolveUITarget(*this, m_nTargetTag));
}

void UIForwardEvents::OnMessage(IMessage* message)
{
    // Only UI events are forwarded; other messages are left alone.
    if (message->GetTypeId() != MsgUIEvent::s_Class.Key)
        return;
    const auto* e = static_cast<const MsgUIEvent*>(message);
    const int32_t kind = e->m_eKind;
    // Kinds outside 0..31 have no mask bit; e.g. mask 0x6 forwards kinds 1 and 2 only.
    if (kind < 0 || kind > 31 || ((m_nMask >> kind) & 1u) == 0)
        return;
    GameObj* target = m_Target.Get();
    if (!target)
        return;
    // Built with this widget's owner, as Send does, carrying the received event's payload.
    auto* copy = new MsgUIEvent(GetOwner());
    copy->CopyPayload(*e);
    target->PostMessage(copy, 0.0f);
}

// --- UITriggerSound

UITriggerSound::UITriggerSound(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UITriggerSound::s_EntryKeys{
    "sound entry",
    {
        LuaKey::Integer<&UITriggerSound::ReadTrigger>("trigger"),
        LuaKey::Name<&UITriggerSound::ReadSound>("sound", LuaRef::Sound),
    },
};

// The table is itself the list of entries; an entry that is no table is refused and skipped.
const LuaKeys UITriggerSound::s_Keys{
    "UITriggerSound",
    {
        LuaKey::ListOf<&UITriggerSound::ReadEntry>(LuaKey::kOwnItems, s_EntryKeys),
    },
};

bool UITriggerSound::Load(lua_State* L)
{
    // Cleared first so a reload does not append to the earlier list.
    m_Entries.clear();
    ReadKeys(L, s_Keys);
    return true;
}

void UITriggerSound::ReadEntry(const LuaKeyReader& entry, size_t)
{
    // Each entry starts at trigger 0 and sound 0, so an entry without "trigger" plays on click.
    m_Entries.push_back({0, 0});
    entry.ReadBound();
}

// Both writers fill the entry ReadEntry just appended, so they rely on running inside an entry's
// table.
void UITriggerSound::ReadTrigger(int32_t trigger) { m_Entries.back().trigger = trigger; }

void UITriggerSound::ReadSound(NameId sound) { m_Entries.back().sound = sound; }

bool UITriggerSound::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UITriggerSound::Play(int32_t code)
{
    // Without a sound manager nothing plays.
    if (!g_pSoundManager)
        return;
    for (const Entry& entry : m_Entries)
        if (entry.trigger == code) {
            // A new source for each matching entry, kept in the manager's SE list before it
            // starts.
            IAudioSource* source = g_pSoundManager->CreateSource(eSoundGroup_Se, entry.sound, eDecoderKind_Wave);
            g_pSoundManager->GetSeList().push_back(source);
            source->Play(0);
        }
}

// Codes: 0 click, 1/2 hover on/off, 3/4 press down/up, 5 selected (deselecting plays nothing), 6
// open, 7 closing, 8 closed.
void UITriggerSound::OnClick() { Play(0); }
void UITriggerSound::OnHover(bool hover) { Play(hover ? 1 : 2); }
void UITriggerSound::OnPress(bool down) { Play(down ? 3 : 4); }
void UITriggerSound::OnSelect(bool selected)
{
    if (selected)
        Play(5);
}
void UITriggerSound::Open() { Play(6); }
void UITriggerSound::OnClosing(GameObj*) { Play(7); }
void UITriggerSound::Close() { Play(8); }

// --- UITriggerTween

UITriggerTween::UITriggerTween(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UITriggerTween::s_Keys{
    "UITriggerTween",
    {
        LuaKey::Integer<&UITriggerTween::m_nTrigger>("trigger"),
        LuaKey::Name<&UITriggerTween::m_nTargetTag>("target", LuaRef::PanelTag),
        LuaKey::Integer<&UITriggerTween::m_nGroup>("group"),
        LuaKey::Integer<&UITriggerTween::m_nEnableCondition>("enable_condition"),
        LuaKey::Integer<&UITriggerTween::m_nDisableCondition>("disable_condition"),
        LuaKey::Integer<&UITriggerTween::m_nDirection>("direction"),
        LuaKey::Boolean<&UITriggerTween::m_bResetOnPlay>("reset_on_play"),
    },
};

bool UITriggerTween::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UITriggerTween::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UITriggerTween::Fire(int32_t code, bool argument)
{
    if (code == m_nTrigger)
        PlayOnTarget(argument);
}

// Codes: 0 click, 1 any hover, 3/4 hover on/off, 2 any press, 5/6 press down/up, 7 open, 8
// closing, 9 closed, 10 double click, 11 any select, 12/13 select on/off; the argument is true for
// click, open and double click, false for closing and closed.
void UITriggerTween::OnClick() { Fire(0, true); }
void UITriggerTween::OnHover(bool hover)
{
    // Both the general and the specific code fire; with trigger 1 and direction 1 the tween plays
    // forward on enter and backward on leave.
    Fire(1, hover);
    Fire(hover ? 3 : 4, hover);
}
void UITriggerTween::OnPress(bool down)
{
    Fire(2, down);
    Fire(down ? 5 : 6, down);
}
void UITriggerTween::Open() { Fire(7, true); }
void UITriggerTween::OnClosing(GameObj*) { Fire(8, false); }
void UITriggerTween::Close() { Fire(9, false); }
void UITriggerTween::OnDoubleClick() { Fire(10, true); }
void UITriggerTween::OnSelect(bool selected)
{
    Fire(11, selected);
    Fire(selected ? 12 : 13, selected);
}

void UITriggerTween::PlayOnTarget(bool argument)
{
    // Resolved on the first trigger rather than at Start, and never again; without a target tag
    // the owner is the target.
    if (!m_bTargetResolved) {
        m_bTargetResolved = true;
        if (!m_pRoot)
            FindRootAndFrame();
        m_Target.Set(m_nTargetTag ? ResolveUITarget(*this, m_nTargetTag) : GetOwner());
    }
    GameObj* target = m_Target.Get();
    if (!target)
        return;
    // An inactive target is played only with enable condition 1, which activates it first.
    if (!target->IsActive()) {
        if (m_nEnableCondition != 1)
            return;
        target->Activate();
    }
    // Rebuilt on each play from the target alone, every group included; Update filters by group.
    m_Tweens.clear();
    CollectTweens(target, m_Tweens);
    // A target without tweens: any non-zero disable condition switches it off straight away, since
    // nothing would finish.
    if (m_Tweens.empty()) {
        if (m_nDisableCondition != 0)
            target->Deactivate();
        return;
    }
    for (const UITweenRef& ref : m_Tweens) {
        UITweener* tween = ref.tween;
        if (tween->GetGroup() != m_nGroup)
            continue;
        // Direction 0 toggles, -1 plays against the event's state, any other value plays with it.
        if (m_nDirection == 0)
            tween->Toggle();
        else if (m_nDirection == -1)
            tween->Play(!argument);
        else
            tween->Play(argument);
        // The reset comes after Play, so it applies to the play just started.
        if (m_bResetOnPlay)
            tween->ResetToBeginning();
    }
}

void UITriggerTween::Update()
{
    // Idle, it looks nothing up.
    if (m_nDisableCondition != 0 && !m_Tweens.empty())
        DisableWhenDone(m_Tweens, m_nGroup, m_nDisableCondition, m_Target.Get());
}
