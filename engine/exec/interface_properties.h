// The bodies of the interface's global properties (rows of the global property table). The plain settings
// are templates over the field of the engine record or of the interface settings that holds them; the rest
// forward to the default stack, the recent cards, the dialog data, the image patterns or the tools.
#pragma once

#include <cstdint>

#include "engine/objects/engine_globals.h"
#include "engine/objects/geometry.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/object_properties.h"
#include "engine/script/property_type.h"
#include "foundation/value.h"

class ZVExecContext;

// The stack property that editBackground forwards to.
constexpr uint32_t kZVInterfacePropertyEditBackground = 25;

extern const ZVExecCustomTypeInfo kZVInterfaceStackFileVersionTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceLookAndFeelTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfacePaintCompressionTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceProcessTypeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceSelectionModeTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceSystemAppearanceTypeInfo;

// ---- Plain fields. The "AtLeast1" setters turn 0 into 1 (the rates); the "Redraw" ones redraw every stack.

template <bool ZVEngineGlobals::*F> void ZVInterfaceGetEngineBool(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_engine.*F;
}
template <bool ZVEngineGlobals::*F> void ZVInterfaceSetEngineBool(ZVExecContext &, void *, bool p_value)
{
    g_engine.*F = p_value;
}
void ZVInterfaceSetBoolAndRedraw(bool &x_slot, bool p_value);
template <bool ZVEngineGlobals::*F> void ZVInterfaceSetEngineBoolRedraw(ZVExecContext &, void *, bool p_value)
{
    ZVInterfaceSetBoolAndRedraw(g_engine.*F, p_value);
}
template <typename T, T ZVEngineGlobals::*F> void ZVInterfaceGetEngineUnsigned(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = uint32_t(g_engine.*F);
}
template <typename T, T ZVEngineGlobals::*F> void ZVInterfaceSetEngineUnsigned(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.*F = T(p_value);
}
template <typename T, T ZVEngineGlobals::*F>
void ZVInterfaceSetEngineUnsignedAtLeast1(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.*F = T(p_value < 2 ? 1 : p_value);
}
template <double ZVEngineGlobals::*F> void ZVInterfaceGetEngineDouble(ZVExecContext &, void *, double &r_value)
{
    r_value = g_engine.*F;
}
template <double ZVEngineGlobals::*F> void ZVInterfaceSetEngineDouble(ZVExecContext &, void *, double p_value)
{
    g_engine.*F = p_value;
}
template <bool ZVInterfaceSettings::*F> void ZVInterfaceGetSettingBool(ZVExecContext &, void *, bool &r_value)
{
    r_value = g_interface_settings.*F;
}
template <bool ZVInterfaceSettings::*F> void ZVInterfaceSetSettingBool(ZVExecContext &, void *, bool p_value)
{
    g_interface_settings.*F = p_value;
}
template <typename T, T ZVInterfaceSettings::*F>
void ZVInterfaceGetSettingUnsigned(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = uint32_t(g_interface_settings.*F);
}
template <typename T, T ZVInterfaceSettings::*F>
void ZVInterfaceSetSettingUnsigned(ZVExecContext &, void *, uint32_t p_value)
{
    g_interface_settings.*F = T(p_value);
}
template <typename T, T ZVInterfaceSettings::*F>
void ZVInterfaceGetSettingSigned(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = int32_t(g_interface_settings.*F);
}
template <typename T, T ZVInterfaceSettings::*F>
void ZVInterfaceSetSettingSigned(ZVExecContext &, void *, int32_t p_value)
{
    g_interface_settings.*F = T(p_value);
}

// Named colours: the colour and the name it was set by (kZVInterfaceColor...).
void ZVInterfaceGetColor(uint32_t p_which, void *r_native);
void ZVInterfaceSetColor(uint32_t p_which, const void *p_native);
template <uint32_t kWhich> void ZVInterfaceGetNamedColor(ZVExecContext &, void *, void *r_native)
{
    ZVInterfaceGetColor(kWhich, r_native);
}
template <uint32_t kWhich> void ZVInterfaceSetNamedColor(ZVExecContext &, void *, void *p_native)
{
    ZVInterfaceSetColor(kWhich, p_native);
}

// ---- Fixed answers kept for old scripts.
void ZVInterfaceGetEmptyValue(ZVExecContext &, void *, ZVValueRef &r_value);
void ZVInterfaceIgnoreValue(ZVExecContext &, void *, ZVValueRef);
void ZVInterfaceIgnoreString(ZVExecContext &, void *, ZVStringRef);
void ZVInterfaceIgnoreBool(ZVExecContext &, void *, bool);
void ZVInterfaceGetEmptyText(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceGetTrue(ZVExecContext &, void *, bool &r_value);
void ZVInterfaceGetFalse(ZVExecContext &, void *, bool &r_value);
void ZVInterfaceGetBufferMode(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceGetColorMap(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceGetUserModify(ZVExecContext &, void *, bool &r_value);
void ZVInterfaceSetUserModify(ZVExecContext &, void *, bool);

// ---- Settings with a rule.
void ZVInterfaceSetPolySides(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceGetLineSize(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetLineSize(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceSetStartAngle(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceSetArcAngle(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceGetIdleTicks(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetIdleTicks(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceSetGridSize(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceSetSlices(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceSetJpegQuality(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceGetSelectionMode(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetSelectionMode(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetPaintCompression(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetPaintCompression(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetStackFileType(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetStackFileType(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetStackFileVersion(ZVExecContext &, void *, void *r_native);
void ZVInterfaceSetStackFileVersion(ZVExecContext &, void *, void *p_native);
void ZVInterfaceGetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle &r_value);
void ZVInterfaceSetWindowBoundingRect(ZVExecContext &, void *, ZVRectangle p_value);
void ZVInterfaceGetHcImportStat(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetHcImportStat(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetScriptTextFont(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetScriptTextFont(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetIconMenu(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetIconMenu(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetStatusIconMenu(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetStatusIconMenu(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetStatusIconToolTip(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetStatusIconToolTip(ZVExecContext &, void *, ZVStringRef p_value);
void ZVInterfaceGetImageCacheUsage(ZVExecContext &, void *, uint32_t &r_value);

// ---- Forwarding rows.
void ZVInterfaceGetDialogData(ZVExecContext &x_context, void *, ZVValueRef &r_value);
void ZVInterfaceSetDialogData(ZVExecContext &x_context, void *, ZVValueRef p_value);
void ZVInterfaceGetLookAndFeel(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetLookAndFeel(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetDefaultStack(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceSetDefaultStack(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVInterfaceGetTool(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceSetTool(ZVExecContext &x_context, void *, ZVStringRef p_value);
// The tool whose name's first three characters equal the text's (names of two characters or fewer name
// none); false when none.
bool ZVInterfaceFindTool(ZVStringRef p_name, uint32_t &r_tool);
void ZVInterfaceChooseTool(ZVExecContext &x_context, uint32_t p_tool);
void ZVInterfaceGetCursor(ZVExecContext &, void *, uint32_t *&x_value);
void ZVInterfaceSetCursor(ZVExecContext &x_context, void *, uint32_t *p_value);
// The busy frame the cursor shows now (16 to 23).
uint32_t ZVInterfaceGetBusyCursorFrame();
void ZVInterfaceGetDefaultCursor(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetDefaultCursor(ZVExecContext &x_context, void *, uint32_t p_value);
void ZVInterfaceGetRecentCards(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceGetRecentNames(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceGetEditBackground(ZVExecContext &x_context, void *, bool &r_value);
void ZVInterfaceSetEditBackground(ZVExecContext &x_context, void *, bool p_value);
void ZVInterfaceGetDashes(ZVExecContext &, void *, uint32_t &r_count, int32_t *&r_elements);
void ZVInterfaceSetDashes(ZVExecContext &x_context, void *, uint32_t p_count, int32_t *p_elements);
void ZVInterfaceGetBrushPattern(ZVExecContext &, void *, uint32_t *&x_value);
void ZVInterfaceSetBrushPattern(ZVExecContext &x_context, void *, uint32_t *p_value);
void ZVInterfaceGetPenPattern(ZVExecContext &, void *, uint32_t *&x_value);
void ZVInterfaceSetPenPattern(ZVExecContext &x_context, void *, uint32_t *p_value);
void ZVInterfaceGetBrush(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetBrush(ZVExecContext &x_context, void *, uint32_t p_value);
void ZVInterfaceGetEraser(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetEraser(ZVExecContext &x_context, void *, uint32_t p_value);
void ZVInterfaceGetSpray(ZVExecContext &, void *, uint32_t &r_value);
void ZVInterfaceSetSpray(ZVExecContext &x_context, void *, uint32_t p_value);
void ZVInterfaceGetBackdrop(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceSetBackdrop(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVInterfaceGetProcessType(ZVExecContext &x_context, void *, int32_t &r_value);
void ZVInterfaceSetProcessType(ZVExecContext &x_context, void *, int32_t);
void ZVInterfaceGetSystemAppearance(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceGetPixelScale(ZVExecContext &, void *, double &r_value);
void ZVInterfaceSetPixelScale(ZVExecContext &x_context, void *, double p_value);
void ZVInterfaceGetSystemPixelScale(ZVExecContext &, void *, double &r_value);
void ZVInterfaceGetUsePixelScaling(ZVExecContext &, void *, bool &r_value);
void ZVInterfaceSetUsePixelScaling(ZVExecContext &x_context, void *, bool);
void ZVInterfaceSetStatusIcon(ZVExecContext &, void *, uint32_t p_value);
void ZVInterfaceGetScreenPixelScale(ZVExecContext &, void *, double &r_value);
void ZVInterfaceGetScreenPixelScales(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceGetColorDialogColors(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceSetColorDialogColors(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVInterfaceGetScreenMouseLoc(ZVExecContext &, void *, ZVPoint &r_value);
void ZVInterfaceSetScreenMouseLoc(ZVExecContext &, void *, ZVPoint p_value);

// ---- The drag session's globals (acceptDrop, dragAction, allowableDragActions, dragImage and
// dragImageOffset).
extern const ZVExecEnumTypeInfo kZVPasteboardDragActionTypeInfo;
extern const ZVExecSetTypeInfo kZVPasteboardAllowableDragActionsTypeInfo;
void ZVPasteboardGetAcceptDrop(ZVExecContext &, void *, bool &r_value);
void ZVPasteboardSetAcceptDrop(ZVExecContext &, void *, bool p_value);
void ZVPasteboardGetDragAction(ZVExecContext &, void *, int32_t &r_value);
void ZVPasteboardSetDragAction(ZVExecContext &, void *, int32_t p_value);
void ZVPasteboardGetAllowableDragActions(ZVExecContext &, void *, uint32_t &r_value);
void ZVPasteboardSetAllowableDragActions(ZVExecContext &, void *, uint32_t p_value);
void ZVPasteboardGetDragImage(ZVExecContext &, void *, uint32_t &r_value);
void ZVPasteboardSetDragImage(ZVExecContext &, void *, uint32_t p_value);
void ZVPasteboardGetDragImageOffset(ZVExecContext &, void *, ZVPoint *&x_value);
void ZVPasteboardSetDragImageOffset(ZVExecContext &, void *, ZVPoint *p_value);
