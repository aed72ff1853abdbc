// swfbuild — an assembler for ABC blocks (ActionScript 3 byte code, the
// body of a DoABC tag): constant pools, methods with their bodies, classes
// with traits, scripts.
//
//   Abc abc;
//   AbcCode ctor(abc);
//   ctor.getLocal(0).pushScope().getLocal(0).constructSuper(0)
//       .findPropStrict("trace").pushString("made").callPropVoid("trace", 1)
//       .returnVoid();
//   uint32_t init = abc.method({}, ctor);            // a method with its body
//   uint32_t cinit = abc.method({}, AbcCode(abc).returnVoid());
//   AbcClass c;
//   c.name = "Main";
//   c.superName = "flash.display.MovieClip";          // package.Name
//   c.iinit = init;
//   c.cinit = cinit;
//   uint32_t cls = abc.addClass(c);
//   abc.addScript(scriptInit, {AbcTrait::classSlot("Main", cls)});
//   Bytes block = abc.bytes();
//
// Names: "a.b.Name" is the class Name in the package namespace a.b; a
// name without dots is in the unnamed package. Pool entries are shared:
// asking twice for the same string, number or name gives the same index.
// Branch targets are labels within one AbcCode; offsets are counted from
// the end of the branch instruction as the format defines them.
#pragma once

#include "swfbuild/Bits.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace swfbuild {

class Abc;

// Instruction codes of the ABC byte code used by the named helpers.
enum class AbcOp : uint8_t {
    Label = 0x09, IfNlt = 0x0C, Jump = 0x10, IfTrue = 0x11, IfFalse = 0x12, IfEq = 0x13,
    IfNe = 0x14, PopScope = 0x1D, PushNull = 0x20, PushUndefined = 0x21, PushByte = 0x24,
    PushShort = 0x25, PushTrue = 0x26, PushFalse = 0x27, Pop = 0x29, Dup = 0x2A,
    PushString = 0x2C, PushInt = 0x2D, PushUint = 0x2E, PushDouble = 0x2F, PushScope = 0x30,
    CallProperty = 0x46, ReturnVoid = 0x47, ReturnValue = 0x48, ConstructSuper = 0x49,
    ConstructProp = 0x4A, CallPropVoid = 0x4F, NewArray = 0x56, NewClass = 0x58,
    FindPropStrict = 0x5D, FindProperty = 0x5E, GetLex = 0x60, SetProperty = 0x61,
    GetLocal = 0x62, SetLocal = 0x63, GetScopeObject = 0x65, GetProperty = 0x66,
    InitProperty = 0x68, ConvertI = 0x73, Coerce = 0x80, CoerceS = 0x85, Not = 0x96,
    Add = 0xA0, Subtract = 0xA1, Multiply = 0xA2, Equals = 0xAB, LessThan = 0xAD,
    IncLocalI = 0xC2, GetLocal0 = 0xD0, SetLocal0 = 0xD4,
};

class AbcCode {
public:
    explicit AbcCode(Abc& abc) : abc_(&abc) {}

    // Raw pieces: an opcode alone, or followed by operands.
    AbcCode& op(uint8_t code);
    AbcCode& op(AbcOp code) { return op(static_cast<uint8_t>(code)); }
    AbcCode& u8(uint8_t v);
    AbcCode& u30(uint32_t v);
    AbcCode& raw(const Bytes& bytes);

    // Branches to labels of this code (s24 offsets resolved by bytes()).
    AbcCode& label(const std::string& name);
    AbcCode& branch(AbcOp code, const std::string& target);
    AbcCode& jump(const std::string& t) { return branch(AbcOp::Jump, t); }
    AbcCode& ifTrue(const std::string& t) { return branch(AbcOp::IfTrue, t); }
    AbcCode& ifFalse(const std::string& t) { return branch(AbcOp::IfFalse, t); }
    AbcCode& ifNe(const std::string& t) { return branch(AbcOp::IfNe, t); }

    // Values.
    AbcCode& pushNull() { return op(AbcOp::PushNull); }
    AbcCode& pushTrue() { return op(AbcOp::PushTrue); }
    AbcCode& pushFalse() { return op(AbcOp::PushFalse); }
    AbcCode& pushByte(int8_t v) { return op(AbcOp::PushByte).u8(uint8_t(v)); }
    AbcCode& pushShort(int16_t v) { return op(AbcOp::PushShort).u30(uint16_t(v)); }
    AbcCode& pushInt(int32_t v);
    AbcCode& pushDouble(double v);
    AbcCode& pushString(const std::string& s);
    AbcCode& pop() { return op(AbcOp::Pop); }
    AbcCode& dup() { return op(AbcOp::Dup); }

    // Locals: the short forms for 0-3, otherwise the u30 form.
    AbcCode& getLocal(uint32_t n);
    AbcCode& setLocal(uint32_t n);
    AbcCode& incLocalI(uint32_t n) { useLocal(n); return op(AbcOp::IncLocalI).u30(n); }
    // One more than the highest local register the code names (through the
    // helpers and short forms): the body's local count is at least this.
    uint32_t localsUsed() const { return localsUsed_; }
    // Records a local named by raw code (op(GetLocal).u30(n), for one).
    AbcCode& usesLocal(uint32_t n) { useLocal(n); return *this; }

    // Scopes.
    AbcCode& pushScope() { return op(AbcOp::PushScope); }
    AbcCode& popScope() { return op(AbcOp::PopScope); }
    AbcCode& getScopeObject(uint8_t i) { return op(AbcOp::GetScopeObject).u8(i); }

    // Names (each operand is a multiname added to the pool).
    AbcCode& named(AbcOp code, const std::string& name);
    AbcCode& namedArgs(AbcOp code, const std::string& name, uint32_t args);
    AbcCode& findPropStrict(const std::string& n) { return named(AbcOp::FindPropStrict, n); }
    AbcCode& findProperty(const std::string& n) { return named(AbcOp::FindProperty, n); }
    AbcCode& getLex(const std::string& n) { return named(AbcOp::GetLex, n); }
    AbcCode& getProperty(const std::string& n) { return named(AbcOp::GetProperty, n); }
    AbcCode& setProperty(const std::string& n) { return named(AbcOp::SetProperty, n); }
    AbcCode& initProperty(const std::string& n) { return named(AbcOp::InitProperty, n); }
    AbcCode& coerce(const std::string& n) { return named(AbcOp::Coerce, n); }
    AbcCode& callProperty(const std::string& n, uint32_t a) { return namedArgs(AbcOp::CallProperty, n, a); }
    AbcCode& callPropVoid(const std::string& n, uint32_t a) { return namedArgs(AbcOp::CallPropVoid, n, a); }
    AbcCode& constructProp(const std::string& n, uint32_t a) { return namedArgs(AbcOp::ConstructProp, n, a); }
    AbcCode& constructSuper(uint32_t args) { return op(AbcOp::ConstructSuper).u30(args); }

    // Calls, objects, returns.
    AbcCode& newArray(uint32_t n) { return op(AbcOp::NewArray).u30(n); }
    AbcCode& newClass(uint32_t classIndex) { return op(AbcOp::NewClass).u30(classIndex); }
    AbcCode& returnVoid() { return op(AbcOp::ReturnVoid); }
    AbcCode& returnValue() { return op(AbcOp::ReturnValue); }

    Abc& abc() const { return *abc_; }
    // The assembled code; an unknown label is an error (kept by the Abc).
    Bytes bytes() const;

private:
    struct Item {
        Bytes data;              // plain bytes
        std::string label;       // a label here (data empty)
        std::string target;      // a branch: data holds the opcode
    };
    void useLocal(uint32_t n) { if (n + 1 > localsUsed_) localsUsed_ = n + 1; }
    Abc* abc_;
    std::vector<Item> items_;
    uint32_t localsUsed_ = 0;
};

struct AbcMethod {
    uint32_t params = 0;
    std::string name;
    uint8_t flags = 0;
    uint32_t localCount = 0;     // 0: params + 1, or what the code uses
    uint32_t maxStack = 16;
    uint32_t initScopeDepth = 0;
    uint32_t maxScopeDepth = 8;
};

struct AbcTrait {
    enum Kind : uint8_t { Slot = 0, Method = 1, Getter = 2, Setter = 3, Class = 4, Function = 5, Const = 6 };
    Kind kind = Slot;
    std::string name;
    uint32_t slotId = 0;         // slot id, or disp_id for methods
    uint32_t index = 0;          // method or class index
    std::string typeName;        // slots: "" for any

    static AbcTrait slot(const std::string& n) { return {Slot, n, 0, 0, {}}; }
    static AbcTrait method(const std::string& n, uint32_t m) { return {Method, n, 0, m, {}}; }
    static AbcTrait classSlot(const std::string& n, uint32_t c) { return {Class, n, 0, c, {}}; }
};

struct AbcClass {
    std::string name;
    std::string superName;       // "" for none
    uint8_t flags = 0x01;        // sealed
    uint32_t iinit = 0;
    uint32_t cinit = 0;
    std::vector<AbcTrait> instanceTraits;
    std::vector<AbcTrait> classTraits;
};

class Abc {
public:
    // Pools (entry 0 is implicit; each returns the entry's index).
    uint32_t intConst(int32_t v);
    uint32_t uintConst(uint32_t v);
    uint32_t doubleConst(double v);
    uint32_t string(const std::string& s);
    uint32_t packageNamespace(const std::string& name);
    uint32_t qname(const std::string& dottedName);   // "a.b.Name" or "Name"

    // A method signature; with code, its body too.
    uint32_t method(const AbcMethod& m);
    uint32_t method(const AbcMethod& m, const AbcCode& body);
    void     body(uint32_t method, const AbcCode& code);
    uint32_t addClass(const AbcClass& c);
    uint32_t addScript(uint32_t init, const std::vector<AbcTrait>& traits);

    uint32_t methodCount() const { return uint32_t(methods_.size()); }
    uint32_t classCount() const { return uint32_t(classes_.size()); }

    Bytes bytes() const;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(const std::string& msg) const { if (error_.empty()) error_ = msg; }

private:
    struct Body {
        uint32_t method;
        Bytes code;
        uint32_t localsUsed;
    };
    struct Trait {               // an AbcTrait with its names in the pools
        AbcTrait t;
        uint32_t name = 0, type = 0;
    };
    struct Class {
        uint32_t name = 0, super = 0;
        AbcClass c;
        std::vector<Trait> itraits, ctraits;
    };
    struct Method {
        AbcMethod m;
        uint32_t name = 0;
    };
    std::vector<Trait> internTraits(const std::vector<AbcTrait>& traits);
    void writeTraits(BitWriter& w, const std::vector<Trait>& traits) const;

    std::vector<int32_t> ints_;
    std::vector<uint32_t> uints_;
    std::vector<double> doubles_;
    std::vector<std::string> strings_;
    std::vector<uint32_t> namespaces_;                     // string index (kind 0x16)
    std::vector<std::pair<uint32_t, uint32_t>> qnames_;    // (ns, name)
    std::vector<Method> methods_;
    std::vector<Body> bodies_;
    std::vector<Class> classes_;
    std::vector<std::pair<uint32_t, std::vector<Trait>>> scripts_;
    std::map<std::string, uint32_t> stringIndex_;
    mutable std::string error_;
};

// The body of a DoABC tag: flags (1: lazy initialise), name, block.
Bytes doAbcBody(const std::string& name, const Bytes& block, uint32_t flags = 1);

} // namespace swfbuild
