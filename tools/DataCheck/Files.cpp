// Running the data files as the game runs them, each in a globals table of its own, and the
// walks over their tables that every rule family uses.
#include "Checker.h"

#include "Platform/Win32/Windows.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Common/StringUtil.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace datacheck {

std::string TypeName(lua_State* L, int index) { return lua_typename(L, lua_type(L, index)); }

std::string KeyText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return std::string("\"") + lua_tostring(L, index) + "\"";
    if (lua_type(L, index) == LUA_TNUMBER) {
        std::ostringstream text;
        text << lua_tonumber(L, index);
        return text.str();
    }
    return "a " + TypeName(L, index);
}

// Line numbers of quoted strings holding a two-byte Shift-JIS character whose second byte is
// 0x5C (such as the ones for "so", "hyou" or "nou"): Lua's lexer reads that byte as a backslash, so
// the string breaks or silently changes. Comments and long brackets are passed over.
static std::vector<int> BackslashTrailBytes(const std::string& text)
{
    std::vector<int> lines;
    int line = 1;
    char quote = 0;
    bool comment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            comment = false;
            quote = 0; // an unfinished string is the lexer's error to report
            continue;
        }
        if (comment)
            continue;
        if (IsDBCSLeadByteEx(932, c) && i + 1 < text.size()) {
            if (quote && text[i + 1] == '\\' && (lines.empty() || lines.back() != line))
                lines.push_back(line);
            ++i;
            continue;
        }
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == static_cast<unsigned char>(quote))
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            comment = true;
        }
    }
    return lines;
}

std::string StripExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void Checker::Mount() { m_Assets.Mount(m_Game); }

void Checker::ListFiles()
{
    std::vector<std::string> all;
    g_pArchiveSystem->FindNames(all, "assets.v1/scripts/*");
    std::sort(all.begin(), all.end());
    std::map<std::string, std::string> firstByName;
    for (const std::string& entry : all) {
        DataFile file;
        file.entry = entry;
        std::string directory;
        SplitPath(entry, directory, file.name);
        for (const DataFolder* folder : kFolders)
            if (entry.compare(0, std::string(folder->pattern).size(), folder->pattern) == 0) {
                file.folder = folder;
                break;
            }
        if (!file.folder) {
            Add(entry, "lies in no folder the game reads");
            continue;
        }
        // All files share one global table, and the loaders key tables by the final name.
        if (auto [it, fresh] = firstByName.emplace(file.name, entry); !fresh) {
            Add(entry, "has the same file name as " + it->second + ": file names must be unique across folders");
            m_SharedNames.insert(file.name);
        }
        m_Files.push_back(file);
    }
}

std::set<std::string> Checker::ApplyGlobals(int env)
{
    std::set<std::string> changed;
    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    // Globals the file set to nil first, then those it set to a value.
    lua_getmetatable(L, env);
    lua_pushliteral(L, "deleted");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, globals);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (present) {
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, globals);
            if (lua_type(L, -1) == LUA_TSTRING)
                changed.insert(lua_tostring(L, -1));
        }
    }
    lua_pop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, env) != 0) {
        const bool self = lua_type(L, -2) == LUA_TSTRING && std::string(lua_tostring(L, -2)) == "_G";
        lua_pushvalue(L, -2);
        lua_rawget(L, globals);
        const bool same = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
        if (!self && !same) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, globals);
            if (lua_type(L, -1) == LUA_TSTRING)
                changed.insert(lua_tostring(L, -1));
        } else {
            lua_pop(L, 1);
        }
    }
    lua_settop(L, globals - 1);
    return changed;
}

int Checker::PushGlobal(const char* name)
{
    lua_pushglobaltable(L);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return lua_type(L, -1);
}

void Checker::StripMetatables(const std::string& file, int index, const std::string& where)
{
    index = lua_absindex(L, index);
    std::set<const void*> seen;
    size_t reported = 0;
    // Depth-first over the tables, raw; each table once, so cycles end.
    std::function<void(int, const std::string&, int)> walk = [&](int at, const std::string& path, int depth) {
        if (lua_type(L, at) != LUA_TTABLE || !seen.insert(lua_topointer(L, at)).second || depth > 64 ||
            !lua_checkstack(L, 4))
            return;
        if (lua_getmetatable(L, at)) {
            lua_pop(L, 1);
            if (reported++ < 8)
                Add(file, path + " has a metatable, which data tables may not have: the game leaves the table out");
            lua_pushnil(L);
            lua_setmetatable(L, at);
        }
        lua_pushnil(L);
        while (lua_next(L, at) != 0) {
            // Built by appending: GCC 12 at -O3 warns falsely on a literal plus a temporary string.
            std::string key;
            if (lua_type(L, -2) == LUA_TSTRING) {
                key.append(".").append(std::string(lua_tostring(L, -2)).substr(0, 200));
            } else {
                key.append("[").append(lua_type(L, -2) == LUA_TNUMBER ? KeyText(L, -2) : TypeName(L, -2)).append("]");
            }
            walk(lua_gettop(L), path + key, depth + 1);
            lua_pop(L, 1);
        }
    };
    walk(index, where, 0);
}

void Checker::RunFile(DataFile& file)
{
    StreamIO* stream = g_pArchiveSystem->Open(HashName(file.entry));
    if (!stream) {
        Add(file.entry, "cannot be opened");
        return;
    }
    std::string bytes(stream->GetSize(), '\0');
    const uint32_t length = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    delete stream;

    // As the game's table loaders do: a file that sets nothing must not leave its predecessor's
    // table in the shared global.
    if (file.folder->fixedGlobal) {
        lua_pushnil(L);
        lua_setglobal(L, file.folder->fixedGlobal);
    }
    for (int line : BackslashTrailBytes(bytes.substr(0, length)))
        Add(file.entry, "line " + std::to_string(line) +
                            ": a Shift-JIS character in a string ends in the byte of a backslash, which Lua reads "
                            "as an escape (write the character as \\xNN\\xNN or use another word)");
    // The file runs with a globals table of its own that reads through to the shared one, so
    // what it sets is found from that table alone, not by walking every global after each file.
    lua_getfield(L, LUA_REGISTRYINDEX, "qm_datacheck_newenv");
    lua_call(L, 0, 1);
    const int env = lua_gettop(L);
    // The file may give its globals table another metatable: the checker keeps its own.
    if (!lua_getmetatable(L, env))
        lua_pushnil(L);
    ScriptContext* context = g_pScriptSystem->CreateContext();
    lua_State* thread = context->m_pThread;
    if (LoadScriptText(thread, bytes.data(), length, file.entry.c_str()) != LUA_OK) {
        Add(file.entry, std::string("does not load: ") + lua_tostring(thread, -1));
    } else {
        lua_pushvalue(L, env);
        lua_xmove(L, thread, 1);
        lua_setupvalue(thread, -2, 1);
        // As the game starts a script: resumed once with the number 0, under the same budget.
        lua_pushnumber(thread, 0);
        const int result = ResumeWithBudget(thread, 1);
        if (result == LUA_OK)
            file.ran = true;
        else if (result == LUA_YIELD && file.folder == &kPrerequisites)
            file.ran = true; // a prerequisite may wait; it is never resumed
        else if (result == LUA_YIELD)
            Add(file.entry, "waits: the rest of a data file never runs");
        else
            Add(file.entry,
                std::string("fails to run: ") + (lua_tostring(thread, -1) ? lua_tostring(thread, -1) : "(no message)"));
    }
    g_pScriptSystem->ReleaseContext(context);

    if (!lua_getmetatable(L, env))
        lua_pushnil(L);
    if (!lua_rawequal(L, -1, env + 1)) {
        Add(file.entry, "gives the global table a metatable, which data may not");
        lua_pushvalue(L, env + 1);
        lua_setmetatable(L, env);
    }
    lua_settop(L, env);
    lua_pushglobaltable(L);
    if (lua_getmetatable(L, -1)) {
        Add(file.entry, "gives the global table a metatable, which data may not");
        lua_pushnil(L);
        lua_setmetatable(L, -3);
    }
    lua_settop(L, env);
    // What the file set, tables within tables.
    lua_pushnil(L);
    while (lua_next(L, env) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) != "_G")
            StripMetatables(file.entry, -1, std::string(lua_tostring(L, -2)).substr(0, 200));
        lua_pop(L, 1);
    }

    const std::set<std::string> changed = ApplyGlobals(env);
    lua_settop(L, env - 1);
    for (const std::string& global : changed) {
        if (file.folder->fixedGlobal && global == file.folder->fixedGlobal)
            continue;
        if (m_LibraryGlobals.count(global))
            Add(file.entry, "replaces the Lua global " + global + " of the game's libraries");
        else if (auto it = m_GlobalOwners.find(global); it != m_GlobalOwners.end() && it->second != file.entry) {
            if (!m_SharedNames.count(global)) // reported once, as a name used twice
                Add(file.entry, "sets the global " + global + ", already set by " + it->second);
        } else
            m_GlobalOwners[global] = file.entry;
    }
    if (!file.ran)
        return;
    if (file.folder->fixedGlobal && !changed.count(file.folder->fixedGlobal))
        Add(file.entry, std::string("defines no global ") + file.folder->fixedGlobal);
    if (file.folder->namedGlobal && !changed.count(file.name))
        Add(file.entry, "defines no global " + file.name + " (the table must be named like its file)");
}

void Checker::ForEachItem(const std::string& file, const std::string& where, const std::function<void(int)>& fn)
{
    std::vector<lua_Integer> positions;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        const bool position = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) >= 1 &&
                              lua_tonumber(L, -1) == std::floor(lua_tonumber(L, -1));
        if (position)
            positions.push_back(static_cast<lua_Integer>(lua_tonumber(L, -1)));
        else
            Add(file, where + " has the key " + KeyText(L, -1) + ", which is not a list position");
    }
    std::sort(positions.begin(), positions.end());
    if (!positions.empty() && positions.back() != static_cast<lua_Integer>(positions.size()))
        Add(file, where + " has holes: " + std::to_string(positions.size()) + " entries up to position " +
                      std::to_string(positions.back()));
    for (lua_Integer i : positions) {
        lua_rawgeti(L, -1, static_cast<int>(std::min<lua_Integer>(i, INT32_MAX)));
        fn(static_cast<int>(std::min<lua_Integer>(i, INT32_MAX)));
        lua_pop(L, 1);
    }
}

void Checker::ForEachStringKey(const std::string& file, const std::string& where,
                               const std::function<void(const std::string&)>& fn)
{
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            fn(key);
        } else {
            Add(file, where + " has the key " + KeyText(L, -2) + ": keys the game walks must be strings");
        }
        lua_pop(L, 1);
    }
}

bool Checker::RequireField(const std::string& file, const std::string& where, const char* key, int type,
                           const char* hint)
{
    lua_getfield(L, -1, key);
    const int actual = lua_type(L, -1);
    lua_pop(L, 1);
    if (actual == type)
        return true;
    std::string reason = where + (actual == LUA_TNIL ? " has no \"" + std::string(key) + "\""
                                                     : std::string(" \"") + key + "\" is a " + lua_typename(L, actual) +
                                                           ", not a " + lua_typename(L, type));
    if (hint)
        reason += std::string(" (") + hint + ")";
    Add(file, reason);
    return false;
}

} // namespace datacheck
