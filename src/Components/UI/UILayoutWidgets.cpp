// Components that place and show UI pieces (UITable, UISelector, UISlider, UIWheel, UIRandomAtlas).
#include "Components/UI/UILayoutWidgets.h"

#include <cmath>

#include "Components/Core/SpriteRenderer.h"
#include "Components/UI/UITweener.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey UITable::s_Class("UITable");
const ClassKey UISelector::s_Class("UISelector");
const ClassKey UISlider::s_Class("UISlider");
const ClassKey UIWheel::s_Class("UIWheel");
const ClassKey UIRandomAtlas::s_Class("UIRandomAtlas");

// --- UITable

UITable::UITable(GameObj* owner) : Component(owner, s_Class) {}

UITable::~UITable() = default;

// on_start sets the pending flag, so the table lays itself out in its first Update. padding is the
// step between consecutive items.
const LuaKeys UITable::s_Keys{
    "UITable",
    {
        LuaKey::Boolean<&UITable::m_bRepositionPending>("on_start"),
        LuaKey::Point<&UITable::m_fPaddingX, &UITable::m_fPaddingY>("padding"),
        LuaKey::Byte<&UITable::m_nAlignment>("alignment"),
        LuaKey::Byte<&UITable::m_nDirection>("direction"),
    },
};

bool UITable::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UITable::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// The pending flag is cleared by Reposition, so this lays out at most once per request.
void UITable::Update()
{
    if (m_bRepositionPending)
        Reposition(false);
}

// Records every child in sibling order, inactive ones included, with its local x and y
// translation. A child without a transform records 0, 0.
void UITable::Collect()
{
    m_Cells.clear();
    for (GameObj* c = GetOwner()->GetFirstChild(); c; c = c->GetNextSibling()) {
        Transform* t = c->GetTransform();
        m_Cells.push_back({UIObjectRef(c), t ? t->LocalMatrix().m[3][0] : 0.0f, t ? t->LocalMatrix().m[3][1] : 0.0f});
    }
}

// Cells are collected only when the list is empty. Children added later are not picked up until
// ResetChildPositions runs.
void UITable::Reposition(bool force)
{
    if (!m_bRepositionPending && !force)
        return;
    if (m_Cells.empty())
        Collect();
    float stepX = m_fPaddingX, stepY = m_fPaddingY;
    uint8_t align = m_nAlignment;
    // Direction 2 walks the steps backward and swaps alignments 0 and 2.
    if (m_nDirection == 2) {
        stepX = -stepX, stepY = -stepY;
        if (align == 0)
            align = 2;
        else if (align == 2)
            align = 0;
    }
    m_Items.clear();
    // Direction 0 places nothing and empties the item list. The pending flag is still cleared
    // below.
    if (m_nDirection != 0) {
        int n = 0;
        for (const Cell& cell : m_Cells)
            if (GameObj* o = cell.object.Get(); o && o->IsActive())
                ++n;
        const float span = static_cast<float>(n - 1);
        float offX = 0.0f, offY = 0.0f;
        // For 3 active items with a step of (0, -40), alignment 1 gives span 2 and offset y = -(2
        // × -40) / 2 = 40. The items then sit at base+40, base and base-40, each plus its recorded
        // offset.
        if (align == 1)
            offX = -(span * stepX) / 2.0f, offY = -(span * stepY) / 2.0f;
        else if (align == 2)
            offX = -(span * stepX), offY = -(span * stepY);
        float baseX = 0.0f, baseY = 0.0f;
        if (const Transform* t = GetOwner()->GetTransform())
            baseX = t->WorldPosition().x, baseY = t->WorldPosition().y;
        int k = 0;
        for (const Cell& cell : m_Cells) {
            GameObj* o = cell.object.Get();
            if (!o || !o->IsActive())
                continue;
            const float kf = static_cast<float>(k);
            if (Transform* t = o->GetTransform())
                t->SetWorldPosition(offX + (baseX + kf * stepX) + cell.x, offY + (baseY + kf * stepY) + cell.y);
            // Only active, placed objects become items, in placement order, so FindItem and
            // GetItems see nothing else.
            m_Items.push_back(cell.object);
            ++k;
        }
    }
    m_bRepositionPending = false;
}

// Each recorded offset is added to the world position in Reposition. Putting children back at
// their recorded local positions before recollecting keeps already-placed positions from being
// recorded as new offsets. The z translation is kept.
void UITable::ResetChildPositions()
{
    for (const Cell& cell : m_Cells)
        if (GameObj* o = cell.object.Get())
            if (Transform* t = o->GetTransform()) {
                t->SetLocalPosition(cell.x, cell.y, t->LocalMatrix().m[3][2]);
                t->UpdateWorldMatrices();
            }
    Collect();
}

std::vector<GameObj*> UITable::GetItems() const
{
    std::vector<GameObj*> out;
    for (const UIObjectRef& ref : m_Items)
        if (GameObj* o = ref.Get())
            out.push_back(o);
    return out;
}

// Unlike GetItems, this includes inactive children and collects on demand.
std::vector<GameObj*> UITable::GetCellObjects()
{
    if (m_Cells.empty())
        Collect();
    std::vector<GameObj*> out;
    for (const Cell& cell : m_Cells)
        if (GameObj* o = cell.object.Get())
            out.push_back(o);
    return out;
}

// Returns the first match; it finds nothing before a Reposition with a direction other than 0.
GameObj* UITable::FindItem(NameId tag) const
{
    for (const UIObjectRef& ref : m_Items)
        if (GameObj* o = ref.Get(); o && o->GetTag() == tag)
            return o;
    return nullptr;
}

// --- UISelector

UISelector::UISelector(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys UISelector::s_Keys{
    "UISelector",
    {
        LuaKey::Name<&UISelector::m_nTargetTag>("target_tag", LuaRef::PanelTag),
    },
};

bool UISelector::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UISelector::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// The parent's table is forced to lay out first, so FindItem can see the cell. The selector then
// snaps to the configured tag without animating.
void UISelector::OnEnable()
{
    GameObj* parent = GetOwner()->GetParent();
    m_pTable = parent ? parent->GetComponent<UITable>() : nullptr;
    if (m_pTable)
        m_pTable->Reposition(true);
    MoveTo(m_nTargetTag, true);
}

void UISelector::MoveTo(NameId tag, bool immediate)
{
    // The current tag changes even when no laid-out cell carries it; the selector then stays where
    // it is.
    m_nCurrentTag = tag;
    GameObj* cell = m_pTable ? m_pTable->FindItem(tag) : nullptr;
    Transform* own = GetOwner()->GetTransform();
    if (!cell || !cell->GetTransform() || !own)
        return;
    const float x = cell->GetTransform()->WorldPosition().x;
    const float y = cell->GetTransform()->WorldPosition().y;
    auto* tween = GetOwner()->GetComponent<TweenPosition>();
    // With a position tween, the selector glides over the tween's own duration; otherwise it
    // jumps.
    if (tween && !immediate)
        tween->MoveTo(x, y, tween->GetDuration());
    else
        own->SetWorldPosition(x, y);
}

void UISelector::OnMessage(IMessage* message)
{
    if (message->GetTypeId() != MsgUIEvent::s_Class.Key)
        return;
    const auto* e = static_cast<const MsgUIEvent*>(message);
    // Only presses or selections with a nonzero low byte in the parameter and a known sender move
    // the selector, animated, to the sender's tag.
    if ((e->m_eKind == eUIEvent_Press || e->m_eKind == eUIEvent_Select) && (e->m_nParam & 0xFF) != 0 && e->m_pSender)
        MoveTo(e->m_pSender->GetTag(), false);
}

// --- UISlider

UISlider::UISlider(GameObj* owner) : UIWidget(owner, s_Class) {}

// A nested "size" table. Width and height both 0 mean the foreground's own size is used.
const LuaKeys UISlider::s_SizeKeys{
    "size",
    {
        LuaKey::Number<&UISlider::m_fWidth>("width"),
        LuaKey::Number<&UISlider::m_fHeight>("height"),
    },
};

const LuaKeys UISlider::s_Keys{
    "UISlider",
    {
        LuaKey::Number<&UISlider::m_fValue>("value"),
        // Spelt so by the data; read as written.
        LuaKey::Integer<&UISlider::m_nDirection>("direciton"),
        LuaKey::Name<&UISlider::m_nForegroundTag>("foreground", LuaRef::PanelTag),
        LuaKey::Name<&UISlider::m_nThumbTag>("thumb", LuaRef::OptionalTag),
        LuaKey::Table("size", s_SizeKeys),
    },
};

bool UISlider::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

bool UISlider::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

void UISlider::OnEnable()
{
    // m_bFound marks the search as done even when nothing was found, so a missing foreground is
    // reported only once.
    if (!m_bFound) {
        m_bFound = true;
        static constexpr UITaggedPart<UISlider> kParts[] = {
            UIPartByTag<&UISlider::m_nForegroundTag, &UISlider::m_pForeground>(),
            UIPartByTag<&UISlider::m_nThumbTag, &UISlider::m_pThumb>(),
        };
        UIFindParts(*this, GetOwner(), kParts);
        // Kept by reference too: a sprite whose object is gone is never drawn to.
        m_Foreground.Set(m_pForeground ? m_pForeground->GetOwner() : nullptr);
        m_Thumb.Set(m_pThumb ? m_pThumb->GetOwner() : nullptr);
        if (!m_pForeground)
            LOG_ERROR
                << "UISlider of \"" << GetOwner()->GetPrototypeName()
                << "\": no active object of its subtree with the foreground tag has a sprite; the gauge shows nothing.";
        if (m_fWidth == 0.0f && m_fHeight == 0.0f && m_pForeground)
            m_fWidth = m_pForeground->GetWidth(), m_fHeight = m_pForeground->GetHeight();
    }
    Apply();
}

// The raw pointer is handed out only while the referenced object still exists.
SpriteRenderer* UISlider::GetForeground() const { return m_Foreground.Get() ? m_pForeground : nullptr; }

SpriteRenderer* UISlider::GetThumb() const { return m_Thumb.Get() ? m_pThumb : nullptr; }

// Direction 0 scales the width by the value and 1 the height; any other direction draws both at
// full size. With width 200 and value 0.337 the width is 67.4, truncated to 67.
void UISlider::Apply()
{
    SpriteRenderer* sprite = GetForeground();
    if (!sprite)
        return;
    float w = m_fWidth, h = m_fHeight;
    if (m_nDirection == 0)
        w = m_fValue * w;
    else if (m_nDirection == 1)
        h = m_fValue * h;
    w = std::trunc(w), h = std::trunc(h);
    // Sliced sprites take a draw size. Plain sprites get both their size and their base size.
    if (sprite->IsKindOf(SlicedSpriteRenderer::s_Class.Key)) {
        static_cast<SlicedSpriteRenderer*>(sprite)->SetDrawSize(w, h);
    } else {
        sprite->SetSize(w, h);
        sprite->SetBaseSize(w, h);
    }
}

// --- UIWheel

UIWheel::UIWheel(GameObj* owner) : UIWidget(owner, s_Class) {}

const LuaKeys UIWheel::s_Keys{
    "UIWheel",
    {
        // The force is multiplied by the friction every frame: past 1 either way it grows without end.
        LuaKey::Number<&UIWheel::m_fFriction>("friction").Range(-1, 1),
        LuaKey::Number<&UIWheel::m_fBaseRps>("base_rps"),
        LuaKey::Number<&UIWheel::m_fForce>("force"),
        LuaKey::Number<&UIWheel::m_fLimitForce>("limit_force"),
    },
};

bool UIWheel::Load(lua_State* L)
{
    // Always reports success.
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

bool UIWheel::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == UIWidget::s_Class.Key; }

// Until Start runs, Update advances the angle but rotates nothing.
void UIWheel::Start() { m_pTransform = GetOwner()->GetTransform(); }

// Friction is applied before the step. With friction 0.9 and force 1, the frame uses 0.9, then
// 0.81, and so on. Spinning stops once the force is within 1e-6 of 0.
void UIWheel::Update()
{
    if (std::fabs(m_fForce) <= 1e-6f)
        return;
    m_fForce *= m_fFriction;
    const double dt = GetAppDeltaTime();
    m_fAngle = static_cast<float>(m_fAngle + m_fBaseRps * 6.2831854820251465 * dt * m_fForce);
    if (!m_pTransform)
        return;
    // The rotation by minus the angle is written straight into the upper-left 2×2 of the local
    // matrix. World matrices are then refreshed.
    const float c = std::cos(-m_fAngle), s = std::sin(-m_fAngle);
    Matrix4x4& m = m_pTransform->LocalMatrix();
    m.m[0][0] = c, m.m[0][1] = s;
    m.m[1][0] = -s, m.m[1][1] = c;
    m_pTransform->UpdateWorldMatrices();
}

// --- UIRandomAtlas

UIRandomAtlas::UIRandomAtlas(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys UIRandomAtlas::s_Keys{
    "UIRandomAtlas",
    {
        LuaKey::List<&UIRandomAtlas::m_Entries>("atlases", LuaKind::Name, LuaRef::AtlasEntry),
    },
};

bool UIRandomAtlas::Load(lua_State* L)
{
    // Clearing first stops a second load from appending to the earlier list.
    m_Entries.clear();
    ReadKeys(L, s_Keys);
    return true;
}

bool UIRandomAtlas::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void UIRandomAtlas::OnEnable()
{
    auto* atlas = GetOwner()->GetComponent<TextureAtlas>();
    // A new random entry is picked on every enable. An empty list leaves the atlas as it is.
    if (atlas && !m_Entries.empty())
        atlas->SetAtlasEntry(m_Entries[RandomNext() % m_Entries.size()]);
}
