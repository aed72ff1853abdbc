// Byte stream of the player. Every operation goes through replaceable
// callbacks, so the engine can feed movies from anywhere; host files,
// stdio streams and memory files are built in.
#pragma once
#include <cstdint>
#include <cstdio>

#include "swf/base/base_string.h"

namespace swf {

class membuf;

class base_file {
 public:
  using read_func        = int (*)(void* dst, int bytes, void* data);
  using write_func       = int (*)(const void* src, int bytes, void* data);
  using seek_func        = int (*)(int position, void* data);
  using seek_to_end_func = int (*)(void* data);
  using tell_func        = int (*)(const void* data);
  using get_eof_func     = bool (*)(void* data);
  using close_func       = int (*)(void* data);

#ifdef NO_ERROR   // Windows' headers make it a macro (0L); the member wins here
#undef NO_ERROR
#endif
  enum error_code { NO_ERROR = 0, OPEN_FAILED = 1, SEEK_FAILED = 4, CLOSE_FAILED = 5 };
  enum memory_buffer_enum { memory_buffer };

  base_file(void* data, read_func r, write_func w, seek_func s, seek_to_end_func se,
            tell_func t, get_eof_func eof, close_func c);
  base_file(FILE* stream, bool close_on_destroy);
  base_file(const char* path, const char* mode);
  explicit base_file(memory_buffer_enum);                        // growable, empty
  base_file(memory_buffer_enum, int size, const void* bytes);    // read-only view
  ~base_file();
  base_file(const base_file&) = delete;
  base_file& operator=(const base_file&) = delete;

  const base_string& get_name() const { return m_name; }
  void set_name(const char* name) { m_name = name ? name : ""; }

  int  read_bytes(void* dst, int bytes);
  int  write_bytes(const void* src, int bytes);
  uint8_t read_byte();
  int  write_byte(uint8_t b);
  uint16_t read_le16();
  uint32_t read_le32();
  uint64_t read_le64();
  void write_le16(uint16_t v);
  void write_le32(uint32_t v);
  void write_le64(uint64_t v);
  float  read_float32();
  double read_double64();
  void write_float32(float v);
  void write_double64(double v);

  int  read_string(char* dst, int max, char delimiter);   // count, or -1
  int  write_string(const char* s);                       // text and its NUL
  int  printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  int  copy_from(base_file* other);
  int  copy_to(membuf* dst);
  int  copy_bytes(base_file* src, int count);

  int  get_position() const;
  int  set_position(int position);
  int  go_to_end();
  bool get_eof();
  int  get_error() const { return m_error; }

  // The in-memory contents of a memory file (null for other streams).
  const membuf* get_memory_buffer() const;

 private:
  void close();
  void bind(void* data, read_func r, write_func w, seek_func s, seek_to_end_func se,
            tell_func t, get_eof_func eof, close_func c);

  base_string m_name;
  void* m_data = nullptr;
  read_func m_read = nullptr;
  write_func m_write = nullptr;
  seek_func m_seek = nullptr;
  seek_to_end_func m_seek_to_end = nullptr;
  tell_func m_tell = nullptr;
  get_eof_func m_get_eof = nullptr;
  close_func m_close = nullptr;
  int m_error = NO_ERROR;
  bool m_is_memory = false;
};

}  // namespace swf
