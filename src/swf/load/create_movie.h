// Creating movie definitions from files, through the registered opener.
#pragma once

namespace swf {

class movie_def_impl;

// Reads the whole movie at path. Returns the definition with a reference
// count of 0 (the caller takes the first reference) or null when the file
// could not be opened. workdir is tried as a prefix for imported movies.
// Every call reads the file again.
movie_def_impl* create_movie(const char* path, const char* workdir = "");

// Imports may nest this deep; a movie importing itself is refused.
constexpr int MAX_IMPORT_NESTING = 8;

}  // namespace swf
