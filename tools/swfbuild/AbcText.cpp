/*
 * Assembles an ABC block from line-oriented text: each line() call gets one tokenised line and
 * either opens a method, class or script part, adds to the open part, or ends the whole text. A
 * method part feeds instructions into a fresh AbcCode, while class and script parts collect
 * traits; a lone 'end' closes the part through closePart(), which hands it to the Abc and records
 * its index by name. Methods and classes can only be referred to after their part has closed,
 * because lookups go through methods_ and classes_. A failing step returns false with the first
 * message kept in the caller's error string, and bytes() serialises the finished Abc.
 */
#include "swfbuild/AbcText.h"

namespace swfbuild {
namespace {

// How an instruction's operand is read: its token count, its range and the AbcCode call that
// encodes it.
enum class Operand { None, U8, U30, Short, Int, Double, String, Name, NameArgs, Class, Branch };

struct OpInfo {
    uint8_t code;
    Operand operand;
};

// Built once on first use; maps each mnemonic to its opcode and operand kind. Opcodes not listed
// can still be written with 'byte'.
const std::map<std::string, OpInfo>& opTable() {
    static const std::map<std::string, OpInfo> table = {
        {"nop", {0x02, Operand::None}}, {"throw", {0x03, Operand::None}},
        {"label", {0x09, Operand::None}}, {"ifnlt", {0x0C, Operand::Branch}},
        {"ifnle", {0x0D, Operand::Branch}}, {"ifngt", {0x0E, Operand::Branch}},
        {"ifnge", {0x0F, Operand::Branch}}, {"jump", {0x10, Operand::Branch}},
        {"iftrue", {0x11, Operand::Branch}}, {"iffalse", {0x12, Operand::Branch}},
        {"ifeq", {0x13, Operand::Branch}}, {"ifne", {0x14, Operand::Branch}},
        {"iflt", {0x15, Operand::Branch}}, {"ifle", {0x16, Operand::Branch}},
        {"ifgt", {0x17, Operand::Branch}}, {"ifge", {0x18, Operand::Branch}},
        {"pushwith", {0x1C, Operand::None}}, {"popscope", {0x1D, Operand::None}},
        {"pushnull", {0x20, Operand::None}}, {"pushundefined", {0x21, Operand::None}},
        {"pushbyte", {0x24, Operand::U8}}, {"pushshort", {0x25, Operand::Short}},
        {"pushtrue", {0x26, Operand::None}}, {"pushfalse", {0x27, Operand::None}},
        {"pushnan", {0x28, Operand::None}}, {"pop", {0x29, Operand::None}},
        {"dup", {0x2A, Operand::None}}, {"swap", {0x2B, Operand::None}},
        {"pushstring", {0x2C, Operand::String}}, {"pushint", {0x2D, Operand::Int}},
        {"pushdouble", {0x2F, Operand::Double}}, {"pushscope", {0x30, Operand::None}},
        {"callproperty", {0x46, Operand::NameArgs}}, {"returnvoid", {0x47, Operand::None}},
        {"returnvalue", {0x48, Operand::None}}, {"constructsuper", {0x49, Operand::U30}},
        {"constructprop", {0x4A, Operand::NameArgs}}, {"callpropvoid", {0x4F, Operand::NameArgs}},
        {"newobject", {0x55, Operand::U30}}, {"newarray", {0x56, Operand::U30}},
        {"newclass", {0x58, Operand::Class}}, {"findpropstrict", {0x5D, Operand::Name}},
        {"findproperty", {0x5E, Operand::Name}}, {"getlex", {0x60, Operand::Name}},
        {"setproperty", {0x61, Operand::Name}}, {"getlocal", {0x62, Operand::U30}},
        {"setlocal", {0x63, Operand::U30}}, {"getglobalscope", {0x64, Operand::None}},
        {"getscopeobject", {0x65, Operand::U8}}, {"getproperty", {0x66, Operand::Name}},
        {"initproperty", {0x68, Operand::Name}}, {"convert_s", {0x70, Operand::None}},
        {"convert_i", {0x73, Operand::None}}, {"convert_u", {0x74, Operand::None}},
        {"convert_d", {0x75, Operand::None}}, {"convert_b", {0x76, Operand::None}},
        {"coerce", {0x80, Operand::Name}}, {"coerce_a", {0x82, Operand::None}},
        {"coerce_s", {0x85, Operand::None}}, {"negate", {0x90, Operand::None}},
        {"increment", {0x91, Operand::None}}, {"decrement", {0x93, Operand::None}},
        {"typeof", {0x95, Operand::None}}, {"not", {0x96, Operand::None}},
        {"add", {0xA0, Operand::None}}, {"subtract", {0xA1, Operand::None}},
        {"multiply", {0xA2, Operand::None}}, {"divide", {0xA3, Operand::None}},
        {"modulo", {0xA4, Operand::None}}, {"equals", {0xAB, Operand::None}},
        {"strictequals", {0xAC, Operand::None}}, {"lessthan", {0xAD, Operand::None}},
        {"lessequals", {0xAE, Operand::None}}, {"greaterthan", {0xAF, Operand::None}},
        {"greaterequals", {0xB0, Operand::None}}, {"inclocal_i", {0xC2, Operand::U30}},
        {"getlocal_0", {0xD0, Operand::None}}, {"getlocal_1", {0xD1, Operand::None}},
        {"getlocal_2", {0xD2, Operand::None}}, {"getlocal_3", {0xD3, Operand::None}},
        {"setlocal_0", {0xD4, Operand::None}}, {"setlocal_1", {0xD5, Operand::None}},
        {"setlocal_2", {0xD6, Operand::None}}, {"setlocal_3", {0xD7, Operand::None}},
    };
    return table;
}

// Keeps only the first message and always returns false, so callers can write 'return fail(...)'.
bool fail(std::string& error, const std::string& msg) {
    if (error.empty()) error = msg;
    return false;
}

// Reads "key VALUE" options of a part's first line; false on an unknown word.
std::optional<int64_t> intAt(const Tokens& t, size_t i, int64_t lo, int64_t hi) {
    // Returns the token at i parsed by integer() when it lies within lo..hi inclusive; a missing
    // token, a non-integer or an out-of-range value gives nullopt.
    if (i >= t.size()) return std::nullopt;
    auto v = integer(t[i]);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

} // namespace

// A method enters methods_ only when its part closes, so it cannot be named before its 'end' line.
std::optional<uint32_t> AbcText::methodId(const std::string& name, std::string& error) {
    auto it = methods_.find(name);
    if (it == methods_.end()) {
        fail(error, "unknown method '" + name + "' (define it before use)");
        return std::nullopt;
    }
    return it->second;
}

// Methods the text leaves out: an empty class or script initialiser, or a
// constructor that only calls its super class's.
uint32_t AbcText::defaultMethod(bool constructor) {
    // Each call adds a new method, so default initialisers are not shared between classes or
    // scripts.
    AbcCode code(abc_);
    // The constructor pushes 'this' as a scope and calls the super constructor with no arguments;
    // it uses local 0, so its local count is 1.
    if (constructor) code.getLocal(0).pushScope().getLocal(0).constructSuper(0);
    code.returnVoid();
    return abc_.method({}, code);
}

bool AbcText::line(const Tokens& t, std::string& error) {
    // Requires at least one token in t.
    const std::string& cmd = t[0].text;
    // Inside a method every line except a lone 'end' is an instruction, so 'end' with extra words
    // fails as an unknown instruction.
    if (part_ == Part::Method) {
        if (cmd == "end" && t.size() == 1) return closePart();
        return instruction(t, error);
    }
    // Class and script parts share one trait list, traits_, cleared when either opens.
    if (part_ == Part::Class || part_ == Part::Script) {
        if (cmd == "end" && t.size() == 1) return closePart();
        return trait(t, traits_, error);
    }
    // A top-level 'end' marks the whole text finished; it closes no part.
    if (cmd == "end") {
        if (t.size() != 1) return fail(error, "unexpected words after 'end'");
        done_ = true;
        return true;
    }
    if (cmd == "method") {
        if (t.size() < 2) return fail(error, "method needs a name");
        methodName_ = t[1].text;
        // Only closed methods are in methods_, so this check sees earlier definitions.
        if (methods_.count(methodName_)) return fail(error, "method '" + methodName_ + "' defined twice");
        method_ = AbcMethod();
        // Options come in key/value pairs, e.g. 'method m params 2 stack 4'; a missing value or
        // one above 65535 fails in intAt. The value is checked before the key, so a bad value
        // under an unknown key is reported as 'bad method option'.
        for (size_t i = 2; i < t.size(); i += 2) {
            auto v = intAt(t, i + 1, 0, 0xFFFF);
            if (!v) return fail(error, "bad method option '" + t[i].text + "'");
            if (t[i].text == "params") method_.params = uint32_t(*v);
            else if (t[i].text == "locals") method_.localCount = uint32_t(*v);
            else if (t[i].text == "stack") method_.maxStack = uint32_t(*v);
            else return fail(error, "unknown method option '" + t[i].text + "'");
        }
        // A fresh AbcCode per method keeps labels and localsUsed from carrying over between
        // methods.
        code_ = std::make_unique<AbcCode>(abc_);
        part_ = Part::Method;
        return true;
    }
    if (cmd == "class") {
        if (t.size() < 2) return fail(error, "class needs a name");
        class_ = AbcClass();
        class_.name = t[1].text;
        bool hasInit = false, hasCinit = false;
        // Pairs are 'extends NAME', 'init METHOD' and 'cinit METHOD'; a repeated key overwrites
        // the earlier value.
        for (size_t i = 2; i < t.size(); i += 2) {
            if (i + 1 >= t.size()) return fail(error, "missing value after '" + t[i].text + "'");
            const std::string& key = t[i].text;
            if (key == "extends") {
                class_.superName = t[i + 1].text;
            } else if (key == "init" || key == "cinit") {
                auto m = methodId(t[i + 1].text, error);
                if (!m) return false;
                (key == "init" ? class_.iinit : class_.cinit) = *m;
                (key == "init" ? hasInit : hasCinit) = true;
            } else {
                return fail(error, "unknown class option '" + key + "'");
            }
        }
        // Missing initialisers are created now, so they get method indices before the class itself
        // is added.
        if (!hasInit) class_.iinit = defaultMethod(true);
        if (!hasCinit) class_.cinit = defaultMethod(false);
        // Trait lines that follow fill traits_ until the part's 'end'.
        traits_.clear();
        part_ = Part::Class;
        return true;
    }
    if (cmd == "script") {
        // Example: 'script' alone gets an empty initialiser; 'script main' uses the closed method
        // main.
        if (t.size() > 2) return fail(error, "script takes one method name");
        if (t.size() == 2) {
            auto m = methodId(t[1].text, error);
            if (!m) return false;
            scriptInit_ = *m;
        } else {
            scriptInit_ = defaultMethod(false);
        }
        traits_.clear();
        part_ = Part::Script;
        return true;
    }
    return fail(error, "unknown ABC command '" + cmd + "'");
}

bool AbcText::closePart() {
    if (part_ == Part::Method) {
        AbcMethod m = method_;
        m.name = methodName_;
        // Registering the index under its name is what lets later class, script and trait lines
        // use this method.
        methods_[methodName_] = abc_.method(m, *code_);
        // With code_ released, instructions can only arrive while part_ is Method again.
        code_.reset();
    } else if (part_ == Part::Class) {
        // Instance traits come from traits_; static ones were already pushed into
        // class_.classTraits by trait().
        class_.instanceTraits = traits_;
        // A second class with the same name replaces the map entry, so later lookups get the newer
        // index.
        classes_[class_.name] = abc_.addClass(class_);
    } else if (part_ == Part::Script) {
        abc_.addScript(scriptInit_, traits_);
    }
    // Back at top level, so the next line is read as a command.
    part_ = Part::None;
    return true;
}

// Traits: "method NAME METHOD", "slot NAME [TYPE]", "class NAME" (a class
// defined above), "static method NAME METHOD" inside a class.
bool AbcText::trait(const Tokens& t, std::vector<AbcTrait>& out, std::string& error) {
    // i skips a leading 'static', so the kind is t[i] and the name t[i+1].
    size_t i = 0;
    bool isStatic = t[0].text == "static";
    if (isStatic) {
        if (part_ != Part::Class) return fail(error, "'static' only inside a class");
        ++i;
    }
    if (i >= t.size()) return fail(error, "missing trait");
    const std::string& kind = t[i].text;
    if (i + 1 >= t.size()) return fail(error, "trait needs a name");
    AbcTrait trait;
    trait.name = t[i + 1].text;
    // Example: 'getter size sizeMethod' makes a Getter trait whose index is sizeMethod's method
    // index.
    if (kind == "method" || kind == "getter" || kind == "setter") {
        if (i + 3 != t.size()) return fail(error, kind + " trait: NAME METHOD");
        auto m = methodId(t[i + 2].text, error);
        if (!m) return false;
        trait.kind = kind == "method" ? AbcTrait::Method : kind == "getter" ? AbcTrait::Getter : AbcTrait::Setter;
        trait.index = *m;
    } else if (kind == "slot" || kind == "const") {
        if (i + 4 < t.size()) return fail(error, "slot trait: NAME [TYPE]");
        trait.kind = kind == "slot" ? AbcTrait::Slot : AbcTrait::Const;
        if (i + 2 < t.size()) trait.typeName = t[i + 2].text;
    } else if (kind == "class") {
        if (i + 2 != t.size()) return fail(error, "class trait: NAME");
        auto c = classes_.find(trait.name);
        if (c == classes_.end()) return fail(error, "unknown class '" + trait.name + "'");
        trait.kind = AbcTrait::Class;
        trait.index = c->second;
    } else {
        return fail(error, "unknown trait kind '" + kind + "'");
    }
    // Static traits go onto the class object; all others go to the list the caller passed,
    // traits_.
    if (isStatic) class_.classTraits.push_back(trait);
    else out.push_back(trait);
    return true;
}

bool AbcText::instruction(const Tokens& t, std::string& error) {
    const std::string& name = t[0].text;
    AbcCode& c = *code_;
    // A label is one unquoted token ending in ':', e.g. 'loop:' defines 'loop'; a lone ':' or a
    // quoted token is not a label.
    if (t.size() == 1 && name.size() > 1 && name.back() == ':' && !t[0].quoted) {
        c.label(name.substr(0, name.size() - 1));
        return true;
    }
    if (name == "byte") {                    // raw bytes: byte 0xA1 0x00 ...
        Bytes raw;
        // Each value must be 0..255; 'byte' with no values adds an empty item.
        for (size_t i = 1; i < t.size(); ++i) {
            auto v = intAt(t, i, 0, 255);
            if (!v) return fail(error, "bad byte '" + t[i].text + "'");
            raw.push_back(uint8_t(*v));
        }
        c.raw(raw);
        return true;
    }
    auto it = opTable().find(name);
    if (it == opTable().end()) return fail(error, "unknown instruction '" + name + "'");
    const OpInfo& op = it->second;
    // The count includes the mnemonic: 1 for no operand, 3 for a name plus argument count, 2 for
    // all others.
    size_t want = op.operand == Operand::None ? 1 : op.operand == Operand::NameArgs ? 3 : 2;
    if (t.size() != want) return fail(error, "'" + name + "' takes " + std::to_string(want - 1) + " operand(s)");
    AbcOp code = static_cast<AbcOp>(op.code);
    switch (op.operand) {
        case Operand::None: c.op(code); break;
        case Operand::U8: {
            // Signed and unsigned byte values are both accepted; the cast maps -1 to 0xFF.
            auto v = intAt(t, 1, -128, 255);
            if (!v) return fail(error, "bad byte operand '" + t[1].text + "'");
            c.op(code).u8(uint8_t(*v));
            break;
        }
        case Operand::U30: {
            // The u30 range is 0 to 2^30 - 1 = 1073741823.
            auto v = intAt(t, 1, 0, (1 << 30) - 1);
            if (!v) return fail(error, "bad operand '" + t[1].text + "'");
            uint32_t n = uint32_t(*v);
            // These raw forms go through op() and u30() directly, so the register is recorded here
            // to keep the body's local count large enough.
            if (code == AbcOp::GetLocal || code == AbcOp::SetLocal || code == AbcOp::IncLocalI) c.usesLocal(n);
            c.op(code).u30(n);
            break;
        }
        case Operand::Short: {
            auto v = intAt(t, 1, -32768, 32767);
            if (!v) return fail(error, "bad short '" + t[1].text + "'");
            // pushShort writes the 16-bit pattern as a u30, so -1 is encoded as 65535.
            c.pushShort(int16_t(*v));
            break;
        }
        case Operand::Int: {
            // The full int32 range is accepted; pushInt interns the value in the int pool.
            auto v = intAt(t, 1, INT32_MIN, INT32_MAX);
            if (!v) return fail(error, "bad int '" + t[1].text + "'");
            c.pushInt(int32_t(*v));
            break;
        }
        case Operand::Double: {
            // number() parses the token as a double, which pushDouble interns in the double pool.
            auto v = number(t[1]);
            if (!v) return fail(error, "bad number '" + t[1].text + "'");
            c.pushDouble(*v);
            break;
        }
        // The token text, quoted or not, is interned in the string pool.
        case Operand::String: c.pushString(t[1].text); break;
        case Operand::Name: c.named(code, t[1].text); break;
        case Operand::NameArgs: {
            // The argument count is limited to 0..255 here.
            auto v = intAt(t, 2, 0, 255);
            if (!v) return fail(error, "bad argument count '" + t[2].text + "'");
            c.namedArgs(code, t[1].text, uint32_t(*v));
            break;
        }
        case Operand::Class: {
            // newclass needs a class closed above; the operand is its class index.
            auto k = classes_.find(t[1].text);
            if (k == classes_.end()) return fail(error, "unknown class '" + t[1].text + "'");
            c.newClass(k->second);
            break;
        }
        // The label may come later in the method; it is resolved only when the method closes.
        case Operand::Branch: c.branch(code, t[1].text); break;
    }
    return true;
}

Bytes AbcText::bytes(std::string& error) const {
    // The bytes are always returned; error is set only when the Abc recorded a failure, such as an
    // unknown label, and is otherwise left as it was.
    Bytes out = abc_.bytes();
    if (!abc_.ok()) error = abc_.error();
    return out;
}

} // namespace swfbuild
