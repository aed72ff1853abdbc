// The pointer's image side as the desktop reports it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Desktop.h"

namespace {

// Without the windowing library running there is no X display to ask, so
// XCURSOR_SIZE decides, and anything that is no size leaves the default.
TEST(Pointer, ImageSideComesFromXcursorSizeElseTheDefault) {
    struct Case {
        const char* value;   // null: unset
        int side;
    };
    const Case cases[] = {
        {"48", 48},
        {"1", 1},
        {"256", 256},
        {"257", platform::kDefaultPointerSide},
        {"0", platform::kDefaultPointerSide},
        {"-24", platform::kDefaultPointerSide},
        {"24px", platform::kDefaultPointerSide},
        {"", platform::kDefaultPointerSide},
        {nullptr, platform::kDefaultPointerSide},
    };
    const char* before = getenv("XCURSOR_SIZE");
    const std::string saved = before ? before : "";
    for (const Case& c : cases) {
        if (c.value)
            setenv("XCURSOR_SIZE", c.value, 1);
        else
            unsetenv("XCURSOR_SIZE");
        EXPECT_EQ(platform::pointerImageSide(), c.side) << (c.value ? c.value : "(unset)");
    }
    if (before)
        setenv("XCURSOR_SIZE", saved.c_str(), 1);
    else
        unsetenv("XCURSOR_SIZE");
}

}  // namespace
