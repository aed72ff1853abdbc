/*
 * Holds the registry of statistics block names and the four display slots, each with a fixed
 * buffer of formatted lines. A StatsBlockScope makes a block current and caches the first slot
 * that shows it; addStatsLine formats into that slot, or drops the line when no slot shows the
 * block. Changing a slot's block recomputes the cached slot, and the overlay reads the lines back
 * through slotLineCount and slotLine.
 */
#include "profiler/Stats.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace profiler {

namespace {

struct Slot {
    int block = -1;
    int lineCount = 0;
    char lines[kMaxStatsLines][kStatsLineSize] = {};
};

struct State {
    const char* names[kMaxStatsBlocks] = {};
    int blockCount = 0;
    Slot slots[kStatsSlots];
    // Starts at -2, a negative block that no slot shows.
    int currentBlock = -2;
    int currentSlot = -1;
};

State& state() {
    static State s = [] {
        State fresh;
        // Slot 3 points at index 0 before anything is registered, so whichever block registers
        // first appears there.
        fresh.slots[3].block = 0;   // the first block ever registered
        return fresh;
    }();
    return s;
}

// The first match wins, so a block set in two slots fills only the lower-numbered one.
int firstSlotShowing(int block) {
    if (block < 0)
        return -1;   // no block: shown nowhere
    for (int i = 0; i < kStatsSlots; ++i)
        if (state().slots[i].block == block)
            return i;
    return -1;
}

void makeCurrent(int block) {
    state().currentBlock = block;
    // The slot is cached here, so any change of a slot's block must call this again.
    state().currentSlot = firstSlotShowing(block);
}

void addLine(const char* format, ...) {
    State& s = state();
    if (s.currentSlot < 0)
        return;
    Slot& slot = s.slots[s.currentSlot];
    // Lines past kMaxStatsLines are dropped, and vsnprintf cuts each line to 255 characters.
    if (slot.lineCount >= kMaxStatsLines)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(slot.lines[slot.lineCount], kStatsLineSize, format, args);
    va_end(args);
    ++slot.lineCount;
}

const char* text(const char* label) { return label ? label : ""; }

}  // namespace

int findStatsBlock(const char* name) {
    if (!name)
        return -1;
    const State& s = state();
    for (int i = 0; i < s.blockCount; ++i)
        if (strcmp(s.names[i], name) == 0)
            return i;
    return -1;
}

int registerStatsBlock(const char* name) {
    const int found = findStatsBlock(name);
    State& s = state();
    // An existing name returns its index, so registering twice is harmless; a null name or a full
    // table returns -1.
    if (found >= 0 || !name || s.blockCount >= kMaxStatsBlocks)
        return found;
    // Only the pointer is stored.
    s.names[s.blockCount] = name;
    return s.blockCount++;
}

const char* statsBlockName(int index) {
    return index >= 0 && index < state().blockCount ? state().names[index] : nullptr;
}

// Scopes nest: each restores the block it found, so when an inner scope ends the outer scope's
// block is current again.
StatsBlockScope::StatsBlockScope(int block) : m_previous(state().currentBlock) { makeCurrent(block); }
StatsBlockScope::~StatsBlockScope() { makeCurrent(m_previous); }

bool statsShown() { return state().currentSlot >= 0; }

// addStatsLine("fps", 60) writes "fps" padded to 20 characters, a tab and "60"; a null label
// prints as empty.
void addStatsLine(const char* label, int value) { addLine("%-20s\t%-d", text(label), value); }
void addStatsLine(const char* label, float value) { addLine("%-20s\t%-.3f", text(label), double(value)); }
void addStatsLine(const char* label, const char* value) { addLine("%-20s\t%-20s", text(label), text(value)); }
void addStatsLine(const char* label, float x, float y, float z) {
    addLine("%-20s\t%-.3f\t%-.3f\t%-.3f", text(label), double(x), double(y), double(z));
}
void addStatsLine(const char* label, float x, float y, float z, float w) {
    addLine("%-20s\t%-.3f\t%-.3f\t%-.3f\t%-.3f", text(label), double(x), double(y), double(z), double(w));
}

void resetStatsLines() {
    for (Slot& slot : state().slots)
        slot.lineCount = 0;
}

int slotBlock(int slot) { return slot >= 0 && slot < kStatsSlots ? state().slots[slot].block : -1; }

void setSlotBlock(int slot, int block) {
    if (slot < 0 || slot >= kStatsSlots)
        return;
    state().slots[slot].block = block;
    makeCurrent(state().currentBlock);   // the current block may have moved
}

int slotLineCount(int slot) { return slot >= 0 && slot < kStatsSlots ? state().slots[slot].lineCount : 0; }

const char* slotLine(int slot, int line) {
    // slotLineCount gives 0 for a slot out of range, so a bad slot also yields "".
    if (line < 0 || line >= slotLineCount(slot))
        return "";
    return state().slots[slot].lines[line];
}

void resetStatsForTests() {
    State& s = state();
    for (Slot& slot : s.slots)
        slot = Slot{};
    // Matches the layout state() builds at start.
    s.slots[3].block = 0;
    s.currentBlock = -2;
    s.currentSlot = -1;
}

}  // namespace profiler
