/*
 * Checks how type infos are made, shared, named, bound, resolved and compared, and how handler
 * types become libffi call interfaces that can really be called. The tests build types through the
 * fixture, which keeps one reference for each object it is handed and drops them all at tear down.
 * Tear down also fails on a pending error, so a test that provokes a failure reads it with
 * CatchMessage before going on. Named types are found again by name across tests, so each test
 * uses names of its own and undoes the bindings it makes by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/typeinfo_private.h"
#include "tests/foundation/made_values.h"
#include "tests/foundation/value_text.h"

namespace
{
// Owns the type infos a test makes, so that every test ends with its references dropped.
class TypeInfoTest : public ::testing::Test
{
  protected:
    // The error check is not fatal, so the references are dropped even when it fails. CatchMessage
    // runs only in that case, because gtest evaluates the streamed text on failure alone.
    // References go in the order they were taken, a base before the types built on it.
    void TearDown() override
    {
        EXPECT_FALSE(ZVErrorIsPending()) << CatchMessage();
        for (ZVValueRef t_value : m_owned)
            ZVValueRelease(t_value);
    }

    // Takes over one reference, so it is meant for what a create function returned, not for shared
    // globals such as kZVNumberTypeInfo, whose reference the test does not hold. Returning the
    // argument lets a create helper end in one line.
    template <typename T> T Own(T p_value)
    {
        m_owned.push_back(p_value);
        return p_value;
    }

    ZVNameRef OwnName(const char *p_text) { return Own(Name(p_text)); }

    // Finds the named type or makes it. A name seen for the first time comes back unbound, while a
    // built-in name gives the type already registered. The result counts as a new reference in
    // both cases.
    ZVTypeInfoRef Named(const char *p_name)
    {
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVNamedTypeInfoCreate(OwnName(p_name), t_type));
        return Own(t_type);
    }

    ZVTypeInfoRef Optional(ZVTypeInfoRef p_base)
    {
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVOptionalTypeInfoCreate(p_base, t_type));
        return Own(t_type);
    }

    ZVTypeInfoRef Alias(const char *p_name, ZVTypeInfoRef p_target)
    {
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVAliasTypeInfoCreate(OwnName(p_name), p_target, t_type));
        return Own(t_type);
    }

    ZVTypeInfoRef Custom(ZVTypeInfoRef p_base)
    {
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVCustomTypeInfoCreate(p_base, nullptr, t_type));
        return Own(t_type);
    }

    // Makes a custom type and binds it to the name in one step. The call fails when the name is
    // already bound, so two types that live at once need different names.
    ZVTypeInfoRef NamedCustom(const char *p_name, ZVTypeInfoRef p_base)
    {
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVNamedCustomTypeInfoCreate(OwnName(p_name), p_base, nullptr, t_type));
        return Own(t_type);
    }

    // The count is passed explicitly, so the list needs no closing null entry, unlike the calls
    // elsewhere that pass -1.
    ZVTypeInfoRef Handler(std::initializer_list<ZVHandlerTypeFieldInfo> p_parameters, ZVTypeInfoRef p_return,
                          bool p_foreign = false)
    {
        ZVTypeInfoRef t_type = nullptr;
        bool t_made = p_foreign ? ZVForeignHandlerTypeInfoCreate(p_parameters.begin(), int32_t(p_parameters.size()),
                                                                 p_return, t_type)
                                : ZVHandlerTypeInfoCreate(p_parameters.begin(), int32_t(p_parameters.size()),
                                                          p_return, t_type);
        EXPECT_TRUE(t_made) << CatchMessage();
        return Own(t_type);
    }

    // The layout pointer refers to the initializer list, whose storage is gone once the calling
    // expression ends. That is enough because the created type copies the layout codes. Passing
    // kZVNullTypeInfo as p_bridge makes a type without a bridge.
    ZVTypeInfoRef Foreign(std::initializer_list<ZVForeignPrimitiveType> p_layout, uint32_t p_size,
                          ZVTypeInfoRef p_bridge)
    {
        // Clears the fields that are not set below, so the type is made without anything beyond
        // its size, layout and related types.
        ZVForeignTypeDescriptor t_descriptor = {};
        t_descriptor.size = p_size;
        t_descriptor.base_type = kZVNullTypeInfo;
        t_descriptor.bridge_type = p_bridge;
        t_descriptor.promoted_type = kZVNullTypeInfo;
        t_descriptor.layout = p_layout.begin();
        t_descriptor.layout_count = uint32_t(p_layout.size());
        ZVTypeInfoRef t_type = nullptr;
        EXPECT_TRUE(ZVForeignTypeInfoCreate(&t_descriptor, t_type));
        return Own(t_type);
    }

  private:
    // One entry per reference, not per object: an interned type asked for twice is listed twice
    // and must be released twice.
    std::vector<ZVValueRef> m_owned;
};

// The global, the accessor and a lookup by name must all give the same named type. The kind
// belongs to the type it is bound to, which is why it is read through the binding.
TEST_F(TypeInfoTest, BuiltinTypesAreRegisteredUnderTheirNamesAfterStartUp)
{
    struct Case
    {
        const char *name;
        ZVTypeInfoKind kind;
        ZVTypeInfoRef global;
        ZVTypeInfoRef accessor;
        ZVValueTypeCode code;
    };
    const Case t_cases[] = {
        {"quorvane.lang.undefined", kZVTypeInfoKindNull, kZVNullTypeInfo, ZVNullTypeInfo(), kZVValueTypeCodeNull},
        {"quorvane.lang.boolean", kZVTypeInfoKindBoolean, kZVBooleanTypeInfo, ZVBooleanTypeInfo(),
         kZVValueTypeCodeBoolean},
        {"quorvane.lang.number", kZVTypeInfoKindNumber, kZVNumberTypeInfo, ZVNumberTypeInfo(),
         kZVValueTypeCodeNumber},
        {"quorvane.lang.string", kZVTypeInfoKindString, kZVStringTypeInfo, ZVStringTypeInfo(),
         kZVValueTypeCodeString},
        {"quorvane.lang.name", kZVTypeInfoKindName, kZVNameTypeInfo, ZVNameTypeInfo(), kZVValueTypeCodeName},
        {"quorvane.lang.data", kZVTypeInfoKindData, kZVDataTypeInfo, ZVDataTypeInfo(), kZVValueTypeCodeData},
        {"quorvane.lang.array", kZVTypeInfoKindArray, kZVArrayTypeInfo, ZVArrayTypeInfo(), kZVValueTypeCodeArray},
        {"quorvane.lang.stringlist", kZVTypeInfoKindList, kZVListTypeInfo, ZVListTypeInfo(), kZVValueTypeCodeList},
        {"quorvane.lang.set", kZVTypeInfoKindSet, kZVSetTypeInfo, ZVSetTypeInfo(), kZVValueTypeCodeSet},
        {"quorvane.lang.list", kZVTypeInfoKindProperList, kZVProperListTypeInfo, ZVProperListTypeInfo(),
         kZVValueTypeCodeProperList},
        {"quorvane.lang.any", kZVTypeInfoKindAny, kZVAnyTypeInfo, ZVAnyTypeInfo(), kZVValueTypeCodeCustom},
    };
    for (const Case &t_case : t_cases)
    {
        SCOPED_TRACE(t_case.name);
        ZVTypeInfoRef t_named = Named(t_case.name);
        EXPECT_EQ(t_named, t_case.global);
        EXPECT_EQ(t_case.accessor, t_case.global);
        // Fatal, because the next line passes the bound type on and there would be none.
        ASSERT_TRUE(ZVNamedTypeInfoIsBound(t_named));
        EXPECT_EQ(ZVTypeInfoGetKind(ZVNamedTypeInfoGetBoundTypeInfo(t_named)), t_case.kind);
        // The row for any carries the custom code, but any is not what that code maps to, so the
        // lookup is left out for it.
        if (t_case.kind != kZVTypeInfoKindAny)
        {
            EXPECT_EQ(ZVTypeInfoForTypeCode(t_case.code), t_case.global);
        }
    }
    // A type info is itself a value, and its type is given as undefined, here by code and below by
    // value. Records have no single type to return, so their code gives null.
    EXPECT_EQ(ZVTypeInfoForTypeCode(kZVValueTypeCodeTypeInfo), kZVNullTypeInfo);
    EXPECT_EQ(ZVTypeInfoForTypeCode(kZVValueTypeCodeRecord), nullptr);
    EXPECT_EQ(ZVValueGetTypeInfo(kZVTrue), kZVBooleanTypeInfo);
    EXPECT_EQ(ZVValueGetTypeInfo(kZVNumberTypeInfo), kZVNullTypeInfo);
}

// Sharing is checked by comparing pointers. The references stay held until tear down, so equal
// pointers mean one shared object and not an address used again after a release.
TEST_F(TypeInfoTest, EqualDescriptionsInternToOneObject)
{
    ZVTypeInfoRef t_number = kZVNumberTypeInfo;
    ZVTypeInfoRef t_builtin = nullptr, t_builtin_again = nullptr;
    ASSERT_TRUE(ZVBuiltinTypeInfoCreate(kZVTypeInfoKindString, t_builtin));
    ASSERT_TRUE(ZVBuiltinTypeInfoCreate(kZVTypeInfoKindString, t_builtin_again));
    Own(t_builtin);
    Own(t_builtin_again);
    EXPECT_EQ(t_builtin, t_builtin_again);
    // The create function returns the unnamed built-in type that the public name is bound to, not
    // the named type kZVStringTypeInfo itself.
    EXPECT_EQ(t_builtin, ZVNamedTypeInfoGetBoundTypeInfo(kZVStringTypeInfo));

    ZVTypeInfoRef t_optional = Optional(t_number);
    EXPECT_EQ(Optional(t_number), t_optional);
    // An optional of an optional adds nothing, so the same object comes back instead of a second
    // layer.
    EXPECT_EQ(Optional(t_optional), t_optional);
    EXPECT_EQ(ZVOptionalTypeInfoGetBaseTypeInfo(t_optional), t_number);

    // An alias is identified by its name, ignoring case, together with its target. Without a name
    // there is nothing to identify it by, so two nameless aliases of one type stay apart.
    EXPECT_EQ(Alias("Count", t_number), Alias("count", t_number));
    EXPECT_NE(Alias("count", t_number), Alias("count", kZVStringTypeInfo));
    EXPECT_NE(Alias("", t_number), Alias("", t_number));

    EXPECT_EQ(Named("test.intern.Thing"), Named("test.intern.Thing"));
    // Names that differ only in case are one named type, whichever way the lookup probes.
    EXPECT_EQ(Named("Quorvane.Lang.Number"), kZVNumberTypeInfo);

    ZVHandlerTypeFieldInfo t_in = {t_number, kZVHandlerTypeFieldModeIn};
    ZVHandlerTypeFieldInfo t_out = {t_number, kZVHandlerTypeFieldModeOut};
    ZVHandlerTypeFieldInfo t_variadic = {t_number, kZVHandlerTypeFieldModeVariadic};
    // Parameter types, modes, the return type and whether the handler is foreign all take part in
    // the identity. Each inequality below changes one of them.
    EXPECT_EQ(Handler({t_in}, kZVStringTypeInfo), Handler({t_in}, kZVStringTypeInfo));
    EXPECT_NE(Handler({t_in}, kZVStringTypeInfo), Handler({t_out}, kZVStringTypeInfo));
    EXPECT_NE(Handler({t_in}, kZVStringTypeInfo), Handler({t_in}, kZVNumberTypeInfo));
    EXPECT_NE(Handler({t_in}, kZVStringTypeInfo), Handler({t_in}, kZVStringTypeInfo, true));
    // A variadic handler is not the fixed one with the same parameters.
    ZVTypeInfoRef t_fixed = Handler({t_in}, kZVStringTypeInfo);
    ZVTypeInfoRef t_open = Handler({t_in, t_variadic}, kZVStringTypeInfo);
    EXPECT_NE(t_fixed, t_open);
    EXPECT_FALSE(ZVHandlerTypeInfoIsVariadic(t_fixed));
    EXPECT_TRUE(ZVHandlerTypeInfoIsVariadic(t_open));

    ZVNameRef t_domain = OwnName("test");
    ZVStringRef t_template = ZVSTR("went wrong");
    ZVTypeInfoRef t_error = nullptr, t_error_again = nullptr;
    ASSERT_TRUE(ZVErrorTypeInfoCreate(t_domain, t_template, t_error));
    ASSERT_TRUE(ZVErrorTypeInfoCreate(t_domain, t_template, t_error_again));
    Own(t_error);
    Own(t_error_again);
    EXPECT_EQ(t_error, t_error_again);

    // Custom, record and foreign types are each their own type.
    EXPECT_NE(Custom(kZVNullTypeInfo), Custom(kZVNullTypeInfo));
    // The same field given in both list forms: with -1 the list runs up to the entry of two nulls,
    // with 1 the count is explicit. Records are not shared, so even equal fields give two objects.
    ZVRecordTypeFieldInfo t_fields[] = {{OwnName("x"), t_number}, {nullptr, nullptr}};
    ZVTypeInfoRef t_record = nullptr, t_record_again = nullptr;
    ASSERT_TRUE(ZVRecordTypeInfoCreate(t_fields, -1, t_record));
    ASSERT_TRUE(ZVRecordTypeInfoCreate(t_fields, 1, t_record_again));
    Own(t_record);
    Own(t_record_again);
    EXPECT_NE(t_record, t_record_again);
    EXPECT_EQ(ZVRecordTypeInfoGetFieldCount(t_record), 1u);
    EXPECT_EQ(ZVRecordTypeInfoGetFieldType(t_record, 0), t_number);
    // Index 1 is one past the single field and gives null.
    EXPECT_EQ(ZVRecordTypeInfoGetFieldName(t_record, 1), nullptr);
    EXPECT_NE(Foreign({kZVForeignPrimitiveTypeSInt32}, 4, t_number),
              Foreign({kZVForeignPrimitiveTypeSInt32}, 4, t_number));
}

// A named type needs a name, which this call has no way to pass, so the kind is refused and the
// output stays null.
TEST_F(TypeInfoTest, BuiltinCreateRefusesKindsThatCarryFields)
{
    ZVTypeInfoRef t_type = nullptr;
    EXPECT_FALSE(ZVBuiltinTypeInfoCreate(kZVTypeInfoKindNamed, t_type));
    EXPECT_EQ(CatchMessage(), "Can't create typeinfo: not a builtin kind");
    EXPECT_EQ(t_type, nullptr);
}

// Follows one name from unbound to bound, unbound and bound again. The named type stays the same
// object throughout; only what it points to changes.
TEST_F(TypeInfoTest, NamedTypeBindsOnceAndMayBeUnboundAndBoundAgain)
{
    ZVTypeInfoRef t_named = Named("test.bind.Thing");
    EXPECT_FALSE(ZVNamedTypeInfoIsBound(t_named));
    EXPECT_EQ(ZVNamedTypeInfoGetBoundTypeInfo(t_named), nullptr);

    ZVTypeInfoRef t_type = nullptr;
    // Resolving and unbinding both need a binding and raise an error without one. Each message is
    // read before the next call so that it is not taken for a later failure.
    EXPECT_FALSE(ZVNamedTypeInfoResolve(t_named, t_type));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
    EXPECT_FALSE(ZVNamedTypeInfoUnbind(t_named));
    EXPECT_EQ(CatchMessage(), "Can't unbind typeinfo: not bound");

    ZVTypeInfoRef t_custom = Custom(kZVNullTypeInfo);
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_named, t_custom));
    ASSERT_TRUE(ZVNamedTypeInfoResolve(t_named, t_type));
    EXPECT_EQ(t_type, t_custom);

    // Binding a bound name names both the newcomer and the name it collides with.
    EXPECT_FALSE(ZVNamedTypeInfoBind(t_named, Named("test.bind.Other")));
    EXPECT_EQ(CatchMessage(), "Can't bind typeinfo test.bind.Other: already bound to test.bind.Thing");
    // The refused bind left the first binding in place.
    EXPECT_EQ(ZVNamedTypeInfoGetBoundTypeInfo(t_named), t_custom);

    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_named));
    EXPECT_FALSE(ZVNamedTypeInfoIsBound(t_named));
    ZVTypeInfoRef t_other = Custom(kZVNullTypeInfo);
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_named, t_other));
    EXPECT_EQ(ZVNamedTypeInfoGetBoundTypeInfo(t_named), t_other);
    // Another lookup of the name finds the same, rebound type info.
    EXPECT_EQ(ZVNamedTypeInfoGetBoundTypeInfo(Named("TEST.BIND.THING")), t_other);
    // Leaves the name unbound, as the test found it.
    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_named));
}

// These forms create a type and bind it in one call, and what they return is the named type, not
// the type behind it.
TEST_F(TypeInfoTest, NamedCreateFormsBindAndRefuseATakenName)
{
    ZVTypeInfoRef t_error = nullptr;
    ASSERT_TRUE(ZVNamedErrorTypeInfoCreate(OwnName("test.named.Failure"), OwnName("test"), ZVSTR("it failed"),
                                           t_error));
    Own(t_error);
    ASSERT_TRUE(ZVTypeInfoIsNamed(t_error));
    EXPECT_TRUE(ZVTypeInfoIsError(ZVNamedTypeInfoGetBoundTypeInfo(t_error)));
    // The error getters look through the name to the bound error type.
    EXPECT_EQ(Text(ZVErrorTypeInfoGetMessage(t_error)), "it failed");
    EXPECT_EQ(Text(ZVNameGetString(ZVErrorTypeInfoGetDomain(t_error))), "test");
    // A type that is not an error has no domain and gives null; no error is raised.
    EXPECT_EQ(ZVErrorTypeInfoGetDomain(kZVNumberTypeInfo), nullptr);

    ZVCustomTypeCallbacks t_callbacks = {};
    t_callbacks.flags = kZVCustomTypeFlagUnique;
    ZVTypeInfoRef t_custom = nullptr;
    // The name already belongs to an error type. Binding does not look at the kind, so a custom
    // type is refused just the same.
    EXPECT_FALSE(ZVNamedCustomTypeInfoCreate(OwnName("test.named.Failure"), kZVNullTypeInfo, &t_callbacks, t_custom));
    // The fresh custom type has no name, so the message shows its description.
    std::string t_message = CatchMessage();
    // The address inside the brackets differs from run to run, so the start and the end are
    // checked separately. rfind with position 0 can match at the start alone, which makes it a
    // prefix test.
    EXPECT_EQ(t_message.rfind("Can't bind typeinfo <type: unnamed[", 0), 0u) << t_message;
    EXPECT_TRUE(t_message.ends_with("]>: already bound to test.named.Failure")) << t_message;
}

TEST_F(TypeInfoTest, VariadicMarkerMayOnlyEndTheParameters)
{
    ZVHandlerTypeFieldInfo t_in = {kZVNumberTypeInfo, kZVHandlerTypeFieldModeIn};
    ZVHandlerTypeFieldInfo t_variadic = {kZVNumberTypeInfo, kZVHandlerTypeFieldModeVariadic};
    ZVHandlerTypeFieldInfo t_end = {nullptr, kZVHandlerTypeFieldModeIn};

    // With -1 as the count, the list ends at the entry whose type is null.
    ZVHandlerTypeFieldInfo t_open[] = {t_in, t_variadic, t_end};
    ZVTypeInfoRef t_type = nullptr;
    ASSERT_TRUE(ZVHandlerTypeInfoCreate(t_open, -1, kZVNullTypeInfo, t_type));
    Own(t_type);
    EXPECT_TRUE(ZVHandlerTypeInfoIsVariadic(t_type));
    // The variadic marker closes the list but is not a parameter itself: number plus marker gives
    // a count of 1.
    EXPECT_EQ(ZVHandlerTypeInfoGetParameterCount(t_type), 1u);
    EXPECT_EQ(ZVHandlerTypeInfoGetParameterType(t_type, 0), kZVNumberTypeInfo);

    // The marker is refused first in the list, alone or followed by more, and also in the middle.
    const std::vector<std::vector<ZVHandlerTypeFieldInfo>> t_refused = {
        {t_variadic, t_in},
        {t_variadic},
        {t_in, t_variadic, t_in},
    };
    for (const auto &t_parameters : t_refused)
    {
        // t_type still points to the handler made above. Without this reset the null check below
        // could not tell whether the refused call had written to it.
        t_type = nullptr;
        EXPECT_FALSE(ZVHandlerTypeInfoCreate(t_parameters.data(), int32_t(t_parameters.size()), kZVNullTypeInfo,
                                             t_type));
        EXPECT_EQ(CatchMessage(), "Variadic parameter cannot be first, and must be last");
        EXPECT_EQ(t_type, nullptr);
    }
}

// Resolution peels off aliases and an optional, then takes one step through a name. It reports the
// name it went through and the type behind it separately.
TEST_F(TypeInfoTest, ResolutionFollowsAliasesAndOneNamedBinding)
{
    ZVTypeInfoRef t_number = kZVNumberTypeInfo;
    ZVResolvedTypeInfo t_resolved;

    // Two aliases are passed, a to b to number. named_type is then the public number type, and
    // type is the unnamed built-in it is bound to.
    ASSERT_TRUE(ZVTypeInfoResolve(Alias("a", Alias("b", t_number)), t_resolved));
    EXPECT_FALSE(t_resolved.is_optional);
    EXPECT_EQ(t_resolved.named_type, t_number);
    EXPECT_EQ(t_resolved.type, ZVNamedTypeInfoGetBoundTypeInfo(t_number));

    ASSERT_TRUE(ZVTypeInfoResolve(Optional(Alias("c", t_number)), t_resolved));
    EXPECT_TRUE(t_resolved.is_optional);
    EXPECT_EQ(t_resolved.named_type, t_number);

    ZVTypeInfoRef t_custom = Custom(kZVNullTypeInfo);
    ASSERT_TRUE(ZVTypeInfoResolve(t_custom, t_resolved));
    // No name lies on the way to this type, so named_type is null and the type is itself.
    EXPECT_EQ(t_resolved.named_type, nullptr);
    EXPECT_EQ(t_resolved.type, t_custom);

    // A name bound to another name is not followed further.
    ZVTypeInfoRef t_outer = Named("test.resolve.Outer");
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_outer, t_number));
    ASSERT_TRUE(ZVTypeInfoResolve(t_outer, t_resolved));
    EXPECT_EQ(t_resolved.named_type, t_outer);
    // The result is kZVNumberTypeInfo, still a named type, and not the built-in behind it. A
    // caller that needs the final type has to resolve again.
    EXPECT_EQ(t_resolved.type, t_number);
    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_outer));

    // The optional does not hide the unbound name; the whole resolution fails with the error of
    // the inner step.
    EXPECT_FALSE(ZVTypeInfoResolve(Optional(Named("test.resolve.Unbound")), t_resolved));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
}

TEST_F(TypeInfoTest, ConformanceOfBuiltinOptionalAndAnyTypes)
{
    ZVTypeInfoRef t_number = kZVNumberTypeInfo;
    ZVTypeInfoRef t_optional_number = Optional(t_number);
    ZVTypeInfoRef t_alias = Alias("count", t_number);
    struct Case
    {
        const char *what;
        ZVTypeInfoRef source;
        ZVTypeInfoRef target;
        bool conforms;
    };
    // Undefined fits an optional number but not a plain one. In the other direction an optional
    // number is accepted as a number. Built-in types match by their named type, so the unnamed
    // number reached through the binding does not conform to the public name.
    const Case t_cases[] = {
        {"number to any", t_number, kZVAnyTypeInfo, true},
        {"number to itself", t_number, t_number, true},
        {"number to string", t_number, kZVStringTypeInfo, false},
        {"undefined to number", kZVNullTypeInfo, t_number, false},
        {"undefined to optional number", kZVNullTypeInfo, t_optional_number, true},
        {"undefined to any", kZVNullTypeInfo, kZVAnyTypeInfo, true},
        {"optional number to number", t_optional_number, t_number, true},
        {"number to optional number", t_number, t_optional_number, true},
        {"alias of number to number", t_alias, t_number, true},
        {"number to alias of number", t_number, t_alias, true},
        {"any to number", kZVAnyTypeInfo, t_number, false},
        {"unnamed builtin number to number", ZVNamedTypeInfoGetBoundTypeInfo(t_number), t_number, false},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVTypeInfoConforms(t_case.source, t_case.target), t_case.conforms) << t_case.what;
}

// A type is compared with itself before anything is resolved, so an unbound name still conforms to
// itself. Against any it must be resolved first, and that raises the error. A false result can
// therefore mean a mismatch or a pending error.
TEST_F(TypeInfoTest, UnboundTypeConformsToNothingAndLeavesItsErrorPending)
{
    ZVTypeInfoRef t_unbound = Named("test.conform.Unbound");
    EXPECT_TRUE(ZVTypeInfoConforms(t_unbound, t_unbound));
    EXPECT_FALSE(ZVTypeInfoConforms(t_unbound, kZVAnyTypeInfo));
    EXPECT_EQ(CatchMessage(), "Can't resolve typeinfo: not bound");
}

// The bases run from the unnamed leaf to Middle to Base and end at undefined. Conformance follows
// that line upward only.
TEST_F(TypeInfoTest, CustomTypeConformsToTheNamedTypesItDerivesFrom)
{
    ZVTypeInfoRef t_base = NamedCustom("test.conform.Base", kZVNullTypeInfo);
    ZVTypeInfoRef t_middle = NamedCustom("test.conform.Middle", t_base);
    ZVTypeInfoRef t_leaf = Custom(t_middle);
    ZVTypeInfoRef t_unrelated = NamedCustom("test.conform.Unrelated", kZVNullTypeInfo);

    EXPECT_TRUE(ZVTypeInfoConforms(t_leaf, t_middle));
    EXPECT_TRUE(ZVTypeInfoConforms(t_leaf, t_base));
    EXPECT_TRUE(ZVTypeInfoConforms(t_middle, t_base));
    EXPECT_FALSE(ZVTypeInfoConforms(t_base, t_middle));
    EXPECT_FALSE(ZVTypeInfoConforms(t_leaf, t_unrelated));
    // Undefined marks the end of the line of bases and is not itself a type the leaf conforms to.
    EXPECT_FALSE(ZVTypeInfoConforms(t_leaf, kZVNullTypeInfo));
    EXPECT_TRUE(ZVTypeInfoConforms(t_leaf, kZVAnyTypeInfo));
    EXPECT_EQ(ZVCustomTypeInfoGetBaseTypeInfo(t_middle), t_base);
}

// The custom type has the name Loop as its base, and Loop is bound to that same custom type, so
// walking up the bases comes back to where it began. The target is unrelated, so no match can end
// the walk early.
TEST_F(TypeInfoTest, BaseChainThatLoopsThroughARebindingEnds)
{
    ZVTypeInfoRef t_loop = Named("test.conform.Loop");
    ZVTypeInfoRef t_custom = Custom(t_loop);
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_loop, t_custom));
    EXPECT_FALSE(ZVTypeInfoConforms(t_custom, NamedCustom("test.conform.Elsewhere", kZVNullTypeInfo)));

    ZVTypeInfoRef t_name_loop = Named("test.default.Loop");
    // A second loop, through an alias: the name leads to the alias and the alias back to the name.
    // Asking for a default has to give up with null.
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_name_loop, Alias("again", t_name_loop)));
    EXPECT_EQ(ZVTypeInfoGetDefault(t_name_loop), nullptr);

    // Takes both loops apart before tear down releases the types in them.
    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_loop));
    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_name_loop));
}

// A foreign type conforms to its bridge, its bridge conforms to it, and two foreign types with the
// same bridge conform to each other, even when size and layout differ as for int and double.
TEST_F(TypeInfoTest, ForeignTypesConformThroughTheirBridgeAndBases)
{
    ZVTypeInfoRef t_number = kZVNumberTypeInfo;
    ZVTypeInfoRef t_int = Foreign({kZVForeignPrimitiveTypeSInt32}, 4, t_number);
    ZVTypeInfoRef t_double = Foreign({kZVForeignPrimitiveTypeDouble}, 8, t_number);
    ZVTypeInfoRef t_pointer = Foreign({kZVForeignPrimitiveTypePointer}, 8, kZVNullTypeInfo);
    ZVTypeInfoRef t_other_pointer = Foreign({kZVForeignPrimitiveTypePointer}, 8, kZVNullTypeInfo);

    EXPECT_TRUE(ZVTypeInfoConforms(t_int, t_double)) << "same bridge";
    EXPECT_TRUE(ZVTypeInfoConforms(t_int, t_number)) << "bridge is the target";
    EXPECT_TRUE(ZVTypeInfoConforms(t_number, t_int)) << "source is the target's bridge";
    EXPECT_FALSE(ZVTypeInfoConforms(kZVStringTypeInfo, t_int));
    EXPECT_FALSE(ZVTypeInfoConforms(t_pointer, t_other_pointer)) << "no bridge to share";
    // Undefined as a bridge means there is none, so undefined does not conform to the pointer type
    // through it, just as the two pointer types above do not match.
    EXPECT_FALSE(ZVTypeInfoConforms(kZVNullTypeInfo, t_pointer));

    // A shallow copy: its layout pointer still refers to the codes held by t_pointer, which the
    // fixture keeps alive for the rest of the test.
    ZVForeignTypeDescriptor t_descriptor = *ZVForeignTypeInfoGetDescriptor(t_pointer);
    ZVTypeInfoRef t_named_pointer = nullptr;
    ASSERT_TRUE(ZVNamedForeignTypeInfoCreate(OwnName("test.foreign.Handle"), &t_descriptor, t_named_pointer));
    Own(t_named_pointer);
    // The base is the named type, since the line of bases is matched by name. The derived type
    // then conforms to it, but not the other way round.
    t_descriptor.base_type = t_named_pointer;
    ZVTypeInfoRef t_derived = nullptr;
    ASSERT_TRUE(ZVForeignTypeInfoCreate(&t_descriptor, t_derived));
    Own(t_derived);
    EXPECT_TRUE(ZVTypeInfoConforms(t_derived, t_named_pointer));
    EXPECT_FALSE(ZVTypeInfoConforms(t_named_pointer, t_derived));
    // The copy keeps its own layout codes.
    EXPECT_NE(ZVForeignTypeInfoGetDescriptor(t_derived)->layout, t_descriptor.layout);
    EXPECT_EQ(ZVForeignTypeInfoGetDescriptor(t_derived)->layout[0], kZVForeignPrimitiveTypePointer);
}

// Undefined conforms to an optional number but an optional number does not conform to undefined.
// That one-way pair is used to show which side is checked against which for each mode.
TEST_F(TypeInfoTest, HandlerTypesConformByReturnAndParameterDirection)
{
    ZVTypeInfoRef t_number = kZVNumberTypeInfo;
    ZVTypeInfoRef t_optional = Optional(t_number);
    auto t_in = [](ZVTypeInfoRef t) { return ZVHandlerTypeFieldInfo{t, kZVHandlerTypeFieldModeIn}; };
    auto t_out = [](ZVTypeInfoRef t) { return ZVHandlerTypeFieldInfo{t, kZVHandlerTypeFieldModeOut}; };
    auto t_inout = [](ZVTypeInfoRef t) { return ZVHandlerTypeFieldInfo{t, kZVHandlerTypeFieldModeInOut}; };
    struct Case
    {
        const char *what;
        ZVTypeInfoRef source;
        ZVTypeInfoRef target;
        bool conforms;
    };
    // An in parameter of the source must conform to the target's, and for out parameters the roles
    // swap. Inout asks for both, so a one-way pair fails. Modes and counts must match whatever the
    // types are.
    const Case t_cases[] = {
        {"return conforms", Handler({}, t_number), Handler({}, kZVAnyTypeInfo), true},
        {"return does not conform", Handler({}, kZVAnyTypeInfo), Handler({}, t_number), false},
        {"in: source parameter to target's", Handler({t_in(kZVNullTypeInfo)}, t_number),
         Handler({t_in(t_optional)}, t_number), true},
        {"in: the other way", Handler({t_in(t_optional)}, t_number), Handler({t_in(kZVNullTypeInfo)}, t_number),
         false},
        {"out: target parameter to source's", Handler({t_out(t_optional)}, t_number),
         Handler({t_out(kZVNullTypeInfo)}, t_number), true},
        {"out: the other way", Handler({t_out(kZVNullTypeInfo)}, t_number), Handler({t_out(t_optional)}, t_number),
         false},
        {"inout needs both ways", Handler({t_inout(kZVNullTypeInfo)}, t_number),
         Handler({t_inout(t_optional)}, t_number), false},
        {"modes differ", Handler({t_in(t_number)}, t_number), Handler({t_out(t_number)}, t_number), false},
        {"counts differ", Handler({t_in(t_number)}, t_number), Handler({}, t_number), false},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVTypeInfoConforms(t_case.source, t_case.target), t_case.conforms) << t_case.what;
}

// An optional defaults to undefined, not to the default of its base. Any and custom types have no
// default and give null. So does an unbound name, and without an error, as tear down would
// otherwise fail.
TEST_F(TypeInfoTest, DefaultsFollowAliasesAndNamedTypes)
{
    struct Case
    {
        const char *what;
        ZVTypeInfoRef type;
        ZVValueRef value;
    };
    // Values are compared as pointers, so the defaults must be the shared constants themselves and
    // not equal copies.
    const Case t_cases[] = {
        {"string", kZVStringTypeInfo, kZVEmptyString},
        {"any", kZVAnyTypeInfo, nullptr},
        {"undefined", kZVNullTypeInfo, kZVNull},
        {"boolean", kZVBooleanTypeInfo, kZVFalse},
        {"number", kZVNumberTypeInfo, kZVZero},
        {"name", kZVNameTypeInfo, kZVEmptyName},
        {"alias of number", Alias("count", kZVNumberTypeInfo), kZVZero},
        {"optional string", Optional(kZVStringTypeInfo), kZVNull},
        {"unbound name", Named("test.default.Unbound"), nullptr},
        {"custom", Custom(kZVNullTypeInfo), nullptr},
    };
    for (const Case &t_case : t_cases)
        EXPECT_EQ(ZVTypeInfoGetDefault(t_case.type), t_case.value) << t_case.what;
}

TEST_F(TypeInfoTest, DescriptionShowsTheNameOrTheAddress)
{
    EXPECT_EQ(Description(kZVNumberTypeInfo), "<type: quorvane.lang.number>");
    ZVTypeInfoRef t_builtin = ZVNamedTypeInfoGetBoundTypeInfo(kZVNumberTypeInfo);
    // The longest text here is 24 characters before the address, up to 18 for a 64-bit pointer
    // written as 0x and 16 digits, and 2 after it: 44, well within the 64 bytes.
    char t_expected[64];
    snprintf(t_expected, sizeof(t_expected), "<type: unnamed[%p]>", static_cast<void *>(t_builtin));
    EXPECT_EQ(Description(t_builtin), t_expected);
    ZVTypeInfoRef t_optional = Optional(kZVNumberTypeInfo);
    // The optional has no name of its own, so its own address is shown and the name of its base
    // does not appear.
    snprintf(t_expected, sizeof(t_expected), "<type: optional unnamed[%p]>", static_cast<void *>(t_optional));
    EXPECT_EQ(Description(t_optional), t_expected);
}

// ---- Call interfaces

double AddReals(double p_left, double p_right)
{
    return p_left + p_right;
}

// Must match the foreign type built for it below. With doubles aligned to 8 bytes it holds 4 for
// the count, 4 of padding and 8 for the scale: the 16 given there as the size.
struct Pair
{
    uint32_t count;
    double scale;
};

// Takes the struct by value, so the call gives the right result only if libffi was told the true
// types of both fields.
double ScalePair(Pair p_pair)
{
    return p_pair.count * p_pair.scale;
}

TEST_F(TypeInfoTest, CallInterfaceCallsACFunctionWithForeignArguments)
{
    ZVTypeInfoRef t_double = Foreign({kZVForeignPrimitiveTypeDouble}, 8, kZVNumberTypeInfo);
    ZVHandlerTypeFieldInfo t_in = {t_double, kZVHandlerTypeFieldModeIn};
    ZVTypeInfoRef t_handler = Handler({t_in, t_in}, t_double, true);

    ffi_cif *t_cif = nullptr;
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_handler, kZVHandlerTypeInfoAbiDefault, t_cif));
    EXPECT_EQ(t_cif->nargs, 2u);
    // A layout of one code maps to libffi's own type object, so the pointers can be compared
    // directly.
    EXPECT_EQ(t_cif->rtype, &ffi_type_double);
    double t_left = 1.5, t_right = 2.25, t_sum = 0;
    // ffi_call wants the address of each argument, in parameter order, and writes the result into
    // the storage passed before them.
    void *t_arguments[] = {&t_left, &t_right};
    ffi_call(t_cif, FFI_FN(AddReals), &t_sum, t_arguments);
    EXPECT_EQ(t_sum, 3.75);

    // The interface is made once; the conventions of another platform share it here.
    ffi_cif *t_again = nullptr;
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_handler, kZVHandlerTypeInfoAbiDefault, t_again));
    EXPECT_EQ(t_again, t_cif);
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_handler, kZVHandlerTypeInfoAbiStdcall, t_again));
    EXPECT_EQ(t_again, t_cif);

    // Two codes make a struct layout whose elements are in the order of Pair's fields.
    ZVTypeInfoRef t_pair = Foreign({kZVForeignPrimitiveTypeUInt32, kZVForeignPrimitiveTypeDouble}, 16,
                                   kZVProperListTypeInfo);
    ZVHandlerTypeFieldInfo t_pair_in = {t_pair, kZVHandlerTypeFieldModeIn};
    // The fixture owns this handler, so it outlives the statement and is still there when its
    // interface is used for the call below.
    ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(Handler({t_pair_in}, t_double, true), kZVHandlerTypeInfoAbiCdecl,
                                               t_cif));
    EXPECT_EQ(ZVForeignTypeInfoGetLayoutType(t_pair)->size, sizeof(Pair));
    Pair t_value = {3, 0.5};
    double t_scaled = 0;
    void *t_pair_arguments[] = {&t_value};
    ffi_call(t_cif, FFI_FN(ScalePair), &t_scaled, t_pair_arguments);
    // 3 * 0.5 = 1.5, which needs both fields to arrive in their right places.
    EXPECT_EQ(t_scaled, 1.5);
}

// A foreign in parameter is passed by its own layout. A value of the language is passed as a
// pointer, and an out parameter as the address to write to, even when its type is foreign: t_int
// is a pointer in the second place and a plain integer in the third.
TEST_F(TypeInfoTest, CallInterfacePassesValuesAndOutParametersByAddress)
{
    ZVTypeInfoRef t_int = Foreign({kZVForeignPrimitiveTypeSInt32}, 4, kZVNumberTypeInfo);
    ZVHandlerTypeFieldInfo t_parameters[] = {
        {kZVStringTypeInfo, kZVHandlerTypeFieldModeIn},
        {t_int, kZVHandlerTypeFieldModeOut},
        {t_int, kZVHandlerTypeFieldModeIn},
    };
    struct Case
    {
        ZVTypeInfoRef return_type;
        ffi_type *return_layout;
    };
    // A return type of undefined means the function returns nothing, so it maps to void and not to
    // a pointer.
    const Case t_cases[] = {{kZVNullTypeInfo, &ffi_type_void}, {kZVStringTypeInfo, &ffi_type_pointer},
                            {t_int, &ffi_type_sint32}};
    for (const Case &t_case : t_cases)
    {
        ZVTypeInfoRef t_handler = nullptr;
        ASSERT_TRUE(ZVHandlerTypeInfoCreate(t_parameters, 3, t_case.return_type, t_handler));
        Own(t_handler);
        ffi_cif *t_cif = nullptr;
        ASSERT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_handler, kZVHandlerTypeInfoAbiDefault, t_cif));
        EXPECT_EQ(t_cif->rtype, t_case.return_layout);
        EXPECT_EQ(t_cif->arg_types[0], &ffi_type_pointer);
        EXPECT_EQ(t_cif->arg_types[1], &ffi_type_pointer);
        EXPECT_EQ(t_cif->arg_types[2], &ffi_type_sint32);
    }
}

// Making a handler type with unusable parts succeeds. The trouble shows only when its call
// interface is requested, and these cases cover the ways that request can fail.
TEST_F(TypeInfoTest, CallInterfaceRefusesUnboundTypesAndUnknownConventions)
{
    ZVTypeInfoRef t_unbound = Named("test.ffi.Unbound");
    // The unbound name sits inside an optional and must still be found and named in the message.
    ZVHandlerTypeFieldInfo t_in = {Optional(t_unbound), kZVHandlerTypeFieldModeIn};
    ffi_cif *t_cif = nullptr;
    EXPECT_FALSE(ZVHandlerTypeInfoGetLayoutType(Handler({t_in}, kZVNullTypeInfo), kZVHandlerTypeInfoAbiDefault, t_cif));
    EXPECT_EQ(CatchMessage(), "attempt to use unbound named type test.ffi.Unbound");

    // A named handler type answers for its binding, and an unbound one cannot be prepared.
    ZVTypeInfoRef t_named = Named("test.ffi.Handler");
    EXPECT_FALSE(ZVHandlerTypeInfoGetLayoutType(t_named, kZVHandlerTypeInfoAbiDefault, t_cif));
    EXPECT_EQ(CatchMessage(), "attempt to use unbound named type test.ffi.Handler");
    // The same request that just failed now succeeds, so the earlier failure was not remembered.
    ASSERT_TRUE(ZVNamedTypeInfoBind(t_named, Handler({}, kZVNullTypeInfo)));
    EXPECT_TRUE(ZVHandlerTypeInfoGetLayoutType(t_named, kZVHandlerTypeInfoAbiDefault, t_cif));
    // A convention number that is not known fails even though this handler already has a working
    // interface for the default one.
    EXPECT_FALSE(ZVHandlerTypeInfoGetLayoutType(t_named, 9, t_cif));
    EXPECT_EQ(CatchMessage(), "unexpected libffi failure");
    ASSERT_TRUE(ZVNamedTypeInfoUnbind(t_named));

    // The type can be created, but its code has no libffi counterpart. Its layout type is
    // therefore null, and a handler that uses it cannot be prepared.
    ZVTypeInfoRef t_no_layout = Foreign({ZVForeignPrimitiveType(40)}, 4, kZVNullTypeInfo);
    EXPECT_EQ(ZVForeignTypeInfoGetLayoutType(t_no_layout), nullptr);
    ZVHandlerTypeFieldInfo t_odd = {t_no_layout, kZVHandlerTypeFieldModeIn};
    EXPECT_FALSE(ZVHandlerTypeInfoGetLayoutType(Handler({t_odd}, kZVNullTypeInfo), kZVHandlerTypeInfoAbiDefault, t_cif));
    EXPECT_EQ(CatchMessage(), "unexpected libffi failure");
}
// A layer's types made on first need: its hook is told each name before the named type is made, and binds
// its own then, so the first to ask finds them bound; a hook that fails makes the request fail with its error.
std::vector<std::string> s_hook_seen;
// The hook's own reference keeps its type alive (and bound), as a layer keeps the types it makes.
ZVTypeInfoRef s_hook_type = nullptr;
// Called with each name being requested. Returning true lets the request go on, also for names
// this hook has no interest in; false makes the request fail.
bool BindsLazyNames(ZVNameRef p_name)
{
    // Recorded before any decision, so the list shows each call and not just those that led to a
    // type.
    s_hook_seen.push_back(Text(ZVNameGetString(p_name)));
    if (Text(ZVNameGetString(p_name)) == "test.hook.Failing")
        return ZVErrorThrowGeneric(ZVSTR("the hook could not make its types"));
    if (Text(ZVNameGetString(p_name)) != "test.hook.Lazy")
        return true;
    // The type was made by an earlier call. Going on would try to bind a name that is already
    // bound, and that is refused.
    if (s_hook_type != nullptr)
        return true;
    ZVTypeInfoRef t_custom = nullptr;
    // The steps run in order and stop at the first failure, whose error stays pending for the
    // request to report. The binding has to be in place before the hook returns, since the
    // requester looks at it right after.
    bool t_bound = ZVCustomTypeInfoCreate(kZVNullTypeInfo, nullptr, t_custom) &&
                   ZVNamedTypeInfoCreate(p_name, s_hook_type) && ZVNamedTypeInfoBind(s_hook_type, t_custom);
    // The binding now keeps the custom type alive, so the reference from its creation is given up.
    // The one in s_hook_type is kept.
    ZVValueRelease(t_custom);
    return t_bound;
}

TEST_F(TypeInfoTest, PendingHookBindsItsTypesBeforeTheFirstRequest)
{
    ASSERT_TRUE(ZVNamedTypeInfoAddPendingHook(BindsLazyNames));
    // Adding the same hook again succeeds but must not register it twice; otherwise each name
    // would appear twice in the list below.
    ASSERT_TRUE(ZVNamedTypeInfoAddPendingHook(BindsLazyNames));
    s_hook_seen.clear();
    // Named makes the request, the hook binds the type during it, and the result is already bound
    // when it comes back.
    EXPECT_TRUE(ZVNamedTypeInfoIsBound(Named("test.hook.Lazy")));
    EXPECT_FALSE(ZVNamedTypeInfoIsBound(Named("test.hook.Other")));
    // Added twice, told once per request, and not told of the request it makes itself.
    EXPECT_EQ(s_hook_seen, (std::vector<std::string>{"test.hook.Lazy", "test.hook.Other"}));

    ZVTypeInfoRef t_type = nullptr;
    // Calls the create function directly because Named would record the expected failure as a
    // failed check.
    EXPECT_FALSE(ZVNamedTypeInfoCreate(OwnName("test.hook.Failing"), t_type));
    EXPECT_EQ(CatchMessage(), "the hook could not make its types");
    // The hook took this reference itself, so it is not among those the fixture releases and has
    // to be dropped here.
    ZVValueRelease(s_hook_type);
}

} // namespace
