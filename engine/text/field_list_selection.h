// Hiliting the lines of a list field with the mouse and the keys. A click hilites the line under it; with
// multipleHilites Shift extends from the line first clicked and Control (Command) adds or removes one line
// (nonContiguousHilites lets Control do so without multipleHilites); toggleHilites makes every click
// toggle its line. A drag follows the mouse: the hilite moves with it, or grows from the first line while
// extending. Points are card coordinates; lines count from 1.
#pragma once

#include <cstdint>

class ZVField;

// A press at the point; false when it lies below the text (nothing is hilited, the release is then
// outside the lines).
bool ZVFieldListPress(ZVField *p_field, int32_t p_x, int32_t p_y, bool p_shift, bool p_control);
void ZVFieldListDrag(ZVField *p_field, int32_t p_x, int32_t p_y);
bool ZVFieldListIsPressing(const ZVField *p_field);
// Ends a press; true when this field was being pressed, with r_below when the press lay below the text.
bool ZVFieldListEndPress(ZVField *p_field, bool &r_below);
// The arrow and page keys: the hilite moves to the line above or below (a page of lines for the page
// keys); with Shift and multipleHilites it grows from the line the moves began at. Sends selectionChanged.
// False for other keys and for a field without lines.
bool ZVFieldListMoveByKey(ZVField *p_field, uint32_t p_key, bool p_shift);
// Select all: every line is hilited. False for a field without lines.
bool ZVFieldListSelectAll(ZVField *p_field);
// Deletes the hilited lines, each with its line break; one block of lines is one undo step. True when
// there was nothing to delete.
bool ZVFieldListDeleteHilitedLines(ZVField *p_field);
