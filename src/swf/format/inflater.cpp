/*
 * Makes a zlib stream read like any base_file: make_inflater wraps an inflater_state in a
 * base_file whose callbacks recover it from the void pointer. Reads are served from a 4096-byte
 * output buffer that refill tops up one zlib pass at a time. Seeking forward inflates and
 * discards; seeking backward restarts from the source's starting position. Closing steps the
 * source back over input zlib read but did not consume. inflate_wrapper instead inflates the rest
 * of one tag into a caller buffer in a single run.
 */
#include "swf/format/inflater.h"

#include <zlib.h>

#include <cstring>

#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/format/swf_stream.h"

namespace swf {
namespace {

constexpr int INPUT_SIZE = 4096;

// Inflates into its own 4096-byte output buffer and serves reads from it,
// so that the many small reads of the tag loop do not each call zlib.
struct inflater_state {
  base_file* source;
  // Source position at construction; restart seeks back here so inflation can begin again from the
  // first compressed byte.
  int source_start;
  z_stream zs{};
  unsigned char input[INPUT_SIZE];
  unsigned char output[INPUT_SIZE];
  int out_pos = 0;       // next byte of output to hand out
  int out_len = 0;       // bytes of output inflated
  // Counts bytes copied out of output, not bytes inflated, so it matches what callers have read
  // and is what inf_tell reports.
  int produced = 0;      // bytes handed out (the stream position)
  bool at_eof = false;   // zlib reported the end of the stream
  bool failed = false;

  explicit inflater_state(base_file* src) : source(src), source_start(src->get_position()) {
    inflateInit(&zs);
  }

  void restart() {
    inflateEnd(&zs);
    // Zeroing sets zalloc, zfree and opaque to null as inflateInit requires, and avail_in 0 makes
    // the next refill read from the restarted source.
    std::memset(&zs, 0, sizeof(zs));
    inflateInit(&zs);
    source->set_position(source_start);
    out_pos = out_len = produced = 0;
    at_eof = false;
    failed = false;
  }

  // Inflates the next piece into the output buffer; false when none comes.
  bool refill() {
    if (at_eof || failed) return false;
    zs.next_out = output;
    zs.avail_out = INPUT_SIZE;
    // Keeps calling zlib until at least one byte comes out, since a pass may consume input, such
    // as a stream header, without producing output.
    while (zs.avail_out == INPUT_SIZE) {
      if (zs.avail_in == 0) {
        int n = source->read_bytes(input, INPUT_SIZE);
        zs.next_in = input;
        zs.avail_in = uInt(n > 0 ? n : 0);
      }
      uInt before_in = zs.avail_in;
      int err = inflate(&zs, Z_SYNC_FLUSH);
      if (err == Z_STREAM_END) {
        at_eof = true;
        break;
      }
      if ((err != Z_OK && err != Z_BUF_ERROR) || (zs.avail_in == before_in && zs.avail_out == INPUT_SIZE)) {
        // A zlib error, or no progress with no more input: the data is bad
        // or cut short.
        failed = true;
        break;
      }
    }
    out_pos = 0;
    out_len = INPUT_SIZE - int(zs.avail_out);
    return out_len > 0;
  }

  int read(void* dst, int bytes) {
    auto* out = static_cast<unsigned char*>(dst);
    int got = 0;
    while (got < bytes) {
      if (out_pos == out_len && !refill()) break;
      // Copies the smaller of what is buffered and what the caller still wants; e.g. 100 buffered
      // and 300 wanted copies 100, then refills.
      int n = out_len - out_pos < bytes - got ? out_len - out_pos : bytes - got;
      std::memcpy(out + got, output + out_pos, size_t(n));
      out_pos += n;
      got += n;
    }
    produced += got;
    return got;
  }

  // Reports the end only once buffered output is drained and zlib can give no more, so bytes
  // inflated before an error are still read.
  bool eof() const { return out_pos == out_len && (at_eof || failed); }
};

int inf_read(void* dst, int bytes, void* data) { return static_cast<inflater_state*>(data)->read(dst, bytes); }
int inf_write(const void*, int, void*) { return 0; }

int inf_seek(int pos, void* data) {
  auto* s = static_cast<inflater_state*>(data);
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
bool inf_eof(void* data) { return static_cast<inflater_state*>(data)->eof(); }

int inf_close(void* data) {
  auto* s = static_cast<inflater_state*>(data);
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
      // Stops at the tag's end even if dst is not full; the returned count is then below size.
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
