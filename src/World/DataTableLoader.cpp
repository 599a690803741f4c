// The loading loop shared by the game data tables.
#include "World/DataTableLoader.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Common/StringUtil.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptFolder.h"
#include "System/Lua/ScriptSystem.h"

// For each file the folder scan hands over, the reader gets the global table named by the file's
// name part on top of the stack, along with that table name and the full file name.
void LoadDataTableFolder(const std::string& pattern,
                         const std::function<void(lua_State*, const std::string&, const std::string&)>& reader)
{
    RunScriptFolder(pattern, "data files", nullptr, [&](ScriptContext* context, const std::string& name) {
        std::string directory, tableName;
        SplitPath(name, directory, tableName);
        // The data's own metatables run during these reads, so a failing one ends this file
        // with a logged error instead of the process.
        std::string error;
        const bool read = LuaReadProtected(
            context->m_pThread,
            [&](lua_State* L) {
                // The path is looked up from the globals table, so tableName must name a global.
                lua_pushglobaltable(L);
                if (!LuaPushPath(L, tableName.c_str())) {
                    LOG_WARNING << "data file " << name << " defines no table " << tableName;
                } else if (!lua_istable(L, -1)) {
                    LOG_WARNING << "data file " << name << ": the global " << tableName << " is not a table";
                } else {
                    LuaReadingFile reading(name);
                    reader(L, tableName, name);
                }
            },
            error);
        if (!read)
            LOG_ERROR << "data file " << name << ": reading it stopped at a Lua error: " << error
                      << "; the rest of the file is skipped";
        return false;
    });
}

uint32_t LuaGetHashField(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    uint32_t value = 0;
    // A light userdata carries the hash in its pointer bits, cut to 32; any other type, absent
    // included, gives 0. The pop leaves the table on top again.
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
        value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    return value;
}

bool WithTableField(lua_State* L, const char* name, const std::function<void()>& fn)
{
    // fn runs with the sub-table on top, so its own reads see it; the field is popped either way,
    // and the result says whether fn ran.
    lua_getfield(L, -1, name);
    bool isTable = lua_istable(L, -1);
    if (isTable)
        fn();
    lua_pop(L, 1);
    return isTable;
}

void ForEachTableItem(lua_State* L, const std::function<void(int)>& fn)
{
    // The count is capped at INT32_MAX so the int counter cannot overflow. Items that are not
    // tables are skipped but keep their numbers: for {t, 5, t}, fn gets 1 and 3.
    int count = static_cast<int>(std::min<size_t>(LuaGetItemCount(L), INT32_MAX));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_istable(L, -1))
            fn(i);
        lua_pop(L, 1);
    }
}

float LuaGetFloatItem(lua_State* L, int index)
{
    // The index is 0-based and Lua's is 1-based; with the key on top, the table sits at -2. A
    // missing or non-numeric item gives 0.
    lua_pushinteger(L, index + 1);
    lua_gettable(L, -2);
    float value = static_cast<float>(lua_tonumberx(L, -1, nullptr));
    lua_pop(L, 1);
    return value;
}

float LuaGetFloatOrRandomRange(lua_State* L, const char* name)
{
    float value = 0.0f;
    // A pair {lo, hi} gives a random value between them, and a number is rounded to float;
    // anything else, absent included, gives 0.
    lua_getfield(L, -1, name);
    if (lua_istable(L, -1))
        value = RandomFloat(LuaGetFloatItem(L, 0), LuaGetFloatItem(L, 1));
    else if (lua_isnumber(L, -1))
        value = LuaRoundToFloat(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}
