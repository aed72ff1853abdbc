// Script functions of the textures and the quad debug counter.
#include <string>

#include "render/Texture.h"
#include "script/Binding.h"

namespace {

using namespace render;

int g_quadCountDbg = 0;   // stored for scripts; nothing reads it

// Changes the GL name the texture binds, without deleting the GL object it named before; a texture
// off the GPU is left alone. Afterwards two textures can share a name, which upload checks through
// isGlNameShared.
void overwriteGlName(Texture* texture, int id) {
    if (texture && texture->glNameHolder)
        *texture->glNameHolder = unsigned(id);
}

int setIdTex(lua_State*) {
    const char* name = script::argString(1);
    overwriteGlName(findTexture(name), script::argInt(2));
    return 0;
}

// The same change, but the texture is found by source file and only in the loaded list.
int setIdTex2(lua_State*) {
    const char* file = script::argString(1);
    overwriteGlName(findTextureBySource(file), script::argInt(2));
    return 0;
}

int unloadDirectTex(lua_State*) {
    if (Texture* t = findTexture(script::argString(1)))
        unload(t);
    return 0;
}

// Loads file into the named texture; loadJpeg records file as its new source, so later reloads use
// it.
int reloadJpg(lua_State*) {
    const char* name = script::argString(1);
    const char* file = script::argString(2);
    if (Texture* t = findTexture(name); t && file)
        loadJpeg(t, file);
    return 0;
}

// Deletes every GL texture and rebuilds it, the same sequence used when the GL context is
// re-created.
int reload11(lua_State*) {
    unloadAllTextures();
    reloadAllTextures();
    return 0;
}

int setFilterTexture(lua_State*) {
    // 1 selects linear bitmap filtering, and any other value selects nearest.
    textureFilterMode() = script::argInt(1);
    return 0;
}

// Runs callback("<prefix><address> <label> <gl name>") as script code.
void report(const char* callback, const char* prefix, const Texture* t, const char* label) {
    // Example: callback "cb", prefix "ld: ", label "hall" and GL name 7 produce cb("ld: <address
    // in decimal> hall 7").
    std::string code = callback;
    code += "(\"";
    code += prefix;
    code += std::to_string(reinterpret_cast<uintptr_t>(t));
    code += ' ';
    code += label;
    code += ' ';
    code += std::to_string(t->glName());
    code += "\")";
    script::execString(code.c_str());
}

int textureDebugInfo(lua_State*) {
    const char* callback = script::argString(1);
    if (!callback)
        return 0;
    // Lists only named textures, direct list first.
    for (size_t i = 0; i < directCount(); ++i)
        if (Texture* t = directAt(i); t->name[0])
            report(callback, "px: ", t, t->name);
    for (size_t i = 0; i < loadedCount(); ++i)
        if (Texture* t = loadedAt(i); t->name[0])
            report(callback, "ld: ", t, t->name);
    return 0;
}

int allTextureDebugInfo(lua_State*) {
    const char* callback = script::argString(1);
    if (!callback)
        return 0;
    // Direct textures are listed only while they hold a GL name, and every loaded texture is
    // listed; both are labelled by source file.
    for (size_t i = 0; i < directCount(); ++i)
        if (Texture* t = directAt(i); t->glName() != 0)
            report(callback, "px: ", t, t->sourceFile);
    for (size_t i = 0; i < loadedCount(); ++i)
        report(callback, "ld: ", loadedAt(i), loadedAt(i)->sourceFile);
    return 0;
}

int setQuadCountDbg(lua_State*) {
    g_quadCountDbg = script::argInt(1);
    return 0;
}

const script::Functions textureFunctions{
    {"set_id_tex", setIdTex},
    {"set_id_tex2", setIdTex2},
    {"unload_directtex", unloadDirectTex},
    {"reload_jpg", reloadJpg},
    {"reload11", reload11},
    {"set_filter_texture", setFilterTexture},
    {"__getTextureDebugInfo", textureDebugInfo},
    {"__getAllTextureDebugInfo", allTextureDebugInfo},
    {"set_quad_count_dbg", setQuadCountDbg},
};

}  // namespace
