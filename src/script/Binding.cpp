// Registries of classes, global functions and constants, and the step that
// turns them into interpreter tables when the host starts.
#include "script/Registries.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "script/Lua.h"

namespace script {

namespace {

// All registration state lives in one heap block whose arrays are fixed size and never reallocate,
// so pointers to their entries stay valid.
struct Registries {
    ClassRecord* classes[kMaxClasses] = {};   // sorted by name, unsigned bytes
    int classCount = 0;
    MethodEntry functions[kMaxGlobalFunctions] = {};
    int functionCount = 0;
    ConstantEntry constants[kMaxConstants] = {};
    int constantCount = 0;
    // Indexed by the registry reference of a method table; unused slots hold null.
    std::vector<ClassRecord*> byMethodTable;  // method-table reference -> record
};

// Created by the first registration, which runs during static
// initialisation in an unknown translation-unit order.
Registries& registries() {
    // Never deleted, so registrations and lookups also work during static destruction.
    static Registries* instance = new Registries;
    return *instance;
}

void overflow(const char* what, const char* name) {
    fprintf(stderr, "script binding: too many %s, '%s' dropped\n", what, name ? name : "");
}

// Calls a plain native function with the native-entry handling around it.
int nativeTrampoline(lua_State* L) {
    // The upvalue is the address of a MethodEntry inside the registries or a ClassRecord, neither
    // of which is ever freed.
    auto* entry = static_cast<const MethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    NativeFrame frame = beginNative(L);
    return endNative(L, frame, entry->fn(L));
}

void pushNative(lua_State* L, const MethodEntry& entry) {
    // Wrapped functions run beginNative and endNative themselves, so a closure around them would
    // do it twice.
    if (entry.wrapped) {
        lua_pushcfunction(L, entry.fn);
        return;
    }
    lua_pushlightuserdata(L, const_cast<MethodEntry*>(&entry));
    lua_pushcclosure(L, nativeTrampoline, 1);
}

Handle* checkedHandle(lua_State* L, int index) {
    // lua_objlen gives a full userdata's byte size; light userdata and blocks smaller than a
    // Handle are rejected before the cast.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(Handle))
        return nullptr;
    return static_cast<Handle*>(lua_touserdata(L, index));
}

// Pushes the method table of the handle at index 1; false (and nothing
// pushed) for anything that is not one of our handles.
bool pushMethodTable(lua_State* L, Handle*& handle) {
    handle = checkedHandle(L, 1);
    if (!handle)
        return false;
    // A stale or foreign reference yields a non-table, which is popped so the stack is left as
    // before.
    lua_rawgeti(L, LUA_REGISTRYINDEX, int(handle->methodTable));
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// __index: methods come back as functions, properties run their getter.
int indexHandler(lua_State* L) {
    NativeFrame frame = beginNative(L);
    Handle* handle;
    // Fixes the layout: 1 handle, 2 key, 3 method table, 4 looked-up value, 5 a getter's result.
    lua_settop(L, 2);
    if (!pushMethodTable(L, handle))
        return endNative(L, frame, 0);
    lua_pushvalue(L, 2);
    lua_rawget(L, 3);
    auto* entry = static_cast<PropertyEntry*>(lua_touserdata(L, 4));
    // The kind tag separates property entries from the "__ce" light userdata, whose record starts
    // with ENTRY_CLASS; functions fail the light userdata test and are returned unchanged.
    if (lua_islightuserdata(L, 4) && entry && entry->kind == ENTRY_PROPERTY && entry->get) {
        entry->get(handle->object);
        // A getter that pushed nothing still yields nil rather than the property entry.
        if (lua_gettop(L) == 4)
            lua_pushnil(L);
    }
    return endNative(L, frame, 1);
}

// __newindex: only properties can be assigned.
int newIndexHandler(lua_State* L) {
    NativeFrame frame = beginNative(L);
    Handle* handle;
    // Layout: 1 handle, 2 key, 3 value, 4 method table, 5 entry, 6 the value copied to the top for
    // the setter.
    lua_settop(L, 3);
    if (pushMethodTable(L, handle)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 4);
        auto* entry = static_cast<PropertyEntry*>(lua_touserdata(L, 5));
        if (lua_islightuserdata(L, 5) && entry && entry->kind == ENTRY_PROPERTY && entry->set) {
            lua_pushvalue(L, 3);
            entry->set(handle->object);
            return endNative(L, frame, 0);
        }
    }
    // The frame is closed before raising, so a pending argument error is raised first and the
    // previous current state is back either way.
    endNative(L, frame, 0);
    const char* key = lua_tostring(L, 2);
    return luaL_error(L, "cannot assign to '%s': not a property", key ? key : "?");
}

void fillMethodTable(lua_State* L, ClassRecord& record) {
    // Own entries first, then each ancestor's: the most distant one wins.
    for (ClassRecord* c = &record; c; c = c->base) {
        for (int i = 0; i < c->methodCount; ++i) {
            pushNative(L, c->methods[i]);
            lua_setfield(L, -2, c->methods[i].name);
        }
        for (int i = 0; i < c->propertyCount; ++i) {
            // Properties are stored as light userdata pointing into the record, which the index
            // handlers decode.
            lua_pushlightuserdata(L, &c->properties[i]);
            lua_setfield(L, -2, c->properties[i].name);
        }
        // Each class in the chain writes this key again, so the farthest ancestor's record is what
        // remains.
        lua_pushlightuserdata(L, c);
        lua_setfield(L, -2, "__ce");
    }
}

int makeMetatable(lua_State* L, ClassRecord& record, bool collected, const void*& identity) {
    lua_newtable(L);
    lua_pushcfunction(L, indexHandler);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newIndexHandler);
    lua_setfield(L, -2, "__newindex");
    for (int i = 0; i < record.metamethodCount; ++i) {
        pushNative(L, record.metamethods[i]);
        lua_setfield(L, -2, record.metamethods[i].name);
    }
    if (collected) {
        pushNative(L, record.collector);
        lua_setfield(L, -2, "__gc");
    }
    // The table address is kept as the metatable's identity, which handleObject compares against.
    identity = lua_topointer(L, -1);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void buildClass(lua_State* L, ClassRecord& record) {
    Registries& reg = registries();
    lua_newtable(L);
    fillMethodTable(L, record);
    // luaL_ref pops the table; the reference is what handles store and what byMethodTable is keyed
    // by.
    record.methodTableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    record.offset = 0;
    // Sums declaredOffset over the class and all its bases: 8 on a class plus 0 on its base gives
    // 8.
    for (ClassRecord* c = &record; c; c = c->base)
        record.offset += c->declaredOffset;
    record.metatableRef = makeMetatable(L, record, false, record.metatables[0]);
    // The second metatable, with __gc, exists only for classes with a collector; standardAllocator
    // uses it.
    if (record.collector.fn)
        record.collectedMetatableRef = makeMetatable(L, record, true, record.metatables[1]);
    // Only non-negative references get a slot.
    if (record.methodTableRef >= 0) {
        if (size_t(record.methodTableRef) >= reg.byMethodTable.size())
            reg.byMethodTable.resize(size_t(record.methodTableRef) + 1, nullptr);
        reg.byMethodTable[size_t(record.methodTableRef)] = &record;
    }
}

}  // namespace

// --- registration ----------------------------------------------------------------

ClassRecord& registerClass(const char* name, ClassRecord* base, int32_t objectSize) {
    Registries& reg = registries();
    auto* record = new ClassRecord;
    record->name = name ? name : "";
    record->base = base;
    record->objectSize = objectSize;
    record->allocator = standardAllocator;
    int pos = 0;
    // The linear search for the insert point keeps classes sorted by strcmp, which findClass's
    // binary search relies on.
    while (pos < reg.classCount && strcmp(reg.classes[pos]->name, record->name) < 0)
        ++pos;
    // A duplicate name gets a fresh record that is never registered, so its members reach no
    // script.
    if (pos < reg.classCount && strcmp(reg.classes[pos]->name, record->name) == 0)
        return *record;   // the first class of a name keeps it
    // Past kMaxClasses the record is also returned unregistered.
    if (reg.classCount == kMaxClasses) {
        overflow("classes", name);
        return *record;
    }
    // Shifts the tail up one slot to open pos.
    memmove(&reg.classes[pos + 1], &reg.classes[pos], sizeof(ClassRecord*) * size_t(reg.classCount - pos));
    reg.classes[pos] = record;
    ++reg.classCount;
    record->registered = true;
    return *record;
}

void addMethod(ClassRecord& record, const char* name, Native fn, bool wrapped) {
    if (record.methodCount == kMaxMethods)
        return overflow("methods", name);
    // Entries beyond the limit are dropped with a message; earlier ones keep their order.
    record.methods[record.methodCount++] = {name, fn, wrapped};
}

void addProperty(ClassRecord& record, const char* name, PropertyFn get, PropertyFn set) {
    if (record.propertyCount == kMaxProperties)
        return overflow("properties", name);
    PropertyEntry& entry = record.properties[record.propertyCount++];
    entry.name = name;
    entry.get = get;
    entry.set = set;
}

void addMetamethod(ClassRecord& record, const char* name, Native fn, bool wrapped) {
    if (record.metamethodCount == kMaxMetamethods)
        return overflow("metamethods", name);
    record.metamethods[record.metamethodCount++] = {name, fn, wrapped};
}

// A later call replaces the collector; buildClass treats a null fn as none.
void setCollector(ClassRecord& record, Native fn, bool wrapped) { record.collector = {"__gc", fn, wrapped}; }

void addGlobalFunction(const char* name, Native fn) {
    Registries& reg = registries();
    if (reg.functionCount == kMaxGlobalFunctions)
        return overflow("global functions", name);
    reg.functions[reg.functionCount++] = {name, fn, false};
}

void addConstant(const char* name, double value) {
    Registries& reg = registries();
    if (reg.constantCount == kMaxConstants)
        return overflow("constants", name);
    reg.constants[reg.constantCount++] = {name, value};
}

ClassRecord* findClass(const char* name) {
    if (!name)
        return nullptr;
    Registries& reg = registries();
    // Half-open range over the sorted array; a name that is not found gives null.
    int lo = 0, hi = reg.classCount;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(reg.classes[mid]->name, name);
        if (c == 0)
            return reg.classes[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

int registeredFunctionCount() { return registries().functionCount; }
const char* registeredFunctionName(int index) { return registries().functions[index].name; }
int registeredClassCount() { return registries().classCount; }
const ClassRecord& registeredClass(int index) { return *registries().classes[index]; }
int registeredConstantCount() { return registries().constantCount; }
const char* registeredConstantName(int index) { return registries().constants[index].name; }
double registeredConstantValue(int index) { return registries().constants[index].value; }

// --- interpreter side ----------------------------------------------------------

void applyRegistrations(lua_State* L) {
    Registries& reg = registries();
    // Functions, then classes, then constants: a constant whose name matches a function overwrites
    // that global.
    for (int i = 0; i < reg.functionCount; ++i) {
        pushNative(L, reg.functions[i]);
        lua_setglobal(L, reg.functions[i].name);
    }
    for (int i = 0; i < reg.classCount; ++i)
        buildClass(L, *reg.classes[i]);
    for (int i = 0; i < reg.constantCount; ++i) {
        lua_pushnumber(L, reg.constants[i].value);
        lua_setglobal(L, reg.constants[i].name);
    }
}

// The old references belong to a closed state; resetting them keeps a new state from reading stale
// slots, and handleObject rejects every handle until applyRegistrations runs again.
void forgetInterpreterTables() {
    Registries& reg = registries();
    for (int i = 0; i < reg.classCount; ++i) {
        ClassRecord& r = *reg.classes[i];
        r.methodTableRef = r.metatableRef = r.collectedMetatableRef = kNoRef;
        r.metatables[0] = r.metatables[1] = nullptr;
    }
    reg.byMethodTable.clear();
}

void* standardAllocator(ClassRecord& record) {
    lua_State* L = currentState();
    // One block: the Handle header, then objectSize bytes for the object, which the caller
    // constructs in the returned storage.
    auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle) + size_t(record.objectSize)));
    void* storage = handle + 1;
    // The handle points offset bytes into the storage, matching what handleObject subtracts.
    handle->object = static_cast<char*>(storage) + record.offset;
    handle->methodTable = record.methodTableRef;
    lua_rawgeti(L, LUA_REGISTRYINDEX,
                record.collector.fn ? record.collectedMetatableRef : record.metatableRef);
    lua_setmetatable(L, -2);
    return storage;
}

void pushHandle(void* object, ClassRecord& record) {
    lua_State* L = currentState();
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // Only a header, with the object elsewhere; the plain metatable means collecting the handle
    // runs no collector.
    auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
    handle->object = static_cast<char*>(object) + record.offset;
    handle->methodTable = record.methodTableRef;
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.metatableRef);
    lua_setmetatable(L, -2);
}

void* handleObject(int index, const ClassRecord& wanted) {
    lua_State* L = currentState();
    // Non-userdata goes through argUserdata only for its error reporting; the result is null
    // either way.
    if (lua_type(L, index) != LUA_TUSERDATA) {
        (void)argUserdata(index);   // with type checking on: the argument error
        return nullptr;
    }
    Handle* handle = checkedHandle(L, index);
    if (!handle || !lua_getmetatable(L, index))
        return nullptr;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    const auto& byRef = registries().byMethodTable;
    // Rejects references outside byMethodTable, which covers every handle after
    // forgetInterpreterTables.
    if (handle->methodTable < 0 || size_t(handle->methodTable) >= byRef.size())
        return nullptr;
    const ClassRecord* actual = byRef[size_t(handle->methodTable)];
    // The metatable must be one built for the class the handle names, so userdata with a
    // look-alike header but a different metatable fails.
    if (!actual || (metatable != actual->metatables[0] && metatable != actual->metatables[1]))
        return nullptr;
    // Accepts the named class or any of its ancestors; the result is the handle's address minus
    // the wanted class's offset.
    for (const ClassRecord* c = actual; c; c = c->base)
        if (c == &wanted)
            return static_cast<char*>(handle->object) - wanted.offset;
    return nullptr;
}

}  // namespace script
