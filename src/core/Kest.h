// Kest: the engine's smallest building blocks - singleton base, flag words
// with and without change notification, and a recursive lock.
#pragma once

#include <mutex>

namespace Kest {

// Process-wide instance pointer. The later of two instances wins; the
// destructor clears the pointer. The derived class passes its own `this`:
// a cast from the base would name an object whose construction has not
// begun yet.
template <typename T>
class Singleton {
public:
    explicit Singleton(T* self) { s_instance = self; }
    ~Singleton() { s_instance = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* instance() { return s_instance; }

private:
    static inline T* s_instance = nullptr;
};

// A flag word. Readers test bits of `flags` directly.
template <typename Word = unsigned>
class FlagObject {
public:
    FlagObject() = default;
    FlagObject(const FlagObject& other) : flags(other.flags) {}
    FlagObject& operator=(const FlagObject& other) {
        flags = other.flags;
        return *this;
    }
    virtual ~FlagObject() = default;

    virtual void setFlag(Word mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
    bool hasFlag(Word mask) const { return (flags & mask) != 0; }

    Word flags = 0;
};

// A flag word that calls a member function of T after every change of the
// word, with the mask and the on value exactly as given to setFlag. Setting
// bits already set (or clearing bits already clear) calls nothing.
template <typename T, typename Word = unsigned>
class FlagObjectCB : public FlagObject<Word> {
public:
    using Callback = void (T::*)(Word mask, bool on);

    void bindCallback(T* object, Callback callback) {
        m_object = object;
        m_callback = callback;
    }

    void setFlag(Word mask, bool on) override {
        Word old = this->flags;
        FlagObject<Word>::setFlag(mask, on);
        if (m_object && m_callback && this->flags != old)
            (m_object->*m_callback)(mask, on);
    }

private:
    T* m_object = nullptr;
    Callback m_callback = nullptr;
};

// Recursive lock, shareable between threads.
class CriticalSection {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CriticalSection for the scope it lives in.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : m_section(section) { m_section.lock(); }
    ~ScopedLock() { m_section.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& m_section;
};

}  // namespace Kest
