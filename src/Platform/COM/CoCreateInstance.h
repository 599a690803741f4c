// Creating COM objects by class id, from the classes registered at run time: the stand-in that
// implements a class registers it here, so this file names none of them. There is no registry
// on disk, and an unknown class id fails the way an unregistered one does.
#pragma once

#include "Platform/COM/Unknown.h"

// Makes an object of a registered class and asks it for the interface riid (E_NOINTERFACE and a
// null *ppv when it has none).
using ComClassMaker = HRESULT (*)(REFIID riid, void** ppv);

// Makes `clsid` creatable by CoCreateInstance. Registering a class again with the same maker does
// nothing; false when the class already has another maker (the first stays).
bool ComRegisterClass(REFCLSID clsid, ComClassMaker make);

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
