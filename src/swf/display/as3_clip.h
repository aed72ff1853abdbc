// ActionScript 3 on the timeline: clips of a movie flagged ActionScript 3
// construct the class SymbolClass linked to them (the document class, id
// 0, for the root clip) on their first advance, with the clip itself as
// the class instance; frame scripts registered with addFrameScript run
// after their frame's other actions.
#pragma once

namespace swf {

class sprite_instance;
struct fn_call;

// Called on a clip's first advance: when its movie is ActionScript 3 and a
// class is linked to the clip's character (or, for the root clip, to id
// 0), the clip gets the class's prototype and the class's constructor runs
// with the clip as this. Does nothing otherwise.
void as3_construct_clip(sprite_instance* clip);

// addFrameScript(frame, function, ...) on clip: the (0-based frame,
// function) pairs of the call's arguments; a frame outside the clip is
// skipped, a value that is no function removes that frame's script.
void add_frame_scripts(sprite_instance* clip, const fn_call& fn);

}  // namespace swf
