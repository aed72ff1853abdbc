// Script functions that move and zoom the root movies of layers and single
// clips. Translations are stored in twips; the scripts think in pixels.
// "Scale" is the matrix's x scale, negative when the matrix mirrors.
#include <cmath>

#include "layers/ScriptLayerScript.h"
#include "layers/SwfLayerScript.h"
#include "script/ValueTypes.h"
#include "swf/display/root.h"
#include "swf/display/sprite_instance.h"

namespace app {

namespace {

// A NaN or infinite translation is stored as 0.
float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// Null when the layer or its root is missing; each caller then does nothing, or pushes a default.
swf::character* rootMovieOf(RenderLayerSWF* layer) {
    return layer && layer->root() ? layer->root()->get_root_movie() : nullptr;
}

swf::character* argCharacter(int index) {
    SwfCharacterHandle* handle = script::toObject<SwfCharacterHandle>(index);
    return handle ? handle->character.get() : nullptr;
}

Vec2 argVec2(int index) { return script::readCopy<Vec2>(index); }

Vec2 translationOf(const swf::character& ch) {
    const swf::matrix& m = ch.get_matrix();
    // Twips to pixels: 200 twips give 10 pixels.
    return {m.m[0][2] / 20.0f, m.m[1][2] / 20.0f};
}

// Uniform scale without rotation, the translation given in pixels.
void placeUniform(swf::character& ch, float scale, Vec2 pos) {
    swf::matrix m = ch.get_matrix();
    // Starts from a copy of the current matrix, so only scale, rotation and translation are
    // overwritten.
    m.m[0][0] = m.m[1][1] = scale;
    m.m[0][1] = m.m[1][0] = 0.0f;
    m.m[0][2] = finiteOrZero(pos.x * 20.0f);
    m.m[1][2] = finiteOrZero(pos.y * 20.0f);
    ch.set_matrix(m);
}

// The point `center` stays where it is on screen while the scale goes from
// s to `scale`.
Vec2 zoomedTranslation(Vec2 t, Vec2 center, float s, float scale) {
    // With t = (100, 0), center = (50, 0), s = 1 and scale = 2, k is 1 and x becomes 150. When s
    // is 0, k is not finite, and placeUniform stores the translation as 0.
    const float k = (scale - s) / s;
    return {t.x + k * (t.x - center.x), t.y + k * (t.y - center.y)};
}

int zoomLayer(lua_State*) {
    swf::character* movie = rootMovieOf(script::toObject<RenderLayerSWF>(1));
    if (!movie)
        return 0;
    // Argument 3 is the new absolute scale.
    const float scale = float(script::argNumber(3));
    const float s = movie->get_matrix().get_x_scale();
    placeUniform(*movie, scale, zoomedTranslation(translationOf(*movie), argVec2(2), s, scale));
    return 0;
}

int zoomClip(lua_State*) {
    swf::gc_ptr<swf::character> clip = argCharacter(1);
    swf::gc_ptr<swf::character> anchor = argCharacter(2);
    if (!clip || !anchor)
        return 0;
    const float s = clip->get_matrix().get_x_scale();
    // Here argument 3 is a step added to the current scale: 1.5 plus 0.25 gives 2.0; the anchor's
    // translation is the point kept in place.
    const float n = s + float(script::argNumber(3));
    placeUniform(*clip, n, zoomedTranslation(translationOf(*clip), translationOf(*anchor), s, n));
    return 0;
}

int setLayerPos(lua_State*) {
    swf::character* movie = rootMovieOf(script::toObject<RenderLayerSWF>(1));
    if (!movie)
        return 0;
    const Vec2 pos = argVec2(2);
    swf::matrix m = movie->get_matrix();
    // Only the translation moves; scale and rotation stay as they are.
    m.m[0][2] = finiteOrZero(pos.x * 20.0f);
    m.m[1][2] = finiteOrZero(pos.y * 20.0f);
    movie->set_matrix(m);
    return 0;
}

int getLayerPos(lua_State*) {
    swf::character* movie = rootMovieOf(script::toObject<RenderLayerSWF>(1));
    script::pushCopy(movie ? translationOf(*movie) : Vec2{});
    return 1;
}

int zoomLayerReset(lua_State*) {
    // The identity matrix resets both the zoom and the position.
    if (swf::character* movie = rootMovieOf(script::toObject<RenderLayerScript>(1)))
        movie->set_matrix(swf::matrix());
    return 0;
}

int getLayerScale(lua_State*) {
    swf::character* movie = rootMovieOf(script::toObject<RenderLayerScript>(1));
    script::pushNumber(movie ? movie->get_matrix().get_x_scale() : 1.0);
    return 1;
}

int characterToElement(lua_State*) {
    swf::character* ch = argCharacter(1);
    script::pushReference(ch ? RenderLayerScript::Element::fromUserPtr(ch->get_user_ptr()) : nullptr);
    return 1;
}

// Registered for update_text_elements: it returns no values and changes nothing.
int doNothing(lua_State*) { return 0; }

const script::Functions layerFunctions{
    {"zoom_layer", zoomLayer},
    {"zoom_clip", zoomClip},
    {"set_layer_pos", setLayerPos},
    {"get_layer_pos", getLayerPos},
    {"zoom_layer_reset", zoomLayerReset},
    {"get_layer_scale", getLayerScale},
    {"ch2el", characterToElement},
    {"update_text_elements", doNothing},
};

}  // namespace

}  // namespace app
