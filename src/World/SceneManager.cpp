// The world of game objects (SceneManager).
#include "World/SceneManager.h"

#include <lua.hpp>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "System/Archive/ArchiveSystem.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/FrameStats.h"
#include "System/Common/Log.h"
#include "System/Common/StringUtil.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptFolder.h"
#include "System/Lua/ScriptSystem.h"
#include "World/AnimationTable.h"
#include "World/Component.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"
#include "World/IMessage.h"
#include "World/MessageManager.h"
#include "World/Transform.h"

SceneManager* g_pSceneManager = nullptr;

const LuaKeys ObjectKeys::s_Keys{
    "object",
    {
        LuaKey::String<&ObjectKeys::name>("object_name"),
        LuaKey::String<&ObjectKeys::tag>("object_tag"),
        LuaKey::Integer<&ObjectKeys::layer>("object_layer"),
        LuaKey::Integer<&ObjectKeys::activity>("object_activity"),
        LuaKey::Table(kComponents).ReadBy("the scene, each component its own table"),
        LuaKey::List(kChildren, LuaKind::Table).ReadBy("the scene, each child as a table placing a prototype"),
        LuaKey::Name(kBaseScript, LuaRef::Prototype).ReadBy("the scene, for a table in a children list"),
    },
};

namespace {

// What the component layers run at the scene's moments.
SceneHooks s_Hooks;

// Room for what one level of building pushes on a thread, whatever state the thread is in.
constexpr int kBuildStackSlots = 32;

// A table at a fixed place of a thread's stack. The instance table and the template may sit on
// the same thread, so neither is taken to be on top: each read pushes its table first.
struct TableRef {
    lua_State* L;
    int index;
};

// Data tables are read raw, and the engine runs none of the data's code while it builds: a
// table with a metatable (whose __index might raise, or never return) is refused, with an error
// naming the file and what is left out. True when the value at the index has one.
bool RefusedForMetatable(lua_State* L, int index, const std::string& file, const std::string& what)
{
    if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index))
        return false;
    lua_pop(L, 1);
    LOG_ERROR << "data file " << file << ": " << what << " has a metatable, which data tables may not have; "
              << "it is left out.";
    return true;
}

// Pushes table[key] without metamethods.
void PushRawField(lua_State* L, int table, const char* key)
{
    lua_pushstring(L, key);
    lua_rawget(L, table < 0 ? table - 1 : table);
}

// The object's own keys of the table over what `keys` holds: a key the table leaves out keeps
// the value before. Keys no row declares are named.
void ReadObjectKeys(const TableRef& table, const std::string& file, const std::string& prototype, ObjectKeys& keys)
{
    LuaReadingFile reading(file);
    lua_pushvalue(table.L, table.index);
    const LuaKeyReader in(table.L, ObjectKeys::s_Keys, prototype, &keys);
    in.ReadBound();
    in.NameUnknownKeys();
    lua_pop(table.L, 1);
}

} // namespace

SceneManager::SceneManager()
    : m_nUpdateMask(0xFFFFFFFFu), m_nDrawMask(0xFFFFFFFFu), m_pMessageManager(nullptr), m_pRoot(nullptr),
      m_bStageChangePending(false)
{
    if (!g_pSceneManager)
        g_pSceneManager = this;
}

SceneManager::~SceneManager()
{
    Teardown();
    if (g_pSceneManager == this)
        g_pSceneManager = nullptr;
}

bool SceneManager::Init()
{
    if (!m_pMessageManager)
        m_pMessageManager = new MessageManager;
    if (!g_pComponentFactory) {
        g_pComponentFactory = new ComponentFactory;
        g_pComponentFactory->RegisterAll();
    }
    if (s_Hooks.pfnInit)
        s_Hooks.pfnInit();
    return true;
}

void SceneManager::LoadPrototypes(const std::string& folder)
{
    RunScriptFolder(folder, "prototypes", nullptr, [&](ScriptContext* context, const std::string& name) {
        std::string directory, finalName;
        SplitPath(name, directory, finalName);
        if (!m_Prototypes.emplace(HashName(finalName), context).second) {
            LOG_WARNING << "Prototype " << name << ": the name " << finalName
                        << " is taken by an earlier file, which keeps it.";
        } else {
            m_PrototypeFolders[HashName(finalName)] = HashName(folder);
            if (s_Hooks.pfnPrototypeLoaded)
                s_Hooks.pfnPrototypeLoaded(finalName, context->m_pThread);
        }
        return true;
    });
}

bool SceneManager::HasPrototype(const std::string& name) const { return m_Prototypes.count(HashName(name)) != 0; }

NameId SceneManager::PrototypeFolder(NameId prototype) const
{
    auto it = m_PrototypeFolders.find(prototype);
    return it == m_PrototypeFolders.end() ? 0 : it->second;
}

GameObj* SceneManager::Instantiate(const std::string& name, GameObj* parent, lua_State* instance)
{
    if (std::find(m_BuildPath.begin(), m_BuildPath.end(), name) != m_BuildPath.end()) {
        std::string chain;
        for (const std::string& step : m_BuildPath)
            chain += step + " -> ";
        LOG_ERROR << "Prototype " << name << " contains itself (" << chain << name << "); it is not built again.";
        return nullptr;
    }
    if (m_BuildPath.size() >= kMaxBuildDepth) {
        LOG_ERROR << "Prototype " << name << " lies " << m_BuildPath.size() << " prototypes deep in "
                  << m_BuildPath.front() << ", past the bound of " << kMaxBuildDepth << "; it is not built.";
        return nullptr;
    }
    if (m_BuildPath.empty())
        m_nBuiltObjects = 0;
    if (m_nBuiltObjects >= kMaxBuildObjects) {
        // Once per build: the rest of a wide tree would repeat it many times over.
        if (m_nBuiltObjects++ == kMaxBuildObjects)
            LOG_ERROR << "Prototype " << name << " in " << m_BuildPath.front() << ": the build has made "
                      << kMaxBuildObjects << " objects, its bound; this and the rest are not built.";
        return nullptr;
    }
    const size_t held = g_nLiveGameObjs - std::min(m_nObjectsBeforeStage, g_nLiveGameObjs);
    if (held >= kMaxStageObjects) {
        // Once per stage: generators and spawners go on asking.
        if (!m_bStageBoundReported)
            LOG_ERROR << "Prototype " << name << (m_BuildPath.empty() ? "" : " in " + m_BuildPath.front()) << ": stage "
                      << (m_StageName.empty() ? "(none)" : m_StageName) << " holds " << held
                      << " objects, its bound of " << kMaxStageObjects << "; this and the rest are not built.";
        m_bStageBoundReported = true;
        return nullptr;
    }
    ++m_nBuiltObjects;
    m_BuildPath.push_back(name);
    GameObj* object = Build(name, parent, instance);
    m_BuildPath.pop_back();
    return object;
}

GameObj* SceneManager::Build(const std::string& name, GameObj* parent, lua_State* instance)
{
    auto it = m_Prototypes.find(HashName(name));
    if (it == m_Prototypes.end()) {
        LOG_WARNING << "No prototype " << (name.size() > kLuaQuotedNameBytes ? LuaQuoteName(name) : name)
                    << " is loaded.";
        return nullptr;
    }
    lua_State* L = it->second->m_pThread;
    if (!lua_checkstack(L, kBuildStackSlots) || (instance && !lua_checkstack(instance, kBuildStackSlots))) {
        LOG_ERROR << "Prototype " << name << ": no room on the Lua stack.";
        return nullptr;
    }
    // Taken before anything is pushed: the instance may sit on the prototype's own thread.
    TableRef instanceRef{instance, instance ? lua_gettop(instance) : 0};
    const int top = lua_gettop(L);
    lua_pushglobaltable(L);
    if (!LuaPushPath(L, name.c_str()) || !lua_istable(L, -1)) {
        LOG_WARNING << "Prototype " << name << " defines no table " << name << ".";
        lua_settop(L, top);
        return nullptr;
    }

    const TableRef templ{L, lua_gettop(L)};
    const TableRef* inst = instance ? &instanceRef : nullptr;
    if (RefusedForMetatable(L, templ.index, name, "the table " + name) ||
        (inst &&
         RefusedForMetatable(instance, inst->index, PlacingFile(name), "the table that places " + name + " in it"))) {
        lua_settop(L, top);
        return nullptr;
    }

    GameObj* object = new GameObj(name, m_pMessageManager);
    if (parent)
        object->SetParent(parent);
    ObjectKeys keys;
    ReadObjectKeys(templ, name, name, keys);
    if (inst)
        ReadObjectKeys(*inst, PlacingFile(name), name, keys);
    object->SetObjectName(keys.name);
    object->SetTag(HashName(keys.tag));
    object->SetLayer(keys.layer);
    if (keys.activity != 0)
        object->Activate();
    else
        object->Deactivate();

    if (inst) {
        // The instance's table is written in the file of the prototype that places it.
        LuaReadingFile reading(PlacingFile(name));
        AddComponents(object, instance, inst->index, false, name);
        LuaReadingFile own(name);
        AddComponents(object, L, templ.index, true, name);
    } else {
        LuaReadingFile reading(name);
        AddComponents(object, L, templ.index, false, name);
    }
    if (!object->GetTransform())
        object->AddComponent(Transform::s_Class.Name, nullptr);

    AddChildren(object, L, templ.index, name, name);
    if (inst)
        AddChildren(object, instance, inst->index, name, PlacingFile(name));
    lua_settop(L, top);
    return object;
}

std::string SceneManager::PlacingFile(const std::string& name) const
{
    return m_BuildPath.size() >= 2 ? m_BuildPath[m_BuildPath.size() - 2] : name;
}

void SceneManager::AddComponents(GameObj* object, lua_State* L, int table, bool skipPresent,
                                 const std::string& prototype)
{
    const int top = lua_gettop(L);
    const std::string file = LuaGetReadingFile().empty() ? prototype : LuaGetReadingFile();
    PushRawField(L, table, ObjectKeys::kComponents);
    if (!lua_istable(L, -1) || RefusedForMetatable(L, -1, file, "the components of " + prototype)) {
        lua_settop(L, top);
        return;
    }
    const int components = lua_gettop(L);
    // Lua walks a table in an order that changes from run to run; the factory's order does not.
    std::vector<std::pair<int, std::string>> classes;
    lua_pushnil(L);
    while (lua_next(L, components) != 0) {
        std::string className = LuaGetKeyString(L);
        const bool isTable = lua_istable(L, -1);
        lua_pop(L, 1);
        if (className.empty())
            continue;
        const int index = g_pComponentFactory ? g_pComponentFactory->GetRegistrationIndex(HashName(className)) : -1;
        if (index < 0)
            LOG_WARNING << "Prototype " << prototype << ": unknown component class " << className << "; left out.";
        else if (!isTable)
            LOG_WARNING << "Prototype " << prototype << ": the parameters of " << className
                        << " are not a table; left out.";
        else
            classes.emplace_back(index, std::move(className));
    }
    std::sort(classes.begin(), classes.end());
    for (const auto& entry : classes) {
        const char* className = entry.second.c_str();
        if (skipPresent && object->GetComponent(HashName(className)))
            continue;
        PushRawField(L, components, className);
        if (!RefusedForMetatable(L, -1, file, std::string("the parameters of ") + className + " in " + prototype)) {
            // The component reads its table in a protected call under the data's budget: a value
            // it reads may still be a table with a metatable.
            const int params = lua_gettop(L);
            std::string error;
            if (!LuaReadProtected(
                    L,
                    [&](lua_State* R) {
                        lua_pushvalue(L, params);
                        lua_xmove(L, R, 1);
                        object->AddComponent(className, R);
                    },
                    error))
                LOG_ERROR << "data file " << file << ": " << className << " of " << prototype << " cannot be read ("
                          << error << "); it is left out.";
        }
        lua_settop(L, components);
    }
    lua_settop(L, top);
}

void SceneManager::AddChildren(GameObj* object, lua_State* L, int table, const std::string& prototype,
                               const std::string& file)
{
    const int top = lua_gettop(L);
    PushRawField(L, table, ObjectKeys::kChildren);
    if (!lua_istable(L, -1) || RefusedForMetatable(L, -1, file, "the children list of " + prototype)) {
        lua_settop(L, top);
        return;
    }
    const int children = lua_gettop(L);
    size_t count;
    {
        LuaReadingFile reading(prototype);
        count = LuaGetItemCount(L);
    }
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, children, static_cast<lua_Integer>(i));
        if (!lua_istable(L, -1))
            LOG_WARNING << "Prototype " << prototype << ": child " << i << " is not a table; left out.";
        else if (!RefusedForMetatable(L, -1, file, "child " + std::to_string(i) + " of " + prototype))
            Instantiate(LuaGetStringField(L, ObjectKeys::kBaseScript), object, L);
        lua_settop(L, children);
    }
    lua_settop(L, top);
}

GameObj* SceneManager::Spawn(const std::string& name, GameObj* parent, float x, float y)
{
    GameObj* object = Instantiate(name, parent, nullptr);
    if (!object)
        return nullptr;
    if (Transform* transform = object->GetTransform()) {
        Matrix4x4& local = transform->LocalMatrix();
        local.m[3][0] += x;
        local.m[3][1] += y;
        transform->UpdateWorldMatrices();
    }
    return object;
}

void SceneManager::RequestStage(const std::string& name)
{
    m_NextStageName = name;
    if (!name.empty()) {
        m_bStageChangePending = true;
        if (name != m_PreparedStageName)
            PrepareStage(name);
    }
}

void SceneManager::PrepareStage(const std::string& name)
{
    m_PreparedStageName = name;
    if (g_pTextureTable && !name.empty())
        g_pTextureTable->Prefetch(CollectStageTextures(name));
}

namespace {

// Bounds of one look through a stage's tables: far above what a stage holds.
constexpr int kMaxScanDepth = 64;
constexpr size_t kMaxScanValues = 200000;

struct TextureScan {
    std::unordered_set<const void*> tables;
    std::unordered_set<NameId> prototypes;
    std::vector<std::string> pending; // prototype names still to look through
    std::unordered_set<NameId> found;
    std::vector<NameId> textures; // in the order found
    size_t values = 0;

    void Add(NameId texture)
    {
        if (texture && found.insert(texture).second)
            textures.push_back(texture);
    }

    NameId stageFolder = 0; // the folder the stage's prototype came from

    void Name(const std::string& text, const SceneManager& scene)
    {
        const NameId id = HashName(text);
        if (g_pTextureTable && g_pTextureTable->Find(id))
            Add(id);
        if (const AtlasEntry* sprite = g_pAtlasTable ? g_pAtlasTable->Find(id) : nullptr)
            Add(sprite->textureId);
        if (const AnimationClip* clip = g_pAnimationTable ? g_pAnimationTable->Find(id) : nullptr) {
            for (const SheetFrame& row : clip->m_SheetFrames)
                if (row.sprite)
                    Add(row.sprite->textureId);
            for (const SpriteFrame& run : clip->m_SpriteFrames)
                Add(run.textureId);
            if (clip->m_bHasTexcoord)
                Add(clip->m_Texcoord.textureId);
        }
        // A stage names another stage only to lead there (a quest tab, a boss's next stage):
        // the prototypes of the stage's own folder are not followed.
        if (!prototypes.count(id) && scene.HasPrototype(text) && scene.PrototypeFolder(id) != stageFolder)
            pending.push_back(text);
    }

    // The table on top of L's stack, left there.
    void Table(lua_State* L, int depth, const SceneManager& scene)
    {
        if (depth > kMaxScanDepth || values > kMaxScanValues || !lua_checkstack(L, 4) ||
            !tables.insert(lua_topointer(L, -1)).second)
            return;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (++values > kMaxScanValues) {
                lua_pop(L, 2);
                return;
            }
            // Only a string is read as one: lua_tolstring on a number would change the key walk.
            if (lua_type(L, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char* text = lua_tolstring(L, -1, &length);
                Name(std::string(text, length), scene);
            } else if (lua_type(L, -1) == LUA_TTABLE) {
                Table(L, depth + 1, scene);
            }
            lua_pop(L, 1);
        }
    }
};

} // namespace

std::vector<NameId> SceneManager::CollectStageTextures(const std::string& name) const
{
    TextureScan scan;
    scan.stageFolder = PrototypeFolder(HashName(name));
    scan.pending.push_back(name);
    while (!scan.pending.empty()) {
        const std::string prototype = std::move(scan.pending.back());
        scan.pending.pop_back();
        if (!scan.prototypes.insert(HashName(prototype)).second)
            continue;
        auto it = m_Prototypes.find(HashName(prototype));
        if (it == m_Prototypes.end() || !it->second || !it->second->m_pThread)
            continue;
        lua_State* L = it->second->m_pThread;
        if (!lua_checkstack(L, kBuildStackSlots))
            continue;
        const int top = lua_gettop(L);
        lua_pushglobaltable(L);
        if (LuaPushPath(L, prototype.c_str()) && lua_istable(L, -1))
            scan.Table(L, 0, *this);
        lua_settop(L, top);
    }
    return scan.textures;
}

void SceneManager::DestroyLater(GameObj* object, float delay)
{
    if (!object || !m_pMessageManager)
        return;
    object->Deactivate();
    object->SetFlags(eGameObjFlag_PendingRemoval);
    auto* message = new MsgRemoveObject(object);
    message->SetDeliveryTime(m_pMessageManager->GetClock() + delay);
    m_pMessageManager->AddPending(message);
}

void SceneManager::SetHooks(const SceneHooks& hooks) { s_Hooks = hooks; }

template <int Pass, class Call>
void SceneManager::WalkPass(Call call)
{
    Walk(
        m_nUpdateMask,
        [call](GameObj* object) {
            // By index: a component may add another to its object. A component idle in the pass is
            // passed over unread, which spares the walk a memory access per component and pass.
            const ComponentList& components = object->GetComponents();
            for (size_t i = 0; i < components.size(); ++i) {
                if (i < 32 && ((object->GetIdleComponents(Pass) >> i) & 1u))
                    continue;
                Component* component = components[i];
                if (component->IsLive())
                    call(component);
            }
        },
        // Nothing of the next object's components is fetched ahead: the object slabs keep them in
        // walk order, where the processor's own prefetcher already follows them, and a loop that
        // fetches them costs more than it saves.
        [](const GameObj*) {});
}

void SceneManager::StartPass()
{
    if (g_nStartPassEvents == m_nStartPassSeen && m_nUpdateMask == m_nStartPassMask && m_pRoot == m_pStartPassRoot)
        return;
    // Taken before the walk: whatever the starts themselves mark brings the walk back next frame.
    m_nStartPassSeen = g_nStartPassEvents;
    m_nStartPassMask = m_nUpdateMask;
    m_pStartPassRoot = m_pRoot;
    // As the walk of the passes; an object none of whose components waits to start is passed
    // over without looking at them.
    for (GameObj* object = m_pRoot; object;) {
        if (!object->IsActive()) {
            object = object->GetNextSkippingSubtree();
            continue;
        }
        // The next object was fetched a turn ago; the one after it is fetched now.
        if (const GameObj* next = object->GetNext())
            __builtin_prefetch(next->GetNext());
        if ((object->GetLayer() & m_nUpdateMask) && (object->GetFlags() & eGameObjFlag_HasUnstarted)) {
            // Cleared first: a component enabled again behind the loop marks the object anew.
            object->ClearFlags(eGameObjFlag_HasUnstarted);
            const ComponentList& components = object->GetComponents();
            for (size_t i = 0; i < components.size(); ++i) {
                Component* component = components[i];
                if (component->IsEnabled() && !component->IsStarted()) {
                    component->OnEnable();
                    component->Start();
                    component->SetFlags(eComponentFlag_Started);
                }
            }
        }
        object = object->IsActive() ? object->GetNext() : object->GetNextSkippingSubtree();
    }
}

void SceneManager::Update()
{
    GameObj* oldRoot = nullptr;
    bool switched = false;
    if (m_bStageChangePending) {
        // The request is taken now, so that one made while the new stage starts is kept for
        // the next frame.
        const std::string stage = m_NextStageName;
        m_bStageChangePending = false;
        switched = true;
        ++g_FrameStats.stageSwitches;
        oldRoot = m_pRoot;
        // The old stage's colliders and cameras are let go before the new stage attaches its own.
        if (s_Hooks.pfnStageSwitch)
            s_Hooks.pfnStageSwitch();
        m_nObjectsBeforeStage = g_nLiveGameObjs;
        m_bStageBoundReported = false;
        m_StageName = stage;
        GameObj* root = Instantiate(stage, nullptr, nullptr);
        if (root) {
            if (Transform* transform = root->GetTransform())
                transform->UpdateWorldMatrices();
        }
        m_pRoot = root;
        if (!root) {
            if (s_Hooks.pfnStageNotBuilt)
                s_Hooks.pfnStageNotBuilt(stage);
            else
                LOG_ERROR << "Stage " << stage << " could not be built; the scene is empty.";
        }
    }

    StartPass();

    if (switched) {
        const size_t before = g_nLiveGameObjs;
        delete oldRoot;
        m_nObjectsBeforeStage -= std::min(m_nObjectsBeforeStage, before - g_nLiveGameObjs);
        if (g_pSpriteBatch)
            g_pSpriteBatch->ResetFrame();
    }

    if (g_pTextureTable && g_pTextureTable->Update()) {
        // Loading took real time: none of it counts, and the rest of the frame stands still.
        ResetAppFramePacer();
        SetAppDeltaTime(0.0f);
    }

    WalkPass<eUpdatePass_Physics>([](Component* component) { component->PhysicsUpdate(); });
    if (s_Hooks.pfnMotion)
        s_Hooks.pfnMotion(*this);
    if (m_pMessageManager)
        m_pMessageManager->Deliver(GetAppDeltaTime());
    WalkPass<eUpdatePass_Update>([](Component* component) { component->Update(); });
    WalkPass<eUpdatePass_Late>([](Component* component) { component->LateUpdate(); });
}

void SceneManager::Draw()
{
    if (s_Hooks.pfnDraw)
        s_Hooks.pfnDraw(*this);
}

void SceneManager::Teardown()
{
    for (auto& entry : m_Prototypes)
        if (g_pScriptSystem)
            g_pScriptSystem->ReleaseContext(entry.second);
    m_Prototypes.clear();
    m_PrototypeFolders.clear();
    GameObj* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    // What the component layers keep for the scene (the enemy machines belong to the
    // prototypes just released; the collision world).
    if (s_Hooks.pfnTeardown)
        s_Hooks.pfnTeardown();
    if (g_pComponentFactory) {
        delete g_pComponentFactory;
        g_pComponentFactory = nullptr;
    }
    delete m_pMessageManager;
    m_pMessageManager = nullptr;
}

GameObj* SceneManager::FindObjectByTag(NameId tag) const { return m_pRoot ? m_pRoot->FindActiveByTag(tag) : nullptr; }

GameObj* SceneManager::FindObjectByName(const std::string& name) const
{
    for (GameObj* object = m_pRoot; object; object = object->GetNext())
        if (object->GetObjectName() == name)
            return object;
    return nullptr;
}

void SceneManager::OnObjectDeleted(GameObj* object)
{
    if (!object || object != m_pRoot)
        return;
    LOG_ERROR << "The root of stage " << object->GetPrototypeName()
              << " was deleted while the stage ran; the scene is empty until the next stage.";
    m_pRoot = nullptr;
}
