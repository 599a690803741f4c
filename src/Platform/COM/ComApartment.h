// COM initialisation of a thread.
#pragma once

#include "Platform/Win32/WinTypes.h"

#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u

// Per thread: the first call gives S_OK, further calls in the same mode S_FALSE (each must be
// matched by CoUninitialize), a call in the other mode RPC_E_CHANGED_MODE (not counted).
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
