/*
 * Reads back SWF bytes so tests can check what is written. parseMovie checks the 8-byte header,
 * inflates a CWS body or copies an FWS one into a single uncompressed buffer, then reads the frame
 * rectangle, frame rate and frame count with a BitReader and passes the remaining bytes to
 * walkTags. walkTags splits a tag list into TagRecords and stops at the End tag (code 0).
 * checkSprite applies walkTags to a DefineSprite body once its id and frame count are read.
 * BitReader reads bit fields most significant bit first and byte fields little-endian from a
 * bounded buffer; a read past the end sets a flag that nothing clears and yields zero, so callers
 * can read several fields and check failed() once.
 */
#include "SwfReader.h"

#include "swfbuild/Movie.h"

namespace swfcheck {

// Bits cross byte boundaries; e.g. byte 0xA0 with bit_ at 0 gives ub(3) = 0b101 = 5 and leaves
// bit_ at 3. Running out in the middle of a field returns 0, not the bits gathered so far.
uint32_t BitReader::ub(int nbits) {
    uint32_t v = 0;
    for (int i = 0; i < nbits; ++i) {
        if (pos_ >= n_) {
            failed_ = true;
            return 0;
        }
        // bit_ counts the bits already used in this byte, so the next one sits at position 7 -
        // bit_ from the low end.
        v = (v << 1) | ((p_[pos_] >> (7 - bit_)) & 1u);
        if (++bit_ == 8) {
            bit_ = 0;
            ++pos_;
        }
    }
    return v;
}

int32_t BitReader::sb(int nbits) {
    // Without this case, nbits 0 would make the sign test below shift by -1.
    if (nbits == 0) return 0;
    uint32_t v = ub(nbits);
    // Sign extension; e.g. nbits 5 and raw 0b11110 (30): bit 4 is set, so every bit above it is
    // filled and the result is -2. A 32-bit field is left alone because shifting by 32 is
    // undefined.
    if (nbits < 32 && (v & (1u << (nbits - 1)))) v |= ~0u << nbits;
    return static_cast<int32_t>(v);
}

uint8_t BitReader::u8() {
    // Byte reads start on a byte boundary, so the rest of a partly used byte is skipped.
    if (bit_) {
        bit_ = 0;
        ++pos_;
    }
    if (pos_ >= n_) {
        failed_ = true;
        return 0;
    }
    return p_[pos_++];
}

uint16_t BitReader::u16() {
    // The low byte is read in its own statement because the order in which the operands of | are
    // evaluated is unspecified.
    uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
}

uint32_t BitReader::u32() {
    uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
}

// The terminating zero is consumed but not stored. Text without a terminator comes back as read so
// far, with failed() set.
std::string BitReader::string() {
    std::string s;
    for (;;) {
        uint8_t c = u8();
        if (failed_ || c == 0) return s;
        s.push_back(static_cast<char>(c));
    }
}

bool walkTags(const uint8_t* p, size_t n, std::vector<TagRecord>& out, std::string& error) {
    size_t pos = 0;
    while (pos < n) {
        if (n - pos < 2) {
            error = "truncated tag header";
            return false;
        }
        // Header word: the upper 10 bits hold the code and the lower 6 the length. E.g. bytes 02
        // 06 give 0x0602, so code 24 and length 2; a length of 0x3F means a 32-bit length follows.
        uint16_t h = static_cast<uint16_t>(p[pos] | (p[pos + 1] << 8));
        pos += 2;
        TagRecord t;
        t.code = h >> 6;
        size_t len = h & 0x3F;
        if (len == 0x3F) {
            // Each test uses n - pos, which cannot wrap because pos never passes n.
            if (n - pos < 4) {
                error = "truncated long tag header";
                return false;
            }
            len = p[pos] | (p[pos + 1] << 8) | (p[pos + 2] << 16) | (size_t(p[pos + 3]) << 24);
            pos += 4;
            t.longHeader = true;
        }
        // Compared with the bytes left rather than as pos + len > n, so a huge 32-bit length
        // cannot wrap around.
        if (len > n - pos) {
            error = "tag " + std::to_string(t.code) + " runs past the end";
            return false;
        }
        t.body.assign(p + pos, p + pos + len);
        pos += len;
        out.push_back(std::move(t));
        // The End tag has to close the buffer exactly. Tags already pushed stay in out on every
        // failure.
        if (out.back().code == 0) {
            if (pos != n) error = "bytes after the End tag";
            return pos == n;
        }
    }
    error = "no End tag";
    return false;
}

ParsedMovie parseMovie(const Bytes& file) {
    ParsedMovie m;
    if (file.size() < 8) {
        m.error = "short header";
        return m;
    }
    m.signature.assign(file.begin(), file.begin() + 3);
    m.version = file[3];
    // The length counts the whole uncompressed file, including these 8 header bytes.
    m.fileLength = file[4] | (file[5] << 8) | (file[6] << 16) | (uint32_t(file[7]) << 24);
    // The original header is kept, but with 'F' as its first byte, so a CWS file ends up with an
    // FWS signature.
    m.uncompressed.assign(file.begin(), file.begin() + 8);
    m.uncompressed[0] = 'F';
    if (m.signature == "CWS") {
        if (!swfbuild::zlibInflate(file.data() + 8, file.size() - 8, m.uncompressed)) {
            m.error = "bad zlib data";
            return m;
        }
    } else if (m.signature == "FWS") {
        m.uncompressed.insert(m.uncompressed.end(), file.begin() + 8, file.end());
    } else {
        m.error = "bad signature";
        return m;
    }
    if (m.uncompressed.size() != m.fileLength) {
        m.error = "file length field does not match";
        return m;
    }
    BitReader r(m.uncompressed.data() + 8, m.uncompressed.size() - 8);
    // The rectangle is a 5-bit field width followed by four signed fields of that width, then byte
    // alignment. E.g. width 15 takes 5 + 60 = 65 bits, which becomes 9 bytes after align().
    int nb = static_cast<int>(r.ub(5));
    m.xmin = r.sb(nb);
    m.xmax = r.sb(nb);
    m.ymin = r.sb(nb);
    m.ymax = r.sb(nb);
    r.align();
    m.frameRate = r.u16();
    m.frameCount = r.u16();
    if (r.failed()) {
        m.error = "truncated header";
        return m;
    }
    // Tags start after the 8 header bytes plus whatever the rectangle and the two u16 fields took.
    // walkTags reports failure only through m.error.
    size_t start = 8 + r.pos();
    walkTags(m.uncompressed.data() + start, m.uncompressed.size() - start, m.tags, m.error);
    return m;
}

bool checkSprite(const Bytes& body, uint16_t& id, uint16_t& frames, std::vector<TagRecord>& tags,
                 std::string& error) {
    if (body.size() < 4) {
        error = "short sprite";
        return false;
    }
    // The sprite id and frame count are little-endian u16s ahead of the nested tag list. The frame
    // count is only read here.
    id = static_cast<uint16_t>(body[0] | (body[1] << 8));
    frames = static_cast<uint16_t>(body[2] | (body[3] << 8));
    return walkTags(body.data() + 4, body.size() - 4, tags, error);
}

} // namespace swfcheck
