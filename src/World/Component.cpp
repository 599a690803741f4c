// The base of every component (Component).
#include "World/Component.h"

#include "World/GameObj.h"

Component::Component(GameObj* owner, const ClassKey& classKey)
    : m_pOwner(owner), m_nFlags(0), m_nTypeKey(classKey.Key), m_pClassName(&classKey.Text)
{
}

Component::~Component() = default;

void Component::MarkOwnerUnstarted()
{
    if (m_pOwner)
        m_pOwner->SetFlags(eGameObjFlag_HasUnstarted);
}

// The base hooks accept by default: Load and Attach return true, so a class that does not override
// them never fails creation, and the other hooks do nothing.
bool Component::Load(lua_State*) { return true; }
bool Component::Attach() { return true; }
void Component::Detach() {}
void Component::Start() {}
void Component::PhysicsUpdate() {}
void Component::Update() {}
void Component::LateUpdate() {}
void Component::OnEnable() {}
void Component::OnDisable() {}
void Component::OnCollisionEnter(const CollisionInfo&) {}
void Component::OnCollisionStay(const CollisionInfo&) {}
void Component::OnCollisionExit(const CollisionInfo&) {}
void Component::OnBecameVisible() {}
void Component::OnBecameInvisible() {}
void Component::OnMessage(IMessage*) {}

void Component::Enable()
{
    // Returning when already enabled keeps OnEnable from running twice; SetFlags also marks the
    // owner when the component is not yet started.
    if (IsEnabled())
        return;
    SetFlags(eComponentFlag_Enabled);
    if (m_pOwner->IsActive())
        OnEnable();
}

void Component::Disable()
{
    if (!IsEnabled())
        return;
    ClearFlags(eComponentFlag_Enabled);
    if (m_pOwner->IsActive())
        OnDisable();
}

LuaKeyReader Component::ReadKeys(lua_State* L, const LuaKeys& keys)
{
    // Without an owner the error lines name an empty prototype; the reader is returned after
    // ReadBound so the caller can keep using it.
    LuaKeyReader in(L, keys, m_pOwner ? m_pOwner->GetPrototypeName() : std::string(), this);
    in.ReadBound();
    return in;
}
