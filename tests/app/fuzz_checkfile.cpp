// Arbitrary bytes read as a save-directory check file, against a fixed
// listing; and the listing's own check file must always match it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/CheckFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const app::FileSizes listing{{"data", 4}, {"save 1.dat", 4294967295u}, {"check", 12}};
    app::checkFileMatches(text, size, listing);
    // Names taken from the input round-trip through the text written for them.
    app::FileSizes files;
    std::string name;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            files[name] = uint32_t(i);
            name.clear();
        } else {
            name += char(data[i]);
        }
    }
    const std::string written = app::checkFileText(files, "check");
    if (!written.empty() && !app::checkFileMatches(written.data(), written.size(), files))
        abort();
    return 0;
}
