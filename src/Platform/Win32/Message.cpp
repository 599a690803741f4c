// Window messages and the per-thread message queue of the Win32 stand-in.
#include "Platform/Win32/Message.h"

#include "Platform/Backend/Video.h"
#include "Platform/Win32/Time.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// There is one of these per thread. Posted messages wait in FIFO order under lock. The quit
// request is kept apart as a flag and a code, so PeekMessageA returns WM_QUIT only once no posted
// message matches.
struct MessageQueue {
    std::mutex lock;
    std::deque<MSG> posted;
    bool quit = false;
    int exitCode = 0;
};

// Queues live as long as the process: a window may outlive nothing but its thread's queue.
std::mutex g_QueuesLock;
// Queues are never removed from this list, so a pointer from MessageQueueOfCurrentThread stays
// usable after its thread has ended.
std::vector<std::unique_ptr<MessageQueue>>& Queues()
{
    static std::vector<std::unique_ptr<MessageQueue>> queues;
    return queues;
}

thread_local MessageQueue* t_pQueue = nullptr;

MessageQueue& CurrentQueue()
{
    // The queue is created on a thread's first use; the global lock guards only the shared list,
    // not the queue itself.
    if (!t_pQueue) {
        std::lock_guard<std::mutex> guard(g_QueuesLock);
        Queues().push_back(std::make_unique<MessageQueue>());
        t_pQueue = Queues().back().get();
    }
    return *t_pQueue;
}

DWORD MessageTime() { return timeGetTime(); }

bool InFilter(UINT message, UINT filterMin, UINT filterMax)
{
    // Both bounds 0 means no filter.
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

bool ForWindow(HWND wanted, HWND hwnd)
{
    // A null window takes every message; -1 takes only those posted with no window.
    if (wanted == nullptr)
        return true;
    if (wanted == reinterpret_cast<HWND>(-1))
        return hwnd == nullptr;
    return wanted == hwnd;
}

HWND HandleOf(BackendWindowKey window) { return static_cast<HWND>(window); }

void PostCloseToWindow(HWND hwnd, void* posted)
{
    // Records that at least one window accepted WM_CLOSE.
    if (PostMessageA(hwnd, WM_CLOSE, 0, 0))
        *static_cast<bool*>(posted) = true;
}

void AskFirstShownWindow(HWND hwnd, void* answer)
{
    auto& allowed = *static_cast<std::optional<bool>*>(answer);
    // Once a window has answered, later ones are skipped; a zero result from SC_SCREENSAVE allows
    // the screensaver.
    if (!allowed && IsWindowVisible(hwnd))
        allowed = SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0) == 0;
}

// What the backend's event pump reports, as the messages a window gets for it.
class WindowMessages final : public BackendWindowEvents {
public:
    void QuitAsked() override
    {
        // Each window is asked to close; only when no post succeeds does the thread quit directly.
        bool posted = false;
        WindowEnumerate(PostCloseToWindow, &posted);
        if (!posted)
            PostQuitMessage(0);
    }

    void FocusChanged(BackendWindowKey window, bool gained) override
    {
        const HWND hwnd = HandleOf(window);
        // Activation is posted app first when focus is gained and window first when it is lost.
        if (gained) {
            PostMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
            PostMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        } else {
            PostMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            PostMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        }
    }

    void CloseAsked(BackendWindowKey window) override { PostMessageA(HandleOf(window), WM_CLOSE, 0, 0); }

    bool ClientMoved(BackendWindowKey window, int x, int y, int width, int height) override
    {
        return WindowClientMovedBySystem(HandleOf(window), x, y, width, height);
    }

    void MoveEnded(BackendWindowKey window) override { PostMessageA(HandleOf(window), WM_EXITSIZEMOVE, 0, 0); }

    void CursorOver(BackendWindowKey window) override
    {
        const HWND hwnd = HandleOf(window);
        // lParam carries HTCLIENT in the low word and WM_MOUSEMOVE in the high word.
        PostMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT | (WM_MOUSEMOVE << 16));
    }

    // Key messages carry the repeat count in bits 0..15, the scan code in 16..23, the
    // extended-key flag in 24, Alt in 29 and the previous key state (auto-repeat) in 30.
    void AltEnter(BackendWindowKey window, bool keypad, bool repeat) override
    {
        // The base value is 0x201C0001. The keypad flag adds bit 24 to make 0x211C0001, and a
        // repeat adds 0x40000000.
        LPARAM lParam = 1 | (0x1C << 16) | (1 << 29);
        if (keypad)
            lParam |= 1 << 24;
        if (repeat)
            lParam |= 1 << 30;
        PostMessageA(HandleOf(window), WM_SYSKEYDOWN, VK_RETURN, lParam);
    }

    // The first shown window answers; a window that handles SC_SCREENSAVE refuses.
    std::optional<bool> ScreensaverAllowed() override
    {
        std::optional<bool> allowed;
        WindowEnumerate(AskFirstShownWindow, &allowed);
        return allowed;
    }
};

} // namespace

void* MessageQueueOfCurrentThread() { return &CurrentQueue(); }

bool MessagePostToQueue(void* queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null queue fails; the time is stamped when the message is posted, not when it is read.
    if (!queue)
        return false;
    MessageQueue& q = *static_cast<MessageQueue*>(queue);
    MSG msg = {hwnd, message, wParam, lParam, MessageTime(), {0, 0}};
    std::lock_guard<std::mutex> guard(q.lock);
    q.posted.push_back(msg);
    return true;
}

void MessageForgetWindow(void* queue, HWND hwnd)
{
    if (!queue)
        return;
    MessageQueue& q = *static_cast<MessageQueue*>(queue);
    std::lock_guard<std::mutex> guard(q.lock);
    // Drops pending messages addressed to hwnd; a pending quit is not affected.
    std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    static WindowMessages s_Messages;
    // Backend events are pumped on every call, before the queue is searched.
    BackendPumpEvents(s_Messages);

    MessageQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // The oldest matching message wins; without PM_REMOVE it stays queued, and the next call
    // returns it again.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!ForWindow(hwnd, it->hwnd) || !InFilter(it->message, filterMin, filterMax))
            continue;
        *msg = *it;
        if (removeFlags & PM_REMOVE)
            q.posted.erase(it);
        return TRUE;
    }
    // WM_QUIT is reported only for a null or -1 window filter, and PM_REMOVE clears the flag so it
    // is seen once.
    if (q.quit && InFilter(WM_QUIT, filterMin, filterMax) && (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1))) {
        *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(q.exitCode), 0, MessageTime(), {0, 0}};
        if (removeFlags & PM_REMOVE)
            q.quit = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Only the keys whose character does not depend on the keyboard layout.
    switch (msg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: break;
    default: return FALSE;
    }
    // The character message keeps the key's wParam and lParam, and a system key gives WM_SYSCHAR;
    // the result is whether the post succeeded.
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return PostMessageA(msg->hwnd, charMessage, msg->wParam, msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // Messages with no window, such as WM_QUIT, are not dispatched and give 0.
    if (!msg || !msg->hwnd)
        return 0;
    if (!IsWindow(msg->hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode)
{
    MessageQueue& q = CurrentQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // Sets a flag rather than queueing, so a second call before the quit is read only replaces the
    // exit code.
    q.quit = true;
    q.exitCode = exitCode;
}
