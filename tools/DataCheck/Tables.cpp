// The asset tables: textures, texts, atlas sheets and accessories.
#include "Checker.h"

#include "System/Archive/ArchiveSystem.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Lua/LuaKeys.h"

namespace datacheck {

// Walks the table on top of the stack against `keys` and reports only findings whose reason starts
// with the unread-key phrase; `rfind` at position 0 is a prefix test. All other findings and every
// reference are dropped.
void Checker::CheckUnknownKeys(const std::string& file, const std::string& where, const LuaKeys& keys)
{
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, keys, {}, nullptr, &sink).Walk();
    for (const LuaKeyFinding& finding : findings)
        if (finding.reason.rfind("is a key no reader reads", 0) == 0)
            Add(file, where + " \"" + finding.path + "\" " + finding.reason);
}

void Checker::CheckTextures(const DataFile& file)
{
    if (PushGlobal(kTextures.fixedGlobal) == LUA_TTABLE) {
        // The keys as the texture table states them: keys that are no names, entries that are no
        // tables, their keys' kinds, keys missing or misspelt.
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, TextureTable::s_Keys, {}, nullptr, &sink).Walk();
        for (const LuaKeyFinding& finding : findings)
            Add(file.entry, std::string(kTextures.fixedGlobal) + " \"" + finding.path + "\" " + finding.reason);
        // The image each entry names, in the archives: the game leaves an entry without one out.
        for (const LuaKeyReference& reference : references) {
            if (reference.ref != LuaRef::Image)
                continue;
            // Drops the last dotted part of the path, so "a.b.image" gives "a.b". A path with no
            // dot is kept whole, since `rfind` returns npos.
            const std::string where = "texture " + reference.path.substr(0, reference.path.rfind('.'));
            StreamIO* stream = g_pArchiveSystem->Open(HashName(reference.name));
            if (!stream) {
                Add(file.entry, where + ": its image " + reference.name + " is in no archive");
                continue;
            }
            TextureEntry probe;
            // The header alone gives the size. Only an image with a non-zero width and height goes
            // on to `m_Assets`.
            ProbeImageSize(stream, &probe);
            if (probe.width == 0 || probe.height == 0)
                Add(file.entry, where + ": the header of " + reference.name + " gives no size");
            else
                m_Assets.CheckImage(reference.name, where + " of " + file.entry);
        }
    }
    lua_pop(L, 1);
}

void Checker::CheckText(const DataFile& file)
{
    if (PushGlobal(file.name.c_str()) == LUA_TTABLE) {
        // The lines as the text table reads them, and the table the game builds of them.
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, TextTable::s_Keys, {}, nullptr, &sink).Walk();
        for (const LuaKeyFinding& finding : findings)
            Add(file.entry, "text \"" + finding.path + "\" " + finding.reason);
        LogCapture capture;
        m_Texts.ReadTable(L, file.name);
    }
    lua_pop(L, 1);
}

// Checks the atlas sheet's keys, that its texture is in the texture table, that both sizes are
// above 0, and each sprite's required fields. Sprite names are recorded across sheets in
// `m_SpriteOwners`.
void Checker::CheckAtlas(const DataFile& file)
{
    if (PushGlobal(kAtlases.fixedGlobal) == LUA_TTABLE) {
        const std::string where = kAtlases.fixedGlobal;
        CheckUnknownKeys(file.entry, where, AtlasTable::s_Keys);
        if (RequireField(file.entry, where, "texture", LUA_TSTRING)) {
            lua_getfield(L, -1, "texture");
            const std::string texture = StripExtension(lua_tostring(L, -1));
            lua_pop(L, 1);
            // Looks the texture up by its hashed name without extension, so `m_pTextures` must be
            // set before this runs.
            if (!m_pTextures->Find(HashName(texture)))
                Add(file.entry, "the sheet's texture " + texture + " is not in the texture table");
        }
        if (RequireField(file.entry, where, "textureSize", LUA_TTABLE)) {
            lua_getfield(L, -1, "textureSize");
            for (const char* key : {"width", "height"})
                if (RequireField(file.entry, "textureSize", key, LUA_TNUMBER)) {
                    lua_getfield(L, -1, key);
                    // A missing or non-numeric value is left to RequireField; only a number at or
                    // below 0 is reported here.
                    if (lua_tonumber(L, -1) <= 0)
                        Add(file.entry, std::string("textureSize \"") + key + "\" is not above 0");
                    lua_pop(L, 1);
                }
            lua_pop(L, 1);
        }
        if (RequireField(file.entry, where, "sprites", LUA_TTABLE)) {
            lua_getfield(L, -1, "sprites");
            ForEachItem(file.entry, "sprites", [&](int i) {
                const std::string item = "sprite " + std::to_string(i);
                if (!lua_istable(L, -1)) {
                    Add(file.entry, item + " is a " + TypeName(L, -1) + ", not a table");
                    return;
                }
                for (const char* key : {"sourceRect", "originalSize", "uvRect"})
                    RequireField(file.entry, item, key, LUA_TTABLE);
                if (!RequireField(file.entry, item, "name", LUA_TSTRING))
                    return;
                lua_getfield(L, -1, "name");
                const std::string name = StripExtension(lua_tostring(L, -1));
                lua_pop(L, 1);
                // emplace never overwrites, so the first sheet that names a sprite keeps it. A
                // later duplicate is reported, including one in the same sheet, which then names
                // its own file.
                if (auto [it, fresh] = m_SpriteOwners.emplace(name, file.entry); !fresh)
                    Add(file.entry, "sprite " + name + " is also in " + it->second + ", which keeps it");
            });
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// Checks an accessory's keys and required fields, then checks that each ability's numeric "target"
// lies in [0, kAbilitySlots).
void Checker::CheckAccessory(const DataFile& file)
{
    if (PushGlobal(file.name.c_str()) == LUA_TTABLE) {
        CheckUnknownKeys(file.entry, file.name, AccessoryTable::s_Keys);
        RequireField(file.entry, file.name, "accessoryId", LUA_TNUMBER);
        RequireField(file.entry, file.name, "name", LUA_TSTRING);
        RequireField(file.entry, file.name, "explain", LUA_TSTRING);
        lua_getfield(L, -1, "ability");
        if (lua_istable(L, -1))
            ForEachItem(file.entry, "ability", [&](int i) {
                const std::string item = "ability " + std::to_string(i);
                if (!lua_istable(L, -1) || !RequireField(file.entry, item, "target", LUA_TNUMBER))
                    return;
                lua_getfield(L, -1, "target");
                const double target = lua_tonumber(L, -1);
                lua_pop(L, 1);
                // A fractional target within the range passes this check.
                if (target < 0 || target >= kAbilitySlots)
                    Add(file.entry, item + " targets the slot " + std::to_string(static_cast<long long>(target)) +
                                        " (0 to 18 exist)");
            });
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace datacheck
