// Cut, copy and paste of a field's text through the system clipboard: what the editing keys and the cut,
// copy and paste commands do with a text selection. Text goes out as the engine's styled text (a pickled
// ZVStyledText, which the clipboard turns into RTF, HTML and plain text as well) and comes back with its
// styles when the clipboard holds a styled form, else as plain text. Cutting and pasting are undo steps.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVField;
class ZVParagraph;

// Puts the selected text (a list field's hilited lines) on the clipboard. True with nothing done when the
// field has no selection; false with an error pending when the clipboard fails.
bool ZVFieldCopySelection(ZVField *p_field);
// Copies the selection, then deletes it. A locked field is only copied from.
bool ZVFieldCutSelection(ZVField *p_field);
// Puts the text in place of the selection (at the text's end without one) as an undo step of its own. A
// locked field is refused (false, with no error pending).
bool ZVFieldPasteText(ZVField *p_field, ZVStringRef p_text);
// Pastes the clipboard's styled text, else its text; false when it holds none (or the clipboard fails, an
// error pending) or the field takes no paste.
bool ZVFieldPaste(ZVField *p_field);

// Whether a paste may change the field: open, unlocked, no list, in a stack that can be modified.
bool ZVFieldTakesPaste(ZVField *p_field);
// [start, end) of the shown text with its styles, as a styled-text pickle.
bool ZVFieldPickleRange(ZVField *p_field, int32_t p_start, int32_t p_end, ZVDataRef &r_pickle);
// The selection (a list field's hilited lines, each a paragraph) as a styled-text pickle; false with no
// selection.
bool ZVFieldPickleSelection(ZVField *p_field, ZVDataRef &r_pickle);
// The paragraphs of a styled-text pickle, owned by the field (the caller takes the ring); null when the
// data holds no styled text.
ZVParagraph *ZVFieldParagraphsOfPickle(ZVField *p_field, ZVDataRef p_pickle);
// Puts the ring (taken) in place of the selection (at the text's end without one), styles kept, as an undo
// step of its own; the caret goes after it. False when the field takes no paste.
bool ZVFieldPasteParagraphs(ZVField *p_field, ZVParagraph *p_ring);
