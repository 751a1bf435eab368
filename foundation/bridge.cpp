// The object and Java bridges on a host without either runtime: their types and errors exist so that modules
// naming them load, their operations answer inertly, and the Java signature check works in full.
#include "foundation/bridge.h"

#include <cstring>

#include "foundation/bridge_private.h"
#include "foundation/custom_value.h"
#include "foundation/error.h"
#include "foundation/foreign.h"
#include "foundation/hash.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"

// Starting a bridge only raises a pending flag and installs a hook; the type globals below stay
// null until something needs them. An accessor, an object creation or a request for a bridge type
// by name then runs MakeObjcTypes or MakeJavaErrorTypes, which walk static tables of names and
// globals. The Java object type stands apart and is made by ZVJavaCreateJavaObjectTypeInfo.
// Objects of both bridges are custom values holding one raw pointer that is neither retained nor
// freed here. ZVJavaCheckSignature walks a JNI parameter string alongside the handler's parameter
// types. Finalizing releases the globals and sets them back to null, the state the makers test
// for.
ZVTypeInfoRef kZVObjcObjectTypeInfo = nullptr;
ZVTypeInfoRef kZVObjcIdTypeInfo = nullptr;
ZVTypeInfoRef kZVObjcRetainedIdTypeInfo = nullptr;
ZVTypeInfoRef kZVObjcAutoreleasedIdTypeInfo = nullptr;

ZVTypeInfoRef kZVJavaObjectTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaNativeMethodIdErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaNativeMethodCallErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaBindingStringSignatureErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaCouldNotInitialiseJREErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaJRENotSupportedErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVJavaInterfaceCallbackSignatureErrorTypeInfo = nullptr;

namespace
{
// Set once the virtual machine counts as started; the inert Java calls report "not supported" until then.
bool s_java_vm_started = false;
// Set while the bridge is started and its types are not made yet: they are made when first used or asked
// for by name (see BridgeTypesBeforeNamedType), as most runs use neither bridge.
bool s_objc_pending = false;
bool s_java_pending = false;
// Declared ahead because the Ensure functions need them, while their bodies come after the tables
// and callbacks they use.
bool MakeObjcTypes();
bool MakeJavaErrorTypes();

// True also when the bridge was never started or has been finalized; the type globals are then
// still null, so true means "nothing left to make", not "the types exist".
bool EnsureObjcTypes()
{
    return !s_objc_pending || MakeObjcTypes();
}

bool EnsureJavaErrorTypes()
{
    return !s_java_pending || MakeJavaErrorTypes();
}

bool NameOf(const char *p_text, ZVAutoRelease<ZVNameRef> &r_name)
{
    return ZVNameCreateWithNativeChars(p_text, uint32_t(strlen(p_text)), r_name.Out());
}

// The one reference an object value of either bridge holds.
void *ReferenceOf(ZVValueRef p_value)
{
    // The cast is unchecked: callers must already know that the value is a custom value of a
    // bridge type, whose contents are the single pointer CreateObject stores.
    return *static_cast<void **>(ZVCustomValueGetContentsPtr(static_cast<ZVCustomValueRef>(p_value)));
}

// Stores the pointer as given, without taking ownership of what it refers to, which is why
// ObjectDestroy has nothing to do. r_object is written only on success.
bool CreateObject(ZVTypeInfoRef p_type, void *p_reference, ZVCustomValueRef &r_object)
{
    ZVCustomValueRef t_object;
    if (!ZVValueCreateCustom(p_type, sizeof(void *), t_object))
        return false;
    *static_cast<void **>(ZVCustomValueGetContentsPtr(t_object)) = p_reference;
    r_object = t_object;
    return true;
}

// Compares the type by identity, so a value of another type derived from p_type is refused. The
// null test covers a bridge type that has not been made, when no value can be of it.
bool ObjectIsOfType(ZVValueRef p_value, ZVTypeInfoRef p_type)
{
    return p_type != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeCustom &&
           ZVValueGetTypeInfo(p_value) == p_type;
}

// Both bridges' objects are immutable: a value is its own copy.
bool ObjectCopy(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    // With p_release the caller's reference simply becomes the copy's, so the count does not
    // change; otherwise the copy needs a reference of its own.
    r_copy = p_release ? p_value : ZVValueRetain(p_value);
    return true;
}

void ObjectDestroy(ZVValueRef) {}

// Objects are equal when they hold the same pointer. The Objective-C objects made in this code all
// hold null, so any two of them are equal.
bool ObjectEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    return p_value == p_other || ReferenceOf(p_value) == ReferenceOf(p_other);
}

// ---- Objective-C

uint32_t ObjcObjectHash(ZVValueRef p_value)
{
    // Hashes the same pointer that ObjectEqual compares, so that equal objects hash alike.
    return ZVHashPointer(ReferenceOf(p_value));
}

bool ObjcObjectDescribe(ZVValueRef p_value, ZVStringRef &r_description)
{
    return ZVStringFormat(r_description, "<objc object %p>", ReferenceOf(p_value));
}

const ZVCustomTypeCallbacks kZVObjcObjectCallbacks = {
    0, ObjectDestroy, ObjectCopy, ObjectEqual, ObjcObjectHash, ObjcObjectDescribe, nullptr, nullptr,
};

void IdFinalize(void *) {}

// Serves as both move and copy: the pointer is duplicated bit for bit, no reference is counted,
// and the source is left as it was, which suits the empty IdFinalize.
bool IdCopy(const ZVForeignTypeDescriptor *, void *p_from, void *p_to)
{
    memcpy(p_to, p_from, sizeof(void *));
    return true;
}

// Without a runtime no id can be told from another.
bool IdEqual(const ZVForeignTypeDescriptor *, void *, void *, bool &r_equal)
{
    r_equal = true;
    return true;
}

bool IdHash(const ZVForeignTypeDescriptor *, void *p_contents, uint32_t &r_hash)
{
    r_hash = ZVHashPointer(*static_cast<void **>(p_contents));
    return true;
}

// Every id comes in as an object holding a null id: there is no runtime to keep a real one alive.
bool IdImport(const ZVForeignTypeDescriptor *, void *, bool, ZVValueRef &r_value)
{
    ZVObjcObjectRef t_object;
    // The types must be ensured before the global is read as an argument, since it is null while
    // they are pending.
    if (!EnsureObjcTypes() || !CreateObject(kZVObjcObjectTypeInfo, nullptr, t_object))
        return false;
    r_value = t_object;
    return true;
}

// Shared end of the three exports; p_type only names the failing type in the error. On a mismatch
// nothing is written and the value is not released, even with p_release, so the caller still holds
// its reference.
bool IdExportChecked(ZVTypeInfoRef p_type, ZVValueRef p_value, bool p_release, void *p_id, void *p_contents)
{
    if (!ObjectIsOfType(p_value, kZVObjcObjectTypeInfo))
        return ZVErrorCreateAndThrow(kZVForeignExportErrorTypeInfo, "type", p_type, "reason", ZVSTR("type mismatch"),
                                     nullptr);
    *static_cast<void **>(p_contents) = p_id;
    // Comes after the last failure point, so a reference is given up only when the export
    // succeeds.
    if (p_release)
        ZVValueRelease(p_value);
    return true;
}

bool IdExport(const ZVForeignTypeDescriptor *, ZVValueRef p_value, bool p_release, void *p_contents)
{
    // The type is tested here as well because ReferenceOf casts blindly. A wrong value gives null
    // at this point, and IdExportChecked then throws for it.
    void *t_id = ObjectIsOfType(p_value, kZVObjcObjectTypeInfo) ? ReferenceOf(p_value) : nullptr;
    return IdExportChecked(kZVObjcIdTypeInfo, p_value, p_release, t_id, p_contents);
}

bool RetainedIdExport(const ZVForeignTypeDescriptor *, ZVValueRef p_value, bool p_release, void *p_contents)
{
    // Writes null whatever the object holds, matching ZVObjcObjectGetRetainedId; the value's type
    // is still checked. The autoreleased export does the same.
    return IdExportChecked(kZVObjcRetainedIdTypeInfo, p_value, p_release, nullptr, p_contents);
}

bool AutoreleasedIdExport(const ZVForeignTypeDescriptor *, ZVValueRef p_value, bool p_release, void *p_contents)
{
    return IdExportChecked(kZVObjcAutoreleasedIdTypeInfo, p_value, p_release, nullptr, p_contents);
}

bool IdDescribe(const ZVForeignTypeDescriptor *, void *p_contents, ZVStringRef &r_string)
{
    return ZVStringFormat(r_string, "<objc id %p>", *static_cast<void **>(p_contents));
}

bool RetainedIdDescribe(const ZVForeignTypeDescriptor *, void *p_contents, ZVStringRef &r_string)
{
    return ZVStringFormat(r_string, "<objc retained id %p>", *static_cast<void **>(p_contents));
}

bool AutoreleasedIdDescribe(const ZVForeignTypeDescriptor *, void *p_contents, ZVStringRef &r_string)
{
    return ZVStringFormat(r_string, "<objc autoreleased id %p>", *static_cast<void **>(p_contents));
}

// One id type: what differs between the three. The global is held by address so that one loop can
// test whether the type exists, fill it in and later clear it.
struct IdTypeRow
{
    const char *name;
    ZVTypeInfoRef *global;
    bool (*export_value)(const ZVForeignTypeDescriptor *, ZVValueRef, bool, void *);
    bool (*describe)(const ZVForeignTypeDescriptor *, void *, ZVStringRef &);
};

const IdTypeRow kZVObjcIdTypeRows[] = {
    {"com.quorvane.objc.Id", &kZVObjcIdTypeInfo, IdExport, IdDescribe},
    {"com.quorvane.objc.RetainedId", &kZVObjcRetainedIdTypeInfo, RetainedIdExport, RetainedIdDescribe},
    {"com.quorvane.objc.AutoreleasedId", &kZVObjcAutoreleasedIdTypeInfo, AutoreleasedIdExport,
     AutoreleasedIdDescribe},
};

// Kept at namespace scope so that the address put in the descriptor stays valid after
// RegisterIdType returns.
const ZVForeignPrimitiveType kZVObjcIdLayout = kZVForeignPrimitiveTypePointer;

// Reads kZVObjcObjectTypeInfo by value for the bridge type, so the object type must be made first;
// MakeObjcTypes keeps that order. Descriptor fields not set here stay zero or null.
bool RegisterIdType(const IdTypeRow &p_row)
{
    ZVForeignTypeDescriptor t_descriptor = {};
    t_descriptor.size = sizeof(void *);
    t_descriptor.base_type = kZVNullTypeInfo;
    t_descriptor.bridge_type = kZVObjcObjectTypeInfo;
    t_descriptor.layout = &kZVObjcIdLayout;
    t_descriptor.layout_count = 1;
    t_descriptor.finalize = IdFinalize;
    t_descriptor.move = IdCopy;
    t_descriptor.copy = IdCopy;
    t_descriptor.equal = IdEqual;
    t_descriptor.hash = IdHash;
    t_descriptor.import_value = IdImport;
    t_descriptor.export_value = p_row.export_value;
    t_descriptor.describe = p_row.describe;
    t_descriptor.promoted_type = kZVNullTypeInfo;
    ZVAutoRelease<ZVNameRef> t_name;
    return NameOf(p_row.name, t_name) && ZVNamedForeignTypeInfoCreate(t_name, &t_descriptor, *p_row.global);
}

// ---- Java

bool JavaObjectEqual(ZVValueRef p_value, ZVValueRef p_other)
{
    return ObjectEqual(p_value, p_other);
}

uint32_t JavaObjectHash(ZVValueRef p_value)
{
    void *t_reference = ReferenceOf(p_value);
    // Hashes the bytes of the pointer itself, not the memory it points to, so the reference is
    // never followed and equal objects hash alike.
    return ZVHashBytes(&t_reference, sizeof(t_reference));
}

// Before the virtual machine counts as started an object has no description (an answer, not an error).
bool JavaObjectDescribe(ZVValueRef, ZVStringRef &r_description)
{
    // Returns without throwing, so a caller that gets false here finds no new error.
    if (!s_java_vm_started)
        return false;
    return ZVStringFormat(r_description, "<java: %s>", "not supported");
}

const ZVCustomTypeCallbacks kZVJavaObjectCallbacks = {
    0, ObjectDestroy, ObjectCopy, JavaObjectEqual, JavaObjectHash, JavaObjectDescribe, nullptr, nullptr,
};

struct JavaErrorRow
{
    const char *name;
    const char *message;
    ZVTypeInfoRef *global;
};

// Making, name matching and finalizing all walk these rows, so an error type added here with its
// global is covered by the three of them.
const JavaErrorRow kZVJavaErrorRows[] = {
    {"quorvane.java.NativeMethodIdError", "JNI exception thrown when getting native method id",
     &kZVJavaNativeMethodIdErrorTypeInfo},
    {"quorvane.java.NativeMethodCallError", "JNI exception thrown when calling native method",
     &kZVJavaNativeMethodCallErrorTypeInfo},
    {"quorvane.java.BindingStringSignatureError",
     "Java binding string does not match foreign handler signature or signature not supported",
     &kZVJavaBindingStringSignatureErrorTypeInfo},
    {"quorvane.java.CouldNotInitialiseJREError", "Could not initialise Java Runtime Environment",
     &kZVJavaCouldNotInitialiseJREErrorTypeInfo},
    {"quorvane.java.JRENotSupported", "Java Runtime Environment no supported with current configuration",
     &kZVJavaJRENotSupportedErrorTypeInfo},
    {"quorvane.java.InterfaceCallbackSignatureError", "Handler for interface callback does not match callback signature",
     &kZVJavaInterfaceCallbackSignatureErrorTypeInfo},
};

// The failure of a call that needs the runtime: "not supported" until the virtual machine counts as started,
// a plain no afterwards.
bool JavaUnavailable()
{
    // The error's own type may still be pending, so it has to be made before it can be thrown.
    if (!s_java_vm_started)
        return EnsureJavaErrorTypes() && ZVErrorCreateAndThrow(kZVJavaJRENotSupportedErrorTypeInfo, nullptr);
    return false;
}

// The JNI signature codes.
enum JavaCode : int
{
    // Doubles as the "no match" answer of CodeOfChar and CodeOfType. Callers reject it before
    // comparing codes, so two unknowns never count as equal.
    kJavaCodeNone = 0,
    kJavaCodeVoid = 1,
    kJavaCodeBoolean = 2,
    kJavaCodeByte = 3,
    kJavaCodeChar = 4,
    kJavaCodeShort = 5,
    kJavaCodeInt = 6,
    kJavaCodeLong = 7,
    kJavaCodeFloat = 8,
    kJavaCodeDouble = 9,
    kJavaCodeArray = 10,
    kJavaCodeObject = 11,
};

JavaCode CodeOfChar(unichar_t p_char)
{
    switch (p_char)
    {
    case 'V':
        return kJavaCodeVoid;
    case 'Z':
        return kJavaCodeBoolean;
    case 'B':
        return kJavaCodeByte;
    case 'C':
        return kJavaCodeChar;
    case 'S':
        return kJavaCodeShort;
    case 'I':
        return kJavaCodeInt;
    case 'J':
        return kJavaCodeLong;
    case 'F':
        return kJavaCodeFloat;
    case 'D':
        return kJavaCodeDouble;
    // '[' and 'L' only open a longer token; TokenMatches works out where that token ends.
    case '[':
        return kJavaCodeArray;
    case 'L':
        return kJavaCodeObject;
    default:
        return kJavaCodeNone;
    }
}

// Maps a handler type to the JNI code it stands for. No type gives the char or array code, so a
// 'C' token matches nothing and a '[' token matches only through the array-to-object rule in the
// callers.
JavaCode CodeOfType(ZVTypeInfoRef p_type)
{
    struct TypeCode
    {
        ZVTypeInfoRef type;
        JavaCode code;
    };
    // Built on each call rather than once, so that it holds the type globals' current values.
    const TypeCode t_codes[] = {
        {kZVNullTypeInfo, kJavaCodeVoid},   {kZVBoolTypeInfo, kJavaCodeBoolean},   {kZVSInt8TypeInfo, kJavaCodeByte},
        {kZVSInt16TypeInfo, kJavaCodeShort}, {kZVSInt32TypeInfo, kJavaCodeInt},    {kZVSInt64TypeInfo, kJavaCodeLong},
        {kZVFloatTypeInfo, kJavaCodeFloat}, {kZVDoubleTypeInfo, kJavaCodeDouble},
    };
    // An unbound type has no code; the check reports its own error for it, so the resolution's is dropped.
    bool t_was_pending = ZVErrorIsPending();
    JavaCode t_code = kJavaCodeNone;
    ZVResolvedTypeInfo t_resolved;
    if (ZVTypeInfoResolve(p_type, t_resolved))
    {
        // A type matches an entry directly or through the named type it resolves to, so an alias
        // of a listed type gets the same code.
        for (const TypeCode &t_entry : t_codes)
            if (t_code == kJavaCodeNone && (p_type == t_entry.type || t_resolved.named_type == t_entry.type))
                t_code = t_entry.code;
        // Tried last and by conformance, not identity, so types built on the Java object type
        // count as objects too. While that type has not been made, nothing maps to the object
        // code.
        if (t_code == kJavaCodeNone && kZVJavaObjectTypeInfo != nullptr &&
            ZVTypeInfoConforms(p_type, kZVJavaObjectTypeInfo))
            t_code = kJavaCodeObject;
    }
    // Only an error raised by this lookup may be cleared; one that was pending on entry belongs to
    // the caller and is kept.
    if (!t_was_pending)
        ZVErrorReset();
    return t_code;
}

// Reads one parameter token at x_position and compares it with the handler's type. In "(Lp/A;I)"
// p_end is 7: the first token starts at 1, its ';' is at 5, and x_position becomes 6, where 'I' is
// read next.
bool TokenMatches(ZVStringRef p_signature, uint32_t &x_position, uint32_t p_end, ZVTypeInfoRef p_type)
{
    uint32_t t_start = x_position;
    uint32_t t_at = t_start;
    while (t_at < p_end && ZVStringGetCharAtIndex(p_signature, t_at) == '[')
        t_at++;
    // Reached when the string has no token left for this parameter, or when it ends after '['
    // without an element type.
    if (t_at >= p_end)
        return false;
    unichar_t t_char = ZVStringGetCharAtIndex(p_signature, t_at);
    if (CodeOfChar(t_char) == kJavaCodeNone)
        return false;
    if (t_char == 'L')
    {
        // A class name runs up to its ';'. Without one before p_end the token is malformed and
        // refused.
        while (t_at < p_end && ZVStringGetCharAtIndex(p_signature, t_at) != ';')
            t_at++;
        if (t_at >= p_end)
            return false;
    }
    // Moves past the whole token before the types are compared, so the position advances even on a
    // type mismatch; the caller stops at the first false.
    x_position = t_at + 1;

    JavaCode t_type_code = CodeOfType(p_type);
    if (t_type_code == kJavaCodeNone)
        return false;
    // The code comes from the token's first character, not its element: in "(I[J)" the second
    // token starts at 2 and counts as an array, though the scan stopped on 'J' at 3. Arrays are
    // passed as Java objects, hence the second test.
    JavaCode t_token_code = CodeOfChar(ZVStringGetCharAtIndex(p_signature, t_start));
    return t_token_code == t_type_code || (t_token_code == kJavaCodeArray && t_type_code == kJavaCodeObject);
}

bool ReturnMatches(ZVStringRef p_return, ZVTypeInfoRef p_type, int p_call_type)
{
    JavaCode t_type_code = CodeOfType(p_type);
    // Applies to all call types: a return type without a code fails before p_return is looked at.
    if (t_type_code == kJavaCodeNone)
        return false;
    switch (p_call_type)
    {
    case kZVJavaCallTypeConstructor:
        // A JNI constructor signature returns void while the handler gives back the new object, so
        // the handler's type is tested and p_return is not read. Setters likewise look only at the
        // handler, which must return nothing.
        return t_type_code == kJavaCodeObject;
    case kZVJavaCallTypeSetter:
    case kZVJavaCallTypeStaticSetter:
        return t_type_code == kJavaCodeVoid;
    default:
    {
        if (ZVStringGetLength(p_return) == 0)
            return false;
        // The first character is enough to tell the kind: "[I" reads as an array and is accepted
        // for an object type. Class names are not compared.
        JavaCode t_code = CodeOfChar(ZVStringGetCharAtIndex(p_return, 0));
        return t_code == t_type_code || (t_code == kJavaCodeArray && t_type_code == kJavaCodeObject);
    }
    }
}

bool SignatureMatches(ZVTypeInfoRef p_signature, ZVStringRef p_parameters, ZVStringRef p_return, int p_call_type)
{
    // Tested before the interface case, so a variadic handler is refused there too.
    if (ZVHandlerTypeInfoIsVariadic(p_signature))
        return false;
    // For an interface call neither the strings nor the handler's parameter types are examined.
    if (p_call_type == kZVJavaCallTypeInterface)
        return true;

    // Inside the parentheses.
    uint32_t t_length = ZVStringGetLength(p_parameters);
    // Position 1 skips the '('; t_end is the index of the ')', so "(I)" gives 1 and 2. A string of
    // zero or one character gives an end of 0, and any parameter to be matched then fails.
    uint32_t t_position = 1;
    uint32_t t_end = t_length > 1 ? t_length - 1 : 0;

    // These kinds take the object they act on as the handler's first parameter, which a JNI
    // signature does not list. An instance handler taking an object and an int is therefore
    // matched against "(I)" from index 1.
    bool t_has_target = p_call_type == kZVJavaCallTypeInstance || p_call_type == kZVJavaCallTypeNonVirtual ||
                        p_call_type == kZVJavaCallTypeGetter || p_call_type == kZVJavaCallTypeSetter;
    uint32_t t_count = ZVHandlerTypeInfoGetParameterCount(p_signature);
    for (uint32_t i = t_has_target ? 1 : 0; i < t_count; i++)
        if (!TokenMatches(p_parameters, t_position, t_end, ZVHandlerTypeInfoGetParameterType(p_signature, i)))
            return false;

    return ReturnMatches(p_return, ZVHandlerTypeInfoGetReturnType(p_signature), p_call_type);
}
} // namespace

// ---- Objective-C bridge

ZVTypeInfoRef ZVObjcObjectTypeInfo()
{
    // Going through the accessor matters: the global itself reads null while the types are
    // pending. Null comes back when making them fails.
    return EnsureObjcTypes() ? kZVObjcObjectTypeInfo : nullptr;
}

ZVTypeInfoRef ZVObjcIdTypeInfo()
{
    return EnsureObjcTypes() ? kZVObjcIdTypeInfo : nullptr;
}

ZVTypeInfoRef ZVObjcRetainedIdTypeInfo()
{
    return EnsureObjcTypes() ? kZVObjcRetainedIdTypeInfo : nullptr;
}

ZVTypeInfoRef ZVObjcAutoreleasedIdTypeInfo()
{
    return EnsureObjcTypes() ? kZVObjcAutoreleasedIdTypeInfo : nullptr;
}

// The id passed in is ignored and the object holds null, as do those from the retained and
// autoreleased variants below.
bool ZVObjcObjectCreateWithId(void *, ZVObjcObjectRef &r_object)
{
    return EnsureObjcTypes() && CreateObject(kZVObjcObjectTypeInfo, nullptr, r_object);
}

bool ZVObjcObjectCreateWithRetainedId(void *, ZVObjcObjectRef &r_object)
{
    return EnsureObjcTypes() && CreateObject(kZVObjcObjectTypeInfo, nullptr, r_object);
}

bool ZVObjcObjectCreateWithAutoreleasedId(void *, ZVObjcObjectRef &r_object)
{
    return EnsureObjcTypes() && CreateObject(kZVObjcObjectTypeInfo, nullptr, r_object);
}

void *ZVObjcObjectGetId(ZVObjcObjectRef p_object)
{
    return ReferenceOf(p_object);
}

void *ZVObjcObjectGetRetainedId(ZVObjcObjectRef)
{
    return nullptr;
}

void *ZVObjcObjectGetAutoreleasedId(ZVObjcObjectRef)
{
    return nullptr;
}

bool ZVObjcCreateDelegateWithContext(ZVStringRef, ZVArrayRef, ZVValueRef, ZVObjcObjectRef &)
{
    // The delegate functions answer false without throwing and leave their output parameter
    // untouched.
    return false;
}

bool ZVObjcCreateDelegate(ZVStringRef, ZVArrayRef, ZVObjcObjectRef &)
{
    return false;
}

bool ZVObjcCreateInformalDelegateWithContext(ZVProperListRef, ZVArrayRef, ZVValueRef, ZVObjcObjectRef &)
{
    return false;
}

bool ZVObjcCreateInformalDelegate(ZVProperListRef, ZVArrayRef, ZVObjcObjectRef &)
{
    return false;
}

// Neither the handler nor the context is kept. The result is a new object holding null, owned by
// the caller, or null when it could not be made.
ZVObjcObjectRef ZVObjcObjectCreateActionProxy(ZVHandlerRef, ZVValueRef)
{
    ZVObjcObjectRef t_object;
    if (!EnsureObjcTypes() || !CreateObject(kZVObjcObjectTypeInfo, nullptr, t_object))
        return nullptr;
    return t_object;
}

void *ZVObjcObjectGetActionProxySelector()
{
    return nullptr;
}

namespace
{
// Shared by the maker and the hook, so the name matched is the name registered.
const char kObjcObjectTypeName[] = "com.quorvane.objc.ObjcObject";

bool MakeObjcTypes()
{
    // Making them asks for their named types, which the hook is not told of; a failure leaves the rest to
    // the next need.
    s_objc_pending = false;
    bool t_made = true;
    // Globals already filled are skipped, so a retry after a partial failure makes only what is
    // missing. The object type comes first because the id types refer to it.
    if (kZVObjcObjectTypeInfo == nullptr)
    {
        ZVAutoRelease<ZVNameRef> t_name;
        t_made = NameOf(kObjcObjectTypeName, t_name) &&
                 ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &kZVObjcObjectCallbacks, kZVObjcObjectTypeInfo);
    }
    for (const IdTypeRow &t_row : kZVObjcIdTypeRows)
        if (t_made && *t_row.global == nullptr)
            t_made = RegisterIdType(t_row);
    // Raised again after a failure so that the next EnsureObjcTypes or matching name tries once
    // more.
    s_objc_pending = !t_made;
    return t_made;
}

bool MakeJavaErrorTypes()
{
    // Lowered before anything is made, as in MakeObjcTypes, so that a hook call for one of these
    // names does not start the making again.
    s_java_pending = false;
    ZVAutoRelease<ZVNameRef> t_domain;
    bool t_made = NameOf("java", t_domain);
    for (const JavaErrorRow &t_row : kZVJavaErrorRows)
    {
        // After a first failure the remaining rows fall through here untouched.
        if (!t_made || *t_row.global != nullptr)
            continue;
        ZVAutoRelease<ZVNameRef> t_name;
        ZVAutoRelease<ZVStringRef> t_message;
        t_made = NameOf(t_row.name, t_name) && ZVStringCreateWithCString(t_row.message, t_message.Out()) &&
                 ZVNamedErrorTypeInfoCreate(t_name, t_domain, t_message, *t_row.global);
    }
    s_java_pending = !t_made;
    return t_made;
}

bool IsNamed(ZVNameRef p_name, const char *p_text)
{
    return ZVStringIsEqualToNativeChars(ZVNameGetString(p_name), reinterpret_cast<const char_t *>(p_text),
                                        uint32_t(strlen(p_text)), kZVStringOptionCaselessNormalised);
}

// Told each name a named type is about to be made for: a name of a bridge type not made yet (matched as
// named types match, caselessly) makes that bridge's types first, so that it is found bound as when they
// were made at start-up.
bool BridgeTypesBeforeNamedType(ZVNameRef p_name)
{
    // The flag is tested first, so once the types exist a new named type costs no name comparisons
    // for this bridge.
    if (s_objc_pending)
    {
        bool t_ours = IsNamed(p_name, kObjcObjectTypeName);
        for (const IdTypeRow &t_row : kZVObjcIdTypeRows)
            t_ours = t_ours || IsNamed(p_name, t_row.name);
        // Only a failure ends the hook here; otherwise the Java names are still checked.
        if (t_ours && !MakeObjcTypes())
            return false;
    }
    if (s_java_pending)
        for (const JavaErrorRow &t_row : kZVJavaErrorRows)
            if (IsNamed(p_name, t_row.name))
                return MakeJavaErrorTypes();
    // Names that belong to neither bridge pass straight through, and true lets the named type's
    // creation go on.
    return true;
}
} // namespace

bool ZVObjcInitialize()
{
    // Makes no types. The flag tells both EnsureObjcTypes and the hook that there is something to
    // make.
    s_objc_pending = true;
    return ZVNamedTypeInfoAddPendingHook(BridgeTypesBeforeNamedType);
}

void ZVObjcFinalize()
{
    // Lowered first so that neither the hook nor an accessor makes types again once they are being
    // released; accessors then return null.
    s_objc_pending = false;
    // The id types bridge to the object type: they go first.
    for (const IdTypeRow &t_row : kZVObjcIdTypeRows)
    {
        ZVValueRelease(*t_row.global);
        *t_row.global = nullptr;
    }
    ZVValueRelease(kZVObjcObjectTypeInfo);
    kZVObjcObjectTypeInfo = nullptr;
}

// ---- Java bridge

bool ZVJavaVMInitialize()
{
    // The host's runtime start is empty, so it cannot fail and the error for a failed start is never thrown.
    s_java_vm_started = true;
    return true;
}

// Leaves s_java_vm_started set; only ZVJavaFinalize clears it.
void ZVJavaVMFinalize() {}

ZVTypeInfoRef ZVJavaGetObjectTypeInfo()
{
    // Unlike the Objective-C accessors, does not make the type: the answer is null until
    // ZVJavaCreateJavaObjectTypeInfo has run.
    return kZVJavaObjectTypeInfo;
}

// May be called repeatedly, since an existing type is kept. The type is neither among the pending
// error rows nor known to the hook, so asking for its name does not create it.
bool ZVJavaCreateJavaObjectTypeInfo()
{
    if (kZVJavaObjectTypeInfo != nullptr)
        return true;
    ZVAutoRelease<ZVNameRef> t_name;
    return NameOf("com.quorvane.java.JavaObject", t_name) &&
           ZVNamedCustomTypeInfoCreate(t_name, kZVNullTypeInfo, &kZVJavaObjectCallbacks, kZVJavaObjectTypeInfo);
}

bool ZVJavaObjectCreate(void *p_object, ZVJavaObjectRef &r_object)
{
    // A value asked for before the Java module has started gets the type made for it.
    if (!ZVJavaCreateJavaObjectTypeInfo())
        return false;
    // The pointer is stored unchanged and not retained, so it stays the caller's to manage.
    return CreateObject(kZVJavaObjectTypeInfo, p_object, r_object);
}

void *ZVJavaObjectGetObject(ZVJavaObjectRef p_object)
{
    return ReferenceOf(p_object);
}

bool ZVJavaCheckSignature(ZVTypeInfoRef p_signature, ZVStringRef p_parameters, ZVStringRef p_return,
                          int p_call_type)
{
    // Must come before the match, because CodeOfType compares against the primitive type globals.
    if (!ZVForeignPrimitivesEnsure())
        return false;
    if (SignatureMatches(p_signature, p_parameters, p_return, p_call_type))
        return true;
    // The error type is made only now, so a matching signature never causes the Java error types
    // to be created.
    return EnsureJavaErrorTypes() && ZVErrorCreateAndThrow(kZVJavaBindingStringSignatureErrorTypeInfo, nullptr);
}

void *ZVJavaGetMethodId(ZVNameRef, ZVStringRef, ZVStringRef, ZVStringRef, int)
{
    // Called for the error it may throw; the answer is null either way.
    JavaUnavailable();
    return nullptr;
}

bool ZVJavaCallJNIMethod(ZVNameRef, void *, int, ZVTypeInfoRef, void *, void **, uint32_t)
{
    return JavaUnavailable();
}

// Here and in the conversions below, the output parameter is left unwritten, so callers must not
// read it after the call.
bool ZVJavaGetJObjectClassName(ZVJavaObjectRef, ZVStringRef &)
{
    return JavaUnavailable();
}

bool ZVJavaConvertJStringToStringRef(ZVJavaObjectRef, ZVStringRef &)
{
    return JavaUnavailable();
}

bool ZVJavaConvertStringRefToJString(ZVStringRef, ZVJavaObjectRef &)
{
    return JavaUnavailable();
}

bool ZVJavaConvertJByteArrayToDataRef(ZVJavaObjectRef, ZVDataRef &)
{
    return JavaUnavailable();
}

bool ZVJavaConvertDataRefToJByteArray(ZVDataRef, ZVJavaObjectRef &)
{
    return JavaUnavailable();
}

bool ZVJavaInitialize()
{
    s_java_pending = true;
    return ZVNamedTypeInfoAddPendingHook(BridgeTypesBeforeNamedType);
}

void ZVJavaFinalize()
{
    // Lowered before the releases for the same reason as in ZVObjcFinalize.
    s_java_pending = false;
    for (const JavaErrorRow &t_row : kZVJavaErrorRows)
    {
        ZVValueRelease(*t_row.global);
        *t_row.global = nullptr;
    }
    // Released here although ZVJavaInitialize does not set it up: it may have been made by an
    // explicit call or by the first ZVJavaObjectCreate.
    ZVValueRelease(kZVJavaObjectTypeInfo);
    kZVJavaObjectTypeInfo = nullptr;
    // From here the inert calls report "not supported" again, as before the start.
    s_java_vm_started = false;
}
