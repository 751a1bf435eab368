#include "engine/objects/drag_board_services.h"

static bool DefaultIsEmpty()
{
    return true;
}

static bool DefaultHasText()
{
    return false;
}

static bool DefaultCopyText(ZVStringRef &r_text)
{
    r_text = nullptr;
    return false;
}

static bool DefaultCopyStyled(ZVDataRef &r_pickle)
{
    r_pickle = nullptr;
    return false;
}

static bool DefaultPutFieldRange(ZVObject *, int32_t, int32_t)
{
    return false;
}

static void DefaultClear()
{
}

static constexpr ZVDragBoardServices kDefaults = {
    DefaultIsEmpty, DefaultHasText, DefaultCopyText, DefaultCopyStyled, DefaultPutFieldRange, DefaultClear,
};

constinit ZVSeam<ZVDragBoardServices> g_zv_drag_board_services("drag board", kDefaults);
