// Turns a class name from the data into a new component for an object (ComponentFactory).
#include "World/ComponentFactory.h"

#include "World/Component.h"
#include "World/GameObj.h"
#include "World/Transform.h"

ComponentFactory* g_pComponentFactory = nullptr;
// Static, so one installed list serves every factory; while it is null, RegisterAll registers the
// transform alone.
void (*ComponentFactory::s_pfnRegisterList)(ComponentFactory& factory) = nullptr;

void ComponentFactory::RegisterAll()
{
    // The order is the game's: the transform, then the component folders' lists in the order the
    // installed list calls them.
    RegisterClass<Transform>();
    // The list receives this factory and calls RegisterClass for its classes, so the order of its
    // calls becomes their registration indices, after the transform's 0.
    if (s_pfnRegisterList)
        s_pfnRegisterList(*this);
}

void ComponentFactory::SetComponentList(void (*registerList)(ComponentFactory& factory))
{
    s_pfnRegisterList = registerList;
}

void ComponentFactory::RegisterClass(TypeKey key, Creator creator, const LuaKeys* keys, const char* name)
{
    // The index is the map's size before the insert, so the first class gets 0 and the second 1;
    // emplace leaves an existing key as it was and drops the new index.
    m_Creators.emplace(key, Registration{creator, static_cast<int>(m_Creators.size()), keys, name});
}

std::vector<std::string_view> ComponentFactory::GetClassNames() const
{
    std::vector<std::string_view> names(m_Creators.size());
    // Each accepted registration took a distinct index below the count, so each slot of the vector
    // is written exactly once.
    for (const auto& [key, registration] : m_Creators)
        names[static_cast<size_t>(registration.index)] = registration.name ? registration.name : "";
    return names;
}

const LuaKeys* ComponentFactory::GetKeys(TypeKey key) const
{
    auto it = m_Creators.find(key);
    return it == m_Creators.end() ? nullptr : it->second.keys;
}

void ComponentFactory::CheckKeys(TypeKey key, lua_State* L, std::vector<LuaKeyFinding>& findings,
                                 std::vector<LuaKeyReference>& references) const
{
    auto it = m_Creators.find(key);
    if (it == m_Creators.end() || !it->second.keys)
        return;
    // Made, never attached: only its members' first values are wanted.
    GameObj owner(it->second.name ? it->second.name : "", nullptr);
    // The owner has no message manager, so it registers with none; it and the component last only
    // for this call.
    Component* component = it->second.creator(&owner);
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, *it->second.keys, {}, component, &sink).Walk(&g_ComponentTableKeys);
    // Plain delete rather than Destroy: the component was never attached, so there is no Detach or
    // OnDisable to run.
    delete component;
}

Component* ComponentFactory::Create(const char* className, GameObj* owner) const
{
    auto it = m_Creators.find(HashName(className ? className : ""));
    if (it == m_Creators.end())
        return nullptr;
    return it->second.creator(owner);
}

int ComponentFactory::GetRegistrationIndex(TypeKey key) const
{
    auto it = m_Creators.find(key);
    return it == m_Creators.end() ? -1 : it->second.index;
}

void ComponentFactory::Destroy(Component* component)
{
    if (!component)
        return;
    // OnDisable runs only for a component that was enabled on an active owner; the bit is cleared
    // first, so code reached from OnDisable already sees the component disabled.
    if (component->IsEnabled()) {
        component->ClearFlags(eComponentFlag_Enabled);
        if (component->GetOwner()->IsActive())
            component->OnDisable();
    }
    component->Detach();
    delete component;
}
