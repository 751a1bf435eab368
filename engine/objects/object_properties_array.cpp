// The properties array of an object (every property of its type's list in one array, read and set at
// once), and the id and name lists of the children of stacks and groups.
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/redraw.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/token.h"
#include "foundation/array.h"
#include "foundation/memory.h"

// ---- The properties array: the keys of each object type, read from the last to the first. The name key
// reads the short name for stacks, cards, controls and colour palettes and the name for clips; titleWidth
// reads labelWidth.

static const ZVPropertyName kStackPropertyNames[] = {  // 66
    {"altId", 225}, {"alwaysBuffer", 344}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620},
    {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251}, {"bottomColor", 244},
    {"bottomPattern", 253}, {"cantAbort", 313}, {"cantDelete", 315}, {"cantModify", 317}, {"decorations", 354},
    {"destroyStack", 342}, {"destroyWindow", 343}, {"dynamicPaths", 353}, {"editMenus", 148}, {"externals", 338},
    {"fileName", 310}, {"focusColor", 246}, {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248},
    {"formatForPrinting", 371}, {"fullscreen", 306}, {"fullscreenmode", 307}, {"hcAddressing", 351},
    {"hiliteColor", 241}, {"hilitePattern", 250}, {"icon", 474}, {"iconic", 328}, {"id", 221}, {"linkColor", 174},
    {"linkHiliteColor", 175}, {"linkVisitedColor", 176}, {"liveResizing", 375}, {"maxHeight", 327},
    {"maxWidth", 326}, {"menubar", 369}, {"metal", 373}, {"minHeight", 325}, {"minWidth", 324}, {"name", 218},
    {"rect", 264}, {"resizable", 322}, {"scalefactor", 308}, {"shadow", 266}, {"shadowColor", 245},
    {"shadowPattern", 254}, {"shadowOffset", 267}, {"showInvisibles", 159}, {"startUpIconic", 329},
    {"style", 460}, {"stackFiles", 27}, {"systemWindow", 374}, {"textFont", 298}, {"textSize", 300},
    {"textStyle", 661}, {"title", 497}, {"topColor", 243}, {"topPattern", 252}, {"underlineLinks", 177},
    {"visible", 273}, {"windowManagerPlace", 348}, {"windowShape", 372},
};
// The clip tables give the name key id 217, where the other object types use 218. The empty-name
// rule in ZVObjectGetPropertiesArray tests for the short name, so a clip without a name still goes
// through its getter.
static const ZVPropertyName kAudioClipPropertyNames[] = {  // 4
    {"altID", 225}, {"id", 221}, {"name", 217}, {"playLoudness", 41},
};
// A table row pairs the key that appears in the array with the id that is read. The key is free to
// differ between types: scale has id 449 here and in the EPS table, while other ids appear under
// different keys from one table to the next.
static const ZVPropertyName kVideoClipPropertyNames[] = {  // 7
    {"altID", 225}, {"dontRefresh", 409}, {"frameRate", 410}, {"id", 221}, {"name", 217}, {"playLoudness", 41},
    {"scale", 449},
};
// Cards have no rect and no visible row, so neither key turns up in a card's array.
static const ZVPropertyName kCardPropertyNames[] = {  // 34
    {"altId", 225}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620}, {"borderColor", 242},
    {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244}, {"bottomPattern", 253},
    {"blendLevel", 520}, {"cantDelete", 315}, {"defaultButton", 404}, {"dontSearch", 551}, {"focusColor", 246},
    {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241}, {"hilitePattern", 250},
    {"id", 221}, {"ink", 292}, {"layer", 459}, {"mark", 403}, {"name", 218}, {"shadowColor", 245},
    {"shadowPattern", 254}, {"shadowOffset", 267}, {"showBorder", 227}, {"textFont", 298}, {"textSize", 300},
    {"textStyle", 661}, {"threeD", 268}, {"topColor", 243}, {"topPattern", 252},
};
// Two ids carry a different key here than elsewhere: 398 is boundingRect for groups but
// boundingBox for EPS objects, and 497 is label here but title for stacks. Renaming a key changes
// what scripts find in the array, even though the value read stays the same.
static const ZVPropertyName kGroupPropertyNames[] = {  // 65
    {"altId", 225}, {"backColor", 240}, {"backPattern", 249}, {"backgroundBehavior", 397}, {"behavior", 620},
    {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244},
    {"bottomPattern", 253}, {"boundingRect", 398}, {"cantDelete", 315}, {"cantSelect", 316}, {"clipsToRect", 648},
    {"colorOverlay", 660}, {"disabled", 261}, {"dontSearch", 551}, {"dropShadow", 656}, {"focusColor", 246},
    {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241}, {"hilitedButton", 392},
    {"hilitePattern", 250}, {"hScroll", 564}, {"hScrollbar", 566}, {"id", 221}, {"ink", 292}, {"innerGlow", 659},
    {"innerShadow", 657}, {"layer", 459}, {"layerMode", 624}, {"lockLoc", 260}, {"margins", 491}, {"name", 218},
    {"outerGlow", 658}, {"opaque", 263}, {"radioBehavior", 391}, {"rect", 264}, {"selectGroupedControls", 170},
    {"scrollbarWidth", 570}, {"shadowColor", 245}, {"shadowPattern", 254}, {"shadowOffset", 267},
    {"sharedBehavior", 402}, {"showBorder", 227}, {"showFocusBorder", 462}, {"showName", 480},
    {"tabGroupBehavior", 390}, {"textFont", 298}, {"textSize", 300}, {"textStyle", 661}, {"threeD", 268},
    {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461}, {"unboundedHScroll", 401},
    {"unboundedVScroll", 400}, {"label", 497}, {"toolTip", 366}, {"visible", 273}, {"vScroll", 565},
    {"vScrollbar", 567},
};
// labelWidth and titleWidth share id 498, so a button's array holds the same value under both
// keys. When an array is set, text is applied before menuHistory, because that is their order in
// kZVPropertiesPriorityKeys.
static const ZVPropertyName kButtonPropertyNames[] = {  // 83
    {"accelKey", 488}, {"accelMods", 489}, {"accelText", 486}, {"altId", 225}, {"armed", 469}, {"armedIcon", 471},
    {"armBorder", 465}, {"armFill", 466}, {"autoArm", 463}, {"autoHilite", 464}, {"backColor", 240},
    {"backPattern", 249}, {"behavior", 620}, {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251},
    {"borderWidth", 275}, {"bottomColor", 244}, {"bottomPattern", 253}, {"cantSelect", 316},
    {"colorOverlay", 660}, {"default", 496}, {"disabled", 261}, {"disabledIcon", 472}, {"dropShadow", 656},
    {"family", 499}, {"focusColor", 246}, {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248},
    {"hilited", 470}, {"hiliteBorder", 467}, {"hiliteColor", 241}, {"hiliteFill", 468}, {"hiliteIcon", 473},
    {"hilitePattern", 250}, {"hoverIcon", 476}, {"icon", 474}, {"iconGravity", 647}, {"id", 221}, {"ink", 292},
    {"innerGlow", 659}, {"innerShadow", 657}, {"label", 497}, {"labelWidth", 498}, {"layer", 459},
    {"layerMode", 624}, {"lockLoc", 260}, {"margins", 491}, {"menuHistory", 482}, {"menuLines", 483},
    {"menuMouseButton", 481}, {"menuMode", 484}, {"menuName", 485}, {"mnemonic", 490}, {"name", 218},
    {"outerGlow", 658}, {"opaque", 263}, {"rect", 264}, {"shadow", 266}, {"shadowColor", 245},
    {"shadowOffset", 267}, {"shadowPattern", 254}, {"sharedHilite", 477}, {"showBorder", 227},
    {"showFocusBorder", 462}, {"showHilite", 478}, {"showIcon", 479}, {"showName", 480}, {"style", 460},
    {"textAlign", 297}, {"textFont", 298}, {"textSize", 300}, {"textStyle", 661}, {"threeD", 268},
    {"titleWidth", 498}, {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461}, {"text", 572},
    {"toolTip", 366}, {"visible", 273}, {"visitedIcon", 475},
};
// None of startValue, endValue, thumbPosition and thumbSize is a priority key. When an array is
// set they are applied in whatever order the array yields them, after rect and style.
static const ZVPropertyName kScrollbarPropertyNames[] = {  // 54
    {"altId", 225}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620}, {"blendLevel", 520},
    {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244},
    {"bottomPattern", 253}, {"cantSelect", 316}, {"colorOverlay", 660}, {"disabled", 261}, {"dropShadow", 656},
    {"endValue", 548}, {"focusColor", 246}, {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248},
    {"hiliteColor", 241}, {"hilitePattern", 250}, {"id", 221}, {"ink", 292}, {"innerGlow", 659},
    {"innerShadow", 657}, {"layer", 459}, {"layerMode", 624}, {"lineInc", 544}, {"lockLoc", 260}, {"name", 218},
    {"numberFormat", 17}, {"outerGlow", 658}, {"opaque", 263}, {"pageInc", 545}, {"rect", 264},
    {"shadowColor", 245}, {"shadowPattern", 254}, {"shadowOffset", 267}, {"showBorder", 227},
    {"showFocusBorder", 462}, {"showValue", 549}, {"startValue", 547}, {"style", 460}, {"textFont", 298},
    {"textSize", 300}, {"textStyle", 661}, {"threeD", 268}, {"thumbPosition", 543}, {"toolTip", 366},
    {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461}, {"visible", 273}, {"thumbSize", 542},
};
// fileName is a priority key while startTime, endTime and playSelection are not, so setting an
// array names the file before the times and the selection are applied.
static const ZVPropertyName kPlayerPropertyNames[] = {  // 56
    {"altId", 225}, {"alwaysBuffer", 344}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620},
    {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244},
    {"bottomPattern", 253}, {"callbacks", 411}, {"cantSelect", 316}, {"colorOverlay", 660}, {"disabled", 261},
    {"dropShadow", 656}, {"endTime", 422}, {"fileName", 310}, {"focusColor", 246}, {"focusPattern", 255},
    {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241}, {"hilitePattern", 250}, {"id", 221},
    {"ink", 292}, {"innerGlow", 659}, {"innerShadow", 657}, {"layer", 459}, {"layerMode", 624}, {"lockLoc", 260},
    {"looping", 414}, {"name", 218}, {"outerGlow", 658}, {"opaque", 263}, {"playRate", 416},
    {"playSelection", 424}, {"rect", 264}, {"shadowColor", 245}, {"shadowPattern", 254}, {"shadowOffset", 267},
    {"showBadge", 417}, {"showBorder", 227}, {"showController", 418}, {"showFocusBorder", 462},
    {"showSelection", 425}, {"startTime", 421}, {"textFont", 298}, {"textSize", 300}, {"textStyle", 661},
    {"threeD", 268}, {"toolTip", 366}, {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461},
    {"visible", 273},
};
// An image's array carries both fileName and text. Both are priority keys, with fileName first, so
// when an array holds both, text is applied last. hotSpot, xHot and yHot are read as three
// separate keys.
static const ZVPropertyName kImagePropertyNames[] = {  // 56
    {"altId", 225}, {"angle", 445}, {"alwaysBuffer", 344}, {"backColor", 240}, {"backPattern", 249},
    {"behavior", 620}, {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275},
    {"bottomColor", 244}, {"bottomPattern", 253}, {"cantSelect", 316}, {"centerRect", 646}, {"colorOverlay", 660},
    {"constantMask", 519}, {"currentFrame", 515}, {"disabled", 261}, {"dontDither", 514}, {"dropShadow", 656},
    {"fileName", 310}, {"focusColor", 246}, {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248},
    {"hiliteColor", 241}, {"hilitePattern", 250}, {"hotSpot", 506}, {"id", 221}, {"ink", 292}, {"innerGlow", 659},
    {"innerShadow", 657}, {"layer", 459}, {"layerMode", 624}, {"lockLoc", 260}, {"name", 218}, {"outerGlow", 658},
    {"opaque", 263}, {"palindromeFrames", 518}, {"rect", 264}, {"repeatCount", 517}, {"resizeQuality", 521},
    {"shadowColor", 245}, {"shadowPattern", 254}, {"shadowOffset", 267}, {"showBorder", 227},
    {"showFocusBorder", 462}, {"text", 572}, {"threeD", 268}, {"topColor", 243}, {"topPattern", 252},
    {"traversalOn", 461}, {"toolTip", 366}, {"visible", 273}, {"xHot", 507}, {"yHot", 508},
};
// rect and style are priority keys and points is not, so when an array is set the points are
// applied to a graphic that already has its rectangle and style.
static const ZVPropertyName kGraphicPropertyNames[] = {  // 75
    {"altId", 225}, {"angle", 445}, {"antialiased", 536}, {"arcAngle", 526}, {"arrowSize", 528},
    {"backColor", 240}, {"backPattern", 249}, {"behavior", 620}, {"blendLevel", 520}, {"borderColor", 242},
    {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244}, {"bottomPattern", 253},
    {"cantSelect", 316}, {"colorOverlay", 660}, {"dashes", 533}, {"disabled", 261}, {"dontResize", 522},
    {"dropShadow", 656}, {"endArrow", 535}, {"filled", 283}, {"focusColor", 246}, {"focusPattern", 255},
    {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241}, {"hilitePattern", 250}, {"id", 221},
    {"ink", 292}, {"innerGlow", 659}, {"innerShadow", 657}, {"label", 497}, {"layer", 459}, {"layerMode", 624},
    {"lineSize", 286}, {"lockLoc", 260}, {"margins", 491}, {"markerDrawn", 529}, {"markerFilled", 530},
    {"markerPoints", 532}, {"name", 218}, {"points", 523}, {"polySides", 293}, {"outerGlow", 658},
    {"opaque", 263}, {"rect", 264}, {"roundEnds", 296}, {"roundRadius", 527}, {"shadowColor", 245},
    {"shadowPattern", 254}, {"shadowOffset", 267}, {"showBorder", 227}, {"showFocusBorder", 462},
    {"showName", 480}, {"startArrow", 534}, {"style", 460}, {"textFont", 298}, {"textSize", 300},
    {"textStyle", 661}, {"threeD", 268}, {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461},
    {"toolTip", 366}, {"visible", 273}, {"markerLineSize", 531}, {"startAngle", 525}, {"fillRule", 537},
    {"fillGradient", 654}, {"strokeGradient", 655}, {"editMode", 538}, {"capStyle", 539}, {"joinStyle", 540},
    {"miterLimit", 541},
};
// scale, xScale, yScale and the offsets and extents are each read under their own key. None of
// them is a priority key, so setting an array applies them in the array's own order, after rect.
static const ZVPropertyName kEPSPropertyNames[] = {  // 50
    {"altId", 225}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620}, {"blendLevel", 520},
    {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244},
    {"bottomPattern", 253}, {"boundingBox", 398}, {"cantSelect", 316}, {"currentPage", 457}, {"disabled", 261},
    {"focusColor", 246}, {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241},
    {"hilitePattern", 250}, {"id", 221}, {"ink", 292}, {"layer", 459}, {"lockLoc", 260}, {"name", 218},
    {"opaque", 263}, {"pageCount", 458}, {"postScript", 444}, {"prolog", 446}, {"rect", 264},
    {"retainImage", 447}, {"retainPostScript", 448}, {"scale", 449}, {"scaleIndependently", 450},
    {"shadowColor", 245}, {"shadowPattern", 254}, {"showBorder", 227}, {"showFocusBorder", 462}, {"threeD", 268},
    {"toolTip", 366}, {"topColor", 243}, {"topPattern", 252}, {"traversalOn", 461}, {"visible", 273},
    {"xExtent", 455}, {"xOffset", 453}, {"xScale", 451}, {"yExtent", 456}, {"yOffset", 454}, {"yScale", 452},
};
// The shortest example of the reading order: with four rows the index runs 3, 2, 1, 0, so rect is
// read first, then selectedColor, id and name.
static const ZVPropertyName kColorPalettePropertyNames[] = {  // 4
    {"name", 218}, {"id", 221}, {"selectedColor", 612}, {"rect", 264},
};
// A field's content is listed as htmlText, with no plain text row. Setting still accepts a text
// key, since kZVPropertiesPriorityKeys has one after htmlText: if an array holds both, text is
// applied last.
static const ZVPropertyName kFieldPropertyNames[] = {  // 76
    {"altId", 225}, {"autoHilite", 464}, {"autoTab", 550}, {"backColor", 240}, {"backPattern", 249},
    {"behavior", 620}, {"blendLevel", 520}, {"borderColor", 242}, {"borderPattern", 251}, {"borderWidth", 275},
    {"bottomColor", 244}, {"bottomPattern", 253}, {"cantSelect", 316}, {"colorOverlay", 660},
    {"cursorMovement", 644}, {"disabled", 261}, {"dontSearch", 551}, {"dontWrap", 552}, {"dropShadow", 656},
    {"firstIndent", 555}, {"fixedLineHeight", 553}, {"focusColor", 246}, {"focusPattern", 255},
    {"foreColor", 239}, {"forePattern", 248}, {"hGrid", 589}, {"hiliteColor", 241}, {"hilitedLines", 584},
    {"hilitePattern", 250}, {"hScroll", 564}, {"hScrollbar", 566}, {"htmlText", 574}, {"id", 221}, {"ink", 292},
    {"innerGlow", 659}, {"innerShadow", 657}, {"layer", 459}, {"layerMode", 624}, {"listBehavior", 571},
    {"lockLoc", 260}, {"lockText", 556}, {"margins", 491}, {"multipleHilites", 582}, {"name", 218},
    {"noncontiguousHilites", 583}, {"outerGlow", 658}, {"opaque", 263}, {"rect", 264}, {"scrollbarWidth", 570},
    {"shadow", 266}, {"shadowColor", 245}, {"shadowOffset", 267}, {"shadowPattern", 254}, {"sharedText", 557},
    {"showBorder", 227}, {"showFocusBorder", 462}, {"showLines", 558}, {"style", 460}, {"tabStops", 585},
    {"textAlign", 297}, {"textDirection", 645}, {"textFont", 298}, {"textHeight", 299}, {"textSize", 300},
    {"textStyle", 661}, {"threeD", 268}, {"threeDHilite", 587}, {"toggleHilites", 586}, {"topColor", 243},
    {"topPattern", 252}, {"toolTip", 366}, {"traversalOn", 461}, {"vGrid", 590}, {"visible", 273},
    {"vScroll", 565}, {"vScrollbar", 567},
};

// Picks the table for an object type and reports its number of rows. The tables are static, so the
// caller must not free the result and may keep it. r_count is set on every path, including the one
// that returns null.
const ZVPropertyName *ZVObjectGetPropertyNames(uint32_t p_type, uint32_t &r_count)
{
// The count comes from sizeof, so a new row needs no other change in the code; the number in the
// comment beside each table has to be kept up by hand. The argument must be the array itself,
// because sizeof on a pointer would give a wrong count. The macro expands to two statements, so it
// must not be the body of an if without braces.
#define ZV_NAMES(list)                                                                                           \
    r_count = uint32_t(sizeof(list) / sizeof(list[0]));                                                        \
    return list
    // Each case returns from inside the macro, which is why there are no breaks and no case falls
    // through into the next.
    switch (p_type)
    {
    case kZVChunkTypeStack:
        ZV_NAMES(kStackPropertyNames);
    case kZVChunkTypeAudioClip:
        ZV_NAMES(kAudioClipPropertyNames);
    case kZVChunkTypeVideoClip:
        ZV_NAMES(kVideoClipPropertyNames);
    case kZVChunkTypeCard:
        ZV_NAMES(kCardPropertyNames);
    case kZVChunkTypeGroup:
        ZV_NAMES(kGroupPropertyNames);
    case kZVChunkTypeButton:
        ZV_NAMES(kButtonPropertyNames);
    case kZVChunkTypeScrollbar:
        ZV_NAMES(kScrollbarPropertyNames);
    case kZVChunkTypePlayer:
        ZV_NAMES(kPlayerPropertyNames);
    case kZVChunkTypeImage:
        ZV_NAMES(kImagePropertyNames);
    case kZVChunkTypeGraphic:
        ZV_NAMES(kGraphicPropertyNames);
    case kZVChunkTypeEPS:
        ZV_NAMES(kEPSPropertyNames);
    case kZVChunkTypeColorPalette:
        ZV_NAMES(kColorPalettePropertyNames);
    case kZVChunkTypeField:
        ZV_NAMES(kFieldPropertyNames);
    default:
        // Magnifiers have no list; a widget's list is empty.
        r_count = 0;
        // The null pointer goes with a count of 0, so a caller must go by the count before it
        // touches the rows. ZVObjectGetPropertiesArray does so: for such a type its loop never
        // runs, and the result is an empty array and success.
        return nullptr;
    }
#undef ZV_NAMES
}

// ---- The properties array.

bool ZVObjectGetPropertiesArray(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, bool p_effective,
                                ZVArrayRef &r_array)
{
    // Builds the array row by row from the type's table. It is all or nothing: r_array is assigned
    // only when every row was read and stored, and on failure it is left as the caller passed it.
    // The status the caller came in with is not kept; it ends as normal on success and as error on
    // failure.
    uint32_t t_count;
    const ZVPropertyName *t_names = ZVObjectGetPropertyNames(p_object->GetType(), t_count);
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
    {
        // No row has been read yet and error suppression has not begun, so this path only has to
        // set the status and leave.
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // Holds until the function returns, so it covers every getter and conversion below. The caller
    // learns of a failure from the return value and the error status.
    ZVErrorSuppression t_quiet;
    // After a failed read the others are still read but no longer stored, and the array fails. Each read
    // starts from a normal status, so that no getter runs in the failed state of an earlier one.
    bool t_failed = false;
    // The test compares the old value and then decrements, which lets an unsigned index count down
    // to 0: with a count of 4 the body sees 3, 2, 1, 0, and the next test, 0 > 0, ends the loop. A
    // count of 0 never enters the body, so a null table is not touched.
    for (uint32_t i = t_count; i-- > 0;)
    {
        const ZVPropertyName &t_row = t_names[i];
        // Starting from none gives the release at the end of the pass a defined value even when
        // the getter fails before it writes one.
        ZVExecValue t_value = ZVExecValueMakeNone();
        bool t_read;
        x_context.SetStatus(kZVExecStatusNormal);
        // Must come before the getter is called, because the getter's answer for an unnamed object
        // could not be told apart from a real name afterwards. Rows with any other id, and named
        // objects, take the ordinary path.
        if (t_row.id == kZVPropertyIdShortName && ZVNameIsEmpty(p_object->GetName()))
        {
            // An unnamed object's short name is its "type id n" form: the array keeps it empty.
            t_read = true;
            // The empty string is stored like any other value, so the name key is present in the
            // array even for an unnamed object.
            t_value = ZVExecValueMakeString(kZVEmptyString);
        }
        else
            t_read = ZVObjectGetProp(p_object, x_context, p_part, t_row.id, nullptr, p_effective, t_value) &&
                     ZVExecValueConvertInPlace(x_context, t_value,
                                               t_row.id == kZVPropertyIdShortName ? kZVExecValueTypeStringRef
                                                                                  : kZVExecValueTypeValueRef);
        // Three outcomes: a failed read marks the whole array as failed; a good read is stored as
        // long as nothing failed before; a failed store counts as a failure too. If row 2 of 4
        // fails, rows 1 and 0 are still read, but neither is stored.
        if (!t_read)
            t_failed = true;
        else if (!t_failed && !ZVArrayStoreValue(t_array, false, ZVNAME(t_row.name), t_value.valueref_value))
            t_failed = true;
        // Runs on every path through the loop body, whether the value was stored, skipped after an
        // earlier failure or never read. An early continue added above would have to release the
        // value itself.
        ZVExecValueRelease(t_value);
    }
    // The loop resets the status before each read, so by now the status only reflects the last
    // row. t_failed is what remembers a failure in an earlier one, and the error status is set
    // again from it.
    if (t_failed)
    {
        // The partly filled array is not handed out; t_array still holds it and drops it on
        // return.
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // Clears whatever the last getter or conversion left in the status, so that success is
    // reported the same way for every type.
    x_context.SetStatus(kZVExecStatusNormal);
    // Take moves the array out of its holder, which would otherwise release it on return. From
    // here the reference belongs to the caller.
    r_array = t_array.Take();
    return true;
}

// Keys set before all others, in this order: the rectangle before what depends on it, the style before
// the style-dependent properties, and the patterns last of them.
static const char *const kZVPropertiesPriorityKeys[] = {
    "lockLocation",   "lockLoc",         "rectangle",     "rect",          "width",
    "height",         "style",           "textSize",      "fileName",      "listBehavior",
    "htmlText",       "text",            "menuHistory",   "forePattern",   "foregroundPattern",
    "textPattern",    "thumbPattern",    "backPattern",   "backgroundPattern", "fillPat",
    "hilitePattern",  "markerPattern",   "thirdPattern",  "borderPattern", "topPattern",
    "bottomPattern",  "shadowPattern",   "focusPattern",  "patterns",
};

// The property id of a key that scans as a property keyword; 0 otherwise.
static uint32_t PropertyIdOfKey(ZVNameRef p_key)
{
    // Turns the text of a key into an id by looking it up among the script language's factor
    // tokens, not in the tables above. A key can therefore be set without being listed for the
    // object's type, and whether it suits that object is left to ZVObjectSetProp.
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(ZVNameGetString(p_key), t_length);
    // A key without characters to scan cannot name a property, so the lookup is skipped.
    if (t_chars == nullptr || t_length == 0)
        return 0;
    const ZVTokenEntry *t_entry =
        ZVTokenTableFind(kZVTokenTableFactors, reinterpret_cast<const char *>(t_chars), t_length);
    // The factor table also holds words that are not properties. Their ids belong to other token
    // classes and could coincide with a property's id, so the class is checked before the id is
    // used.
    if (t_entry == nullptr || t_entry->token_class != kZVTokenClassProperty)
        return 0;
    return t_entry->id;
}

// Tells the second pass of ZVObjectSetPropertiesArray which ids belong to the first. It scans the
// priority keys again on each call and compares ids, so the list of keys stays the single place
// where the priority order is kept.
static bool IsPriorityProperty(uint32_t p_id)
{
    for (const char *t_key : kZVPropertiesPriorityKeys)
        if (PropertyIdOfKey(ZVNAME(t_key)) == p_id)
            return true;
    return false;
}

// Sets one property from an array value, with no index name and not in the effective form.
// Failures end here: the status goes back to normal and nothing is returned, so neither the caller
// nor the next property sees them.
static void SetOneProperty(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, uint32_t p_id,
                           ZVValueRef p_value)
{
    ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
    ZVObjectSetProp(p_object, x_context, p_part, p_id, nullptr, false, t_value);
    ZVExecValueRelease(t_value);
    // A failing property does not stop the others.
    x_context.SetStatus(kZVExecStatusNormal);
}

// Applies an array in two passes: first the priority keys in their fixed order, then the remaining
// keys in the array's own order. For an array with visible, style and rect, the first pass sets
// rect and then style, and the second sets visible. Nothing is reported back about keys that were
// skipped or failed.
void ZVObjectSetPropertiesArray(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_part, ZVArrayRef p_array)
{
    // Keeps the screen from being redrawn between the single settings. The lock is released by an
    // explicit call at the end, so any early return added between the two would leave the screen
    // locked.
    ZVRedrawLockScreen();
    {
        // The inner block ends the suppression before the screen is unlocked, so errors raised by
        // the redraw are not swallowed.
        ZVErrorSuppression t_quiet;
        // The loop goes over the priority list and asks the array for each key, which makes the
        // order independent of how the array stores its entries. For example, width and height
        // follow rect, so an array with all three ends with the single dimensions applied on top
        // of the rectangle.
        for (const char *t_key : kZVPropertiesPriorityKeys)
        {
            ZVValueRef t_value;
            ZVNameRef t_name = ZVNAME(t_key);
            if (ZVArrayFetchValue(p_array, false, t_name, t_value))
                SetOneProperty(p_object, x_context, p_part, PropertyIdOfKey(t_name), t_value);
        }
        // ZVArrayIterate keeps its place in t_position; 0 starts it at the first entry.
        uint32_t t_position = 0;
        ZVNameRef t_key;
        ZVValueRef t_value;
        while (ZVArrayIterate(p_array, t_position, t_key, t_value))
        {
            // Keys that are not properties give 0 and are passed over, so an array may carry extra
            // entries of its own.
            uint32_t t_id = PropertyIdOfKey(t_key);
            // The id stays the object's own: a copied array must not give it another object's id.
            if (t_id == 0 || t_id == kZVPropertyIdId || IsPriorityProperty(t_id))
                continue;
            SetOneProperty(p_object, x_context, p_part, t_id, t_value);
        }
    }
    ZVRedrawUnlockScreen();
}

// ---- Lists of children.

// Visits the objects of the ring that starts at p_first, of the type (0 any), in order; false as soon as
// p_visit is.
template <typename F> static bool ForEachOfType(ZVObject *p_first, uint32_t p_type, F p_visit)
{
    // The children form a ring: the walk ends when it comes back to p_first, not at a null.
    // p_first must not be null, since the body runs before the first test. An object alone in its
    // ring is its own neighbour and is visited once. The next object is fetched after the visit,
    // so p_visit must not remove objects from the ring.
    ZVObject *t_object = p_first;
    do
    {
        if ((p_type == 0 || t_object->GetType() == p_type) && !p_visit(t_object))
            return false;
        t_object = static_cast<ZVObject *>(t_object->Next());
    } while (t_object != p_first);
    return true;
}

// Counts first so that the list functions can allocate exactly once. They then walk the ring a
// second time, and the ring has to be the same in both walks: an added object would write past the
// end of the array.
static uint32_t CountOfType(ZVObject *p_first, uint32_t p_type)
{
    uint32_t t_count = 0;
    ForEachOfType(p_first, p_type, [&](ZVObject *) {
        t_count += 1;
        return true;
    });
    return t_count;
}

// Collects the ids of the children of one type, or of all with type 0, in ring order. In a ring of
// button, field, button, asking for buttons gives two ids, those of the first and third object.
// The caller owns the array on success.
bool ZVObjectListGetIds(ZVObject *p_first, uint32_t p_type, uint32_t *&r_ids, uint32_t &r_count)
{
    // Set before anything can fail, so the caller sees null and 0 after a failure as well as for
    // an empty list. The return value tells the two apart: an empty list is a success.
    r_ids = nullptr;
    r_count = 0;
    if (p_first == nullptr)
        return true;
    uint32_t t_count = CountOfType(p_first, p_type);
    // Without a match there is nothing to allocate, so a successful call can leave r_ids null.
    if (t_count == 0)
        return true;
    uint32_t *t_ids;
    // Running out of memory is the one way to fail here. There is no execution context to mark, so
    // the caller has to act on the return value.
    if (!ZVMemoryNewArray(t_count, t_ids))
        return false;
    uint32_t t_index = 0;
    ForEachOfType(p_first, p_type, [&](ZVObject *p_object) {
        t_ids[t_index++] = p_object->GetId();
        return true;
    });
    r_ids = t_ids;
    r_count = t_count;
    return true;
}

// Works like ZVObjectListGetIds but returns short names, and reading a name can fail halfway
// through. Failures are therefore also put into the context's status. The caller owns the names on
// success.
bool ZVObjectListGetNames(ZVExecContext &x_context, ZVObject *p_first, uint32_t p_type, ZVStringRef *&r_names,
                          uint32_t &r_count)
{
    r_names = nullptr;
    r_count = 0;
    if (p_first == nullptr)
        return true;
    uint32_t t_count = CountOfType(p_first, p_type);
    if (t_count == 0)
        return true;
    ZVStringRef *t_names;
    if (!ZVMemoryNewArray(t_count, t_names))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    uint32_t t_index = 0;
    // t_index moves on only after a name was read, so at any moment it is the number of finished
    // entries. A failed read returns false, which stops the walk at that object.
    bool t_named = ForEachOfType(p_first, p_type, [&](ZVObject *p_object) {
        if (!p_object->GetNames(kZVObjectNameFormShortName, t_names[t_index]))
            return false;
        t_index += 1;
        return true;
    });
    if (!t_named)
    {
        // Only the finished entries are passed on for release; the rest of the array was never
        // filled in. If the third of five names fails, t_index is 2 and entries 0 and 1 are
        // released. r_names is still null from the start of the function.
        ZVExecStringListFree(t_names, t_index);
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    // The results are published only once every name is in place, so a caller never sees a partly
    // filled list.
    r_names = t_names;
    r_count = t_count;
    return true;
}

