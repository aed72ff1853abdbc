// The text of edit-text elements: a text sprite set up from the field,
// filled through the string table, and drawn in the field's place.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/Text.h"
#include "layers/FieldText.h"
#include "layers/RenderLayerScript.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/Texture.h"
#include "render/fonts/TextSprite.h"
#include "render/fonts/TrueTypeRegistry.h"
#include "script/GameScript.h"
#include "script/ScriptHost.h"
#include "script/StringTable.h"
#include "swf/display/edit_text_character.h"
#include "swf/define/text.h"

using Element = RenderLayerScript::Element;

namespace {

// Pixels of a twips length, rounded up; lengths below the smallest normal
// float (negative ones too) are 0.
int boxPixels(float twips) {
    const float pixels = twips / 20.0f;
    return pixels < FLT_MIN ? 0 : int(std::ceil(pixels));
}

render::Rgba toRgba(const swf::rgba& c) { return render::Rgba{c.r, c.g, c.b, c.a}; }

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

swf::edit_text_character* Element::field() const {
    swf::character* ch = character();
    return ch && ch->is(swf::AS_EDIT_TEXT) ? static_cast<swf::edit_text_character*>(ch) : nullptr;
}

void Element::createTextSprite() {
    swf::edit_text_character* text = field();
    if (!text || !text->get_def())
        return;
    m_textSprite = std::make_unique<render::TextSprite>(render::trueTypeRegistry());
    fieldtext::setUpSprite(*m_textSprite, *text, m_textWidth, m_textHeight);
    refreshText();
}

void Element::refreshText() {
    if (swf::edit_text_character* text = field(); text && m_textSprite)
        fieldtext::refresh(*m_textSprite, *text);
}

namespace fieldtext {

void setUpSprite(render::TextSprite& sprite, swf::edit_text_character& text, int& width, int& height) {
    const swf::edit_text_character_def* def = text.get_def();
    if (!def)
        return;
    width = boxPixels(def->get_bound().width());
    height = boxPixels(def->get_bound().height());
    sprite.setSize(width, height);
    sprite.setFontSize(int(def->m_text_height / 20.0f));
    // The player keeps no fonts: a field names its face, or its font class does.
    const char* face = text.m_font_name.size() > 0 ? text.m_font_name.c_str() : def->m_font_class.c_str();
    if (face && *face)
        sprite.setFontName(face);
    sprite.setAlignment(int(def->m_alignment));
    sprite.setColor(toRgba(text.get_cxform().transform(text.m_color)));
}

// Keys of the string table become their texts ("a~b": each part); a text
// the table does not know is shown as it is, and the game hears of it.
std::u16string shownText(const std::string& raw) {
    const std::u16string plain = ansiToWide(raw);
    std::u16string shown = raw.find('~') != std::string::npos ? StringTable::translateParts(raw.c_str())
                                                              : StringTable::translate(raw.c_str());
    if (shown == plain) {
        // Both hooks are optional: a game without them is not told.
        const char* hook = raw.rfind("ids_", 0) == 0 ? "ids_fail" : raw.empty() ? nullptr : "ids_warning";
        if (hook && script::isGlobalFunction(hook))
            script::callFuncByNameWithString(hook, raw.c_str());
    }
    return shown.empty() ? plain : shown;
}

void refresh(render::TextSprite& sprite, swf::edit_text_character& text) {
    const std::u16string shown = shownText(text.get_text().c_str());
    if (!shown.empty())
        sprite.setText(shown);
}

}  // namespace fieldtext

void Element::setText(const char* text, bool lineBreaks) {
    swf::edit_text_character* f = field();
    if (!f)
        return;
    f->m_word_wrap = lineBreaks;
    f->set_text(swf::base_string(text ? text : ""));
    refreshText();
}

// "u1055u1088u1080": code units in decimal, each after a "u".
void Element::setUnicodeSymbols(const char* codes) {
    swf::edit_text_character* f = field();
    if (!f || !m_textSprite || !codes)
        return;
    std::u16string text;
    for (const char* at = strchr(codes, 'u'); at; at = strchr(at + 1, 'u')) {
        uint32_t unit = 0;
        for (const char* d = at + 1; *d >= '0' && *d <= '9'; ++d)
            unit = (unit * 10 + uint32_t(*d - '0')) & 0xFFFFFFu;
        text += char16_t(unit);
    }
    m_textSprite->setText(text);
    f->set_text(swf::base_string(""));
}

void Element::updateTextColor() {
    swf::edit_text_character* f = field();
    if (f && m_textSprite)
        m_textSprite->setColor(toRgba(f->get_world_cxform().transform(f->m_color)));
}

void Element::showText(bool visible) {
    if (!m_textSprite || !m_textSprite->texture())
        return;
    if (visible)
        render::reload(m_textSprite->texture());
    else
        render::unload(m_textSprite->texture());
}

// Called inside the movie's display pass, where one unit is one twip: the
// field's world matrix with its translation in pixels, scaled to twips.
void Element::drawText() {
    swf::edit_text_character* f = field();
    if (!f || !m_textSprite)
        return;
    m_textSprite->render(false);
    const swf::matrix m = f->get_world_matrix();
    const GLfloat mat[16] = {finiteOrZero(m.m[0][0] * 20), finiteOrZero(m.m[1][0] * 20), 0, 0,
                             finiteOrZero(m.m[0][1] * 20), finiteOrZero(m.m[1][1] * 20), 0, 0,
                             0, 0, 1, 0,
                             finiteOrZero(m.m[0][2]), finiteOrZero(m.m[1][2]), 0, 1};
    render::flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(mat);
    m_textSprite->draw();
    render::flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
