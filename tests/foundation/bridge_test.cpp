/*
 * Checks the Objective-C and Java bridges where no runtime stands behind them: ids read back as
 * null and Java calls fail, while types, errors and signature checks still work. The fixture first
 * makes the Java object type and the primitive types, which the signature tests read through
 * TypeOfLetter and build into handler types with JavaHandler. An expected error has to be taken
 * with CatchErrorType, because the fixture fails a test that leaves one pending. The last test
 * starts the Java virtual machine for the whole process, so it checks the state before the start
 * first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/bridge.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/typeinfo.h"
#include "tests/foundation/value_text.h"

namespace
{
// The registered name of the pending error's type; the error is caught.
std::string CatchErrorType()
{
    ZVErrorRef t_error;
    // With nothing pending the placeholder is returned, so a missing error shows up as a readable
    // mismatch in the caller's comparison.
    if (!ZVErrorCatch(t_error))
        return "<nothing pending>";
    std::string t_name = Text(ZVNameGetString(ZVNamedTypeInfoGetName(ZVErrorGetTypeInfo(t_error))));
    // The caught error is owned here. Its type name has already been copied into a std::string, so
    // releasing it does not affect the result.
    ZVValueRelease(t_error);
    return t_name;
}

class BridgeTest : public ::testing::Test
{
  protected:
    // The signature tests build handler types from the primitive types read directly.
    static void SetUpTestSuite() { ASSERT_TRUE(ZVJavaCreateJavaObjectTypeInfo() && ZVForeignPrimitivesEnsure()); }
    // gtest evaluates the streamed message only when the check fails. CatchErrorType therefore
    // runs just when an error was left behind, and by catching it keeps it from spilling into the
    // next test.
    void TearDown() override { EXPECT_FALSE(ZVErrorIsPending()) << CatchErrorType(); }
};

// The bridges' types are made on first need: asked for by name first (in any case, as named types match),
// each is found bound, and is the type the bridge itself then uses.
TEST_F(BridgeTest, TypesAskedForByNameFirstAreFoundBound)
{
    // A null accessor marks the Java error type, which is reached through a global variable and
    // not through a function.
    struct NameCase
    {
        const char *name;
        ZVTypeInfoRef (*accessor)();
    };
    const NameCase t_cases[] = {
        {"COM.QUORVANE.OBJC.RETAINEDID", ZVObjcRetainedIdTypeInfo},
        {"com.quorvane.objc.ObjcObject", ZVObjcObjectTypeInfo},
        {"Quorvane.Java.JRENotSupported", nullptr},
    };
    for (const NameCase &t_case : t_cases)
    {
        ZVAutoRelease<ZVTypeInfoRef> t_named;
        ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME(t_case.name), t_named.Out()));
        // Checked before the accessor is called below. The accessor may make the type itself, and
        // the test would then no longer show that the lookup by name had bound it.
        EXPECT_TRUE(ZVNamedTypeInfoIsBound(t_named)) << t_case.name;
        EXPECT_EQ(t_named.Get(), t_case.accessor != nullptr ? t_case.accessor() : kZVJavaJRENotSupportedErrorTypeInfo)
            << t_case.name;
    }
}

// ---- Objective-C

TEST_F(BridgeTest, ObjectValuesHoldANullIdWhateverIdTheyAreGiven)
{
    // Serves just as a non-null address to pass in as an id; it is not an Objective-C object.
    int t_target = 0;
    using Maker = bool (*)(void *, ZVObjcObjectRef &);
    // The casts give the three functions one common pointer type, which the braced list needs for
    // its element type to be deduced.
    for (Maker t_make : {Maker(ZVObjcObjectCreateWithId), Maker(ZVObjcObjectCreateWithRetainedId),
                         Maker(ZVObjcObjectCreateWithAutoreleasedId)})
    {
        ZVObjcObjectRef t_object = nullptr;
        ASSERT_TRUE(t_make(&t_target, t_object));
        EXPECT_EQ(ZVValueGetTypeInfo(t_object), ZVObjcObjectTypeInfo());
        EXPECT_EQ(ZVObjcObjectGetId(t_object), nullptr);
        EXPECT_EQ(ZVObjcObjectGetRetainedId(t_object), nullptr);
        EXPECT_EQ(ZVObjcObjectGetAutoreleasedId(t_object), nullptr);
        EXPECT_EQ(Description(t_object), "<objc object (nil)>");
        // The makers hand over a reference through a plain pointer, so it is released by hand at
        // the end of each round.
        ZVValueRelease(t_object);
    }

    // Objects holding the same id are equal.
    ZVAutoRelease<ZVObjcObjectRef> t_first, t_second;
    // One object is given a real address and the other null. Both end up holding null, so they
    // must compare equal, and equal values must have equal hashes.
    ASSERT_TRUE(ZVObjcObjectCreateWithId(&t_target, t_first.Out()));
    ASSERT_TRUE(ZVObjcObjectCreateWithId(nullptr, t_second.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_first, t_second));
    EXPECT_EQ(ZVValueHash(t_first), ZVValueHash(t_second));

    // The proxy comes back as the return value and belongs to the caller. ASSERT_NE stops the test
    // on null, so the lines after it can use the proxy.
    ZVObjcObjectRef t_proxy = ZVObjcObjectCreateActionProxy(nullptr, kZVNull);
    ASSERT_NE(t_proxy, nullptr);
    EXPECT_EQ(ZVObjcObjectGetId(t_proxy), nullptr);
    ZVValueRelease(t_proxy);
    EXPECT_EQ(ZVObjcObjectGetActionProxySelector(), nullptr);
}

// The four calls must fail without raising an error. The silence is not checked here but in the
// fixture's TearDown, which fails the test if anything is pending. The shared output starts as
// null and must still be null after the last call.
TEST_F(BridgeTest, DelegatesCannotBeMadeAndSayNothingMore)
{
    ZVObjcObjectRef t_object = nullptr;
    EXPECT_FALSE(ZVObjcCreateDelegate(ZVSTR("NSObject"), nullptr, t_object));
    EXPECT_FALSE(ZVObjcCreateDelegateWithContext(ZVSTR("NSObject"), nullptr, kZVNull, t_object));
    EXPECT_FALSE(ZVObjcCreateInformalDelegate(nullptr, nullptr, t_object));
    EXPECT_FALSE(ZVObjcCreateInformalDelegateWithContext(nullptr, nullptr, kZVNull, t_object));
    EXPECT_EQ(t_object, nullptr);
}

TEST_F(BridgeTest, IdForeignTypesBridgeToObjectValues)
{
    // The three foreign types behave alike and differ in their registered name and in the wording
    // of their description, so one loop covers them.
    struct IdCase
    {
        ZVTypeInfoRef (*accessor)();
        const char *name;
        const char *description;
    };
    const IdCase t_cases[] = {
        {ZVObjcIdTypeInfo, "com.quorvane.objc.Id", "<objc id 0x40>"},
        {ZVObjcRetainedIdTypeInfo, "com.quorvane.objc.RetainedId", "<objc retained id 0x40>"},
        {ZVObjcAutoreleasedIdTypeInfo, "com.quorvane.objc.AutoreleasedId", "<objc autoreleased id 0x40>"},
    };
    for (const IdCase &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.name);
        ZVTypeInfoRef t_type = t_case.accessor();
        EXPECT_EQ(Text(ZVNameGetString(ZVNamedTypeInfoGetName(t_type))), t_case.name);
        const ZVForeignTypeDescriptor *t_descriptor = ZVForeignTypeInfoGetDescriptor(t_type);
        ASSERT_NE(t_descriptor, nullptr);
        EXPECT_EQ(t_descriptor->size, sizeof(void *));
        EXPECT_EQ(t_descriptor->bridge_type, ZVObjcObjectTypeInfo());

        // Arbitrary non-null numbers used as ids. They do not point to objects, and 0x40 is the
        // number that appears in the expected descriptions.
        void *t_id = reinterpret_cast<void *>(0x40);
        void *t_other_id = reinterpret_cast<void *>(0x80);
        ZVAutoRelease<ZVForeignValueRef> t_value, t_other;
        // The value is created from the address of the variable holding the id, since the contents
        // of this foreign type are the pointer itself.
        ASSERT_TRUE(ZVForeignValueCreate(t_type, &t_id, t_value.Out()));
        ASSERT_TRUE(ZVForeignValueCreate(t_type, &t_other_id, t_other.Out()));
        EXPECT_EQ(Description(t_value), t_case.description);
        // Without a runtime no two ids can be told apart.
        EXPECT_TRUE(ZVValueIsEqualTo(t_value, t_other));

        ZVValueRef t_imported = nullptr;
        // Importing turns the raw id into an object value, which drops the id as the makers do:
        // 0x40 goes in and null is read back. The new value is owned here and released after the
        // export check.
        ASSERT_TRUE(t_descriptor->import_value(t_descriptor, &t_id, false, t_imported));
        EXPECT_EQ(ZVValueGetTypeInfo(t_imported), ZVObjcObjectTypeInfo());
        EXPECT_EQ(ZVObjcObjectGetId(static_cast<ZVObjcObjectRef>(t_imported)), nullptr);

        // Starts as the non-null id, so finding null afterwards proves that the export wrote to
        // it.
        void *t_exported = t_id;
        ASSERT_TRUE(t_descriptor->export_value(t_descriptor, t_imported, false, &t_exported));
        EXPECT_EQ(t_exported, nullptr);
        ZVValueRelease(t_imported);

        // Only an object value exports to an id.
        EXPECT_FALSE(t_descriptor->export_value(t_descriptor, ZVSTR("x"), false, &t_exported));
        // The refused export raises an error, which has to be caught here; otherwise it would
        // still be pending in the next round and in TearDown.
        EXPECT_EQ(CatchErrorType(), "quorvane.lang.ForeignTypeExportError");
    }
}

// ---- Java

TEST_F(BridgeTest, JavaErrorTypesAreRegisteredInTheJavaDomain)
{
    // The row keeps the address of the global and not its value, because these types are made on
    // first need. The value is read in the loop, after the lookup by name has had the chance to
    // make the type.
    struct ErrorCase
    {
        ZVTypeInfoRef *global;
        const char *name;
        const char *message;
    };
    const ErrorCase t_cases[] = {
        {&kZVJavaNativeMethodIdErrorTypeInfo, "quorvane.java.NativeMethodIdError",
         "JNI exception thrown when getting native method id"},
        {&kZVJavaNativeMethodCallErrorTypeInfo, "quorvane.java.NativeMethodCallError",
         "JNI exception thrown when calling native method"},
        {&kZVJavaBindingStringSignatureErrorTypeInfo, "quorvane.java.BindingStringSignatureError",
         "Java binding string does not match foreign handler signature or signature not supported"},
        {&kZVJavaCouldNotInitialiseJREErrorTypeInfo, "quorvane.java.CouldNotInitialiseJREError",
         "Could not initialise Java Runtime Environment"},
        {&kZVJavaJRENotSupportedErrorTypeInfo, "quorvane.java.JRENotSupported",
         "Java Runtime Environment no supported with current configuration"},
        {&kZVJavaInterfaceCallbackSignatureErrorTypeInfo, "quorvane.java.InterfaceCallbackSignatureError",
         "Handler for interface callback does not match callback signature"},
    };
    for (const ErrorCase &t_case : t_cases)
    {
        ZVAutoRelease<ZVTypeInfoRef> t_named;
        ASSERT_TRUE(ZVNamedTypeInfoCreate(ZVNAME(t_case.name), t_named.Out()));
        EXPECT_EQ(t_named.Get(), *t_case.global);
        EXPECT_EQ(Text(ZVNameGetString(ZVErrorTypeInfoGetDomain(*t_case.global))), "java");
        EXPECT_EQ(Text(ZVErrorTypeInfoGetMessage(*t_case.global)), t_case.message);
    }
}

// Builds a foreign handler type whose parameters are all passed in. If asked, a variadic field of
// any type is added at the end. The caller owns the result and the tests put it in a
// ZVAutoRelease.
ZVTypeInfoRef JavaHandler(std::vector<ZVTypeInfoRef> p_parameters, ZVTypeInfoRef p_return, bool p_variadic = false)
{
    std::vector<ZVHandlerTypeFieldInfo> t_fields;
    for (ZVTypeInfoRef t_type : p_parameters)
        t_fields.push_back({t_type, kZVHandlerTypeFieldModeIn});
    if (p_variadic)
        t_fields.push_back({kZVAnyTypeInfo, kZVHandlerTypeFieldModeVariadic});
    ZVTypeInfoRef t_type = nullptr;
    EXPECT_TRUE(ZVForeignHandlerTypeInfoCreate(t_fields.data(), int32_t(t_fields.size()), p_return, t_type));
    return t_type;
}

// One check of a Java signature against a handler type. The types are written as letters and
// turned into type infos by TypeOfLetter while the test runs, because the type globals are ready
// only after the suite's set-up, later than this static table.
struct SignatureCase
{
    const char *what;
    int call_type;
    // Parameter types by letter: i sint32, l sint64, b bool, B sint8, s sint16, f float, d double, o Java object,
    // u uint32 (no Java code).
    const char *parameters;
    // Uses the same letters as the parameters, plus 'n' for a handler that returns nothing.
    char return_type;
    // The Java side is given in two pieces: the parameter list with its parentheses here, and the
    // return code in the next field.
    const char *parameter_signature;
    const char *return_signature;
    bool matches;
};

const SignatureCase kSignatureCases[] = {
    {"static (int, String) -> boolean", kZVJavaCallTypeStatic, "io", 'b', "(ILjava/lang/String;)", "Z", true},
    {"instance method takes its object first", kZVJavaCallTypeInstance, "oio", 'b', "(ILjava/lang/String;)", "Z",
     true},
    {"instance method without the object", kZVJavaCallTypeInstance, "io", 'b', "(ILjava/lang/String;)", "Z", false},
    {"byte array parameter as an object", kZVJavaCallTypeStatic, "o", 'n', "([B)", "V", true},
    {"array of objects", kZVJavaCallTypeStatic, "o", 'n', "([[Ljava/lang/Object;)", "V", true},
    {"array parameter is not an int", kZVJavaCallTypeStatic, "i", 'n', "([I)", "V", false},
    {"every primitive code", kZVJavaCallTypeStatic, "bBsilfd", 'd', "(ZBSIJFD)", "D", true},
    {"char has no foreign type", kZVJavaCallTypeStatic, "s", 'n', "(C)", "V", false},
    {"uint32 has no Java code", kZVJavaCallTypeStatic, "u", 'n', "(I)", "V", false},
    {"missing token", kZVJavaCallTypeStatic, "ii", 'n', "(I)", "V", false},
    {"object token without its semicolon", kZVJavaCallTypeStatic, "o", 'n', "(Ljava/lang/String)", "V", false},
    {"unknown code", kZVJavaCallTypeStatic, "i", 'n', "(Q)", "V", false},
    {"extra tokens are not examined", kZVJavaCallTypeStatic, "i", 'n', "(IQQ)", "V", true},
    {"wrong return", kZVJavaCallTypeStatic, "", 'i', "()", "J", false},
    {"array return as an object", kZVJavaCallTypeStatic, "", 'o', "()", "[I", true},
    {"constructor returning an object", kZVJavaCallTypeConstructor, "i", 'o', "(I)", "V", true},
    {"constructor returning nothing", kZVJavaCallTypeConstructor, "i", 'n', "(I)", "V", false},
    {"setter returning nothing", kZVJavaCallTypeSetter, "oi", 'n', "(I)", "I", true},
    {"setter returning a value", kZVJavaCallTypeSetter, "oi", 'i', "(I)", "I", false},
    {"static setter returning nothing", kZVJavaCallTypeStaticSetter, "i", 'n', "(I)", "I", true},
    {"getter on its object", kZVJavaCallTypeGetter, "o", 'l', "()", "J", true},
    {"static getter", kZVJavaCallTypeStaticGetter, "", 'f', "()", "F", true},
    {"interface callbacks always match", kZVJavaCallTypeInterface, "u", 'u', "(Q", "Q", true},
    {"one-character signature holds nothing", kZVJavaCallTypeStatic, "", 'n', "(", "V", true},
};

// Needs the suite's set-up to have run, since that makes the primitive types and the Java object
// type. Letters without a case of their own, 'n' among them, give the null type, which as a return
// type means that nothing is returned.
ZVTypeInfoRef TypeOfLetter(char p_letter)
{
    switch (p_letter)
    {
    case 'i':
        return kZVSInt32TypeInfo;
    case 'l':
        return kZVSInt64TypeInfo;
    case 'b':
        return kZVBoolTypeInfo;
    case 'B':
        return kZVSInt8TypeInfo;
    case 's':
        return kZVSInt16TypeInfo;
    case 'f':
        return kZVFloatTypeInfo;
    case 'd':
        return kZVDoubleTypeInfo;
    case 'o':
        return ZVJavaGetObjectTypeInfo();
    case 'u':
        return kZVUInt32TypeInfo;
    default:
        return kZVNullTypeInfo;
    }
}

TEST_F(BridgeTest, JavaSignaturesAreCheckedAgainstTheHandlerTypeByCallKind)
{
    for (const SignatureCase &t_case : kSignatureCases)
    {
        SCOPED_TRACE(t_case.what);
        std::vector<ZVTypeInfoRef> t_parameters;
        // Walks the letters up to the terminating zero, so an empty string gives a handler without
        // parameters.
        for (const char *t_at = t_case.parameters; *t_at != 0; t_at++)
            t_parameters.push_back(TypeOfLetter(*t_at));
        ZVAutoRelease<ZVTypeInfoRef> t_handler(JavaHandler(t_parameters, TypeOfLetter(t_case.return_type)));
        ZVAutoRelease<ZVStringRef> t_parameter_signature, t_return_signature;
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.parameter_signature, t_parameter_signature.Out()));
        ASSERT_TRUE(ZVStringCreateWithCString(t_case.return_signature, t_return_signature.Out()));

        EXPECT_EQ(ZVJavaCheckSignature(t_handler, t_parameter_signature, t_return_signature, t_case.call_type),
                  t_case.matches);
        // A match must leave no error, and a mismatch must raise the signature error. Catching it
        // inside the loop keeps it from being counted against the next row.
        if (t_case.matches)
            EXPECT_FALSE(ZVErrorIsPending());
        else
            EXPECT_EQ(CatchErrorType(), "quorvane.java.BindingStringSignatureError");
    }
}

// The fixed part, one int and no return value, fits "(I)" and "V", so the variadic field alone is
// the reason for the refusal.
TEST_F(BridgeTest, AVariadicHandlerNeverMatchesAJavaSignature)
{
    ZVAutoRelease<ZVTypeInfoRef> t_handler(JavaHandler({kZVSInt32TypeInfo}, kZVNullTypeInfo, true));
    EXPECT_FALSE(ZVJavaCheckSignature(t_handler, ZVSTR("(I)"), ZVSTR("V"), kZVJavaCallTypeStatic));
    EXPECT_EQ(CatchErrorType(), "quorvane.java.BindingStringSignatureError");
}

// The two custom types share the same empty callbacks and differ just in their base type. Deriving
// from the Java object type is therefore what lets the first one match an object token, whichever
// class the token names.
TEST_F(BridgeTest, CustomTypesDerivedFromTheJavaObjectTypeCountAsObjects)
{
    ZVCustomTypeCallbacks t_callbacks = {};
    ZVAutoRelease<ZVTypeInfoRef> t_derived, t_unrelated;
    ASSERT_TRUE(ZVCustomTypeInfoCreate(ZVJavaGetObjectTypeInfo(), &t_callbacks, t_derived.Out()));
    ASSERT_TRUE(ZVCustomTypeInfoCreate(kZVNullTypeInfo, &t_callbacks, t_unrelated.Out()));
    ZVAutoRelease<ZVTypeInfoRef> t_takes_derived(JavaHandler({t_derived}, kZVNullTypeInfo));
    ZVAutoRelease<ZVTypeInfoRef> t_takes_unrelated(JavaHandler({t_unrelated}, kZVNullTypeInfo));
    EXPECT_TRUE(ZVJavaCheckSignature(t_takes_derived, ZVSTR("(Ljava/util/List;)"), ZVSTR("V"), kZVJavaCallTypeStatic));
    EXPECT_FALSE(
        ZVJavaCheckSignature(t_takes_unrelated, ZVSTR("(Ljava/util/List;)"), ZVSTR("V"), kZVJavaCallTypeStatic));
    EXPECT_EQ(CatchErrorType(), "quorvane.java.BindingStringSignatureError");
}

// The virtual-machine flag is process-wide and is only ever set, so this one test walks both sides of it.
TEST_F(BridgeTest, JavaCallsReportNoSupportUntilTheVirtualMachineCountsAsStartedAndFailQuietlyAfter)
{
    int t_target = 0;
    ZVAutoRelease<ZVJavaObjectRef> t_object;
    ASSERT_TRUE(ZVJavaObjectCreate(&t_target, t_object.Out()));
    // Unlike the Objective-C values above, a Java object value keeps the pointer it was given.
    // Equality and hash follow that pointer, so two values made from the same address are equal.
    EXPECT_EQ(ZVJavaObjectGetObject(t_object), &t_target);
    EXPECT_EQ(ZVValueGetTypeInfo(t_object), ZVJavaGetObjectTypeInfo());
    ZVAutoRelease<ZVJavaObjectRef> t_same;
    ASSERT_TRUE(ZVJavaObjectCreate(&t_target, t_same.Out()));
    EXPECT_TRUE(ZVValueIsEqualTo(t_object, t_same));
    EXPECT_EQ(ZVValueHash(t_object), ZVValueHash(t_same));

    // Outputs for the calls below. Those calls are expected to fail both before and after the
    // start, so there is nothing here to release.
    ZVStringRef t_string = nullptr;
    ZVDataRef t_data = nullptr;
    ZVJavaObjectRef t_java = nullptr;
    // The calls are wrapped as functions returning bool so that the same list can run before and
    // after the start. The method lookup returns a pointer, so it is compared with null to fit.
    // The lambdas capture by reference and depend on the locals above.
    std::vector<std::function<bool()>> t_calls = {
        [&] {
            return ZVJavaGetMethodId(ZVNAME("java.lang.Object"), ZVSTR("toString"), ZVSTR("()"),
                                     ZVSTR("Ljava/lang/String;"), kZVJavaCallTypeInstance) != nullptr;
        },
        [&] { return ZVJavaCallJNIMethod(ZVNAME("java.lang.Object"), nullptr, 0, nullptr, nullptr, nullptr, 0); },
        [&] { return ZVJavaGetJObjectClassName(t_object, t_string); },
        [&] { return ZVJavaConvertJStringToStringRef(t_object, t_string); },
        [&] { return ZVJavaConvertStringRefToJString(ZVSTR("x"), t_java); },
        [&] { return ZVJavaConvertJByteArrayToDataRef(t_object, t_data); },
        [&] { return ZVJavaConvertDataRefToJByteArray(nullptr, t_java); },
    };

    // Before the start every call fails and says why; an object has no description yet.
    for (const std::function<bool()> &t_call : t_calls)
    {
        EXPECT_FALSE(t_call());
        // Each error is caught before the next call, so every entry in the list is shown to raise
        // its own.
        EXPECT_EQ(CatchErrorType(), "quorvane.java.JRENotSupported");
    }
    EXPECT_EQ(Description(t_object), "<no description>");

    // Starting twice must succeed both times. From here on the process counts as started, so the
    // checks of the unstarted state have to come before this line, and no later test in the same
    // process can expect the JRENotSupported error from these calls.
    ASSERT_TRUE(ZVJavaVMInitialize());
    ASSERT_TRUE(ZVJavaVMInitialize());
    for (const std::function<bool()> &t_call : t_calls)
    {
        EXPECT_FALSE(t_call());
        // After the start a call still returns false but leaves no error, so a caller has to look
        // at the result and cannot rely on a pending error.
        EXPECT_FALSE(ZVErrorIsPending());
    }
    EXPECT_EQ(Description(t_object), "<java: not supported>");
    ZVJavaVMFinalize();
}
} // namespace
