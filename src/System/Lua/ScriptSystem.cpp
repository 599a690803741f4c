// The Lua host (ScriptSystem, ScriptBudgetScope).
#include "System/Lua/ScriptSystem.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Backend/Video.h"
#include "System/Common/Log.h"
#include "System/Common/StreamIO.h"
#include "System/Lua/LuaScriptLib.h"

ScriptSystem* g_pScriptSystem = nullptr;

namespace {

// The count hook runs after every this many instructions.
constexpr int kHookInterval = 1000;

// What the innermost budget scope has left; one game thread runs Lua.
thread_local int64_t s_nInstructionsLeft = 0;
int64_t s_nInstructionBudget = kScriptInstructionBudget;
size_t s_nHeapLimit = kScriptHeapLimit;

// While a quit signal waits for the main loop to take it up, a run that has done this many
// instructions (far more than any data file's top level needs) stops: Lua then holds the main
// thread, and the loop gets to the signal. Shorter runs go on, so that quitting during a load
// costs nothing that was sound.
constexpr int64_t kQuitStopInstructions = 2'000'000;

void BudgetHook(lua_State* L, lua_Debug*)
{
    s_nInstructionsLeft -= kHookInterval;
    const bool quitting = s_nInstructionBudget - s_nInstructionsLeft >= kQuitStopInstructions &&
                          BackendSecondsSinceUnseenQuitSignal() >= 0.0;
    if (s_nInstructionsLeft > 0 && !quitting)
        return;
    // From here every instruction fails, so a pcall that swallows the error cannot loop on, and
    // an error handler passes the message on.
    s_nInstructionsLeft = std::min<int64_t>(s_nInstructionsLeft, 0);
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
    if (quitting)
        luaL_error(L, "stopped: the program is asked to quit");
    luaL_error(L, "runs past its budget of %d million Lua instructions without waiting",
               static_cast<int>(s_nInstructionBudget / 1000000));
}

// An error raised by the hook runs the message handler of an xpcall with hooks off, so a handler
// that never ends would hang. Past the budget the wrapper passes the message on instead.
int GuardedHandler(lua_State* L)
{
    if (s_nInstructionsLeft <= 0)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// xpcall(f, handler, ...) with the handler wrapped; the original xpcall is upvalue 1.
int GuardedXpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, GuardedHandler, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Resumes the thread with the number 0 and records how it stopped.
void Resume(ScriptContext* context, const char* what)
{
    lua_State* thread = context->m_pThread;
    lua_pushnumber(thread, 0);
    const int result = ResumeWithBudget(thread, 1);
    if (result == LUA_OK) {
        context->m_eState = eScriptState_Finished;
    } else if (result != LUA_YIELD) {
        // The context stays "running" and is never resumed again.
        const char* message = lua_tostring(thread, -1);
        LOG_ERROR << "Script error (" << what << "): " << (message ? message : "(no message)");
    }
}

} // namespace

void SetScriptLimits(int64_t instructions, size_t heapBytes)
{
    if (instructions > 0)
        s_nInstructionBudget = instructions;
    if (heapBytes > 0)
        s_nHeapLimit = heapBytes;
}

ScriptSystem::ScriptSystem()
{
    m_Heap.limit = s_nHeapLimit;
    m_pState = lua_newstate(LuaAlloc, &m_Heap);
    if (!m_pState) {
        LOG_FATAL << "Cannot create the Lua state.";
        return;
    }
    lua_atpanic(m_pState, LuaPanic);
    lua_checkstack(m_pState, 1024);
    OpenLibraries();
    RestrictLoadToText(m_pState);
    RefuseFinalisers(m_pState);
    lua_getglobal(m_pState, "xpcall");
    lua_pushcclosure(m_pState, GuardedXpcall, 1);
    lua_setglobal(m_pState, "xpcall");
    OpenScriptLibrary(m_pState);
}

ScriptSystem::~ScriptSystem()
{
    Shutdown();
    if (g_pScriptSystem == this)
        g_pScriptSystem = nullptr;
}

void ScriptSystem::OpenLibraries()
{
    struct Library {
        const char* name;
        lua_CFunction open;
    };
    // Of the standard libraries only these: scripts and data get no files, processes or
    // debug hooks.
    const Library libraries[] = {{"_G", luaopen_base},
                                 {LUA_STRLIBNAME, luaopen_string},
                                 {LUA_TABLIBNAME, luaopen_table},
                                 {LUA_MATHLIBNAME, luaopen_math}};
    for (const Library& library : libraries) {
        luaL_requiref(m_pState, library.name, library.open, 1);
        lua_pop(m_pState, 1);
    }
}

ScriptContext* ScriptSystem::CreateContext()
{
    if (!m_pState)
        return nullptr;
    ScriptContext* context = new ScriptContext();
    context->m_pOwner = this;
    // The thread is anchored by a registry reference, not left on the main stack, so any
    // number of contexts can live at once and each can be freed on its own.
    context->m_pThread = lua_newthread(m_pState);
    context->m_nThreadRef = luaL_ref(m_pState, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(m_pState, context->m_pThread);
    lua_pushlightuserdata(m_pState, context);
    lua_settable(m_pState, LUA_REGISTRYINDEX);
    context->m_pNext = m_pContexts;
    m_pContexts = context;
    if (!m_bNewestTimeline) {
        m_nNewestTimeline = TakeTimeline();
        m_bNewestTimeline = true;
    }
    context->m_nTimeline = m_nNewestTimeline;
    ++m_Timelines[m_nNewestTimeline].contexts;
    context->m_nSerial = m_nNextSerial++;
    if (m_FreeSlots.empty()) {
        context->m_nSlot = static_cast<uint32_t>(m_Slots.size());
        m_Slots.push_back(context);
    } else {
        context->m_nSlot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Slots[context->m_nSlot] = context;
    }
    return context;
}

void ScriptSystem::ReleaseContext(ScriptContext* context)
{
    if (!context)
        return;
    for (ScriptContext** link = &m_pContexts; *link; link = &(*link)->m_pNext) {
        if (*link == context) {
            *link = context->m_pNext;
            break;
        }
    }
    if (m_pState) {
        lua_pushlightuserdata(m_pState, context->m_pThread);
        lua_pushnil(m_pState);
        lua_settable(m_pState, LUA_REGISTRYINDEX);
        luaL_unref(m_pState, LUA_REGISTRYINDEX, context->m_nThreadRef);
    }
    if (context->m_nSlot < m_Slots.size() && m_Slots[context->m_nSlot] == context) {
        m_Slots[context->m_nSlot] = nullptr;
        m_FreeSlots.push_back(context->m_nSlot);
        DropTimeline(context->m_nTimeline);
    }
    delete context;
}

uint32_t ScriptSystem::TakeTimeline()
{
    if (m_FreeTimelines.empty()) {
        m_Timelines.emplace_back();
        return static_cast<uint32_t>(m_Timelines.size() - 1);
    }
    const uint32_t timeline = m_FreeTimelines.back();
    m_FreeTimelines.pop_back();
    return timeline;
}

void ScriptSystem::DropTimeline(uint32_t timeline)
{
    Timeline& t = m_Timelines[timeline];
    if (--t.contexts > 0)
        return;
    t.clock = t.before = 0.0f;
    t.waits.clear();
    m_FreeTimelines.push_back(timeline);
    if (m_bNewestTimeline && m_nNewestTimeline == timeline)
        m_bNewestTimeline = false;
}

namespace {

constexpr auto LaterWake = [](const auto& a, const auto& b) { return a.wake > b.wake; };
constexpr auto LowerSerial = [](const auto& a, const auto& b) { return a.serial < b.serial; };

} // namespace

void ScriptSystem::Update(float dt)
{
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    m_nCursor = m_nNextSerial;
    // Contexts made from here on start a clock of their own, which this frame does not count.
    m_bNewestTimeline = false;
    m_Due.clear();
    for (Timeline& t : m_Timelines) {
        if (t.contexts == 0)
            continue;
        t.before = t.clock;
        t.clock += dt;
        while (!t.waits.empty() && t.waits.front().wake <= t.clock) {
            std::pop_heap(t.waits.begin(), t.waits.end(), LaterWake);
            const Waiter waiter = t.waits.back();
            t.waits.pop_back();
            if (ScriptContext* context = Waiting(waiter.slot, waiter.ticket))
                m_Due.push_back({context->m_nSerial, waiter.ticket, waiter.slot});
        }
    }
    std::make_heap(m_Due.begin(), m_Due.end(), LowerSerial);
    // A context resumed here may make one the update has not reached wait; Schedule adds it to
    // m_Due when it is due.
    while (!m_Due.empty()) {
        std::pop_heap(m_Due.begin(), m_Due.end(), LowerSerial);
        const Due due = m_Due.back();
        m_Due.pop_back();
        ScriptContext* context = Waiting(due.slot, due.ticket);
        if (!context)
            continue;
        m_nCursor = due.serial;
        if (GetClock(context) >= context->m_fWakeTime)
            Wake(context);
        else
            Schedule(context);
    }
    m_nCursor = 0;
    m_bUpdating = false;
}

void ScriptSystem::Wake(ScriptContext* context)
{
    ++context->m_nWaitTicket; // what is filed for this wait is void from here
    context->m_eState = eScriptState_Running;
    Resume(context, "on resume");
}

float ScriptSystem::GetClock(const ScriptContext* context) const
{
    const Timeline& t = m_Timelines[context->m_nTimeline];
    return m_bUpdating && context->m_nSerial < m_nCursor ? t.before : t.clock;
}

void ScriptSystem::Wait(ScriptContext* context, float seconds)
{
    context->m_fWakeTime = GetClock(context) + seconds;
    context->m_eState = eScriptState_Waiting;
    context->m_nWaitTicket = m_nNextTicket++;
    Schedule(context);
}

ScriptContext* ScriptSystem::Waiting(uint32_t slot, uint64_t ticket) const
{
    ScriptContext* context = slot < m_Slots.size() ? m_Slots[slot] : nullptr;
    if (!context || context->m_nWaitTicket != ticket || context->m_eState != eScriptState_Waiting)
        return nullptr;
    return context;
}

void ScriptSystem::Schedule(ScriptContext* context)
{
    const float wake = context->m_fWakeTime;
    if (std::isnan(wake))
        return; // no clock reaches it
    Timeline& t = m_Timelines[context->m_nTimeline];
    if (m_bUpdating && context->m_nSerial < m_nCursor && t.clock >= wake) {
        m_Due.push_back({context->m_nSerial, context->m_nWaitTicket, context->m_nSlot});
        std::push_heap(m_Due.begin(), m_Due.end(), LowerSerial);
        return;
    }
    // Waits given up before they came due (their contexts gone or waiting anew) stay filed
    // until then; sweep them out before they outnumber the live ones.
    if (t.waits.size() >= 2 * size_t(t.contexts) + 64) {
        std::erase_if(t.waits, [this](const Waiter& w) { return !Waiting(w.slot, w.ticket); });
        std::make_heap(t.waits.begin(), t.waits.end(), LaterWake);
    }
    t.waits.push_back({wake, context->m_nSlot, context->m_nWaitTicket});
    std::push_heap(t.waits.begin(), t.waits.end(), LaterWake);
}

void ScriptSystem::Shutdown()
{
    while (m_pContexts)
        ReleaseContext(m_pContexts);
    m_Due.clear();
    if (m_pState)
        lua_close(m_pState);
    m_pState = nullptr;
}

ScriptContext* ScriptSystem::FindContext(lua_State* L)
{
    lua_pushlightuserdata(L, L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    ScriptContext* context = static_cast<ScriptContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return context;
}

ScriptBudgetScope::ScriptBudgetScope(lua_State* thread) : m_pThread(thread), m_nSavedBudget(s_nInstructionsLeft)
{
    void* userData = nullptr;
    if (lua_getallocf(thread, &userData) == LuaAlloc && userData) {
        m_pHeap = static_cast<LuaHeap*>(userData);
        m_bWasCapped = m_pHeap->capped;
        m_pHeap->capped = true;
    }
    s_nInstructionsLeft = s_nInstructionBudget;
    lua_sethook(thread, BudgetHook, LUA_MASKCOUNT, kHookInterval);
}

ScriptBudgetScope::~ScriptBudgetScope()
{
    lua_sethook(m_pThread, nullptr, 0, 0);
    s_nInstructionsLeft = m_nSavedBudget;
    if (m_pHeap)
        m_pHeap->capped = m_bWasCapped;
}

int LoadScriptText(lua_State* thread, const char* bytes, size_t length, const char* chunkName)
{
    // Text only: Lua does not verify binary chunks, and a damaged one corrupts memory.
    return luaL_loadbufferx(thread, bytes, length, chunkName, "t");
}

int ResumeWithBudget(lua_State* thread, int arguments)
{
    ScriptBudgetScope budget(thread);
    return lua_resume(thread, nullptr, arguments);
}

void RunScriptStream(StreamIO* stream, ScriptContext* context, const char* chunkName)
{
    if (!context) {
        delete stream;
        return;
    }
    context->m_eState = eScriptState_Running;
    if (!stream) {
        LOG_ERROR << "Script " << (chunkName ? chunkName : "?") << " has no data.";
        return;
    }
    std::vector<char> bytes(stream->GetSize());
    const uint32_t length = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    delete stream;

    if (LoadScriptText(context->m_pThread, bytes.data(), length, chunkName) != LUA_OK) {
        const char* message = lua_tostring(context->m_pThread, -1);
        LOG_ERROR << "Script " << (chunkName ? chunkName : "?") << " does not load: " << (message ? message : "");
        return;
    }
    Resume(context, chunkName ? chunkName : "?");
}
