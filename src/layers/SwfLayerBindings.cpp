// What scripts see of SWF layers and of the characters of their movies.
#include "layers/SwfLayerScript.h"
#include "script/ScriptHost.h"
#include "swf/base/base_string.h"

// Null becomes nil; otherwise a SwfCharacterHandle holding the character is pushed by value, so
// each call makes a new script object for the same character.
void pushSwfCharacter(swf::character* ch) {
    if (!ch) {
        script::pushNil();
        return;
    }
    SwfCharacterHandle handle;
    handle.character = ch;
    script::pushCopy(handle);
}

namespace {

// --- RenderLayerSWF ------------------------------------------------------------

int isVisible(RenderLayerSWF& layer) {
    script::pushBool(layer.isVisible());
    return 1;
}

int unloadTex(RenderLayerSWF& layer) {
    layer.unloadTex();
    return 0;
}

int reloadTex(RenderLayerSWF& layer) {
    layer.reloadTex();
    return 0;
}

int setReloadTex(RenderLayerSWF& layer) {
    layer.setReloadTex(script::argBool(2));
    return 0;
}

// Nil when the layer gives no topmost character.
int getTopmostEntity(RenderLayerSWF& layer) {
    pushSwfCharacter(layer.getTopmostEntity());
    return 1;
}

const script::Class<RenderLayerSWF> swfLayerClass{
    script::method<&isVisible>("isVisible"),
    script::method<&unloadTex>("unloadTex"),
    script::method<&reloadTex>("reloadTex"),
    script::method<&setReloadTex>("setReloadTex"),
    script::method<&getTopmostEntity>("getTopmostEntity"),
};

// --- swf::character -------------------------------------------------------------

swf::base_string argLabel(int index) {
    // A nil argument becomes the empty label.
    const char* text = script::argString(index);
    return swf::base_string(text ? text : "");
}

// Each method runs f on the live character, or pushes `none` when it is gone.
template <class F> int withCharacter(SwfCharacterHandle& handle, F f) {
    // The character is held in a local gc_ptr while f runs; every method built on this returns 0
    // results, and f is skipped when the handle no longer has a character.
    swf::gc_ptr<swf::character> ch = handle.character.get();
    if (!ch)
        return 0;
    f(*ch);
    return 0;
}

int gotoFrame(SwfCharacterHandle& h) {
    return withCharacter(h, [](swf::character& ch) { ch.goto_frame(script::argInt(2)); });
}

int gotoLabeledFrame(SwfCharacterHandle& h) {
    swf::gc_ptr<swf::character> ch = h.character.get();
    // False both when the character is gone and when goto_labeled_frame reports failure.
    script::pushBool(ch && ch->goto_labeled_frame(argLabel(2)));
    return 1;
}

int setPlayState(SwfCharacterHandle& h) {
    return withCharacter(h, [](swf::character& ch) { ch.set_play_state(script::argInt(2), script::argBool(3)); });
}

int getPlayState(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    // A gone character reads as stopped, and the getters below give loop start 0, loop end -1 and
    // loop count 0.
    script::pushNumber(ch ? ch->get_play_state() : swf::STOP);
    return 1;
}

int getPlayRecursive(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    script::pushBool(ch && ch->get_recursive_play());
    return 1;
}

int getStartFrame(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    script::pushNumber(ch ? ch->get_loop_start() : 0);
    return 1;
}

int getStopFrame(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    script::pushNumber(ch ? ch->get_loop_end() : -1);
    return 1;
}

int getLoopCount(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    script::pushNumber(ch ? ch->get_loop_count() : 0);
    return 1;
}

int setFramesForPlay(SwfCharacterHandle& h) {
    return withCharacter(h, [](swf::character& ch) {
        ch.setFramesForPlay(script::argInt(2), script::argInt(3), script::argBool(4));
    });
}

int setLooped(SwfCharacterHandle& h) {
    return withCharacter(h, [](swf::character& ch) { ch.set_loop_count(script::argInt(2), script::argBool(3)); });
}

int setVisible(SwfCharacterHandle& h) {
    return withCharacter(h, [](swf::character& ch) { ch.set_visible(script::argBool(2)); });
}

int getVisible(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    script::pushBool(ch && ch->get_visible());
    return 1;
}

int getLabeledFrame(SwfCharacterHandle& h) {
    swf::gc_ptr<swf::character> ch = h.character.get();
    // -1 when the character is gone; otherwise whatever getLabeledFrame gives for the label.
    script::pushNumber(ch ? ch->getLabeledFrame(argLabel(2)) : -1);
    return 1;
}

int getCurrentFrame(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    // A gone character reads as frame 0.
    script::pushNumber(ch ? ch->get_current_frame() : 0);
    return 1;
}

// A clip whose definition is gone has no frames at all.
int getFrameCount(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    int frames = -1;
    // A non-sprite character is always asked for its frame count; a sprite must still have its
    // movie definition, else -1 is pushed, as for a gone character.
    if (ch && (!ch->is(swf::AS_SPRITE) || ch->get_movie_definition()))
        frames = ch->get_frame_count();
    script::pushNumber(frames);
    return 1;
}

int getName(SwfCharacterHandle& h) {
    swf::character* ch = h.character.get();
    // A gone character gives an empty name.
    script::pushString(ch ? ch->get_name().c_str() : "");
    return 1;
}

// The destructor entry lets the script side destroy each handle copy that pushSwfCharacter pushes.
const script::Class<SwfCharacterHandle> characterClass{
    script::method<&gotoFrame>("goto_frame"),
    script::method<&gotoLabeledFrame>("goto_labeled_frame"),
    script::method<&setPlayState>("set_play_state"),
    script::method<&getPlayState>("get_play_state"),
    script::method<&getPlayRecursive>("get_play_recursive"),
    script::method<&getStartFrame>("getStartFrame"),
    script::method<&getStopFrame>("getStopFrame"),
    script::method<&getLoopCount>("getLoopCount"),
    script::method<&setFramesForPlay>("set_frames_for_play"),
    script::method<&setLooped>("set_looped"),
    script::method<&setVisible>("set_visible"),
    script::method<&getVisible>("get_visible"),
    script::method<&getLabeledFrame>("get_labeled_frame"),
    script::method<&getCurrentFrame>("get_current_frame"),
    script::method<&getFrameCount>("get_frame_count"),
    script::method<&getName>("get_name"),
    script::destructor<SwfCharacterHandle>(),
};

}  // namespace
