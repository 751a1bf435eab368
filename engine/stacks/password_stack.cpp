// The password stack, the stack factories and the stack hooks of the object model that reach it.
#include "engine/stacks/password_stack.h"

#include <cstring>
#include <new>

#include "engine/objects/legacy_helpers.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_visitor.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/prepared_paragraph_records.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string.h"

// The owner text of exactly this many characters is stored enciphered, with a "0" after it.
static constexpr uint32_t kZVOwnerCipheredLength = 9;

namespace
{
// The object fields the script scramble changes; the base keeps them protected.
struct ZVPasswordStackObjectFields : ZVObject
{
    static constexpr auto object_flags = &ZVPasswordStackObjectFields::m_object_flags;
};

// Scripts in memory are scrambled per byte by position, a program-own routine (the keyless cipher).
void s_scramble(byte_t *x_bytes, uint32_t p_count)
{
    ZVStackCipherEncryptInPlace(x_bytes, nullptr, p_count, 0x5c);
}

void s_unscramble(byte_t *x_bytes, uint32_t p_count)
{
    ZVStackCipherDecryptInPlace(x_bytes, nullptr, p_count, 0x5c);
}

void s_wipe(void *p_bytes, size_t p_count)
{
    volatile byte_t *t_bytes = static_cast<volatile byte_t *>(p_bytes);
    for (size_t i = 0; i < p_count; i++)
        t_bytes[i] = 0;
}

ZVPasswordStack *s_self(void *p_target)
{
    return static_cast<ZVPasswordStack *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

void GetPasswordProp(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value)
{
    s_self(p_target)->GetPassword(x_context, r_value);
}

void SetPasswordProp(ZVExecContext &x_context, void *p_target, ZVStringRef p_value)
{
    s_self(p_target)->SetPassword(x_context, p_value);
}

void GetPasskeyProp(ZVExecContext &x_context, void *p_target, bool &r_value)
{
    s_self(p_target)->GetPasskey(x_context, r_value);
}

void SetPasskeyProp(ZVExecContext &x_context, void *p_target, ZVStringRef p_value)
{
    s_self(p_target)->SetPasskey(x_context, p_value);
}

// The passkey reads as a boolean and is set from text: its row takes any value.
void GetPasskeyAny(ZVExecContext &x_context, void *p_target, ZVValueRef &r_value)
{
    bool t_unlocked;
    GetPasskeyProp(x_context, p_target, t_unlocked);
    r_value = ZVValueRetain(t_unlocked ? kZVTrue : kZVFalse);
}

void SetPasskeyAny(ZVExecContext &x_context, void *p_target, ZVValueRef p_value)
{
    ZVStringRef t_text = nullptr;
    if (!ZVValueCopyAsLegacyString(p_value, t_text))
    {
        x_context.Throw(kZVExecErrorStackBadPasskey);
        return;
    }
    SetPasskeyProp(x_context, p_target, t_text);
    ZVValueRelease(t_text);
}

const ZVPropertyInfo kZVPasswordStackPropertyRows[] = {
    {345, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetPasswordProp),
     ZVPropertyAccessorOf(SetPasswordProp), false, false, kZVPropertyChunkKindObject},
    {346, false, kZVPropertyTypeAny, nullptr, ZVPropertyAccessorOf(GetPasskeyAny),
     ZVPropertyAccessorOf(SetPasskeyAny), false, false, kZVPropertyChunkKindObject},
};
} // namespace

const ZVPropertyTable kZVPasswordStackPropertyTable = {
    &kZVStackPropertyTable, uint32_t(sizeof(kZVPasswordStackPropertyRows) / sizeof(kZVPasswordStackPropertyRows[0])),
    kZVPasswordStackPropertyRows};

// ---- Making and copying.

ZVPasswordStack::ZVPasswordStack() = default;

ZVPasswordStack::ZVPasswordStack(const ZVStack &p_source) : ZVStack(p_source) {}

ZVPasswordStack::ZVPasswordStack(const ZVPasswordStack &p_source)
    : ZVStack(p_source), m_unlocked(p_source.m_unlocked), m_scripts_secured(p_source.m_scripts_secured),
      m_owner(p_source.m_owner != nullptr ? ZVValueRetain(p_source.m_owner) : nullptr),
      m_digest(p_source.m_digest != nullptr ? ZVValueRetain(p_source.m_digest) : nullptr)
{
}

ZVPasswordStack::~ZVPasswordStack()
{
    if (m_owner != nullptr)
        ZVValueRelease(m_owner);
    if (m_digest != nullptr)
        ZVValueRelease(m_digest);
}

bool ZVStackSecurityCreateStack(ZVStack *&r_stack)
{
    r_stack = new (std::nothrow) ZVPasswordStack();
    return r_stack != nullptr;
}

bool ZVStackSecurityCloneStack(const ZVStack *p_stack, ZVStack *&r_copy)
{
    // A stack made outside the factories is a plain stack: it copies without password state. The class is
    // told by the property table only this class answers.
    if (p_stack->GetPropertyTable() == &kZVPasswordStackPropertyTable)
        r_copy = new (std::nothrow) ZVPasswordStack(*static_cast<const ZVPasswordStack *>(p_stack));
    else
        r_copy = new (std::nothrow) ZVPasswordStack(*p_stack);
    return r_copy != nullptr;
}

bool ZVStackSecurityProtectWithDerivedPassword(ZVStack *p_stack)
{
    ZVAutoRelease<ZVDataRef> t_password;
    if (!ZVStackSecurityDerivePassword(t_password.Out()))
        return false;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(ZVDataGetBytePtr(t_password.Get())),
                                       ZVDataGetLength(t_password.Get()), t_text.Out()))
        return false;
    ZVExecContext t_context(p_stack, nullptr, nullptr);
    static_cast<ZVPasswordStack *>(p_stack)->SetPassword(t_context, t_text.Get());
    ZVExecStatus t_status = t_context.GetStatus();
    return t_status != 0 && t_status != 10 && t_status != 11;
}

// ---- Overrides.

const ZVPropertyTable *ZVPasswordStack::GetPropertyTable() const
{
    return &kZVPasswordStackPropertyTable;
}

bool ZVPasswordStack::IsPasswordProtected() const
{
    return m_digest != nullptr && ZVDataGetLength(m_digest) != 0;
}

bool ZVPasswordStack::IsUnlocked() const
{
    return m_unlocked;
}

ZVIOStatus ZVPasswordStack::Load(ZVStreamRef, uint32_t)
{
    return kZVIOStatusError;
}

ZVIOStatus ZVPasswordStack::WriteOwnerString(ZVStreamRef p_stream)
{
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (m_owner != nullptr && !ZVStringIsEmpty(m_owner) && !ZVStringConvertToNative(m_owner, t_chars, t_count))
        return kZVIOStatusError;
    ZVIOStatus t_status;
    if (t_count == kZVOwnerCipheredLength)
    {
        char t_stored[kZVOwnerCipheredLength + 2];
        memcpy(t_stored, t_chars, kZVOwnerCipheredLength);
        ZVStackCipherEncryptOwner(t_stored, kZVOwnerCipheredLength);
        t_stored[kZVOwnerCipheredLength] = '0';
        t_stored[kZVOwnerCipheredLength + 1] = 0;
        t_status = ZVIOWriteCStringFromChars(p_stream, t_stored, kZVOwnerCipheredLength + 1, 2);
    }
    else
        t_status = ZVIOWriteCStringFromChars(p_stream, t_chars, t_count, 2);
    if (t_chars != nullptr)
        ZVMemoryDeallocate(t_chars);
    return t_status;
}

void ZVPasswordStack::SetOwnerFromStored(char *p_bytes, uint32_t p_length)
{
    if (p_length == kZVOwnerCipheredLength + 1)
    {
        ZVStackCipherDecryptOwner(p_bytes, kZVOwnerCipheredLength);
        p_length = kZVOwnerCipheredLength;
    }
    ZVStringRef t_owner = nullptr;
    if (p_length != 0)
        ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes), p_length, t_owner);
    if (m_owner != nullptr)
        ZVValueRelease(m_owner);
    m_owner = t_owner;
}

namespace
{
class ZVScriptSecuringVisitor : public ZVObjectVisitor
{
  public:
    ZVScriptSecuringVisitor(ZVPasswordStack *p_stack, bool p_secure) : m_stack(p_stack), m_secure(p_secure) {}
    bool OnObject(ZVObject *p_object) override
    {
        // A substack's objects follow their own stack's rule.
        if (p_object->GetStack().Get() != m_stack)
            return true;
        if (m_secure)
            m_stack->SecureScript(p_object);
        else
            m_stack->UnsecureScript(p_object);
        return true;
    }

  private:
    ZVPasswordStack *m_stack;
    bool m_secure;
};
} // namespace

void ZVPasswordStack::UnsecureAllScripts()
{
    ZVScriptSecuringVisitor t_visitor(this, false);
    Visit(kZVVisitStyleDepthFirst, 0, &t_visitor);
}

void ZVPasswordStack::SecureAllScripts()
{
    ZVScriptSecuringVisitor t_visitor(this, true);
    Visit(kZVVisitStyleDepthFirst, 0, &t_visitor);
}

ZVIOStatus ZVPasswordStack::Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version)
{
    ZVStackSecurityKeyScope t_key(ZVStackSecurityGetKey());
    ZVPreparedParagraphRecordsScope t_written_ahead;
    PrepareRecordSave(p_version);
    // The record holds the scripts as text: they are plain while it is written.
    bool t_secured = m_scripts_secured;
    if (t_secured)
        UnsecureAllScripts();
    ZVIOStatus t_status;
    if (!IsPasswordProtected())
    {
        t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagStack);
        if (t_status == kZVIOStatusNormal)
            t_status = SaveObjectPart(p_stream, p_force_extended, p_version);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteStringLegacy(p_stream, nullptr, 2);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteStringLegacy(p_stream, nullptr, 2);
    }
    else
    {
        t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagPasswordStack);
        if (t_status == kZVIOStatusNormal)
            t_status = WriteOwnerString(p_stream);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOWriteCStringFromChars(p_stream, reinterpret_cast<const char_t *>(ZVDataGetBytePtr(m_digest)),
                                                 ZVDataGetLength(m_digest), 2);
        ZVStackSecuritySetKey(m_digest);
        if (t_status == kZVIOStatusNormal)
            t_status = SaveObjectPart(p_stream, p_force_extended, p_version);
    }
    if (t_status == kZVIOStatusNormal)
        t_status = SaveStackFields(p_stream, p_part, p_force_extended, p_version);
    if (t_secured)
        SecureAllScripts();
    return t_status;
}

ZVIOStatus ZVPasswordStack::LoadRecord(ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag)
{
    if (p_tag != kZVStackFileTagStack && p_tag != kZVStackFileTagPasswordStack)
        return kZVIOStatusError;
    ZVStackSecurityKeyScope t_key(ZVStackSecurityGetKey());
    char *t_owner = nullptr;
    uint32_t t_owner_length = 0;
    char *t_digest = nullptr;
    uint32_t t_digest_length = 0;
    ZVIOStatus t_status;
    if (p_tag == kZVStackFileTagPasswordStack)
    {
        m_scripts_secured = true;
        bool t_charset = ZVStackFileCharsetFlag;
        ZVStackFileCharsetFlag = false;
        // The owner and the digest come before the key they give is set: they are read plain.
        ZVStackSecuritySetKey(nullptr);
        t_status = ZVIOReadCStringRaw(p_stream, 2, t_owner, t_owner_length);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadCStringRaw(p_stream, 2, t_digest, t_digest_length);
        ZVStackFileCharsetFlag = t_charset;
        if (t_status == kZVIOStatusNormal && t_digest_length == 0)
            t_status = kZVIOStatusError;
        if (t_status == kZVIOStatusNormal)
        {
            ZVDataRef t_key_data;
            if (!ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_digest), t_digest_length, t_key_data))
                t_status = kZVIOStatusError;
            else
            {
                if (m_digest != nullptr)
                    ZVValueRelease(m_digest);
                m_digest = t_key_data;
                ZVStackSecuritySetKey(m_digest);
            }
        }
        if (t_status == kZVIOStatusNormal)
            t_status = ZVObjectLoad(this, p_stream, p_version);
        m_unlocked = false;
    }
    else
    {
        m_scripts_secured = false;
        t_status = ZVObjectLoad(this, p_stream, p_version);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadCStringTranslated(p_stream, 2, t_owner, t_owner_length);
        if (t_status == kZVIOStatusNormal)
            t_status = ZVIOReadCStringTranslated(p_stream, 2, t_digest, t_digest_length);
        if (t_status == kZVIOStatusNormal)
        {
            if (m_digest != nullptr)
                ZVValueRelease(m_digest);
            m_digest = nullptr;
            if (t_digest_length != 0 &&
                !ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_digest), t_digest_length, m_digest))
                t_status = kZVIOStatusError;
        }
        m_unlocked = t_digest_length == 0;
    }
    if (t_status == kZVIOStatusNormal)
        SetOwnerFromStored(t_owner, t_owner_length);
    if (t_owner != nullptr)
        ZVMemoryDeallocate(t_owner);
    if (t_digest != nullptr)
    {
        s_wipe(t_digest, t_digest_length);
        ZVMemoryDeallocate(t_digest);
    }
    if (t_status != kZVIOStatusNormal)
        return t_status;
    return LoadStackFields(p_stream, p_version);
}

ZVIOStatus ZVPasswordStack::LoadSubstacks(ZVStreamRef p_stream, uint32_t p_version)
{
    // Substacks are read with the main stack's key, whatever their own tags.
    ZVStackSecurityKeyScope t_key(p_version >= 1001 ? m_digest : ZVStackSecurityGetKey());
    return ZVStack::LoadSubstacks(p_stream, p_version);
}

// ---- Passwords.

bool ZVPasswordStack::CheckPasskey(ZVStringRef p_value)
{
    if (!IsPasswordProtected())
        return true;
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(p_value != nullptr ? p_value : kZVEmptyString, t_chars, t_count))
        return false;
    char *t_owner = nullptr;
    if (m_owner != nullptr && !ZVStringConvertToCString(m_owner, t_owner))
        t_owner = nullptr;
    const byte_t *t_bytes = reinterpret_cast<const byte_t *>(t_chars);
    const byte_t *t_digest = ZVDataGetBytePtr(m_digest);
    uint32_t t_digest_length = ZVDataGetLength(m_digest);
    auto t_matches = [&](const char *p_candidate) {
        return t_digest_length == 8 && memcmp(p_candidate, t_digest, 8) == 0;
    };
    char t_candidate[9];
    ZVStackPasswordDeriveKey(t_bytes, t_count, t_owner, t_candidate);
    bool t_ok = t_matches(t_candidate);
    if (!t_ok)
    {
        ZVStackPasswordDeriveKeyAlt(t_bytes, t_count, t_owner, t_candidate);
        t_ok = t_matches(t_candidate);
    }
    if (!t_ok)
    {
        ZVStackPasswordDigest(t_bytes, t_count, t_candidate);
        t_ok = t_matches(t_candidate);
    }
    s_wipe(t_candidate, sizeof(t_candidate));
    s_wipe(t_chars, t_count);
    ZVMemoryDeallocate(t_chars);
    if (t_owner != nullptr)
        ZVMemoryDeallocate(t_owner);
    return t_ok;
}

void ZVPasswordStack::GetPassword(ZVExecContext &, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(IsPasswordProtected() ? kZVTrueString : kZVEmptyString);
}

void ZVPasswordStack::SetPassword(ZVExecContext &x_context, ZVStringRef p_value)
{
    if (IsScriptOnly())
    {
        x_context.Throw(kZVExecErrorStackScriptOnlyProtected);
        return;
    }
    if (IsPasswordProtected() && !m_unlocked)
    {
        x_context.Throw(kZVExecErrorStackLocked);
        return;
    }
    ZVStringRef t_owner;
    if (!ZVStringCreateWithCString(kZVStackPasswordOwnerText, t_owner))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (m_owner != nullptr)
        ZVValueRelease(m_owner);
    m_owner = t_owner;
    ZVDataRef t_digest = nullptr;
    if (p_value != nullptr && !ZVStringIsEmpty(p_value))
    {
        char_t *t_chars;
        uint32_t t_count;
        if (!ZVStringConvertToNative(p_value, t_chars, t_count))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        char t_text[9];
        ZVStackPasswordDigest(reinterpret_cast<const byte_t *>(t_chars), t_count, t_text);
        s_wipe(t_chars, t_count);
        ZVMemoryDeallocate(t_chars);
        bool t_ok = ZVDataCreateWithBytes(reinterpret_cast<const byte_t *>(t_text), 8, t_digest);
        s_wipe(t_text, sizeof(t_text));
        if (!t_ok)
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
    }
    if (m_digest != nullptr)
        ZVValueRelease(m_digest);
    m_digest = t_digest;
}

void ZVPasswordStack::GetPasskey(ZVExecContext &, bool &r_value)
{
    r_value = m_unlocked;
}

void ZVPasswordStack::SetPasskey(ZVExecContext &x_context, ZVStringRef p_value)
{
    if (CheckPasskey(p_value))
    {
        m_unlocked = true;
        return;
    }
    // Each wrong guess costs time, so that passkeys cannot be tried quickly.
    ZVStackSecurityPasskeyDelay();
    x_context.Throw(kZVExecErrorStackBadPasskey, p_value);
}

// ---- Scripts in memory.

void ZVPasswordStack::SecureScript(ZVObject *p_object)
{
    ZVStringRef t_script = p_object->GetScript();
    if (!m_scripts_secured || t_script == nullptr || ZVStringIsEmpty(t_script) ||
        (p_object->GetObjectFlags() & kZVObjectObjectFlagSecuredScript) != 0)
        return;
    ZVAutoRelease<ZVDataRef> t_bytes;
    if (!ZVStack::GetScriptBytes(p_object, t_bytes.Out()))
        return;
    uint32_t t_count = ZVDataGetLength(t_bytes.Get());
    byte_t *t_scrambled;
    if (!ZVMemoryAllocate(t_count, t_scrambled))
        return;
    memcpy(t_scrambled, ZVDataGetBytePtr(t_bytes.Get()), t_count);
    s_wipe(ZVDataGetBytePtr(t_bytes.Get()), t_count);
    s_scramble(t_scrambled, t_count);
    // The scrambled bytes are kept as native characters, one a byte, terminator included.
    ZVStringRef t_kept;
    if (!ZVStringCreateWithNativeCharsAndRelease(reinterpret_cast<char_t *>(t_scrambled), t_count, t_kept))
    {
        ZVMemoryDeallocate(t_scrambled);
        return;
    }
    p_object->SetScriptText(t_kept);
    ZVValueRelease(t_kept);
    p_object->*ZVPasswordStackObjectFields::object_flags |= kZVObjectObjectFlagSecuredScript;
}

// The plain UTF-16 bytes (terminator included) of a secured script, in a new block.
static bool s_unscrambled_bytes(ZVObject *p_object, byte_t *&r_bytes, uint32_t &r_count)
{
    char_t *t_chars;
    uint32_t t_count;
    if (!ZVStringConvertToNative(p_object->GetScript(), t_chars, t_count))
        return false;
    s_unscramble(reinterpret_cast<byte_t *>(t_chars), t_count);
    r_bytes = reinterpret_cast<byte_t *>(t_chars);
    r_count = t_count;
    return true;
}

void ZVPasswordStack::UnsecureScript(ZVObject *p_object)
{
    if ((p_object->GetObjectFlags() & kZVObjectObjectFlagSecuredScript) == 0 || p_object->GetScript() == nullptr)
        return;
    byte_t *t_bytes;
    uint32_t t_count;
    if (!s_unscrambled_bytes(p_object, t_bytes, t_count))
        return;
    uint32_t t_units = t_count >= 2 ? (t_count - 2) / 2 : 0;
    ZVStringRef t_plain;
    bool t_ok = ZVStringCreateWithBytes(t_bytes, t_units * 2, kZVStringEncodingUTF16, false, t_plain);
    s_wipe(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    if (!t_ok)
        return;
    p_object->SetScriptText(t_plain);
    ZVValueRelease(t_plain);
    p_object->*ZVPasswordStackObjectFields::object_flags &= uint8_t(~kZVObjectObjectFlagSecuredScript);
}

bool ZVPasswordStack::GetScriptBytes(ZVObject *p_object, ZVDataRef &r_bytes)
{
    if ((p_object->GetObjectFlags() & kZVObjectObjectFlagSecuredScript) == 0)
        return ZVStack::GetScriptBytes(p_object, r_bytes);
    byte_t *t_bytes;
    uint32_t t_count;
    if (!s_unscrambled_bytes(p_object, t_bytes, t_count))
        return false;
    return ZVDataCreateWithBytesAndRelease(t_bytes, t_count, r_bytes);
}

void ZVPasswordStack::ReleaseScriptBytes(ZVDataRef p_bytes)
{
    if (p_bytes == nullptr)
        return;
    if (ZVValueGetRetainCount(p_bytes) == 1)
        s_wipe(ZVDataGetBytePtr(p_bytes), ZVDataGetLength(p_bytes));
    ZVValueRelease(p_bytes);
}
