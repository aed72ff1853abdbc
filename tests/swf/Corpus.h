// The shared SWF corpus: where it lies and the movies in it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace corpus {

namespace fs = std::filesystem;

// $PH_SWF_CORPUS, else the folder the build found (empty when none).
inline fs::path directory() {
    if (const char* env = std::getenv("PH_SWF_CORPUS"))
        return env;
    return PH_SWF_CORPUS_DIR;
}

inline bool present() {
    std::error_code ec;
    return !directory().empty() && fs::is_directory(directory(), ec);
}

// Every movie below the corpus folder, in a stable order.
inline std::vector<fs::path> movies() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(directory(), ec))
        if (entry.path().extension() == ".swf")
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

inline std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace corpus
