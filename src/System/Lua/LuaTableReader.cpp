// The readers through which engine code takes values out of Lua tables (LuaReadingFile).
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptSystem.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "System/Common/Log.h"
#include "System/Common/StringUtil.h"

namespace {

// The data file being read, for the readers' error lines.
std::string s_ReadingFile;

// Readers index the top value; anything but a table there would raise a Lua error outside any
// protected call and end the process, so it reads as missing instead.
bool TopIsTable(lua_State* L) { return lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TTABLE; }

// Logs the reader, the field name or 0-based index, and the type found where a table was expected,
// or "missing" when the stack is empty.
void ReportNotTable(lua_State* L, const char* reader, const std::string& what)
{
    LOG_WARNING << reader << "(" << what << "): the value read from is "
                << (lua_gettop(L) > 0 ? lua_typename(L, lua_type(L, -1)) : "missing") << ", not a table.";
}

// Nothing is pushed on failure, so callers return their default without popping. lua_getfield runs
// __index metamethods, and those can raise errors.
bool PushField(lua_State* L, const char* reader, const char* name)
{
    if (!TopIsTable(L)) {
        ReportNotTable(L, reader, name);
        return false;
    }
    lua_getfield(L, -1, name);
    return true;
}

// The 0-based index becomes Lua's 1-based one in lua_Integer, so INT_MAX does not overflow: index
// 0 reads t[1]. lua_gettable applies metamethods, as lua_getfield does.
bool PushItem(lua_State* L, const char* reader, int index)
{
    if (!TopIsTable(L)) {
        ReportNotTable(L, reader, std::to_string(index));
        return false;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(index) + 1);
    lua_gettable(L, -2);
    return true;
}

// Converts and pops the pushed value.
double PopNumber(lua_State* L)
{
    // lua_tonumberx gives 0 for anything that is neither a number nor a string convertible to one;
    // "12" reads 12.
    double n = lua_tonumberx(L, -1, nullptr);
    lua_pop(L, 1);
    return n;
}

std::string PopString(lua_State* L)
{
    size_t length = 0;
    // For a number, lua_tolstring rewrites the stack slot as a string, which does no harm because
    // the slot is popped next. Other non-string types give null, read as "".
    const char* s = lua_tolstring(L, -1, &length);
    std::string result = s ? std::string(s, length) : "";
    lua_pop(L, 1);
    // Every reader takes a name up to its first zero byte: "a\0b" would quietly read as "a".
    if (result.find('\0') != std::string::npos) {
        LOG_ERROR << "data file " << (s_ReadingFile.empty() ? "?" : s_ReadingFile) << ": the text "
                  << LuaQuoteName(result) << " holds a zero byte; it is not used.";
        return std::string();
    }
    return result;
}

int CallRead(lua_State* R)
{
    // The std::function comes as light userdata from LuaReadProtected, which holds it for the
    // whole call. Clearing the stack gives read the empty stack its contract promises.
    const auto* read = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(R, 1));
    lua_settop(R, 0);
    (*read)(R);
    return 0;
}

} // namespace

// The previous name is kept so nested readers restore it. With "a.lua" outside and "b.lua" inside,
// the name is "a.lua" again when the inner one ends.
LuaReadingFile::LuaReadingFile(const std::string& name) : m_Previous(s_ReadingFile) { s_ReadingFile = name; }

LuaReadingFile::~LuaReadingFile() { s_ReadingFile = m_Previous; }

const std::string& LuaGetReadingFile() { return s_ReadingFile; }

size_t LuaGetItemCount(lua_State* L)
{
    if (!lua_istable(L, -1))
        return 0;
    // Raw length, so a __len metamethod in the data is ignored.
    const size_t length = lua_rawlen(L, -1);
    // Up to 64 items are trusted as they are, because reading them costs little even with holes.
    if (length <= 64)
        return length;
    // An array with a few holes still holds at least half of its length.
    size_t entries = 0;
    lua_pushnil(L);
    // lua_next counts every key, hash keys included. Each loop pops the value and keeps the key
    // for the next step. The early return also pops that key. When the walk ends, lua_next has
    // already popped it. Example: length 100 returns 100 once 50 entries are seen.
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (++entries * 2 >= length) {
            lua_pop(L, 1);
            return length;
        }
    }
    LOG_ERROR << "data file " << (s_ReadingFile.empty() ? "?" : s_ReadingFile) << ": a list has a length of " << length
              << " but holds only " << entries << " entries; reading its first " << entries << " items";
    // For the 2^29 border with 30 entries, this returns 30.
    return entries;
}

bool LuaReadProtected(lua_State* L, const std::function<void(lua_State*)>& read, std::string& error)
{
    // The main thread is always in a state that can call; L may have ended in an error.
    lua_checkstack(L, 1);
    // The new thread is made on the main thread's stack. That anchors it against collection until
    // the settop below removes it.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    const int top = lua_gettop(main);
    lua_State* R = lua_newthread(main);
    lua_pushcfunction(R, CallRead);
    // Light userdata is a plain void*, so the const is cast away; CallRead only calls it.
    lua_pushlightuserdata(R, const_cast<std::function<void(lua_State*)>*>(&read));
    bool ok;
    {
        // A metamethod in the data runs here too.
        ScriptBudgetScope budget(R);
        ok = lua_pcall(R, 1, 0, 0) == LUA_OK;
    }
    if (!ok) {
        const char* message = lua_tostring(R, -1);
        // Error objects that are not strings, such as a table, are named by type.
        error = message ? message : std::string("an error value of type ") + luaL_typename(R, -1);
    }
    lua_settop(main, top);
    return ok;
}

int64_t LuaTruncateToInt64(double value)
{
    // -2^63 is exact and fits; 2^63 does not, so the bound is exclusive. NaN fails both tests.
    // Example: 1e19 gives INT64_MIN.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<int64_t>(value);
    return std::numeric_limits<int64_t>::min();
}

int32_t LuaTruncateToInt32(double value)
{
    // The exclusive bound -2147483649.0 lets -2147483648.9 truncate to INT32_MIN legitimately.
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int32_t>(value);
    return std::numeric_limits<int32_t>::min();
}

float LuaRoundToFloat(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    // Halfway between FLT_MAX and 2^128: from there on, round-to-nearest gives infinity.
    const double overflow = 0x1.ffffffp127;
    // Converting an out-of-range double to float is undefined, so this range is handled apart. A
    // value just past FLT_MAX but below the halfway point gives FLT_MAX.
    if (std::fabs(value) > FLT_MAX) {
        float edge = std::fabs(value) >= overflow ? std::numeric_limits<float>::infinity() : FLT_MAX;
        return value < 0 ? -edge : edge;
    }
    return static_cast<float>(value);
}

bool LuaPushPath(lua_State* L, const char* path)
{
    if (lua_gettop(L) == 0) {
        LOG_WARNING << "LuaPushPath(" << path << "): the stack is empty.";
        return false;
    }
    std::vector<std::string> segments;
    // A null path is split as "".
    SplitString(path ? path : "", ".", segments);
    // The walk works on a copy of the top table. Each step replaces the copy, so the original
    // stays below, and success leaves exactly one value more.
    lua_pushvalue(L, -1);
    for (const std::string& segment : segments) {
        if (lua_type(L, -1) != LUA_TTABLE) {
            LOG_WARNING << "LuaPushPath(" << path << "): \"" << segment << "\" is looked up in a "
                        << lua_typename(L, lua_type(L, -1)) << ", not a table.";
            lua_pop(L, 1);
            return false;
        }
        lua_pushlstring(L, segment.data(), segment.size());
        lua_rawget(L, -2);
        lua_remove(L, -2);
        // Only nil fails. A final false is pushed and reported as true.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}

int32_t LuaGetIntField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetIntField", name))
        return 0;
    // Going through uint64 keeps the low 32 bits without undefined behaviour: 4294967297 reads 1.
    return static_cast<int32_t>(static_cast<uint64_t>(LuaTruncateToInt64(PopNumber(L))));
}

uint32_t LuaGetUIntField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetUIntField", name))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(LuaTruncateToInt64(PopNumber(L))));
}

uint8_t LuaGetByteField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetByteField", name))
        return 0;
    // Values beyond the int32 range become INT32_MIN, whose low byte reads 0.
    return static_cast<uint8_t>(static_cast<uint32_t>(LuaTruncateToInt32(PopNumber(L))));
}

float LuaGetFloatField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetFloatField", name))
        return 0.0f;
    return LuaRoundToFloat(PopNumber(L));
}

bool LuaGetBoolField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetBoolField", name))
        return false;
    bool value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

std::string LuaGetStringField(lua_State* L, const char* name)
{
    if (!PushField(L, "LuaGetStringField", name))
        return std::string();
    return PopString(L);
}

bool LuaHasField(lua_State* L, const char* name)
{
    // lua_getfield here too, so a value supplied by __index counts as present.
    lua_getfield(L, -1, name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

bool LuaPushTableField(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    // On true, the table stays pushed for the caller to read and pop.
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

int32_t LuaGetIntItem(lua_State* L, int index)
{
    if (!PushItem(L, "LuaGetIntItem", index))
        return 0;
    return static_cast<int32_t>(static_cast<uint64_t>(LuaTruncateToInt64(PopNumber(L))));
}

uint32_t LuaGetUIntItem(lua_State* L, int index)
{
    if (!PushItem(L, "LuaGetUIntItem", index))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(LuaTruncateToInt64(PopNumber(L))));
}

uint16_t LuaGetUShortItem(lua_State* L, int index)
{
    if (!PushItem(L, "LuaGetUShortItem", index))
        return 0;
    // Low 16 bits: 65537 reads 1.
    return static_cast<uint16_t>(static_cast<uint64_t>(LuaTruncateToInt64(PopNumber(L))));
}

std::string LuaGetStringItem(lua_State* L, int index)
{
    if (!PushItem(L, "LuaGetStringItem", index))
        return std::string();
    return PopString(L);
}

std::string LuaToStdString(lua_State* L)
{
    if (lua_gettop(L) == 0)
        return std::string();
    // A number on top is left converted to a string on the stack. The result is built from a C
    // string, so the text stops at a zero byte.
    const char* s = lua_tolstring(L, -1, nullptr);
    return s ? s : "";
}

std::string LuaGetKeyString(lua_State* L)
{
    // Only string keys are read, so lua_tostring never rewrites a number key during the walk.
    if (lua_gettop(L) >= 2 && lua_type(L, -2) == LUA_TSTRING)
        return lua_tostring(L, -2);
    LOG_WARNING << "LuaGetKeyString: the key is " << (lua_gettop(L) >= 2 ? lua_typename(L, lua_type(L, -2)) : "missing")
                << ", not a string.";
    return std::string();
}

void LuaClearStack(lua_State* L) { lua_settop(L, 0); }

std::string LuaQuoteName(std::string_view text)
{
    std::string quoted = "\"";
    // substr clamps to the text's length, and \0 keeps the quoted name readable. A 300-byte name
    // shows its first 200 bytes, then "... (300 bytes)".
    for (char c : text.substr(0, kLuaQuotedNameBytes)) {
        if (c == '\0')
            quoted += "\\0";
        else
            quoted += c;
    }
    quoted += '"';
    if (text.size() > kLuaQuotedNameBytes)
        quoted += "... (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}
