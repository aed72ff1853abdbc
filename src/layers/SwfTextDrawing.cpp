/*
 * Draws the dynamic text fields of SWF movies with the engine's bitmap fonts. drawSwfText hands
 * any field that carries engine user data to its script layer element. For every other field it
 * picks a font, splits the text with splitSwfTextLines and places the lines inside the field's
 * bound. It then draws them under a modelview matrix that pushFieldTransform pushes and the end of
 * drawSwfText pops, with pending draws flushed before each change of matrix.
 */
#include "layers/SwfTextDrawing.h"

#include <cmath>

#include "config/CVar.h"
#include "layers/RenderLayerScript.h"
#include "render/DrawBatch.h"
#include "render/GL.h"
#include "render/fonts/BitmapFont.h"
#include "render/fonts/TextDraw.h"
#include "swf/display/edit_text_character.h"

namespace {

// Tries the field's own font name, then its definition's font class when that name is empty, then
// the font named by the string CVar v_DefaultFont; null when none of these names a known font.
const render::BitmapFont* fieldFont(const swf::edit_text_character& field) {
    const char* name = field.m_font_name.c_str();
    if ((!name || !*name) && field.get_def())
        name = field.get_def()->m_font_class.c_str();
    if (const render::BitmapFont* font = render::findFont(name))
        return font;
    const CVar* fallback = findCVar("v_DefaultFont");
    return fallback && fallback->type == CVAR_STRING ? render::findFont(fallback->text.c_str()) : nullptr;
}

// The world matrix (twips) with one unit = one pixel, on the current matrix.
void pushFieldTransform(const swf::matrix& m) {
    // Column-major for GL: the linear part is scaled by 20 so glyphs laid out in pixels land in
    // twips, while the translation is already in twips. A translation of 200 twips therefore moves
    // the text 10 pixels.
    const GLfloat mat[16] = {m.m[0][0] * 20, m.m[1][0] * 20, 0, 0, m.m[0][1] * 20, m.m[1][1] * 20, 0, 0,
                             0,              0,              1, 0, m.m[0][2],      m.m[1][2],      0, 1};
    // Draws queued so far are flushed before the matrix changes, so they keep the matrix they were
    // queued under.
    render::flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(mat);
}

void appendWords(const render::BitmapFont* font, const std::u16string& text, int boxWidth,
                 std::vector<std::u16string>& lines) {
    std::u16string line;
    int width = 0;
    size_t start = 0;
    // Stops at the end of the text or once kMaxSwfTextLines lines are full; any words left over
    // are dropped.
    while (start < text.size() && lines.size() < kMaxSwfTextLines) {
        size_t space = text.find(u' ', start);
        if (space == std::u16string::npos)
            space = text.size();
        // Each word keeps a trailing space that counts towards the line width. Two spaces in a row
        // give a word that is only a space.
        const std::u16string word = text.substr(start, space - start) + u' ';
        const int wordWidth = render::measureText(font, word);
        // A line breaks only when it already holds a word, so a word wider than the box sits on a
        // line of its own. With a box of 100 and words 40 wide, the third word makes 120 and
        // starts a new line.
        if (!line.empty() && width + wordWidth > boxWidth) {
            lines.push_back(line);
            line.clear();
            width = 0;
        }
        line += word;
        width += wordWidth;
        start = space + 1;
    }
    if (!line.empty() && lines.size() < kMaxSwfTextLines)
        lines.push_back(line);
}

}  // namespace

std::vector<std::u16string> splitSwfTextLines(const render::BitmapFont* font, const std::u16string& text,
                                              bool multiline, int boxWidth) {
    std::vector<std::u16string> lines;
    if (!multiline) {
        appendWords(font, text, boxWidth, lines);
        return lines;
    }
    size_t start = 0;
    // Pieces are not wrapped to the box. Text "a\n" gives "a" and an empty line, and empty text
    // gives one empty line.
    while (lines.size() < kMaxSwfTextLines) {
        size_t end = text.find(u'\n', start);
        lines.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void drawSwfText(swf::edit_text_character* field) {
    if (!field)
        return;
    // A field with engine data attached is drawn by its owner: a script
    // layer's element draws its text sprite.
    if (void* user = field->get_user_ptr()) {
        // A user pointer without an element draws nothing either, because the return below skips
        // the bitmap-font path.
        if (RenderLayerScript::Element* element = RenderLayerScript::Element::fromUserPtr(user))
            element->drawText();
        return;
    }
    const render::BitmapFont* font = fieldFont(*field);
    const swf::edit_text_character_def* def = field->get_def();
    if (!font || !def)
        return;
    std::u16string text = render::displayText(field->get_text().c_str());
    if (field->m_has_caret) {
        // A caret outside the text is drawn at its end.
        const size_t at = field->m_caret >= 0 && size_t(field->m_caret) < text.size() ? size_t(field->m_caret) : text.size();
        text.insert(at, 1, u'|');
    }
    const swf::rect& box = def->get_bound();
    // The bound is in twips; dividing by 20 gives pixels.
    const float left = box.x_min / 20.0f, top = box.y_min / 20.0f;
    const int width = int(box.width() / 20.0f), height = int(box.height() / 20.0f);
    const std::vector<std::u16string> lines = splitSwfTextLines(font, text, field->m_multiline, width);
    const int lineHeight = render::lineHeight(font);
    float y = top;
    if (field->m_vertical_alignment == 0)
        y += float(height - lineHeight);
    else if (field->m_vertical_alignment == 2)
        y += std::round(float(height - lineHeight * int(lines.size())) * 0.5f);
    const swf::rgba c = field->get_world_cxform().transform(field->m_color);
    const render::Rgba colour{c.r, c.g, c.b, c.a};
    pushFieldTransform(field->get_world_matrix());
    for (const std::u16string& line : lines) {
        float x = left;
        // Only centring moves a line. A line wider than the box gets a negative offset and
        // overhangs on both sides.
        if (field->m_alignment == swf::edit_text_character_def::ALIGN_CENTER)
            x += float(width - render::measureText(font, line)) * 0.5f;
        render::drawGlyphs(font, x, y, line, colour);
        y += float(lineHeight);
    }
    // Flushed before the pop so the glyphs are drawn under the field's matrix.
    render::flushDraws();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
