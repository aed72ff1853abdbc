// Native class binding: how engine classes, functions and constants become
// visible to scripts.
//
// Everything is declared at namespace scope by static initialisers and
// turned into interpreter globals, method tables and metatables when the
// host starts. A typical binding file:
//
//     PH_SCRIPT_CLASS(Vec2, "Vec2")                       // global scope
//
//     namespace {
//     int vec2Len(Vec2& v) { script::pushNumber(v.len()); return 1; }
//     int makeVec2(lua_State*) { ... script::pushCopy(Vec2{...}); return 1; }
//
//     const script::Class<Vec2> vec2Class{
//         script::field<&Vec2::x>("x"),
//         script::method<&vec2Len>("len"),
//         script::metamethod<Vec2>("__add", vec2Add),
//         script::trivialCollector<Vec2>(),
//     };
//     const script::Functions vec2Functions{{"Vec2", makeVec2}};
//     const script::Constants someConstants{{"DATA_PATH_APP", 26}};
//     }
//
// Handlers read their arguments with the getters below and push results
// onto the current state; a method receives its object already checked
// (a call on anything that is not an object of the class does nothing).
// With type checking on, a wrong argument type raises the usual argument
// error once the handler has returned, so no C++ frame is ever unwound by
// a script error.
//
// Libraries whose registrations must reach a program are linked whole
// (ph_link_whole).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "script/ScriptHost.h"

namespace script {

using Native = int (*)(lua_State*);
using PropertyFn = void (*)(void* object);

constexpr int kMaxMethods = 128;
constexpr int kMaxProperties = 64;
constexpr int kMaxMetamethods = 8;
constexpr int kMaxClasses = 256;
constexpr int kMaxGlobalFunctions = 1024;
constexpr int kMaxConstants = 256;

// Tags that let the index handler tell a property entry from other light
// values stored in a method table.
enum EntryKind : uint32_t { ENTRY_PROPERTY = 0x50524f50u, ENTRY_CLASS = 0x434c4153u };

struct MethodEntry {
    const char* name;
    Native fn;
    bool wrapped;   // fn already does beginNative/endNative itself
};

struct PropertyEntry {
    uint32_t kind = ENTRY_PROPERTY;
    const char* name = "";
    PropertyFn get = nullptr;   // pushes one value
    PropertyFn set = nullptr;   // reads the new value from the top
};

struct ClassRecord;
using Allocator = void* (*)(ClassRecord& record);

struct ClassRecord {
    uint32_t kind = ENTRY_CLASS;
    const char* name = "";
    ClassRecord* base = nullptr;
    int32_t offset = 0;
    int32_t objectSize = 0;
    Allocator allocator = nullptr;
    MethodEntry methods[kMaxMethods] = {};
    PropertyEntry properties[kMaxProperties] = {};
    MethodEntry metamethods[kMaxMetamethods] = {};
    int methodCount = 0, propertyCount = 0, metamethodCount = 0;
    MethodEntry collector = {};
    int32_t declaredOffset = 0;
    int methodTableRef = kNoRef;
    int metatableRef = kNoRef;
    int collectedMetatableRef = kNoRef;
    const void* metatables[2] = {};   // identities, for checking handles
    bool registered = false;          // false: a class of the same name came first
};

// The userdata block behind every script value of an engine object.
struct Handle {
    void* object;            // address + offset
    intptr_t methodTable;    // registry reference of the method table
};

// --- registration (static initialisers) ----------------------------------
ClassRecord& registerClass(const char* name, ClassRecord* base, int32_t objectSize);
// `wrapped`: fn comes from one of the thunks below. Plain native functions
// get the native-entry handling from a small closure instead.
void addMethod(ClassRecord& record, const char* name, Native fn, bool wrapped = false);
void addProperty(ClassRecord& record, const char* name, PropertyFn get, PropertyFn set);
void addMetamethod(ClassRecord& record, const char* name, Native fn, bool wrapped = false);
void setCollector(ClassRecord& record, Native fn, bool wrapped = false);
void addGlobalFunction(const char* name, Native fn);
void addConstant(const char* name, double value);
ClassRecord* findClass(const char* name);
void* standardAllocator(ClassRecord& record);

// Builds globals, classes and constants in the new state (called by init).
void applyRegistrations(lua_State* L);
void forgetInterpreterTables();   // the state is gone: references back to -1
void releaseImports();

// --- argument getters (current state) --------------------------------------
bool        argBool(int index);
double      argNumber(int index);
int32_t     argInt(int index);          // truncated toward zero, wrapped to 32 bits
const char* argString(int index);       // null for none
void*       argUserdata(int index);     // block address, null for none
void        enableTypeCheck(bool on);
bool        typeCheckEnabled();

// --- what every native entry does ---------------------------------------------
struct NativeFrame {
    lua_State* previous;
    int pendingArg;
    const char* pendingExpected;
    const char* pendingGot;
};
NativeFrame beginNative(lua_State* L);
int endNative(lua_State* L, const NativeFrame& frame, int results);

// --- class records --------------------------------------------------------------
template <class T> struct ClassInfo;   // specialised by PH_SCRIPT_CLASS

template <class T> ClassRecord* baseRecordOf();

template <class T> ClassRecord& classRecord() {
    static ClassRecord& record =
        registerClass(ClassInfo<T>::name, baseRecordOf<T>(), int32_t(sizeof(T)));
    return record;
}

template <class T> ClassRecord* baseRecordOf() {
    using Base = typename ClassInfo<T>::Base;
    if constexpr (std::is_void_v<Base>)
        return nullptr;
    else
        return &classRecord<Base>();
}

// Object behind a handle of record's class or one derived from it; null
// for anything else (nil, numbers, foreign userdata, other classes).
void* handleObject(int index, const ClassRecord& record);
void pushHandle(void* object, ClassRecord& record);

template <class T> T* toObject(int index) {
    return static_cast<T*>(handleObject(index, classRecord<T>()));
}
template <class T> void pushReference(T* object) { pushHandle(object, classRecord<T>()); }
template <class T> void* newObject() {
    ClassRecord& record = classRecord<T>();
    return record.allocator(record);
}
template <class T> void pushCopy(const T& value) { new (newObject<T>()) T(value); }
template <class T> T readCopy(int index) {
    T* object = toObject<T>(index);
    return object ? *object : T{};
}

// --- declaration helpers ----------------------------------------------------------
template <class F> struct SelfOf;
template <class T> struct SelfOf<int (*)(T&)> { using Type = T; };
template <class T> struct SelfOf<void (*)(T&)> { using Type = T; };
template <auto F> using SelfType = typename SelfOf<decltype(F)>::Type;

template <class T> struct Member {
    enum Kind { METHOD, PROPERTY, METAMETHOD, COLLECTOR } kind;
    const char* name;
    Native fn;
    PropertyFn get;
    PropertyFn set;
    bool wrapped;
};

// One table per class: its own methods, properties, metamethods, collector.
template <class T> struct Class {
    Class(std::initializer_list<Member<T>> members) {
        ClassRecord& record = classRecord<T>();
        for (const Member<T>& m : members) {
            switch (m.kind) {
            case Member<T>::METHOD: addMethod(record, m.name, m.fn, m.wrapped); break;
            case Member<T>::PROPERTY: addProperty(record, m.name, m.get, m.set); break;
            case Member<T>::METAMETHOD: addMetamethod(record, m.name, m.fn, m.wrapped); break;
            case Member<T>::COLLECTOR: setCollector(record, m.fn, m.wrapped); break;
            }
        }
    }
};

template <auto F> int methodThunk(lua_State* L) {
    NativeFrame frame = beginNative(L);
    auto* self = toObject<SelfType<F>>(1);
    return endNative(L, frame, self ? F(*self) : 0);
}

// A method: int fn(T& self) reading its arguments from index 2.
template <auto F> Member<SelfType<F>> method(const char* name) {
    return {Member<SelfType<F>>::METHOD, name, &methodThunk<F>, nullptr, nullptr, true};
}
// A method written as a plain native function (handle at index 1).
template <class T> Member<T> rawMethod(const char* name, Native fn) {
    return {Member<T>::METHOD, name, fn, nullptr, nullptr, false};
}
// An operator such as "__add", as a plain native function.
template <class T> Member<T> metamethod(const char* name, Native fn) {
    return {Member<T>::METAMETHOD, name, fn, nullptr, nullptr, false};
}

template <auto G> void getterThunk(void* object) { G(*static_cast<SelfType<G>*>(object)); }
template <auto S> void setterThunk(void* object) { S(*static_cast<SelfType<S>*>(object)); }

// A property from two functions: void get(T&) pushes, void set(T&) reads index -1.
template <auto G, auto S> Member<SelfType<G>> property(const char* name) {
    static_assert(std::is_same_v<SelfType<G>, SelfType<S>>);
    return {Member<SelfType<G>>::PROPERTY, name, nullptr, &getterThunk<G>, &setterThunk<S>, true};
}

template <class M> struct FieldOf;
template <class T, class V> struct FieldOf<V T::*> {
    using Owner = T;
    using Value = V;
};

template <auto P> void fieldGet(void* object) {
    using Owner = typename FieldOf<decltype(P)>::Owner;
    using Value = typename FieldOf<decltype(P)>::Value;
    const Value& v = static_cast<Owner*>(object)->*P;
    if constexpr (std::is_same_v<Value, bool>)
        pushBool(v);
    else
        pushNumber(double(v));
}
template <auto P> void fieldSet(void* object) {
    using Owner = typename FieldOf<decltype(P)>::Owner;
    using Value = typename FieldOf<decltype(P)>::Value;
    Value& v = static_cast<Owner*>(object)->*P;
    if constexpr (std::is_same_v<Value, bool>)
        v = argBool(-1);
    else if constexpr (std::is_floating_point_v<Value>)
        v = Value(argNumber(-1));
    else
        v = Value(argInt(-1));   // integers keep the low bits of the 32-bit value
}
// A property over an arithmetic data member: script::field<&Vec2::x>("x").
template <auto P> Member<typename FieldOf<decltype(P)>::Owner> field(const char* name) {
    using Owner = typename FieldOf<decltype(P)>::Owner;
    return {Member<Owner>::PROPERTY, name, nullptr, &fieldGet<P>, &fieldSet<P>, true};
}

template <class T> int destroyThunk(lua_State* L) {
    NativeFrame frame = beginNative(L);
    if (T* object = toObject<T>(1))
        object->~T();
    return endNative(L, frame, 0);
}
template <class T> int readOnlyThunk(lua_State* L) {
    NativeFrame frame = beginNative(L);
    (void)toObject<T>(1);
    return endNative(L, frame, 0);
}
// Collector that runs T's destructor in place (script-owned instances).
template <class T> Member<T> destructor() {
    return {Member<T>::COLLECTOR, "__gc", &destroyThunk<T>, nullptr, nullptr, true};
}
// Collector for types without a destructor.
template <class T> Member<T> trivialCollector() {
    return {Member<T>::COLLECTOR, "__gc", &readOnlyThunk<T>, nullptr, nullptr, true};
}

struct FunctionEntry {
    const char* name;
    Native fn;
};
// A group of global functions, entered in order. Each is a plain native
// function reading its arguments from index 1.
struct Functions {
    Functions(std::initializer_list<FunctionEntry> entries) {
        for (const FunctionEntry& e : entries)
            addGlobalFunction(e.name, e.fn);
    }
};

struct ConstantEntry {
    const char* name;
    double value;
};
struct Constants {
    Constants(std::initializer_list<ConstantEntry> entries) {
        for (const ConstantEntry& e : entries)
            addConstant(e.name, e.value);
    }
};

}  // namespace script

// Names a C++ type for scripts. Use at global namespace scope, in a header
// when other files push or read the type.
#define PH_SCRIPT_CLASS(Type, scriptName)                         \
    namespace script {                                            \
    template <> struct ClassInfo<Type> {                          \
        static constexpr const char* name = scriptName;           \
        using Base = void;                                        \
    };                                                            \
    }
// The same for a class whose script-visible base is BaseType.
#define PH_SCRIPT_CLASS_DERIVED(Type, scriptName, BaseType)       \
    namespace script {                                            \
    template <> struct ClassInfo<Type> {                          \
        static constexpr const char* name = scriptName;           \
        using Base = BaseType;                                    \
    };                                                            \
    }
