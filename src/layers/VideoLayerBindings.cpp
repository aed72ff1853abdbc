// What scripts see of video layers.
#include "layers/VideoLayerScript.h"

namespace {

// Argument 1 names the layer; a missing name becomes an empty string.
int newLayerVideo(lua_State*) {
    const char* name = script::argString(1);
    script::pushReference<RenderLayerVideo>(new RenderLayerVideo(name ? name : ""));
    return 1;
}

// The layer is argument 1, so a method's own arguments begin at 2. The file name and three flags
// are passed on to the layer in order.
int playVideo(RenderLayerVideo& layer) {
    layer.playVideo(script::argString(2), script::argBool(3), script::argBool(4), script::argBool(5));
    return 0;
}

int stopVideo(RenderLayerVideo& layer) {
    layer.stopVideo();
    return 0;
}

int init(RenderLayerVideo& layer) {
    script::pushBool(layer.init());
    return 1;
}

int setVisible(RenderLayerVideo& layer) {
    layer.setVisible(script::argBool(2));
    return 0;
}

int isVisible(RenderLayerVideo& layer) {
    script::pushBool(layer.isVisible());
    return 1;
}

// The script number is narrowed to float before it reaches the layer.
int setAlpha(RenderLayerVideo& layer) {
    layer.setAlpha(float(script::argNumber(2)));
    return 0;
}

int getAlpha(RenderLayerVideo& layer) {
    script::pushNumber(layer.alpha());
    return 1;
}

int setEndCallback(RenderLayerVideo& layer) {
    layer.setEndCallback(script::argString(2));
    return 0;
}

int setDirectTextureID(RenderLayerVideo& layer) {
    layer.setDirectTextureID(script::argString(2));
    return 0;
}

int isDirectTextureIDSet(RenderLayerVideo& layer) {
    script::pushBool(layer.isDirectTextureIDSet());
    return 1;
}

int setVideoPos(RenderLayerVideo& layer) {
    layer.setVideoPos(script::argInt(2), script::argInt(3));
    return 0;
}

int setPauseFrames(RenderLayerVideo& layer) {
    layer.setPauseFrames(script::argInt(2));
    return 0;
}

int getTime(RenderLayerVideo& layer) {
    script::pushNumber(layer.time());
    return 1;
}

int getFileName(RenderLayerVideo& layer) {
    script::pushString(layer.fileName());
    return 1;
}

int getError(RenderLayerVideo& layer) {
    script::pushString(layer.errorText());
    return 1;
}

// Script names match the C++ names, except getTime, which scripts see as "_getTime".
const script::Class<RenderLayerVideo> videoLayerClass{
    script::method<&playVideo>("playVideo"),
    script::method<&stopVideo>("stopVideo"),
    script::method<&init>("init"),
    script::method<&setVisible>("setVisible"),
    script::method<&isVisible>("isVisible"),
    script::method<&setAlpha>("setAlpha"),
    script::method<&getAlpha>("getAlpha"),
    script::method<&setEndCallback>("setEndCallback"),
    script::method<&setDirectTextureID>("setDirectTextureID"),
    script::method<&isDirectTextureIDSet>("isDirectTextureIDSet"),
    script::method<&setVideoPos>("setVideoPos"),
    script::method<&setPauseFrames>("setPauseFrames"),
    script::method<&getTime>("_getTime"),
    script::method<&getFileName>("getFileName"),
    script::method<&getError>("getError"),
};

// The only free function; every other call goes through a layer object.
const script::Functions videoLayerFunctions{
    {"new_layer_video", newLayerVideo},
};

}  // namespace
