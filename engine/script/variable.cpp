// Script variables and the global list.
#include "engine/script/variable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/runtime/main_loop.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_box.h"
#include "engine/script/script_handler.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"

// Holds script values and keeps the globals in one linked list, searched by caseless name with the
// newest first. Looking up a "$" name, or asking for the head of the list, first runs the
// environment import if one was deferred. A whole value is replaced by a copy, while an addition
// goes through Modify to text or bytes: the held value is made private and changeable, then grown.
// An element is copied, changed and stored back at its path. Set, StoreExecValue, Modify and
// ReplaceRange call SyncEnvironment once the value is in place; SetValue, SetNativeChars and Clear
// do not.
static bool ExtendString(ZVStringRef x_target, ZVStringRef p_text, ZVVariableModifyMode p_mode);

// Newest first; never shrinks while the engine runs.
static ZVVariable *s_globals = nullptr;
// Made on the first call of ZVVariableGetMessage and never linked into s_globals, so a search of
// the globals does not meet it and ZVVariableFinalizeGlobals deletes it separately.
static ZVVariable *s_message = nullptr;

// A new variable is in no list and has neither name nor value; the functions that create it fill
// in the name and flags afterwards.
ZVVariable::ZVVariable()
    : m_name(nullptr), m_value(ZVExecValueMakeNone()), m_next(nullptr), m_is_message(false),
      m_is_environment(false), m_is_global(false), m_is_literal_name(false)
{
}

static bool s_keep_large_arrays_at_quit = false;

// Only the destructor reads this flag, and it matters only once ZVEngineGetQuit() is true.
void ZVVariableKeepLargeArraysAtQuit(bool p_keep)
{
    s_keep_large_arrays_at_quit = p_keep;
}

ZVVariable::~ZVVariable()
{
    // All the conditions must hold: the flag, an array value, the engine quitting, and at least
    // kZVArrayKeptAtQuit elements. An array of exactly that count is kept, one with an element
    // fewer is released. A kept array is simply left allocated until the process ends.
    bool t_kept = s_keep_large_arrays_at_quit && m_value.type == kZVExecValueTypeArrayRef && ZVEngineGetQuit() &&
                  m_value.arrayref_value != nullptr &&
                  ZVArrayGetCount(m_value.arrayref_value) >= kZVArrayKeptAtQuit;
    if (!t_kept)
        ZVExecValueRelease(m_value);
    // Anonymous variables have no name.
    if (m_name != nullptr)
        ZVValueRelease(m_name);
}

using ZVVariablePool = ZVRecordPool<sizeof(ZVVariable), 256>;

// A record of another size (a subclass) goes to the allocator.
void *ZVVariable::operator new(size_t p_size, const std::nothrow_t &) noexcept
{
    // The pool's slots are exactly sizeof(ZVVariable) bytes, so a larger record would run over its
    // neighbour. Both ways give null rather than throw, which is why creation tests the result.
    return p_size == sizeof(ZVVariable) ? ZVVariablePool::Allocate() : ::operator new(p_size, std::nothrow);
}

void ZVVariable::operator delete(void *p_record, size_t p_size) noexcept
{
    // The same size test as in operator new sends a record back to where it came from. If one of
    // the two changes, the other must too, or pool slots would reach the general allocator.
    if (p_size == sizeof(ZVVariable))
        ZVVariablePool::Release(p_record);
    else
        ::operator delete(p_record);
}

// ---- Creation and globals.

bool ZVVariableCreate(ZVNameRef p_name, ZVVariable *&r_variable)
{
    // The caller owns the new variable. It is not put into the list of globals; only LookupGlobal
    // does that. On failure r_variable is left as it was, which ZVVariableGetMessage relies on.
    ZVVariable *t_variable = new (std::nothrow) ZVVariable();
    if (t_variable == nullptr)
        return ZVErrorThrowOutOfMemory();
    // The variable holds its own reference to the name, which the destructor gives back.
    t_variable->m_name = p_name != nullptr ? ZVValueRetain(p_name) : nullptr;
    r_variable = t_variable;
    return true;
}

bool ZVVariableCreateAnonymous(ZVVariable *&r_variable)
{
    return ZVVariableCreate(nullptr, r_variable);
}

// Non-null exactly while an import is pending, so it also serves as the flag that the lookups
// test.
static bool (*s_environment_import)() = nullptr;
// The newest global when the import was deferred: the environment's globals go in front of it.
static ZVVariable *s_environment_place = nullptr;

void ZVVariableDeferEnvironment(bool (*p_import)())
{
    // Nothing is imported yet. The first lookup of a suitable "$" name, or
    // ZVVariableGetFirstGlobal, runs the import.
    s_environment_import = p_import;
    s_environment_place = s_globals;
}

bool ZVVariableImportDeferredEnvironment()
{
    // Runs the import at most once per deferral and leaves the list as if it had run at that time.
    // With A in the list at the deferral and B and C made later, the list is C, B, A. C and B are
    // set aside, the import puts P and then Q before A, and the result is C, B, Q, P, A.
    bool (*t_import)() = s_environment_import;
    if (t_import == nullptr)
        return true;
    // Cleared before the call, because a "$" lookup made by the import itself leads back to this
    // function and would otherwise start the import again without end.
    s_environment_import = nullptr;
    // The globals made since the deferral are set aside while the import runs, then put back in front.
    ZVVariable *t_newer = nullptr;
    ZVVariable *t_oldest_newer = nullptr;
    // None of the globals set aside can be one the import is to make: looking up such a name would
    // have run the import first.
    if (s_globals != s_environment_place)
    {
        t_newer = s_globals;
        // Stops at the last global made since the deferral. The place is still in the list, since
        // globals leave it only in ZVVariableFinalizeGlobals, which clears the place too. When
        // there were no globals at the deferral the place is null and the walk stops at the end of
        // the list.
        for (t_oldest_newer = s_globals; t_oldest_newer->m_next != s_environment_place;
             t_oldest_newer = t_oldest_newer->m_next)
            ;
        s_globals = s_environment_place;
    }
    s_environment_place = nullptr;
    bool t_ok = t_import();
    if (t_newer != nullptr)
    {
        // Done whether or not the import succeeded; otherwise a failure would lose every global
        // made since the deferral.
        t_oldest_newer->m_next = s_globals;
        s_globals = t_newer;
    }
    return t_ok;
}

// A "$" name the environment can give: not "$" alone, nor a command-line argument's "$#", "$0", "$1", ...
static bool NameMayComeFromEnvironment(ZVStringRef p_name)
{
    // Only the character after the "$" is looked at: "$HOME" passes, while "$", "$#", "$1" and
    // also "$2x" are refused.
    if (ZVStringGetLength(p_name) < 2 || ZVStringGetCharAtIndex(p_name, 0) != u'$')
        return false;
    unichar_t t_char = ZVStringGetCharAtIndex(p_name, 1);
    return !(t_char == u'#' || (t_char >= u'0' && t_char <= u'9'));
}

// A failed import leaves its error thrown; the search goes on among the globals there are.
static void ImportEnvironmentFor(ZVNameRef p_name)
{
    if (s_environment_import != nullptr && NameMayComeFromEnvironment(ZVNameGetString(p_name)))
        ZVVariableImportDeferredEnvironment();
}

ZVVariable *ZVVariableFindGlobal(ZVNameRef p_name)
{
    // Must come before the walk, since the import adds to the list that is about to be searched.
    ImportEnvironmentFor(p_name);
    for (ZVVariable *t_variable = s_globals; t_variable != nullptr; t_variable = t_variable->GetNext())
        if (ZVNameIsEqualToCaseless(t_variable->GetName(), p_name))
            return t_variable;
    return nullptr;
}

ZVVariable *ZVVariableFindGlobalByCString(const char *p_name)
{
    // The rule of NameMayComeFromEnvironment, applied to a C string; the two have to change
    // together. The second character is read only after the first is known to be "$", so an empty
    // name is not read past its end.
    if (s_environment_import != nullptr && p_name[0] == '$' && p_name[1] != '\0' && p_name[1] != '#' &&
        !(p_name[1] >= '0' && p_name[1] <= '9'))
        ZVVariableImportDeferredEnvironment();
    for (ZVVariable *t_variable = s_globals; t_variable != nullptr; t_variable = t_variable->GetNext())
        if (ZVStringIsEqualToCString(ZVNameGetString(t_variable->GetName()), p_name, kZVStringOptionCaseless))
            return t_variable;
    return nullptr;
}

ZVVariable *ZVVariableGetFirstGlobal()
{
    // The caller can walk on from the head, so the list has to be complete first. A failed import
    // still gives the globals there are.
    ZVVariableImportDeferredEnvironment();
    return s_globals;
}

// The environment name of a "$" global: the rest of its name.
static bool CopyEnvironmentName(ZVNameRef p_name, ZVStringRef &r_name)
{
    // Callers make sure that something follows the "$", so the count does not drop to zero or
    // below: "$HOME" has 5 characters, and the range from 1 with length 4 gives "HOME".
    ZVStringRef t_string = ZVNameGetString(p_name);
    return ZVStringCopySubstring(t_string, ZVRangeMake(1, ZVStringGetLength(t_string) - 1), r_name);
}

static bool NameIsEnvironment(ZVNameRef p_name)
{
    // Wider than NameMayComeFromEnvironment: "$" and "$1" count as well and get the environment
    // flag. IsEnvironmentWritable later excludes them from being written.
    ZVStringRef t_string = ZVNameGetString(p_name);
    return ZVStringGetLength(t_string) > 0 && ZVStringGetCharAtIndex(t_string, 0) == u'$';
}

// Reading the environment again for a global that is assigned at once was a third of importing the
// environment at start-up.
bool ZVVariable::LookupGlobal(ZVNameRef p_name, bool p_read_environment, ZVVariable *&r_variable)
{
    // Finds the global or makes it. Unlike ZVVariableFindGlobal, this reports a failed import to
    // its caller. After a successful one the search below finds nothing pending and does not
    // import again.
    if (s_environment_import != nullptr && NameMayComeFromEnvironment(ZVNameGetString(p_name)) &&
        !ZVVariableImportDeferredEnvironment())
        return false;
    ZVVariable *t_found = ZVVariableFindGlobal(p_name);
    if (t_found != nullptr)
    {
        r_variable = t_found;
        return true;
    }

    ZVVariable *t_variable = nullptr;
    if (!ZVVariableCreate(p_name, t_variable))
        return false;
    t_variable->m_is_global = true;
    if (NameIsEnvironment(p_name))
    {
        // Set even when the environment is not read, so that later assignments still reach it
        // through SyncSpecial.
        t_variable->m_is_environment = true;
        ZVAutoRelease<ZVStringRef> t_env_name;
        ZVAutoRelease<ZVStringRef> t_env_value;
        // Only a failing SetValue gives the variable up. A name the environment does not have ends
        // the chain earlier, and the global is made without a value.
        if (p_read_environment && ZVStringGetLength(ZVNameGetString(p_name)) > 1 &&
            CopyEnvironmentName(p_name, t_env_name.Out()) && ZVSystemGetEnv(t_env_name, t_env_value.Out()) &&
            !t_variable->SetValue(t_env_value))
        {
            // Plain deletion is enough, as the variable has not been linked yet.
            delete t_variable;
            return false;
        }
    }
    // Linked last, so the list never holds a global whose making failed. Being put in front, it is
    // the first one the next search meets.
    t_variable->m_next = s_globals;
    s_globals = t_variable;
    r_variable = t_variable;
    return true;
}

bool ZVVariableLookupGlobal(ZVNameRef p_name, ZVVariable *&r_variable)
{
    return ZVVariable::LookupGlobal(p_name, true, r_variable);
}

void ZVVariableFinalizeGlobals()
{
    // The pending import is dropped rather than run, and the place is cleared because the global
    // it points to is about to be deleted.
    s_environment_import = nullptr;
    s_environment_place = nullptr;
    while (s_globals != nullptr)
    {
        // Read before the deletion, which takes the link away with the record.
        ZVVariable *t_next = s_globals->m_next;
        delete s_globals;
        s_globals = t_next;
    }
    delete s_message;
    s_message = nullptr;
}

ZVVariable *ZVVariableGetMessage()
{
    // When memory runs out s_message stays null, so the caller gets null and the next call tries
    // again.
    if (s_message == nullptr && ZVVariableCreate(ZVNAME("msg"), s_message))
        s_message->SetIsMessage(true);
    return s_message;
}

bool ZVVariableLookupGlobalAndSet(ZVStringRef p_name, ZVStringRef p_value)
{
    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_name, t_name.Out()))
        return false;
    ZVVariable *t_variable;
    // The value found in the environment would be overwritten at once, so it is not read. SetValue
    // below does not sync either: the process environment keeps what it had.
    if (!ZVVariable::LookupGlobal(t_name, false, t_variable))
        return false;
    return t_variable->SetValue(p_value);
}

// ---- Reading.

// Boxes a plain value into a value reference; only memory can make it fail. Numbers, the commonest plain
// values, are boxed without the context the general conversion needs.
static bool BoxPlainValue(const ZVExecValue &p_value, ZVValueRef &r_value)
{
    ZVNumberRef t_number;
    switch (p_value.type)
    {
    case kZVExecValueTypeDouble:
        if (!ZVNumberCreateWithReal(p_value.double_value, t_number))
            return false;
        r_value = t_number;
        return true;
    case kZVExecValueTypeInt:
        if (!ZVNumberCreateWithInteger(p_value.int_value, t_number))
            return false;
        r_value = t_number;
        return true;
    default:
        break;
    }
    // The general conversion needs a context, but there is no running handler at hand here, so an
    // empty one stands in for the call.
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    ZVExecValue t_copy = p_value;
    return ZVExecTypeConvertToValueRef(t_context, t_copy.type, &t_copy, r_value);
}

ZVValueRef ZVVariable::GetValueRef()
{
    // The result is borrowed from the variable and holds only until its value next changes. A
    // literal name stands for its own name, whatever m_value contains.
    if (m_is_literal_name)
        return m_name != nullptr ? ZVValueRef(m_name) : ZVValueRef(kZVEmptyName);
    if (m_value.type == kZVExecValueTypeNone)
        return kZVNull;
    if (!ZVExecTypeIsValueRef(m_value.type))
    {
        // Reading turns the plain value into a boxed one for good: a variable holding the double
        // 2.5 holds a number value afterwards, and further reads return that same value without
        // boxing again. If boxing fails the plain value stays and the caller sees kZVNull.
        ZVValueRef t_boxed;
        if (!BoxPlainValue(m_value, t_boxed))
            return kZVNull;
        m_value.storage_bits = 0;
        m_value.valueref_value = t_boxed;
        m_value.type = kZVExecValueTypeValueRef;
    }
    return m_value.valueref_value;
}

bool ZVVariable::CopyValueRef(ZVValueRef &r_value)
{
    // The caller owns the copy. A plain number gets boxed inside the variable on the way;
    // CopyValue avoids that.
    return ZVValueCopy(GetValueRef(), r_value);
}

bool ZVVariable::CopyValue(ZVExecContext &, ZVExecValue &r_value)
{
    if (m_is_literal_name)
    {
        r_value = ZVExecValueMakeValueRef(GetValueRef());
        return true;
    }
    // Keeps the kind of the value, so a plain double is handed on as a double.
    return ZVExecValueCopy(m_value, r_value);
}

bool ZVVariable::CopyValueAtPath(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive,
                                 ZVValueRef &r_value)
{
    // An empty path means the whole variable, here as in the other methods that take a path.
    if (p_length == 0)
        return CopyValueRef(r_value);
    ZVValueRef t_element;
    if (IsArray() && !m_is_literal_name &&
        ZVArrayFetchValueOnPath(m_value.arrayref_value, p_case_sensitive, p_path, p_length, t_element))
        return ZVValueCopy(t_element, r_value);
    // A missing key, or a subscript on something that is no array, reads as empty and is not a
    // failure.
    r_value = ZVValueRetain(kZVEmptyString);
    return true;
}

bool ZVVariable::IsEmpty() const
{
    // Only values held as a string or a name are looked at. A variable without a value, a number,
    // or a value held under the general reference kind gives false.
    if (m_value.type == kZVExecValueTypeNameRef)
        return ZVNameIsEmpty(m_value.nameref_value);
    if (m_value.type == kZVExecValueTypeStringRef)
        return ZVStringIsEmpty(m_value.stringref_value);
    return false;
}

bool ZVVariable::CaseSensitive(ZVExecContext &x_context) const
{
    return x_context.GetCaseSensitive();
}

// ---- Writing.

bool ZVVariable::SetValue(ZVValueRef p_value)
{
    ZVValueRef t_copy;
    // Copied before the old value is released, because p_value may belong to this variable. If the
    // copy fails the variable is unchanged.
    if (!ZVValueCopy(p_value != nullptr ? p_value : kZVNull, t_copy))
        return false;
    ZVExecValueRelease(m_value);
    ZVExecValueFromValueRef(m_value, t_copy);
    return true;
}

bool ZVVariable::StoreAtPath(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive, ZVValueRef p_value)
{
    if (p_length == 0)
        return SetValue(p_value);
    // A value that is not an array is lost here: after x holds 5, storing at x[k] leaves an array
    // with the single key k.
    if (!MakeMutableArray())
        return false;
    ZVAutoRelease<ZVValueRef> t_copy;
    // Null becomes the empty string in an element, whereas SetValue stores kZVNull for the whole
    // variable.
    if (!ZVValueCopy(p_value != nullptr ? p_value : kZVEmptyString, t_copy.Out()))
        return false;
    return ZVArrayStoreValueOnPath(m_value.arrayref_value, p_case_sensitive, p_path, p_length, t_copy);
}

bool ZVVariable::Set(ZVExecContext &x_context, ZVValueRef p_value, ZVVariableModifyMode p_mode)
{
    return SetAtPath(x_context, p_value, nullptr, 0, p_mode);
}

bool ZVVariable::SetAtPath(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path,
                           uint32_t p_length, ZVVariableModifyMode p_mode)
{
    // Modify syncs by itself, so this way out must not do it a second time.
    if (p_mode != kZVVariableModeReplace)
        return Modify(x_context, p_value, p_path, p_length, p_mode);
    if (!StoreAtPath(p_path, p_length, CaseSensitive(x_context), p_value))
        return false;
    SyncEnvironment(x_context);
    return true;
}

bool ZVVariable::StoreExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, const ZVNameRef *p_path,
                                uint32_t p_length, ZVVariableModifyMode p_mode)
{
    // There are three routes. Replacing the whole variable keeps the kind of the value; adding a
    // value reference that is not this variable's own lends it uncopied; everything else, such as
    // adding the double 2.5 or replacing an element, is boxed and goes through SetAtPath.
    if (p_mode == kZVVariableModeReplace && p_length == 0)
    {
        // The whole variable keeps the value as it is: a plain number stays plain.
        ZVExecValue t_copy;
        if (!ZVExecValueCopy(p_value, t_copy))
            return false;
        // A value of no type may still carry a reference. It is released here so that a variable
        // without a value holds on to nothing.
        if (t_copy.type == kZVExecValueTypeNone && t_copy.valueref_value != nullptr)
        {
            ZVValueRelease(t_copy.valueref_value);
            t_copy.valueref_value = nullptr;
        }
        // The old value goes only after the copy has succeeded, as p_value may be that very value.
        ZVExecValueRelease(m_value);
        m_value = t_copy;
        SyncEnvironment(x_context);
        return true;
    }

    // A modification only reads the value, so a value reference is lent as it is, unless it is this
    // variable's own value, which the modification is about to change.
    if (p_mode != kZVVariableModeReplace && ZVExecTypeIsValueRef(p_value.type) && p_value.valueref_value != nullptr &&
        (!ZVExecTypeIsValueRef(m_value.type) || p_value.valueref_value != m_value.valueref_value))
    {
        // Text added to a whole variable whose string is its own and changeable: the string grows in place.
        if (p_length == 0 && m_value.type == kZVExecValueTypeStringRef && !m_is_literal_name &&
            ZVStringIsMutable(m_value.stringref_value) && ZVValueGetRetainCount(m_value.stringref_value) == 1)
        {
            // The kinds of strings and names tell their type without asking the value.
            ZVValueTypeCode t_code = p_value.type == kZVExecValueTypeStringRef ? kZVValueTypeCodeString
                                     : p_value.type == kZVExecValueTypeNameRef
                                         ? kZVValueTypeCodeName
                                         : ZVValueGetTypeCode(p_value.valueref_value);
            // Other types, such as data or numbers, go on to Modify, which decides between bytes
            // and text.
            if (t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName)
            {
                ZVStringRef t_text = t_code == kZVValueTypeCodeString ? ZVStringRef(p_value.valueref_value)
                                                                      : ZVNameGetString(p_value.nameref_value);
                if (!ExtendString(m_value.stringref_value, t_text, p_mode))
                    return false;
                SyncEnvironment(x_context);
                return true;
            }
        }
        return Modify(x_context, p_value.valueref_value, p_path, p_length, p_mode);
    }

    // The copy keeps the value alive while this variable, which may be its owner, is being
    // changed.
    ZVExecValue t_copy;
    if (!ZVExecValueCopy(p_value, t_copy))
        return false;
    ZVAutoRelease<ZVValueRef> t_boxed;
    if (!ZVExecTypeConvertToValueRef(x_context, t_copy.type, &t_copy, t_boxed.Out()))
        return false;
    return SetAtPath(x_context, t_boxed, p_path, p_length, p_mode);
}

bool ZVVariable::MakeMutableArray()
{
    // On success m_value is a changeable array with this variable as its only holder, which is
    // what storing or removing an element in place requires.
    if (m_value.type == kZVExecValueTypeArrayRef)
    {
        // A shared table is copied first, so that no other holder of it sees the change.
        if (ZVArrayIsMutable(m_value.arrayref_value) && ZVValueGetRetainCount(m_value.arrayref_value) == 1)
            return true;
        // If x and y hold one table its count is 2, so a change to x[a] is made in a fresh copy
        // with count 1 while y keeps the old table. Should copying fail, x still has the shared
        // one.
        ZVArrayRef t_mutable;
        if (!ZVArrayMutableCopy(m_value.arrayref_value, t_mutable))
            return false;
        ZVValueRelease(m_value.arrayref_value);
        m_value.arrayref_value = t_mutable;
        return true;
    }
    // Any other value, or none, gives way to an empty array. Callers that must keep a non-array,
    // such as Remove, test for it first.
    ZVArrayRef t_array;
    if (!ZVArrayCreateMutable(t_array))
        return false;
    ZVExecValueRelease(m_value);
    m_value.arrayref_value = t_array;
    m_value.type = kZVExecValueTypeArrayRef;
    return true;
}

bool ZVVariable::MakeMutableString(ZVExecContext &x_context)
{
    ZVStringRef t_mutable;
    // On success m_value is a changeable string held by this variable alone. A literal name is
    // excluded because its text is its name, not the string in m_value.
    if (m_value.type == kZVExecValueTypeStringRef && !m_is_literal_name)
    {
        if (ZVStringIsMutable(m_value.stringref_value) && ZVValueGetRetainCount(m_value.stringref_value) == 1)
            return true;
        if (!ZVStringMutableCopy(m_value.stringref_value, t_mutable))
            return false;
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (m_value.type != kZVExecValueTypeNone || m_is_literal_name)
        {
            // Saved because the conversion works through the script's status, and a failure here
            // must not end the handler.
            ZVExecStatus t_status = x_context.GetStatus();
            if (!x_context.ConvertToString(GetValueRef(), t_text.Out()))
            {
                // Text that cannot be had starts the modification from nothing.
                x_context.SetStatus(t_status == kZVExecStatusError ? kZVExecStatusNormal : t_status);
                t_text.Reset(nullptr);
            }
        }
        // Either there was no value or it had no text form; both begin with an empty string.
        if (t_text.Get() == nullptr)
        {
            if (!ZVStringCreateMutable(0, t_mutable))
                return false;
        }
        else if (!ZVStringMutableCopy(t_text, t_mutable))
            return false;
    }
    // Released only when the new string is ready, so that running out of memory above leaves a
    // value in place.
    ZVExecValueRelease(m_value);
    m_value.stringref_value = t_mutable;
    m_value.type = kZVExecValueTypeStringRef;
    return true;
}

bool ZVVariable::MakeMutableData(ZVExecContext &x_context)
{
    ZVDataRef t_mutable;
    // The counterpart of MakeMutableString for bytes, with one difference: a value that cannot be
    // converted to data makes the call fail instead of starting from nothing.
    if (m_value.type == kZVExecValueTypeDataRef && !m_is_literal_name)
    {
        if (ZVDataIsMutable(m_value.dataref_value) && ZVValueGetRetainCount(m_value.dataref_value) == 1)
            return true;
        if (!ZVDataMutableCopy(m_value.dataref_value, t_mutable))
            return false;
    }
    else if (m_value.type == kZVExecValueTypeNone && !m_is_literal_name)
    {
        if (!ZVDataCreateMutable(0, t_mutable))
            return false;
    }
    else
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (!x_context.ConvertToData(GetValueRef(), t_data.Out()))
            return false;
        if (!ZVDataMutableCopy(t_data, t_mutable))
            return false;
    }
    ZVExecValueRelease(m_value);
    m_value.dataref_value = t_mutable;
    m_value.type = kZVExecValueTypeDataRef;
    return true;
}

// Text takes bytes unless some character of it has no native form: appending data to such text would
// lose those characters, so the data becomes text instead.
static bool ValueTakesBinary(ZVValueRef p_value)
{
    // No value counts as empty and can take bytes.
    if (p_value == nullptr)
        return true;
    switch (ZVValueGetTypeCode(p_value))
    {
    case kZVValueTypeCodeString:
        return ZVStringCanBeNative(ZVStringRef(p_value));
    case kZVValueTypeCodeName:
        return ZVStringCanBeNative(ZVNameGetString(ZVNameRef(p_value)));
    default:
        return true;
    }
}

bool ZVVariable::TargetTakesBinary(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive)
{
    if (p_length == 0)
    {
        if (m_is_literal_name)
            return ValueTakesBinary(GetValueRef());
        // Plain values such as numbers pass without being boxed.
        if (!ZVExecTypeIsValueRef(m_value.type))
            return true;
        return ValueTakesBinary(m_value.valueref_value);
    }
    // A missing element passes as well, since the addition will start from empty.
    ZVValueRef t_element;
    if (IsArray() && ZVArrayFetchValueOnPath(m_value.arrayref_value, p_case_sensitive, p_path, p_length, t_element))
        return ValueTakesBinary(t_element);
    return true;
}

bool ZVVariable::Modify(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path, uint32_t p_length,
                        ZVVariableModifyMode p_mode)
{
    bool t_success;
    // Bytes are used only when the added value is data and the target can take it. Text added to a
    // variable holding data goes to ModifyText, which turns the whole variable into a string.
    if (p_value != nullptr && ZVValueGetTypeCode(p_value) == kZVValueTypeCodeData &&
        TargetTakesBinary(p_path, p_length, CaseSensitive(x_context)))
        t_success = ModifyBinary(x_context, ZVDataRef(p_value), p_path, p_length, p_mode);
    else
        t_success = ModifyText(x_context, p_value, p_path, p_length, p_mode);
    if (!t_success)
        return false;
    SyncEnvironment(x_context);
    return true;
}

// The element at the path, borrowed; the empty string when it is missing or the variable is no array.
static ZVValueRef FetchElement(ZVVariable *p_variable, const ZVExecValue &p_value, const ZVNameRef *p_path,
                               uint32_t p_length, bool p_case_sensitive)
{
    // The element still belongs to the array, so callers must convert or copy it before they store
    // anything into the variable.
    ZVValueRef t_element;
    if (!p_variable->IsLiteralName() && p_value.type == kZVExecValueTypeArrayRef &&
        ZVArrayFetchValueOnPath(p_value.arrayref_value, p_case_sensitive, p_path, p_length, t_element))
        return t_element;
    return kZVEmptyString;
}

static bool ExtendString(ZVStringRef x_target, ZVStringRef p_text, ZVVariableModifyMode p_mode)
{
    // Every mode other than prepending appends, so replacement has to be dealt with before this is
    // reached.
    return p_mode == kZVVariableModePrepend ? ZVStringPrepend(x_target, p_text) : ZVStringAppend(x_target, p_text);
}

static bool ExtendData(ZVDataRef x_target, ZVDataRef p_data, ZVVariableModifyMode p_mode)
{
    return p_mode == kZVVariableModePrepend ? ZVDataPrepend(x_target, p_data) : ZVDataAppend(x_target, p_data);
}

bool ZVVariable::ModifyText(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path,
                            uint32_t p_length, ZVVariableModifyMode p_mode)
{
    // Text added to the whole variable is read where it is: the commonest modification of all.
    if (p_length == 0 && p_value != nullptr)
    {
        ZVValueTypeCode t_code = ZVValueGetTypeCode(p_value);
        if (t_code == kZVValueTypeCodeString || t_code == kZVValueTypeCodeName)
        {
            // Held while the variable's own string may be replaced: the text may be that string.
            ZVAutoRelease<ZVStringRef> t_text(ZVValueRetain(
                t_code == kZVValueTypeCodeString ? ZVStringRef(p_value) : ZVNameGetString(ZVNameRef(p_value))));
            // Holding the text raises the count of the variable's own string to 2, which forces a
            // copy here. Adding x to itself with x "ab" therefore grows a new "ab" by the held
            // "ab" and gives "abab", with no string being read while it grows.
            if (!MakeMutableString(x_context))
                return false;
            return ExtendString(m_value.stringref_value, t_text, p_mode);
        }
    }

    ZVAutoRelease<ZVStringRef> t_text;
    // Converted before the variable is touched, so a value without text leaves it unchanged.
    if (!x_context.ConvertToString(p_value, t_text.Out()))
        return false;

    if (p_length == 0)
    {
        if (!MakeMutableString(x_context))
            return false;
        return ExtendString(m_value.stringref_value, t_text, p_mode);
    }

    bool t_case_sensitive = CaseSensitive(x_context);
    ZVValueRef t_element = FetchElement(this, m_value, p_path, p_length, t_case_sensitive);
    ZVAutoRelease<ZVStringRef> t_element_text;
    ZVExecStatus t_status = x_context.GetStatus();
    // An element that has no text form is treated as empty, and the status from before the attempt
    // is put back.
    if (!x_context.ConvertToString(t_element, t_element_text.Out()))
    {
        x_context.SetStatus(t_status);
        t_element_text.Reset(ZVValueRetain(kZVEmptyString));
    }
    ZVAutoRelease<ZVStringRef> t_mutable;
    // The change is made in a copy because other holders may share the element; StoreAtPath then
    // replaces it in the array.
    if (!ZVStringMutableCopy(t_element_text, t_mutable.Out()) || !ExtendString(t_mutable, t_text, p_mode))
        return false;
    return StoreAtPath(p_path, p_length, t_case_sensitive, t_mutable);
}

bool ZVVariable::ModifyBinary(ZVExecContext &x_context, ZVDataRef p_data, const ZVNameRef *p_path,
                              uint32_t p_length, ZVVariableModifyMode p_mode)
{
    if (p_length == 0)
    {
        if (!MakeMutableData(x_context))
            return false;
        return ExtendData(m_value.dataref_value, p_data, p_mode);
    }

    bool t_case_sensitive = CaseSensitive(x_context);
    ZVValueRef t_element = FetchElement(this, m_value, p_path, p_length, t_case_sensitive);
    ZVAutoRelease<ZVDataRef> t_element_data;
    // Stricter than ModifyText: an element that cannot become data ends the modification with
    // nothing stored.
    if (!x_context.ConvertToData(t_element, t_element_data.Out()))
        return false;
    ZVAutoRelease<ZVDataRef> t_mutable;
    if (!ZVDataMutableCopy(t_element_data, t_mutable.Out()) || !ExtendData(t_mutable, p_data, p_mode))
        return false;
    return StoreAtPath(p_path, p_length, t_case_sensitive, t_mutable);
}

bool ZVVariable::ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end,
                              const ZVNameRef *p_path, uint32_t p_length)
{
    // The end is exclusive, so 2 to 5 replaces three positions. Reversed bounds such as 5 to 3
    // become the empty range at 5, which turns the call into an insertion.
    if (p_end < p_start)
        p_end = p_start;
    bool t_case_sensitive = CaseSensitive(x_context);
    ZVValueRef t_target =
        p_length == 0 ? GetValueRef() : FetchElement(this, m_value, p_path, p_length, t_case_sensitive);
    // The type of the target alone decides here, not that of the new value as in Modify: text put
    // into data becomes bytes, and data put into a string becomes text.
    bool t_binary = t_target != nullptr && ZVValueGetTypeCode(t_target) == kZVValueTypeCodeData;

    if (t_binary)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        ZVAutoRelease<ZVDataRef> t_mutable;
        if (!x_context.ConvertToData(p_value, t_data.Out()) ||
            !ZVDataMutableCopy(ZVDataRef(t_target), t_mutable.Out()) ||
            !ZVDataReplace(t_mutable, p_start, p_end - p_start, t_data))
            return false;
        if (p_length == 0)
        {
            // t_target may be this value, so it is not to be used from here on. Take() then hands
            // the finished copy over to the variable.
            ZVExecValueRelease(m_value);
            m_value.dataref_value = t_mutable.Take();
            m_value.type = kZVExecValueTypeDataRef;
        }
        else if (!StoreAtPath(p_path, p_length, t_case_sensitive, t_mutable))
            return false;
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.ConvertToString(p_value, t_text.Out()))
            return false;
        if (p_length == 0)
        {
            // The new text was converted above, before the variable's own value may be replaced.
            if (!MakeMutableString(x_context) ||
                !ZVStringReplace(m_value.stringref_value, ZVRangeMakeFromBounds(p_start, p_end), t_text))
                return false;
        }
        else
        {
            // Here an element without a text form makes the call fail, whereas ModifyText would
            // start from empty.
            ZVAutoRelease<ZVStringRef> t_element_text;
            ZVAutoRelease<ZVStringRef> t_mutable;
            if (!x_context.ConvertToString(t_target, t_element_text.Out()) ||
                !ZVStringMutableCopy(t_element_text, t_mutable.Out()) ||
                !ZVStringReplace(t_mutable, ZVRangeMakeFromBounds(p_start, p_end), t_text) ||
                !StoreAtPath(p_path, p_length, t_case_sensitive, t_mutable))
                return false;
        }
    }
    SyncEnvironment(x_context);
    return true;
}

bool ZVVariable::DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end, const ZVNameRef *p_path,
                             uint32_t p_length)
{
    bool t_case_sensitive = CaseSensitive(x_context);
    ZVValueRef t_target =
        p_length == 0 ? GetValueRef() : FetchElement(this, m_value, p_path, p_length, t_case_sensitive);
    // Deleting is replacing by nothing of the target's own type, so the rules for the bounds in
    // ReplaceRange apply here too.
    bool t_binary = t_target != nullptr && ZVValueGetTypeCode(t_target) == kZVValueTypeCodeData;
    return ReplaceRange(x_context, t_binary ? ZVValueRef(kZVEmptyData) : ZVValueRef(kZVEmptyString), p_start, p_end,
                        p_path, p_length);
}

bool ZVVariable::Remove(ZVExecContext &x_context, const ZVNameRef *p_path, uint32_t p_length)
{
    if (p_length == 0)
    {
        // Only the value goes; a global stays in the list and can be assigned again.
        ZVExecValueRelease(m_value);
        if (IsEnvironmentWritable())
        {
            // The entry is taken out of the process environment altogether, while assigning an
            // empty value would leave it there with empty text.
            ZVAutoRelease<ZVStringRef> t_env_name;
            if (CopyEnvironmentName(m_name, t_env_name.Out()))
                ZVSystemUnsetEnv(t_env_name);
        }
        return true;
    }
    // Removing a key from something that is no array succeeds and changes nothing. The test has to
    // precede MakeMutableArray, which would throw the value away for an empty array.
    if (!IsArray() || m_is_literal_name)
        return true;
    if (!MakeMutableArray())
        return false;
    return ZVArrayRemoveValueOnPath(m_value.arrayref_value, CaseSensitive(x_context), p_path, p_length);
}

void ZVVariable::Clear()
{
    // Unlike Remove, this leaves the process environment as it is.
    ZVExecValueRelease(m_value);
}

bool ZVVariable::AppendNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, bool &r_done)
{
    r_done = false;
    // Returning true with r_done false means "not done here": the string is shared, fixed, not
    // native or no string at all, and the caller has to take the general way.
    if (m_value.type != kZVExecValueTypeStringRef || m_is_literal_name ||
        !ZVStringIsMutable(m_value.stringref_value) || ZVValueGetRetainCount(m_value.stringref_value) != 1 ||
        !ZVStringIsNative(m_value.stringref_value))
        return true;
    if (!ZVStringAppendNativeChars(m_value.stringref_value, p_chars, p_count))
        return false;
    r_done = true;
    SyncEnvironment(x_context);
    return true;
}

bool ZVVariable::SetNativeChars(const char_t *p_chars, uint32_t p_count)
{
    ZVStringRef t_string;
    if (!ZVStringCreateWithNativeChars(p_chars, p_count, t_string))
        return false;
    // The new string already exists, so p_chars may point into the old value and a failure keeps
    // that value. Without a context nothing is synced.
    ZVExecValueRelease(m_value);
    m_value.stringref_value = t_string;
    m_value.type = kZVExecValueTypeStringRef;
    return true;
}

bool ZVVariable::SetNativeCharsFromString(const char *p_cstring)
{
    // A null pointer counts as length 0.
    uint32_t t_length = 0;
    while (p_cstring != nullptr && p_cstring[t_length] != '\0')
        t_length++;
    return SetNativeChars(p_cstring, t_length);
}

// "$0", "$1", ... and "$#" are the command-line arguments: they never reach the environment.
bool ZVVariable::IsEnvironmentWritable() const
{
    // The flag is set for every "$" name, so the name itself is tested again: "$HOME" is written,
    // "$" and "$1" are not.
    if (!m_is_environment || m_name == nullptr)
        return false;
    ZVStringRef t_string = ZVNameGetString(m_name);
    if (ZVStringGetLength(t_string) < 2)
        return false;
    unichar_t t_char = ZVStringGetCharAtIndex(t_string, 1);
    return !(t_char == u'#' || (t_char >= u'0' && t_char <= u'9'));
}

void ZVVariable::SyncSpecial(ZVExecContext &x_context)
{
    // Other variables have nothing outside to be kept in step, so they cost no conversion.
    if (IsEnvironmentWritable() || m_is_message)
    {
        // Saved so that a failed conversion below cannot turn a finished assignment into a script
        // error.
        ZVExecStatus t_status = x_context.GetStatus();
        ZVAutoRelease<ZVStringRef> t_text;
        bool t_converted;
        if (m_is_literal_name)
            t_converted = x_context.ConvertToString(GetValueRef(), t_text.Out());
        else if (m_value.type == kZVExecValueTypeNone)
            t_converted = x_context.ConvertToString(nullptr, t_text.Out());
        else
            t_converted = ZVExecValueConvertCopy(x_context, m_value, kZVExecValueTypeStringRef, &t_text.Out());
        // A value without a text form writes nothing; the assignment itself has succeeded.
        x_context.SetStatus(t_status);
        // The text was made from the value without replacing it, so a number in the variable
        // remains a number.
        if (t_converted)
        {
            if (IsEnvironmentWritable())
            {
                ZVAutoRelease<ZVStringRef> t_env_name;
                if (CopyEnvironmentName(m_name, t_env_name.Out()))
                    ZVSystemSetEnv(t_env_name, t_text);
            }
            // Independent of the branch above: the message variable gets its new text passed on
            // even though it has no environment entry.
            if (m_is_message)
                ZVMessageVariableChanged(x_context, t_text);
        }
    }
}

ZVVarRef *ZVVariable::NewVarRef()
{
    // The reference keeps a plain pointer to this variable, which therefore has to outlive it. The
    // result is null when memory runs out.
    return new (std::nothrow) ZVVarRef(this);
}
