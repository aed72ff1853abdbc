// The profile and statistics overlays, drawn over the finished frame in the
// bitmap font "debug_font" (frame loop, after the game's frame):
//   profile overlay    title, header and one row per node entered in the
//                      frame before, each with its plot line (d_plot,
//                      d_plotsetmax);
//   statistics overlay the lines of the four statistics slots.
// Both start at the same place and overlap when both are on. Without a
// "debug_font" no text is drawn, only the plot lines.
#pragma once

namespace profiler {

void drawProfilerOverlays();
// The batches the whole frame issued, as "batches/frame" in the block
// "stats"; the batch counter then starts again from 0.
void recordFrameBatches();

// The texts the profile overlay drew last (tests): title, header, rows.
int overlayRowCount();
const char* overlayTitle();
const char* overlayRow(int index);

}  // namespace profiler
