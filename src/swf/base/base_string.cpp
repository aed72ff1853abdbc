/*
 * Implements a 16-byte string that stores up to 14 bytes inline, with the flag byte holding length
 * + 1. Longer text goes in a heap block, marked by flag 0xFF, whose size field holds length + 1.
 * resize is the single place that switches between the two layouts and keeps the terminator.
 * assign and append copy their source first when it may lie in the string's own buffer. Lengths
 * are clamped to MAX_LENGTH, and each clamp sets a process-wide flag that take_length_overflow
 * reads and clears.
 */
#include "swf/base/base_string.h"

#include <strings.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <new>

#include "swf/base/utf8.h"

namespace swf {
namespace {

// Heap blocks hold the text and its terminator in 16-byte steps with room
// to spare: 15 characters already take a 32-byte block.
int heap_capacity_for(int length) { return (length + 1 + 16) & ~15; }

// Shared by all strings and threads; relaxed ordering is enough because it is only a sticky
// signal.
std::atomic<bool> s_length_overflow{false};

int clamp_length(int n) {
  if (n <= base_string::MAX_LENGTH) return n;
  s_length_overflow.store(true, std::memory_order_relaxed);
  return base_string::MAX_LENGTH;
}

}  // namespace

// The inline layout of one flag byte plus 15 text bytes relies on this size.
static_assert(sizeof(base_string) == 16, "base_string must stay 16 bytes");
static_assert(sizeof(base_stringi) == sizeof(base_string), "same storage");

// Uses the POSIX strcasecmp, which ignores case only for ASCII letters in the C locale.
int stricmp(const char* a, const char* b) { return strcasecmp(a, b); }

bool base_string::take_length_overflow() {
  return s_length_overflow.exchange(false, std::memory_order_relaxed);
}

base_string::base_string() {
  // Flag 1 means inline with length 0.
  m_local.flag = 1;
  m_local.text[0] = 0;
}

base_string::base_string(const char* text) : base_string() {
  if (text) assign(text, int(std::strlen(text)));
}

base_string::base_string(const char* bytes, int count) : base_string() {
  if (bytes && count > 0) assign(bytes, count);
}

base_string::base_string(const base_string& other) : base_string() {
  assign(other.c_str(), other.size());
}

base_string::base_string(base_string&& other) noexcept {
  // Takes over the other string's bytes, heap pointer included. The other string is then reset to
  // empty inline, so its destructor does not free the block that moved here.
  std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(*this));
  other.m_local.flag = 1;
  other.m_local.text[0] = 0;
}

base_string::~base_string() {
  if (!is_inline()) std::free(m_heap.buffer);
}

base_string& base_string::operator=(const char* text) {
  // Assigning the string's own c_str is skipped, since there is nothing to change.
  if (text && text != c_str()) assign(text, int(std::strlen(text)));
  return *this;
}

base_string& base_string::operator=(const base_string& other) {
  if (&other != this) assign(other.c_str(), other.size());
  return *this;
}

base_string& base_string::operator=(base_string&& other) noexcept {
  if (&other != this) {
    this->~base_string();
    // Destroys and then move-constructs in place, which frees any heap block first.
    new (this) base_string(static_cast<base_string&&>(other));
  }
  return *this;
}

const char* base_string::c_str() const { return is_inline() ? m_local.text : m_heap.buffer; }
char* base_string::data() { return is_inline() ? m_local.text : m_heap.buffer; }
int base_string::size() const { return is_inline() ? m_local.flag - 1 : int(m_heap.size) - 1; }
// Capacity is worked out again from the size, never stored, so any resize that changes the 16-byte
// step needs a new block.
int base_string::capacity() const { return is_inline() ? 0 : heap_capacity_for(size()); }
char& base_string::operator[](int i) { return data()[i]; }
char base_string::operator[](int i) const { return c_str()[i]; }

void base_string::resize(int n) {
  if (n < 0) n = 0;
  n = clamp_length(n);
  int old_len = size();
  if (n <= INLINE_MAX) {
    if (!is_inline()) {
      char* old = m_heap.buffer;
      // The text bytes overlay the heap fields, so the old pointer is saved before the copy and
      // freed after it. Bytes past n are cut by the terminator written below.
      std::memcpy(m_local.text, old, 15);   // the first 15 bytes remain
      std::free(old);
    } else if (n > old_len) {
      // Growing inline zero-fills the new bytes.
      std::memset(m_local.text + old_len, 0, size_t(n - old_len));
    }
    m_local.flag = uint8_t(n + 1);
    m_local.text[n] = 0;
    return;
  }
  int cap = heap_capacity_for(n);
  // A new block is needed whenever the step changes, when shrinking as well. For n=20 the capacity
  // is (21+16)&~15=32; for n=40 it is 48.
  if (is_inline() || capacity() != cap) {
    char* block = static_cast<char*>(std::malloc(size_t(cap)));
    int keep = old_len < n ? old_len : n;
    std::memcpy(block, c_str(), size_t(keep));
    // The tail is zero-filled, so grown strings read as NULs up to the terminator.
    std::memset(block + keep, 0, size_t(cap - keep));
    if (!is_inline()) std::free(m_heap.buffer);
    m_heap.flag = HEAP_FLAG;
    m_heap.buffer = block;
  } else if (n > old_len) {
    std::memset(m_heap.buffer + old_len, 0, size_t(n - old_len));
  }
  m_heap.size = uint32_t(n + 1);
  m_heap.buffer[n] = 0;
}

void base_string::assign(const char* bytes, int count) {
  const char* own = c_str();
  // The end of the range is included, so a pointer to our own terminator also takes the copy path.
  if (bytes >= own && bytes <= own + size()) {
    // The source lives in our own buffer, which resize may move.
    base_string copy(bytes, count);
    *this = static_cast<base_string&&>(copy);
    return;
  }
  count = clamp_length(count);
  resize(count);
  std::memmove(data(), bytes, size_t(count));
}

void base_string::append(const char* bytes, int count) {
  if (count <= 0) return;
  int old_len = size();
  // The total is capped at MAX_LENGTH and count becomes the room that is left: with old_len =
  // MAX_LENGTH-2 and count 5, only 2 bytes are appended and the overflow flag is set.
  count = clamp_length(int(std::min<int64_t>(int64_t(old_len) + count, INT32_MAX))) - old_len;
  if (count <= 0) return;
  // bytes may point into this string; copy before resizing moves it.
  base_string copy(bytes, count);
  resize(old_len + count);
  std::memcpy(data() + old_len, copy.c_str(), size_t(count));
}

void base_string::clear() { resize(0); }

static int compare_bytes(const char* a, const char* b) {
  // Ordering stops at the first NUL, whereas equality between base_strings compares every byte up
  // to size.
  return std::strcmp(a, b);   // strcmp orders by unsigned byte values
}

// A null pointer is never equal, less or greater.
bool base_string::operator==(const char* text) const { return text && compare_bytes(c_str(), text) == 0; }
bool base_string::operator<(const char* text) const { return text && compare_bytes(c_str(), text) < 0; }
bool base_string::operator>(const char* text) const { return text && compare_bytes(c_str(), text) > 0; }
bool base_string::operator==(const base_string& s) const {
  return size() == s.size() && std::memcmp(c_str(), s.c_str(), size_t(size())) == 0;
}
bool base_string::operator<(const base_string& s) const { return compare_bytes(c_str(), s.c_str()) < 0; }
bool base_string::operator>(const base_string& s) const { return compare_bytes(c_str(), s.c_str()) > 0; }

base_string& base_string::operator+=(const char* text) {
  if (text) append(text, int(std::strlen(text)));
  return *this;
}

base_string& base_string::operator+=(char ch) {
  // Appending NUL would cut the text when read through c_str, so it is dropped.
  if (ch) append(&ch, 1);
  return *this;
}

base_string& base_string::operator+=(const base_string& s) {
  append(s.c_str(), s.size());
  return *this;
}

base_string base_string::operator+(const char* text) const {
  base_string result(*this);
  result += text;
  return result;
}

void base_string::erase(int pos, int count) {
  int len = size();
  // Out-of-range positions and non-positive counts change nothing; a count that runs past the end
  // is clipped, so erase(2, 100) on "abcdef" leaves "ab".
  if (pos < 0 || pos >= len || count <= 0) return;
  if (count > len - pos) count = len - pos;
  char* d = data();
  std::memmove(d + pos, d + pos + count, size_t(len - pos - count));
  resize(len - count);
}

void base_string::insert(int pos, char ch) {
  int len = size();
  if (pos < 0 || pos > len || ch == 0) return;
  // Already at MAX_LENGTH: nothing is inserted, but the overflow flag is still set.
  if (clamp_length(len + 1) == len) return;
  resize(len + 1);
  char* d = data();
  std::memmove(d + pos + 1, d + pos, size_t(len - pos));
  d[pos] = ch;
}

bool base_stringi::operator==(const char* text) const { return text && stricmp(c_str(), text) == 0; }
bool base_stringi::operator==(const base_stringi& s) const {
  return size() == s.size() && stricmp(c_str(), s.c_str()) == 0;
}
bool base_stringi::operator<(const base_stringi& s) const { return stricmp(c_str(), s.c_str()) < 0; }

const base_stringi& to_base_stringi(const base_string& s) {
  // The cast is valid because base_stringi adds no data; the static_assert above checks the two
  // sizes match.
  return static_cast<const base_stringi&>(s);
}

}  // namespace swf
