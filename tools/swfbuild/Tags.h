// swfbuild — tag records and the control-tag timeline shared by movies and
// sprites (DefineSprite).
//
// A Timeline collects tags in order; showFrame() ends a frame. Tag headers
// are written short (code << 6 | length) when the body is under 63 bytes,
// long (0x3F then a u32 length) otherwise or when forced. Bitmap tags are
// always written long, as some players expect.
#pragma once

#include "swfbuild/Actions.h"
#include "swfbuild/Bits.h"
#include "swfbuild/Records.h"

#include <optional>
#include <string>
#include <vector>

namespace swfbuild {

enum TagCode : uint16_t {
    TagEnd = 0, TagShowFrame = 1, TagDefineShape = 2, TagPlaceObject = 4,
    TagRemoveObject = 5, TagDefineBits = 6, TagDefineButton = 7, TagJPEGTables = 8,
    TagSetBackgroundColor = 9, TagDoAction = 12, TagStartSound = 15,
    TagDefineBitsLossless = 20, TagDefineBitsJPEG2 = 21, TagDefineShape2 = 22,
    TagPlaceObject2 = 26, TagRemoveObject2 = 28, TagDefineShape3 = 32,
    TagDefineButton2 = 34, TagDefineBitsJPEG3 = 35, TagDefineBitsLossless2 = 36,
    TagDefineEditText = 37, TagDefineSprite = 39, TagFrameLabel = 43,
    TagDefineMorphShape = 46, TagExportAssets = 56, TagImportAssets = 57,
    TagDoInitAction = 59, TagFileAttributes = 69, TagPlaceObject3 = 70,
    TagImportAssets2 = 71, TagSymbolClass = 76, TagDoABC = 82, TagDefineShape4 = 83, TagDefineMorphShape2 = 84,
};

struct Tag {
    uint16_t code = 0;
    Bytes body;
    bool forceLong = false;
};

// Header plus body. Codes above 1023 do not fit the header and are cut to 10 bits.
void writeTag(BitWriter& w, const Tag& tag);
Bytes encodeTag(const Tag& tag);

// Clip-event flags of PlaceObject2/3 clip actions (the u32 flag word).
enum ClipEvent : uint32_t {
    EventLoad = 1u << 0, EventEnterFrame = 1u << 1, EventUnload = 1u << 2,
    EventMouseMove = 1u << 3, EventMouseDown = 1u << 4, EventMouseUp = 1u << 5,
    EventKeyDown = 1u << 6, EventKeyUp = 1u << 7, EventData = 1u << 8,
    EventInitialize = 1u << 9, EventPress = 1u << 10, EventRelease = 1u << 11,
    EventReleaseOutside = 1u << 12, EventRollOver = 1u << 13, EventRollOut = 1u << 14,
    EventDragOver = 1u << 15, EventDragOut = 1u << 16, EventKeyPress = 1u << 17,
    EventConstruct = 1u << 18,
};

struct ClipAction {
    uint32_t events = 0;      // ClipEvent bits
    uint8_t keyCode = 0;      // written when EventKeyPress is set
    Bytes actions;            // assembled code, usually ending with the end action
};

// PlaceObject2 / PlaceObject3 fields; absent optionals are not written.
// Clip actions use the SWF 6+ layout (32-bit event flags).
struct Place {
    uint16_t depth = 1;
    std::optional<uint16_t> character;
    bool move = false;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> cxform;     // written with alpha terms
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
    std::vector<ClipAction> clipActions;
    // PlaceObject3 only.
    std::optional<std::string> className;
    std::optional<Bytes> filters;             // a raw FILTERLIST (count byte first)
    std::optional<uint8_t> blendMode;
    std::optional<uint8_t> cacheAsBitmap;
    std::optional<uint8_t> visible;
    std::optional<Rgba> background;

    static Place add(uint16_t character, uint16_t depth) { Place p; p.character = character; p.depth = depth; return p; }
    static Place moveAt(uint16_t depth) { Place p; p.move = true; p.depth = depth; return p; }
    static Place replace(uint16_t character, uint16_t depth) { Place p = add(character, depth); p.move = true; return p; }
};

Bytes placeObject2Body(const Place& p);
Bytes placeObject3Body(const Place& p);

struct SoundEnvelopePoint {
    uint32_t position = 0;    // in 44 kHz samples
    uint16_t left = 0, right = 0;
};

struct SoundInfo {
    bool syncStop = false, syncNoMultiple = false;
    std::optional<uint32_t> inPoint, outPoint;
    std::optional<uint16_t> loops;
    std::vector<SoundEnvelopePoint> envelope;
};

void writeSoundInfo(BitWriter& w, const SoundInfo& s);

// The tags of one timeline, in order, and the first builder error.
class TagList {
public:
    int showFrameCount() const { return frames_; }
    const std::vector<Tag>& tags() const { return tags_; }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

protected:
    void fail(const std::string& msg);
    void addTag(uint16_t code, const Bytes& body, bool forceLong = false);
    void addFrameLabel(const std::string& name, bool anchor);
    void addPlaceObject(uint16_t character, uint16_t depth, const Matrix& m,
                        const std::optional<ColorTransform>& cx);
    void addRemove(uint16_t depth);
    void addRemoveObject(uint16_t character, uint16_t depth);
    void addDoAction(const Actions& a);
    void addStartSound(uint16_t soundId, const SoundInfo& info);
    void addBackgroundColor(Rgba c);

    std::vector<Tag> tags_;
    int frames_ = 0;
    std::string error_;
};

// Control tags shared by movies and sprites; every call returns the
// builder itself (Movie, Sprite or Timeline) for chaining.
template <class Self>
class TimelineOf : public TagList {
public:
    // Any tag, written as given (raw tags for anything the builder lacks).
    Self& tag(uint16_t code, const Bytes& body, bool forceLong = false) { addTag(code, body, forceLong); return self(); }
    Self& showFrame() { addTag(TagShowFrame, {}); return self(); }
    Self& frameLabel(const std::string& name, bool anchor = false) { addFrameLabel(name, anchor); return self(); }
    Self& place(const Place& p) { addTag(TagPlaceObject2, placeObject2Body(p)); return self(); }
    Self& place3(const Place& p) { addTag(TagPlaceObject3, placeObject3Body(p)); return self(); }
    // PlaceObject2 adding a character with a matrix.
    Self& place(uint16_t character, uint16_t depth, const Matrix& m = Matrix::identity()) {
        Place p = Place::add(character, depth);
        p.matrix = m;
        return place(p);
    }
    // PlaceObject (tag 4): always adds; optional colour transform without alpha.
    Self& placeObject(uint16_t character, uint16_t depth, const Matrix& m,
                      const std::optional<ColorTransform>& cx = std::nullopt) {
        addPlaceObject(character, depth, m, cx);
        return self();
    }
    Self& remove(uint16_t depth) { addRemove(depth); return self(); }                 // RemoveObject2
    Self& removeObject(uint16_t character, uint16_t depth) { addRemoveObject(character, depth); return self(); }
    Self& doAction(const Actions& a) { addDoAction(a); return self(); }
    Self& doAction(const Bytes& code) { addTag(TagDoAction, code); return self(); }
    Self& startSound(uint16_t soundId, const SoundInfo& info = {}) { addStartSound(soundId, info); return self(); }
    Self& backgroundColor(Rgba c) { addBackgroundColor(c); return self(); }

protected:
    Self& self() { return static_cast<Self&>(*this); }
};

// A bare timeline (for checking control-tag bodies).
class Timeline : public TimelineOf<Timeline> {};

// A DefineSprite's timeline. The frame count is the number of ShowFrame tags
// unless set; the End tag is appended when the sprite is written.
class Sprite : public TimelineOf<Sprite> {
public:
    Sprite& frameCount(uint16_t n) { frameCount_ = n; return *this; }
    Bytes body(uint16_t id) const;           // the DefineSprite tag body
private:
    std::optional<uint16_t> frameCount_;
};

} // namespace swfbuild
