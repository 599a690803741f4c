// One field read through the table readers, against the bare Lua calls and cast that they wrap;
// and a frame of the script host with many contexts waiting long, against the same frame
// with only the contexts that wake in it.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#include <string>

#include "System/Common/StreamIO.h"

#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptSystem.h"

namespace {

struct LuaFixture {
    ScriptSystem host;
    lua_State* L = nullptr;

    LuaFixture()
    {
        L = host.CreateContext()->m_pThread;
        luaL_dostring(L, "t = { speed = 312.75, name = 'enemy_flyer', layer = 7, visible = true }");
        lua_settop(L, 0);
        lua_getglobal(L, "t");
    }
};

void BM_LuaGetIntField(benchmark::State& state)
{
    LuaFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaGetIntField(f.L, "speed"));
}
BENCHMARK(BM_LuaGetIntField);

void BM_LuaGetIntField_Baseline(benchmark::State& state)
{
    LuaFixture f;
    for (auto _ : state) {
        lua_getfield(f.L, -1, "speed");
        int32_t value = static_cast<int32_t>(static_cast<int64_t>(lua_tonumberx(f.L, -1, nullptr)));
        lua_pop(f.L, 1);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LuaGetIntField_Baseline);

void BM_LuaGetStringField(benchmark::State& state)
{
    LuaFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaGetStringField(f.L, "name"));
}
BENCHMARK(BM_LuaGetStringField);

void BM_LuaGetStringField_Baseline(benchmark::State& state)
{
    LuaFixture f;
    for (auto _ : state) {
        lua_getfield(f.L, -1, "name");
        const char* s = lua_tolstring(f.L, -1, nullptr);
        std::string value = s ? s : "";
        lua_pop(f.L, 1);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LuaGetStringField_Baseline);

// A stage's worth of scripts: most wait long (for a door, a talk), a few wake every frame.
constexpr int kWaitingContexts = 10000;
constexpr int kWakingContexts = 4;

void RunScript(ScriptSystem& host, const std::string& text)
{
    auto* stream = new MemoryStreamIO();
    void* copy = std::malloc(text.size());
    std::memcpy(copy, text.data(), text.size());
    stream->Init(copy, static_cast<uint32_t>(text.size()), true, true);
    RunScriptStream(stream, host.CreateContext(), "bench");
}

void ScriptFrames(benchmark::State& state, int waiting)
{
    ScriptSystem host;
    for (int i = 0; i < waiting; ++i)
        RunScript(host, "while true do Script.awakeAt(" + std::to_string(1000 + i % 7) + ") end");
    for (int i = 0; i < kWakingContexts; ++i)
        RunScript(host, "while true do Script.awakeAt(0) end");
    for (auto _ : state)
        host.Update(1.0f / 60.0f);
}

void BM_ScriptUpdate(benchmark::State& state) { ScriptFrames(state, kWaitingContexts); }
BENCHMARK(BM_ScriptUpdate)->Unit(benchmark::kMicrosecond);

void BM_ScriptUpdate_Baseline(benchmark::State& state) { ScriptFrames(state, 0); }
BENCHMARK(BM_ScriptUpdate_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace
