// A SWF layer test set-up: movies built with swfbuild served by name to the
// player's file opener, one player for the layers, and the script host.
#pragma once

#include <map>
#include <string>

#include "layers/RenderLayerSWF.h"
#include "swf/base/base_file.h"
#include "swf/base/log.h"
#include "swf/format/settings.h"
#include "swf/vm/player.h"
#include "swfbuild/Movie.h"

namespace swflayer {

inline std::map<std::string, swfbuild::Bytes>& movies() {
    static std::map<std::string, swfbuild::Bytes> files;
    return files;
}

inline swf::base_file* openMovie(const char* path) {
    auto it = movies().find(path);
    if (it == movies().end())
        return nullptr;
    return new swf::base_file(swf::base_file::memory_buffer, int(it->second.size()), it->second.data());
}

// "menu": a 400 x 300 movie of three frames labelled "start", "middle" and
// "end", with a clip "button" (a 100 x 100 px square at (50, 50) px, its own
// timeline two frames long) placed on the first frame and a clip "late"
// added on the second.
inline swfbuild::Movie menuMovie() {
    using namespace swfbuild;
    Movie m;
    m.frameSize(Rect::fromXYWH(0, 0, px(400), px(300)));
    m.defineShape(1, Shape::filledRect(0, 0, px(100), px(100), {255, 0, 0, 255}), 3);
    Sprite inner;
    inner.place(1, 1).showFrame().showFrame();
    m.defineSprite(2, inner);
    Place button = Place::add(2, 1);
    button.name = "button";
    button.matrix = Matrix::translate(px(50), px(50));
    Place late = Place::add(2, 2);
    late.name = "late";
    late.matrix = Matrix::translate(px(250), px(50));
    m.frameLabel("start").place(button).showFrame();
    m.frameLabel("middle").place(late).showFrame();
    m.frameLabel("end").showFrame();
    return m;
}

struct PlayerScope {
    PlayerScope() {
        swf::register_log_callback(nullptr);
        swf::register_file_opener_callback(openMovie);
        movies()["menu.swf"] = menuMovie().bytes();
        RenderLayerSWF::setPlayer(player.get());
    }
    ~PlayerScope() {
        RenderLayerSWF::setPlayer(nullptr);
        swf::register_file_opener_callback(nullptr);
    }
    swf::gc_ptr<swf::player> player = new swf::player;
};

}  // namespace swflayer
