// The loading loop of the texture and atlas tables.
#include "System/Graphics/TableScripts.h"

#include <lua.hpp>

#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptFolder.h"
#include "System/Lua/ScriptSystem.h"

void LoadTableScripts(const std::string& folder, const char* global,
                      const std::function<void(lua_State*, const std::string&)>& reader)
{
    // Every script shares one global table: a script that fails or defines nothing must not
    // hand over the table its predecessor left behind. Raw, so that no metatable an earlier
    // script gave the globals can fail here.
    auto clearGlobal = [global](ScriptContext* context) {
        lua_State* L = context->m_pThread;
        lua_pushglobaltable(L);
        lua_pushstring(L, global);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    };
    RunScriptFolder(folder, "table scripts", clearGlobal, [&](ScriptContext* context, const std::string& name) {
        lua_State* L = context->m_pThread;
        // The data's own metatables run during the reads, so a failing one ends this script
        // with a logged error instead of the process.
        std::string error;
        const bool read = LuaReadProtected(
            L,
            [&](lua_State* R) {
                lua_pushglobaltable(R);
                lua_getfield(R, -1, global);
                if (lua_istable(R, -1)) {
                    LuaReadingFile reading(name);
                    reader(R, name);
                } else
                    LOG_WARNING << "The table script " << name << " defines no table " << global << ".";
            },
            error);
        if (!read)
            LOG_ERROR << "The table script " << name << ": reading it stopped at a Lua error: " << error
                      << "; the rest of it is skipped.";
        LuaClearStack(L);
        return false;
    });
}
