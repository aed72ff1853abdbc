// Plays a movie through the player and the OpenGL render handler: frames
// frames of advance and display (at least one display), then the logical
// screen as a PNG when png is given. Needs an open engine display.
// Returns 0, or 1 when the PNG could not be written.
#pragma once
#include <vector>

int play_movie(const std::vector<unsigned char>& bytes, int frames, const char* png);
