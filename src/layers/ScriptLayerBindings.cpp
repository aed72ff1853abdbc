// What scripts see of script layers and their elements.
#include "layers/ScriptLayerScript.h"
#include "script/ScriptHost.h"
#include "render/fonts/TextSprite.h"
#include "swf/vm/as_value.h"

using Element = RenderLayerScript::Element;

namespace {

// --- globals -----------------------------------------------------------------

int newLayer(lua_State*) {
    // A nil name argument becomes an empty name; the new layer reaches the script as a reference,
    // and this one result is counted in the return value.
    const char* name = script::argString(1);
    script::pushReference<RenderLayerScript>(new RenderLayerScript(name ? name : ""));
    return 1;
}

// Calls the global function named by argument 2 once for each character of the layer, passing it
// as a character handle; it returns nothing and calls nothing when the layer or the name is
// missing, or when no such global function exists.
int processLayerCharacters(lua_State*) {
    RenderLayerScript* layer = script::toObject<RenderLayerScript>(1);
    const char* function = script::argString(2);
    if (!layer || !function)
        return 0;
    int ref = script::getGlobalFunctionRef(function);
    if (ref == script::kNoRef)
        return 0;
    // The characters are copied into gc_ptr handles before any script runs, so the calls go over a
    // fixed list even if a callback changes the layer's characters.
    std::vector<swf::gc_ptr<swf::character>> characters;
    for (swf::character* ch : layer->allCharacters())
        characters.emplace_back(ch);
    for (auto& ch : characters) {
        script::pushRef(ref);
        pushSwfCharacter(ch.get());
        script::protectedCall(1);
    }
    // Released only on this path, because the early returns above never took a reference.
    script::releaseRef(ref);
    return 0;
}

// Pushes 0 when argument 1 is not an element, or when its element has no character.
int getRefCount(lua_State*) {
    Element* element = script::toObject<Element>(1);
    script::pushNumber(element && element->character() ? element->character()->get_ref_count() : 0);
    return 1;
}

// For these global functions the first script argument is argument 1, whereas the class methods
// below take their object as argument 1 and read their own arguments from 2.
const script::Functions scriptLayerFunctions{
    {"new_layer", newLayer},
    {"process_layer_characters", processLayerCharacters},
    {"get_ref_count", getRefCount},
};

// Handler ids for setEventHandler and getEventHandler; valid ids run from 0 up to one below
// eiEventsCount, which is exported as that bound.
const script::Constants elementEvents{
    {"eiLeftClick", eiLeftClick},     {"eiRightClick", eiRightClick},   {"eiRollOver", eiRollOver},
    {"eiRollOut", eiRollOut},         {"eiPlayingEnd", eiPlayingEnd},   {"eiUpdate", eiUpdate},
    {"eiDrag", eiDrag},               {"eiPress", eiPress},             {"eiRelease", eiRelease},
    {"eiDragOut", eiDragOut},         {"eiDragOver", eiDragOver},       {"eiReleaseOutside", eiReleaseOutside},
    {"eiEventsCount", eiEventsCount},
};

// --- RenderLayerScript -----------------------------------------------------------

void pushElement(Element* element) {
    // A null result becomes nil, so a lookup that finds no element gives the script nil.
    if (element)
        script::pushReference<Element>(element);
    else
        script::pushNil();
}

int layerInit(RenderLayerScript& layer) {
    script::pushBool(layer.init());
    return 1;
}

int layerInitScript(RenderLayerScript& layer) {
    layer.initScript(script::argBool(2));
    return 0;
}

int layerSetVisible(RenderLayerScript& layer) {
    layer.setVisible(script::argBool(2));
    return 0;
}

int layerSetActive(RenderLayerScript& layer) {
    layer.setActive(script::argBool(2));
    return 0;
}

int layerIsActive(RenderLayerScript& layer) {
    script::pushBool(layer.isActive());
    return 1;
}

// getElement and getElementAt both go through pushElement, so a null element from the layer
// reaches the script as nil.
int layerGetElement(RenderLayerScript& layer) {
    pushElement(layer.getElement(script::argString(2)));
    return 1;
}

int layerGetElementAt(RenderLayerScript& layer) {
    pushElement(layer.getElementAt(script::argInt(2)));
    return 1;
}

int layerGetElementCount(RenderLayerScript& layer) {
    script::pushNumber(layer.getElementCount());
    return 1;
}

int layerProcessElements(RenderLayerScript& layer) {
    layer.processElements(script::argString(2), script::toObject<Element>(3));
    return 0;
}

int layerSetScriptName(RenderLayerScript& layer) {
    layer.setScriptName(script::argString(2));
    return 0;
}

int layerGetScriptName(RenderLayerScript& layer) {
    script::pushString(layer.scriptName().c_str());
    return 1;
}

const script::Class<RenderLayerScript> layerClass{
    script::method<&layerInit>("init"),
    script::method<&layerInitScript>("initScript"),
    script::method<&layerSetVisible>("setVisible"),
    script::method<&layerSetActive>("setActive"),
    script::method<&layerIsActive>("isActive"),
    script::method<&layerGetElement>("getElement"),
    script::method<&layerGetElementAt>("getElementAt"),
    script::method<&layerGetElementCount>("getElementCount"),
    script::method<&layerProcessElements>("processElements"),
    script::method<&layerSetScriptName>("setScriptName"),
    script::method<&layerGetScriptName>("getScriptName"),
};

// --- RenderLayerScriptElement ------------------------------------------------------

Vec2 argVec2(int index) { return script::readCopy<Vec2>(index); }

// setActive and setVisible go through setFlag, whose bound callback sets or clears the character's
// event hook for ACTIVE and sets the character's visibility for VISIBLE.
int setActive(Element& e) {
    e.setFlag(Element::ACTIVE, script::argBool(2));
    return 0;
}

int setVisible(Element& e) {
    e.setFlag(Element::VISIBLE, script::argBool(2));
    return 0;
}

// The masked flag word is converted to bool, so a set ACTIVE bit reads as true.
int isActive(Element& e) {
    script::pushBool(e.flags & Element::ACTIVE);
    return 1;
}

int isVisible(Element& e) {
    script::pushBool(e.flags & Element::VISIBLE);
    return 1;
}

// Pushes false and stores nothing for an id outside 0 to eiEventsCount - 1; a nil code argument
// clears the handler to an empty string.
int setEventHandler(Element& e) {
    script::pushBool(e.setEventHandler(script::argInt(2), script::argString(3)));
    return 1;
}

// An id out of range gives an empty string, the same as a handler that was never set.
int getEventHandler(Element& e) {
    script::pushString(e.eventHandler(script::argInt(2)));
    return 1;
}

int getName(Element& e) {
    script::pushString(e.name().c_str());
    return 1;
}

// Renames the attached character as well, when there is one.
int setName(Element& e) {
    e.setName(script::argString(2));
    return 0;
}

int getCharacter(Element& e) {
    pushSwfCharacter(e.character());
    return 1;
}

// Detaches from the current character and looks one up again by the element's name in the layer
// root's movie; the element may end with no character, and the getters below then give their
// defaults, such as size 0, angle 0 and alpha 0.
int checkCharacter(Element& e) {
    e.checkCharacter();
    return 0;
}

int getParentLayer(Element& e) {
    script::pushReference<RenderLayerScript>(e.layer());
    return 1;
}

int getParent(Element& e) {
    pushSwfCharacter(e.character() ? e.character()->get_parent() : nullptr);
    return 1;
}

// A missing parent handle passes null, which leaves the element where it is; a negative depth
// picks one above the highest in the new parent, e.g. children at depths 0 and 3 give 4, and the
// world position is kept.
int setParent(Element& e) {
    SwfCharacterHandle* parent = script::toObject<SwfCharacterHandle>(2);
    e.setParent(parent ? parent->character.get() : nullptr, script::argInt(3));
    return 0;
}

// With argument 3 false only the direct parent counts; when argument 2 is not an element the
// result is false.
int isParentOf(Element& e) {
    Element* other = script::toObject<Element>(2);
    script::pushBool(other && e.isParentOf(*other, script::argBool(3)));
    return 1;
}

int findChild(Element& e) {
    swf::character* found = nullptr;
    if (swf::character* ch = e.character()) {
        const char* name = script::argString(2);
        found = ch->get_character_by_name(swf::base_string(name ? name : ""), script::argBool(3), nullptr);
    }
    // Pushes nil unless the found character's user pointer is a live element that belongs to a
    // layer, so a character with no element of its own is never returned.
    Element* element = found ? Element::fromUserPtr(found->get_user_ptr()) : nullptr;
    pushElement(element && element->layer() ? element : nullptr);
    return 1;
}

int getDepth(Element& e) {
    script::pushNumber(e.depth());
    return 1;
}

// A live view of the element's own record, overwritten by the next getPos.
int getPos(Element& e) {
    // Global and local positions live in separate records, so a view from getPos(true) is not
    // overwritten by getPos(false); both divide the matrix translation by 20, e.g. 200 gives 10.
    script::pushReference<Vec2>(&e.getPos(script::argBool(2)));
    return 1;
}

// With argument 3 true only the parents' translation is taken off: parents translated by 10 and a
// target of 30 give a local x of 20; non-finite results are written as 0.
int setPos(Element& e) {
    e.setPos(argVec2(2), script::argBool(3));
    return 0;
}

// Bound width and height are divided by 20, and any size below the smallest normal float comes
// back as 0.
int getSize(Element& e) {
    script::pushCopy(e.getSize());
    return 1;
}

// Gives the x scale only; getScaleSeparated gives both.
int getScale(Element& e) {
    script::pushNumber(e.getScaleSeparated(script::argBool(2)).x);
    return 1;
}

int getScaleSeparated(Element& e) {
    script::pushCopy(e.getScaleSeparated(script::argBool(2)));
    return 1;
}

// The same factor goes to both axes, the current rotation is kept, and any text sprite is resized
// from its stored text size by that factor.
int setScale(Element& e) {
    const float s = float(script::argNumber(2));
    e.setScaleSeparated(s, s);
    return 0;
}

int setScaleSeparated(Element& e) {
    e.setScaleSeparated(float(script::argNumber(2)), float(script::argNumber(3)));
    return 0;
}

int getAngle(Element& e) {
    script::pushNumber(e.getAngle());
    return 1;
}

// Both scales are set to the current x scale, so an element scaled differently along x and y comes
// out uniform.
int setAngle(Element& e) {
    e.setAngle(float(script::argNumber(2)));
    return 0;
}

int getAlpha(Element& e) {
    script::pushNumber(e.getAlpha());
    return 1;
}

// Clamped to 0..1 before it is written into the colour transform; getAlpha reads the same entry
// back and gives 0 without a character.
int setAlpha(Element& e) {
    e.setAlpha(float(script::argNumber(2)));
    return 0;
}

// Each 0 to 255 channel is divided by 255, e.g. 128 gives about 0.502; unlike setAlpha, nothing is
// clamped here.
int setColor(Element& e) {
    e.setColor(script::argInt(2), script::argInt(3), script::argInt(4), script::argInt(5));
    return 0;
}

int hasCursor(Element& e) {
    script::pushBool(e.hasCursor());
    return 1;
}

// A found member is pushed as its string form; a missing name, character or member gives nil.
int getMember(Element& e) {
    swf::as_value value;
    const char* name = script::argString(2);
    swf::character* ch = e.character();
    if (ch && name && ch->get_member(swf::base_stringi(swf::base_string(name)), &value))
        script::pushString(value.to_string());
    else
        script::pushNil();
    return 1;
}

// Text of edit-text elements; the others ignore these.
int setText(Element& e) {
    e.setText(script::argString(2), script::argBool(3));
    return 0;
}

int setUnicodeSymbols(Element& e) {
    e.setUnicodeSymbols(script::argString(2));
    return 0;
}

// Reads four consecutive integer arguments; each is cast to uint8_t, so values outside 0 to 255
// wrap, e.g. 256 becomes 0 and -1 becomes 255.
render::Rgba argRgba(int first) {
    return render::Rgba{uint8_t(script::argInt(first)), uint8_t(script::argInt(first + 1)),
                        uint8_t(script::argInt(first + 2)), uint8_t(script::argInt(first + 3))};
}

int setTextColor(Element& e) {
    if (render::TextSprite* sprite = e.textSprite())
        sprite->setColor(argRgba(2));
    return 0;
}

// Without a text sprite this pushes opaque white, all four channels 255.
int getTextColor(Element& e) {
    RGBA colour;
    colour.mR = colour.mG = colour.mB = colour.mA = 255;
    if (render::TextSprite* sprite = e.textSprite()) {
        const render::Rgba c = sprite->color();
        colour.mR = c.r, colour.mG = c.g, colour.mB = c.b, colour.mA = c.a;
    }
    script::pushCopy(colour);
    return 1;
}

int updateTextColor(Element& e) {
    e.updateTextColor();
    return 0;
}

int setTextStrokeColor(Element& e) {
    if (render::TextSprite* sprite = e.textSprite())
        sprite->setStrokeColor(argRgba(2));
    return 0;
}

int setTextStrokeWidth(Element& e) {
    if (render::TextSprite* sprite = e.textSprite())
        sprite->setStrokeWidth(float(script::argNumber(2)));
    return 0;
}

int setTextSize(Element& e) {
    if (render::TextSprite* sprite = e.textSprite())
        sprite->setFontSize(script::argInt(2));
    return 0;
}

// A nil face leaves the font as it is, and so does an element without a text sprite.
int setTextFace(Element& e) {
    const char* face = script::argString(2);
    if (render::TextSprite* sprite = e.textSprite(); sprite && face)
        sprite->setFontName(face);
    return 0;
}

// applyTextScale and snapText only store the flag on the element; nothing is redrawn here.
int applyTextScale(Element& e) {
    e.applyTextScale = script::argBool(2);
    return 0;
}

int snapText(Element& e) {
    e.snapText = script::argBool(2);
    return 0;
}

// Script method names map to the handlers above; setUnicodeSymbols is registered under the script
// name setUnicodeSumbols, the spelling scripts must use.
const script::Class<Element> elementClass{
    script::method<&setActive>("setActive"),
    script::method<&setVisible>("setVisible"),
    script::method<&isActive>("isActive"),
    script::method<&isVisible>("isVisible"),
    script::method<&setEventHandler>("setEventHandler"),
    script::method<&getEventHandler>("getEventHandler"),
    script::method<&getName>("getName"),
    script::method<&setName>("setName"),
    script::method<&getCharacter>("getCharacter"),
    script::method<&checkCharacter>("checkCharacter"),
    script::method<&getParentLayer>("getParentLayer"),
    script::method<&getParent>("getParent"),
    script::method<&setParent>("setParent"),
    script::method<&isParentOf>("isParentOf"),
    script::method<&findChild>("findChild"),
    script::method<&getDepth>("getDepth"),
    script::method<&getPos>("getPos"),
    script::method<&setPos>("setPos"),
    script::method<&getSize>("getSize"),
    script::method<&getScale>("getScale"),
    script::method<&getScaleSeparated>("getScaleSeparated"),
    script::method<&setScale>("setScale"),
    script::method<&setScaleSeparated>("setScaleSeparated"),
    script::method<&getAngle>("getAngle"),
    script::method<&setAngle>("setAngle"),
    script::method<&getAlpha>("getAlpha"),
    script::method<&setAlpha>("setAlpha"),
    script::method<&setColor>("setColor"),
    script::method<&hasCursor>("hasCursor"),
    script::method<&getMember>("getMember"),
    script::method<&setText>("setText"),
    script::method<&setUnicodeSymbols>("setUnicodeSumbols"),
    script::method<&setTextColor>("setTextColor"),
    script::method<&getTextColor>("getTextColor"),
    script::method<&updateTextColor>("updateTextColor"),
    script::method<&setTextStrokeColor>("setTextStrokeColor"),
    script::method<&setTextStrokeWidth>("setTextStrokeWidth"),
    script::method<&setTextSize>("setTextSize"),
    script::method<&setTextFace>("setTextFace"),
    script::method<&applyTextScale>("applyTextScale"),
    script::method<&snapText>("snapText"),
};

}  // namespace
