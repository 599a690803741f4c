// The program: installs the components, starts COM on the main thread and runs the application.
#include "Application/ComponentList.h"
#include "Application/MainApp.h"
#include "Platform/Backend/Heap.h"
#include "Platform/COM/ComApartment.h"
#include "Platform/Win32/Windows.h"

int main()
{
    BackendConfigureHeap();
    InstallComponents();
    // The audio device is created through COM, on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int result = RunApplication();
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
