// Script variables: named slots holding one execution value, the engine-wide list of globals, and the
// operations that read, replace, append to, prepend to, cut into and remove whole variables or elements of
// array variables reached by a path of keys.
//
// Globals whose names begin with "$" mirror the process environment: they take their first value from the
// environment variable named like the rest of the name, and every assignment writes the text back (except
// "$0", "$1", ... and "$#", the command-line arguments, which stay inside the engine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/script/exec_value.h"
#include "foundation/number.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVVarRef;
class ZVVariable;

// Records of one size that every handler call makes and frees (variables, containers): freed records are
// kept, up to a bound, for the next one instead of going back to the allocator. Sanitizer builds always use
// the allocator, so that it sees every lifetime.
template <size_t kSize, uint32_t kLimit> class ZVRecordPool
{
  public:
    static void *Allocate() noexcept
    {
#if !defined(__SANITIZE_ADDRESS__)
        if (s_free != nullptr)
        {
            Free *t_record = s_free;
            s_free = t_record->next;
            s_count--;
            return t_record;
        }
#endif
        return ::operator new(kSize < sizeof(Free) ? sizeof(Free) : kSize, std::nothrow);
    }
    static void Release(void *p_record) noexcept
    {
        if (p_record == nullptr)
            return;
#if !defined(__SANITIZE_ADDRESS__)
        if (s_count < kLimit)
        {
            Free *t_record = static_cast<Free *>(p_record);
            t_record->next = s_free;
            s_free = t_record;
            s_count++;
            return;
        }
#endif
        ::operator delete(p_record);
    }

  private:
    struct Free
    {
        Free *next;
    };
    static inline Free *s_free = nullptr;
    static inline uint32_t s_count = 0;
};

void ZVDebugCheckWatches(ZVExecContext &x_context, ZVVariable *p_variable);
// The debugger's count of watched-variable rows: while it is 0 an assignment does not call it.
extern uint32_t g_debug_watch_count;

// How an assignment combines with what the target holds.
enum ZVVariableModifyMode : uint32_t
{
    kZVVariableModeReplace = 0,
    kZVVariableModeAppend = 1,
    kZVVariableModePrepend = 2,
};

class ZVVariable
{
  public:
    ZVVariable();
    ~ZVVariable();
    ZVVariable(const ZVVariable &) = delete;
    ZVVariable &operator=(const ZVVariable &) = delete;

    // Every handler call makes and frees its variables: their records are pooled.
    static void *operator new(size_t p_size, const std::nothrow_t &) noexcept;
    static void operator delete(void *p_record, size_t p_size) noexcept;

    // ---- Reading.

    ZVNameRef GetName() const { return m_name; }
    // Not retained. A variable that still holds its own name reads as that name; a plain value is first
    // boxed in place into a value reference.
    ZVValueRef GetValueRef();
    bool CopyValueRef(ZVValueRef &r_value);
    // A copy of the whole execution value (plain values stay plain).
    bool CopyValue(ZVExecContext &x_context, ZVExecValue &r_value);
    // The element at the path when the variable holds an array and the element exists, else the empty
    // string. Retained.
    bool CopyValueAtPath(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive, ZVValueRef &r_value);
    const ZVExecValue &GetExecValue() const { return m_value; }
    // The number the variable holds (plain, or a number value, which is immutable, so its copy would read
    // the same), read where it is; false for anything else and for a literal name, whose value is its text.
    bool PeekReadyReal(double &r_real) const
    {
        if (m_is_literal_name)
            return false;
        if (m_value.type == kZVExecValueTypeDouble) [[likely]]
        {
            r_real = m_value.double_value;
            return true;
        }
        if (m_value.type == kZVExecValueTypeNumberRef && m_value.numberref_value != nullptr)
        {
            r_real = ZVNumberFetchAsReal(m_value.numberref_value);
            return true;
        }
        return false;
    }

    // The name the variable holds (plain, or a name value), read where it is, as the conversion of the value to
    // a name would give it; null for anything else and for a literal name.
    ZVNameRef PeekName() const
    {
        if (m_is_literal_name)
            return nullptr;
        if (m_value.type == kZVExecValueTypeNameRef)
            return m_value.nameref_value;
        if (m_value.type == kZVExecValueTypeValueRef && m_value.valueref_value != nullptr &&
            ZVValueGetTypeCode(m_value.valueref_value) == kZVValueTypeCodeName)
            return ZVNameRef(m_value.valueref_value);
        return nullptr;
    }

    bool IsUnset() const { return m_value.type == kZVExecValueTypeNone; }
    bool IsArray() const { return m_value.type == kZVExecValueTypeArrayRef; }
    // The empty name, or an empty string of kind 3.
    bool IsEmpty() const;
    bool IsLiteralName() const { return m_is_literal_name; }
    // A plain number, as the numeric shortcuts take it (a literal name is text, however it reads).
    bool PeekPlainNumber(double &r_real) const
    {
        if (m_is_literal_name || m_value.type != kZVExecValueTypeDouble)
            return false;
        r_real = m_value.double_value;
        return true;
    }
    bool IsGlobal() const { return m_is_global; }
    bool IsEnvironment() const { return m_is_environment; }
    bool IsMessage() const { return m_is_message; }

    // ---- Writing.

    // The whole value becomes a copy of the value, with no environment or watch processing.
    bool SetValue(ZVValueRef p_value);
    // Mode 0 stores a copy of the value, 1 appends and 2 prepends; then SyncEnvironment.
    bool Set(ZVExecContext &x_context, ZVValueRef p_value, ZVVariableModifyMode p_mode);
    bool SetAtPath(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path, uint32_t p_length,
                   ZVVariableModifyMode p_mode);
    // Replacing the whole variable keeps the execution value as it is (a plain number stays plain); an
    // element store boxes it first; a modification uses its text or data. The value stays the caller's.
    bool SetExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, ZVVariableModifyMode p_mode)
    {
        return SetExecValueAtPath(x_context, p_value, nullptr, 0, p_mode);
    }
    bool SetExecValueAtPath(ZVExecContext &x_context, const ZVExecValue &p_value, const ZVNameRef *p_path,
                            uint32_t p_length, ZVVariableModifyMode p_mode)
    {
        // A plain value (a number mostly) replacing the whole variable is kept as it is, here.
        if (p_mode == kZVVariableModeReplace && p_length == 0 && p_value.type != kZVExecValueTypeNone &&
            !ZVExecTypeIsValueRef(p_value.type))
        {
            // Member by member: a whole-slot copy of a slot just filled would wait on its stores.
            ZVExecValueRelease(m_value);
            m_value.storage_bits = p_value.storage_bits;
            m_value.type = p_value.type;
            SyncEnvironment(x_context);
            return true;
        }
        return StoreExecValue(x_context, p_value, p_path, p_length, p_mode);
    }
    // With a path the variable becomes a mutable array holding a copy of the value at the path (the
    // intermediate arrays are made); without one the whole value becomes a copy of it (kind 1).
    bool StoreAtPath(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive, ZVValueRef p_value);
    // Appends or prepends the value's text (or bytes) to the element or the whole variable.
    bool Modify(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path, uint32_t p_length,
                ZVVariableModifyMode p_mode);
    // The code units (or bytes, when the element is data) from start to end of the element become the value's
    // text (or data); DeleteRange makes them empty.
    bool ReplaceRange(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_start, uint32_t p_end,
                      const ZVNameRef *p_path, uint32_t p_length);
    bool DeleteRange(ZVExecContext &x_context, uint32_t p_start, uint32_t p_end, const ZVNameRef *p_path,
                     uint32_t p_length);
    // Without a path the variable becomes unset (an environment variable leaves the environment); with one
    // the element is removed from an array variable (nothing happens to other values).
    bool Remove(ZVExecContext &x_context, const ZVNameRef *p_path, uint32_t p_length);
    void Clear();
    // The whole value becomes the unchanging string, held by a new reference as a replacing store's copy of
    // it would be; the variable stops reading as its own name. Then SyncEnvironment.
    void ReplaceWithImmutableString(ZVExecContext &x_context, ZVStringRef p_string)
    {
        ZVValueRetain(p_string);
        ZVExecValueRelease(m_value);
        m_value.stringref_value = p_string;
        m_value.type = kZVExecValueTypeStringRef;
        m_is_literal_name = false;
        SyncEnvironment(x_context);
    }
    // The same for a name (names never change): the variable holds it as a replacing store of it would.
    void ReplaceWithName(ZVExecContext &x_context, ZVNameRef p_name)
    {
        ZVValueRetain(p_name);
        ZVExecValueRelease(m_value);
        m_value.nameref_value = p_name;
        m_value.type = kZVExecValueTypeNameRef;
        m_is_literal_name = false;
        SyncEnvironment(x_context);
    }
    void SetReal(double p_value)
    {
        ZVExecValueRelease(m_value);
        m_value = ZVExecValueMakeDouble(p_value);
    }
    bool SetNativeChars(const char_t *p_chars, uint32_t p_count);
    // Text appended in place to the variable's own changeable native string, then SyncEnvironment
    // (r_done); anything else changes nothing and leaves r_done false.
    bool AppendNativeChars(ZVExecContext &x_context, const char_t *p_chars, uint32_t p_count, bool &r_done);
    bool SetNativeCharsFromString(const char *p_cstring);
    // The environment, the msg variable and the debugger's watches learn of an assignment.
    [[gnu::always_inline]] void SyncEnvironment(ZVExecContext &x_context)
    {
        if (m_is_environment || m_is_message)
            SyncSpecial(x_context);
        if (g_debug_watch_count != 0)
            ZVDebugCheckWatches(x_context, this);
    }
    // A new variable-reference node that refers to this variable directly.
    ZVVarRef *NewVarRef();

    // ---- Set-up by the owners of special variables.

    void SetIsMessage(bool p_flag) { m_is_message = p_flag; }
    // The variable reads as its own name until the first store through a container, which clears it.
    void SetIsLiteralName(bool p_flag) { m_is_literal_name = p_flag; }
    ZVVariable *GetNext() const { return m_next; }

  private:
    friend bool ZVVariableCreate(ZVNameRef p_name, ZVVariable *&r_variable);
    friend bool ZVVariableLookupGlobal(ZVNameRef p_name, ZVVariable *&r_variable);
    friend bool ZVVariableLookupGlobalAndSet(ZVStringRef p_name, ZVStringRef p_value);
    friend void ZVVariableFinalizeGlobals();
    friend bool ZVVariableImportDeferredEnvironment();

    // The lookup of both: a new environment global reads its first value from the environment only when
    // p_read_environment is set (a caller that assigns it at once need not).
    static bool LookupGlobal(ZVNameRef p_name, bool p_read_environment, ZVVariable *&r_variable);

    bool MakeMutableArray();
    bool MakeMutableString(ZVExecContext &x_context);
    bool MakeMutableData(ZVExecContext &x_context);
    bool ModifyText(ZVExecContext &x_context, ZVValueRef p_value, const ZVNameRef *p_path, uint32_t p_length,
                    ZVVariableModifyMode p_mode);
    bool ModifyBinary(ZVExecContext &x_context, ZVDataRef p_data, const ZVNameRef *p_path, uint32_t p_length,
                      ZVVariableModifyMode p_mode);
    bool TargetTakesBinary(const ZVNameRef *p_path, uint32_t p_length, bool p_case_sensitive);
    bool CaseSensitive(ZVExecContext &x_context) const;
    bool IsEnvironmentWritable() const;
    // The environment and msg half of SyncEnvironment.
    void SyncSpecial(ZVExecContext &x_context);
    // SetExecValueAtPath for every value but a plain one replacing the whole variable.
    bool StoreExecValue(ZVExecContext &x_context, const ZVExecValue &p_value, const ZVNameRef *p_path,
                        uint32_t p_length, ZVVariableModifyMode p_mode);

    ZVNameRef m_name;
    ZVExecValue m_value;
    ZVVariable *m_next;
    bool m_is_message;
    bool m_is_environment;
    bool m_is_global;
    bool m_is_literal_name;
};

// A new unset variable holding the name (retained); delete it with delete. False when memory runs out.
bool ZVVariableCreate(ZVNameRef p_name, ZVVariable *&r_variable);
// With true, a variable that goes away once the engine is quitting leaves a large array (kZVArrayKeptAtQuit
// elements or more) allocated: the process ends right after, and taking such an array apart key by key
// costs more than the system's taking back the memory at exit. The release program sets it; a build that
// checks for leaks does not.
constexpr uint32_t kZVArrayKeptAtQuit = 4096;
void ZVVariableKeepLargeArraysAtQuit(bool p_keep);
bool ZVVariableCreateAnonymous(ZVVariable *&r_variable);
// The global of that name, compared caselessly, made on first reference at the head of the list. A name
// beginning with "$" makes an environment global whose first value is the environment variable named like
// the rest of the name, when the process has one.
bool ZVVariableLookupGlobal(ZVNameRef p_name, ZVVariable *&r_variable);
// The global of that name, or null; the text form makes no name.
ZVVariable *ZVVariableFindGlobal(ZVNameRef p_name);
ZVVariable *ZVVariableFindGlobalByCString(const char *p_name);
// The newest global (the head of the list); follow GetNext for the others.
ZVVariable *ZVVariableGetFirstGlobal();
// The environment's "$" globals come in through p_import when a global first needs them (a "$" name that
// can be an environment name looked up, or the list of globals read), placed among the globals as if they
// had come in now, behind every global made later.
void ZVVariableDeferEnvironment(bool (*p_import)());
// Runs the deferred import now, if there is one; false when it failed.
bool ZVVariableImportDeferredEnvironment();
// Deletes every global. Only for shutting the engine down (and for tests).
void ZVVariableFinalizeGlobals();

// The engine-wide msg variable, made on first use; null when memory runs out.
ZVVariable *ZVVariableGetMessage();

// ---- What variables need of the platform layer (system_front_end.cpp), the message box (message_box.cpp)
// and the debugger (debugger.cpp).

// The process environment, by name without "$".
bool ZVSystemGetEnv(ZVStringRef p_name, ZVStringRef &r_value);
bool ZVSystemSetEnv(ZVStringRef p_name, ZVStringRef p_value);
bool ZVSystemUnsetEnv(ZVStringRef p_name);
// The debugger's watches learn of a change to a variable.
void ZVDebugCheckWatches(ZVExecContext &x_context, ZVVariable *p_variable);
