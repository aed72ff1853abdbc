// Byte strings of the player.
//
//   base_string   16 bytes; up to 14 characters live inline, longer text on
//                 the heap in 16-byte steps. UTF-8 aware helpers (utf8_*),
//                 everything else works on bytes.
//   base_stringi  the same storage, compared and hashed without ASCII case.
#pragma once
#include <cstddef>
#include <cstdint>

namespace swf {

int stricmp(const char* a, const char* b);   // ASCII case-insensitive compare

class base_string {
 public:
  static constexpr int INLINE_MAX = 14;      // longest text kept inline
  // Longest text a string holds. Growth past it (a script doubling a text
  // in a loop) stops at this length and raises a flag that the action
  // interpreter reads to stop the script, so memory stays bounded.
  static constexpr int MAX_LENGTH = 1 << 24;
  // True when a string was cut to MAX_LENGTH since the last call.
  static bool take_length_overflow();

  base_string();
  base_string(const char* text);             // null gives the empty string
  base_string(const char* bytes, int count);
  base_string(const base_string& other);
  base_string(base_string&& other) noexcept;
  ~base_string();

  base_string& operator=(const char* text);  // null leaves the string alone
  base_string& operator=(const base_string& other);
  base_string& operator=(base_string&& other) noexcept;

  const char* c_str() const;
  int  size() const;                         // bytes, without the terminator
  int  length() const { return size(); }
  bool empty() const { return size() == 0; }
  bool is_inline() const { return m_local.flag != HEAP_FLAG; }
  int  capacity() const;                     // heap bytes, 0 when inline
  char& operator[](int i);
  char  operator[](int i) const;

  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator<(const char* text) const;
  bool operator>(const char* text) const;
  bool operator==(const base_string& s) const;
  bool operator!=(const base_string& s) const { return !(*this == s); }
  bool operator<(const base_string& s) const;
  bool operator>(const base_string& s) const;

  base_string& operator+=(const char* text);
  base_string& operator+=(char ch);          // a NUL character is ignored
  base_string& operator+=(const base_string& s);
  base_string  operator+(const char* text) const;

  void erase(int pos, int count);
  void insert(int pos, char ch);
  void clear();
  void resize(int n);                        // length n, terminated

  // UTF-8 views of the bytes.
  int         utf8_length() const;
  uint32_t    utf8_char_at(int index) const; // 0 past the end
  base_string utf8_substring(int start, int end) const;
  base_string utf8_to_upper() const;
  base_string utf8_to_lower() const;
  void        append_wide_char(uint16_t ch);
  void        append_wide_char(uint32_t ch);
  static int  utf8_char_count(const char* text, int bytes);
  static void encode_utf8_from_wchar(base_string* result, const uint16_t* wstr);
  static void encode_utf8_from_wchar(base_string* result, const uint32_t* wstr);

 protected:
  static constexpr uint8_t HEAP_FLAG = 0xFF;

  char* data();
  void  assign(const char* bytes, int count);
  void  append(const char* bytes, int count);

  struct local_rep {
    uint8_t flag;        // length + 1
    char    text[15];
  };
  struct heap_rep {
    uint8_t  flag;       // HEAP_FLAG
    uint32_t size;       // length + 1; the capacity follows from it
    char*    buffer;
  };
  union {
    local_rep m_local;
    heap_rep  m_heap;
  };
};

// Case-insensitive (ASCII) view of the same storage.
class base_stringi : public base_string {
 public:
  using base_string::base_string;
  base_stringi() = default;
  base_stringi(const base_string& s) : base_string(s) {}

  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator==(const base_stringi& s) const;
  bool operator!=(const base_stringi& s) const { return !(*this == s); }
  bool operator<(const base_stringi& s) const;
};

// Views a base_string as case-insensitive without copying.
const base_stringi& to_base_stringi(const base_string& s);

}  // namespace swf
