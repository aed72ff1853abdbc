// The effect file reader. The layout, in the form the authoring tool writes:
//
//   version: 1,
//   autostart: true,
//   Particle: (
//     effect: (
//       Parallax: (x: 0, y: 0), Position: (x: 0, y: 0), Staticposition: false,
//       effect: (
//         Blend: 2048,
//         Alpha: (TimeMark: (ElapsedTime: 0, Value: 1), TimeMark: (...)),
//         ... the EffectInfo keys in their fixed order ...
//         TextureName: spark.dds
//       )
//     ),
//     effect: ( ... next emitter ... )
//   )
//
// The reader is positional: it checks token kinds at fixed distances and
// steps over separators without looking at them. Keys are optional but
// their order is fixed; a key out of order ends the reading of its block.
// A malformed value inside a recognised key is noted and read as zero,
// an empty curve or a partial list.
#include "particles/EffectLoader.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <climits>
#include <vector>

#include "core/Log.h"
#include "lexer/Lexer.h"
#include "particles/EffectInfo.h"
#include "particles/fxEmitter.h"
#include "particles/fxManager.h"
#include "particles/fxSystem.h"
#include "render/Content.h"
#include "render/Texture.h"

namespace particle {

namespace {

// Walks the token vector with one cursor, pos. Each read method returns false and leaves the
// cursor alone when its key is not at the cursor. Once the key is there, it returns true after
// stepping over the key and its value, whether or not the value was well formed. Only the first
// problem is written into the shared message.
class Reader {
public:
    Reader(std::vector<LexToken>& tokens, std::string& message) : t(tokens), msg(message) {}

    size_t pos = 0;

    // Any index past the end gives null, so the is tests below read as false near the end of the
    // input instead of reading out of range.
    const LexToken* at(size_t i) const { return i < t.size() ? &t[i] : nullptr; }
    bool isName(size_t i, const char* text) const {
        const LexToken* k = at(i);
        return k && k->type == TT_NAME && k->text == text;
    }
    bool isAnyName(size_t i) const { return at(i) && at(i)->type == TT_NAME; }
    bool isPunct(size_t i) const { return at(i) && at(i)->type == TT_PUNCTUATION; }
    bool isPunct(size_t i, int id) const { return isPunct(i) && at(i)->subtype == id; }
    bool isNumber(size_t i) const { return at(i) && at(i)->type == TT_NUMBER; }
    bool atEnd() const { return pos >= t.size(); }
    // The cursor is clamped to the end, so repeated skips over truncated input never move pos past
    // tokens.size().
    void skip(size_t n = 1) { pos = pos + n < t.size() ? pos + n : t.size(); }
    // The separator after a key; a closing parenthesis is the end of the
    // group instead and stays for the group's own reader.
    void skipSeparator() {
        if (!isPunct(pos, P_PARENCLOSE))
            skip();
    }

    void note(const char* key) {
        char line[160];
        const LexToken* k = at(pos);
        // Reports the line of the token at the cursor, or the line of the last token when the
        // cursor is at the end.
        std::snprintf(line, sizeof line, "line %d: malformed value of %s", k ? k->line : (t.empty() ? 0 : t.back().line), key);
        // Only the first note is kept, so the message points at the earliest fault.
        if (msg.empty())
            msg = line;
    }

    float number(size_t i, const char* key) {
        // Callers check isNumber(i) first, so i is in range here. A value that is not finite is
        // noted and read as 0, so it never reaches a curve or vector.
        float v = t[i].GetFloatValue();
        if (!std::isfinite(v)) {
            note(key);
            return 0.0f;
        }
        return v;
    }
    int32_t integer(size_t i) { return t[i].GetIntValue(); }

    // Key P <number>: false when the key is not at the cursor.
    template <class T> bool readNumber(const char* key, T& out) {
        if (!isName(pos, key))
            return false;
        // Needs three tokens: the key, a separator and a number. On a bad value only the key and
        // any separator are skipped, which leaves the cursor on the value.
        if (isPunct(pos + 1) && isNumber(pos + 2)) {
            if constexpr (std::is_floating_point_v<T>)
                out = number(pos + 2, key);
            else
                out = T(integer(pos + 2));
            skip(3);
        } else {
            skip(isPunct(pos + 1) ? 2 : 1);
            note(key);
        }
        return true;
    }

    bool readBool(const char* key, bool& out) {
        if (!isName(pos, key))
            return false;
        if (isPunct(pos + 1) && isAnyName(pos + 2)) {
            // Any name other than true reads as false, including a misspelling.
            out = t[pos + 2].text == "true";
            skip(3);
        } else {
            skip(isPunct(pos + 1) ? 2 : 1);
            note(key);
        }
        return true;
    }

    // Steps over the expected kinds; how many matched, the cursor after them.
    // Pattern letters: P punctuation, S any token, N number, n a name of the
    // text given in names (in order).
    bool match(const char* pattern, const char* const* names, float* numbers) {
        // Stops at the first token of the wrong kind and leaves the cursor on it. Tokens matched
        // before it stay consumed, so a failed match can leave the cursor in the middle of a
        // group. Each N writes to the next slot of numbers and each n takes the next entry of
        // names, so callers must give one slot or name per letter.
        for (const char* c = pattern; *c; ++c) {
            bool ok = false;
            switch (*c) {
            case 'P': ok = isPunct(pos); break;
            case 'S': ok = !atEnd(); break;
            case 'N': ok = isNumber(pos); if (ok) *numbers++ = number(pos, "number"); break;
            case 'n': ok = isName(pos, *names++); break;
            }
            if (!ok)
                return false;
            skip();
        }
        return true;
    }

    bool readVector(const char* key, Vec2f& out) {
        if (!isName(pos, key))
            return false;
        skip();
        static const char* const kNames[] = {"x", "y"};
        float v[2] = {};
        // Matches ': ( x : 1 , y : 2 )' after the key, and v receives 1 and 2. On failure, out
        // keeps its earlier value.
        if (match("PPnPNSnPNP", kNames, v))
            out = {v[0], v[1]};
        else
            note(key);
        return true;
    }

    bool readCurve(const char* key, Curve& out) {
        if (!isName(pos, key))
            return false;
        skip();
        // The separator and the opening parenthesis of the curve group.
        if (!match("PP", nullptr, nullptr)) {
            note(key);
            return true;
        }
        static const char* const kNames[] = {"TimeMark", "ElapsedTime", "Value"};
        for (;;) {
            // Anything but TimeMark ends the list, and that token is skipped as the group's
            // closing parenthesis. An empty group such as 'Alpha: ()' ends here at once.
            if (!isName(pos, "TimeMark")) {
                skip();
                break;
            }
            float v[2] = {};
            // Matches 'TimeMark : ( ElapsedTime : 0 , Value : 1 )'. Curve::add drops marks beyond
            // kMaxCurvePoints.
            if (match("nPPnPNSnPNP", kNames, v))
                out.add(v[0], v[1]);
            else
                note(key);
            if (atEnd())
                break;
            // After a mark, a comma continues with the next mark and a closing parenthesis ends
            // the curve. Other punctuation is noted without a skip, so the next pass fails the
            // TimeMark test on that token and ends the list.
            if (isPunct(pos) && !isPunct(pos, P_COMMA)) {
                if (isPunct(pos, P_PARENCLOSE)) {
                    skip();
                    break;
                }
                note(key);
            } else {
                skip();
            }
        }
        return true;
    }

    bool readPointList(const char* key, PointList& out) {
        if (!isName(pos, key))
            return false;
        skip();
        if (!match("PP", nullptr, nullptr)) {
            note(key);
            return true;
        }
        // Entries are keyed by their index as text, '0', '1' and so on, in order. The first token
        // that is not the next index ends the list, so a gap or a reordering drops the rest.
        for (int index = 0; !atEnd(); ++index) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", index);
            if (at(pos)->text != text)
                break;
            skip();
            const char* const names[] = {"x", "y"};
            // start marks the separator after the index, which puts the x number at start+4 and
            // the y number at start+8. Those are read as integers from the tokens; the float slots
            // are filled but never used.
            size_t start = pos;
            float unused[2];
            if (!match("PPnPNSnPNP", names, unused)) {
                note(key);
                break;
            }
            out.push_back({integer(start + 4), integer(start + 8)});
            // A closing parenthesis right after an entry ends the list; otherwise the comma is
            // stepped over.
            if (isPunct(pos, P_PARENCLOSE)) {
                skip();
                break;
            }
            skip();
        }
        return true;
    }

    bool readTextureName(const char* key, std::string& out) {
        if (!isName(pos, key))
            return false;
        if (isPunct(pos + 1) && isAnyName(pos + 2)) {
            out = t[pos + 2].text;
            skip(3);
            // The lexer splits 'spark.dds' into a name, a dot and the extension, and they are
            // joined back here. The extension may be a token of any kind.
            if (isPunct(pos, P_DOT) && at(pos + 1)) {
                out += '.';
                out += t[pos + 1].text;
                skip(2);
            }
        } else {
            skip(isPunct(pos + 1) ? 2 : 1);
            note(key);
        }
        return true;
    }

    // Steps over a key whose name value is not stored, with the same handling of bad values as
    // readBool.
    bool skipNamed(const char* key) {
        if (!isName(pos, key))
            return false;
        if (isPunct(pos + 1) && isAnyName(pos + 2))
            skip(3);
        else {
            skip(isPunct(pos + 1) ? 2 : 1);
            note(key);
        }
        return true;
    }

private:
    std::vector<LexToken>& t;
    std::string& msg;
};

void readSettings(Reader& r, EmitterSettings& s) {
    // The group is optional, and its absence is not an error.
    if (!r.isName(r.pos, "EmmiterSettings"))
        return;
    r.skip();
    if (!r.match("PP", nullptr, nullptr)) {
        r.note("EmmiterSettings");
        return;
    }
    if (r.readNumber("Emission", s.emission)) r.skipSeparator();
    if (r.readNumber("Lifetime", s.lifetime)) r.skipSeparator();
    if (r.readNumber("AbsoluteLifetime", s.absoluteLifetime)) r.skipSeparator();
    if (r.readCurve("Gravity", s.gravity)) r.skipSeparator();
    if (r.readCurve("RadialAccel", s.radialAccel)) r.skipSeparator();
    if (r.readCurve("Rubbing", s.rubbing)) r.skipSeparator();
    if (r.readCurve("TangentialAccel", s.tangentialAccel)) r.skipSeparator();
    if (r.readCurve("Wind", s.wind)) r.skipSeparator();
    if (r.readCurve("WindDirection", s.windDirection)) r.skipSeparator();
    // The last key's skipSeparator stops before a closing parenthesis. Any token other than a
    // comma is therefore taken as the group's end and skipped, and skipSeparator then steps over
    // the separator after the group.
    if (!r.isPunct(r.pos, P_COMMA))
        r.skip();   // the group's closing parenthesis
    r.skipSeparator();
}

// The keys of one EffectInfo block, in their fixed order.
bool readInfo(Reader& r, EffectInfo& e) {
    // Returns false when the block's key or its opening is missing. In every other case it returns
    // true, even if bad values were noted or keys skipped. A failed opening match may still have
    // consumed tokens.
    if (!r.isName(r.pos, "effect"))
        return false;
    r.skip();
    if (!r.match("PP", nullptr, nullptr))
        return false;
    if (r.readNumber("Blend", e.blend)) r.skipSeparator();
    if (r.readCurve("Alpha", e.alpha)) r.skipSeparator();
    if (r.readNumber("BlendOp", e.blendOp)) r.skipSeparator();
    if (r.readVector("C", e.c)) r.skipSeparator();
    if (r.readCurve("ColorB", e.colorB)) r.skipSeparator();
    if (r.readCurve("ColorG", e.colorG)) r.skipSeparator();
    if (r.readNumber("ColorOp", e.colorOp)) r.skipSeparator();
    if (r.readCurve("ColorR", e.colorR)) r.skipSeparator();
    if (r.readNumber("Direction", e.direction)) r.skipSeparator();
    if (r.readCurve("Emission", e.emission)) r.skipSeparator();
    // The Effect key in this position is stepped over and its value dropped.
    if (r.skipNamed("Effect")) r.skipSeparator();
    if (r.readCurve("EmitterCenterX", e.emitterCenterX)) r.skipSeparator();
    if (r.readCurve("EmitterCenterY", e.emitterCenterY)) r.skipSeparator();
    // The settings group sits between EmitterCenterY and Gravity in the fixed order.
    readSettings(r, e.settings);
    if (r.readCurve("Gravity", e.gravity)) r.skipSeparator();
    int32_t mode = 0;
    if (r.readNumber("ImitterMode", mode)) r.skipSeparator();
    // The mode is read as an int and narrowed to a byte, so 257 becomes 1.
    e.imitterMode = uint8_t(mode);
    if (r.readPointList("ImitterPoints", e.imitterPoints)) r.skipSeparator();
    if (r.readVector("ImitterRadius", e.imitterRadius)) r.skipSeparator();
    if (r.skipNamed("ModePath")) r.skipSeparator();
    if (r.readCurve("ParticleLife", e.particleLife)) r.skipSeparator();
    if (r.readVector("ParticleLifeTime", e.particleLifeTime)) r.skipSeparator();
    if (r.readPointList("Pointlist", e.pointlist)) r.skipSeparator();
    if (r.readCurve("RadialAccel", e.radialAccel)) r.skipSeparator();
    if (r.readCurve("Rubbing", e.rubbing)) r.skipSeparator();
    if (r.readCurve("Size", e.size)) r.skipSeparator();
    if (r.readNumber("Speed", e.speed)) r.skipSeparator();
    if (r.readCurve("Spin", e.spin)) r.skipSeparator();
    if (r.readNumber("Spread", e.spread)) r.skipSeparator();
    if (r.readVector("T1", e.t1)) r.skipSeparator();
    if (r.readVector("T2", e.t2)) r.skipSeparator();
    if (r.readCurve("TangentialAccel", e.tangentialAccel)) r.skipSeparator();
    if (r.readTextureName("TextureName", e.textureName)) r.skipSeparator();
    if (r.readBool("UseRandomColorList", e.useRandomColorList)) r.skipSeparator();
    if (r.readCurve("Wind", e.wind)) r.skipSeparator();
    // WindDirection is the last key, so no separator follows it.
    r.readCurve("WindDirection", e.windDirection);
    r.skip();   // the block's closing parenthesis
    return true;
}

// Rectangle edges are truncated to whole pixels; values beyond the int range
// (or not numbers) count as 0.
int32_t whole(float v) {
    // The 1e9 bound keeps the int32_t conversion in range. For example, 3e9 reads as 0 and -2.7 as
    // -2.
    return std::isfinite(v) && std::fabs(v) < 1e9f ? int32_t(v) : 0;
}

bool makeSprite(const EffectInfo& e, Sprite& sprite) {
    // An empty name or a texture that fails to load reports failure, and sprite is left as it was.
    if (e.textureName.empty())
        return false;
    render::Texture* texture = loadSpriteTexture(e.textureName.c_str());
    if (!texture)
        return false;
    sprite.texture = texture;
    // The edges are truncated, not the extents: left 0.5 and width 10.7
    // reach to 11, so the sprite is 11 pixels wide.
    const int32_t left = whole(e.t1.x), top = whole(e.t2.x);
    sprite.left = left;
    sprite.top = top;
    sprite.width = whole(e.t1.x + e.t1.y) - left;
    sprite.height = whole(e.t2.x + e.t2.y) - top;
    sprite.blend = e.blend;
    sprite.c = e.c;
    return true;
}

bool readEntry(Reader& r, fxSystem& system, std::string& message) {
    // Returns false only when no entry starts at the cursor or no emitter is free, and either case
    // stops the caller's loop. An entry whose EffectInfo is missing or unusable still returns true
    // after noting why.
    if (!r.isName(r.pos, "effect") || !r.isPunct(r.pos + 1) || !r.isPunct(r.pos + 2))
        return false;
    // The key 'effect', its separator and the entry's opening parenthesis.
    r.skip(3);
    EntryPlacement placement;
    if (r.readVector("Parallax", placement.parallax)) r.skipSeparator();
    if (r.readVector("Position", placement.position)) r.skipSeparator();
    if (r.readBool("Staticposition", placement.staticPosition)) r.skipSeparator();
    // The emitter is taken and added to the entries before the info is read. An entry with a bad
    // info therefore still holds an emitter, with nothing attached to it.
    fxEmitter* emitter = system.manager().takeEmitter();
    if (!emitter) {
        if (message.empty())
            message = "no free emitter for an entry";
        return false;
    }
    system.entries().push_back({emitter, placement});
    // Ownership moves to the emitter only when a sprite was built; otherwise the info is freed
    // when this function returns.
    auto info = std::make_unique<EffectInfo>();
    Sprite sprite;
    // A block without TextureName counts as not found, so it gets the generic message rather than
    // the texture one.
    bool found = readInfo(r, *info) && !info->textureName.empty();
    if (found && !makeSprite(*info, sprite)) {
        found = false;
        if (message.empty())
            message = "missing sprite texture '" + info->textureName + "'";
    }
    if (found)
        emitter->attach(std::move(info), sprite);
    else if (message.empty())
        message = "can't find EffectInfo in EffectInfo";
    r.skip();   // the entry's closing parenthesis
    return true;
}

}  // namespace

// Tokenises the whole text first, then reads the tokens with a Reader. It returns false only for
// lexer failures and a missing Particle list. Problems inside entries leave a message but still
// return true, with the entries read so far added to system.
bool loadEffectText(const char* text, size_t length, const char* fileName, fxSystem& system,
                    std::string* message) {
    std::string scratch;
    // When the caller passes no message, notes go into a local scratch string, so readers can
    // write unconditionally.
    std::string& msg = message ? *message : scratch;
    msg.clear();
    // Very large lengths are refused so that the int length given to LoadMemory stays in range.
    if (length > size_t(INT32_MAX / 2)) {
        msg = "Lexer Error";
        return false;
    }
    std::vector<LexToken> tokens;
    {
        idLexer lexer(0);
        lexer.SetFlags(LEXFL_NOERRORS | LEXFL_NOWARNINGS);
        // A null text is read as empty, with length 0.
        if (!lexer.LoadMemory(text ? text : "", fileName ? fileName : "", int(text ? length : 0))) {
            msg = "Lexer Error";
            return false;
        }
        LexToken token;
        while (lexer.ReadToken(token))
            tokens.push_back(token);
        if (lexer.HadError()) {
            msg = "Lexer Error";
            return false;
        }
    }
    Reader r(tokens, msg);
    float version = 0.0f;
    // The version is read and ignored, and the skip steps over the comma after it.
    if (r.readNumber("version", version)) r.skip();
    bool autostart = false;
    // autostart stays false when the key is absent.
    if (r.readBool("autostart", autostart)) r.skip();
    if (!r.isName(r.pos, "Particle")) {
        msg = "no Particle list";
        return false;
    }
    r.skip();
    // These are the separator and opening parenthesis of the list. Without them no entries are
    // read, but the load still succeeds.
    if (r.isPunct(r.pos) && r.isPunct(r.pos + 1)) {
        r.skip(2);
        while (!r.atEnd() && readEntry(r, system, msg)) {
            // After an entry the cursor is on the token that follows it, a comma or the list's
            // closing parenthesis. The list ends when no token follows that one, or when the token
            // after it is a closing parenthesis.
            if (r.pos + 1 >= tokens.size())
                break;
            r.skip();
            if (r.isPunct(r.pos, P_PARENCLOSE))
                break;
        }
    }
    // The system is started even when some entries failed.
    if (autostart)
        system.start();
    return true;
}

bool loadEffect(const char* fileName, fxSystem& system, std::string* message) {
    render::ContentFile file;
    // A null name or a file the content system cannot open is logged as missing and gives a File
    // Not Found message.
    if (!fileName || !render::openContent(fileName, file)) {
        core::logMissingFile("effect", fileName);
        if (message)
            *message = std::string("File Not Found: ") + (fileName ? fileName : "");
        return false;
    }
    bool ok = loadEffectText(reinterpret_cast<const char*>(file.data), file.size, fileName, system, message);
    // The content is closed whether or not parsing succeeded.
    render::closeContent(file);
    return ok;
}

}  // namespace particle
