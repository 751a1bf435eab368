// The value types the common properties share with subsystems not built yet (ink names, control types,
// named colours); they move to their owners when those land.
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/runtime/screen.h"
#include "engine/script/exec_context.h"

// ---- Value types of other subsystems.

static const ZVExecEnumTypeElement kZVInkNameElements[] = {
    {"clear", 0, false},           {"srcAnd", 1, false},          {"srcAndReverse", 2, false},
    {"srcCopy", 3, false},         {"notSrcAnd", 4, false},       {"noop", 5, false},
    {"srcXor", 6, false},          {"srcOr", 7, false},           {"notSrcAndReverse", 8, false},
    {"notSrcXor", 9, false},       {"reverse", 10, false},        {"srcOrReverse", 11, false},
    {"notSrcCopy", 12, false},     {"notSrcOr", 13, false},       {"notSrcOrReverse", 14, false},
    {"set", 15, false},            {"srcBic", 16, false},         {"notSrcBic", 17, false},
    {"blend", 18, false},          {"addpin", 19, false},         {"addOver", 20, false},
    {"subPin", 21, false},         {"transparent", 22, false},    {"addMax", 23, false},
    {"subOver", 24, false},        {"adMin", 25, false},          {"blendClear", 26, false},
    {"blendSrc", 27, false},       {"blendDst", 28, false},       {"blendSrcOver", 29, false},
    {"blendDstOver", 30, false},   {"blendSrcIn", 31, false},     {"blendDstIn", 32, false},
    {"blendSrcOut", 33, false},    {"blendDstOut", 34, false},    {"blendSrcAtop", 35, false},
    {"blendDstAtop", 36, false},   {"blendXor", 37, false},       {"blendPlus", 38, false},
    {"blendMultiply", 39, false},  {"blendScreen", 40, false},    {"blendOverlay", 41, false},
    {"blendDarken", 42, false},    {"blendLighten", 43, false},   {"blendDodge", 44, false},
    {"blendBurn", 45, false},      {"blendHardLight", 46, false}, {"blendSoftLight", 47, false},
    {"blendDifference", 48, false}, {"blendExclusion", 49, false},
};
// The second field is the number of rows in the table above and has to change with it. Here the 50
// rows hold the values 0 to 49 in row order, so clear is 0 and blendExclusion is 49.
extern const ZVExecEnumTypeInfo kZVInterfaceInkNamesTypeInfo = {"Interface.InkNames", 50, kZVInkNameElements};

// Rows are not in value order: richtext (16) and tooltip (20) stand last, so a row's position says
// nothing of its value and a lookup has to compare the value field. Object records store a theme
// class by its tag, so a renamed tag is no longer recognised in files that hold the old one.
static const ZVExecEnumTypeElement kZVControlTypeElements[] = {
    {"", 0, false},           {"button", 1, false},       {"checkbox", 2, false},    {"radiobutton", 3, false},
    {"tabbutton", 4, false},  {"tabpane", 5, false},      {"label", 6, false},       {"inputfield", 7, false},
    {"list", 8, false},       {"menu", 9, false},         {"menuitem", 10, false},   {"optionmenu", 11, false},
    {"pulldownmenu", 12, false}, {"combobox", 13, false}, {"popupmenu", 14, false},  {"progressbar", 15, false},
    {"scrollbar", 17, false}, {"slider", 18, false},      {"spinarrows", 19, false}, {"window", 21, false},
    {"messagebox", 22, false}, {"richtext", 16, false},   {"tooltip", 20, false},
};
// The 23 rows cover the values 0 to 22 without a gap. The name lookups in object_record.cpp walk
// exactly this many rows: a larger count would read past the table, a smaller one would hide its
// last rows.
extern const ZVExecEnumTypeInfo kZVInterfaceControlTypeTypeInfo = {"Interface.ControlType", 23, kZVControlTypeElements};

// Every colour a script gives goes through the screen's colour parser, so a property, the backdrop and a
// colour function all accept the same texts. The destination comes without a name, and a failed parse
// leaves it as it came.
static void NamedColorParse(ZVExecContext &x_context, ZVStringRef p_text, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    if (ZVStringIsEmpty(p_text))
    {
        // Only the name is set here; the colour member keeps what the caller's struct held. The
        // retain gives the struct a reference of its own, which NamedColorFree gives back.
        r_color.name = ZVValueRetain(kZVEmptyString);
        return;
    }
    ZVColor t_color;
    ZVStringRef t_name = nullptr;
    if (!ZVScreen::ParseColorWithName(p_text, t_color, t_name))
    {
        x_context.Throw(kZVExecErrorBadColor);
        return;
    }
    r_color.color = t_color;
    // The parser's reference is handed over without another retain. A null name is valid and means
    // that the text named no colour.
    r_color.name = t_name;
}

static void NamedColorFormat(ZVExecContext &x_context, void *p_native, ZVStringRef &r_text)
{
    const ZVInterfaceNamedColor &t_color = *static_cast<const ZVInterfaceNamedColor *>(p_native);
    // A kept name wins over the colour value, so a colour set by name reads back as that name;
    // only a nameless colour is formatted from its value.
    bool t_made = t_color.name != nullptr ? ZVStringCopy(t_color.name, r_text)
                                          : ZVU_format_color(t_color.color, r_text);
    if (!t_made)
        x_context.SetStatus(kZVExecStatusError);
}

static void NamedColorFree(ZVExecContext &, void *p_native)
{
    ZVInterfaceNamedColor &x_color = *static_cast<ZVInterfaceNamedColor *>(p_native);
    if (x_color.name != nullptr)
        ZVValueRelease(x_color.name);
    // Restores the nameless state that NamedColorParse expects, since that function overwrites the
    // pointer without releasing it. It also makes a second free do nothing.
    x_color.name = nullptr;
}

extern const ZVExecCustomTypeInfo kZVInterfaceNamedColorTypeInfo = {
    "Interface.NamedColor", sizeof(ZVInterfaceNamedColor), NamedColorParse, NamedColorFormat, NamedColorFree};
