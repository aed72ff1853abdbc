#include "main/FrameReport.h"

#include <cstdio>

#include "platform/Host.h"

void FrameReport::framePresented(uint32_t framesPresented) {
    const uint64_t counter = platform::perfCounter();
    const double processCpu = platform::processCpuSeconds();
    const double threadCpu = platform::threadCpuSeconds();
    if (framesPresented <= kWarmupFrames || m_firstFrame == 0) {
        m_firstFrame = framesPresented;
        m_startCounter = counter;
        m_startProcessCpu = processCpu;
        m_startThreadCpu = threadCpu;
        m_startGlDraws = render::submittedDraws();
        m_startCounts = render::drawCounts();
    }
    m_lastFrame = framesPresented;
    m_endCounter = counter;
    m_endProcessCpu = processCpu;
    m_endThreadCpu = threadCpu;
    m_endGlDraws = render::submittedDraws();
    m_endCounts = render::drawCounts();
}

void FrameReport::print() const {
    if (m_lastFrame <= m_firstFrame)
        return;
    const double frames = double(m_lastFrame - m_firstFrame);
    const double frequency = double(platform::perfFrequency());
    const double wallMs = frequency > 0 ? double(m_endCounter - m_startCounter) * 1000.0 / frequency : 0.0;
    auto perFrame = [frames](double total) { return total / frames; };
    printf("stats: summary frames %u-%u wall %.3f ms/frame cpu %.3f ms/frame main-thread-cpu %.3f ms/frame"
           " quads %.1f textured-quads %.1f text-lines %.1f particles %.1f swf-triangles %.1f gl-draws %.1f\n",
           m_firstFrame + 1, m_lastFrame, perFrame(wallMs), perFrame((m_endProcessCpu - m_startProcessCpu) * 1000.0),
           perFrame((m_endThreadCpu - m_startThreadCpu) * 1000.0),
           perFrame(double(m_endCounts.quads - m_startCounts.quads)),
           perFrame(double(m_endCounts.texturedQuads - m_startCounts.texturedQuads)),
           perFrame(double(m_endCounts.textLines - m_startCounts.textLines)),
           perFrame(double(m_endCounts.particleQuads - m_startCounts.particleQuads)),
           perFrame(double(m_endCounts.swfTriangles - m_startCounts.swfTriangles)),
           perFrame(double(m_endGlDraws - m_startGlDraws)));
    fflush(stdout);
}
