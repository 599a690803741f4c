// The name of the user running the program.
#include "Platform/Win32/UserName.h"

#include "Platform/Win32/LastError.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// Returns the name of the effective user ID.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The buffer starts at the size sysconf suggests, or at 16384 when it gives none. It doubles
    // on each ERANGE until it reaches 1 MiB.
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(hint > 0 ? static_cast<size_t>(hint) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    int rc;
    while ((rc = getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found)) == ERANGE &&
           scratch.size() < (1u << 20))
        scratch.resize(scratch.size() * 2);
    // A missing entry or an empty name is reported as ERROR_FILE_NOT_FOUND; a lookup error is
    // mapped from its errno value.
    if (rc != 0 || !found || !found->pw_name || !*found->pw_name) {
        SetLastError(rc != 0 ? ErrorFromErrno(rc) : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // The size counts the terminating NUL, both when the buffer is too small and on success: a
    // five-letter name needs, and reports, 6.
    size_t needed = std::strlen(found->pw_name) + 1;
    if (!buffer || *size < needed) {
        *size = static_cast<DWORD>(needed);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, found->pw_name, needed);
    *size = static_cast<DWORD>(needed);
    return TRUE;
}
