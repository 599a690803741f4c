// Turns a class name from the data into a new component for an object. One instance per
// scene lifetime (g_pComponentFactory) holds a creator for every component class.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "System/Lua/LuaKeys.h"
#include "World/Component.h"
#include "World/TypeKey.h"

class GameObj;

class ComponentFactory {
public:
    typedef Component* (*Creator)(GameObj* owner);

    ComponentFactory() = default;
    ComponentFactory(const ComponentFactory&) = delete;
    ComponentFactory& operator=(const ComponentFactory&) = delete;
    virtual ~ComponentFactory() = default;

    // Registers every component class, in the game's fixed order: the transform, then the list
    // installed below (the component folders sit above this one, so they install their list).
    virtual void RegisterAll();
    static void SetComponentList(void (*registerList)(ComponentFactory& factory));
    // A key already present keeps its first creator and its place in the order. `keys`: what
    // the class reads from its table, when it states it (its s_Keys); `name`: the class's name.
    void RegisterClass(TypeKey key, Creator creator, const LuaKeys* keys = nullptr, const char* name = nullptr);
    template <class T>
    void RegisterClass()
    {
        const LuaKeys* keys = nullptr;
        // Only the class's own keys: a subclass that states none does not read its base's alone.
        if constexpr (requires { T::s_Keys; })
            if (std::string_view(T::s_Keys.owner) == T::s_Class.Name)
                keys = &T::s_Keys;
        RegisterClass(
            T::s_Class.Key,
            [](GameObj* owner) -> Component* {
                Component* component = new T(owner);
                component->SetIdlePasses(Component::IdlePassesOf<T>());
                return component;
            },
            keys, T::s_Class.Name);
    }

    // A new component of the named class for the owner; null (silently) for an unknown name.
    // Names are hashed exactly, so letter case matters.
    Component* Create(const char* className, GameObj* owner) const;
    // Clears the enabled bit (OnDisable when the owner is active), detaches and deletes.
    static void Destroy(Component* component);

    // The class's place in the registration order (0 for the first), or -1 when unknown. Objects
    // make their components in this order, whatever order the data lists them in.
    int GetRegistrationIndex(TypeKey key) const;

    size_t GetClassCount() const { return m_Creators.size(); }
    // The registered classes' names in registration order ("" where none was given).
    std::vector<std::string_view> GetClassNames() const;
    // The keys the class reads from its table; null for an unknown class or one that does not
    // state them.
    const LuaKeys* GetKeys(TypeKey key) const;
    // Checks the table on top of the stack against the class's keys (its reader's Walk), reading it
    // into a component of the class made for the purpose, so that a default named is the
    // component's own. Nothing for a class that does not state its keys.
    void CheckKeys(TypeKey key, lua_State* L, std::vector<LuaKeyFinding>& findings,
                   std::vector<LuaKeyReference>& references) const;

private:
    struct Registration {
        Creator creator;
        int index;
        const LuaKeys* keys;
        const char* name;
    };
    std::unordered_map<TypeKey, Registration> m_Creators;
    static void (*s_pfnRegisterList)(ComponentFactory& factory);
};

extern ComponentFactory* g_pComponentFactory;
