// The checker's run: sets up the game's archives, Lua state and component factory, runs the data
// folders in the game's order with the rule families after them, and tears everything down.
#include "DataCheck.h"

#include "Checker.h"

#include "Application/ComponentList.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Lua/ScriptSystem.h"

#include <lua.hpp>

std::string FormatFinding(const DataFinding& finding)
{
    return finding.file + ": " + (finding.warning ? "warning: " : "") + finding.reason;
}

namespace datacheck {

std::vector<DataFinding> Checker::Run(DataCounts* counts)
{
    if (g_pArchiveSystem || g_pScriptSystem || g_pComponentFactory) {
        Add(m_Game, "the checker needs a process without a running game");
        return m_Findings;
    }
    Mount();
    g_pScriptSystem = new ScriptSystem;
    L = g_pScriptSystem->GetState();
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING)
            m_LibraryGlobals.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Makes a file's globals table: reads fall through to the shared globals; a global set to
    // nil is noted in the metatable's "deleted".
    luaL_dostring(
        L, "local G, rawset, setmetatable = _G, rawset, setmetatable\n"
           "return function()\n"
           "  local deleted = {}\n"
           "  local env = setmetatable({}, { __index = G, deleted = deleted,\n"
           "    __newindex = function(t, k, v) if v == nil then deleted[k] = true else rawset(t, k, v) end end })\n"
           "  rawset(env, '_G', env)\n"
           "  return env\n"
           "end");
    lua_setfield(L, LUA_REGISTRYINDEX, "qm_datacheck_newenv");
    InstallComponents();
    m_Factory.RegisterAll();

    ListFiles();
    // Every file runs folder by folder, as the world state runs them. A folder whose files share
    // one global is checked file by file as they run (the next file replaces the global); the
    // tables named like their files are checked once everything has run, since they name each
    // other (quests name stages, children name prototypes).
    for (const DataFolder* folder : kFolders) {
        for (DataFile& file : m_Files) {
            if (file.folder != folder)
                continue;
            RunFile(file);
            if (folder == &kTextures)
                CheckTextures(file);
            else if (folder == &kAtlases)
                CheckAtlas(file);
            else if (folder == &kAnimations)
                CheckAnimations(file);
            lua_settop(L, 0);
        }
        // The game's own loaders build the tables later folders are checked against.
        if (folder == &kTextures) {
            m_pTextures = std::make_unique<TextureTable>();
            m_pTextures->LoadFolder(kTextures.pattern);
        } else if (folder == &kAtlases) {
            m_pAtlas = std::make_unique<AtlasTable>();
            m_pAtlas->LoadFolder(kAtlases.pattern);
        } else if (folder == &kAccessories) {
            m_pAccessories = std::make_unique<AccessoryTable>();
            m_pAccessories->Create();
            m_pAccessories->Load(kAccessories.pattern);
        }
    }
    // The game's loaders read the table a file leaves behind even when the file stopped at an
    // error after defining it: such a file is checked like the others.
    for (const DataFile& file : m_Files) {
        if (file.folder == &kQuests && PushGlobal(file.name.c_str()) == LUA_TTABLE)
            m_Quests.insert(file.name);
        else if ((file.folder == &kStages || file.folder == &kGameObjects) &&
                 PushGlobal(file.name.c_str()) == LUA_TTABLE)
            m_Prototypes.insert(file.name);
        lua_settop(L, 0);
    }
    for (const DataFile& file : m_Files) {
        if (file.folder == &kTexts)
            CheckText(file);
        else if (file.folder == &kAccessories)
            CheckAccessory(file);
        else if (file.folder == &kQuests)
            CheckQuest(file);
        else if (file.folder == &kStages || file.folder == &kGameObjects)
            CheckPrototype(file);
        if (file.folder == &kStages)
            m_StageFiles[file.name] = file.entry;
        lua_settop(L, 0);
    }
    CheckPrototypeCycles();
    CheckBuildBounds();
    CheckColliderPiles();
    CheckStageColorTrails();
    CheckRequiredNames();
    CheckBackdropCameras();
    CheckTerrainIsDrawn();
    CheckTaggedParts();
    CheckPieceTables();
    CheckUITags();
    m_Assets.CheckFonts();
    m_Assets.CheckShaders();
    m_Assets.CheckSounds();
    m_Assets.CheckMovies();
    CheckStageTabsAndCameras();

    if (counts) {
        counts->textures = m_pTextures ? m_pTextures->GetCount() : 0;
        counts->texts = m_Texts.GetCount();
        counts->sprites = m_pAtlas ? m_pAtlas->GetCount() : 0;
        counts->clips = m_Clips.size();
        counts->accessories = m_pAccessories ? m_pAccessories->GetCount() : 0;
        counts->quests = m_Quests.size();
        counts->prototypes = m_Prototypes.size();
    }
    m_pAccessories.reset();
    m_pAtlas.reset();
    if (m_pTextures)
        m_pTextures->Clear();
    m_pTextures.reset();
    delete g_pScriptSystem;
    g_pScriptSystem = nullptr;
    delete g_pArchiveSystem;
    return m_Findings;
}

} // namespace datacheck

std::vector<DataFinding> CheckGameData(const std::string& gameFolder, DataCounts* counts)
{
    datacheck::Checker checker(gameFolder);
    return checker.Run(counts);
}
