// Effect files written in tests: the text an effect author would write,
// built from readable pieces.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "render/Content.h"
#include "render/Texture.h"

namespace fxtest {

inline std::string num(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", double(v));
    return text;
}

inline std::string vec(float x, float y) { return "(x: " + num(x) + ", y: " + num(y) + ")"; }

inline std::string curve(std::initializer_list<std::pair<float, float>> points) {
    std::string out = "(";
    bool first = true;
    for (auto [t, v] : points) {
        out += first ? "" : ", ";
        out += "TimeMark: (ElapsedTime: " + num(t) + ", Value: " + num(v) + ")";
        first = false;
    }
    return out + ")";
}

// One entry: placement keys, then the EffectInfo block with its keys (a
// comma-separated list in the fixed order).
inline std::string entry(const std::string& infoKeys, const std::string& placement = "") {
    return "effect: (" + placement + (placement.empty() ? "" : ", ") + "effect: (" + infoKeys + "))";
}

inline std::string file(std::initializer_list<std::string> entries, bool autostart = false) {
    std::string out = "version: 1,\nautostart: " + std::string(autostart ? "true" : "false") + ",\nParticle: (\n";
    bool first = true;
    for (const std::string& e : entries) {
        out += first ? "  " : ",\n  ";
        out += e;
        first = false;
    }
    return out + "\n)\n";
}

// The usual sprite: a 16 x 8 rectangle of spark.dds.
inline std::string sprite() {
    return "T1: (x: 0, y: 16), T2: (x: 0, y: 8), TextureName: spark.dds";
}

// Content files served by name instead of the VFS.
inline std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> f;
    return f;
}

inline bool openFile(const char* name, render::ContentFile& out) {
    auto it = files().find(name);
    if (it == files().end())
        return false;
    out.data = reinterpret_cast<const uint8_t*>(it->second.data());
    out.size = it->second.size();
    return true;
}
inline void closeFile(render::ContentFile&) {}

inline void useFiles() {
    render::ContentSource source;
    source.open = openFile;
    source.close = closeFile;
    render::setContentSource(source);
}

}  // namespace fxtest
