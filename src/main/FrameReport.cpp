/*
 * Samples the clocks and draw counters at each presented frame and turns the span after warm-up
 * into per-frame averages. framePresented moves the start sample along with the end sample until
 * the warm-up has passed, so the start stays at the end of the last warm-up frame. print divides
 * the differences between the two samples by the number of frames between them.
 */
#include "main/FrameReport.h"

#include <cstdio>

#include "platform/Host.h"

FrameReport::Sample FrameReport::Sample::now() {
    return {platform::perfCounter(), platform::processCpuSeconds(), platform::threadCpuSeconds(),
            render::submittedDraws(), render::drawCounts()};
}

void FrameReport::framePresented(uint32_t framesPresented) {
    m_end = Sample::now();
    m_lastFrame = framesPresented;
    // The first call also starts measuring, even when its count is already past the warm-up.
    if (framesPresented <= kWarmupFrames || m_firstFrame == 0) {
        m_firstFrame = framesPresented;
        m_start = m_end;
    }
}

void FrameReport::print() const {
    if (m_lastFrame <= m_firstFrame)
        return;
    // Example: measuring began at frame 60 and the last is 160, so 100 frames are averaged and the
    // line reads "frames 61-160".
    const double frames = double(m_lastFrame - m_firstFrame);
    const double frequency = double(platform::perfFrequency());
    const double wallMs = frequency > 0 ? double(m_end.counter - m_start.counter) * 1000.0 / frequency : 0.0;
    auto perFrame = [frames](double total) { return total / frames; };
    const render::DrawCounts& a = m_start.counts;
    const render::DrawCounts& b = m_end.counts;
    printf("stats: summary frames %u-%u wall %.3f ms/frame cpu %.3f ms/frame main-thread-cpu %.3f ms/frame"
           " quads %.1f textured-quads %.1f text-lines %.1f particles %.1f swf-triangles %.1f gl-draws %.1f\n",
           m_firstFrame + 1, m_lastFrame, perFrame(wallMs), perFrame((m_end.processCpu - m_start.processCpu) * 1000.0),
           perFrame((m_end.threadCpu - m_start.threadCpu) * 1000.0), perFrame(double(b.quads - a.quads)),
           perFrame(double(b.texturedQuads - a.texturedQuads)), perFrame(double(b.textLines - a.textLines)),
           perFrame(double(b.particleQuads - a.particleQuads)), perFrame(double(b.swfTriangles - a.swfTriangles)),
           perFrame(double(m_end.glDraws - m_start.glDraws)));
    fflush(stdout);
}
