// The Lua host: one state with the base, string, table and math libraries and the `Script`
// library, and the script contexts, each a coroutine that can wait for game time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "System/Lua/LuaScriptLib.h"

struct lua_State;
class ScriptSystem;
class StreamIO;

// One run of a chunk (its first run, or one resume after a wait) that executes more Lua
// instructions than this ends in an error, so that data whose top level never ends cannot
// hang the game; a script that waits between runs may do more in all.
constexpr int64_t kScriptInstructionBudget = 200'000'000;
// The Lua heap's cap in bytes: data that grows without end fails with "not enough memory".
constexpr size_t kScriptHeapLimit = size_t(256) << 20;

// Smaller limits for what runs many short inputs (the fuzz targets): the budget each scope
// starts with, and the heap cap of states made from now on. Zero keeps a limit as it is.
void SetScriptLimits(int64_t instructions, size_t heapBytes);

enum ScriptState : int32_t {
    eScriptState_Finished = 0,
    eScriptState_Running = 1,   // also: ended by an error
    eScriptState_Suspended = 2, // after Script.suspend: never resumed
    eScriptState_Waiting = 3,   // after Script.awakeAt: resumed once the clock reaches the wake time
};

struct ScriptContext {
    lua_State* m_pThread = nullptr;
    ScriptContext* m_pNext = nullptr;
    ScriptSystem* m_pOwner = nullptr;
    ScriptState m_eState = eScriptState_Finished;
    float m_fWakeTime = 0.0f; // on the context's clock: ScriptSystem::GetClock
    int m_nThreadRef = -2;    // registry reference that keeps the thread alive (LUA_NOREF when none)
    // The owner's bookkeeping: the clock the context shares with those made on the same frame,
    // its place in creation order (the list runs from the highest down), the slot that names it
    // while it waits, and its current wait's ticket.
    uint32_t m_nTimeline = 0;
    uint32_t m_nSlot = 0;
    uint64_t m_nSerial = 0;
    uint64_t m_nWaitTicket = 0;
};

class ScriptSystem {
public:
    ScriptSystem();
    virtual ~ScriptSystem();
    ScriptSystem(const ScriptSystem&) = delete;
    ScriptSystem& operator=(const ScriptSystem&) = delete;

    lua_State* GetState() const { return m_pState; }
    ScriptContext* GetContexts() const { return m_pContexts; }

    // A new context at the head of the list: a fresh Lua thread, anchored in the registry.
    ScriptContext* CreateContext();
    // Unlinks and frees a context; its thread is left to the collector.
    void ReleaseContext(ScriptContext* context);
    // Advances every context's clock by dt and resumes the waiting ones whose time has come, in
    // the list's order. Contexts that are not due are not visited.
    void Update(float dt);
    // Makes the context wait until its clock reaches its clock now plus the seconds.
    void Wait(ScriptContext* context, float seconds);
    // Seconds: the sum, in float, of every frame time since the context was made. During an
    // update, a context the update has not reached yet does not count that frame yet.
    float GetClock(const ScriptContext* context) const;
    // Frees every context and closes the state.
    void Shutdown();

    // The context whose thread is L, or null.
    static ScriptContext* FindContext(lua_State* L);

private:
    // A context's clock is the same float sum, frame by frame, for every context made on the same
    // frame; one clock serves them all, and keeps their waits ordered by wake time, so a frame
    // looks only at the waits that come due.
    struct Waiter {
        float wake;
        uint32_t slot;
        uint64_t ticket;
    };
    struct Timeline {
        float clock = 0.0f;
        float before = 0.0f; // the clock before the current update's frame time
        uint32_t contexts = 0;
        std::vector<Waiter> waits; // a min-heap on the wake time
    };
    struct Due {
        uint64_t serial;
        uint64_t ticket;
        uint32_t slot;
    };

    void OpenLibraries();
    // Files a waiting context under its clock, or among this update's due ones when the update
    // has not reached it yet and it will be due when it does.
    void Schedule(ScriptContext* context);
    // The context named by a slot while it waits under the ticket, or null.
    ScriptContext* Waiting(uint32_t slot, uint64_t ticket) const;
    void Wake(ScriptContext* context);
    uint32_t TakeTimeline();
    void DropTimeline(uint32_t timeline);

    LuaHeap m_Heap;
    lua_State* m_pState = nullptr;
    ScriptContext* m_pContexts = nullptr;

    std::vector<Timeline> m_Timelines;
    std::vector<uint32_t> m_FreeTimelines;
    // The clock of the contexts made on the current frame, if any.
    uint32_t m_nNewestTimeline = 0;
    bool m_bNewestTimeline = false;
    std::vector<ScriptContext*> m_Slots;
    std::vector<uint32_t> m_FreeSlots;
    uint64_t m_nNextSerial = 1;
    uint64_t m_nNextTicket = 1;
    // During an update: the contexts with a serial below this are not reached yet.
    uint64_t m_nCursor = 0;
    bool m_bUpdating = false;
    // This update's due contexts, a max-heap on the serial: newest first, as the list runs.
    std::vector<Due> m_Due;
};

extern ScriptSystem* g_pScriptSystem;

// While it lives, Lua code run on the thread counts against one instruction budget (past it,
// each instruction raises an error, so a loop that catches errors cannot go on) and the state's
// heap is capped. Scopes nest; the inner one has a budget of its own.
class ScriptBudgetScope {
public:
    explicit ScriptBudgetScope(lua_State* thread);
    ~ScriptBudgetScope();
    ScriptBudgetScope(const ScriptBudgetScope&) = delete;
    ScriptBudgetScope& operator=(const ScriptBudgetScope&) = delete;

private:
    lua_State* m_pThread;
    LuaHeap* m_pHeap = nullptr;
    bool m_bWasCapped = false;
    int64_t m_nSavedBudget;
};

// Loads bytes as a chunk of Lua text on the thread; a binary chunk is refused. Returns what
// luaL_loadbufferx returns, with the chunk or the message on the thread's stack.
int LoadScriptText(lua_State* thread, const char* bytes, size_t length, const char* chunkName);
// Resumes the thread with the given arguments under a budget scope; returns what lua_resume does.
int ResumeWithBudget(lua_State* thread, int arguments);

// Runs a whole stream as a chunk of Lua text on the context's thread, up to its end or its
// first wait, and deletes the stream. The chunk's globals and results stay behind for the
// caller to read. A null stream, a failed load (a binary chunk among them) or a run past the
// budget leaves the context ended by an error.
void RunScriptStream(StreamIO* stream, ScriptContext* context, const char* chunkName);
