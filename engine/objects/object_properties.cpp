// The rows of the object table and their accessors: identity and names, layer and number, script and
// behavior, colours, pixels and patterns, fonts, appearance flags, geometry, the properties array, custom
// property access, theme and the script-inspection properties. The rules behind the appearance rows live
// in object_properties_appearance.cpp.
#include "engine/objects/object_properties.h"

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties_private.h"
#include "engine/objects/redraw.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/token.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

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
static const ZVPropertyName kAudioClipPropertyNames[] = {  // 4
    {"altID", 225}, {"id", 221}, {"name", 217}, {"playLoudness", 41},
};
static const ZVPropertyName kVideoClipPropertyNames[] = {  // 7
    {"altID", 225}, {"dontRefresh", 409}, {"frameRate", 410}, {"id", 221}, {"name", 217}, {"playLoudness", 41},
    {"scale", 449},
};
static const ZVPropertyName kCardPropertyNames[] = {  // 34
    {"altId", 225}, {"backColor", 240}, {"backPattern", 249}, {"behavior", 620}, {"borderColor", 242},
    {"borderPattern", 251}, {"borderWidth", 275}, {"bottomColor", 244}, {"bottomPattern", 253},
    {"blendLevel", 520}, {"cantDelete", 315}, {"defaultButton", 404}, {"dontSearch", 551}, {"focusColor", 246},
    {"focusPattern", 255}, {"foreColor", 239}, {"forePattern", 248}, {"hiliteColor", 241}, {"hilitePattern", 250},
    {"id", 221}, {"ink", 292}, {"layer", 459}, {"mark", 403}, {"name", 218}, {"shadowColor", 245},
    {"shadowPattern", 254}, {"shadowOffset", 267}, {"showBorder", 227}, {"textFont", 298}, {"textSize", 300},
    {"textStyle", 661}, {"threeD", 268}, {"topColor", 243}, {"topPattern", 252},
};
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
static const ZVPropertyName kColorPalettePropertyNames[] = {  // 4
    {"name", 218}, {"id", 221}, {"selectedColor", 612}, {"rect", 264},
};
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

const ZVPropertyName *ZVObjectGetPropertyNames(uint32_t p_type, uint32_t &r_count)
{
#define ZV_NAMES(list)                                                                                           \
    r_count = uint32_t(sizeof(list) / sizeof(list[0]));                                                        \
    return list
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
        return nullptr;
    }
#undef ZV_NAMES
}

// ---- Accessor helpers.

static ZVObject *Self(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->object;
}

static uint32_t PartOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->part;
}

static ZVNameRef IndexOf(void *p_target)
{
    return static_cast<ZVObjectPropertyTarget *>(p_target)->index;
}

static void OutOfMemory(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
}

// A new string made by a text form, or status error.
static void GiveNames(ZVExecContext &x_context, bool p_made, ZVStringRef &x_text)
{
    if (!p_made)
    {
        x_text = nullptr;
        OutOfMemory(x_context);
    }
}

// The card that qualifies an object reference: the card of that id in the object's stack; without a part,
// the card the object lies on (or its stack's current card).
static ZVObject *CardOfPart(ZVObject *p_object, uint32_t p_part)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    if (p_part != 0)
        return t_stack.IsValid() ? ZVStackFindCardById(t_stack.Get(), p_part) : nullptr;
    for (ZVObject *t_owner = p_object->GetOwner(); t_owner != nullptr; t_owner = t_owner->GetOwner())
        if (t_owner->GetType() == kZVChunkTypeCard)
            return t_owner;
    return t_stack.IsValid() ? ZVStackGetCurrentCard(t_stack.Get()) : nullptr;
}

// Whether the object's stack lets its scripts be read and written; error 564 when not.
static bool CheckScriptAccess(ZVExecContext &x_context, ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    if (t_stack.IsValid() && !ZVStackIsUnlocked(t_stack.Get()))
    {
        x_context.Throw(kZVExecErrorScriptAccess);
        return false;
    }
    return true;
}

// ---- Identity and names.

static void GetId(ZVExecContext &, void *p_target, uint32_t &r_id)
{
    r_id = Self(p_target)->GetId();
}

static void SetIdAccessor(ZVExecContext &x_context, void *p_target, uint32_t p_id)
{
    ZVObjectSetId(Self(p_target), x_context, p_id);
}

void ZVObjectSetId(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_id)
{
    uint32_t t_old = p_object->GetId();
    if (p_id == t_old || p_id == 0 || !p_object->GetOwnerHandle().IsValid())
        return;
    ZVObjectHandle t_stack_handle = p_object->GetStack();
    ZVObject *t_stack = t_stack_handle.Get();
    if (t_stack != nullptr && ZVStackIsEditingGroup(t_stack))
    {
        x_context.Throw(kZVExecErrorIdWhileEditingGroup);
        return;
    }
    if (t_stack != nullptr && t_stack != p_object)
    {
        // The stack's id is the highest one handed out: a larger id cannot be in use yet.
        if (p_id > t_stack->GetId())
            t_stack->*ZVObjectFields::id = p_id;
        else if (ZVStackFindControlById(t_stack, kZVChunkTypeControl, p_id, true) != nullptr ||
                 ZVStackFindCardById(t_stack, p_id) != nullptr)
        {
            x_context.ThrowWithNumber(kZVExecErrorDuplicateId, p_id);
            return;
        }
        if (p_object->GetType() == kZVChunkTypeCard)
            ZVStackChangeCardId(t_stack, t_old, p_id);
        else if (p_object->GetType() >= kZVChunkTypeGroup && p_object->GetOwner() != nullptr &&
                 p_object->GetOwner()->GetType() == kZVChunkTypeCard)
            ZVCardReplaceControlId(p_object->GetOwner(), t_old, p_id);
        if ((p_object->GetListenerFlags() & kZVObjectListenerFlagInIdCache) != 0)
            ZVStackUncacheObjectId(t_stack, p_object);
    }
    p_object->*ZVObjectFields::id = p_id;
    ZVAutoRelease<ZVNumberRef> t_old_number, t_new_number;
    if (!ZVNumberCreateWithUnsignedInteger(t_old, t_old_number.Out()) ||
        !ZVNumberCreateWithUnsignedInteger(p_id, t_new_number.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    p_object->MessageWithTwoValues(ZVNAME("idChanged"), t_old_number.Get(), t_new_number.Get());
}

// The name and id forms of the object itself; the long forms are relative to the part's card.
template <uint32_t kForm> static void GetNameForm(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    bool t_made;
    if (kForm == kZVObjectNameFormLongId || kForm == kZVObjectNameFormLongName)
        t_made = t_object->Names(kForm, CardOfPart(t_object, PartOf(p_target)), r_text);
    else
        t_made = t_object->GetNames(kForm, r_text);
    GiveNames(x_context, t_made, r_text);
}

static void SetNamePropAccessor(ZVExecContext &x_context, void *p_target, ZVStringRef p_name)
{
    ZVObjectSetNameProp(Self(p_target), x_context, p_name);
}

void ZVObjectSetNameProp(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_name)
{
    // A name is one line: line feeds become "_".
    ZVAutoRelease<ZVStringRef> t_text;
    ZVNameRef t_name;
    if (!ZVStringMutableCopy(p_name, t_text.Out()) ||
        !ZVStringFindAndReplaceChar(t_text, '\n', '_', kZVStringOptionExact) ||
        !ZVNameCreate(t_text, t_name))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVAutoRelease<ZVNameRef> t_new(t_name);
    // Names are uniqued: the same text gives the same pointer.
    if (t_name == p_object->GetName())
        return;
    ZVAutoRelease<ZVNameRef> t_old(ZVValueRetain(p_object->GetName()));
    p_object->SetName(t_name);
    p_object->MessageWithTwoValues(ZVNAME("nameChanged"), t_old.Get() != nullptr ? t_old.Get() : kZVEmptyName,
                                   t_name);
    ZVObjectRedraw(p_object);
}

static void GetAltId(ZVExecContext &, void *p_target, uint32_t &r_id)
{
    r_id = Self(p_target)->GetAltId();
}

static void SetAltId(ZVExecContext &, void *p_target, uint32_t p_id)
{
    Self(p_target)->*ZVObjectFields::alt_id = uint16_t(p_id);
}

// ---- Layer and number.

static void GetLayer(ZVExecContext &x_context, void *p_target, void *r_native)
{
    uint32_t &r_layer = *static_cast<uint32_t *>(r_native);
    ZVObject *t_object = Self(p_target);
    r_layer = 0;
    if (!t_object->GetOwnerHandle().IsValid())
        return;
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorNoCardForLayer);
        return;
    }
    ZVCardCountObjects(t_card, kZVChunkTypeControl, 0, t_object, r_layer, true);
}

static void SetLayer(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObject *t_object = Self(p_target);
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorNoCardForLayer);
        return;
    }
    if (ZVCardRelayer(t_card, t_object, *static_cast<uint32_t *>(p_native)) != 1)
        x_context.Throw(kZVExecErrorRelayerFailed);
}

static void GetNumber(ZVExecContext &, void *p_target, uint32_t &r_number)
{
    ZVObject *t_object = Self(p_target);
    r_number = 0;
    ZVObject *t_card = CardOfPart(t_object, PartOf(p_target));
    if (t_card == nullptr)
        return;
    // With hcAddressing card and background controls are numbered apart.
    uint32_t t_layer_kind = 0;
    ZVObjectHandle t_stack = t_object->GetStack();
    if (t_object->GetType() >= kZVChunkTypeGroup && t_stack.IsValid() && ZVStackGetHCAddressing(t_stack.Get()))
        t_layer_kind = t_object->GetOwner() != nullptr && t_object->GetOwner()->GetType() == kZVChunkTypeCard
                           ? kZVChunkTypeCard
                           : kZVChunkTypeBackground;
    ZVCardCountObjects(t_card, t_object->GetType(), t_layer_kind, t_object, r_number, true);
}

// ---- Script.

static void GetScript(ZVExecContext &x_context, void *p_target, ZVStringRef &r_script)
{
    ZVObject *t_object = Self(p_target);
    r_script = nullptr;
    if (!CheckScriptAccess(x_context, t_object))
        return;
    ZVObjectHandle t_stack = t_object->GetStack();
    if (t_stack.IsValid())
        ZVStackUnsecureScript(t_stack.Get(), t_object);
    r_script = ZVValueRetain(t_object->GetScript() != nullptr ? t_object->GetScript() : kZVEmptyString);
    if (t_stack.IsValid())
        ZVStackSecureScript(t_stack.Get(), t_object);
}

static void SetScript(ZVExecContext &x_context, void *p_target, ZVStringRef p_script)
{
    ZVObject *t_object = Self(p_target);
    if (!CheckScriptAccess(x_context, t_object))
        return;
    // The running handlers belong to the handler list that a new script would free.
    if (t_object->GetBusyCount() != 0)
    {
        x_context.Throw(kZVExecErrorScriptWhileRunning);
        return;
    }
    if (ZVStringIsEmpty(p_script))
    {
        ZVObjectFields::DestroyHandlers(t_object);
        t_object->SetScriptText(kZVEmptyString);
        t_object->*ZVObjectFields::handler_flags = 0;
        return;
    }

    ZVAutoRelease<ZVStringRef> t_text;
    uint32_t t_length = ZVStringGetLength(p_script);
    if (ZVStringGetCharAtIndex(p_script, t_length - 1) != '\n')
    {
        ZVAutoRelease<ZVStringRef> t_mutable;
        if (!ZVStringMutableCopy(p_script, t_mutable.Out()) || !ZVStringAppendChar(t_mutable, '\n') ||
            !ZVStringCopy(t_mutable, t_text.Out()))
        {
            OutOfMemory(x_context);
            return;
        }
    }
    else if (!ZVStringCopy(p_script, t_text.Out()))
    {
        OutOfMemory(x_context);
        return;
    }

    ZVStringRef t_current = t_object->GetScript();
    bool t_changed = t_current == nullptr || !ZVStringIsEqualTo(t_text, t_current, kZVStringOptionExact);
    if (t_changed)
    {
        // The old text stays alive until the new one is in place.
        ZVAutoRelease<ZVStringRef> t_old(ZVValueRetain(t_current));
        t_object->SetScriptText(t_text);
        t_object->*ZVObjectFields::object_flags &= uint8_t(~kZVObjectObjectFlagSecuredScript);
        ZVObjectHandle t_stack = t_object->GetStack();
        if (t_stack.IsValid())
            ZVStackSecureScript(t_stack.Get(), t_object);
        // Handlers of the old text must not answer for the new one: the list is parsed again when needed.
        ZVObjectFields::DestroyHandlers(t_object);
        t_object->*ZVObjectFields::handler_flags = 0;
        if (ZVModeParsesScriptOnSet(t_object->GetId()))
            t_object->ParseScript(false, true);
    }

    if (g_parse_errors.IsEmpty())
    {
        x_context.ClearResult();
        return;
    }
    ZVAutoRelease<ZVStringRef> t_errors;
    if (!g_parse_errors.CopyAsString(t_errors.Out()))
    {
        OutOfMemory(x_context);
        return;
    }
    x_context.SetResult(t_errors.Get());
    g_parse_errors.Clear();
}

// ---- Behavior.

static void GetBehavior(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    r_text = nullptr;
    ZVObject *t_behavior = Self(p_target)->GetParentScriptObject();
    if (t_behavior == nullptr)
        return;
    ZVObjectHandle t_stack = t_behavior->GetStack();
    ZVStringRef t_stack_name = t_stack.IsValid() ? ZVNameGetString(t_stack.Get()->GetName()) : kZVEmptyString;
    bool t_made = t_behavior->GetType() == kZVChunkTypeStack
                      ? ZVStringFormat(r_text, "stack \"%@\"", t_stack_name)
                      : ZVStringFormat(r_text, "button id %d of stack \"%@\"", int32_t(t_behavior->GetId()),
                                       t_stack_name);
    GiveNames(x_context, t_made, r_text);
}

static void SetBehavior(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVObject *t_current = t_object->GetParentScriptObject();
    ZVParentScriptUse *&x_use = t_object->*ZVObjectFields::parent_script;
    if (ZVStringIsEmpty(p_text))
    {
        if (t_current != nullptr && t_current->GetBusyCount() != 0)
        {
            x_context.Throw(kZVExecErrorBehaviorBusy);
            return;
        }
        if (x_use != nullptr)
            ZVParentScriptUseRelease(x_use);
        x_use = nullptr;
        return;
    }

    ZVObject *t_new = nullptr;
    uint32_t t_part = 0;
    {
        ZVErrorSuppression t_quiet;
        if (!ZVInterfaceResolveObjectText(x_context, p_text, t_new, t_part))
            t_new = nullptr;
        x_context.SetStatus(kZVExecStatusNormal);
    }
    if (t_new == t_current)
        return;
    if (t_current != nullptr && t_current->GetBusyCount() != 0)
    {
        x_context.Throw(kZVExecErrorBehaviorBusy);
        return;
    }
    if (t_new == nullptr || (t_new->GetType() != kZVChunkTypeButton && t_new->GetType() != kZVChunkTypeStack))
    {
        x_context.Throw(kZVExecErrorBadBehavior);
        return;
    }
    // A behavior chain that comes back to the object would never end.
    uint32_t t_steps = 0;
    for (ZVObject *t_link = t_new; t_link != nullptr && t_steps < 1024; t_link = t_link->GetParentScriptObject())
    {
        if (t_link == t_object)
        {
            x_context.Throw(kZVExecErrorBehaviorCycle);
            return;
        }
        if (t_link->GetParentScriptObject() == t_link)
            break;
        t_steps += 1;
    }

    ZVObjectHandle t_stack = t_new->GetStack();
    ZVNameRef t_stack_name = t_stack.IsValid() ? t_stack.Get()->GetName() : kZVEmptyName;
    uint32_t t_id = t_new->GetType() == kZVChunkTypeStack ? 0 : t_new->GetId();
    ZVParentScriptUse *t_use;
    if (!ZVParentScriptAcquire(t_object, t_id, t_stack_name, t_use))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVParentScriptUseInherit(t_use, t_new);
    if (x_use != nullptr)
        ZVParentScriptUseRelease(x_use);
    x_use = t_use;
    if ((t_object->GetObjectFlags() & kZVObjectObjectFlagParentScript) != 0)
        ZVParentScriptReinherit(t_object);
}

// ---- Pixels, colours and patterns. The index is a template argument: one accessor per colour index.

static uint32_t PackPixel(const ZVColor &p_color)
{
    return (uint32_t(p_color.red >> 8) << 16) | (uint32_t(p_color.green >> 8) << 8) | uint32_t(p_color.blue >> 8);
}

template <uint32_t kIndex> static void GetPixel(ZVExecContext &, void *p_target, uint32_t *&x_pixel)
{
    ZVColor t_color;
    if (!ZVObjectGetOwnColor(Self(p_target), kIndex, t_color, nullptr))
    {
        x_pixel = nullptr;
        return;
    }
    *x_pixel = PackPixel(t_color);
}

template <uint32_t kIndex> static void GetEffectivePixel(ZVExecContext &, void *p_target, uint32_t &r_pixel)
{
    ZVColor t_color;
    ZVObjectGetEffectiveColor(Self(p_target), kIndex, t_color);
    r_pixel = PackPixel(t_color);
}

template <uint32_t kIndex> static void SetPixelAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_pixel)
{
    ZVObjectSetPixel(Self(p_target), x_context, kIndex, p_pixel);
}

void ZVObjectSetPixel(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_pixel)
{
    if (p_pixel == nullptr)
        ZVObjectRemoveOwnColor(p_object, p_index);
    else
    {
        // Each 8-bit channel widened to 16 bits; a colour set by pixel has no name.
        ZVColor t_color = {uint16_t(((*p_pixel >> 16) & 0xff) * 257), uint16_t(((*p_pixel >> 8) & 0xff) * 257),
                           uint16_t((*p_pixel & 0xff) * 257)};
        if (!ZVObjectSetOwnColor(p_object, p_index, t_color, nullptr))
        {
            OutOfMemory(x_context);
            return;
        }
    }
    ZVObjectRedraw(p_object);
}

template <uint32_t kIndex> static void GetColor(ZVExecContext &, void *p_target, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    ZVStringRef t_name = nullptr;
    if (!ZVObjectGetOwnColor(Self(p_target), kIndex, r_color.color, &t_name))
    {
        // No own colour reads as empty.
        r_color.color = ZVColor{0, 0, 0};
        r_color.name = ZVValueRetain(kZVEmptyString);
        return;
    }
    r_color.name = t_name != nullptr ? ZVValueRetain(t_name) : nullptr;
}

template <uint32_t kIndex> static void GetEffectiveColor(ZVExecContext &, void *p_target, void *r_native)
{
    ZVInterfaceNamedColor &r_color = *static_cast<ZVInterfaceNamedColor *>(r_native);
    r_color.name = nullptr;
    ZVObjectGetEffectiveColor(Self(p_target), kIndex, r_color.color);
}

template <uint32_t kIndex> static void SetColorAccessor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectSetColor(Self(p_target), x_context, kIndex, *static_cast<ZVInterfaceNamedColor *>(p_native));
}

void ZVObjectSetColor(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index,
                      const ZVInterfaceNamedColor &p_color)
{
    if (p_color.name != nullptr && ZVStringIsEmpty(p_color.name))
        ZVObjectRemoveOwnColor(p_object, p_index);
    else if (!ZVObjectSetOwnColor(p_object, p_index, p_color.color, p_color.name))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVObjectRedraw(p_object);
}

template <uint32_t kIndex> static void GetPattern(ZVExecContext &, void *p_target, uint32_t *&x_id)
{
    if (!ZVObjectGetOwnPattern(Self(p_target), kIndex, *x_id))
        *x_id = 0;
}

template <uint32_t kIndex> static void GetEffectivePattern(ZVExecContext &, void *p_target, uint32_t *&x_id)
{
    if (!ZVObjectGetEffectivePattern(Self(p_target), kIndex, *x_id))
        x_id = nullptr;
}

template <uint32_t kIndex> static void SetPatternAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_id)
{
    ZVObjectSetPattern(Self(p_target), x_context, kIndex, p_id);
}

void ZVObjectSetPattern(ZVObject *p_object, ZVExecContext &x_context, uint32_t p_index, const uint32_t *p_id)
{
    if (!ZVObjectSetOwnPattern(p_object, p_index, p_id != nullptr ? *p_id : 0))
    {
        OutOfMemory(x_context);
        return;
    }
    ZVObjectRedraw(p_object);
}

// penPattern, brushPattern: they read empty and set the fore pattern.
static void GetNoPattern(ZVExecContext &, void *, uint32_t *&x_id)
{
    x_id = nullptr;
}

// penBack, fillBack: kept for old scripts; nothing is stored.
static void GetNothing(ZVExecContext &, void *, ZVValueRef &r_value)
{
    r_value = nullptr;
}

static void SetNothing(ZVExecContext &, void *, ZVValueRef) {}

// colors: eight lines of own (or effective) colours.
template <bool kEffective> static void GetColors(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    r_text = nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return OutOfMemory(x_context);
    for (uint32_t i = 0; i < 8; i++)
    {
        ZVColor t_color;
        ZVStringRef t_name = nullptr;
        bool t_has = true;
        if (kEffective)
            ZVObjectGetEffectiveColor(t_object, i, t_color);
        else
            t_has = ZVObjectGetOwnColor(t_object, i, t_color, &t_name);
        bool t_made = true;
        if (t_has)
        {
            ZVAutoRelease<ZVStringRef> t_line;
            t_made = (t_name != nullptr ? ZVStringCopy(t_name, t_line.Out()) : ZVU_format_color(t_color, t_line.Out())) &&
                     ZVStringAppend(t_text, t_line);
        }
        if (t_made && i < 7)
            t_made = ZVStringAppendChar(t_text, '\n');
        if (!t_made)
            return OutOfMemory(x_context);
    }
    if (!ZVStringCopy(t_text, r_text))
        OutOfMemory(x_context);
}

static void SetColors(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVAutoRelease<ZVProperListRef> t_lines;
    if (!ZVStringSplitByDelimiter(p_text, ZVSTR("\n"), kZVStringOptionExact, t_lines.Out()))
        return OutOfMemory(x_context);
    uint32_t t_count = ZVProperListGetLength(t_lines);
    if (t_count > 8)
        t_count = 8;
    bool t_failed = false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVStringRef t_line = static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_lines, i));
        if (ZVStringIsEmpty(t_line))
        {
            ZVObjectRemoveOwnColor(t_object, i);
            continue;
        }
        // After a bad line the later colours no longer take effect; empty lines still remove theirs.
        if (t_failed)
            continue;
        ZVInterfaceNamedColor t_color = {nullptr, {0, 0, 0}};
        kZVInterfaceNamedColorTypeInfo.parse(x_context, t_line, &t_color);
        if (x_context.HasError())
        {
            t_failed = true;
            kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
            continue;
        }
        bool t_stored = ZVObjectSetOwnColor(t_object, i, t_color.color, t_color.name);
        kZVInterfaceNamedColorTypeInfo.free(x_context, &t_color);
        if (!t_stored)
        {
            OutOfMemory(x_context);
            t_failed = true;
        }
    }
    if (!t_failed)
        ZVObjectRedraw(t_object);
}

template <bool kEffective> static void GetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVObject *t_object = Self(p_target);
    r_text = nullptr;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return OutOfMemory(x_context);
    for (uint32_t i = 0; i < 8; i++)
    {
        uint32_t t_id;
        bool t_has = kEffective ? ZVObjectGetEffectivePattern(t_object, i, t_id)
                                : ZVObjectGetOwnPattern(t_object, i, t_id);
        bool t_made = true;
        if (t_has)
            t_made = ZVStringAppendFormat(t_text, "%u", t_id);
        if (t_made && i < 7)
            t_made = ZVStringAppendChar(t_text, '\n');
        if (!t_made)
            return OutOfMemory(x_context);
    }
    if (!ZVStringCopy(t_text, r_text))
        OutOfMemory(x_context);
}

static void SetPatterns(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    ZVObject *t_object = Self(p_target);
    ZVAutoRelease<ZVProperListRef> t_lines;
    if (!ZVStringSplitByDelimiter(p_text, ZVSTR("\n"), kZVStringOptionExact, t_lines.Out()))
        return OutOfMemory(x_context);
    uint32_t t_count = ZVProperListGetLength(t_lines);
    if (t_count > 8)
        t_count = 8;
    // An empty line keeps its index; a line that is no whole number is skipped, and when the last non-empty
    // line was one of those the set fails.
    bool t_last_bad = false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVStringRef t_line = static_cast<ZVStringRef>(ZVProperListFetchElementAtIndex(t_lines, i));
        if (ZVStringIsEmpty(t_line))
            continue;
        int32_t t_id;
        if (!ZVU_string_to_int32(t_line, t_id) || t_id < 0)
        {
            t_last_bad = true;
            continue;
        }
        t_last_bad = false;
        if (!ZVObjectSetOwnPattern(t_object, i, uint32_t(t_id)))
            return OutOfMemory(x_context);
    }
    if (t_last_bad)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVObjectRedraw(t_object);
}

// ---- Font attributes.

// A closed stack with a live owner computes its font for the duration of a font change.
namespace
{
class ZVTemporaryFont
{
  public:
    explicit ZVTemporaryFont(ZVObject *p_object) : m_object(p_object)
    {
        if (p_object->GetType() != kZVChunkTypeStack || p_object->IsOpen() || !p_object->GetOwnerHandle().IsValid() ||
            p_object->GetFont() != nullptr)
            return;
        ZVFont *t_font;
        if (ZVObjectComputeFont(p_object, t_font) && t_font != nullptr)
        {
            p_object->*ZVObjectFields::font = t_font;
            m_computed = true;
        }
    }
    ~ZVTemporaryFont()
    {
        if (!m_computed)
            return;
        ZVFont *t_font = m_object->*ZVObjectFields::font;
        m_object->*ZVObjectFields::font = nullptr;
        ZVFontRelease(t_font);
    }
    ZVTemporaryFont(const ZVTemporaryFont &) = delete;
    ZVTemporaryFont &operator=(const ZVTemporaryFont &) = delete;

  private:
    ZVObject *m_object;
    bool m_computed = false;
};
} // namespace

// After a font attribute changed: an open object (or a stack with a live owner) recomputes its font with
// its stack's, and its layout when the font changed.
static void FontChanged(ZVObject *p_object)
{
    bool t_live = p_object->IsOpen() ||
                  (p_object->GetType() == kZVChunkTypeStack && p_object->GetOwnerHandle().IsValid());
    if (!t_live)
        return;
    ZVObjectHandle t_stack = p_object->GetStack();
    ZVFont *t_parent = t_stack.IsValid() && t_stack.Get() != p_object ? t_stack.Get()->GetFont() : nullptr;
    if (ZVObjectRecomputeFonts(p_object, t_parent, false))
    {
        p_object->Recompute();
        ZVObjectRedraw(p_object);
    }
}

static void GetTextHeight(ZVExecContext &, void *p_target, uint32_t *&x_height)
{
    ZVObject *t_object = Self(p_target);
    if (t_object->GetTextHeight() == 0)
    {
        x_height = nullptr;
        return;
    }
    *x_height = ZVObjectGetEffectiveTextHeight(t_object);
}

static void GetEffectiveTextHeight(ZVExecContext &, void *p_target, uint32_t &r_height)
{
    r_height = ZVObjectGetEffectiveTextHeight(Self(p_target));
}

static void SetTextHeightAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_height)
{
    ZVObjectSetTextHeight(Self(p_target), x_context, p_height);
}

void ZVObjectSetTextHeight(ZVObject *p_object, ZVExecContext &, const uint32_t *p_height)
{
    p_object->*ZVObjectFields::text_height = uint16_t(p_height != nullptr ? *p_height : 0);
    p_object->Recompute();
    ZVObjectRedraw(p_object);
}

static void GetTextAlign(ZVExecContext &, void *p_target, int32_t *&x_align)
{
    *x_align = int32_t(Self(p_target)->GetFlags() & 0x600);
}

static void GetEffectiveTextAlign(ZVExecContext &, void *p_target, int32_t &r_align)
{
    r_align = int32_t(Self(p_target)->GetFlags() & 0x600);
}

static void SetTextAlign(ZVExecContext &, void *p_target, int32_t *p_align)
{
    ZVObject *t_object = Self(p_target);
    uint32_t t_flags = t_object->GetFlags() & ~uint32_t(0x600);
    if (p_align != nullptr)
        t_flags |= uint32_t(*p_align) & 0x600;
    t_object->*ZVObjectFields::flags = t_flags;
    ZVObjectRedraw(t_object);
}

static void GetTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font)
{
    ZVObject *t_object = Self(p_target);
    r_font = nullptr;
    if ((t_object->GetFontFlags() & kZVObjectFontFlagHasFont) != 0 && t_object->GetFontAttributes() != nullptr)
        r_font = ZVValueRetain(ZVNameGetString(t_object->GetFontAttributes()->text_font));
}

static void GetEffectiveTextFont(ZVExecContext &, void *p_target, ZVStringRef &r_font)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(Self(p_target), t_name, t_size, t_style);
    r_font = ZVValueRetain(ZVNameGetString(t_name));
}

static void SetTextFontAccessor(ZVExecContext &x_context, void *p_target, ZVStringRef p_font)
{
    ZVObjectSetTextFont(Self(p_target), x_context, p_font);
}

void ZVObjectSetTextFont(ZVObject *p_object, ZVExecContext &x_context, ZVStringRef p_font)
{
    ZVTemporaryFont t_font(p_object);
    ZVAutoRelease<ZVNameRef> t_name;
    if (p_font != nullptr && !ZVStringIsEmpty(p_font))
    {
        // "name,script": only the font name is kept.
        uint32_t t_comma;
        ZVAutoRelease<ZVStringRef> t_part;
        bool t_made = ZVStringFirstIndexOfChar(p_font, ',', 0, kZVStringOptionExact, t_comma)
                          ? ZVStringCopySubstring(p_font, ZVRangeMake(0, t_comma), t_part.Out())
                          : ZVStringCopy(p_font, t_part.Out());
        if (!t_made || !ZVNameCreate(t_part, t_name.Out()))
            return OutOfMemory(x_context);
    }
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasFont, t_name, 0, 0))
        return OutOfMemory(x_context);
    FontChanged(p_object);
}

static void GetTextSize(ZVExecContext &, void *p_target, uint32_t *&x_size)
{
    ZVObject *t_object = Self(p_target);
    if ((t_object->GetFontFlags() & kZVObjectFontFlagHasSize) == 0 || t_object->GetFontAttributes() == nullptr)
    {
        x_size = nullptr;
        return;
    }
    *x_size = t_object->GetFontAttributes()->text_size;
}

static void GetEffectiveTextSize(ZVExecContext &, void *p_target, uint32_t &r_size)
{
    ZVNameRef t_name;
    uint16_t t_size;
    ZVTextStyle t_style;
    ZVObjectGetFontAttributes(Self(p_target), t_name, t_size, t_style);
    r_size = t_size;
}

static void SetTextSizeAccessor(ZVExecContext &x_context, void *p_target, uint32_t *p_size)
{
    ZVObjectSetTextSize(Self(p_target), x_context, p_size);
}

void ZVObjectSetTextSize(ZVObject *p_object, ZVExecContext &x_context, const uint32_t *p_size)
{
    ZVTemporaryFont t_font(p_object);
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasSize, nullptr, 0,
                                         uint16_t(p_size != nullptr ? *p_size : 0)))
        return OutOfMemory(x_context);
    // The text height follows the size again.
    p_object->*ZVObjectFields::text_height = 0;
    FontChanged(p_object);
}

static ZVTextStyle OwnTextStyle(const ZVObject *p_object)
{
    if ((p_object->GetFontFlags() & kZVObjectFontFlagHasStyle) == 0 || p_object->GetFontAttributes() == nullptr)
        return 0;
    return p_object->GetFontAttributes()->text_style;
}

static void GetTextStyle(ZVExecContext &, void *p_target, void *r_native)
{
    *static_cast<ZVTextStyle *>(r_native) = OwnTextStyle(Self(p_target));
}

static void GetEffectiveTextStyle(ZVExecContext &, void *p_target, void *r_native)
{
    for (const ZVObject *t_object = Self(p_target); t_object != nullptr; t_object = t_object->GetOwner())
    {
        ZVTextStyle t_style = OwnTextStyle(t_object);
        if (t_style != 0)
        {
            *static_cast<ZVTextStyle *>(r_native) = t_style;
            return;
        }
    }
    *static_cast<ZVTextStyle *>(r_native) = ZVDispatcherGetDefaultTextStyle();
}

static void SetTextStyleAccessor(ZVExecContext &x_context, void *p_target, void *p_native)
{
    ZVObjectSetTextStyle(Self(p_target), x_context, *static_cast<ZVTextStyle *>(p_native));
}

void ZVObjectSetTextStyle(ZVObject *p_object, ZVExecContext &x_context, ZVTextStyle p_style)
{
    ZVTemporaryFont t_font(p_object);
    if (!ZVObjectSetFontAttributesMasked(p_object, kZVObjectFontFlagHasStyle, nullptr, p_style, 0))
        return OutOfMemory(x_context);
    FontChanged(p_object);
}

// textStyle[kind]: whether the style in effect on the object (its own, else plain) has the kind.
static bool StyleKindOfIndex(ZVExecContext &x_context, void *p_target, uint32_t &r_kind)
{
    if (ZVObjectTextStyleKindFromName(IndexOf(p_target), r_kind))
        return true;
    x_context.Throw(kZVExecErrorBadTextStyle);
    return false;
}

static ZVTextStyle StyleOrPlain(const ZVObject *p_object)
{
    ZVTextStyle t_style = OwnTextStyle(p_object);
    return t_style != 0 ? t_style : kZVTextStylePlain;
}

static void GetTextStyleElement(ZVExecContext &x_context, void *p_target, bool &r_flag)
{
    uint32_t t_kind;
    r_flag = false;
    if (StyleKindOfIndex(x_context, p_target, t_kind))
        r_flag = ZVObjectTextStyleHasKind(StyleOrPlain(Self(p_target)), t_kind);
}

static void SetTextStyleElement(ZVExecContext &x_context, void *p_target, bool p_flag)
{
    uint32_t t_kind;
    if (!StyleKindOfIndex(x_context, p_target, t_kind))
        return;
    ZVObject *t_object = Self(p_target);
    ZVObjectSetTextStyle(t_object, x_context, ZVObjectTextStyleSetKind(StyleOrPlain(t_object), t_kind, p_flag));
}

static void GetEncoding(ZVExecContext &, void *p_target, int32_t &r_encoding)
{
    r_encoding = (Self(p_target)->GetFontFlags() & kZVObjectFontFlagUnicodeText) != 0 ? 1 : 0;
}
