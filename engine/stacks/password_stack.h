// The password stack: the stack class every loader makes (through ZVStackSecurityCreateStack). A stack
// with a password stores the digest of it in its file, enciphers its records with that digest as the stack
// key (tag 22) and keeps its scripts scrambled in memory; its scripts become readable only after the right
// passkey was set.
#pragma once

#include <cstdint>

#include "engine/stacks/stack.h"
#include "foundation/value.h"

class ZVExecContext;

// Execution errors of passwords.
constexpr uint32_t kZVExecErrorStackBadPasskey = 558;

class ZVPasswordStack : public ZVStack
{
  public:
    ZVPasswordStack();
    // Copies the two flags, the owner text and the digest with the stack.
    ZVPasswordStack(const ZVStack &p_source);
    ZVPasswordStack(const ZVPasswordStack &p_source);
    ~ZVPasswordStack() override;

    // ---- Overrides.

    // The stack's table with "password" and "passkey".
    const ZVPropertyTable *GetPropertyTable() const override;
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    bool IsPasswordProtected() const override;
    bool IsUnlocked() const override;
    void SecureScript(ZVObject *p_object) override;
    void UnsecureScript(ZVObject *p_object) override;
    bool GetScriptBytes(ZVObject *p_object, ZVDataRef &r_bytes) override;
    void ReleaseScriptBytes(ZVDataRef p_bytes) override;
    ZVIOStatus LoadRecord(ZVStreamRef p_stream, uint32_t p_version, uint8_t p_tag) override;
    ZVIOStatus LoadSubstacks(ZVStreamRef p_stream, uint32_t p_version) override;

    // True when there is no digest or a derivation of the value matches it.
    virtual bool CheckPasskey(ZVStringRef p_value);

    // ---- Properties.

    // "true" when a digest is set, else empty.
    void GetPassword(ZVExecContext &x_context, ZVStringRef &r_value);
    // 887 for a script-only stack, 564 while locked; empty removes the password. The unlocked flag stays;
    // the file changes at the next save.
    void SetPassword(ZVExecContext &x_context, ZVStringRef p_value);
    void GetPasskey(ZVExecContext &x_context, bool &r_value);
    // The right passkey unlocks; a wrong one costs the passkey delay and raises 558 with the value.
    void SetPasskey(ZVExecContext &x_context, ZVStringRef p_value);

    // ---- Field access.

    ZVDataRef GetDigest() const { return m_digest; }
    ZVStringRef GetOwnerText() const { return m_owner; }
    bool GetScriptsSecured() const { return m_scripts_secured; }

  private:
    // The owner string as stored: a 9-character owner is enciphered under the fixed key text and a "0"
    // follows.
    ZVIOStatus WriteOwnerString(ZVStreamRef p_stream);
    void SetOwnerFromStored(char *p_bytes, uint32_t p_length);
    // Every object's script plain for the time of a save, and secured again after.
    void UnsecureAllScripts();
    void SecureAllScripts();

    bool m_unlocked = true;
    bool m_scripts_secured = false;
    ZVStringRef m_owner = nullptr;
    ZVDataRef m_digest = nullptr;
};
