// A test that needs a real part of the machine (a GL context, the SWF
// corpus, an X server) skips itself when the part is missing on a
// developer's machine, but fails under continuous integration (CI=true), so
// that a green CI run means the test really ran.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace missing_part {

inline bool mustRun() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace missing_part

// Use inside a TEST body or SetUp: returns from it either way.
#define PH_SKIP_OR_FAIL(message)                                  \
    do {                                                          \
        if (missing_part::mustRun())                              \
            GTEST_FAIL() << "missing under CI: " << message;      \
        else                                                      \
            GTEST_SKIP() << message;                              \
    } while (0)
