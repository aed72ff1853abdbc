// swfbuild — a small assembler for ActionScript 1/2 byte code (the action
// records of DoAction, DoInitAction, button and clip actions).
//
//   Actions a;
//   a.constantPool({"counter"})
//    .push({Push::constant(0), 0}).op(Op::SetVariable)
//    .label("loop")
//    .push({Push::constant(0), Push::constant(0)}).op(Op::GetVariable)
//    .op(Op::Increment).op(Op::SetVariable)
//    .push({Push::constant(0)}).op(Op::GetVariable).push(10).op(Op::Less)
//    .branchIfTrue("loop")
//    .trace("done");
//   Bytes code = a.bytes();             // labels resolved, end action appended
//
// Records: codes below 0x80 are one byte; codes from 0x80 up carry a u16
// length and that many payload bytes. Jump/If offsets are relative to the
// end of the branch record. Errors (an unknown label, an oversized payload)
// are kept in error(); bytes() still returns code with offset 0 for them.
#pragma once

#include "swfbuild/Bits.h"

#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace swfbuild {

// Action codes by their usual names.
enum class Op : uint8_t {
    End = 0x00, NextFrame = 0x04, PrevFrame = 0x05, Play = 0x06, Stop = 0x07,
    ToggleQuality = 0x08, StopSounds = 0x09, Add = 0x0A, Subtract = 0x0B,
    Multiply = 0x0C, Divide = 0x0D, Equals = 0x0E, Less = 0x0F, And = 0x10,
    Or = 0x11, Not = 0x12, StringEquals = 0x13, StringLength = 0x14,
    StringExtract = 0x15, Pop = 0x17, ToInteger = 0x18, GetVariable = 0x1C,
    SetVariable = 0x1D, SetTarget2 = 0x20, StringAdd = 0x21, GetProperty = 0x22,
    SetProperty = 0x23, CloneSprite = 0x24, RemoveSprite = 0x25, Trace = 0x26,
    StartDrag = 0x27, EndDrag = 0x28, StringLess = 0x29, Throw = 0x2A,
    CastOp = 0x2B, ImplementsOp = 0x2C, FSCommand2 = 0x2D, RandomNumber = 0x30,
    MBStringLength = 0x31, CharToAscii = 0x32, AsciiToChar = 0x33, GetTime = 0x34,
    MBStringExtract = 0x35, MBCharToAscii = 0x36, MBAsciiToChar = 0x37,
    Delete = 0x3A, Delete2 = 0x3B, DefineLocal = 0x3C, CallFunction = 0x3D,
    Return = 0x3E, Modulo = 0x3F, NewObject = 0x40, DefineLocal2 = 0x41,
    InitArray = 0x42, InitObject = 0x43, TypeOf = 0x44, TargetPath = 0x45,
    Enumerate = 0x46, Add2 = 0x47, Less2 = 0x48, Equals2 = 0x49, ToNumber = 0x4A,
    ToString = 0x4B, PushDuplicate = 0x4C, StackSwap = 0x4D, GetMember = 0x4E,
    SetMember = 0x4F, Increment = 0x50, Decrement = 0x51, CallMethod = 0x52,
    NewMethod = 0x53, InstanceOf = 0x54, Enumerate2 = 0x55, BitAnd = 0x60,
    BitOr = 0x61, BitXor = 0x62, BitLShift = 0x63, BitRShift = 0x64,
    BitURShift = 0x65, StrictEquals = 0x66, Greater = 0x67, StringGreater = 0x68,
    Extends = 0x69,
    // Codes with payloads (use the typed helpers below or emit()).
    GotoFrame = 0x81, GetURL = 0x83, StoreRegister = 0x87, ConstantPool = 0x88,
    WaitForFrame = 0x8A, SetTarget = 0x8B, GotoLabel = 0x8C, WaitForFrame2 = 0x8D,
    DefineFunction2 = 0x8E, Try = 0x8F, With = 0x94, Push = 0x96, Jump = 0x99,
    GetURL2 = 0x9A, DefineFunction = 0x9B, If = 0x9D, Call = 0x9E, GotoFrame2 = 0x9F,
};

// One Push item. Implicit constructors pick the natural type: text, int
// (type 7), double (6), float (1), bool (5), nullptr (2).
struct PushValue {
    enum class Type : uint8_t {
        String = 0, Float = 1, Null = 2, Undefined = 3, Register = 4,
        Boolean = 5, Double = 6, Integer = 7, Constant8 = 8, Constant16 = 9,
    };
    Type type = Type::Undefined;
    std::string text;
    double number = 0;       // Float, Double
    int64_t integer = 0;     // Integer, Register, Boolean, constants

    PushValue() = default;
    PushValue(const char* s) : type(Type::String), text(s) {}
    PushValue(std::string s) : type(Type::String), text(std::move(s)) {}
    PushValue(int v) : type(Type::Integer), integer(v) {}
    PushValue(double v) : type(Type::Double), number(v) {}
    PushValue(float v) : type(Type::Float), number(v) {}
    PushValue(bool v) : type(Type::Boolean), integer(v ? 1 : 0) {}
    PushValue(std::nullptr_t) : type(Type::Null) {}
};

// Explicit makers for the types without a natural C++ literal.
namespace Push {
PushValue undefined();
PushValue null();
PushValue reg(uint8_t n);
PushValue constant(uint16_t index);     // 8-bit form below 256, else 16-bit
PushValue constant16(uint16_t index);   // always the 16-bit form
PushValue f32(float v);
PushValue f64(double v);
PushValue i32(int32_t v);
} // namespace Push

// DefineFunction2 flag word (as the u16 of the record).
enum FunctionFlags : uint16_t {
    PreloadThis = 0x0001, SuppressThis = 0x0002, PreloadArguments = 0x0004,
    SuppressArguments = 0x0008, PreloadSuper = 0x0010, SuppressSuper = 0x0020,
    PreloadRoot = 0x0040, PreloadParent = 0x0080, PreloadGlobal = 0x0100,
};

struct RegisterParam {
    uint8_t reg = 0;         // 0: not kept in a register
    std::string name;
};

class Actions {
public:
    // Generic records: a one-byte action, or any code with a payload.
    Actions& op(Op code);
    Actions& emit(uint8_t code);
    Actions& emit(uint8_t code, const Bytes& payload);
    // Raw bytes copied as they are (for deliberately malformed code).
    Actions& raw(const Bytes& bytes);

    Actions& push(std::initializer_list<PushValue> values);
    Actions& push(const PushValue& value);
    Actions& push(const std::vector<PushValue>& values);
    Actions& constantPool(const std::vector<std::string>& texts);

    // Jumps and branches to a label defined anywhere in this block.
    Actions& label(const std::string& name);
    Actions& jump(const std::string& label);
    Actions& branchIfTrue(const std::string& label);    // ActionIf
    // Branch records with a literal offset (relative to the record's end).
    Actions& jumpBy(int16_t offset);
    Actions& branchIfTrueBy(int16_t offset);

    Actions& gotoFrame(uint16_t frame);                 // 0-based
    Actions& gotoLabel(const std::string& label);
    Actions& gotoFrame2(bool play, std::optional<uint16_t> sceneBias = std::nullopt);
    Actions& getUrl(const std::string& url, const std::string& target);
    Actions& getUrl2(uint8_t flags);
    Actions& setTarget(const std::string& target);
    Actions& storeRegister(uint8_t reg);
    Actions& waitForFrame(uint16_t frame, uint8_t skipCount);
    Actions& waitForFrame2(uint8_t skipCount);
    Actions& with(const Actions& body);                 // pops the scope object
    Actions& trace(const std::string& text);            // push text, Trace

    // Functions: the body is assembled on its own (its labels are local to
    // it) and placed right after the definition record; no end action.
    Actions& defineFunction(const std::string& name, const std::vector<std::string>& params,
                            const Actions& body);
    Actions& defineFunction2(const std::string& name, uint8_t registerCount, uint16_t flags,
                             const std::vector<RegisterParam>& params, const Actions& body);

    // The assembled code. withEnd appends the end action (0x00).
    Bytes bytes(bool withEnd = true) const;
    bool ok() const;
    std::string error() const;

private:
    struct Item {
        enum class Kind { Bytes, Label, Branch } kind = Kind::Bytes;
        Bytes data;          // Bytes: the record; Branch: unused
        std::string name;    // Label / Branch target
        uint8_t code = 0;    // Branch: Jump or If
    };
    Actions& record(uint8_t code, const Bytes& payload);
    void fail(const std::string& msg) const;

    std::vector<Item> items_;
    mutable std::string error_;
};

} // namespace swfbuild
