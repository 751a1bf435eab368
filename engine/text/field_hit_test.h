// Hit testing of a field on its card: which paragraph and character lie at a point, and where an index
// of the whole text stands. Points are card coordinates, placed as the field's formattedRect places text;
// indices count code units over the whole text with one separator between paragraphs.
#pragma once

#include <cstdint>

class ZVField;
class ZVParagraph;

struct ZVFieldHit
{
    ZVParagraph *paragraph = nullptr;
    // 1 for the field's first paragraph.
    uint32_t paragraph_number = 0;
    // In the paragraph.
    int32_t index = 0;
    int32_t end = 0;
    // Of the paragraph's first character in the whole text.
    int32_t paragraph_start = 0;
};

// The paragraph at the point (the first above the text, the last below it) and, as for
// ZVParagraphIndexAtPoint, the character there; with p_caret the caret position instead (index = end).
// False when the field is not open or has no text laid out.
bool ZVFieldHitTest(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_caret, bool p_word_mode, ZVFieldHit &r_hit);
// The caret position of the whole text nearest the engine's last pointer position (where a drop there
// goes); 0 when the field shows no text.
int32_t ZVFieldIndexUnderPointer(ZVField *p_field);
// Where the caret before an index of the whole text stands on the card, with the height of its line.
bool ZVFieldGetPointOfIndex(ZVField *p_field, int32_t p_index, int32_t &r_x, int32_t &r_y, int32_t &r_height);
