// The built-in stream kinds of base_file: stdio streams, host files and
// memory files.
#include <cstdio>
#include <cstring>
#include <new>

#include "swf/base/base_file.h"
#include "swf/base/membuf.h"

namespace swf {
namespace {

// --- stdio -------------------------------------------------------------

struct stdio_data {
  // The stream being read or written.
  FILE* stream;
  // When false, std_close leaves the stream open for its owner, as with stdin or stdout.
  bool close_on_destroy;
};

int std_read(void* dst, int bytes, void* data) {
  return int(std::fread(dst, 1, size_t(bytes), static_cast<stdio_data*>(data)->stream));
}
int std_write(const void* src, int bytes, void* data) {
  return int(std::fwrite(src, 1, size_t(bytes), static_cast<stdio_data*>(data)->stream));
}
int std_seek(int pos, void* data) {
  // fseek's nonzero failure result becomes SEEK_FAILED; success is 0, which matches NO_ERROR.
  return std::fseek(static_cast<stdio_data*>(data)->stream, pos, SEEK_SET) ? base_file::SEEK_FAILED : 0;
}
int std_seek_to_end(void* data) {
  return std::fseek(static_cast<stdio_data*>(data)->stream, 0, SEEK_END) ? base_file::SEEK_FAILED : 0;
}
int std_tell(const void* data) {
  // ftell gives -1 on failure, and positions beyond int range do not fit the narrowed result.
  return int(std::ftell(static_cast<const stdio_data*>(data)->stream));
}
bool std_eof(void* data) { return std::feof(static_cast<stdio_data*>(data)->stream) != 0; }
int std_close(void* data) {
  auto* d = static_cast<stdio_data*>(data);
  int result = 0;
  // The holder is deleted even when fclose fails, so the stream is never touched again after
  // close.
  if (d->close_on_destroy && std::fclose(d->stream) != 0) result = base_file::CLOSE_FAILED;
  delete d;
  return result;
}

// --- memory ------------------------------------------------------------

struct memory_data {
  membuf buffer;
  // Read and write offset; the seek callbacks keep it between 0 and the buffer size.
  int position = 0;
};

int mem_read(void* dst, int bytes, void* data) {
  auto* d = static_cast<memory_data*>(data);
  // Bytes left after the position. With a 10-byte buffer at position 7, a 5-byte read copies 3 and
  // leaves position 10.
  int left = d->buffer.size() - d->position;
  int n = bytes < left ? bytes : left;
  if (n <= 0) return 0;
  std::memcpy(dst, static_cast<const char*>(d->buffer.data()) + d->position, size_t(n));
  d->position += n;
  return n;
}

int mem_write(const void* src, int bytes, void* data) {
  auto* d = static_cast<memory_data*>(data);
  if (d->buffer.is_read_only()) {
    // Overwriting inside the caller's bytes is not allowed either.
    return 0;
  }
  int end = d->position + bytes;
  // Writing past the end grows the buffer to exactly the end offset; if the resize fails, nothing
  // is written and the position stays.
  if (end > d->buffer.size() && !d->buffer.resize(end)) return 0;
  // Bytes before the old end are overwritten in place, so writing after a seek replaces contents
  // instead of inserting.
  std::memcpy(static_cast<char*>(d->buffer.writable_data()) + d->position, src, size_t(bytes));
  d->position = end;
  return bytes;
}

int mem_seek(int pos, void* data) {
  auto* d = static_cast<memory_data*>(data);
  // An out-of-range target still moves the position, clamped to the nearest end, and returns
  // SEEK_FAILED.
  if (pos < 0) {
    d->position = 0;
    return base_file::SEEK_FAILED;
  }
  if (pos > d->buffer.size()) {
    d->position = d->buffer.size();
    return base_file::SEEK_FAILED;
  }
  d->position = pos;
  return 0;
}

int mem_seek_to_end(void* data) {
  auto* d = static_cast<memory_data*>(data);
  d->position = d->buffer.size();
  return 0;
}

int mem_tell(const void* data) { return static_cast<const memory_data*>(data)->position; }

bool mem_eof(void* data) {
  auto* d = static_cast<memory_data*>(data);
  // An empty buffer is at end of file from the start.
  return d->position >= d->buffer.size();
}

int mem_close(void* data) {
  delete static_cast<memory_data*>(data);   // a read-only membuf frees nothing
  return 0;
}

}  // namespace

base_file::base_file(FILE* stream, bool close_on_destroy) {
  // With no stream, nothing is bound: every read and write returns 0, get_eof is true, and the
  // error stays OPEN_FAILED.
  if (!stream) {
    m_error = OPEN_FAILED;
    return;
  }
  bind(new stdio_data{stream, close_on_destroy}, std_read, std_write, std_seek, std_seek_to_end,
       std_tell, std_eof, std_close);
}

// Either argument null gives a null stream, so the file ends up in the OPEN_FAILED state; the name
// is set only after a successful open.
base_file::base_file(const char* path, const char* mode)
    : base_file(path && mode ? std::fopen(path, mode) : nullptr, true) {
  if (m_error == NO_ERROR) set_name(path);
}

base_file::base_file(memory_buffer_enum) {
  bind(new memory_data, mem_read, mem_write, mem_seek, mem_seek_to_end, mem_tell, mem_eof,
       mem_close);
  // Marks m_data as memory_data, which get_memory_buffer relies on because m_data itself carries
  // no type.
  m_is_memory = true;
}

base_file::base_file(memory_buffer_enum e, int size, const void* bytes) : base_file(e) {
  auto* d = static_cast<memory_data*>(m_data);
  // The membuf the delegated constructor made is destroyed and rebuilt in place as a read-only
  // view of the caller's bytes, which must outlive this file; mem_write refuses every write to it.
  d->buffer.~membuf();
  new (&d->buffer) membuf(membuf::READ_ONLY, bytes, size);
}

const membuf* base_file::get_memory_buffer() const {
  // After close, m_data is null, so the result is also null.
  return m_is_memory && m_data ? &static_cast<const memory_data*>(m_data)->buffer : nullptr;
}

}  // namespace swf
