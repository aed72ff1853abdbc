/*
 * Turns the JSON text of an input script into input_event values: a small recursive-descent reader
 * builds a json tree, then each top-level object is mapped to an event kind, clamped stage
 * coordinates and a key code. The reader keeps one cursor into a borrowed text and records only
 * the first failure, so callers check the boolean result and then read error(). Event mapping uses
 * key_code_of, which looks up either a single character or a key name.
 */
#include "swfcorpus/input_script.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace swfcorpus {

namespace {

// Just enough JSON for the input scripts: objects, arrays, texts (with
// simple escapes), numbers, true/false/null. Nesting is bounded so that a
// damaged file cannot exhaust the stack.
struct json {
  // type tells which other field is meaningful: num for number and boolean (1 or 0), str for text,
  // items for list, members for object.
  enum type_t { null, boolean, number, text, list, object } type = null;
  double num = 0;
  std::string str;
  std::vector<json> items;
  std::map<std::string, json> members;

  // Returns null when the member is absent, so callers can test presence and type in one
  // condition.
  const json* member(const char* name) const {
    auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
};

// Keeps a reference to the text, so the string must outlive the reader; m_at only ever moves
// forward.
class json_reader {
 public:
  explicit json_reader(const std::string& text) : m_text(text) {}

  // Succeeds only when one value fills the text apart from whitespace around it; for "[1] x" the
  // list reads, then the trailing x fails.
  bool read_document(json* out) {
    if (!read_value(out, 0)) return false;
    skip_space();
    return m_at == m_text.size() || fail("text after the end");
  }
  const std::string& error() const { return m_error; }

 private:
  // Depth 0 is the top value, so at most 33 levels of nesting read before failing.
  static constexpr int MAX_DEPTH = 32;

  // Keeps the first reason only: an inner failure returns false through every enclosing read, and
  // their own fail calls must not overwrite it. Always returns false so it can end a return
  // expression.
  bool fail(const char* why) {
    if (m_error.empty()) m_error = std::string(why) + " at byte " + std::to_string(m_at);
    return false;
  }
  void skip_space() {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                    m_text[m_at] == '\t'))
      ++m_at;
  }
  // Skips whitespace first, so separators and closing brackets may be preceded by spaces.
  bool take(char c) {
    skip_space();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  // Matches the literal at the cursor without skipping space (read_value already did) and leaves
  // the cursor where it was on a miss.
  bool take_word(const char* word) {
    const std::string w(word);
    if (m_text.compare(m_at, w.size(), w) != 0) return false;
    m_at += w.size();
    return true;
  }

  bool read_value(json* out, int depth) {
    if (depth > MAX_DEPTH) return fail("nesting too deep");
    skip_space();
    if (m_at >= m_text.size()) return fail("unexpected end");
    const char c = m_text[m_at];
    if (c == '{') return read_object(out, depth);
    if (c == '[') return read_list(out, depth);
    if (c == '"') {
      out->type = json::text;
      return read_text(&out->str);
    }
    if (take_word("true") || take_word("false")) {
      out->type = json::boolean;
      // After take_word the cursor is just past the word, so two back lands on 'u' in true and on
      // 's' in false.
      out->num = m_text[m_at - 2] == 'u' ? 1 : 0;   // tr(u)e, fal(s)e
      return true;
    }
    // Nothing needs writing, since a default json already has type null.
    if (take_word("null")) return true;
    return read_number(out);
  }

  // Anything strtod accepts counts as a number; when it consumes nothing, the text holds no value
  // the reader knows and the whole read fails.
  bool read_number(json* out) {
    const char* start = m_text.c_str() + m_at;
    char* end = nullptr;
    out->num = std::strtod(start, &end);
    if (end == start) return fail("not a value");
    out->type = json::number;
    m_at += size_t(end - start);
    return true;
  }

  // Expects the cursor on the opening quote and appends the decoded characters to *out, leaving
  // the cursor after the closing quote.
  bool read_text(std::string* out) {
    ++m_at;   // the opening quote
    while (m_at < m_text.size()) {
      char c = m_text[m_at++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (m_at >= m_text.size()) break;
      char e = m_text[m_at++];
      switch (e) {
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'r': *out += '\r'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'u': {
          if (m_at + 4 > m_text.size()) return fail("cut \\u escape");
          const unsigned code = unsigned(std::strtoul(m_text.substr(m_at, 4).c_str(), nullptr, 16));
          m_at += 4;
          append_utf8(out, code);
          break;
        }
        default: *out += e; break;   // \" \\ \/
      }
    }
    return fail("unterminated text");
  }

  // Encodes a code as one to three UTF-8 bytes by its size; e.g. 0xE9 becomes 0xC3 then 0xA9.
  static void append_utf8(std::string* out, unsigned code) {
    if (code < 0x80) {
      *out += char(code);
    } else if (code < 0x800) {
      *out += char(0xC0 | (code >> 6));
      *out += char(0x80 | (code & 0x3F));
    } else {
      *out += char(0xE0 | (code >> 12));
      *out += char(0x80 | ((code >> 6) & 0x3F));
      *out += char(0x80 | (code & 0x3F));
    }
  }

  // Entered on '['; an empty list is accepted, otherwise values separated by commas until ']'.
  bool read_list(json* out, int depth) {
    ++m_at;
    out->type = json::list;
    if (take(']')) return true;
    do {
      out->items.emplace_back();
      if (!read_value(&out->items.back(), depth + 1)) return false;
    } while (take(','));
    return take(']') || fail("expected ']'");
  }

  // Member names must be quoted texts; each value is read straight into the map entry for its
  // name.
  bool read_object(json* out, int depth) {
    ++m_at;
    out->type = json::object;
    if (take('}')) return true;
    do {
      skip_space();
      std::string name;
      if (m_at >= m_text.size() || m_text[m_at] != '"' || !read_text(&name)) return fail("expected a member name");
      if (!take(':')) return fail("expected ':'");
      if (!read_value(&out->members[name], depth + 1)) return false;
    } while (take(','));
    return take('}') || fail("expected '}'");
  }

  const std::string& m_text;
  size_t m_at = 0;
  std::string m_error;
};

// Non-numbers and NaN or infinite values read as 0; others are clamped to ±1e6 and rounded, e.g.
// 12.6 gives 13 and 5e9 gives 1000000.
int coordinate(const json& v) {
  if (v.type != json::number || !std::isfinite(v.num)) return 0;
  constexpr double limit = 1e6;   // far outside any stage, still an int
  return int(std::lround(v.num < -limit ? -limit : v.num > limit ? limit : v.num));
}

// A missing or unknown type leaves the kind as other; position and key are still read whatever the
// kind.
input_event event_of(const json& e) {
  input_event ev;
  const json* type = e.member("type");
  const std::string t = type && type->type == json::text ? type->str : "";
  if (t == "Wait") ev.kind = input_event::wait;
  else if (t == "MouseMove") ev.kind = input_event::mouse_move;
  else if (t == "MouseDown") ev.kind = input_event::mouse_down;
  else if (t == "MouseUp") ev.kind = input_event::mouse_up;
  else if (t == "KeyDown") ev.kind = input_event::key_down;
  else if (t == "KeyUp") ev.kind = input_event::key_up;
  // pos must be a list of exactly two entries, otherwise x and y stay 0.
  if (const json* pos = e.member("pos"); pos && pos->type == json::list && pos->items.size() == 2) {
    ev.x = coordinate(pos->items[0]);
    ev.y = coordinate(pos->items[1]);
  }
  // key is either a text naming the key or an object whose Char text holds the character; when
  // Char is present, it decides the code.
  if (const json* key = e.member("key")) {
    if (key->type == json::text) ev.key_code = key_code_of("", key->str);
    const json* ch = key->member("Char");
    if (ch && ch->type == json::text) ev.key_code = key_code_of(ch->str, "");
  }
  return ev;
}

}  // namespace

// On a parse failure *out is untouched; it is cleared once the top value is a list, so an event
// that is no object leaves the events before it in *out.
bool read_input_script(const std::string& text, std::vector<input_event>* out, std::string* error) {
  json doc;
  json_reader reader(text);
  if (!reader.read_document(&doc)) {
    if (error) *error = reader.error();
    return false;
  }
  if (doc.type != json::list) {
    if (error) *error = "not a list of events";
    return false;
  }
  out->clear();
  for (const json& e : doc.items) {
    if (e.type != json::object) {
      if (error) *error = "an event that is no object";
      return false;
    }
    out->push_back(event_of(e));
  }
  return true;
}

// A one-character text is looked up as a character and the name is ignored; any other length,
// empty included, goes to the named-key table. Lower-case letters map to their upper-case code,
// e.g. "a" gives 65 like "A".
int key_code_of(const std::string& character, const std::string& named) {
  if (character.size() == 1) {
    const char c = character[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
    static const std::map<char, int> punctuation = {
        {';', 186}, {'=', 187}, {',', 188}, {'-', 189}, {'.', 190}, {'/', 191},
        {'`', 192}, {'[', 219}, {'\\', 220}, {']', 221}, {'\'', 222}};
    auto it = punctuation.find(c);
    return it == punctuation.end() ? 0 : it->second;
  }
  static const std::map<std::string, int> keys = {
      {"Backspace", 8}, {"Tab", 9},       {"Enter", 13},     {"Shift", 16},      {"Control", 17},
      {"Alt", 18},      {"CapsLock", 20}, {"Escape", 27},    {"Space", 32},      {"PageUp", 33},
      {"PageDown", 34}, {"End", 35},      {"Home", 36},      {"ArrowLeft", 37},  {"ArrowUp", 38},
      {"ArrowRight", 39}, {"ArrowDown", 40}, {"Insert", 45}, {"Delete", 46}};
  auto it = keys.find(named);
  return it == keys.end() ? 0 : it->second;
}

}  // namespace swfcorpus
