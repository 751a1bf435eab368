// Weak stand-ins for the bodies of other subsystems that the function and operator nodes call. The owner of
// a body replaces its stand-in with the real definition. Most fail with a line naming the body; the type
// tests give the answer the engine can compute on its own.
#include "engine/script/functions/function_bodies.h"

#include <cmath>

#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/number.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

#define ZV_WEAK_BODY_0(NAME, RESULT)                                                                         \
    __attribute__((weak)) void NAME(ZVExecContext &x_context, RESULT &)                                      \
    {                                                                                                        \
        ZVFunctionBodyUnavailable(x_context, #NAME);                                                         \
    }
#define ZV_WEAK_BODY_1(NAME, INPUT, RESULT)                                                                  \
    __attribute__((weak)) void NAME(ZVExecContext &x_context, INPUT, RESULT &)                               \
    {                                                                                                        \
        ZVFunctionBodyUnavailable(x_context, #NAME);                                                         \
    }

// The bodies below are the ones the lists do not cover with a plain failure.
#define ZV_SKIP_0(NAME, RESULT)
#define ZV_SKIP_1(NAME, INPUT, RESULT)

#define ZV_NO_ARGUMENT_FAILING(X) ZV_FUNCTION_BODIES_NO_ARGUMENT(X)
ZV_NO_ARGUMENT_FAILING(ZV_WEAK_BODY_0)

// One-input bodies that simply fail.
ZV_WEAK_BODY_1(ZVSecurityEvalZvEncrypt, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalFlushEvents, ZVNameRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVTextEvalFontLanguage, ZVStringRef, ZVNameRef)
ZV_WEAK_BODY_1(ZVTextEvalFontSizes, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalGlobalLoc, ZVPoint, ZVPoint)
ZV_WEAK_BODY_1(ZVEngineEvalHasMemory, uint32_t, bool)
ZV_WEAK_BODY_1(ZVNetworkEvalHostAddress, ZVNameRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVNetworkEvalHostAddressToName, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalLocalLoc, ZVPoint, ZVPoint)
ZV_WEAK_BODY_1(ZVNetworkEvalPeerAddress, ZVNameRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVEngineEvalParam, int32_t, ZVValueRef)
ZV_WEAK_BODY_1(ZVNetworkEvalUrlStatus, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVEngineEvalCommandArgumentAtIndex, uint32_t, ZVStringRef)
ZV_WEAK_BODY_1(ZVTextEvalFontNames, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVMultimediaEvalMciSendString, ZVStringRef, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalMouse, uint32_t, ZVNameRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalTopStackOf, uint32_t, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalControlAtLoc, ZVPoint, ZVStringRef)
ZV_WEAK_BODY_1(ZVInterfaceEvalControlAtScreenLoc, ZVPoint, ZVStringRef)
ZV_WEAK_BODY_1(ZVNetworkEvalThereIsAUrl, ZVStringRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongDragboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongDragboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongRawClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongRawClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongRawDragboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongRawDragboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongFullClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongFullClipboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsAmongFullDragboardKeys, ZVNameRef, bool)
ZV_WEAK_BODY_1(ZVPasteboardEvalIsNotAmongFullDragboardKeys, ZVNameRef, bool)

__attribute__((weak)) void ZVInterfaceEvalScreenRect(ZVExecContext &x_context, bool, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalScreenRect");
}
__attribute__((weak)) void ZVTextEvalFontStyles(ZVExecContext &x_context, ZVStringRef, uint32_t, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVTextEvalFontStyles");
}
__attribute__((weak)) void ZVNetworkEvalHostNameToAddress(ZVExecContext &x_context, ZVStringRef, ZVNameRef,
                                                          ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVNetworkEvalHostNameToAddress");
}
__attribute__((weak)) void ZVNetworkEvalHttpProxyForUrl(ZVExecContext &x_context, ZVStringRef, ZVStringRef,
                                                        ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVNetworkEvalHttpProxyForUrl");
}
__attribute__((weak)) void ZVNetworkEvalHttpProxyForUrlWithPac(ZVExecContext &x_context, ZVStringRef, ZVStringRef,
                                                               ZVStringRef, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVNetworkEvalHttpProxyForUrlWithPac");
}

// ---- Objects.

__attribute__((weak)) void ZVInterfaceEvalExists(ZVExecContext &x_context, ZVChunk *p_object, bool &r_result)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    {
        ZVErrorSuppression t_quiet;
        r_result = p_object != nullptr && p_object->GetObjectOptional(x_context, t_object, t_part, true) &&
                   t_object != nullptr;
    }
    x_context.SetStatus(kZVExecStatusNormal);
}
__attribute__((weak)) void ZVInterfaceEvalThereIsNotAnObject(ZVExecContext &x_context, ZVChunk *p_object,
                                                             bool &r_result)
{
    ZVInterfaceEvalExists(x_context, p_object, r_result);
    r_result = !r_result;
}
__attribute__((weak)) void ZVEngineEvalOwner(ZVExecContext &x_context, ZVObject *, uint32_t, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVEngineEvalOwner");
}
__attribute__((weak)) void ZVInterfaceEvalTextHeightSum(ZVExecContext &x_context, ZVObject *, uint32_t, int32_t &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalTextHeightSum");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedChunkOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                          ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedChunkOf");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedLineOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                         ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedLineOf");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedLocOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                        ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedLocOf");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedTextOf(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                         ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedTextOf");
}
__attribute__((weak)) void ZVInterfaceEvalWithin(ZVExecContext &x_context, ZVObject *, uint32_t, ZVPoint, bool &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalWithin");
}
__attribute__((weak)) void ZVInterfaceEvalIntersect(ZVExecContext &x_context, ZVObject *, uint32_t, ZVObject *,
                                                    uint32_t, bool &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalIntersect");
}
__attribute__((weak)) void ZVInterfaceEvalIntersectWithThreshold(ZVExecContext &x_context, ZVObject *, uint32_t,
                                                                 ZVObject *, uint32_t, ZVStringRef, bool &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalIntersectWithThreshold");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedButton(ZVExecContext &x_context, bool, int32_t, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedButton");
}
__attribute__((weak)) void ZVInterfaceEvalSelectedButtonOf(ZVExecContext &x_context, bool, int32_t, ZVObject *,
                                                           uint32_t, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVInterfaceEvalSelectedButtonOf");
}
__attribute__((weak)) void ZVTextEvalMeasureText(ZVExecContext &x_context, ZVObject *, uint32_t, ZVStringRef,
                                                 ZVStringRef, bool, ZVStringRef &)
{
    ZVFunctionBodyUnavailable(x_context, "ZVTextEvalMeasureText");
}

// ---- What the engine answers without the owning subsystem.

__attribute__((weak)) void ZVGraphicsEvalIsAColor(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVColor t_color;
    x_context.TryConvertToColor(p_value, r_result, t_color);
}
__attribute__((weak)) void ZVGraphicsEvalIsNotAColor(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVGraphicsEvalIsAColor(x_context, p_value, r_result);
    r_result = !r_result;
}
__attribute__((weak)) void ZVGraphicsEvalIsAPoint(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVPoint t_point;
    x_context.TryConvertToPoint(p_value, r_result, t_point);
}
__attribute__((weak)) void ZVGraphicsEvalIsNotAPoint(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVGraphicsEvalIsAPoint(x_context, p_value, r_result);
    r_result = !r_result;
}
__attribute__((weak)) void ZVGraphicsEvalIsARectangle(ZVExecContext &x_context, ZVValueRef p_value, bool &r_result)
{
    ZVRectangle t_rectangle;
    x_context.TryConvertToRectangle(p_value, r_result, t_rectangle);
}
__attribute__((weak)) void ZVGraphicsEvalIsNotARectangle(ZVExecContext &x_context, ZVValueRef p_value,
                                                         bool &r_result)
{
    ZVGraphicsEvalIsARectangle(x_context, p_value, r_result);
    r_result = !r_result;
}
__attribute__((weak)) void ZVGraphicsEvalIsWithin(ZVExecContext &, ZVPoint p_point, ZVRectangle p_rectangle,
                                                  bool &r_result)
{
    r_result = p_rectangle.x <= p_point.x && p_point.x < p_rectangle.x + int32_t(p_rectangle.width) &&
               p_rectangle.y <= p_point.y && p_point.y < p_rectangle.y + int32_t(p_rectangle.height);
}
__attribute__((weak)) void ZVGraphicsEvalIsNotWithin(ZVExecContext &x_context, ZVPoint p_point,
                                                     ZVRectangle p_rectangle, bool &r_result)
{
    ZVGraphicsEvalIsWithin(x_context, p_point, p_rectangle, r_result);
    r_result = !r_result;
}

// The strict type tests look at the value's own type, never at its text.
static bool IsIntegralNumber(ZVValueRef p_value)
{
    return ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber && ZVNumberIsInteger(ZVNumberRef(p_value));
}
#define ZV_STRICT_TEST(NAME, NOT_NAME, TEST)                                                                 \
    __attribute__((weak)) void NAME(ZVExecContext &, ZVValueRef p_value, bool &r_result) { r_result = (TEST); } \
    __attribute__((weak)) void NOT_NAME(ZVExecContext &, ZVValueRef p_value, bool &r_result)                 \
    {                                                                                                        \
        r_result = !(TEST);                                                                                  \
    }
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyNothing, ZVEngineEvalIsNotStrictlyNothing,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNull)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyABoolean, ZVEngineEvalIsNotStrictlyABoolean,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeBoolean)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAnInteger, ZVEngineEvalIsNotStrictlyAnInteger, IsIntegralNumber(p_value))
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAReal, ZVEngineEvalIsNotStrictlyAReal,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeNumber && !IsIntegralNumber(p_value))
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAString, ZVEngineEvalIsNotStrictlyAString,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeString ||
                   ZVValueGetTypeCode(p_value) == kZVValueTypeCodeName)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyABinaryString, ZVEngineEvalIsNotStrictlyABinaryString,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeData)
ZV_STRICT_TEST(ZVEngineEvalIsStrictlyAnArray, ZVEngineEvalIsNotStrictlyAnArray,
               ZVValueGetTypeCode(p_value) == kZVValueTypeCodeArray)
#undef ZV_STRICT_TEST
