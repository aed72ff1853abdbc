/*
 * Turns a Movie into SWF file bytes and encodes the shape, morph shape and sprite definition tags.
 * bytes() writes the frame rectangle, rate and count, an optional FileAttributes tag, the
 * collected tags and End into one buffer. It then prepends the signature, version and length, and
 * runs zlibCompress over the rest when compression is on. The define methods encode a tag body
 * with a BitWriter and append it through tag(); problems go to fail(), but the tag is still added.
 */
#include "swfbuild/Movie.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace swfbuild {

Bytes zlibCompress(const Bytes& data) {
    // compressBound gives the worst-case output size; a failed compress2 returns an empty vector,
    // so bytes() would then write the 8-byte header alone.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Inflates in 4096-byte chunks and appends each chunk to out, which is not cleared first. The loop
// ends on any code other than Z_OK, and only Z_STREAM_END counts as success, so partial output
// stays in out on failure.
bool zlibInflate(const uint8_t* data, size_t size, Bytes& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    uint8_t buf[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;   // truncated input
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

uint16_t Movie::headerFrameCount() const {
    return frameCount_ ? *frameCount_ : static_cast<uint16_t>(frames_);
}

Bytes Movie::bytes() const {
    BitWriter body;
    writeRect(body, frameSize_);
    // The rate is 8.8 fixed point in a u16: 30 fps gives 7680, and 29.97 gives lround(7672.32) =
    // 7672. The upper clamp is 65535/256, so the product never exceeds 65535.
    double rate = std::clamp(frameRate_, 0.0, 255.99609375);
    body.u16(static_cast<uint16_t>(std::lround(rate * 256.0)));
    body.u16(headerFrameCount());
    if (fileAttributes_ || (autoFileAttributes_ && version_ >= 8)) {
        BitWriter fa;
        fa.u32(fileAttributes_.value_or(0));
        writeTag(body, {TagFileAttributes, fa.take(), false});
    }
    for (const Tag& t : tags_) writeTag(body, t);
    if (endTag_) writeTag(body, {TagEnd, {}, false});
    Bytes rest = body.take();

    BitWriter out;
    out.u8(compressed_ ? 'C' : 'F');
    out.u8('W');
    out.u8('S');
    out.u8(version_);
    // The length counts the 8 header bytes plus the uncompressed body, even when the body is then
    // compressed.
    out.u32(static_cast<uint32_t>(rest.size() + 8));
    out.bytes(compressed_ ? zlibCompress(rest) : rest);
    return out.take();
}

bool Movie::save(const std::string& path) {
    Bytes data = bytes();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        fail("cannot open " + path + " for writing");
        return false;
    }
    bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (std::fclose(f) != 0) written = false;
    if (!written) fail("cannot write " + path);
    return written;
}

// ---- definitions -------------------------------------------------------------------

Movie& Movie::defineShape(uint16_t id, const Shape& s, int shapeVersion) {
    static const uint16_t codes[] = {TagDefineShape, TagDefineShape2, TagDefineShape3, TagDefineShape4};
    if (shapeVersion < 1 || shapeVersion > 4) {
        fail("shape version must be 1..4");
        // An out-of-range version is reported and then clamped, so codes[] is indexed within
        // bounds and a tag is still produced.
        shapeVersion = std::clamp(shapeVersion, 1, 4);
    }
    if (!s.ok()) fail(s.error());
    if (std::string e; !s.indicesValid(e)) fail(e);
    if (shapeVersion == 1 && s.hasNewStyles()) fail("new style lists need DefineShape2 or later");
    BitWriter w;
    w.u16(id);
    writeRect(w, s.bounds());
    if (shapeVersion == 4) {
        writeRect(w, s.edgeBounds());
        w.u8(s.strokeFlags());   // no fill winding rule
    }
    s.writeWithStyle(w, shapeVersion);
    return tag(codes[shapeVersion - 1], w.take());
}

Movie& Movie::defineMorphShape(uint16_t id, const MorphShape& m, int morphVersion) {
    if (!m.ok()) fail(m.error());
    BitWriter w;
    w.u16(id);
    w.bytes(m.body(morphVersion >= 2 ? 2 : 1));
    return tag(morphVersion >= 2 ? TagDefineMorphShape2 : TagDefineMorphShape, w.take());
}

Movie& Movie::defineSprite(uint16_t id, const Sprite& s) {
    if (!s.ok()) fail(s.error());
    return tag(TagDefineSprite, s.body(id));
}

} // namespace swfbuild
