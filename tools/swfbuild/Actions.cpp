/*
 * Assembles ActionScript 1/2 byte code from chained builder calls into a list of items: finished
 * records as bytes, labels, and branches whose offsets wait for label positions. Each typed helper
 * serialises its payload with a BitWriter and hands it to record, which adds the code and length
 * header. Labels and label branches are resolved only when bytes() runs. Errors from any step go
 * into one shared error string that keeps the first message, and ok() and error() assemble the
 * code first so that label errors are included. Function and with bodies are assembled on their
 * own and their bytes spliced in raw.
 */
#include "swfbuild/Actions.h"

#include <map>

namespace swfbuild {

namespace Push {
PushValue undefined() { return PushValue(); }
PushValue null() { return PushValue(nullptr); }
// The register number travels in integer and is written as one byte by writePushValue.
PushValue reg(uint8_t n) {
    PushValue v;
    v.type = PushValue::Type::Register;
    v.integer = n;
    return v;
}
// Picks the shorter encoding when the index fits a byte: index 10 becomes Constant8 (one byte),
// index 300 stays Constant16 (two bytes).
PushValue constant(uint16_t index) {
    PushValue v = constant16(index);
    if (index < 256) v.type = PushValue::Type::Constant8;
    return v;
}
PushValue constant16(uint16_t index) {
    PushValue v;
    v.type = PushValue::Type::Constant16;
    v.integer = index;
    return v;
}
PushValue f32(float v) { return PushValue(v); }
PushValue f64(double v) { return PushValue(v); }
PushValue i32(int32_t v) { return PushValue(static_cast<int>(v)); }
} // namespace Push

// Only the first error is kept, so a later message cannot hide the cause. It is const because
// bytes() is const and reports through the mutable error_.
void Actions::fail(const std::string& msg) const {
    if (error_.empty()) error_ = msg;
}

// Builds one record as code, then for codes 0x80 and up a little-endian u16 length and the
// payload. For example, Push with 3 payload bytes gives 96 03 00 followed by the payload. An
// oversized payload is still written, with its length truncated to 16 bits.
Actions& Actions::record(uint8_t code, const Bytes& payload) {
    Item it;
    it.data.push_back(code);
    // Codes below 0x80 are a single byte with no length field, so any payload given with them is
    // dropped and reported.
    if (code >= 0x80) {
        if (payload.size() > 0xFFFF) fail("action payload longer than 65535 bytes");
        uint16_t n = static_cast<uint16_t>(payload.size());
        it.data.push_back(static_cast<uint8_t>(n));
        it.data.push_back(static_cast<uint8_t>(n >> 8));
        it.data.insert(it.data.end(), payload.begin(), payload.end());
    } else if (!payload.empty()) {
        fail("action codes below 0x80 take no payload");
    }
    items_.push_back(std::move(it));
    return *this;
}

Actions& Actions::op(Op code) { return record(static_cast<uint8_t>(code), {}); }
Actions& Actions::emit(uint8_t code) { return record(code, {}); }
Actions& Actions::emit(uint8_t code, const Bytes& payload) { return record(code, payload); }

// Stored as a plain Bytes item, so bytes() copies it unchanged and counts its size when placing
// labels.
Actions& Actions::raw(const Bytes& bytes) {
    Item it;
    it.data = bytes;
    items_.push_back(std::move(it));
    return *this;
}

// Writes the type byte and then the value in the width that type needs: Constant8, Register and
// Boolean take one byte, Constant16 two, Integer four, and Null and Undefined carry no value.
static void writePushValue(BitWriter& w, const PushValue& v) {
    using T = PushValue::Type;
    w.u8(static_cast<uint8_t>(v.type));
    switch (v.type) {
    case T::String: w.string(v.text); break;
    case T::Float: w.f32(static_cast<float>(v.number)); break;
    case T::Null:
    case T::Undefined: break;
    case T::Register:
    case T::Boolean:
    case T::Constant8: w.u8(static_cast<uint8_t>(v.integer)); break;
    case T::Double: w.swfDouble(v.number); break;
    case T::Integer: w.u32(static_cast<uint32_t>(v.integer)); break;
    case T::Constant16: w.u16(static_cast<uint16_t>(v.integer)); break;
    }
}

Actions& Actions::push(std::initializer_list<PushValue> values) {
    return push(std::vector<PushValue>(values));
}

Actions& Actions::push(const PushValue& value) { return push({value}); }

// Every value goes into a single Push record, so the total encoded size must stay within the
// 65535-byte payload limit that record checks.
Actions& Actions::push(const std::vector<PushValue>& values) {
    BitWriter w;
    for (const PushValue& v : values) writePushValue(w, v);
    return record(static_cast<uint8_t>(Op::Push), w.take());
}

Actions& Actions::constantPool(const std::vector<std::string>& texts) {
    BitWriter w;
    if (texts.size() > 0xFFFF) fail("constant pool with more than 65535 entries");
    w.u16(static_cast<uint16_t>(texts.size()));
    for (const std::string& t : texts) w.string(t);
    return record(static_cast<uint8_t>(Op::ConstantPool), w.take());
}

// A label takes no bytes; it only marks the position of the next item for the branches that name
// it.
Actions& Actions::label(const std::string& name) {
    Item it;
    it.kind = Item::Kind::Label;
    it.name = name;
    items_.push_back(std::move(it));
    return *this;
}

Actions& Actions::jump(const std::string& target) {
    Item it;
    it.kind = Item::Kind::Branch;
    it.name = target;
    it.code = static_cast<uint8_t>(Op::Jump);
    items_.push_back(std::move(it));
    return *this;
}

// Reuses jump to build the branch item, then swaps its code from Jump to If.
Actions& Actions::branchIfTrue(const std::string& target) {
    jump(target);
    items_.back().code = static_cast<uint8_t>(Op::If);
    return *this;
}

// Little-endian two's-complement bytes, for example -15 gives F1 FF.
static Bytes s16Bytes(int16_t v) {
    uint16_t u = static_cast<uint16_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
}

Actions& Actions::jumpBy(int16_t offset) { return record(static_cast<uint8_t>(Op::Jump), s16Bytes(offset)); }
Actions& Actions::branchIfTrueBy(int16_t offset) { return record(static_cast<uint8_t>(Op::If), s16Bytes(offset)); }

Actions& Actions::gotoFrame(uint16_t frame) {
    return record(static_cast<uint8_t>(Op::GotoFrame), s16Bytes(static_cast<int16_t>(frame)));
}

static Bytes textBytes(std::initializer_list<std::string> texts) {
    BitWriter w;
    for (const std::string& t : texts) w.string(t);
    return w.take();
}

Actions& Actions::gotoLabel(const std::string& label) {
    return record(static_cast<uint8_t>(Op::GotoLabel), textBytes({label}));
}

Actions& Actions::gotoFrame2(bool play, std::optional<uint16_t> sceneBias) {
    BitWriter w;
    // Bit 1 marks that a scene bias follows and bit 0 asks to play after going to the frame.
    w.u8(static_cast<uint8_t>((sceneBias ? 2 : 0) | (play ? 1 : 0)));
    if (sceneBias) w.u16(*sceneBias);
    return record(static_cast<uint8_t>(Op::GotoFrame2), w.take());
}

Actions& Actions::getUrl(const std::string& url, const std::string& target) {
    return record(static_cast<uint8_t>(Op::GetURL), textBytes({url, target}));
}

Actions& Actions::getUrl2(uint8_t flags) { return record(static_cast<uint8_t>(Op::GetURL2), {flags}); }

Actions& Actions::setTarget(const std::string& target) {
    return record(static_cast<uint8_t>(Op::SetTarget), textBytes({target}));
}

Actions& Actions::storeRegister(uint8_t reg) { return record(static_cast<uint8_t>(Op::StoreRegister), {reg}); }

Actions& Actions::waitForFrame(uint16_t frame, uint8_t skipCount) {
    Bytes b = s16Bytes(static_cast<int16_t>(frame));
    b.push_back(skipCount);
    return record(static_cast<uint8_t>(Op::WaitForFrame), b);
}

Actions& Actions::waitForFrame2(uint8_t skipCount) {
    return record(static_cast<uint8_t>(Op::WaitForFrame2), {skipCount});
}

// The With record holds only the body size; the body itself follows as raw bytes, assembled
// without an end action and with its own labels.
Actions& Actions::with(const Actions& body) {
    Bytes code = body.bytes(false);
    if (!body.ok()) fail(body.error());
    if (code.size() > 0xFFFF) fail("with block longer than 65535 bytes");
    record(static_cast<uint8_t>(Op::With), s16Bytes(static_cast<int16_t>(code.size())));
    return raw(code);
}

Actions& Actions::trace(const std::string& text) {
    push(text);
    return op(Op::Trace);
}

// The record ends with the u16 body size and the body bytes come directly after it, so the size
// counts only the body.
Actions& Actions::defineFunction(const std::string& name, const std::vector<std::string>& params,
                                 const Actions& body) {
    Bytes code = body.bytes(false);
    if (!body.ok()) fail(body.error());
    if (code.size() > 0xFFFF) fail("function body longer than 65535 bytes");
    BitWriter w;
    w.string(name);
    w.u16(static_cast<uint16_t>(params.size()));
    for (const std::string& p : params) w.string(p);
    w.u16(static_cast<uint16_t>(code.size()));
    record(static_cast<uint8_t>(Op::DefineFunction), w.take());
    return raw(code);
}

// Each parameter is written as its register byte and then its name, after the register count and
// flag word.
Actions& Actions::defineFunction2(const std::string& name, uint8_t registerCount, uint16_t flags,
                                  const std::vector<RegisterParam>& params, const Actions& body) {
    Bytes code = body.bytes(false);
    if (!body.ok()) fail(body.error());
    if (code.size() > 0xFFFF) fail("function body longer than 65535 bytes");
    BitWriter w;
    w.string(name);
    w.u16(static_cast<uint16_t>(params.size()));
    w.u8(registerCount);
    w.u16(flags);
    for (const RegisterParam& p : params) {
        w.u8(p.reg);
        w.string(p.name);
    }
    w.u16(static_cast<uint16_t>(code.size()));
    record(static_cast<uint8_t>(Op::DefineFunction2), w.take());
    return raw(code);
}

// Two passes: positions of every item (branches are always 5 bytes), then
// the code with each branch offset measured from the end of its record.
Bytes Actions::bytes(bool withEnd) const {
    // First pass: maps each label to its byte position, counting every branch as 5 bytes (code,
    // u16 length 2, s16 offset).
    std::map<std::string, size_t> labels;
    size_t pos = 0;
    for (const Item& it : items_) {
        if (it.kind == Item::Kind::Label) {
            if (!labels.emplace(it.name, pos).second) fail("label defined twice: " + it.name);
        }
        pos += it.kind == Item::Kind::Branch ? 5 : it.data.size();
    }
    Bytes out;
    for (const Item& it : items_) {
        if (it.kind == Item::Kind::Bytes) {
            out.insert(out.end(), it.data.begin(), it.data.end());
        } else if (it.kind == Item::Kind::Branch) {
            // Second pass: a branch whose record starts at byte 10 and targets a label at 0 gets
            // offset 0 - (10 + 5) = -15. Unknown or out-of-range targets are reported and the
            // offset written is 0 or truncated.
            int64_t offset = 0;
            auto found = labels.find(it.name);
            if (found == labels.end()) fail("unknown label: " + it.name);
            else offset = int64_t(found->second) - int64_t(out.size() + 5);
            if (offset < -32768 || offset > 32767) fail("branch too far: " + it.name);
            Bytes off = s16Bytes(static_cast<int16_t>(offset));
            out.insert(out.end(), {it.code, 2, 0, off[0], off[1]});
        }
    }
    if (withEnd) out.push_back(0);
    return out;
}

// Assembles the code only to collect label errors into error_; the bytes are thrown away.
bool Actions::ok() const {
    bytes();
    return error_.empty();
}

std::string Actions::error() const {
    bytes();
    return error_;
}

} // namespace swfbuild
