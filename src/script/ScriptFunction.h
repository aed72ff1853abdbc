// script::Function<T>: a handle on a script function kept in the registry,
// for engine objects that call back into scripts (layers, listeners, the
// frame loop). T is void (result ignored) or int (one numeric result).
//
//     script::Function<void> onEnd("on_video_end");
//     onEnd(layerName);           // a missing function reports a call error
#pragma once

#include <cstdint>
#include <type_traits>

#include "script/ScriptHost.h"

namespace script {

// Changes every time the host starts: references from an earlier state are
// never released into a later one.
uint32_t stateGeneration();

inline void pushArgument(bool v) { pushBool(v); }
inline void pushArgument(int v) { pushNumber(v); }
inline void pushArgument(unsigned v) { pushNumber(v); }
inline void pushArgument(float v) { pushNumber(v); }
inline void pushArgument(double v) { pushNumber(v); }
inline void pushArgument(const char* v) { pushString(v); }

template <class T> class Function {
    static_assert(std::is_void_v<T> || std::is_same_v<T, int>, "Function<void> or Function<int>");

public:
    Function() = default;
    explicit Function(const char* name) { bind(name); }
    virtual ~Function() { reset(); }
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // References the global `name`; -1 when it is absent or nil.
    virtual int bind(const char* name) {
        reset();
        m_ref = getGlobalRef(name);
        m_generation = stateGeneration();
        return m_ref;
    }
    virtual void reset() {
        if (m_ref != kNoRef && m_generation == stateGeneration())
            releaseRef(m_ref);
        m_ref = kNoRef;
    }

    int  ref() const { return m_generation == stateGeneration() ? m_ref : kNoRef; }
    bool bound() const { return ref() != kNoRef; }

    template <class... Args> T operator()(Args... args) {
        if constexpr (std::is_void_v<T>) {
            pushRef(ref());
            (pushArgument(args), ...);
            protectedCall(int(sizeof...(Args)));
        } else {
            int level = stackTop();
            pushRef(ref());
            (pushArgument(args), ...);
            protectedCallKeep(int(sizeof...(Args)));
            int result = resultInt();
            setStackTop(level);
            return result;
        }
    }

private:
    static int resultInt();

    int m_ref = kNoRef;
    uint32_t m_generation = 0;
};

int topAsInt();   // the number at the top of the current stack, 0 otherwise
template <class T> int Function<T>::resultInt() { return topAsInt(); }

}  // namespace script
