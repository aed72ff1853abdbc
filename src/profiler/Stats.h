// Statistics blocks: named groups of text lines that producers fill anew
// every frame, shown by the statistics overlay in four slots.
//
//     static const int block = profiler::registerStatsBlock("stats");
//     profiler::StatsBlockScope scope(block);
//     if (profiler::statsShown())
//         profiler::addStatsLine("batches/frame", count);
//
// Slot 3 shows the first block ever registered; d_stats0 picks the block of
// slot 0. The frame loop empties every slot at the start of each frame.
// Lines go only to the first slot that shows the current block, so a block
// is shown once; lines of a block shown in no slot are dropped.
#pragma once

namespace profiler {

constexpr int kMaxStatsBlocks = 128;
constexpr int kStatsSlots = 4;
constexpr int kMaxStatsLines = 32;      // per slot and frame; later lines are dropped
constexpr int kStatsLineSize = 256;     // characters of a line, terminator included

int findStatsBlock(const char* name);       // -1 when not registered
// The name is kept, not copied: give a string that lives for the run.
// -1 when kMaxStatsBlocks names exist already.
int registerStatsBlock(const char* name);
const char* statsBlockName(int index);      // null outside the table

// Makes a block current while it lives; the one before comes back after.
class StatsBlockScope {
public:
    explicit StatsBlockScope(int block);
    ~StatsBlockScope();
    StatsBlockScope(const StatsBlockScope&) = delete;
    StatsBlockScope& operator=(const StatsBlockScope&) = delete;

private:
    int m_previous;
};

bool statsShown();   // the current block is shown in some slot

// "%-20s\t<value>" lines into the current block's slot.
void addStatsLine(const char* label, int value);
void addStatsLine(const char* label, float value);
void addStatsLine(const char* label, const char* value);
void addStatsLine(const char* label, float x, float y, float z);
void addStatsLine(const char* label, float x, float y, float z, float w);

void resetStatsLines();   // every slot back to no lines

int slotBlock(int slot);                  // -1: the slot shows nothing
void setSlotBlock(int slot, int block);
int slotLineCount(int slot);
const char* slotLine(int slot, int line);

// The slots as at start (tests): slot 3 on block 0, the others empty.
// Registered blocks stay, since producers keep their indexes.
void resetStatsForTests();

}  // namespace profiler
