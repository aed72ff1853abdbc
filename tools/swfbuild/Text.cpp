/*
 * Builds a Movie from a line-oriented text description. buildFromText tokenizes each line and
 * dispatches on its first word: block markers for sprites and ABC code, symbolclass, control
 * commands accepted by both the movie and sprite timelines, and definition commands accepted only
 * by the main timeline. Every command reads its words through an Args cursor that keeps the first
 * failure; the caller prefixes that failure with the line number. Action statements separated by
 * ';' are assembled by actionsFrom, which assembleText also exposes on its own. Open sprite and
 * abc blocks carry their state across lines until their end.
 */
#include "swfbuild/Text.h"
#include "common/PngPicture.h"
#include "swfbuild/AbcText.h"
#include "swfbuild/TextTokens.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

namespace swfbuild {
namespace {

// Reads the words of one command with typed accessors; the first failure is kept.
class Args {
public:
    // Reading starts at token index start; commands pass 1 so that the command word itself is
    // skipped.
    Args(const Tokens& t, size_t start) : t_(t), i_(start) {}
    bool more() const { return i_ < t_.size(); }
    // A quoted token never matches a keyword, so a quoted "depth" is read as data.
    bool peek(const char* word) const { return more() && !t_[i_].quoted && t_[i_].text == word; }
    bool accept(const char* word) { if (peek(word)) { ++i_; return true; } return false; }
    size_t index() const { return i_; }
    void skipTo(size_t index) { i_ = index; }
    std::string word() {
        // On failure the cursor does not advance, and the comma expression records the error
        // before returning an empty value.
        if (!more()) return fail("missing argument"), std::string();
        return t_[i_++].text;
    }
    int64_t integer(int64_t lo, int64_t hi) {
        if (!more()) return fail("missing number"), 0;
        auto v = swfbuild::integer(t_[i_]);
        // A value outside [lo, hi] fails like a malformed one, and the cursor stays on the
        // offending token.
        if (!v || *v < lo || *v > hi) return fail("bad number '" + t_[i_].text + "'"), 0;
        ++i_;
        return *v;
    }
    // The 0..65535 range makes the cast exact; a failure yields 0.
    uint16_t u16() { return static_cast<uint16_t>(integer(0, 65535)); }
    double real() {
        if (!more()) return fail("missing number"), 0;
        auto v = number(t_[i_]);
        if (!v) return fail("bad number '" + t_[i_].text + "'"), 0;
        ++i_;
        return *v;
    }
    // Pixel positions and sizes, limited to what shapes and bounds can hold.
    int32_t twips() {
        // The pixel value is bounded to ±1e6 before px() converts it, so shape and bounds
        // coordinates stay representable; after any failure the result is 0.
        double v = real();
        if (ok() && std::fabs(v) > 1e6) fail("number out of range");
        return ok() ? px(v) : 0;
    }
    Rgba color() {
        Rgba c;
        std::string w = word();
        // The parse runs only if a word was read. On a bad colour, c keeps its default value and
        // the error is recorded.
        if (ok() && !Rgba::parseHex(w, c)) fail("bad colour '" + w + "' (rrggbb or rrggbbaa)");
        return c;
    }
    void fail(const std::string& msg) { if (error.empty()) error = msg; }
    bool ok() const { return error.empty(); }
    // Succeeds only when no error occurred and every token was consumed. Commands check this
    // before calling the builder, so a partial or overlong command changes nothing.
    bool done() {
        if (ok() && more()) fail("unexpected '" + t_[i_].text + "'");
        return ok();
    }
    std::string error;

private:
    const Tokens& t_;
    size_t i_;
};

// The table is built once on first use and maps lower-case mnemonics to opcodes that take no
// operands.
const std::map<std::string, Op>& opNames() {
    static const std::map<std::string, Op> names = {
        {"end", Op::End}, {"nextframe", Op::NextFrame}, {"prevframe", Op::PrevFrame}, {"play", Op::Play},
        {"stop", Op::Stop}, {"togglequality", Op::ToggleQuality}, {"stopsounds", Op::StopSounds},
        {"add", Op::Add}, {"subtract", Op::Subtract}, {"multiply", Op::Multiply}, {"divide", Op::Divide},
        {"equals", Op::Equals}, {"less", Op::Less}, {"and", Op::And}, {"or", Op::Or}, {"not", Op::Not},
        {"stringequals", Op::StringEquals}, {"stringlength", Op::StringLength},
        {"stringextract", Op::StringExtract}, {"pop", Op::Pop}, {"tointeger", Op::ToInteger},
        {"getvariable", Op::GetVariable}, {"setvariable", Op::SetVariable}, {"settarget2", Op::SetTarget2},
        {"stringadd", Op::StringAdd}, {"getproperty", Op::GetProperty}, {"setproperty", Op::SetProperty},
        {"clonesprite", Op::CloneSprite}, {"removesprite", Op::RemoveSprite}, {"trace", Op::Trace},
        {"startdrag", Op::StartDrag}, {"enddrag", Op::EndDrag}, {"stringless", Op::StringLess},
        {"throw", Op::Throw}, {"castop", Op::CastOp}, {"implementsop", Op::ImplementsOp},
        {"random", Op::RandomNumber}, {"chartoascii", Op::CharToAscii}, {"asciitochar", Op::AsciiToChar},
        {"gettime", Op::GetTime}, {"delete", Op::Delete}, {"delete2", Op::Delete2},
        {"definelocal", Op::DefineLocal}, {"callfunction", Op::CallFunction}, {"return", Op::Return},
        {"modulo", Op::Modulo}, {"new", Op::NewObject}, {"definelocal2", Op::DefineLocal2},
        {"initarray", Op::InitArray}, {"initobject", Op::InitObject}, {"typeof", Op::TypeOf},
        {"targetpath", Op::TargetPath}, {"enumerate", Op::Enumerate}, {"add2", Op::Add2},
        {"less2", Op::Less2}, {"equals2", Op::Equals2}, {"tonumber", Op::ToNumber},
        {"tostring", Op::ToString}, {"dup", Op::PushDuplicate}, {"swap", Op::StackSwap},
        {"getmember", Op::GetMember}, {"setmember", Op::SetMember}, {"increment", Op::Increment},
        {"decrement", Op::Decrement}, {"callmethod", Op::CallMethod}, {"newmethod", Op::NewMethod},
        {"instanceof", Op::InstanceOf}, {"enumerate2", Op::Enumerate2}, {"bitand", Op::BitAnd},
        {"bitor", Op::BitOr}, {"bitxor", Op::BitXor}, {"shl", Op::BitLShift}, {"shr", Op::BitRShift},
        {"ushr", Op::BitURShift}, {"strictequals", Op::StrictEquals}, {"greater", Op::Greater},
        {"stringgreater", Op::StringGreater}, {"extends", Op::Extends},
    };
    return names;
}

PushValue pushValue(const Token& t, Args& args) {
    // Classification order matters. A quoted token is always a string, so a quoted true stays
    // text. rN with N in 0..255 is a register and cN with N in 0..65535 is a pool constant. Then a
    // 32-bit integer, then a double. E.g. c3 gives constant 3, r300 falls through and fails, and
    // 5000000000 becomes a double.
    if (t.quoted) return PushValue(t.text);
    if (t.text == "true") return PushValue(true);
    if (t.text == "false") return PushValue(false);
    if (t.text == "null") return Push::null();
    if (t.text == "undefined") return Push::undefined();
    if (t.text.size() > 1 && t.text[0] == 'r') {
        auto n = integer(Token{t.text.substr(1), false});
        if (n && *n >= 0 && *n <= 255) return Push::reg(static_cast<uint8_t>(*n));
    }
    if (t.text.size() > 1 && t.text[0] == 'c') {
        auto n = integer(Token{t.text.substr(1), false});
        if (n && *n >= 0 && *n <= 65535) return Push::constant(static_cast<uint16_t>(*n));
    }
    // Integers outside the int32 range fall through to the number parse and are pushed as doubles.
    if (auto n = integer(t); n && *n >= INT32_MIN && *n <= INT32_MAX) return PushValue(static_cast<int>(*n));
    if (auto d = number(t)) return PushValue(*d);
    args.fail("bad push value '" + t.text + "'");
    // After a failure, an empty PushValue is returned and the error is left in args.
    return {};
}

// One statement: tokens[begin, end).
void statement(const Tokens& t, size_t begin, size_t end, Actions& out, Args& args) {
    // The statement is copied into its own token list, with Args starting at 1 past the action
    // name. Errors are forwarded to the outer args at the end.
    Tokens s(t.begin() + begin, t.begin() + end);
    Args a(s, 1);
    const std::string& name = s[0].text;
    if (name == "push") {
        if (!a.more()) a.fail("push needs values");
        std::vector<PushValue> values;
        for (size_t i = 1; i < s.size(); ++i) values.push_back(pushValue(s[i], a));
        // All values go into a single Push record, and only when every value parsed.
        if (a.ok()) out.push(values);   // one Push record with every value
    } else if (name == "trace") {
        std::string text = a.word();
        if (a.done()) out.trace(text);
    } else if (name == "goto") {
        uint16_t f = a.u16();
        if (a.done()) out.gotoFrame(f);
    } else if (name == "gotolabel") {
        std::string l = a.word();
        if (a.done()) out.gotoLabel(l);
    } else if (name == "geturl") {
        // The target is optional and defaults to empty.
        std::string u = a.word(), target = a.more() ? a.word() : "";
        if (a.done()) out.getUrl(u, target);
    } else if (name == "settarget") {
        std::string n = a.more() ? a.word() : "";
        if (a.done()) out.setTarget(n);
    } else if (name == "label" || name == "jump" || name == "if") {
        std::string l = a.word();
        // When the label word is missing or extra words follow, the error is forwarded and nothing
        // is emitted.
        if (!a.done()) return args.fail(a.error);
        if (name == "label") out.label(l);
        else if (name == "jump") out.jump(l);
        else out.branchIfTrue(l);
    } else if (name == "constants") {
        std::vector<std::string> texts;
        while (a.more()) texts.push_back(a.word());
        // No done() check is needed here because the loop consumes every remaining word; an empty
        // list is accepted.
        out.constantPool(texts);
    } else if (name == "storeregister") {
        uint8_t r = static_cast<uint8_t>(a.integer(0, 255));
        if (a.done()) out.storeRegister(r);
    } else if (auto op = opNames().find(name); op != opNames().end() && !s[0].quoted) {
        if (a.done()) out.op(op->second);
    } else {
        a.fail("unknown action '" + name + "'");
    }
    if (!a.ok()) args.fail(a.error);
}

void actionsFrom(const Tokens& t, size_t start, Actions& out, Args& args) {
    size_t begin = start;
    // The loop runs one step past the last token so that a final statement without a trailing ';'
    // is still flushed. Empty statements such as ';;' are skipped because of the i > begin check.
    for (size_t i = start; i <= t.size(); ++i) {
        if (i < t.size() && !(t[i].text == ";" && !t[i].quoted)) continue;
        if (i > begin) statement(t, begin, i, out, args);
        begin = i + 1;
    }
    // Errors recorded inside the Actions builder are reported through args as well.
    if (!out.ok()) args.fail(out.error());
}


// ---- movie commands ------------------------------------------------------------

// at X Y, scale SX SY, rotate DEG, name N, alpha A, ratio R, clipdepth D.
void placeOptions(Args& a, Place& p) {
    // Without at, scale or rotate, no matrix is written at all. When an option repeats, its last
    // value wins.
    double sx = 1, sy = 1, rot = 0;
    int32_t x = 0, y = 0;
    bool hasMatrix = false;
    // The loop stops at the first error. An unknown option consumes its word so that the word can
    // be named in the message.
    while (a.ok() && a.more()) {
        if (a.accept("at")) { x = a.twips(); y = a.twips(); hasMatrix = true; }
        else if (a.accept("scale")) { sx = a.real(); sy = a.real(); hasMatrix = true; }
        else if (a.accept("rotate")) { rot = a.real(); hasMatrix = true; }
        else if (a.accept("name")) p.name = a.word();
        else if (a.accept("alpha")) p.cxform = ColorTransform::multiply(1, 1, 1, a.real());
        else if (a.accept("ratio")) p.ratio = a.u16();
        else if (a.accept("clipdepth")) p.clipDepth = a.u16();
        else a.fail("unknown place option '" + a.word() + "'");
    }
    // The order is scale, then rotation, then translation. E.g. scale 2 2 rotate 90 at 10 10
    // doubles the size about the origin, rotates it, and only then moves it to (10, 10) pixels.
    if (hasMatrix)
        p.matrix = Matrix::scale(sx, sy).then(Matrix::rotate(rot)).then(Matrix::translate(x, y));
}

// Commands that both the main timeline and sprites accept. False when the
// command is not one of them.
template <class T>
bool control(const std::string& cmd, Args& a, const Tokens& t, T& tl) {
    if (cmd == "show") {
        // show N emits N ShowFrame tags, 1 when no count is given; e.g. show 3 ends three frames.
        int64_t n = a.more() ? a.integer(1, 65535) : 1;
        if (a.done())
            for (int64_t i = 0; i < n; ++i) tl.showFrame();
    } else if (cmd == "label") {
        std::string name = a.word();
        if (a.done()) tl.frameLabel(name);
    } else if (cmd == "place" || cmd == "replace") {
        // The character id comes first and the depth 0 is a placeholder until the depth word is
        // read. replace additionally sets the move flag.
        Place p = Place::add(a.u16(), 0);
        p.move = cmd == "replace";
        // A missing 'depth' keyword records the error; the following reads then do nothing useful
        // and done() rejects the command.
        if (!a.accept("depth")) a.fail("expected 'depth'");
        p.depth = a.u16();
        placeOptions(a, p);
        if (a.done()) tl.place(p);
    } else if (cmd == "move") {
        if (!a.accept("depth")) a.fail("expected 'depth'");
        Place p = Place::moveAt(a.u16());
        placeOptions(a, p);
        if (a.done()) tl.place(p);
    } else if (cmd == "remove") {
        if (!a.accept("depth")) a.fail("expected 'depth'");
        uint16_t d = a.u16();
        if (a.done()) tl.remove(d);
    } else if (cmd == "action") {
        Actions code;
        // The actions take the rest of the line from the current index. Passing a as the error
        // sink lets statement errors abort the command.
        actionsFrom(t, a.index(), code, a);
        if (a.ok()) tl.doAction(code);
    } else if (cmd == "bg") {
        Rgba c = a.color();
        if (a.done()) tl.backgroundColor(c);
    } else if (cmd == "sound") {
        uint16_t id = a.u16();
        if (a.done()) tl.startSound(id);
    } else if (cmd == "raw") {
        // The code is limited to 0..1023, the range the tag header holds. The hex words that
        // follow are concatenated into the body; e.g. raw 9 ff0000 gives the bytes ff 00 00.
        uint16_t code = static_cast<uint16_t>(a.integer(0, 1023));
        Bytes body;
        while (a.ok() && a.more()) {
            std::string hex = a.word();
            for (size_t i = 0; i < hex.size() && a.ok(); i += 2) {
                uint8_t v = 0;
                // Two hex digits are parsed at a time. Any word of odd length fails, even when its
                // digits are valid.
                const char* end = hex.data() + std::min(hex.size(), i + 2);
                auto r = std::from_chars(hex.data() + i, end, v, 16);
                if (hex.size() % 2 || r.ec != std::errc() || r.ptr != end) a.fail("bad hex bytes '" + hex + "'");
                // A byte is pushed even after a failure, but done() then fails and the tag is
                // never added.
                body.push_back(v);
            }
        }
        if (a.done()) tl.tag(code, body);
    } else {
        // False lets the main timeline try the definition commands next; inside a sprite it
        // becomes an error.
        return false;
    }
    return true;
}

// (originX, originY): where a bitmap fill's pixel (0, 0) goes, the shape's
// top-left corner.
void styleOptions(Args& a, Shape& s, int& version, int32_t originX, int32_t originY) {
    // Each fill, bitmap or line option adds a new style and selects it, so with repeated options
    // the last one of each kind is the one used.
    bool translucent = false;
    while (a.ok() && a.more()) {
        if (a.accept("fill")) {
            Rgba c = a.color();
            // Any colour with alpha below 255 forces version 3 or later, since earlier shape
            // versions store colours as RGB.
            translucent |= c.a != 255;
            s.fill0(s.addFill(FillStyle::solid(c)));
        } else if (a.accept("bitmap")) {
            // Clipped, unsmoothed, one bitmap pixel per screen pixel unless scaled.
            uint16_t id = a.u16();
            double scale = a.accept("scale") ? a.real() : 1.0;
            // A scale of 20 twips per bitmap pixel gives 1:1, multiplied by the user scale and
            // shifted so that bitmap pixel (0, 0) lands on the origin.
            Matrix m = Matrix::scale(20 * scale, 20 * scale).then(Matrix::translate(originX, originY));
            s.fill0(s.addFill(FillStyle::bitmap(id, m, true, false)));
            // Bitmap fills raise the version when they are read. A later version option can lower
            // it again, while an earlier one is overridden.
            if (version < 3) version = 3;
        } else if (a.accept("line")) {
            // The width in pixels is clamped to 0..3276 so that the value ×20 (at most 65520) fits
            // a uint16.
            uint16_t w = static_cast<uint16_t>(std::lround(std::clamp(a.real(), 0.0, 3276.0) * 20));
            Rgba c = a.color();
            translucent |= c.a != 255;
            s.line(s.addLine(LineStyle::solid(w, c)));
        } else if (a.accept("version")) {
            version = static_cast<int>(a.integer(1, 4));
        } else {
            a.fail("unknown shape option '" + a.word() + "'");
        }
    }
    // Translucency is checked last, so it raises the version even past an explicit version 1 or 2.
    if (translucent && version < 3) version = 3;
}

void shapeCommand(Args& a, Movie& m) {
    uint16_t id = a.u16();
    std::string kind = a.word();
    Shape s;
    int version = 1;
    if (kind == "rect") {
        int32_t x = a.twips(), y = a.twips(), w = a.twips(), h = a.twips();
        // The styles are read before the edges are drawn so that the rectangle uses the selected
        // fill and line; the bitmap origin is the rectangle's top-left corner.
        styleOptions(a, s, version, x, y);
        s.rectangle(x, y, w, h);
    } else if (kind == "circle") {
        int32_t cx = a.twips(), cy = a.twips();
        // The radius is kept as a double in twips; the bitmap origin is the top-left corner of the
        // circle's bounding square.
        double r = a.twips();
        styleOptions(a, s, version, cx - static_cast<int32_t>(std::lround(r)), cy - static_cast<int32_t>(std::lround(r)));
        // Eight quadratic segments; control points on the 22.5° bisectors.
        const double step = std::acos(-1.0) / 4, cr = r / std::cos(step / 2);
        // The path starts at angle 0. With y pointing down on screen, increasing angles run
        // clockwise. After 8 steps of 45° the end point rounds back to the start, which closes the
        // path.
        s.moveTo(cx + static_cast<int32_t>(std::lround(r)), cy);
        for (int i = 1; i <= 8; ++i) {
            // The control radius cr = r / cos(22.5°) puts each control point on the tangents at
            // both ends of its segment; e.g. r = 2000 gives cr ≈ 2164.8.
            double mid = (i - 0.5) * step, end = i * step;
            s.curveTo(cx + static_cast<int32_t>(std::lround(cr * std::cos(mid))),
                      cy + static_cast<int32_t>(std::lround(cr * std::sin(mid))),
                      cx + static_cast<int32_t>(std::lround(r * std::cos(end))),
                      cy + static_cast<int32_t>(std::lround(r * std::sin(end))));
        }
    } else {
        a.fail("unknown shape kind '" + kind + "' (rect or circle)");
    }
    // The version chosen by the options selects which DefineShape variant is written.
    if (a.done()) m.defineShape(id, s, version);
}

// morph ID X Y W H COLOR X2 Y2 W2 H2 COLOR2: a filled rectangle that morphs
// into another one (the ratio of the placement picks the stage).
void morphCommand(Args& a, Movie& m) {
    uint16_t id = a.u16();
    int32_t x = a.twips(), y = a.twips(), w = a.twips(), h = a.twips();
    Rgba c = a.color();
    int32_t x2 = a.twips(), y2 = a.twips(), w2 = a.twips(), h2 = a.twips();
    Rgba c2 = a.color();
    // All words are read before anything is built, so a malformed morph defines nothing.
    if (!a.done()) return;
    MorphShape morph;
    // One paired fill is used; the start edges select it as fill 0.
    int fill = morph.addFill({FillStyle::solid(c), FillStyle::solid(c2)});
    morph.start().fill0(fill).rectangle(x, y, w, h);
    // The end shape has no style selections, because only its moves and edges are used and they
    // must pair with the start rectangle's.
    morph.end().rectangle(x2, y2, w2, h2);
    m.defineMorphShape(id, morph);
}

void textCommand(Args& a, Movie& m) {
    uint16_t id = a.u16();
    EditText t;
    int32_t x = a.twips(), y = a.twips(), w = a.twips(), h = a.twips();
    // The bounds are given in pixels like the other geometry and are stored as twips.
    t.bounds = Rect::fromXYWH(x, y, w, h);
    while (a.ok() && a.more()) {
        if (a.accept("text")) t.text = a.word();
        else if (a.accept("var")) t.variable = a.word();
        else if (a.accept("color")) t.color = a.color();
        else if (a.accept("font")) t.fontId = a.u16();
        else if (a.accept("fontclass")) t.fontClass = a.word();
        else if (a.accept("size")) t.fontHeight = static_cast<uint16_t>(std::lround(std::clamp(a.real(), 0.0, 3276.0) * 20));
        else if (a.accept("border")) t.border = true;
        else if (a.accept("multiline")) t.multiline = true;
        else if (a.accept("wrap")) t.wordWrap = true;
        else if (a.accept("readonly")) t.readOnly = true;
        else if (a.accept("html")) t.html = true;
        else a.fail("unknown text option '" + a.word() + "'");
    }
    // Like the other definition commands, nothing is defined unless every option parsed.
    if (a.done()) m.defineEditText(id, t);
}

void buttonCommand(Args& a, const Tokens& tokens, Movie& m) {
    uint16_t id = a.u16();
    Button b;
    uint16_t depth = 1;
    Actions press, release;
    bool hasPress = false, hasRelease = false, hasHit = false;
    while (a.ok() && a.more()) {
        // Each state word is followed by a character id. Records get depths 1, 2, 3 … in the order
        // they appear; e.g. up 1 over 2 places character 1 at depth 1 and character 2 at depth 2.
        uint8_t state = 0;
        if (a.accept("up")) state = StateUp;
        else if (a.accept("over")) state = StateOver;
        else if (a.accept("down")) state = StateDown;
        else if (a.accept("hit")) state = StateHitTest;
        else if (a.accept("press")) {
            // The press actions run up to a `release` word that is not quoted.
            size_t end = a.index();
            while (end < tokens.size() && !(tokens[end].text == "release" && !tokens[end].quoted)) ++end;
            // The press actions are cut off at the first unquoted release by handing actionsFrom a
            // token list that ends there. The cursor then jumps to release so the loop reads it
            // next.
            const Tokens head(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end));
            actionsFrom(head, a.index(), press, a);
            hasPress = true;
            // Without a release word, the press actions ran to the end of the line, so the loop
            // stops.
            if (end == tokens.size()) break;
            a.skipTo(end);
            continue;
        } else if (a.accept("release")) {
            // Release actions always take the rest of the line, so release must come after every
            // state and after press.
            actionsFrom(tokens, a.index(), release, a);
            hasRelease = true;
            break;
        } else {
            a.fail("unknown button option '" + a.word() + "'");
            break;
        }
        hasHit |= state == StateHitTest;
        // The braced initializer reads the character id after the state word, and the depth
        // counter increments once per record.
        b.records.push_back({state, a.u16(), depth++, Matrix::identity()});
    }
    // Without a hit shape the up shape is the hit area.
    if (!hasHit)
        for (ButtonRecord& r : b.records)
            if (r.states & StateUp) r.states |= StateHitTest;
    // The press actions run on the over-up to over-down transition, and the release actions on
    // over-down to over-up.
    if (hasPress) b.actions.push_back({CondOverUpToOverDown, press.bytes()});
    if (hasRelease) b.actions.push_back({CondOverDownToOverUp, release.bytes()});
    // ok() is enough here because the loop either consumed every token or broke out after
    // recording an error.
    if (a.ok()) m.defineButton2(id, b);
}

void assetCommand(const std::string& cmd, Args& a, Movie& m) {
    // export takes no URL. import and import2 read the URL before the id, and each command carries
    // exactly one asset.
    std::string url = cmd == "export" ? "" : a.word();
    uint16_t id = a.u16();
    std::string name = a.word();
    if (!a.done()) return;
    if (cmd == "export") m.exportAssets({{id, name}});
    else if (cmd == "import") m.importAssets(url, {{id, name}});
    else m.importAssets2(url, {{id, name}});
}

void movieCommand(Args& a, Movie& m) {
    while (a.ok() && a.more()) {
        if (a.accept("version")) m.version(static_cast<uint8_t>(a.integer(1, 255)));
        else if (a.accept("size")) { int32_t w = a.twips(), h = a.twips(); m.frameSize(Rect::fromXYWH(0, 0, w, h)); }
        else if (a.accept("rate")) m.frameRate(a.real());
        else if (a.accept("frames")) m.frameCount(a.u16());
        else if (a.accept("compressed")) m.compressed(true);
        else a.fail("unknown movie option '" + a.word() + "'");
    }
}

// A JPEG file's bytes when PATH holds one (it starts with a start-of-image
// marker); false for anything else.
bool readJpegFile(const std::string& path, Bytes& jpeg) {
    std::error_code ec;
    // Anything that is not a regular file, including a missing path, returns false so the caller
    // can try the PNG reader.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[3] = {};
    if (!in.read(reinterpret_cast<char*>(magic), 3) || magic[0] != 0xFF || magic[1] != 0xD8 || magic[2] != 0xFF)
        return false;
    // After the signature check the stream is rewound so that the whole file, signature included,
    // is stored.
    in.seekg(0);
    jpeg.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// bitmap ID W H COLOR: one colour; bitmap ID file PATH: a PNG picture (a
// DefineBitsLossless2) or a JPEG file (a DefineBitsJPEG2 holding its bytes
// as they are; the default rendering shows JPEG bitmaps as a placeholder,
// full fidelity decodes them). PATH is relative to baseDir unless absolute.
void bitmapCommand(Args& a, Movie& m, const std::string& baseDir) {
    uint16_t id = a.u16();
    if (a.accept("file")) {
        std::string path = a.word();
        if (!a.done()) return;
        // Relative paths are joined to baseDir, which buildFromText has already given a trailing
        // '/'.
        if (!path.empty() && path[0] != '/') path = baseDir + path;
        Bytes jpeg;
        // JPEG is tried first. Any other file goes to the PNG reader, and the PNG reader's error
        // is reported when that read fails too.
        if (readJpegFile(path, jpeg)) {
            m.defineBitsJpeg2(id, jpeg);
            return;
        }
        tool::RgbaPicture picture;
        std::string error;
        if (!tool::readPng(path, picture, error)) return a.fail(error);
        m.defineBitsLossless2(id, LosslessImage::fromRgba(static_cast<uint16_t>(picture.width),
                                                          static_cast<uint16_t>(picture.height), picture.rgba, true));
        return;
    }
    // The solid form limits both sides to 1..2048 pixels.
    uint16_t w = static_cast<uint16_t>(a.integer(1, 2048)), h = static_cast<uint16_t>(a.integer(1, 2048));
    Rgba c = a.color();
    if (!a.done()) return;
    Bytes px;
    // The buffer repeats the four RGBA bytes w × h times; e.g. 2 × 2 gives 16 bytes.
    for (size_t i = 0; i < size_t(w) * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    m.defineBitsLossless2(id, LosslessImage::fromRgba(w, h, px, true));
}

// Commands only the main timeline accepts (definitions and header).
bool definition(const std::string& cmd, Args& a, const Tokens& t, Movie& m, const std::string& baseDir) {
    if (cmd == "movie") movieCommand(a, m);
    else if (cmd == "attributes") { uint32_t f = static_cast<uint32_t>(a.integer(0, 0xFFFFFFFF)); if (a.done()) m.fileAttributes(f); }
    else if (cmd == "shape") shapeCommand(a, m);
    else if (cmd == "morph") morphCommand(a, m);
    else if (cmd == "text") textCommand(a, m);
    else if (cmd == "button") buttonCommand(a, t, m);
    else if (cmd == "bitmap") bitmapCommand(a, m, baseDir);
    else if (cmd == "export" || cmd == "import" || cmd == "import2") assetCommand(cmd, a, m);
    else if (cmd == "initaction") {
        // The sprite id comes first, and the rest of the line is its action statements.
        uint16_t id = a.u16();
        Actions code;
        actionsFrom(t, a.index(), code, a);
        if (a.ok()) m.doInitAction(id, code);
    } else return false;
    return true;
}

} // namespace

bool assembleText(std::string_view statements, Actions& out, std::string& error) {
    Tokens t;
    // The whole string is one statement list separated by ';'. Here Args only collects errors; no
    // command word is skipped.
    if (!tokenize(statements, t, error)) return false;
    Args a(t, 0);
    actionsFrom(t, 0, out, a);
    error = a.error;
    return a.ok();
}

bool buildFromText(std::string_view text, Movie& movie, std::string& error, const std::string& baseDir) {
    // An empty baseDir stays empty, so relative paths resolve against the current directory;
    // otherwise a trailing '/' is ensured.
    const std::string folder = baseDir.empty() || baseDir.back() == '/' ? baseDir : baseDir + "/";
    std::optional<Sprite> sprite;
    uint16_t spriteId = 0;
    std::optional<AbcText> abc;
    std::string abcName;
    // Line numbers are 1-based and count empty lines too, so error positions match the source.
    int lineNo = 0;
    auto failAt = [&](const std::string& msg) {
        error = "line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        Tokens t;
        std::string err;
        if (!tokenize(line, t, err)) return failAt(err);
        if (t.empty()) continue;
        std::string cmd = t[0].text;
        Args a(t, 1);
        // While an abc block is open, every line is passed to AbcText until it reports done. Its
        // bytes are then emitted as one DoABC block with the name from the abc line.
        if (abc) {
            if (!abc->line(t, err)) return failAt(err);
            if (abc->done()) {
                Bytes block = abc->bytes(err);
                if (!err.empty()) return failAt(err);
                movie.doAbc(abcName, block);
                abc.reset();
            }
            continue;
        }
        if (cmd == "abc") {
            if (sprite) return failAt("ABC blocks belong to the main timeline");
            abcName = a.more() ? a.word() : std::string();
            if (!a.done()) return failAt(a.error);
            abc.emplace();
            continue;
        }
        // symbolclass is handled before the sprite check, so inside a sprite it still goes to the
        // movie.
        if (cmd == "symbolclass") {
            uint16_t id = a.u16();
            std::string name = a.word();
            if (!a.done()) return failAt(a.error);
            movie.symbolClass({{id, name}});
            continue;
        }
        if (cmd == "sprite") {
            if (sprite) return failAt("sprites do not nest");
            spriteId = a.u16();
            if (!a.done()) return failAt(a.error);
            sprite.emplace();
        } else if (cmd == "end") {
            if (!sprite) return failAt("'end' without 'sprite'");
            if (!a.done()) return failAt(a.error);
            // The sprite is defined only at its end, after all its tags are collected; sprites
            // cannot nest.
            movie.defineSprite(spriteId, *sprite);
            sprite.reset();
        } else if (sprite) {
            if (!control(cmd, a, t, *sprite)) return failAt("'" + cmd + "' is not allowed inside a sprite");
        } else if (!control(cmd, a, t, movie) && !definition(cmd, a, t, movie, folder)) {
            return failAt("unknown command '" + cmd + "'");
        }
        // Errors recorded by any command's Args are reported with this line's number.
        if (!a.ok()) return failAt(a.error);
    }
    // At the end of the input, an unclosed sprite or abc block is an error, reported against the
    // last line.
    if (sprite) return failAt("sprite " + std::to_string(spriteId) + " has no 'end'");
    if (abc) return failAt("abc block has no 'end'");
    // Errors the Movie recorded itself are reported last.
    if (!movie.ok()) return failAt(movie.error());
    return true;
}

} // namespace swfbuild
