// Movie definition tags other than shapes and sprites: buttons, edit text,
// bitmaps, asset import/export and init actions.
#include "swfbuild/Movie.h"
#include "swfbuild/Abc.h"

#include <algorithm>

namespace swfbuild {

// The flag byte holds the state bits in the low four bits, plus 0x20 when a blend mode follows.
// That bit, the colour transform and the blend byte are written only in the DefineButton2 form.
static void writeButtonRecord(BitWriter& w, const ButtonRecord& r, bool v2) {
    uint8_t flags = r.states & 0x0F;
    if (v2 && r.blendMode) flags |= 0x20;
    w.u8(flags);
    w.u16(r.character);
    w.u16(r.depth);
    writeMatrix(w, r.matrix);
    if (!v2) return;
    writeCxformWithAlpha(w, r.cxform);
    if (r.blendMode) w.u8(*r.blendMode);
}

// A 0 byte ends the record list. Only the first action entry is written, as plain action bytes,
// and a single 0 byte stands in when there are none.
Movie& Movie::defineButton(uint16_t id, const Button& b) {
    BitWriter w;
    w.u16(id);
    for (const ButtonRecord& r : b.records) writeButtonRecord(w, r, false);
    w.u8(0);
    if (!b.actions.empty()) w.bytes(b.actions.front().actions);
    else w.u8(0);
    return tag(TagDefineButton, w.take());
}

Movie& Movie::defineButton2(uint16_t id, const Button& b) {
    BitWriter w;
    w.u16(id);
    w.u8(b.trackAsMenu ? 1 : 0);
    // The action offset counts from this field's own position, so it is patched after the records
    // once the size is known; it stays 0 when there are no actions.
    size_t offsetPos = w.size();
    w.u16(0);                              // offset to the first action, patched
    for (const ButtonRecord& r : b.records) writeButtonRecord(w, r, true);
    w.u8(0);
    if (!b.actions.empty()) w.patchU16(offsetPos, static_cast<uint16_t>(w.size() - offsetPos));
    for (size_t i = 0; i < b.actions.size(); ++i) {
        const ButtonCondAction& a = b.actions[i];
        bool last = i + 1 == b.actions.size();
        // Each entry's size field covers the 4-byte header plus its actions (10 action bytes give
        // 14), and the last entry writes 0 instead.
        size_t size = 4 + a.actions.size();
        if (size > 0xFFFF) fail("button action block longer than 65535 bytes");
        w.u16(last ? 0 : static_cast<uint16_t>(size));
        w.u16(a.conditions);
        w.bytes(a.actions);
    }
    return tag(TagDefineButton2, w.take());
}

Movie& Movie::defineEditText(uint16_t id, const EditText& t) {
    BitWriter w;
    w.u16(id);
    writeRect(w, t.bounds);
    // These 16 flags fill exactly two bytes in the order the reader expects, and they decide which
    // of the optional fields below are present.
    w.flag(t.text.has_value());
    w.flag(t.wordWrap);
    w.flag(t.multiline);
    w.flag(t.password);
    w.flag(t.readOnly);
    w.flag(t.color.has_value());
    w.flag(t.maxLength.has_value());
    w.flag(t.fontId.has_value());
    w.flag(t.fontClass.has_value());
    w.flag(t.autoSize);
    w.flag(t.layout.has_value());
    w.flag(t.noSelect);
    w.flag(t.border);
    w.flag(t.wasStatic);
    w.flag(t.html);
    w.flag(t.useOutlines);
    if (t.fontId) w.u16(*t.fontId);
    if (t.fontClass) w.string(*t.fontClass);
    // Font height is present whenever either a font id or a font class was given.
    if (t.fontId || t.fontClass) w.u16(t.fontHeight);
    if (t.color) writeRgba(w, *t.color);
    if (t.maxLength) w.u16(*t.maxLength);
    if (t.layout) {
        w.u8(t.layout->align);
        w.u16(t.layout->leftMargin);
        w.u16(t.layout->rightMargin);
        w.s16(t.layout->indent);
        w.s16(t.layout->leading);
    }
    w.string(t.variable);
    if (t.text) w.string(*t.text);
    return tag(TagDefineEditText, w.take());
}

// Produces format 5 pixels, four bytes each, alpha first. Pixels past the end of a short rgba
// buffer become 0,0,0,0. With alpha, colours are premultiplied: c = 200, a = 128 gives (25600 +
// 127) / 255 = 100. Without alpha the first byte is 0.
LosslessImage LosslessImage::fromRgba(uint16_t w, uint16_t h, const Bytes& rgba, bool withAlpha) {
    LosslessImage img;
    img.format = 5;
    img.width = w;
    img.height = h;
    size_t n = size_t(w) * h;
    img.data.reserve(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = i * 4 + 3 < rgba.size() ? &rgba[i * 4] : nullptr;
        uint8_t r = p ? p[0] : 0, g = p ? p[1] : 0, b = p ? p[2] : 0, a = p ? p[3] : 0;
        if (withAlpha) {
            // Premultiplied, rounded to nearest.
            auto pre = [a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
            img.data.insert(img.data.end(), {a, pre(r), pre(g), pre(b)});
        } else {
            img.data.insert(img.data.end(), {0, r, g, b});
        }
    }
    return img;
}

static Bytes losslessBody(uint16_t id, const LosslessImage& img) {
    BitWriter w;
    w.u16(id);
    w.u8(img.format);
    w.u16(img.width);
    w.u16(img.height);
    // Only format 3 carries the colour table size; the pixel data, table included, is compressed
    // as a single zlib block.
    if (img.format == 3) w.u8(img.colorTableSize);
    w.bytes(zlibCompress(img.data));
    return w.take();
}

Movie& Movie::defineBitsLossless(uint16_t id, const LosslessImage& img) {
    return tag(TagDefineBitsLossless, losslessBody(id, img));
}

Movie& Movie::defineBitsLossless2(uint16_t id, const LosslessImage& img) {
    return tag(TagDefineBitsLossless2, losslessBody(id, img));
}

Movie& Movie::jpegTables(const Bytes& jpeg) { return tag(TagJPEGTables, jpeg); }

static Bytes idAndData(uint16_t id, const Bytes& data) {
    BitWriter w;
    w.u16(id);
    w.bytes(data);
    return w.take();
}

Movie& Movie::defineBits(uint16_t id, const Bytes& jpeg) {
    return tag(TagDefineBits, idAndData(id, jpeg));
}

Movie& Movie::defineBitsJpeg2(uint16_t id, const Bytes& jpeg) {
    return tag(TagDefineBitsJPEG2, idAndData(id, jpeg));
}

Movie& Movie::defineBitsJpeg3(uint16_t id, const Bytes& jpeg, const Bytes& alpha) {
    BitWriter w;
    w.u16(id);
    // The u32 is the JPEG length, which tells the reader where the compressed alpha starts; alpha
    // is appended only when it is non-empty.
    w.u32(static_cast<uint32_t>(jpeg.size()));
    w.bytes(jpeg);
    if (!alpha.empty()) w.bytes(zlibCompress(alpha));
    return tag(TagDefineBitsJPEG3, w.take());
}

static void writeEntries(BitWriter& w, const std::vector<AssetEntry>& entries) {
    // The count is clamped to 65535, and any entries past that are left out.
    size_t n = std::min<size_t>(entries.size(), 0xFFFF);
    w.u16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.u16(entries[i].id);
        w.string(entries[i].name);
    }
}

Movie& Movie::exportAssets(const std::vector<AssetEntry>& entries) {
    BitWriter w;
    writeEntries(w, entries);
    return tag(TagExportAssets, w.take());
}

Movie& Movie::doAbc(const std::string& name, const Bytes& block, uint32_t flags) {
    return tag(TagDoABC, doAbcBody(name, block, flags));
}

Movie& Movie::symbolClass(const std::vector<AssetEntry>& entries) {
    BitWriter w;
    writeEntries(w, entries);
    return tag(TagSymbolClass, w.take());
}

Movie& Movie::importAssets(const std::string& url, const std::vector<AssetEntry>& entries) {
    BitWriter w;
    w.string(url);
    writeEntries(w, entries);
    return tag(TagImportAssets, w.take());
}

Movie& Movie::importAssets2(const std::string& url, const std::vector<AssetEntry>& entries) {
    BitWriter w;
    w.string(url);
    w.u8(1);                               // reserved, always 1
    w.u8(0);                               // reserved, always 0
    writeEntries(w, entries);
    return tag(TagImportAssets2, w.take());
}

// An assembly error is copied to the movie's error, but the tag is still written with the
// assembled code and its end action.
Movie& Movie::doInitAction(uint16_t spriteId, const Actions& a) {
    if (!a.ok()) fail(a.error());
    return doInitAction(spriteId, a.bytes());
}

Movie& Movie::doInitAction(uint16_t spriteId, const Bytes& code) {
    return tag(TagDoInitAction, idAndData(spriteId, code));
}

} // namespace swfbuild
