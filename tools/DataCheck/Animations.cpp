// The animation tables: their declared keys, what the loader itself reports, and what it cannot
// see (grid cells past their texture, pose channels left unkeyed).
#include "Checker.h"

#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/AnimationTable.h"

namespace datacheck {

void Checker::CheckClip(const std::string& file, const std::string& clip)
{
    // What the loader cannot see: grid cells past the rows of their texture draw what lies below
    // it, and a pose track that leaves a channel unkeyed.
    const std::string where = "clip " + clip;
    lua_getfield(L, -1, "animationSheet");
    const bool sheet = lua_istable(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, -1, "sprite_anim");
    if (!sheet && lua_istable(L, -1)) {
        // The cell size as the loader keeps it: whole, in 16 bits.
        int64_t cellWidth = 0, cellHeight = 0;
        lua_getfield(L, -1, "spriteSize");
        if (lua_istable(L, -1)) {
            cellWidth = static_cast<int16_t>(LuaGetIntField(L, "x"));
            cellHeight = static_cast<int16_t>(LuaGetIntField(L, "y"));
        }
        lua_pop(L, 1);
        lua_getfield(L, -1, "animation");
        if (lua_istable(L, -1))
            ForEachItem(file, where + " sprite_anim", [&](int i) {
                if (!lua_istable(L, -1))
                    return;
                lua_rawgeti(L, -1, 1);
                const std::string texture = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
                lua_pop(L, 1);
                const TextureEntry* entry = m_pTextures->Find(HashName(texture));
                const int64_t columns = entry && cellWidth > 0 ? int64_t(entry->width) / cellWidth : 0;
                const int64_t rows = entry && cellHeight > 0 ? int64_t(entry->height) / cellHeight : 0;
                // A run the loader drops (an unknown texture, columns or cells past their bytes)
                // is the loader's to report.
                if (columns < 1 || columns > kMaxGridColumns)
                    return;
                // The first and the last cell, read as the loader reads them.
                for (int item : {1, 2}) {
                    const int64_t cell = LuaGetIntItem(L, item);
                    if (cell >= 0 && cell <= 127 && cell >= columns * rows)
                        Add(file, where + " run " + std::to_string(i) + " cell " + std::to_string(cell) +
                                      " lies outside the " + std::to_string(columns) + " x " + std::to_string(rows) +
                                      " grid of " + texture);
                }
            });
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    // A pose track sets every channel it does not key to 0: the sprite or collider it drives is
    // scaled to nothing or made transparent.
    lua_getfield(L, -1, "pose_anim");
    if (lua_istable(L, -1)) {
        std::set<int> keyed;
        for (size_t i = 1; i <= LuaGetItemCount(L) && i <= 4096; ++i) {
            lua_rawgeti(L, -1, static_cast<int>(i));
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, 1);
                if (lua_type(L, -1) == LUA_TNUMBER)
                    keyed.insert(static_cast<int16_t>(LuaTruncateToInt32(lua_tonumber(L, -1))));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        for (const auto& [channel, what] : {std::pair<int, const char*>{3, "scale x"}, {4, "scale y"}, {5, "alpha"}})
            if (!keyed.count(channel))
                Warn(file, where + " has a pose track that leaves channel " + std::to_string(channel) + " (" + what +
                               ") unkeyed: it stays 0");
    }
    lua_pop(L, 1);
}

void Checker::CheckAnimations(const DataFile& file)
{
    if (PushGlobal(kAnimations.fixedGlobal) == LUA_TTABLE) {
        // The keys as the animation table states them: kinds, ranges, items, unknown keys, and
        // the atlas sprites and textures they name.
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, AnimationTable::s_Keys, {}, nullptr, &sink).Walk();
        for (const LuaKeyFinding& finding : findings)
            Add(file.entry, "\"" + finding.path + "\" " + finding.reason);
        for (const LuaKeyReference& reference : references) {
            bool found = true;
            if (reference.ref == LuaRef::AtlasEntry)
                found = !m_pAtlas || m_pAtlas->Find(HashName(reference.name));
            else if (reference.ref == LuaRef::Texture)
                found = !m_pTextures || m_pTextures->Find(HashName(reference.name));
            if (!found)
                Add(file.entry, "\"" + reference.path + "\" names the " + LuaRefName(reference.ref) + " \"" +
                                    reference.name + "\", which the data lacks");
        }
        // What the loader judges against the textures and the stored widths (a run's texture,
        // columns and cells, a track left without rows, a pose key's channel and numbers) is
        // found by the loader itself, reading as the game reads. The errors of its key readers
        // repeat the findings above, and so does its word on a clip that is no table; a track
        // left with no usable row follows from its rows' own errors: those are left out.
        AnimationTable clips;
        TextureTable* const textures = g_pTextureTable;
        AtlasTable* const atlas = g_pAtlasTable;
        g_pTextureTable = m_pTextures.get();
        g_pAtlasTable = m_pAtlas.get();
        std::vector<std::string> lines;
        {
            LogCapture capture;
            clips.ReadAnimationTable(L, file.entry);
            lines = capture.Take();
        }
        g_pTextureTable = textures;
        g_pAtlasTable = atlas;
        const std::string prefix = "Animation table " + file.entry + ", ";
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0 && line.find("\": the clip is a ") == std::string::npos &&
                line.find(" has no usable ") == std::string::npos &&
                line.find(", which no atlas holds") == std::string::npos)
                Add(file.entry, line.substr(prefix.size()));
        ForEachStringKey(file.entry, kAnimations.fixedGlobal, [&](const std::string& clip) {
            m_Clips.insert(clip);
            if (lua_istable(L, -1))
                CheckClip(file.entry, clip);
        });
    }
    lua_pop(L, 1);
}

} // namespace datacheck
