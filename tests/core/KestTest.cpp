/*
 * Tests the Kest helpers. FlagObjectCB calls its bound member only when setFlag changes the flag
 * word, and a FlagObject copy carries the word. Singleton::instance points at the most recently
 * constructed object and is null once both objects are destroyed. A CriticalSection can be locked
 * again by the thread that already holds it.
 */
#include <gtest/gtest.h>

#include "core/Kest.h"

namespace {

struct Watched : Kest::FlagObjectCB<Watched, unsigned> {
    // Binds changed to this object, so the test can count the calls setFlag makes and record their
    // arguments.
    Watched() { bindCallback(this, &Watched::changed); }
    void changed(unsigned mask, bool on) {
        ++calls;
        lastMask = mask;
        lastOn = on;
    }
    int calls = 0;
    unsigned lastMask = 0;
    bool lastOn = false;
};

// Each case gives the starting word, the mask and on flag passed to setFlag, the expected word
// afterwards and the expected number of callbacks.
struct FlagCase {
    unsigned start, mask;
    bool on;
    unsigned word;
    int calls;
};

TEST(FlagObjectCB, CallsBackOnlyWhenTheWordChanges) {
    // For example, start 7 (binary 111) with mask 2 cleared gives 101, which is 5, and one call. A
    // zero mask changes nothing, so there is no call.
    const FlagCase cases[] = {
        {1, 5, true, 5, 1},    // the callback gets the whole mask, not the changed bits
        {5, 5, true, 5, 0},    // bits already set
        {0, 4, false, 0, 0},   // bits already clear
        {7, 2, false, 5, 1},
        {0, 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so calls starts at 0 and earlier cases cannot leak in.
        Watched w;
        w.flags = c.start;
        w.setFlag(c.mask, c.on);
        EXPECT_EQ(w.flags, c.word) << c.start << "/" << c.mask;
        EXPECT_EQ(w.calls, c.calls) << c.start << "/" << c.mask;
        if (c.calls) {
            EXPECT_EQ(w.lastMask, c.mask);
            EXPECT_EQ(w.lastOn, c.on);
        }
    }
}

TEST(FlagObject, CopyTakesTheWord) {
    Kest::FlagObject<unsigned> a;
    a.setFlag(9, true);
    Kest::FlagObject<unsigned> b(a);
    EXPECT_EQ(b.flags, 9u);
}

struct Only : Kest::Singleton<Only> {
    Only() : Kest::Singleton<Only>(this) {}
};

TEST(Singleton, LaterInstanceWinsAndDestructionClears) {
    EXPECT_EQ(Only::instance(), nullptr);
    {
        Only first;
        EXPECT_EQ(Only::instance(), &first);
        // A second object built while the first is alive takes over instance.
        Only second;
        EXPECT_EQ(Only::instance(), &second);
    }
    EXPECT_EQ(Only::instance(), nullptr);
}

TEST(CriticalSection, IsRecursive) {
    Kest::CriticalSection section;
    section.lock();
    // tryLock succeeds on the thread that already holds the lock. The two unlocks match the two
    // acquisitions.
    EXPECT_TRUE(section.tryLock());
    section.unlock();
    section.unlock();
}

}  // namespace
