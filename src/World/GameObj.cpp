// A thing in a stage (GameObj).
#include "World/GameObj.h"

#include <algorithm>

#include <lua.hpp>

#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/Component.h"
#include "World/ComponentFactory.h"
#include "World/IMessage.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"

int32_t g_nNextGameObjId = 0;
size_t g_nLiveGameObjs = 0;
uint64_t g_nStartPassEvents = 0;

// The id is the counter's value before the increment, so the first object gets 0. The factory is
// the global one at construction; an object made while it is null can add no components.
GameObj::GameObj(const std::string& prototypeName, MessageManager* messageManager)
    : m_nFlags(0), m_nLayer(0), m_anIdleComponents{}, m_nId(g_nNextGameObjId++), m_pTransform(nullptr),
      m_pRenderer(nullptr), m_pCollider(nullptr), m_pKinematics(nullptr), m_pSpriteAnimation(nullptr),
      m_pActorController(nullptr), m_PrototypeName(prototypeName), m_nPrototypeNameId(HashName(prototypeName)),
      m_nTag(0), m_pMessageManager(messageManager), m_pFactory(g_pComponentFactory)
{
    ++g_nLiveGameObjs;
    if (m_pMessageManager)
        m_pMessageManager->RegisterHandler(this);
}

GameObj::~GameObj()
{
    // A root may be the scene's stage root: the scene must not keep walking a deleted tree.
    if (!GetParent() && g_pSceneManager)
        g_pSceneManager->OnObjectDeleted(this);
    // Children go first, while this object is still linked and its components are still in place;
    // then its own components go, then the link to the parent.
    DestroyChildren(this);
    DestroyComponents();
    if (GameObj* parent = GetParent())
        Unlink(this, parent);
    if (m_pMessageManager)
        m_pMessageManager->UnregisterHandler(this);
    --g_nLiveGameObjs;
}

void GameObj::DestroyComponents()
{
    // In list order, each taken off the list once it is gone: a component being disabled or
    // detached may search the list, and must meet itself and the later ones, never a deleted one.
    // Places shift as components go: none counts as idle any more.
    for (uint32_t& idle : m_anIdleComponents)
        idle = 0;
    while (!m_Components.empty()) {
        Component* component = m_Components.front();
        ComponentFactory::Destroy(component);
        // Found again by value rather than taken from the front, as Destroy's callbacks may have
        // changed the list.
        m_Components.erase(std::find(m_Components.begin(), m_Components.end(), component));
    }
}

Component* GameObj::AddComponent(const char* className, lua_State* L)
{
    if (!m_pFactory)
        return nullptr;
    Component* component = m_pFactory->Create(className, this);
    if (!component)
        return nullptr;
    if (L) {
        bool loaded = false;
        try {
            // Absent means enabled; a present value counts as the boolean reader reads it.
            bool enabled = true;
            // The pushed value only shows presence; it is popped so the table is back on top for
            // LuaGetBoolField.
            if (LuaPushPath(L, "enabled")) {
                lua_pop(L, 1);
                enabled = LuaGetBoolField(L, "enabled");
            }
            // Set before Load, so Load sees the component's enabled state.
            if (enabled)
                component->SetFlags(eComponentFlag_Enabled);
            loaded = component->Load(L);
        } catch (...) {
            // A Lua error raised by a read (the caller's protected call catches it) takes the
            // half-read component with it.
            ComponentFactory::Destroy(component);
            throw;
        }
        // A failed Load destroys the component before it reaches Attach or the list.
        if (!loaded) {
            ComponentFactory::Destroy(component);
            return nullptr;
        }
    } else {
        component->SetFlags(eComponentFlag_Enabled);
    }
    // Attach runs after Load and before the component joins the list; on failure, the object keeps
    // no trace of it.
    if (!component->Attach()) {
        ComponentFactory::Destroy(component);
        return nullptr;
    }
    m_Components.push_back(component);
    const size_t index = m_Components.size() - 1;
    // Only the first 32 components have idle bits. For a component at index 3 that is idle in pass
    // 1, bit 8 of m_anIdleComponents[1] is set.
    if (index < 32)
        for (int pass = 0; pass < eUpdatePass_Count; ++pass)
            if (component->GetIdlePasses() & (1u << pass))
                m_anIdleComponents[pass] |= 1u << index;
    return component;
}

Component* GameObj::GetComponent(TypeKey key) const
{
    // There is no enabled or live test, so a disabled component is found too.
    for (Component* component : m_Components)
        if (component->IsKindOf(key))
            return component;
    return nullptr;
}

Component* GameObj::GetComponentInChildren(TypeKey key) const
{
    // GetNextSkippingSubtree is the node after the whole subtree, so following GetNext from this
    // object up to it visits exactly this object and its descendants in pre-order.
    const GameObj* end = GetNextSkippingSubtree();
    for (const GameObj* obj = this; obj != end; obj = obj->GetNext())
        if (Component* component = obj->GetComponent(key))
            return component;
    return nullptr;
}

GameObj* GameObj::FindActiveByTag(NameId tag)
{
    GameObj* end = GetNextSkippingSubtree();
    for (GameObj* obj = this; obj != end; obj = obj->GetNext())
        if (obj->IsActive() && obj->m_nTag == tag)
            return obj;
    return nullptr;
}

void GameObj::Activate()
{
    // An object that is already active returns at once, so OnEnable never runs twice for one
    // activation.
    if (IsActive())
        return;
    m_nFlags |= eGameObjFlag_Active;
    // Activating counts as a start pass event; deactivating does not.
    ++g_nStartPassEvents;
    GameObj* end = GetNextSkippingSubtree();
    // The walk goes by index, with the size read on each turn, so an OnEnable that adds a
    // component to its object extends the walk; only live components are called, whatever the
    // descendants' own active bits are.
    for (GameObj* obj = this; obj != end; obj = obj->GetNext())
        for (size_t i = 0; i < obj->m_Components.size(); ++i)
            if (obj->m_Components[i]->IsLive())
                obj->m_Components[i]->OnEnable();
}

void GameObj::Deactivate()
{
    if (!IsActive())
        return;
    m_nFlags &= ~eGameObjFlag_Active;
    GameObj* end = GetNextSkippingSubtree();
    for (GameObj* obj = this; obj != end; obj = obj->GetNext())
        for (size_t i = 0; i < obj->m_Components.size(); ++i)
            if (obj->m_Components[i]->IsLive())
                obj->m_Components[i]->OnDisable();
}

void GameObj::SetParent(GameObj* parent)
{
    // Checked before anything is unlinked, so a refused move leaves the tree as it was.
    if (parent && parent->IsInSubtreeOf(this)) {
        LOG_ERROR << "Object \"" << m_PrototypeName << "\" cannot move under its own subtree.";
        return;
    }
    ++g_nStartPassEvents;
    if (GameObj* old = GetParent())
        Unlink(this, old);
    if (!parent) {
        MakeRoot(this);
        return;
    }
    // Inserted ahead of the parent's current first child, so the newest child comes first.
    InsertBefore(this, parent->GetFirstChild(), parent);
}

void GameObj::SendMessage(IMessage* message)
{
    // An inactive object drops the message, and since a broadcast passes through this check, its
    // subtree gets nothing.
    if (!IsActive())
        return;
    // By index: a handler may add a component to its own object.
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i]->IsLive())
            m_Components[i]->OnMessage(message);
    if (!message->IsBroadcast())
        return;
    for (GameObj* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->SendMessage(message);
}

void GameObj::PostMessage(IMessage* message, float delay)
{
    // Without a manager, nobody would own the message, so it is deleted here after the log.
    if (!m_pMessageManager) {
        LOG_ERROR << "Object \"" << m_PrototypeName << "\" has no message manager; " << message->Describe()
                  << " dropped.";
        delete message;
        return;
    }
    message->SetTarget(this);
    // Due at clock plus delay: at clock 10, a delay of 0.5 makes it due at 10.5.
    message->SetDeliveryTime(m_pMessageManager->GetClock() + delay);
    m_pMessageManager->AddPending(message);
}
