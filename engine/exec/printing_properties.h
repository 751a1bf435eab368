// The print settings as global properties: the fields and operations of the current printer (the system
// printer, or the PDF printer of an open PDF job); the page number is empty outside an open job.
#pragma once

#include <cstdint>

#include "engine/script/property_type.h"
#include "foundation/value.h"

// Declares the type descriptions and the accessors through which scripts read and change the print
// settings. Every accessor takes the execution context and an untyped pointer, left unnamed
// throughout, ahead of its value. Getters hand their result back through the last parameter, and
// setters take the new value in the same place. All of them return void, so none reports a failure
// by its return value. The available printers, printer features, print rectangle, paper rectangle
// and page number have a getter only, so they cannot be set through these functions.
class ZVExecContext;

// A page range or output text that does not parse.
constexpr uint32_t kZVExecErrorPrintingBadValue = 438;

extern const ZVExecSetTypeInfo kZVPrintingPrinterFeaturesTypeInfo;
// Orientation and duplex travel as int32_t, so the signatures by themselves do not limit a value
// to the members of the enum.
extern const ZVExecEnumTypeInfo kZVPrintingOrientationTypeInfo;
extern const ZVExecEnumTypeInfo kZVPrintingDuplexTypeInfo;
// Values of the two custom types cross the accessors as void pointers, which the compiler cannot
// check: the caller has to pass storage that matches the property's own native type.
extern const ZVExecCustomTypeInfo kZVPrintingOutputTypeInfo;
extern const ZVExecCustomTypeInfo kZVPrintingPageRangeTypeInfo;

void ZVPrintingGetAvailablePrinters(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVPrintingGetPrinterFeatures(ZVExecContext &, void *, uint32_t &r_value);
void ZVPrintingGetOutput(ZVExecContext &, void *, void *r_native);
void ZVPrintingSetOutput(ZVExecContext &, void *, void *p_native);
void ZVPrintingGetPrintRect(ZVExecContext &, void *, ZVRectangle &r_value);
void ZVPrintingGetPrinterSettings(ZVExecContext &, void *, ZVDataRef &r_value);
void ZVPrintingSetPrinterSettings(ZVExecContext &x_context, void *, ZVDataRef p_value);
void ZVPrintingGetPrinterName(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVPrintingSetPrinterName(ZVExecContext &x_context, void *, ZVStringRef p_value);
void ZVPrintingGetOrientation(ZVExecContext &, void *, int32_t &r_value);
void ZVPrintingSetOrientation(ZVExecContext &, void *, int32_t p_value);
void ZVPrintingGetRanges(ZVExecContext &, void *, void *r_native);
void ZVPrintingSetRanges(ZVExecContext &, void *, void *p_native);
void ZVPrintingGetPaperSize(ZVExecContext &, void *, ZVPoint32 &r_value);
void ZVPrintingSetPaperSize(ZVExecContext &, void *, ZVPoint32 p_value);
void ZVPrintingGetPaperScale(ZVExecContext &, void *, double &r_value);
void ZVPrintingSetPaperScale(ZVExecContext &, void *, double p_value);
void ZVPrintingGetPaperRect(ZVExecContext &, void *, ZVRectangle32 &r_value);
void ZVPrintingGetTitle(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVPrintingSetTitle(ZVExecContext &, void *, ZVStringRef p_value);
void ZVPrintingGetCopies(ZVExecContext &, void *, uint32_t &r_value);
void ZVPrintingSetCopies(ZVExecContext &, void *, uint32_t p_value);
void ZVPrintingGetDuplex(ZVExecContext &, void *, int32_t &r_value);
void ZVPrintingSetDuplex(ZVExecContext &, void *, int32_t p_value);
void ZVPrintingGetCollate(ZVExecContext &, void *, bool &r_value);
void ZVPrintingSetCollate(ZVExecContext &, void *, bool p_value);
void ZVPrintingGetColors(ZVExecContext &, void *, bool &r_value);
void ZVPrintingSetColors(ZVExecContext &, void *, bool p_value);
// Takes a reference to a pointer instead of a number, so that the getter can say there is no page
// number; a plain uint32_t would have to give up one of its values for that.
void ZVPrintingGetPageNumber(ZVExecContext &, void *, uint32_t *&x_value);
void ZVPrintingGetCardBorders(ZVExecContext &, void *, bool &r_value);
void ZVPrintingSetCardBorders(ZVExecContext &, void *, bool p_value);
void ZVPrintingGetGutters(ZVExecContext &, void *, ZVPoint32 &r_value);
void ZVPrintingSetGutters(ZVExecContext &, void *, ZVPoint32 p_value);
// An array parameter is really a pointer, so the 4 is not enforced: the caller has to provide room
// for four values.
void ZVPrintingGetMargins(ZVExecContext &, void *, int32_t r_values[4]);
void ZVPrintingSetMargins(ZVExecContext &, void *, const int32_t p_values[4]);
void ZVPrintingGetRowsFirst(ZVExecContext &, void *, bool &r_value);
void ZVPrintingSetRowsFirst(ZVExecContext &, void *, bool p_value);
void ZVPrintingGetScale(ZVExecContext &, void *, double &r_value);
void ZVPrintingSetScale(ZVExecContext &, void *, double p_value);
void ZVPrintingGetRotated(ZVExecContext &, void *, bool &r_value);
void ZVPrintingSetRotated(ZVExecContext &, void *, bool p_value);
void ZVPrintingGetCommand(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVPrintingSetCommand(ZVExecContext &, void *, ZVStringRef p_value);
void ZVPrintingGetFontTable(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVPrintingSetFontTable(ZVExecContext &, void *, ZVStringRef p_value);
