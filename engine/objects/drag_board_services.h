// The drag board as the classes below the script built-ins see it: whether it carries text, its text plain
// or styled, and putting a field's text on it. Without the built-ins the board is always empty and takes nothing.
#pragma once

#include <cstdint>

#include "engine/objects/seam.h"
#include "foundation/value.h"

class ZVObject;

struct ZVDragBoardServices
{
    bool (*is_empty)();
    // Text in any form (plain, styled, RTF, HTML or a file list).
    bool (*has_text)();
    bool (*copy_text)(ZVStringRef &r_text);
    // The styled text there as the engine's styled-text pickle (a new reference), as stored or made from
    // RTF or HTML; false, with no error pending, when the board holds no styled form.
    bool (*copy_styled)(ZVDataRef &r_pickle);
    // Replaces the board's contents by [start, end) of the field's text (code units), with its styles.
    bool (*put_field_range)(ZVObject *p_field, int32_t p_start, int32_t p_end);
    void (*clear)();
};

extern ZVSeam<ZVDragBoardServices> g_zv_drag_board_services;
