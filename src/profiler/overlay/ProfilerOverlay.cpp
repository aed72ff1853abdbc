/*
 * Draws the profile and statistics overlays from the profiler's and the stats' shared state, and
 * records the frame's batch count as a stats line. For the profile overlay it keeps, per position
 * in the active list, a ring of 512 past samples of last-frame milliseconds, lays them out as a
 * line strip across the screen and prints one row per active node using the period averages. Title
 * and rows stay in the overlay state after drawing, so overlayTitle and overlayRow can read them
 * back.
 */
#include "profiler/overlay/ProfilerOverlay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "profiler/Profiler.h"
#include "profiler/ProfilerCVars.h"
#include "profiler/Stats.h"
#include "render/Display.h"
#include "render/GL.h"
#include "render/Quad.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TextDraw.h"

namespace profiler {

namespace {

constexpr int kRingSize = 512;
constexpr int kPlotPoints = 511;     // points laid across the screen
constexpr int kPlotDrawn = 508;      // of which the line shows these
constexpr int kTextSize = 256;
constexpr float kLineStep = 0.027f;

// Plot colours by position in the active list; red in the lowest byte.
constexpr uint32_t kPlotColours[kMaxActiveNodes] = {
    0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffff00, 0xffff00ff, 0xff00ffff, 0xff80ff80, 0xffff8080,
    0xff00ff80, 0xffff0080, 0xff008080, 0xff800080, 0xff000080, 0xffff8000, 0xff80ff00, 0xff808000,
    0xff008000, 0xff800000, 0xff80ffff, 0xffff80ff, 0xff8080ff, 0xff0080ff, 0xff0040c0, 0xff4000c0,
    0xffc04000, 0xff40c000, 0xff404040, 0xffc0c0c0, 0xff000000, 0,          0,          0,
};

// Rings are indexed by position in the active list, not by node, so when that list changes a
// ring's history carries over to whichever node now holds the position.
struct Overlay {
    double rings[kMaxActiveNodes][kRingSize] = {};
    // Advanced once per drawProfile that gets past the empty check, even with plots off.
    int write = 0;   // ring slot of this frame's samples
    float points[kRingSize][2] = {};
    char title[kTextSize] = {};
    char header[kTextSize] = {};
    char rows[kMaxActiveNodes][kTextSize] = {};
    int rowCount = 0;
    std::u16string wide;   // reused, so drawing allocates once
};

Overlay& overlay() {
    // Allocated once and never freed, like the profiler's state.
    static Overlay* o = new Overlay;
    return *o;
}

// The lowest byte is red: 0xff0000ff gives r 255, g 0, b 0, a 255.
render::Rgba colourOf(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Without the font no text is drawn; the plots still are.
// A line at the fractions (fx, fy) of a 1024 x 768 screen.
void drawLine(const render::BitmapFont* font, float fx, float fy, const char* text, render::Rgba colour) {
    if (!font)
        return;
    std::u16string& wide = overlay().wide;
    wide.clear();
    // Each byte becomes one UTF-16 unit of the same value, so bytes above 127 are read as Latin-1.
    for (const char* c = text; *c; ++c)
        wide.push_back(char16_t(static_cast<unsigned char>(*c)));
    render::drawText(font, int(fx * 1024.0f), int(fy * 768.0f), wide, colour);
}

// Unlike drawLine, this takes pixel positions directly.
void drawLabel(const render::BitmapFont* font, int x, int y, const char* text) {
    if (!font)
        return;
    std::u16string& wide = overlay().wide;
    wide.assign(text, text + strlen(text));
    render::drawText(font, x, y, wide, render::Rgba{});
}

void drawPlotLine(int count, uint32_t colour) {
    render::beginOverlay(0, 0);
    glDisable(GL_TEXTURE_2D);
    const render::Rgba c = colourOf(colour);
    glColor4ub(c.r, c.g, c.b, c.a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, overlay().points);
    glDrawArrays(GL_LINE_STRIP, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4ub(255, 255, 255, 255);
    render::endOverlay();
    glEnable(GL_TEXTURE_2D);
}

void drawProfile(const render::BitmapFont* font) {
    Overlay& o = overlay();
    const int count = activeNodeCount();
    if (count == 0)
        return;
    float fy = 0.1f;
    const float fx = 0.01f;
    const ProfilerNode* selected = selectedNode();
    snprintf(o.title, sizeof o.title, "%s%s", "PROFILE DATA for ", selected ? selected->name : "none");
    drawLine(font, fx, fy, o.title, render::Rgba{});
    fy += kLineStep;
    snprintf(o.header, sizeof o.header, "   %-32s%-14s%-10s%-14s%-14s", "profiler name", "ms/f", "call's", "ms/call",
             "%total");
    drawLine(font, fx, fy, o.header, render::Rgba{});
    fy += kLineStep;
    const int plot = cvars::d_plot->value.i;
    const int m = cvars::d_plotsetmax->value.i;
    if (plot != 0) {
        char label[32];
        // Integer steps of a fifth: with d_plotsetmax 5 the labels read 5, 4, 3, 2, 1, then 0.
        const int values[] = {m, m * 4 / 5, m * 3 / 5, m * 2 / 5, m / 5};
        const int ys[] = {0, -3, -7, -10, -14};
        for (int i = 0; i < 5; ++i) {
            snprintf(label, sizeof label, "%d", values[i]);
            drawLabel(font, 1003, ys[i], label);
        }
        drawLabel(font, 1003, -18, "0");
    }
    const ProfilerNode& frame = frameNode();
    const double frameMs = ticksToMs(frame, frame.averageTicks);
    o.rowCount = count;
    for (int i = 0; i < count; ++i) {
        const ProfilerNode& node = *activeNode(i);
        const uint32_t colour = plot != 0 ? kPlotColours[i] : 0xffffffffu;
        if (plot != 0) {
            double sample = ticksToMs(node, node.lastTicks);
            // Positive d_plot scales by 1/16, so 8 ms is stored as 0.5.
            if (plot > 0)
                sample *= 0.0625;
            o.rings[i][o.write] = sample;
            for (int k = 0; k < kPlotPoints; ++k) {
                // The ring is read starting from this frame's slot and wraps modulo 512.
                const double r = o.rings[i][(o.write + k) % kRingSize];
                // Points are about 2 pixels apart, so point 510 lands near x 1022.
                o.points[k][0] = float(k * 2.003913894324853);
                // A sample equal to d_plotsetmax maps to y 0 and a zero sample to 768: with a
                // maximum of 5, 2.5 gives 384.
                o.points[k][1] = float((1.0 - r / double(m)) * 768.0);
            }
            drawPlotLine(kPlotDrawn, colour);
        }
        const double average = ticksToMs(node, node.averageTicks);
        snprintf(o.rows[i], sizeof o.rows[i], "%d. %-32s%10.3f %10d %10.3f %10.3f", i + 1, node.name, average,
                 node.lastCalls, average / double(unsigned(node.lastCalls)), average / frameMs);
        drawLine(font, fx, fy, o.rows[i], colourOf(colour));
        fy += kLineStep;
    }
    o.write = (o.write + 1) % kRingSize;
}

void drawStats(const render::BitmapFont* font) {
    float fy = 0.1f;
    const float fx = 0.01f;
    char title[128];
    for (int slot = 0; slot < kStatsSlots; ++slot) {
        const int block = slotBlock(slot);
        // A slot with no lines this frame or no block is skipped entirely, title included.
        if (slotLineCount(slot) == 0 || block < 0)
            continue;
        const char* name = statsBlockName(block);
        snprintf(title, sizeof title, "%s%s", "STATS for ", name ? name : "");
        drawLine(font, fx, fy, title, render::Rgba{});
        fy += kLineStep;
        for (int line = 0; line < slotLineCount(slot); ++line) {
            drawLine(font, fx, fy, slotLine(slot, line), render::Rgba{});
            fy += kLineStep;
        }
        // One blank line separates blocks.
        fy += kLineStep;
    }
}

}  // namespace

void drawProfilerOverlays() {
    // The first draw attaches the callbacks; later calls return at once.
    attachOverlayCallbacks();
    // Looked up on every call; a null font still lets the plots be drawn.
    const render::BitmapFont* font = render::findFont("debug_font");
    if (profileOverlayOn())
        drawProfile(font);
    if (statsOverlayOn())
        drawStats(font);
}

void recordFrameBatches() {
    // Registered on the first call only; the index is kept for the run.
    static const int statsBlock = registerStatsBlock("stats");
    {
        // The inner braces end the scope before the count is reset, so the previous block is
        // current again by then.
        StatsBlockScope scope(statsBlock);
        addStatsLine("batches/frame", render::batchCount());
    }
    // batchCount returns a reference, and zeroing it here makes each frame's line count only that
    // frame's batches.
    render::batchCount() = 0;
}

int overlayRowCount() { return overlay().rowCount; }
const char* overlayTitle() { return overlay().title; }
// Rows beyond the last drawn count read as an empty string.
const char* overlayRow(int index) { return index >= 0 && index < overlay().rowCount ? overlay().rows[index] : ""; }

}  // namespace profiler
