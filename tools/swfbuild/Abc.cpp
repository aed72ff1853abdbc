/*
 * Assembles ABC blocks in two layers: AbcCode gathers opcodes, operands, labels and branches as
 * items and resolves branch offsets in bytes(), while Abc interns constants, strings, namespaces
 * and qualified names into pools whose indices the code operands refer to. Methods, bodies,
 * classes and scripts are stored with their names interned at the moment they are added.
 * Abc::bytes() then writes the pools, method signatures, classes, scripts and bodies in the fixed
 * order the format requires. Errors from both classes go into the Abc through fail(), which keeps
 * only the first message.
 */
#include "swfbuild/Abc.h"

#include <cstring>

namespace swfbuild {
namespace {

// Index of v in pool (entry 0 implicit), appending it when new.
template <class T>
uint32_t intern(std::vector<T>& pool, const T& v) {
    // The search compares raw bytes, so values match only when bit-identical; for doubles, 0.0 and
    // -0.0 get separate entries. The index returned is one past the vector position.
    for (size_t i = 0; i < pool.size(); ++i)
        if (std::memcmp(&pool[i], &v, sizeof(T)) == 0) return uint32_t(i + 1);
    // After push_back the new value sits at size()-1, so size() is its 1-based index; the first
    // value appended gets 1.
    pool.push_back(v);
    return uint32_t(pool.size());
}

// Example: three interned ints give a written count of 4.
void writeCount(BitWriter& w, size_t poolSize) {
    // Pools count their implicit entry 0; an empty pool is written as 0.
    w.encodedU32(poolSize ? uint32_t(poolSize + 1) : 0);
}

void writeDouble(BitWriter& w, double v) {
    // The bit pattern is copied rather than converted, so the double's bytes are written
    // unchanged, low byte first.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) w.u8(uint8_t(bits >> (8 * i)));
}

} // namespace

// ---- code ----

AbcCode& AbcCode::op(uint8_t code) {
    // The short local forms 0xD0-0xD3 (getlocal_0..3) and 0xD4-0xD7 (setlocal_0..3) carry their
    // register in the low two bits, e.g. 0xD6 & 3 = 2, so even a raw op of these counts toward
    // localsUsed.
    if (code >= 0xD0 && code <= 0xD7) useLocal(code & 3u);
    // An opcode and its operands become separate items; only branch items are treated specially by
    // bytes().
    items_.push_back({{code}, {}, {}});
    return *this;
}
AbcCode& AbcCode::u8(uint8_t v) { items_.push_back({{v}, {}, {}}); return *this; }

// The operand is encoded now into its own item, so its byte length is known when bytes() measures
// positions.
AbcCode& AbcCode::u30(uint32_t v) {
    BitWriter w;
    w.encodedU32(v);
    items_.push_back({w.take(), {}, {}});
    return *this;
}

AbcCode& AbcCode::raw(const Bytes& bytes) { items_.push_back({bytes, {}, {}}); return *this; }
// A label item carries no bytes, so it marks the position of whatever item follows it.
AbcCode& AbcCode::label(const std::string& name) { items_.push_back({{}, name, {}}); return *this; }

AbcCode& AbcCode::branch(AbcOp code, const std::string& target) {
    // The target is kept by name and the offset filled in by bytes(), so forward branches to
    // labels added later work.
    items_.push_back({{static_cast<uint8_t>(code)}, {}, target});
    return *this;
}

// The operand is the constant's pool index, not the value itself.
AbcCode& AbcCode::pushInt(int32_t v) { return op(AbcOp::PushInt).u30(abc_->intConst(v)); }
AbcCode& AbcCode::pushDouble(double v) { return op(AbcOp::PushDouble).u30(abc_->doubleConst(v)); }
AbcCode& AbcCode::pushString(const std::string& s) { return op(AbcOp::PushString).u30(abc_->string(s)); }

AbcCode& AbcCode::getLocal(uint32_t n) {
    useLocal(n);
    // Example: getLocal(2) emits 0xD2 alone; getLocal(5) emits 0x62 followed by u30 5.
    if (n < 4) return op(uint8_t(static_cast<uint8_t>(AbcOp::GetLocal0) + n));
    return op(AbcOp::GetLocal).u30(n);
}

AbcCode& AbcCode::setLocal(uint32_t n) {
    useLocal(n);
    if (n < 4) return op(uint8_t(static_cast<uint8_t>(AbcOp::SetLocal0) + n));
    return op(AbcOp::SetLocal).u30(n);
}

// qname() interns the namespace, the name string and the qname entry, so the operand is a
// multiname index.
AbcCode& AbcCode::named(AbcOp code, const std::string& name) { return op(code).u30(abc_->qname(name)); }

AbcCode& AbcCode::namedArgs(AbcOp code, const std::string& name, uint32_t args) {
    return op(code).u30(abc_->qname(name)).u30(args);
}

Bytes AbcCode::bytes() const {
    // A branch is the opcode and an s24, four bytes whatever the offset.
    std::map<std::string, size_t> labels;
    // First pass: record each label's byte position, counting every branch as four bytes so
    // positions are fixed before any offset is known.
    size_t pos = 0;
    for (const Item& it : items_) {
        if (!it.label.empty() && it.data.empty()) labels[it.label] = pos;
        pos += it.target.empty() ? it.data.size() : 4;
    }
    Bytes out;
    // Second pass emits the bytes; a branch gets its opcode and then a signed offset relative to
    // the end of the instruction.
    for (const Item& it : items_) {
        if (it.target.empty()) {
            out.insert(out.end(), it.data.begin(), it.data.end());
            continue;
        }
        out.push_back(it.data[0]);
        // Offset is label position minus (current size + 3). Example: a branch at position 0 to a
        // label at 10; after the opcode out.size() is 1, so offset = 10 - 4 = 6.
        int32_t offset = 0;
        auto found = labels.find(it.target);
        // An unknown label records an error in the Abc and leaves the offset 0, so bytes are still
        // produced and callers must check Abc::ok().
        if (found == labels.end()) abc_->fail("unknown label: " + it.target);
        else offset = int32_t(found->second) - int32_t(out.size() + 3);
        // The low three bytes are written low byte first; a negative offset such as -8 becomes F8
        // FF FF through the unsigned cast.
        for (int i = 0; i < 3; ++i) out.push_back(uint8_t(uint32_t(offset) >> (8 * i)));
    }
    return out;
}

// ---- pools ----

uint32_t Abc::intConst(int32_t v) { return intern(ints_, v); }
// Unsigned and double constants use the same bitwise interning but separate pools with their own
// indices.
uint32_t Abc::uintConst(uint32_t v) { return intern(uints_, v); }
uint32_t Abc::doubleConst(double v) { return intern(doubles_, v); }

uint32_t Abc::string(const std::string& s) {
    // A map lookup replaces intern's linear scan; indices are 1-based like the other pools.
    auto it = stringIndex_.find(s);
    if (it != stringIndex_.end()) return it->second;
    strings_.push_back(s);
    uint32_t index = uint32_t(strings_.size());
    stringIndex_[s] = index;
    return index;
}

// The namespace pool stores string indices, so two package namespaces coincide exactly when their
// names do.
uint32_t Abc::packageNamespace(const std::string& name) { return intern(namespaces_, string(name)); }

uint32_t Abc::qname(const std::string& dottedName) {
    // The last dot splits: "a.b.Name" gives namespace "a.b" and name "Name"; without a dot the
    // whole string is the name, in the unnamed package.
    size_t dot = dottedName.rfind('.');
    std::string ns = dot == std::string::npos ? "" : dottedName.substr(0, dot);
    std::string name = dot == std::string::npos ? dottedName : dottedName.substr(dot + 1);
    std::pair<uint32_t, uint32_t> entry(packageNamespace(ns), string(name));
    // Linear search for an existing (namespace, name) pair; the index is 1-based because of the
    // implicit entry 0.
    for (size_t i = 0; i < qnames_.size(); ++i)
        if (qnames_[i] == entry) return uint32_t(i + 1);
    qnames_.push_back(entry);
    return uint32_t(qnames_.size());
}

// ---- methods, classes, scripts ----

uint32_t Abc::method(const AbcMethod& m) {
    // An unnamed method gets name index 0 instead of a pooled string.
    methods_.push_back({m, m.name.empty() ? 0 : string(m.name)});
    // Method indices are 0-based: the method list has no implicit entry.
    return uint32_t(methods_.size() - 1);
}

uint32_t Abc::method(const AbcMethod& m, const AbcCode& code) {
    // The signature is added first so the body can refer to its index.
    uint32_t index = method(m);
    body(index, code);
    return index;
}

void Abc::body(uint32_t method, const AbcCode& code) {
    // Only indices already returned by method() are accepted; otherwise the error is recorded and
    // nothing is added.
    if (method >= methods_.size()) {
        fail("body for an unknown method");
        return;
    }
    // The code is assembled now, so all its labels must already exist; a missing one is reported
    // through fail() during this call.
    bodies_.push_back({method, code.bytes(), code.localsUsed()});
}

// Each trait's name is interned, and its type name when given; an empty type name becomes 0.
std::vector<Abc::Trait> Abc::internTraits(const std::vector<AbcTrait>& traits) {
    std::vector<Trait> out;
    for (const AbcTrait& t : traits)
        out.push_back({t, qname(t.name), t.typeName.empty() ? 0 : qname(t.typeName)});
    return out;
}

uint32_t Abc::addClass(const AbcClass& c) {
    Class k;
    k.c = c;
    // Names are interned when the class is added; a class without super class gets index 0.
    k.name = qname(c.name);
    k.super = c.superName.empty() ? 0 : qname(c.superName);
    k.itraits = internTraits(c.instanceTraits);
    k.ctraits = internTraits(c.classTraits);
    classes_.push_back(std::move(k));
    return uint32_t(classes_.size() - 1);
}

uint32_t Abc::addScript(uint32_t init, const std::vector<AbcTrait>& traits) {
    scripts_.push_back({init, internTraits(traits)});
    return uint32_t(scripts_.size() - 1);
}

// ---- writing ----

void Abc::writeTraits(BitWriter& w, const std::vector<Trait>& traits) const {
    // Each trait is written as name, kind byte, slot id, then either a type and a zero default for
    // slots and constants, or the method or class index for the other kinds.
    w.encodedU32(uint32_t(traits.size()));
    for (const Trait& t : traits) {
        w.encodedU32(t.name);
        w.u8(t.t.kind);
        w.encodedU32(t.t.slotId);
        if (t.t.kind == AbcTrait::Slot || t.t.kind == AbcTrait::Const) {
            w.encodedU32(t.type);
            w.encodedU32(0);                 // no default value
        } else {
            w.encodedU32(t.t.index);
        }
    }
}

// Sections follow the fixed order: version, int, uint, double, string, namespace, namespace-set
// and multiname pools, then methods, metadata, instances, classes, scripts, bodies.
Bytes Abc::bytes() const {
    BitWriter w;
    w.u16(16);                               // minor version
    w.u16(46);                               // major version
    writeCount(w, ints_.size());
    // Negative ints go out as their 32-bit two's-complement pattern through the same
    // variable-length encoding.
    for (int32_t v : ints_) w.encodedU32(uint32_t(v));
    writeCount(w, uints_.size());
    for (uint32_t v : uints_) w.encodedU32(v);
    writeCount(w, doubles_.size());
    for (double v : doubles_) writeDouble(w, v);
    writeCount(w, strings_.size());
    for (const std::string& s : strings_) {
        // The length prefix is the byte count of the string.
        w.encodedU32(uint32_t(s.size()));
        w.bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    writeCount(w, namespaces_.size());
    for (uint32_t name : namespaces_) {
        w.u8(0x16);                          // package namespace
        w.encodedU32(name);
    }
    w.encodedU32(0);                         // no namespace sets
    writeCount(w, qnames_.size());
    for (const auto& q : qnames_) {
        w.u8(0x07);                          // QName
        w.encodedU32(q.first);
        w.encodedU32(q.second);
    }

    // Counts from here on are plain sizes; only pools add an implicit entry.
    w.encodedU32(uint32_t(methods_.size()));
    for (const Method& m : methods_) {
        w.encodedU32(m.m.params);
        w.encodedU32(0);                     // return type: any
        // Every parameter type is 0 as well, so all parameters are untyped.
        for (uint32_t i = 0; i < m.m.params; ++i) w.encodedU32(0);
        w.encodedU32(m.name);
        // Bits 0x08 and 0x80 are cleared so the flags never announce optional values or parameter
        // names, neither of which is written.
        w.u8(m.m.flags & uint8_t(~0x88));    // no optional values, no names
    }
    w.encodedU32(0);                         // no metadata

    w.encodedU32(uint32_t(classes_.size()));
    // All instance records come before all class records, in the same order, so one class index
    // names a position in both lists.
    for (const Class& k : classes_) {
        w.encodedU32(k.name);
        w.encodedU32(k.super);
        // 0x08 is cleared because no protected namespace index follows.
        w.u8(k.c.flags & uint8_t(~0x08));    // no protected namespace
        w.encodedU32(0);                     // no interfaces
        w.encodedU32(k.c.iinit);
        writeTraits(w, k.itraits);
    }
    for (const Class& k : classes_) {
        w.encodedU32(k.c.cinit);
        writeTraits(w, k.ctraits);
    }
    w.encodedU32(uint32_t(scripts_.size()));
    for (const auto& s : scripts_) {
        w.encodedU32(s.first);
        writeTraits(w, s.second);
    }
    w.encodedU32(uint32_t(bodies_.size()));
    for (const Body& b : bodies_) {
        // body() range-checked b.method, so this lookup stays in bounds.
        const AbcMethod& m = methods_[b.method].m;
        w.encodedU32(b.method);
        w.encodedU32(m.maxStack);
        // Example: params 2 and localCount 0 give 3 (receiver plus parameters); if the code used
        // register 5, localsUsed is 6 and replaces it.
        uint32_t locals = m.localCount ? m.localCount : m.params + 1;
        if (locals < b.localsUsed) locals = b.localsUsed;
        w.encodedU32(locals);
        w.encodedU32(m.initScopeDepth);
        w.encodedU32(m.maxScopeDepth);
        w.encodedU32(uint32_t(b.code.size()));
        w.bytes(b.code);
        w.encodedU32(0);                     // no exceptions
        w.encodedU32(0);                     // no traits
    }
    return w.take();
}

// Layout: a 32-bit flags word, the name as BitWriter::string writes it, then the block bytes
// unchanged.
Bytes doAbcBody(const std::string& name, const Bytes& block, uint32_t flags) {
    BitWriter w;
    w.u32(flags);
    w.string(name);
    w.bytes(block);
    return w.take();
}

} // namespace swfbuild
