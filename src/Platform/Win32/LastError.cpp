// The calling thread's last-error code and the error values the stand-in sets.
#include "Platform/Win32/LastError.h"

#include <cerrno>

namespace {
// Kept per thread, so one thread's failure never overwrites another's; each thread starts at
// ERROR_SUCCESS.
thread_local DWORD t_nLastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_nLastError; }

void SetLastError(DWORD error) { t_nLastError = error; }

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    // ENOTDIR means a component on the way is not a directory, so it maps to the path error.
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOSPC:
    case EIO: return ERROR_WRITE_FAULT;
    case EILSEQ: return ERROR_INVALID_DATA;
    // Any errno not listed maps to ERROR_ACCESS_DENIED.
    default: return ERROR_ACCESS_DENIED;
    }
}
