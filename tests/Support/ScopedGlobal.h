// A global of the game set for a scope of a test and put back as it was when the scope ends,
// however the test leaves it (a failed assertion returns early).
#pragma once

#include <type_traits>
#include <utility>

template <class T>
class ScopedGlobal {
public:
    ScopedGlobal(T& global, std::type_identity_t<T> value) : m_Global(global), m_Old(std::move(global))
    {
        m_Global = std::move(value);
    }
    // The global left as it is, to be changed in place: its value now is put back.
    explicit ScopedGlobal(T& global) : m_Global(global), m_Old(global) {}
    // Sets the global now, for a fixture whose value is made after the fixture itself (in its
    // SetUp); the value it had when the scope began is still the one put back.
    void Set(T value) { m_Global = std::move(value); }
    ~ScopedGlobal() { m_Global = std::move(m_Old); }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T& m_Global;
    T m_Old;
};
