// Installers of the built-in classes, one file each (see builtins.h for
// the whole set).
#pragma once

namespace swf {

class as_object;
class player;
struct fn_call;

// MovieClip (movieclip*.cpp).
void fill_movieclip_method_table();
void install_movieclip_class(player* p);
void register_class_method(const fn_call& fn);

// TextField and TextFormat (text_classes.cpp).
void install_text_classes(player* p);

// MovieClipLoader (mcloader.cpp).
void install_loader_class(player* p);

// Key (key.cpp).
void install_key_object(player* p);

// setInterval, setTimeout, clearInterval, clearTimeout (timers.cpp).
void install_timer_functions(player* p);

}  // namespace swf
