/*
 * Encodes tag records and the bodies of the control tags a timeline emits. writeTag frames any
 * body with a short or long header. The place, clip-action and sound-info writers build bodies
 * field by field, in the order their flag bits announce. Each TagList add method serializes one
 * body into a fresh BitWriter and passes it to addTag, which appends the tag and counts ShowFrame
 * tags. Sprite::body then replays the collected tags after the id and frame count, and closes them
 * with an End tag.
 */
#include "swfbuild/Tags.h"

#include <algorithm>

namespace swfbuild {

static bool alwaysLong(uint16_t code) {
    switch (code) {
    case TagDefineBits:
    case TagDefineBitsJPEG2:
    case TagDefineBitsJPEG3:
    case TagDefineBitsLossless:
    case TagDefineBitsLossless2:
        return true;
    default:
        return false;
    }
}

void writeTag(BitWriter& w, const Tag& tag) {
    // The code fills the top 10 bits of the header word and the length fills the low 6; e.g.
    // ShowFrame (1) with an empty body gives 1 << 6 = 0x0040.
    uint16_t code = static_cast<uint16_t>((tag.code & 0x3FF) << 6);
    // Only lengths 0..62 fit the short form, because 0x3F in the length field means a long header
    // follows; a 63-byte body therefore always goes long.
    if (tag.body.size() < 63 && !tag.forceLong && !alwaysLong(tag.code)) {
        w.u16(static_cast<uint16_t>(code | tag.body.size()));
    } else {
        w.u16(static_cast<uint16_t>(code | 0x3F));
        w.u32(static_cast<uint32_t>(tag.body.size()));
    }
    w.bytes(tag.body);
}

Bytes encodeTag(const Tag& tag) {
    BitWriter w;
    writeTag(w, tag);
    return w.take();
}

static void writeClipActions(BitWriter& w, const std::vector<ClipAction>& actions) {
    // The leading event word is the OR of every action's events, written after a reserved u16.
    uint32_t all = 0;
    for (const ClipAction& a : actions) all |= a.events;
    w.u16(0);
    w.u32(all);
    for (const ClipAction& a : actions) {
        w.u32(a.events);
        bool key = (a.events & EventKeyPress) != 0;
        // The record size counts the key-code byte as well when EventKeyPress is set; e.g. 10
        // bytes of code with a key press gives 11.
        w.u32(static_cast<uint32_t>(a.actions.size() + (key ? 1 : 0)));
        if (key) w.u8(a.keyCode);
        w.bytes(a.actions);
    }
    // A zero event word ends the clip-action list.
    w.u32(0);
}

static uint8_t placeFlags(const Place& p) {
    // Each bit says that its field is present, so these bits must match exactly what the body
    // writers below emit.
    return static_cast<uint8_t>((!p.clipActions.empty() ? 0x80 : 0) | (p.clipDepth ? 0x40 : 0) |
                                (p.name ? 0x20 : 0) | (p.ratio ? 0x10 : 0) | (p.cxform ? 0x08 : 0) |
                                (p.matrix ? 0x04 : 0) | (p.character ? 0x02 : 0) | (p.move ? 0x01 : 0));
}

// The fields PlaceObject2 and PlaceObject3 share after the character id.
static void writePlaceMiddle(BitWriter& w, const Place& p) {
    if (p.matrix) writeMatrix(w, *p.matrix);
    if (p.cxform) writeCxformWithAlpha(w, *p.cxform);
    if (p.ratio) w.u16(*p.ratio);
    if (p.name) w.string(*p.name);
    if (p.clipDepth) w.u16(*p.clipDepth);
}

Bytes placeObject2Body(const Place& p) {
    BitWriter w;
    // PlaceObject2 order: flags, depth, optional character id, then the shared middle fields and
    // the clip actions.
    w.u8(placeFlags(p));
    w.u16(p.depth);
    if (p.character) w.u16(*p.character);
    writePlaceMiddle(w, p);
    if (!p.clipActions.empty()) writeClipActions(w, p.clipActions);
    return w.take();
}

Bytes placeObject3Body(const Place& p) {
    BitWriter w;
    w.u8(placeFlags(p));
    // The second flag byte announces the PlaceObject3-only fields; the class name comes before the
    // character id, and the rest follow the shared middle fields.
    w.u8(static_cast<uint8_t>((p.background ? 0x40 : 0) | (p.visible ? 0x20 : 0) |
                              (p.className ? 0x08 : 0) | (p.cacheAsBitmap ? 0x04 : 0) |
                              (p.blendMode ? 0x02 : 0) | (p.filters ? 0x01 : 0)));
    w.u16(p.depth);
    if (p.className) w.string(*p.className);
    if (p.character) w.u16(*p.character);
    writePlaceMiddle(w, p);
    if (p.filters) w.bytes(*p.filters);
    if (p.blendMode) w.u8(*p.blendMode);
    if (p.cacheAsBitmap) w.u8(*p.cacheAsBitmap);
    if (p.visible) w.u8(*p.visible);
    if (p.background) writeRgba(w, *p.background);
    if (!p.clipActions.empty()) writeClipActions(w, p.clipActions);
    return w.take();
}

void writeSoundInfo(BitWriter& w, const SoundInfo& s) {
    // Two reserved bits come first, then six presence flags. Their fields are written in the
    // reverse of flag order, starting with the in point.
    w.ub(0, 2);
    w.flag(s.syncStop);
    w.flag(s.syncNoMultiple);
    w.flag(!s.envelope.empty());
    w.flag(s.loops.has_value());
    w.flag(s.outPoint.has_value());
    w.flag(s.inPoint.has_value());
    if (s.inPoint) w.u32(*s.inPoint);
    if (s.outPoint) w.u32(*s.outPoint);
    if (s.loops) w.u16(*s.loops);
    if (!s.envelope.empty()) {
        // The point count is a single byte, so any points past the 255th are not written.
        size_t n = std::min<size_t>(s.envelope.size(), 255);
        w.u8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i) {
            w.u32(s.envelope[i].position);
            w.u16(s.envelope[i].left);
            w.u16(s.envelope[i].right);
        }
    }
}

// ---- timeline ------------------------------------------------------------------

void TagList::fail(const std::string& msg) {
    // Only the first error is kept; later failures do not overwrite it.
    if (error_.empty()) error_ = msg;
}

void TagList::addTag(uint16_t code, const Bytes& body, bool forceLong) {
    // The tag is still appended; writeTag later cuts the code to 10 bits.
    if (code > 0x3FF) fail("tag code above 1023");
    tags_.push_back({code, body, forceLong});
    // This ShowFrame count becomes the sprite's frame count unless one was set explicitly.
    if (code == TagShowFrame) ++frames_;
}

void TagList::addFrameLabel(const std::string& name, bool anchor) {
    BitWriter w;
    w.string(name);
    // The anchor byte is written only when requested; without it the body is just the name.
    if (anchor) w.u8(1);
    addTag(TagFrameLabel, w.take());
}

void TagList::addPlaceObject(uint16_t character, uint16_t depth, const Matrix& m,
                             const std::optional<ColorTransform>& cx) {
    BitWriter w;
    w.u16(character);
    w.u16(depth);
    writeMatrix(w, m);
    // The colour transform has no presence flag here; it is simply written when given, using the
    // form without alpha.
    if (cx) writeCxform(w, *cx);
    addTag(TagPlaceObject, w.take());
}

void TagList::addRemove(uint16_t depth) {
    BitWriter w;
    w.u16(depth);
    addTag(TagRemoveObject2, w.take());
}

void TagList::addRemoveObject(uint16_t character, uint16_t depth) {
    BitWriter w;
    w.u16(character);
    w.u16(depth);
    addTag(TagRemoveObject, w.take());
}

void TagList::addDoAction(const Actions& a) {
    // The action bytes are added even when the Actions builder reported an error, so the error
    // must be checked through ok().
    if (!a.ok()) fail(a.error());
    addTag(TagDoAction, a.bytes());
}

void TagList::addStartSound(uint16_t soundId, const SoundInfo& info) {
    BitWriter w;
    w.u16(soundId);
    writeSoundInfo(w, info);
    addTag(TagStartSound, w.take());
}

void TagList::addBackgroundColor(Rgba c) {
    BitWriter w;
    writeRgb(w, c);
    addTag(TagSetBackgroundColor, w.take());
}

Bytes Sprite::body(uint16_t id) const {
    BitWriter w;
    w.u16(id);
    // The explicit frame count wins; otherwise the number of ShowFrame tags added is used.
    w.u16(frameCount_ ? *frameCount_ : static_cast<uint16_t>(frames_));
    for (const Tag& t : tags_) writeTag(w, t);
    // The End tag closes the sprite's own tag list and is not stored in tags_.
    writeTag(w, {TagEnd, {}, false});
    return w.take();
}

} // namespace swfbuild
