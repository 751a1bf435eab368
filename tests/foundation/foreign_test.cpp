/*
 * Tests how C data and the library's own values turn into each other, through type descriptors and
 * their callbacks. Tables list the primitive types with their sizes, ranges, import results and
 * descriptions, and each test walks its table, mostly calling the descriptor directly. Later tests
 * build on this with aggregates, whose fields are primitives, and with proper lists converted to
 * and from C arrays. libffi serves as an outside check of structure sizes and makes a real call. A
 * test that provokes an error must catch it, since the fixture's TearDown fails on one left
 * pending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <ffi.h>

#include "foundation/array.h"
#include "foundation/error.h"
#include "foundation/foreign_private.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "tests/foundation/made_values.h"
#include "tests/foundation/value_text.h"

namespace
{
// The pending error, caught; null when none.
ZVErrorRef CatchError()
{
    // The caller owns what comes back and releases it, through ZVAutoRelease or by hand.
    ZVErrorRef t_error = nullptr;
    ZVErrorCatch(t_error);
    return t_error;
}

// Gives null when the error's info has no such key. Callers do not release the result, so it must
// not be used after the error has gone.
ZVValueRef InfoOf(ZVErrorRef p_error, const char *p_key)
{
    ZVValueRef t_value = nullptr;
    if (!ZVArrayFetchValue(ZVErrorGetInfo(p_error), false, ZVNAME(p_key), t_value))
        return nullptr;
    return t_value;
}

const ZVForeignTypeDescriptor *Descriptor(ZVTypeInfoRef p_type)
{
    return ZVForeignTypeInfoGetDescriptor(p_type);
}

class ForeignTest : public ::testing::Test
{
  protected:
    // The tests read the primitive types directly, as the interpreter does once a module is read.
    static void SetUpTestSuite() { ASSERT_TRUE(ZVForeignPrimitivesEnsure()); }
    // An error left pending would leak into the next test, so it is reported here against the test
    // that caused it. The message is read only when the check fails, so ZVErrorPeek is not asked
    // for an error when there is none.
    void TearDown() override { EXPECT_FALSE(ZVErrorIsPending()) << Text(ZVErrorGetMessage(ZVErrorPeek())); }
};

// ---- The primitive table

// The rows are registered when first needed: asked for by name before anything else (in any case, as named
// types match), a row's type is found bound and is the one its accessor gives. No fixture: nothing made
// them beforehand.
TEST(ForeignPrimitivesTest, AskedForByNameFirstTheyAreFoundBound)
{
    ZVAutoRelease<ZVTypeInfoRef> t_named;
    // The capitals differ from the table's "__builtin__.sint32" on purpose, to show that the
    // lookup ignores case.
    ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME("__BUILTIN__.SInt32"), t_named.Out()));
    ASSERT_TRUE(ZVNamedTypeInfoIsBound(t_named));
    EXPECT_EQ(ZVForeignTypeInfoGetDescriptor(t_named)->size, 4u);
    // Both must be the very same object, since types are compared by pointer throughout these
    // tests.
    EXPECT_EQ(t_named.Get(), ZVForeignSInt32TypeInfo());
    EXPECT_EQ(kZVDoubleTypeInfo, ZVForeignDoubleTypeInfo());
    EXPECT_NE(kZVDoubleTypeInfo, nullptr);
}


// One expected row of the primitive table: how to reach the type, the name it is registered under,
// its size in bytes, its C layout and the kind of value it bridges to.
struct PrimitiveCase
{
    // A function and not the type itself: the table exists before SetUpTestSuite has registered
    // the types, so each test asks for the type when it runs.
    ZVTypeInfoRef (*accessor)();
    const char *name;
    uint32_t size;
    ZVForeignPrimitiveType layout;
    // 'b' boolean, 'n' number, '-' none.
    char bridge;
};

// Several names share one layout and stay distinct types: uintsize, uintptr, naturaluint, culong
// and culonglong are all eight-byte unsigned integers. The sizes are those of a 64-bit host whose
// long has eight bytes, and cchar is expected to be signed.
const PrimitiveCase kPrimitiveCases[] = {
    {ZVForeignBoolTypeInfo, "__builtin__.bool", 1, kZVForeignPrimitiveTypeBool, 'b'},
    {ZVForeignUInt8TypeInfo, "__builtin__.uint8", 1, kZVForeignPrimitiveTypeUInt8, 'n'},
    {ZVForeignSInt8TypeInfo, "__builtin__.sint8", 1, kZVForeignPrimitiveTypeSInt8, 'n'},
    {ZVForeignUInt16TypeInfo, "__builtin__.uint16", 2, kZVForeignPrimitiveTypeUInt16, 'n'},
    {ZVForeignSInt16TypeInfo, "__builtin__.sint16", 2, kZVForeignPrimitiveTypeSInt16, 'n'},
    {ZVForeignUInt32TypeInfo, "__builtin__.uint32", 4, kZVForeignPrimitiveTypeUInt32, 'n'},
    {ZVForeignSInt32TypeInfo, "__builtin__.sint32", 4, kZVForeignPrimitiveTypeSInt32, 'n'},
    {ZVForeignUInt64TypeInfo, "__builtin__.uint64", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignSInt64TypeInfo, "__builtin__.sint64", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignFloatTypeInfo, "__builtin__.float", 4, kZVForeignPrimitiveTypeFloat, 'n'},
    {ZVForeignDoubleTypeInfo, "__builtin__.double", 8, kZVForeignPrimitiveTypeDouble, 'n'},
    {ZVForeignPointerTypeInfo, "__builtin__.pointer", 8, kZVForeignPrimitiveTypePointer, '-'},
    {ZVForeignUIntSizeTypeInfo, "__builtin__.uintsize", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignSIntSizeTypeInfo, "__builtin__.sintsize", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignUIntPtrTypeInfo, "__builtin__.uintptr", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignSIntPtrTypeInfo, "__builtin__.sintptr", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignNaturalUIntTypeInfo, "__builtin__.naturaluint", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignNaturalSIntTypeInfo, "__builtin__.naturalsint", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignNaturalFloatTypeInfo, "__builtin__.naturalfloat", 8, kZVForeignPrimitiveTypeDouble, 'n'},
    {ZVForeignCBoolTypeInfo, "__builtin__.cbool", 1, kZVForeignPrimitiveTypeBool, 'b'},
    {ZVForeignCCharTypeInfo, "__builtin__.cchar", 1, kZVForeignPrimitiveTypeSInt8, 'n'},
    {ZVForeignCUCharTypeInfo, "__builtin__.cuchar", 1, kZVForeignPrimitiveTypeUInt8, 'n'},
    {ZVForeignCSCharTypeInfo, "__builtin__.cschar", 1, kZVForeignPrimitiveTypeSInt8, 'n'},
    {ZVForeignCUShortTypeInfo, "__builtin__.cushort", 2, kZVForeignPrimitiveTypeUInt16, 'n'},
    {ZVForeignCSShortTypeInfo, "__builtin__.csshort", 2, kZVForeignPrimitiveTypeSInt16, 'n'},
    {ZVForeignCUIntTypeInfo, "__builtin__.cuint", 4, kZVForeignPrimitiveTypeUInt32, 'n'},
    {ZVForeignCSIntTypeInfo, "__builtin__.csint", 4, kZVForeignPrimitiveTypeSInt32, 'n'},
    {ZVForeignCULongTypeInfo, "__builtin__.culong", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignCSLongTypeInfo, "__builtin__.cslong", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignCULongLongTypeInfo, "__builtin__.culonglong", 8, kZVForeignPrimitiveTypeUInt64, 'n'},
    {ZVForeignCSLongLongTypeInfo, "__builtin__.cslonglong", 8, kZVForeignPrimitiveTypeSInt64, 'n'},
    {ZVForeignUIntTypeInfo, "__builtin__.uint", 4, kZVForeignPrimitiveTypeUInt32, 'n'},
    {ZVForeignSIntTypeInfo, "__builtin__.sint", 4, kZVForeignPrimitiveTypeSInt32, 'n'},
};

TEST_F(ForeignTest, EveryPrimitiveIsRegisteredUnderItsNameWithTheHostLayout)
{
    // Catches a row dropped from the table, which the loop below would otherwise pass over in
    // silence.
    EXPECT_EQ(sizeof(kPrimitiveCases) / sizeof(kPrimitiveCases[0]), 33u);
    for (const PrimitiveCase &t_case : kPrimitiveCases)
    {
        SCOPED_TRACE(t_case.name);
        ZVTypeInfoRef t_type = t_case.accessor();
        ASSERT_NE(t_type, nullptr);
        ZVAutoRelease<ZVTypeInfoRef> t_named;
        ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME(t_case.name), t_named.Out()));
        // Making a named type again must give back the registered object, not an equal copy.
        EXPECT_EQ(t_named.Get(), t_type);
        // The accessor gives a named type that is bound to the foreign type. The descriptor and
        // layout calls below take the named type as it is.
        ASSERT_TRUE(ZVTypeInfoIsForeign(ZVNamedTypeInfoGetBoundTypeInfo(t_type)));

        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        EXPECT_EQ(t_descriptor->size, t_case.size);
        ASSERT_EQ(t_descriptor->layout_count, 1u);
        EXPECT_EQ(t_descriptor->layout[0], t_case.layout);
        // libffi's own record for the type must give the same size as the descriptor, or a call
        // would pass or return the wrong number of bytes.
        EXPECT_EQ(ZVForeignTypeInfoGetLayoutType(t_type)->size, t_case.size);
        EXPECT_EQ(t_descriptor->base_type, kZVNullTypeInfo);
        ZVTypeInfoRef t_bridge = t_case.bridge == 'b'   ? kZVBooleanTypeInfo
                                 : t_case.bridge == 'n' ? kZVNumberTypeInfo
                                                        : kZVNullTypeInfo;
        EXPECT_EQ(t_descriptor->bridge_type, t_bridge);
        // Import and export callbacks exist exactly when there is a bridge type, so code that
        // meets a pointer must check before calling them.
        EXPECT_EQ(t_descriptor->import_value != nullptr, t_case.bridge != '-');
        EXPECT_EQ(t_descriptor->export_value != nullptr, t_case.bridge != '-');
    }
}

// ---- Export (bridge value to C data)

struct ExportCase
{
    // Each row offers one number to one type; when it is refused, the stored value is not looked
    // at.
    ZVTypeInfoRef (*accessor)();
    double input;
    bool accepted;
    // The stored value read back as a double, when accepted.
    double stored;
};

// 2 to the power 53. Up to this size every integer has an exact double; the next one, 2^53 + 1,
// has none, so the tables step by 2 to get beyond it.
constexpr double kTwo53 = 9007199254740992.0;

// The range is tested before the fraction is cut off: 255.5 is refused for uint8 although it would
// cut to 255, and -0.5 is refused there but becomes 0 in sint8. Fractions are cut towards zero, so
// -12.75 gives -12. NaN and infinity fit no integer type, while a float takes 1e300 and stores
// infinity.
const ExportCase kExportCases[] = {
    {ZVForeignUInt8TypeInfo, 255, true, 255},
    {ZVForeignUInt8TypeInfo, 255.5, false, 0},
    {ZVForeignUInt8TypeInfo, 256, false, 0},
    {ZVForeignUInt8TypeInfo, -0.5, false, 0},
    {ZVForeignUInt8TypeInfo, 7.9, true, 7},
    {ZVForeignSInt8TypeInfo, -0.5, true, 0},
    {ZVForeignSInt8TypeInfo, -128, true, -128},
    {ZVForeignSInt8TypeInfo, -129, false, 0},
    {ZVForeignSInt8TypeInfo, 127, true, 127},
    {ZVForeignSInt8TypeInfo, 128, false, 0},
    {ZVForeignUInt16TypeInfo, 65535, true, 65535},
    {ZVForeignUInt16TypeInfo, 65536, false, 0},
    {ZVForeignSInt16TypeInfo, -32768, true, -32768},
    {ZVForeignSInt16TypeInfo, 32768, false, 0},
    {ZVForeignUInt32TypeInfo, 4294967295.0, true, 4294967295.0},
    {ZVForeignUInt32TypeInfo, 4294967296.0, false, 0},
    {ZVForeignUInt32TypeInfo, -1, false, 0},
    {ZVForeignSInt32TypeInfo, -2147483648.0, true, -2147483648.0},
    {ZVForeignSInt32TypeInfo, 2147483648.0, false, 0},
    {ZVForeignSInt32TypeInfo, -12.75, true, -12},
    {ZVForeignSInt64TypeInfo, kTwo53, true, kTwo53},
    {ZVForeignSInt64TypeInfo, kTwo53 + 2, false, 0},
    {ZVForeignSInt64TypeInfo, -kTwo53, true, -kTwo53},
    {ZVForeignSInt64TypeInfo, -kTwo53 - 2, false, 0},
    {ZVForeignUInt64TypeInfo, kTwo53, true, kTwo53},
    {ZVForeignUInt64TypeInfo, -1, false, 0},
    {ZVForeignCSLongTypeInfo, -5e12, true, -5e12},
    {ZVForeignUIntSizeTypeInfo, 3e15, true, 3e15},
    {ZVForeignCUCharTypeInfo, 300, false, 0},
    {ZVForeignCSShortTypeInfo, -40000, false, 0},
    {ZVForeignSIntTypeInfo, NAN, false, 0},
    {ZVForeignUInt64TypeInfo, INFINITY, false, 0},
    {ZVForeignFloatTypeInfo, 1.5, true, 1.5},
    {ZVForeignFloatTypeInfo, 1e300, true, INFINITY},
    {ZVForeignDoubleTypeInfo, -2.25, true, -2.25},
    {ZVForeignNaturalFloatTypeInfo, 0.1, true, 0.1},
};

// Reads the stored bytes by layout and widens them to double. The 64-bit values accepted above
// stay within 2^53, so nothing is lost in that step. Layouts not listed are read as double, so a
// boolean or pointer type must not be passed in.
double ReadBack(const ZVForeignTypeDescriptor *p_descriptor, const void *p_contents)
{
    switch (p_descriptor->layout[0])
    {
    case kZVForeignPrimitiveTypeUInt8:
        return *static_cast<const uint8_t *>(p_contents);
    case kZVForeignPrimitiveTypeSInt8:
        return *static_cast<const int8_t *>(p_contents);
    case kZVForeignPrimitiveTypeUInt16:
        return *static_cast<const uint16_t *>(p_contents);
    case kZVForeignPrimitiveTypeSInt16:
        return *static_cast<const int16_t *>(p_contents);
    case kZVForeignPrimitiveTypeUInt32:
        return *static_cast<const uint32_t *>(p_contents);
    case kZVForeignPrimitiveTypeSInt32:
        return *static_cast<const int32_t *>(p_contents);
    case kZVForeignPrimitiveTypeUInt64:
        return double(*static_cast<const uint64_t *>(p_contents));
    case kZVForeignPrimitiveTypeSInt64:
        return double(*static_cast<const int64_t *>(p_contents));
    case kZVForeignPrimitiveTypeFloat:
        return *static_cast<const float *>(p_contents);
    default:
        return *static_cast<const double *>(p_contents);
    }
}

TEST_F(ForeignTest, NumbersExportWithinEachTypesRangeAndOverflowIsRefusedWithoutWriting)
{
    for (const ExportCase &t_case : kExportCases)
    {
        ZVTypeInfoRef t_type = t_case.accessor();
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        SCOPED_TRACE(Description(t_type) + " <- " + std::to_string(t_case.input));
        ZVAutoRelease<ZVNumberRef> t_number(Real(t_case.input));

        // Eight bytes, aligned for the widest primitive. The 0xA5 filling makes a stray write
        // visible.
        alignas(8) byte_t t_storage[8];
        memset(t_storage, 0xA5, sizeof(t_storage));
        // The false leaves the number with the caller, where t_number releases it. Passing true
        // would consume it on success.
        bool t_accepted = t_descriptor->export_value(t_descriptor, t_number, false, t_storage);
        ASSERT_EQ(t_accepted, t_case.accepted);
        if (t_accepted)
        {
            EXPECT_EQ(ReadBack(t_descriptor, t_storage), t_case.stored);
            EXPECT_FALSE(ZVErrorIsPending());
            continue;
        }
        // All eight bytes must be untouched, so the range has to be decided before anything is
        // stored.
        for (byte_t t_byte : t_storage)
            EXPECT_EQ(t_byte, 0xA5);
        ZVAutoRelease<ZVErrorRef> t_error(CatchError());
        ASSERT_NE(t_error.Get(), nullptr);
        EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignExportErrorTypeInfo);
        // The error carries the type object itself, so it is compared by pointer and not by name.
        EXPECT_EQ(InfoOf(t_error, "type"), static_cast<ZVValueRef>(t_type));
        EXPECT_EQ(Text(ZVErrorGetMessage(t_error)),
                  "error exporting foreign '" + Description(t_type) + "' value: numeric overflow");
    }
}

// The range of each integer layout, the 64-bit ones bounded by the exact doubles.
void IntegerRange(ZVForeignPrimitiveType p_layout, double &r_min, double &r_max)
{
    // The last branch serves sint64 and would also take a real, boolean or pointer layout, so the
    // caller has to sort those out first.
    switch (p_layout)
    {
    case kZVForeignPrimitiveTypeUInt8:
        r_min = 0, r_max = 255;
        return;
    case kZVForeignPrimitiveTypeSInt8:
        r_min = -128, r_max = 127;
        return;
    case kZVForeignPrimitiveTypeUInt16:
        r_min = 0, r_max = 65535;
        return;
    case kZVForeignPrimitiveTypeSInt16:
        r_min = -32768, r_max = 32767;
        return;
    case kZVForeignPrimitiveTypeUInt32:
        r_min = 0, r_max = 4294967295.0;
        return;
    case kZVForeignPrimitiveTypeSInt32:
        r_min = -2147483648.0, r_max = 2147483647.0;
        return;
    case kZVForeignPrimitiveTypeUInt64:
        // Stops at 2^53 and not at the type's own maximum, because a number that comes in as a
        // double is exact only up to there.
        r_min = 0, r_max = kTwo53;
        return;
    default:
        r_min = -kTwo53, r_max = kTwo53;
        return;
    }
}

TEST_F(ForeignTest, EveryBridgedPrimitiveRoundTripsItsRangeEndsAndRefusesWhatLiesBeyond)
{
    for (const PrimitiveCase &t_case : kPrimitiveCases)
    {
        // Booleans and pointers are skipped; the test deals in numbers, and IntegerRange has no
        // answer for them.
        if (t_case.bridge != 'n')
            continue;
        SCOPED_TRACE(t_case.name);
        ZVTypeInfoRef t_type = t_case.accessor();
        bool t_real = t_case.layout == kZVForeignPrimitiveTypeFloat || t_case.layout == kZVForeignPrimitiveTypeDouble;
        // Real types have no range end to try, so they use two values that both float and double
        // hold exactly.
        double t_min = -0.5, t_max = 0.5;
        if (!t_real)
            IntegerRange(t_case.layout, t_min, t_max);

        for (double t_end : {t_min, t_max})
        {
            ZVAutoRelease<ZVNumberRef> t_number(Real(t_end));
            ZVAutoRelease<ZVForeignValueRef> t_value;
            // Exporting makes a boxed foreign value, and importing from its contents must give
            // back the same number, so both directions are checked against each other.
            ASSERT_TRUE(ZVForeignValueExport(t_type, t_number, t_value.Out()));
            const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
            ZVValueRef t_back = nullptr;
            ASSERT_TRUE(
                t_descriptor->import_value(t_descriptor, ZVForeignValueGetContentsPtr(t_value), false, t_back));
            EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(t_back)), t_end);
            // Import hands over a new reference, which is released here because no ZVAutoRelease
            // holds it.
            ZVValueRelease(t_back);
        }
        // Reals refuse nothing for size, as the 1e300 row above shows, so there is no value beyond
        // the end to try.
        if (t_real)
            continue;

        // The nearest doubles beyond each end (2^53 + 2 for the 64-bit types).
        double t_step = t_max == kTwo53 ? 2 : 1;
        // For sint32 these are -2147483649 and 2147483648; for uint64 they are -2 and 2^53 + 2.
        for (double t_beyond : {t_min - t_step, t_max + t_step})
        {
            ZVAutoRelease<ZVNumberRef> t_number(Real(t_beyond));
            ZVForeignValueRef t_value = nullptr;
            EXPECT_FALSE(ZVForeignValueExport(t_type, t_number, t_value));
            ZVAutoRelease<ZVErrorRef> t_error(CatchError());
            ASSERT_NE(t_error.Get(), nullptr);
            EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignExportErrorTypeInfo);
        }

        // Text is no number, whatever it reads.
        ZVForeignValueRef t_value = nullptr;
        EXPECT_FALSE(ZVForeignValueExport(t_type, ZVSTR("1"), t_value));
        // The error must be caught within the loop, so that the next row starts with none pending.
        ZVValueRelease(CatchError());
    }
}

TEST_F(ForeignTest, BooleansExportAsOneOrZeroAndNonNumbersAreRefused)
{
    for (ZVTypeInfoRef t_type : {kZVBoolTypeInfo, kZVCBoolTypeInfo})
    {
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        // Starts as neither 0 nor 1, so the first check shows that the byte was really written.
        byte_t t_byte = 7;
        ASSERT_TRUE(t_descriptor->export_value(t_descriptor, kZVTrue, false, &t_byte));
        EXPECT_EQ(t_byte, 1);
        ASSERT_TRUE(t_descriptor->export_value(t_descriptor, kZVFalse, false, &t_byte));
        EXPECT_EQ(t_byte, 0);
    }

    // A string is no number: reading it as one would read the wrong record.
    ZVForeignValueRef t_value = nullptr;
    // This refusal reports a type mismatch, where a number out of range reports numeric overflow.
    // Both come as the same kind of export error, so only the message tells them apart.
    EXPECT_FALSE(ZVForeignValueExport(kZVSInt32TypeInfo, ZVSTR("12"), t_value));
    ZVAutoRelease<ZVErrorRef> t_error(CatchError());
    ASSERT_NE(t_error.Get(), nullptr);
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignExportErrorTypeInfo);
    EXPECT_EQ(Text(ZVErrorGetMessage(t_error)), "error exporting foreign '<type: __builtin__.sint32>' value: type mismatch");

    // The pointer type has no bridge, so nothing exports to it, and no error is made.
    EXPECT_FALSE(ZVForeignValueExport(kZVPointerTypeInfo, kZVNull, t_value));
    EXPECT_FALSE(ZVErrorIsPending());
}

TEST_F(ForeignTest, ExportWithReleaseConsumesTheValueOnlyOnSuccess)
{
    const ZVForeignTypeDescriptor *t_descriptor = Descriptor(kZVUInt8TypeInfo);
    ZVNumberRef t_good = Real(3);
    ZVNumberRef t_bad = Real(300);
    // A second reference keeps the number alive after the export has consumed one, so that its
    // count can still be read.
    ZVValueRetain(t_good);
    uint8_t t_byte = 0;
    ASSERT_TRUE(t_descriptor->export_value(t_descriptor, t_good, true, &t_byte));
    // Two references before the call and one after it: success used up exactly one.
    EXPECT_EQ(ZVValueGetRetainCount(t_good), 1u);
    ASSERT_FALSE(t_descriptor->export_value(t_descriptor, t_bad, true, &t_byte));
    // 300 does not fit in uint8. After the failure the caller still owns its reference and has to
    // release it, as is done below.
    EXPECT_EQ(ZVValueGetRetainCount(t_bad), 1u);
    ZVValueRelease(CatchError());
    ZVValueRelease(t_good);
    ZVValueRelease(t_bad);
}

// ---- Import (C data to bridge value)

struct ImportCase
{
    // Each row holds raw C data and the number it should become. The last field is not read for
    // rows that expect an error.
    ZVTypeInfoRef (*accessor)();
    // The C data, as raw bits of the type's size.
    uint64_t bits;
    // 'i' integer number, 'r' real number, 'e' the import error.
    char kind;
    double number;
};

// Copies the pattern with memcpy, since reading a double through an integer pointer would break
// C++'s aliasing rules.
uint64_t Bits(double p_value)
{
    uint64_t t_bits;
    memcpy(&t_bits, &p_value, sizeof(t_bits));
    return t_bits;
}

// The pattern lands in the low 32 bits, which are the first four bytes in memory on a
// little-endian host, where the import of a float reads them.
uint64_t Bits(float p_value)
{
    uint32_t t_bits;
    memcpy(&t_bits, &p_value, sizeof(t_bits));
    return t_bits;
}

// Values up to 2147483647 come in as integers and larger ones as reals, so a uint32 can give
// either. Whole numbers beyond 2^53 in size are refused: an int64 can hold 2^53 + 1, but the
// double made from it would be a different number. Narrow types read their own bits only, so 0xFD
// in sint8 is -3.
const ImportCase kImportCases[] = {
    {ZVForeignUInt8TypeInfo, 200, 'i', 200},
    {ZVForeignSInt8TypeInfo, 0xFD, 'i', -3},
    {ZVForeignCCharTypeInfo, 0x80, 'i', -128},
    {ZVForeignUInt16TypeInfo, 0xFFFF, 'i', 65535},
    {ZVForeignSInt16TypeInfo, 0x8000, 'i', -32768},
    {ZVForeignSInt32TypeInfo, 0xFFFFFFFF, 'i', -1},
    {ZVForeignUInt32TypeInfo, 2147483647, 'i', 2147483647},
    {ZVForeignUInt32TypeInfo, 4000000000u, 'r', 4000000000.0},
    {ZVForeignSInt64TypeInfo, uint64_t(int64_t(-5)), 'i', -5},
    {ZVForeignSInt64TypeInfo, uint64_t(int64_t(1) << 40), 'r', 1099511627776.0},
    {ZVForeignSInt64TypeInfo, uint64_t(-int64_t(kTwo53)), 'r', -kTwo53},
    {ZVForeignSInt64TypeInfo, uint64_t(-int64_t(kTwo53) - 1), 'e', 0},
    {ZVForeignCSLongLongTypeInfo, uint64_t(int64_t(kTwo53) + 1), 'e', 0},
    {ZVForeignUInt64TypeInfo, 4294967295u, 'r', 4294967295.0},
    {ZVForeignUInt64TypeInfo, uint64_t(kTwo53), 'r', kTwo53},
    {ZVForeignUInt64TypeInfo, uint64_t(kTwo53) + 1, 'e', 0},
    {ZVForeignCULongTypeInfo, ~uint64_t(0), 'e', 0},
    {ZVForeignFloatTypeInfo, Bits(0.5f), 'r', 0.5},
    {ZVForeignDoubleTypeInfo, Bits(-1e100), 'r', -1e100},
};

TEST_F(ForeignTest, CDataImportsAsNumbersAndWideIntegersBeyondDoublesAreRefused)
{
    for (const ImportCase &t_case : kImportCases)
    {
        ZVTypeInfoRef t_type = t_case.accessor();
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        SCOPED_TRACE(Description(t_type) + " bits " + std::to_string(t_case.bits));
        // One eight-byte cell serves every width: the callback is given its start and reads as
        // many bytes as its type has. This relies on a little-endian host, where the low bytes
        // come first.
        uint64_t t_storage = t_case.bits;
        ZVValueRef t_value = nullptr;
        bool t_imported = t_descriptor->import_value(t_descriptor, &t_storage, false, t_value);
        if (t_case.kind == 'e')
        {
            ASSERT_FALSE(t_imported);
            ZVAutoRelease<ZVErrorRef> t_error(CatchError());
            ASSERT_NE(t_error.Get(), nullptr);
            EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignImportErrorTypeInfo);
            EXPECT_EQ(Text(ZVErrorGetMessage(t_error)),
                      "error importing foreign '" + Description(t_type) + "' value: numeric overflow");
            continue;
        }
        ASSERT_TRUE(t_imported);
        // Takes over the imported reference, so it is released even if a check below ends the test
        // early.
        ZVAutoRelease<ZVValueRef> t_owner(t_value);
        ASSERT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeNumber);
        ZVNumberRef t_number = static_cast<ZVNumberRef>(t_value);
        // Equal numbers are not enough here: the value must also be kept in the expected form,
        // integer or real.
        EXPECT_EQ(ZVNumberIsInteger(t_number), t_case.kind == 'i');
        EXPECT_EQ(ZVNumberFetchAsReal(t_number), t_case.number);
    }
}

TEST_F(ForeignTest, BooleanBytesImportAsTrueUnlessZero)
{
    for (ZVTypeInfoRef t_type : {kZVBoolTypeInfo, kZVCBoolTypeInfo})
    {
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        // C may leave something other than 1 in a true byte, so 2 is tried as well.
        for (byte_t t_byte : {byte_t(0), byte_t(1), byte_t(2)})
        {
            ZVValueRef t_value;
            ASSERT_TRUE(t_descriptor->import_value(t_descriptor, &t_byte, false, t_value));
            // Compared by pointer, because the import must give the shared true and false values.
            EXPECT_EQ(t_value, t_byte != 0 ? static_cast<ZVValueRef>(kZVTrue) : static_cast<ZVValueRef>(kZVFalse));
            // Even the shared values come back with a reference of their own, which has to be
            // given up.
            ZVValueRelease(t_value);
        }
    }
}

// ---- Descriptions, equality, hashes, promotion

struct DescriptionCase
{
    // Each row pairs raw C data, as in the import table, with the exact text the boxed value
    // should show.
    ZVTypeInfoRef (*accessor)();
    uint64_t bits;
    const char *text;
};

// Types with one layout still differ in their text: cchar shows a character, cschar and cuchar
// show numbers, and the same 0xFF reads as -1 or 255 by sign. The text comes from the C data and
// not from an import, so the largest unsigned long long is printed in full although importing it
// as a number is refused.
const DescriptionCase kDescriptionCases[] = {
    {ZVForeignBoolTypeInfo, 1, "<foreign bool true>"},
    {ZVForeignCBoolTypeInfo, 0, "<foreign c bool false>"},
    {ZVForeignCCharTypeInfo, 'q', "<foreign c char 'q'>"},
    {ZVForeignCSCharTypeInfo, 0xFF, "<foreign c signed char -1>"},
    {ZVForeignCUCharTypeInfo, 0xFF, "<foreign c unsigned char 255>"},
    {ZVForeignCSShortTypeInfo, 0xFFFE, "<foreign c signed short -2>"},
    {ZVForeignCUShortTypeInfo, 0xFFFE, "<foreign c unsigned short 65534>"},
    {ZVForeignCSIntTypeInfo, 0xFFFFFFFD, "<foreign c signed int -3>"},
    {ZVForeignCUIntTypeInfo, 0xFFFFFFFD, "<foreign c unsigned int 4294967293>"},
    {ZVForeignCSLongTypeInfo, ~uint64_t(3), "<foreign c signed long -4>"},
    {ZVForeignCULongTypeInfo, uint64_t(1) << 40, "<foreign c unsigned long 1099511627776>"},
    {ZVForeignCSLongLongTypeInfo, ~uint64_t(4), "<foreign c signed long long -5>"},
    {ZVForeignCULongLongTypeInfo, ~uint64_t(0), "<foreign c unsigned long long 18446744073709551615>"},
    {ZVForeignSInt8TypeInfo, 0x80, "<foreign 8-bit signed integer -128>"},
    {ZVForeignUInt8TypeInfo, 0x80, "<foreign 8-bit unsigned integer 128>"},
    {ZVForeignSInt16TypeInfo, 0x8000, "<foreign 16-bit signed integer -32768>"},
    {ZVForeignUInt16TypeInfo, 0x8000, "<foreign 16-bit unsigned integer 32768>"},
    {ZVForeignSInt32TypeInfo, 0x80000000, "<foreign 32-bit signed integer -2147483648>"},
    {ZVForeignUInt32TypeInfo, 0x80000000, "<foreign 32-bit unsigned integer 2147483648>"},
    {ZVForeignSInt64TypeInfo, uint64_t(1) << 63, "<foreign 64-bit signed integer -9223372036854775808>"},
    {ZVForeignUInt64TypeInfo, uint64_t(1) << 63, "<foreign 64-bit unsigned integer 9223372036854775808>"},
    {ZVForeignSIntTypeInfo, 42, "<foreign signed integer 42>"},
    {ZVForeignUIntTypeInfo, 42, "<foreign unsigned integer 42>"},
    {ZVForeignSIntSizeTypeInfo, ~uint64_t(0), "<foreign signed size -1>"},
    {ZVForeignUIntSizeTypeInfo, uint64_t(1) << 33, "<foreign unsigned size 8589934592>"},
    {ZVForeignSIntPtrTypeInfo, ~uint64_t(1), "<foreign signed intptr -2>"},
    {ZVForeignUIntPtrTypeInfo, 16, "<foreign unsigned intptr 16>"},
    {ZVForeignNaturalSIntTypeInfo, ~uint64_t(6), "<foreign natural signed integer -7>"},
    {ZVForeignNaturalUIntTypeInfo, 7, "<foreign natural unsigned integer 7>"},
    {ZVForeignFloatTypeInfo, Bits(2.5f), "<foreign float 2.5>"},
    {ZVForeignNaturalFloatTypeInfo, Bits(0.125), "<foreign natural float 0.125>"},
    {ZVForeignDoubleTypeInfo, Bits(-1e-5), "<foreign double -1e-05>"},
    {ZVForeignPointerTypeInfo, 0x1234, "<foreign pointer 0x1234>"},
};

TEST_F(ForeignTest, ForeignValuesDescribeThemselvesWithTheirTypesTemplate)
{
    for (const DescriptionCase &t_case : kDescriptionCases)
    {
        ZVAutoRelease<ZVForeignValueRef> t_value;
        // The value must keep its own copy of the data; the row's bits are const and stay as they
        // are.
        ASSERT_TRUE(ZVForeignValueCreate(t_case.accessor(), &t_case.bits, t_value.Out()));
        EXPECT_EQ(Description(t_value), t_case.text);
    }
}

TEST_F(ForeignTest, EqualityNeedsTheSameTypeAndFloatsCompareAsNumbers)
{
    // The bits are a parameter that ends with the call, so creation has to copy them. The caller
    // owns the value and wraps it.
    auto t_make = [](ZVTypeInfoRef p_type, uint64_t p_bits) {
        ZVForeignValueRef t_value = nullptr;
        EXPECT_TRUE(ZVForeignValueCreate(p_type, &p_bits, t_value));
        return t_value;
    };
    ZVAutoRelease<ZVForeignValueRef> t_five(t_make(kZVUInt32TypeInfo, 5)), t_other_five(t_make(kZVUInt32TypeInfo, 5)),
        t_cuint_five(t_make(kZVCUIntTypeInfo, 5)), t_six(t_make(kZVUInt32TypeInfo, 6));
    EXPECT_TRUE(ZVValueIsEqualTo(t_five, t_other_five));
    EXPECT_EQ(ZVValueHash(t_five), ZVValueHash(t_other_five));
    // The bits and the layout are the same, but the types are not, and that alone makes the values
    // unequal.
    EXPECT_FALSE(ZVValueIsEqualTo(t_five, t_cuint_five));
    EXPECT_FALSE(ZVValueIsEqualTo(t_five, t_six));

    ZVAutoRelease<ZVForeignValueRef> t_nan(t_make(kZVDoubleTypeInfo, Bits(double(NAN))));
    ZVAutoRelease<ZVForeignValueRef> t_nan_copy(t_make(kZVDoubleTypeInfo, Bits(double(NAN))));
    // The two values have identical bits and still differ, as NaN does from itself, so comparing
    // bytes would be wrong for reals.
    EXPECT_FALSE(ZVValueIsEqualTo(t_nan, t_nan_copy));
    ZVAutoRelease<ZVForeignValueRef> t_zero(t_make(kZVDoubleTypeInfo, Bits(0.0)));
    ZVAutoRelease<ZVForeignValueRef> t_negative_zero(t_make(kZVDoubleTypeInfo, Bits(-0.0)));
    // The opposite case: the sign bit differs, yet the numbers are equal.
    EXPECT_TRUE(ZVValueIsEqualTo(t_zero, t_negative_zero));

    // Signed values hash by magnitude within their own width.
    ZVAutoRelease<ZVForeignValueRef> t_minus_three(t_make(kZVSInt8TypeInfo, 0xFD)),
        t_three(t_make(kZVSInt8TypeInfo, 3));
    EXPECT_EQ(ZVValueHash(t_minus_three), ZVValueHash(t_three));
    // -3 and 3 share a hash here, so a hash match alone must not be taken for equality.
    EXPECT_FALSE(ZVValueIsEqualTo(t_minus_three, t_three));
}

TEST_F(ForeignTest, SmallTypesPromoteAsVariadicCArgumentsDo)
{
    // Promotion works in place, so the storage must be big enough for the wider type: four bytes
    // for the small integers and eight for a float that turns into a double.
    alignas(8) byte_t t_storage[8] = {0xFF};
    const ZVForeignTypeDescriptor *t_sint8 = Descriptor(kZVSInt8TypeInfo);
    EXPECT_EQ(t_sint8->promoted_type, kZVSInt32TypeInfo);
    ASSERT_TRUE(t_sint8->promote(t_storage));
    int32_t t_signed;
    memcpy(&t_signed, t_storage, 4);
    // The sign must spread over all four bytes. The upper three started as zero, so without that
    // the result would be 255.
    EXPECT_EQ(t_signed, -1);

    memset(t_storage, 0, sizeof(t_storage));
    t_storage[0] = 0xFF;
    const ZVForeignTypeDescriptor *t_uint8 = Descriptor(kZVCUCharTypeInfo);
    // The unsigned char widens to an unsigned 32-bit type, and its 0xFF stays 255.
    EXPECT_EQ(t_uint8->promoted_type, kZVUInt32TypeInfo);
    ASSERT_TRUE(t_uint8->promote(t_storage));
    uint32_t t_unsigned;
    memcpy(&t_unsigned, t_storage, 4);
    EXPECT_EQ(t_unsigned, 255u);

    float t_float = 1.25f;
    memcpy(t_storage, &t_float, sizeof(t_float));
    const ZVForeignTypeDescriptor *t_float_type = Descriptor(kZVFloatTypeInfo);
    EXPECT_EQ(t_float_type->promoted_type, kZVDoubleTypeInfo);
    // Four bytes of float are read and eight bytes of double are written over them.
    ASSERT_TRUE(t_float_type->promote(t_storage));
    double t_double;
    memcpy(&t_double, t_storage, sizeof(t_double));
    EXPECT_EQ(t_double, 1.25);

    EXPECT_EQ(Descriptor(kZVSInt32TypeInfo)->promoted_type, kZVNullTypeInfo);
    // A type that needs no promotion has no callback at all, so a caller has to test for null
    // first.
    EXPECT_EQ(Descriptor(kZVSInt32TypeInfo)->promote, nullptr);
}

TEST_F(ForeignTest, PointersStartNullAndANullPointerHoldsNoValue)
{
    const ZVForeignTypeDescriptor *t_descriptor = Descriptor(kZVPointerTypeInfo);
    // Its own address serves as a handy pointer that is not null, which shows that initialize
    // really clears it.
    void *t_pointer = &t_pointer;
    ASSERT_TRUE(t_descriptor->initialize(&t_pointer));
    EXPECT_EQ(t_pointer, nullptr);
    // The callback is given the address of the pointer, not the pointer itself, and answers
    // whether it holds something other than null.
    EXPECT_FALSE(t_descriptor->defined(&t_pointer));
    t_pointer = &t_pointer;
    EXPECT_TRUE(t_descriptor->defined(&t_pointer));

    ZVAutoRelease<ZVForeignValueRef> t_value;
    ASSERT_TRUE(ZVForeignValueCreate(kZVPointerTypeInfo, &t_pointer, t_value.Out()));
    // The contents are the stored pointer, so they are read through one more level of indirection.
    EXPECT_EQ(*static_cast<void **>(ZVForeignValueGetContentsPtr(t_value)), &t_pointer);
    EXPECT_EQ(ZVValueGetTypeInfo(t_value), kZVPointerTypeInfo);
    EXPECT_EQ(ZVValueGetTypeCode(t_value), kZVValueTypeCodeForeignValue);
}

// A type whose data holds an allocation, to show what creation does when its callback fails.
int s_finalized = 0;

// Leaves an error pending and passes on the thrower's result as its own failure, so creation has
// both a refusal and a message to report.
bool FailingCopy(const ZVForeignTypeDescriptor *, void *, void *)
{
    return ZVErrorThrowGeneric(ZVSTR("copy refused"));
}

// Moves exactly one word, which must match the size given in the descriptor below.
bool WordCopy(const ZVForeignTypeDescriptor *, void *p_from, void *p_to)
{
    memcpy(p_to, p_from, sizeof(void *));
    return true;
}

// Frees nothing, since the data in the test is a plain address. It only counts how often it is
// called.
void CountingFinalize(void *)
{
    s_finalized++;
}

TEST_F(ForeignTest, AFailingCopyFreesTheNewValueWithoutFinalizingIt)
{
    const ZVForeignPrimitiveType t_layout = kZVForeignPrimitiveTypePointer;
    // Zeroed first, so the callbacks that are not set below are null.
    ZVForeignTypeDescriptor t_descriptor = {};
    t_descriptor.size = sizeof(void *);
    t_descriptor.base_type = kZVNullTypeInfo;
    t_descriptor.bridge_type = kZVNullTypeInfo;
    t_descriptor.layout = &t_layout;
    t_descriptor.layout_count = 1;
    t_descriptor.finalize = CountingFinalize;
    // Copy and move are set to different functions, so the test can make one way of creating a
    // value fail and the other succeed.
    t_descriptor.copy = FailingCopy;
    t_descriptor.move = WordCopy;
    t_descriptor.promoted_type = kZVNullTypeInfo;
    ZVAutoRelease<ZVTypeInfoRef> t_type;
    ASSERT_TRUE(ZVForeignTypeInfoCreate(&t_descriptor, t_type.Out()));

    s_finalized = 0;
    void *t_word = &t_word;
    ZVForeignValueRef t_value = nullptr;
    // The copy failed, so the new value never held valid data. Finalizing it would free something
    // it does not own, and hence the count must stay at 0.
    EXPECT_FALSE(ZVForeignValueCreate(t_type, &t_word, t_value));
    EXPECT_EQ(t_value, nullptr);
    ZVAutoRelease<ZVErrorRef> t_error(CatchError());
    ASSERT_NE(t_error.Get(), nullptr);
    EXPECT_EQ(Text(ZVErrorGetMessage(t_error)), "copy refused");
    EXPECT_EQ(s_finalized, 0);

    // The move form takes the data over; the value finalizes it when it goes, and describes itself by address.
    ASSERT_TRUE(ZVForeignValueCreateAndRelease(t_type, &t_word, t_value));
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix. The address after it differs from run to run.
    EXPECT_EQ(Description(t_value).rfind("<foreign: 0x", 0), 0u);
    // Drops the only reference, so finalize runs now and exactly once.
    ZVValueRelease(t_value);
    EXPECT_EQ(s_finalized, 1);
}

// ---- Aggregates

ZVTypeInfoRef Aggregate(const char *p_letters)
{
    // Builds a structure type from a string with one letter for each field. The caller owns the
    // type and wraps it in ZVAutoRelease.
    ZVTypeInfoRef t_type = nullptr;
    EXPECT_TRUE(ZVAggregateTypeInfo(ZVSTR(p_letters), t_type)) << p_letters;
    return t_type;
}

struct AggregateLayoutCase
{
    // One letter for each field, in memory order; the size beside it counts the padding between
    // fields and at the end.
    const char *letters;
    uint32_t size;
};

// Sizes as this host's C compiler lays out the same structures.
const AggregateLayoutCase kAggregateLayoutCases[] = {
    {"ffrrr", 32}, // two uint32, then three pointers from offset 8
    {"aG", 16},    // the 64-bit field at offset 8
    {"Ga", 16},    // padded at the end to its 8-byte alignment
    {"bD", 4},  {"DbD", 6}, {"nN", 16}, {"cccc", 4}, {"ac", 2}, {"Ed", 8},
};

TEST_F(ForeignTest, AggregateSizesIncludeTailPaddingAndAgreeWithLibffi)
{
    for (const AggregateLayoutCase &t_case : kAggregateLayoutCases)
    {
        SCOPED_TRACE(t_case.letters);
        ZVAutoRelease<ZVTypeInfoRef> t_type(Aggregate(t_case.letters));
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        EXPECT_EQ(t_descriptor->size, t_case.size);
        // The layout lists the fields alone, one entry for each letter, and padding adds none.
        EXPECT_EQ(t_descriptor->layout_count, strlen(t_case.letters));
        EXPECT_EQ(t_descriptor->bridge_type, kZVProperListTypeInfo);

        // libffi computes a structure's size when a call interface first uses it.
        ffi_type *t_layout = ZVForeignTypeInfoGetLayoutType(t_type);
        ASSERT_NE(t_layout, nullptr);
        ffi_cif t_cif;
        // The structure stands as the return type of a function without arguments, which is the
        // shortest way to make libffi lay it out.
        ASSERT_EQ(ffi_prep_cif(&t_cif, FFI_DEFAULT_ABI, 0, t_layout, nullptr), FFI_OK);
        EXPECT_EQ(t_layout->size, t_descriptor->size);
    }
    ZVTypeInfoRef t_refused = nullptr;
    // A letter that names no field type is refused, alone or between good ones. The result stays
    // null and no error is raised, so the caller has only the return value to go by.
    EXPECT_FALSE(ZVAggregateTypeInfo(ZVSTR("A"), t_refused));
    EXPECT_FALSE(ZVAggregateTypeInfo(ZVSTR("fAf"), t_refused));
    EXPECT_EQ(t_refused, nullptr);
    EXPECT_FALSE(ZVErrorIsPending());
}

// The C twin of the letters "Ga": eight bytes, one byte and seven bytes of padding at the end, 16
// in all.
struct TailPadded
{
    int64_t wide;
    char narrow;
};

// Both fields are nonzero, so a result left at its zeroed start would be noticed.
TailPadded ReturnTailPadded()
{
    return TailPadded{-7, 'z'};
}

TEST_F(ForeignTest, AForeignCallReturnsAPaddedStructureIntoAValueOfItsType)
{
    ZVAutoRelease<ZVTypeInfoRef> t_type(Aggregate("Ga"));
    // Must hold before the call below: libffi writes by the type's layout, and a smaller value
    // would be overrun.
    ASSERT_EQ(Descriptor(t_type)->size, sizeof(TailPadded));
    TailPadded t_zero = {};
    ZVAutoRelease<ZVForeignValueRef> t_value;
    ASSERT_TRUE(ZVForeignValueCreate(t_type, &t_zero, t_value.Out()));

    // libffi writes the whole structure, padding included: the value's storage must hold all of it.
    ffi_cif t_cif;
    ASSERT_EQ(ffi_prep_cif(&t_cif, FFI_DEFAULT_ABI, 0, ZVForeignTypeInfoGetLayoutType(t_type), nullptr), FFI_OK);
    // The function takes no parameters, so there is no argument array. The result goes straight
    // into the boxed value's storage.
    ffi_call(&t_cif, FFI_FN(ReturnTailPadded), ZVForeignValueGetContentsPtr(t_value), nullptr);

    ZVValueRef t_imported = nullptr;
    ASSERT_TRUE(Descriptor(t_type)->import_value(Descriptor(t_type), ZVForeignValueGetContentsPtr(t_value), false,
                                                 t_imported));
    ZVAutoRelease<ZVValueRef> t_owner(t_imported);
    // The one-byte field bridges to a boolean, so 'z', being nonzero, is read as true.
    EXPECT_EQ(Description(t_imported), "[-7, true]");
}

TEST_F(ForeignTest, AggregatesImportFieldByFieldAndExportBack)
{
    // Matches the letters "hNrrD" field by field. Seven bytes of padding follow small and six
    // follow negative, which makes 40 bytes on a 64-bit host, so the test covers gaps in the
    // middle and at the end.
    struct Mixed
    {
        uint8_t small;
        double real;
        void *pointer;
        void *null_pointer;
        int16_t negative;
    };
    ZVAutoRelease<ZVTypeInfoRef> t_type(Aggregate("hNrrD"));
    const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
    ASSERT_EQ(t_descriptor->size, sizeof(Mixed));

    Mixed t_mixed = {200, 2.5, &t_mixed, nullptr, -300};
    ZVValueRef t_imported = nullptr;
    ASSERT_TRUE(t_descriptor->import_value(t_descriptor, &t_mixed, false, t_imported));
    ZVAutoRelease<ZVProperListRef> t_list(static_cast<ZVProperListRef>(t_imported));
    ASSERT_EQ(ZVProperListGetLength(t_list), 5u);
    // The list is a finished value, and changing it would not change the C data it was read from.
    EXPECT_FALSE(ZVProperListIsMutable(t_list));
    EXPECT_EQ(Description(ZVProperListFetchElementAtIndex(t_list, 0)), "200");
    EXPECT_EQ(ZVNumberFetchAsReal(static_cast<ZVNumberRef>(ZVProperListFetchElementAtIndex(t_list, 1))), 2.5);
    ZVValueRef t_pointer = ZVProperListFetchElementAtIndex(t_list, 2);
    // A pointer has no bridge type, so it arrives boxed as a foreign pointer, whereas the null
    // pointer in the next field becomes the null value.
    ASSERT_EQ(ZVValueGetTypeInfo(t_pointer), kZVPointerTypeInfo);
    EXPECT_EQ(*static_cast<void **>(ZVForeignValueGetContentsPtr(static_cast<ZVForeignValueRef>(t_pointer))),
              &t_mixed);
    EXPECT_EQ(ZVProperListFetchElementAtIndex(t_list, 3), kZVNull);
    EXPECT_EQ(Description(ZVProperListFetchElementAtIndex(t_list, 4)), "-300");

    // Exported back into storage that holds other bytes, the same fields come out.
    Mixed t_back;
    memset(&t_back, 0x5A, sizeof(t_back));
    // The boxed pointer is unwrapped again and the null value is stored as a null pointer.
    ASSERT_TRUE(t_descriptor->export_value(t_descriptor, t_list, false, &t_back));
    EXPECT_EQ(t_back.small, 200);
    EXPECT_EQ(t_back.real, 2.5);
    EXPECT_EQ(t_back.pointer, &t_mixed);
    EXPECT_EQ(t_back.null_pointer, nullptr);
    EXPECT_EQ(t_back.negative, -300);

    // Values made from either compare equal field by field, whatever the padding holds.
    ZVAutoRelease<ZVForeignValueRef> t_first, t_second;
    ASSERT_TRUE(ZVForeignValueCreate(t_type, &t_mixed, t_first.Out()));
    ASSERT_TRUE(ZVForeignValueCreate(t_type, &t_back, t_second.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_first, t_second));
    // Equal values need equal hashes, so the hash has to leave out the padding just as the
    // comparison does.
    EXPECT_EQ(ZVValueHash(t_first), ZVValueHash(t_second));
    EXPECT_EQ(Description(t_first), "<foreign aggregate>");
}

TEST_F(ForeignTest, AggregateFieldsAcceptForeignValuesOfTheFieldOrOfTheSameBridge)
{
    ZVAutoRelease<ZVTypeInfoRef> t_type(Aggregate("ee"));
    const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
    uint32_t t_seven = 7;
    uint16_t t_nine = 9;
    ZVAutoRelease<ZVForeignValueRef> t_same, t_other;
    ASSERT_TRUE(ZVForeignValueCreate(kZVUInt32TypeInfo, &t_seven, t_same.Out()));
    // A two-byte value offered to a four-byte field. Its type is not the field's own, but both
    // bridge to numbers, so it is converted and not copied byte for byte.
    ASSERT_TRUE(ZVForeignValueCreate(kZVCUShortTypeInfo, &t_nine, t_other.Out()));
    ZVValueRef t_elements[] = {t_same.Get(), t_other.Get()};
    ZVAutoRelease<ZVProperListRef> t_list;
    ASSERT_TRUE(ZVProperListCreate(t_elements, 2, t_list.Out()));
    uint32_t t_fields[2] = {};
    // The list holds foreign values and not plain numbers, so export must unwrap or convert each
    // one before storing it.
    ASSERT_TRUE(t_descriptor->export_value(t_descriptor, t_list, false, t_fields));
    EXPECT_EQ(t_fields[0], 7u);
    EXPECT_EQ(t_fields[1], 9u);
}

struct AggregateExportCase
{
    // The fields of the structure, written as for Aggregate.
    const char *letters;
    // The elements: 'n' a number 1, 'N' the number 300, 's' a string, 'z' null.
    const char *elements;
    // 0: no error recorded; otherwise the field the error names.
    int field;
    // The text that follows the field number in the message, or null when no error is expected.
    const char *reason;
};

// A wrong number of elements fails with no error, while a wrong element names its field, counting
// from 1. In "re" the null suits the pointer, so the string in field 2 is blamed; in "en" the null
// meets a number field and fails at 1. The last row carries the primitive's own overflow message
// inside the aggregate's.
const AggregateExportCase kAggregateExportCases[] = {
    {"eee", "nn", 0, nullptr},
    {"ee", "nnn", 0, nullptr},
    {"ee", "ns", 2, "type mismatch"},
    {"re", "zs", 2, "type mismatch"},
    {"en", "zn", 1, "type mismatch"},
    {"hh", "nN", 2, "error exporting foreign '<type: __builtin__.uint8>' value: numeric overflow"},
};

TEST_F(ForeignTest, AggregateExportRefusesWrongCountsAndNamesTheFieldThatFails)
{
    for (const AggregateExportCase &t_case : kAggregateExportCases)
    {
        SCOPED_TRACE(std::string(t_case.letters) + " <- " + t_case.elements);
        ZVAutoRelease<ZVTypeInfoRef> t_type(Aggregate(t_case.letters));
        const ZVForeignTypeDescriptor *t_descriptor = Descriptor(t_type);
        ZVAutoRelease<ZVProperListRef> t_list;
        ASSERT_TRUE(ZVProperListCreateMutable(t_list.Out()));
        for (const char *t_at = t_case.elements; *t_at != 0; t_at++)
        {
            ZVAutoRelease<ZVValueRef> t_element;
            switch (*t_at)
            {
            case 'n':
                t_element.Reset(Real(1));
                break;
            case 'N':
                t_element.Reset(Real(300));
                break;
            case 's':
                // The shared string is retained first because t_element releases whatever it holds
                // at the end of the turn. The numbers above are already owned.
                t_element.Reset(ZVValueRetain(ZVSTR("x")));
                break;
            default:
                t_element.Reset(ZVValueRetain(kZVNull));
                break;
            }
            // The list must take a reference of its own, since t_element lets go of its value as
            // the turn ends.
            ASSERT_TRUE(ZVProperListPushElementOntoBack(t_list, t_element));
        }

        byte_t t_storage[32];
        memset(t_storage, 0xA5, sizeof(t_storage));
        EXPECT_FALSE(t_descriptor->export_value(t_descriptor, t_list, false, t_storage));
        // Nothing may be written even when earlier fields were good: with "hh" and "nN" the first
        // 1 fits, yet its byte must stay 0xA5.
        for (byte_t t_byte : t_storage)
            ASSERT_EQ(t_byte, 0xA5);
        ZVAutoRelease<ZVErrorRef> t_error(CatchError());
        if (t_case.field == 0)
        {
            EXPECT_EQ(t_error.Get(), nullptr);
            // For a wrong count, having no error is itself the expected result, so there is
            // nothing more to compare.
            continue;
        }
        ASSERT_NE(t_error.Get(), nullptr);
        EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignAggregateExportErrorTypeInfo);
        EXPECT_EQ(Text(ZVErrorGetMessage(t_error)),
                  "error exporting aggregate field " + std::to_string(t_case.field) + ": " + t_case.reason);
        // The field number is also kept in the error's info, so code can read it without taking
        // the message apart.
        EXPECT_EQ(Description(InfoOf(t_error, "field")), std::to_string(t_case.field));
    }
}

// ---- Proper lists of foreign items

TEST_F(ForeignTest, ProperListsConvertFromAndToArraysOfCItems)
{
    const int16_t t_items[] = {-1, 2, 30000};
    ZVAutoRelease<ZVProperListRef> t_list;
    // Each item is imported through the type's bridge, so the list holds ordinary numbers and no
    // longer knows that they came from int16.
    ASSERT_TRUE(ZVProperListCreateWithForeignValues(kZVSInt16TypeInfo, t_items, 3, t_list.Out()));
    EXPECT_EQ(Description(t_list), "[-1, 2, 30000]");

    void *t_contents = nullptr;
    uint32_t t_count = 0;
    // The target type need not be the source type: the numbers are exported afresh, here as
    // four-byte integers. Success gives a new array and its count.
    ASSERT_TRUE(ZVProperListConvertToForeignValues(t_list, kZVSInt32TypeInfo, t_contents, t_count));
    ASSERT_EQ(t_count, 3u);
    EXPECT_EQ(static_cast<int32_t *>(t_contents)[0], -1);
    EXPECT_EQ(static_cast<int32_t *>(t_contents)[2], 30000);
    // The array belongs to the caller. It is freed before t_contents is used for the next result.
    ZVMemoryDeleteArray(t_contents);

    // Items without a bridge are boxed, and come back by their own type only.
    void *t_pointers[] = {&t_count, nullptr};
    ZVAutoRelease<ZVProperListRef> t_boxed;
    ASSERT_TRUE(ZVProperListCreateWithForeignValues(kZVPointerTypeInfo, t_pointers, 2, t_boxed.Out()));
    EXPECT_EQ(ZVValueGetTypeInfo(ZVProperListFetchElementAtIndex(t_boxed, 0)), kZVPointerTypeInfo);
    ASSERT_TRUE(ZVProperListConvertToForeignValues(t_boxed, kZVPointerTypeInfo, t_contents, t_count));
    EXPECT_EQ(static_cast<void **>(t_contents)[0], &t_count);
    // The null pointer survives the trip through the list in its own place.
    EXPECT_EQ(static_cast<void **>(t_contents)[1], nullptr);
    ZVMemoryDeleteArray(t_contents);

    // A list holding something that is neither is refused, and so is a number out of range.
    EXPECT_FALSE(ZVProperListConvertToForeignValues(t_boxed, kZVSInt32TypeInfo, t_contents, t_count));
    // A boxed pointer is neither a number nor a sint32, so the conversion just answers false,
    // without an error.
    EXPECT_FALSE(ZVErrorIsPending());
    // Here the type suits but 30000 is beyond the 127 that sint8 can hold, so the refusal comes
    // with an export error.
    EXPECT_FALSE(ZVProperListConvertToForeignValues(t_list, kZVSInt8TypeInfo, t_contents, t_count));
    ZVAutoRelease<ZVErrorRef> t_error(CatchError());
    ASSERT_NE(t_error.Get(), nullptr);
    EXPECT_EQ(ZVErrorGetTypeInfo(t_error), kZVForeignExportErrorTypeInfo);

    // An import failure part-way releases what was built.
    const uint64_t t_wide[] = {1, ~uint64_t(0)};
    ZVProperListRef t_failed = nullptr;
    // The first item imports well and the second, with all bits set, is beyond 2^53, so the
    // failure comes when one number already exists.
    EXPECT_FALSE(ZVProperListCreateWithForeignValues(kZVUInt64TypeInfo, t_wide, 2, t_failed));
    // Takes the import error away, or TearDown would report it.
    ZVValueRelease(CatchError());
}
} // namespace
