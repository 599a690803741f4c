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

const ClassKey UIActivateTween::s_Class("UIActivateTween");
const ClassKey UIButtonKeyBinding::s_Class("UIButtonKeyBinding");
const ClassKey UIButtonKeys::s_Class("UIButtonKeys");
const ClassKey UIButtonMessage::s_Class("UIButtonMessage");
const ClassKey UIForwardEvents::s_Class("UIForwardEvents");
const ClassKey UITriggerSound::s_Class("UITriggerSound");
const ClassKey UITriggerTween::s_Class("UITriggerTween");

namespace {

const NameId kPresetRoot = HashName("PresetTarget_UIRoot");
const NameId kPresetFrame = HashName("PresetTarget_UIFrame");

// A float's bits in an int parameter, as drag and scroll events carry their x and y.
int32_t FloatBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The UITweener components of one object, kept with it.
void CollectTweens(GameObj* object, std::vector<UITweenRef>& out)
{
    for (Component* c : object->GetComponents())
        if (c->IsKindOf(UITweener::s_Class.Key))
            out.push_back({UIObjectRef(object), static_cast<UITweener*>(c)});
}

// Once every listed tween of the group has finished, all in the wanted direction, the target
// switches off. The list empties once they have all finished, so the check fires once a play.
// True when the target was switched off.
bool DisableWhenDone(std::vector<UITweenRef>& tweens, int32_t group, int32_t condition, GameObj* target)
{
    if (condition == 0 || tweens.empty())
        return false;
    bool allFinished = true;
    bool allMatch = true;
    for (const UITweenRef& ref : tweens) {
        UITweener* tween = ref.Get();
        if (!tween || tween->GetGroup() != group)
            continue;
        if (!tween->IsFinished()) {
            allFinished = false;
            break;
        }
        const bool forward = tween->GetAmountPerDelta() >= 0.0f;
        if ((condition == 1) != forward)
            allMatch = false;
    }
    if (!allFinished)
        return false;
    tweens.clear();
    if (!allMatch || !target)
        return false;
    target->Deactivate();
    return true;
}

} // namespace

void UIObjectRef::Set(GameObj* object)
{
    m_pObject = object;
    m_nId = object ? object->GetId() : -1;
}

GameObj* UIObjectRef::Get() const
{
    if (m_nId < 0 || !m_pObject)
        return nullptr;
    // An id names the object only while it is registered; a reused id names another one.
    return UIObjectFromParam(m_nId) == m_pObject ? m_pObject : nullptr;
}

GameObj* ResolveUITarget(const UIWidget& widget, NameId tag)
{
    if (tag == 0)
        return nullptr;
    if (tag == kPresetRoot)
        return widget.GetRoot() ? widget.GetRoot()->GetOwner() : nullptr;
    if (tag == kPresetFrame)
        return widget.GetFrame() ? widget.GetFrame()->GetOwner() : nullptr;
    return widget.GetFrame() ? widget.GetFrame()->GetOwner()->FindActiveByTag(tag) : nullptr;
}

// --- UIActivateTween

UIActivateTween::UIActivateTween(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys
    UIActivateTween::s_Keys("UIActivateTween",
                            {
                                LuaKey::Integer("group").Or(LuaKind::Boolean),
                                LuaKey::Boolean<&UIActivateTween::m_bChildren>("children"),
                                LuaKey::Integer<&UIActivateTween::m_nDisableCondition>("disable_condition"),
                                LuaKey::Boolean<&UIActivateTween::m_bRemoveOnDisable>("disable_when_remove_gameobj"),
                            });

bool UIActivateTween::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    // A number names the group as the tweens' own "group" does (so 0 stays group 0); true is
    // group 1, anything else group 0.
    if (in.Holds("group", LuaKind::Integer))
        m_nGroup = in.Integer("group");
    else
        m_nGroup = in.Holds("group", LuaKind::Boolean) && in.Boolean("group") ? 1 : 0;
    return true;
}

bool UIActivateTween::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIActivateTween::Open() { PlayGroup(true); }

void UIActivateTween::OnClosing(GameObj*)
{
    if (PlayGroup(false) == 0)
        GetOwner()->Deactivate();
}

int UIActivateTween::PlayGroup(bool forward)
{
    GameObj* target = GetOwner();
    m_Tweens.clear();
    if (m_bChildren) {
        GameObj* end = target->GetNextSkippingSubtree();
        for (GameObj* o = target; o && o != end; o = o->GetNext()) {
            if (!o->IsActive())
                continue;
            for (Component* c : o->GetComponents())
                if (c->IsEnabled() && c->IsKindOf(UITweener::s_Class.Key))
                    m_Tweens.push_back({UIObjectRef(o), static_cast<UITweener*>(c)});
        }
    } else {
        CollectTweens(target, m_Tweens);
    }
    int started = 0;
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
    if (DisableWhenDone(m_Tweens, m_nGroup, m_nDisableCondition, target) && m_bRemoveOnDisable && g_pSceneManager)
        g_pSceneManager->DestroyLater(target, 0.0f);
}

// --- UIButtonKeyBinding

UIButtonKeyBinding::UIButtonKeyBinding(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys UIButtonKeyBinding::s_Keys("UIButtonKeyBinding", {
                                                                   LuaKey::Integer<&UIButtonKeyBinding::m_nKey>("key"),
                                                               });

bool UIButtonKeyBinding::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

bool UIButtonKeyBinding::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void UIButtonKeyBinding::Update()
{
    VirtualPad* pad = g_pInputSystem ? g_pInputSystem->GetPad(0) : nullptr;
    if (pad && (pad->GetCurrentMask() & m_nKey) == m_nKey)
        PostUIEvent(GetOwner(), GetOwner(), eUIEvent_Press, 1);
}

// --- UIButtonKeys

UIButtonKeys::UIButtonKeys(GameObj* owner) : UIWidget(owner, s_Class) {}

namespace {

const char* const kNeighbourKeys[4] = {"up", "down", "left", "right"};
const char* const kPadKeys[4] = {"pad_up", "pad_down", "pad_left", "pad_right"};

} // namespace

// The pads' defaults are the pad's direction bits.
const LuaKeys UIButtonKeys::s_Keys("UIButtonKeys",
                                   {
                                       LuaKey::Name(kNeighbourKeys[0], LuaRef::PanelTag),
                                       LuaKey::Name(kNeighbourKeys[1], LuaRef::PanelTag),
                                       LuaKey::Name(kNeighbourKeys[2], LuaRef::PanelTag),
                                       LuaKey::Name(kNeighbourKeys[3], LuaRef::PanelTag),
                                       LuaKey::Integer(kPadKeys[0], 1),
                                       LuaKey::Integer(kPadKeys[1], 2),
                                       LuaKey::Integer(kPadKeys[2], 4),
                                       LuaKey::Integer(kPadKeys[3], 8),
                                       LuaKey::Boolean<&UIButtonKeys::m_bStartSelected>("start_selected"),
                                   });

bool UIButtonKeys::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    for (int d = 0; d < 4; ++d) {
        m_aTags[d] = in.Name(kNeighbourKeys[d]);
        m_aPads[d] = in.UInteger(kPadKeys[d]);
    }
    return true;
}

bool UIButtonKeys::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIButtonKeys::OnEnable()
{
    if (!m_pRoot)
        FindRootAndFrame();
    if (m_bStartSelected && m_pFrame)
        m_pFrame->SetSelection(GetOwner());
}

void UIButtonKeys::Start()
{
    if (m_bResolved)
        return;
    m_bResolved = true;
    GameObj* frame = m_pFrame ? m_pFrame->GetOwner() : nullptr;
    for (int d = 0; d < 4; ++d)
        m_aNeighbours[d].Set(frame && m_aTags[d] ? frame->FindActiveByTag(m_aTags[d]) : nullptr);
}

void UIButtonKeys::SetNeighbour(int direction, GameObj* object) { m_aNeighbours[direction].Set(object); }

GameObj* UIButtonKeys::GetNeighbour(int direction) const { return m_aNeighbours[direction].Get(); }

void UIButtonKeys::OnPad(uint32_t mask)
{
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

namespace {

// The events' own tables; "click", "doubleClick", "open", "closing" and "closed" only need
// to be there.
const LuaKeys kHoverEvent("hover", {LuaKey::Boolean("is_over")});
const LuaKeys kPressEvent("press", {LuaKey::Boolean("is_down")});
const LuaKeys kSelectEvent("select", {LuaKey::Boolean("selected")});
const LuaKeys kPointEvent("drag", {LuaKey::Number("x"), LuaKey::Number("y")});
const LuaKeys kInputEvent("input", {LuaKey::String("text")});
const LuaKeys kTooltipEvent("tooltip", {LuaKey::Boolean("show")});
const LuaKeys kPadEvent("pad", {LuaKey::Integer("key")});
const LuaKeys kNoKeys("event", {});

} // namespace

const LuaKeys UIButtonMessage::s_Keys("UIButtonMessage",
                                      {
                                          LuaKey::Integer<&UIButtonMessage::m_nTrigger>("trigger"),
                                          LuaKey::Name<&UIButtonMessage::m_nTargetTag>("target", LuaRef::PanelTag),
                                          LuaKey::Table("hover", kHoverEvent),
                                          LuaKey::Table("press", kPressEvent),
                                          LuaKey::Table("select", kSelectEvent),
                                          LuaKey::Boolean("click"),
                                          LuaKey::Boolean("doubleClick"),
                                          LuaKey::Table("drag", kPointEvent),
                                          LuaKey::Table("input", kInputEvent),
                                          LuaKey::Table("tooltip", kTooltipEvent),
                                          LuaKey::Table("scroll", kPointEvent),
                                          LuaKey::Table("pad", kPadEvent),
                                          LuaKey::Boolean("open"),
                                          LuaKey::Boolean("closing"),
                                          LuaKey::Boolean("closed"),
                                      });

bool UIButtonMessage::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    // In this order: a later key overrides the kind an earlier one set. An event's table that
    // is no table is refused and sets nothing.
    in.Table("hover",
             [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Hover, m_nParam = e.Boolean("is_over") ? 1 : 0; });
    in.Table("press",
             [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Press, m_nParam = e.Boolean("is_down") ? 1 : 0; });
    in.Table("select",
             [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Select, m_nParam = e.Boolean("selected") ? 1 : 0; });
    if (in.Has("click"))
        m_eKind = eUIEvent_Click;
    if (in.Has("doubleClick"))
        m_eKind = eUIEvent_DoubleClick;
    const auto point = [&](MsgUIEventKind kind) {
        return [&, kind](const LuaKeyReader& e) {
            m_eKind = kind;
            m_nParam = FloatBits(e.Number("x"));
            m_nParam2 = FloatBits(e.Number("y"));
        };
    };
    in.Table("drag", point(eUIEvent_Drag));
    in.Table("input", [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Input, m_Text = e.String("text"); });
    in.Table("tooltip",
             [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Tooltip, m_nParam = e.Boolean("show") ? 1 : 0; });
    in.Table("scroll", point(eUIEvent_Scroll));
    in.Table("pad", [&](const LuaKeyReader& e) { m_eKind = eUIEvent_Pad, m_nParam = e.Integer("key"); });
    if (in.Has("open"))
        m_eKind = eUIEvent_Open;
    m_bClosingParam = false;
    if (in.Has("closing"))
        m_eKind = eUIEvent_Closing, m_bClosingParam = true;
    if (in.Has("closed"))
        m_eKind = eUIEvent_Close;
    return true;
}

bool UIButtonMessage::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UIButtonMessage::Start()
{
    if (!m_pRoot)
        FindRootAndFrame();
    m_Target.Set(ResolveUITarget(*this, m_nTargetTag));
    if (m_bClosingParam)
        m_nParam = UIObjectToParam(GetOwner());
}

void UIButtonMessage::Send(uint32_t code)
{
    if (code != m_nTrigger)
        return;
    GameObj* target = m_Target.Get();
    if (!target)
        return;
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

const LuaKeys UIForwardEvents::s_Keys("UIForwardEvents",
                                      {
                                          LuaKey::Name<&UIForwardEvents::m_nTargetTag>("target", LuaRef::PanelTag),
                                          LuaKey::Integer<&UIForwardEvents::m_nMask>("mask"),
                                      });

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
    if (message->GetTypeId() != MsgUIEvent::s_Class.Key)
        return;
    const auto* e = static_cast<const MsgUIEvent*>(message);
    const int32_t kind = e->m_eKind;
    if (kind < 0 || kind > 31 || ((m_nMask >> kind) & 1u) == 0)
        return;
    GameObj* target = m_Target.Get();
    if (!target)
        return;
    auto* copy = new MsgUIEvent(GetOwner());
    copy->CopyPayload(*e);
    target->PostMessage(copy, 0.0f);
}

// --- UITriggerSound

UITriggerSound::UITriggerSound(GameObj* owner) : UIWidget(owner, s_Class) {}

namespace {

const LuaKeys kSoundEntry("sound entry", {
                                             LuaKey::Integer("trigger"),
                                             LuaKey::Name("sound", LuaRef::Sound),
                                         });

} // namespace

const LuaKeys UITriggerSound::s_Keys("UITriggerSound", {
                                                           LuaKey::OwnItems(kSoundEntry),
                                                       });

bool UITriggerSound::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    m_Entries.clear();
    // An entry that is no table is refused and skipped.
    in.ForEachTable(LuaKey::kOwnItems, [&](const LuaKeyReader& entry, size_t) {
        m_Entries.push_back({entry.Integer("trigger"), entry.Name("sound")});
    });
    return true;
}

bool UITriggerSound::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UITriggerSound::Play(int32_t code)
{
    if (!g_pSoundManager)
        return;
    for (const Entry& entry : m_Entries)
        if (entry.trigger == code) {
            IAudioSource* source = g_pSoundManager->CreateSource(eSoundGroup_Se, entry.sound, eDecoderKind_Wave);
            g_pSoundManager->GetSeList().push_back(source);
            source->Play(0);
        }
}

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

const LuaKeys UITriggerTween::s_Keys("UITriggerTween",
                                     {
                                         LuaKey::Integer<&UITriggerTween::m_nTrigger>("trigger"),
                                         LuaKey::Name<&UITriggerTween::m_nTargetTag>("target", LuaRef::PanelTag),
                                         LuaKey::Integer<&UITriggerTween::m_nGroup>("group"),
                                         LuaKey::Integer<&UITriggerTween::m_nEnableCondition>("enable_condition"),
                                         LuaKey::Integer<&UITriggerTween::m_nDisableCondition>("disable_condition"),
                                         LuaKey::Integer<&UITriggerTween::m_nDirection>("direction"),
                                         LuaKey::Boolean<&UITriggerTween::m_bResetOnPlay>("reset_on_play"),
                                     });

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

void UITriggerTween::OnClick() { Fire(0, true); }
void UITriggerTween::OnHover(bool hover)
{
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
    if (!m_bTargetResolved) {
        m_bTargetResolved = true;
        if (!m_pRoot)
            FindRootAndFrame();
        m_Target.Set(m_nTargetTag ? ResolveUITarget(*this, m_nTargetTag) : GetOwner());
    }
    GameObj* target = m_Target.Get();
    if (!target)
        return;
    if (!target->IsActive()) {
        if (m_nEnableCondition != 1)
            return;
        target->Activate();
    }
    m_Tweens.clear();
    CollectTweens(target, m_Tweens);
    if (m_Tweens.empty()) {
        if (m_nDisableCondition != 0)
            target->Deactivate();
        return;
    }
    for (const UITweenRef& ref : m_Tweens) {
        UITweener* tween = ref.tween;
        if (tween->GetGroup() != m_nGroup)
            continue;
        if (m_nDirection == 0)
            tween->Toggle();
        else if (m_nDirection == -1)
            tween->Play(!argument);
        else
            tween->Play(argument);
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
