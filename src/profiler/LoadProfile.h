// Load-profile scopes: add the duration of a loading operation to totals
// kept by its call site. Each site owns one static total (milliseconds) and
// one static count, and calls finish() right after opening the scope, so
// every way out of the operation is counted:
//
//     static float loadMs = 0;
//     static int loads = 0;
//     profiler::LoadProfileScope timer(loadMs, loads);
//     timer.finish("RenderLayerSWF::init", "Loaded swf: " + file);
#pragma once

#include <cstdint>
#include <string>

namespace profiler {

class LoadProfileScope {
public:
    LoadProfileScope(float& total, int& count);
    ~LoadProfileScope();   // adds the time when finished
    LoadProfileScope(const LoadProfileScope&) = delete;
    LoadProfileScope& operator=(const LoadProfileScope&) = delete;

    void finish(const char* name, const std::string& message);
    const std::string& name() const { return m_name; }
    const std::string& message() const { return m_message; }

private:
    std::string m_name;
    std::string m_message;
    bool m_finished = false;
    int64_t m_startTick;
    float& m_total;
    int& m_count;
};

}  // namespace profiler
