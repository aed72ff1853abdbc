/*
 * Presents a zlib stream as a read-only base_file: make_inflater wraps an inflater_state in a
 * base_file whose callbacks recover it from the void pointer. Reads inflate straight into the
 * caller's buffer, feeding zlib 4096-byte chunks from the source. Seeking forward inflates into
 * scratch space, and seeking backward restarts from the source's starting position. Closing steps
 * the source back over unconsumed input. inflate_wrapper inflates the rest of one tag into a
 * caller buffer in one run.
 */
#include "swf/inflater.h"

#include <zlib.h>

#include <cstring>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/swf_stream.h"

namespace swf {
namespace {

constexpr int INPUT_SIZE = 4096;

struct inflater_state {
  base_file* source;
  int source_start;
  z_stream zs{};
  unsigned char input[INPUT_SIZE];
  // Total inflated bytes handed to callers; this is the stream position that inf_tell reports and
  // inf_seek compares against.
  int produced = 0;
  bool at_eof = false;
  bool failed = false;

  explicit inflater_state(base_file* src) : source(src), source_start(src->get_position()) {
    inflateInit(&zs);
  }

  void restart() {
    inflateEnd(&zs);
    std::memset(&zs, 0, sizeof(zs));
    inflateInit(&zs);
    source->set_position(source_start);
    produced = 0;
    at_eof = false;
    failed = false;
  }

  int read(void* dst, int bytes) {
    // After the end or a failure, every read returns 0 until restart.
    if (at_eof || failed || bytes <= 0) return 0;
    zs.next_out = static_cast<Bytef*>(dst);
    zs.avail_out = uInt(bytes);
    while (zs.avail_out > 0) {
      if (zs.avail_in == 0) {
        int n = source->read_bytes(input, INPUT_SIZE);
        zs.next_in = input;
        zs.avail_in = uInt(n > 0 ? n : 0);
      }
      uInt before_in = zs.avail_in;
      uInt before_out = zs.avail_out;
      int err = inflate(&zs, Z_SYNC_FLUSH);
      if (err == Z_STREAM_END) {
        at_eof = true;
        break;
      }
      if (err != Z_OK && err != Z_BUF_ERROR) {
        failed = true;
        break;
      }
      if (zs.avail_in == before_in && zs.avail_out == before_out) {
        // No progress and no more input: the compressed data is cut short.
        failed = true;
        break;
      }
    }
    // Returns what was produced even when the loop stopped on an error, so a stop shows as a short
    // count rather than 0.
    int got = bytes - int(zs.avail_out);
    produced += got;
    return got;
  }
};

int inf_read(void* dst, int bytes, void* data) { return static_cast<inflater_state*>(data)->read(dst, bytes); }
int inf_write(const void*, int, void*) { return 0; }

int inf_seek(int pos, void* data) {
  auto* s = static_cast<inflater_state*>(data);
  // Going backwards needs a fresh inflation from source_start; e.g. at produced 5000, a seek to
  // 100 restarts, then inflates and discards 100 bytes.
  if (pos < s->produced) s->restart();
  unsigned char scratch[INPUT_SIZE];
  while (s->produced < pos) {
    int want = pos - s->produced < INPUT_SIZE ? pos - s->produced : INPUT_SIZE;
    if (s->read(scratch, want) <= 0) break;
  }
  return s->produced == pos ? 0 : base_file::SEEK_FAILED;
}

int inf_seek_to_end(void* data) {
  auto* s = static_cast<inflater_state*>(data);
  unsigned char scratch[INPUT_SIZE];
  while (s->read(scratch, INPUT_SIZE) > 0) {
  }
  return 0;
}

int inf_tell(const void* data) { return static_cast<const inflater_state*>(data)->produced; }
bool inf_eof(void* data) { return static_cast<inflater_state*>(data)->at_eof; }

int inf_close(void* data) {
  auto* s = static_cast<inflater_state*>(data);
  // Input read from the source but not yet consumed by zlib is given back, leaving the source just
  // past the compressed data.
  if (s->zs.avail_in > 0) s->source->set_position(s->source->get_position() - int(s->zs.avail_in));
  int err = inflateEnd(&s->zs);
  delete s;
  return err == Z_OK ? 0 : base_file::CLOSE_FAILED;
}

}  // namespace

base_file* make_inflater(base_file* source) {
  auto* state = new inflater_state(source);
  auto* f = new base_file(state, inf_read, inf_write, inf_seek, inf_seek_to_end, inf_tell, inf_eof, inf_close);
  f->set_name(source->get_name().c_str());
  return f;
}

int inflate_wrapper(swf_stream* in, unsigned char* dst, int size) {
  z_stream zs{};
  int err = inflateInit(&zs);
  if (err != Z_OK) {
    log_error("error: inflate_wrapper() inflateInit() returned %d\n", err);
    return 0;
  }
  zs.next_out = dst;
  zs.avail_out = uInt(size);
  unsigned char buf[INPUT_SIZE];
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0) {
      int left = in->remaining();
      // Stops at the tag's end; the count returned then falls short of size.
      if (left <= 0) break;
      int n = left < INPUT_SIZE ? left : INPUT_SIZE;
      in->read_bytes(buf, n);
      zs.next_in = buf;
      zs.avail_in = uInt(n);
    }
    err = inflate(&zs, Z_SYNC_FLUSH);
    if (err == Z_STREAM_END) break;
    if (err != Z_OK) {
      log_error("error: inflate_wrapper() inflate() returned %d\n", err);
      break;
    }
  }
  int produced = size - int(zs.avail_out);
  err = inflateEnd(&zs);
  if (err != Z_OK) log_error("error: inflate_wrapper() inflateEnd() return %d\n", err);
  return produced;
}

}  // namespace swf
