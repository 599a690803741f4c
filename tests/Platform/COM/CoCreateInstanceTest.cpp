/*
 * Checks that CoCreateInstance makes a class only once ComRegisterClass has given its CLSID a
 * maker. The test registers a counting maker, tries other makers for the same class, makes and
 * releases one object, then repeats refused calls. g_nMade counts maker calls, so it shows which
 * calls reached the maker.
 */
#include "Platform/COM/CoCreateInstance.h"

#include <gtest/gtest.h>

namespace {

// A class of this test's own, known to CoCreateInstance only through its registration.
class Counter final : public ComObject<IUnknown> {};

int g_nMade = 0;

HRESULT MakeCounter(REFIID riid, void** ppv)
{
    ++g_nMade;
    // Counts the call before checking the interface, so a refused IID still registers as reaching
    // the maker.
    if (riid != IID_IUnknown)
        return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(new Counter());
    return S_OK;
}

HRESULT MakeNothing(REFIID, void**) { return E_FAIL; }

const CLSID kCounterClass = {0x7e1f3a10, 0x5b2c, 0x4d3e, {0x9a, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd}};

} // namespace

TEST(CoCreateInstanceTest, MakesARegisteredClassOnlyAfterItsRegistration)
{
    // p starts non-null (pointing at itself), so the next check shows the failed call cleared it.
    void* p = &p;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p));
    EXPECT_EQ(nullptr, p);

    ASSERT_TRUE(ComRegisterClass(kCounterClass, &MakeCounter));
    EXPECT_TRUE(ComRegisterClass(kCounterClass, &MakeCounter)) << "the same maker again";
    EXPECT_FALSE(ComRegisterClass(kCounterClass, &MakeNothing)) << "another maker for a known class";
    EXPECT_FALSE(ComRegisterClass(kCounterClass, nullptr));

    g_nMade = 0;
    IUnknown* made = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     reinterpret_cast<void**>(&made)));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, g_nMade) << "the first maker stays";
    // Zero left means the made object held exactly one reference.
    EXPECT_EQ(0u, made->Release());

    // The checks before the maker still hold for a registered class.
    EXPECT_EQ(E_POINTER, CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr));
    Counter outer;
    EXPECT_EQ(CLASS_E_NOAGGREGATION, CoCreateInstance(kCounterClass, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kCounterClass, nullptr, 0, IID_IUnknown, &p));
    // Still one: the null out-pointer, the outer object and context 0 are all refused before the
    // maker runs.
    EXPECT_EQ(1, g_nMade);
}
