// Creating COM objects by class id, from the classes registered at run time.
#include "Platform/COM/CoCreateInstance.h"

#include <mutex>
#include <utility>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

struct ClassTable {
    std::mutex lock;
    std::vector<std::pair<CLSID, ComClassMaker>> classes;
};

// Classes register while statics are made, so the table is made on first use.
ClassTable& Classes()
{
    static ClassTable table;
    return table;
}

// Returns the maker registered for clsid, or null. The lock is released before CoCreateInstance
// runs the maker, so a maker may itself create objects without deadlocking on the table.
ComClassMaker MakerOf(REFCLSID clsid)
{
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    for (const auto& entry : table.classes)
        if (entry.first == clsid)
            return entry.second;
    return nullptr;
}

} // namespace

bool ComRegisterClass(REFCLSID clsid, ComClassMaker make)
{
    if (!make)
        return false;
    ClassTable& table = Classes();
    std::lock_guard guard(table.lock);
    // A class id is never listed twice: registering it again succeeds only when the maker is the
    // same one, and the table stays unchanged either way.
    for (const auto& entry : table.classes)
        if (entry.first == clsid)
            return entry.second == make;
    table.classes.emplace_back(clsid, make);
    return true;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    // *ppv is cleared before the other checks, so every later failure leaves the caller a null
    // pointer.
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    // Only in-process creation is served; a context without CLSCTX_INPROC_SERVER fails the same
    // way an unregistered class does.
    if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    if (ComClassMaker make = MakerOf(rclsid))
        return make(riid, ppv);
    return REGDB_E_CLASSNOTREG;
}
