// Behaviors (parent scripts): an object may name a button, or a stack, whose script then serves it after its
// own handlers. Many objects usually share one behavior, the behavior may live in a stack that is not loaded
// yet, and a behavior may have a behavior of its own.
//
// A ZVParentScript is one reference {object id, stack name}, shared by all its users through an engine-wide
// hash table; it resolves lazily to the object it names. Each user holds one ZVParentScriptUse of it, which
// keeps that user's own values of the behavior script's script-local variables; the use's super use is the
// same user's use of the behavior's own behavior, so one user walks the whole chain through its super uses.
//
// A reference lives while it has uses (the last removal destroys it). It is resolved to at most one object
// at a time and forgets it when that object is deleted or its stack goes away (flush); the next resolution
// finds it again. A reference whose resolution failed is blocked, so that later lookups do not retry, until
// it is resolved directly.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/value.h"

class ZVObject;
class ZVVariable;
class ZVParentScriptUse;

// The object flag of an object that some reference resolved to.
constexpr uint8_t kZVParentScriptObjectFlagTarget = 0x2;
// The stack state bit of a stack that holds behaviors (also set on the main stack of such a substack).
// A state bit, not a flag: the flags word is stored in stack files, and its 0x800000 is hcStack there.
constexpr uint32_t kZVStackStateHoldsBehaviors = 0x80000;

// The table never shrinks below this many buckets.
constexpr uint32_t kZVParentScriptMinimumBuckets = 1024;

class ZVParentScript
{
  public:
    // The object the reference resolved to; a different one before is forgotten. Clears the block, marks the
    // object as a target and its stack (and the main stack of a substack) as holding behaviors.
    void Resolve(ZVObject *p_object);
    // Resolution failed: later lookups do not retry until the reference is resolved directly.
    void Block();
    bool IsBlocked() const { return m_blocked; }
    // The resolved object, or null (not owned).
    ZVObject *GetObject() const { return m_object; }
    // 0 when the behavior is the stack itself.
    uint32_t GetObjectId() const { return m_object_id; }
    ZVNameRef GetStackName() const { return m_stack_name; }
    uint32_t GetHash() const { return m_hash; }

    // Links the use at the front of the uses.
    void AddUse(ZVParentScriptUse *p_use);
    // Unlinks the use; removing the last one destroys the reference.
    void RemoveUse(ZVParentScriptUse *p_use);
    ZVParentScriptUse *GetFirstUse() const { return m_first_use; }
    uint32_t CountUses() const;

    // Every use rebuilds its super use (the behavior object's own behavior changed). False when memory ran
    // out for one of them; that one is left without a super use.
    bool Reinherit();
    // The long ids of the referring objects of the uses, in use order (most recent first), keyed from 1.
    bool GetReferrers(ZVArrayRef &r_array);

    // The object's use of the behavior forgets the object and every use frees its variables.
    void Flush();
    // Every use frees its variables.
    void ClearVariables();

  private:
    friend class ZVParentScriptTable;

    ZVParentScript(uint32_t p_hash, uint32_t p_object_id, ZVNameRef p_stack_name);
    ~ZVParentScript();
    ZVParentScript(const ZVParentScript &) = delete;
    ZVParentScript &operator=(const ZVParentScript &) = delete;

    // Forgets the resolved object; its target flag goes when no other reference resolved to it.
    void Unresolve();

    ZVParentScript *m_next;
    uint32_t m_hash;
    uint32_t m_object_id;
    ZVNameRef m_stack_name;
    ZVObject *m_object;
    bool m_blocked;
    ZVParentScriptUse *m_first_use;
    ZVParentScriptUse *m_last_use;
};

class ZVParentScriptUse
{
  public:
    // Empty links, no super use, no variables. The use is not linked into the reference (AddUse).
    ZVParentScriptUse(ZVParentScript *p_parent, ZVObject *p_referrer);

    ZVParentScript *GetParent() const { return m_parent; }
    ZVParentScriptUse *GetSuper() const { return m_super; }
    ZVParentScriptUse *GetNext() const { return m_next; }
    ZVObject *GetReferrer() const { return m_referrer; }
    // The object whose script serves this use: the reference's resolved object, or null.
    ZVObject *GetObject() const { return m_parent->GetObject(); }

    // Removes the use from its reference (possibly destroying the reference), frees its variables, deletes
    // it, then does the same to its super uses.
    void Release();
    // A use of the same reference for another object (a copy of the referrer), with a copy of the super-use
    // chain; linked at the front of the reference's uses. Null when memory runs out. The copy starts
    // without variables.
    ZVParentScriptUse *Clone(ZVObject *p_referrer);
    // Releases the super use, and when the resolved object has a behavior of its own makes this referrer's
    // use of it (recursively up the chain) the new super use. A chain that comes back to an object already
    // in it stops there. False when memory runs out, leaving no super use.
    bool Inherit();

    // This referrer's copy of script local p_index of the behavior script, created with the others on the
    // first access from the behavior's handler list (initial values, or nothing). Null when the index is out
    // of range, the use is unresolved or the behavior has no handler list.
    ZVVariable *GetVariable(uint32_t p_index);
    uint32_t GetVariableCount() const { return m_variable_count; }
    bool HasVariables() const { return m_variables != nullptr; }
    void ClearVariables();
    // After the behavior script was reparsed: p_mapping[i] (i below p_old_count) is the new number of old
    // variable i, or -1 when it was dropped. A use without variables stays without. False when memory runs
    // out (the variables are then cleared).
    bool RemapVariables(const int32_t *p_mapping, uint32_t p_old_count, const ZVValueRef *p_initial_values,
                        uint32_t p_new_count);

  private:
    friend class ZVParentScript;
    ~ZVParentScriptUse();
    ZVParentScriptUse(const ZVParentScriptUse &) = delete;
    ZVParentScriptUse &operator=(const ZVParentScriptUse &) = delete;

    bool CreateVariables();

    ZVParentScriptUse *m_next;
    ZVParentScriptUse *m_previous;
    ZVParentScriptUse *m_super;
    ZVParentScript *m_parent;
    ZVObject *m_referrer;
    uint32_t m_variable_count;
    ZVVariable **m_variables;
};

// ---- The table.

// One-at-a-time hash of the id's four bytes and the four bytes of the caseless search key of the name,
// least significant first, each byte sign-extended.
uint32_t ZVParentScriptHash(uint32_t p_object_id, ZVNameRef p_stack_name);
// Finds or makes the reference {id, caseless stack name} and adds a use of it for the referring object.
// False (use null) when memory runs out; a new reference without uses is not kept.
bool ZVParentScriptAcquire(ZVObject *p_referrer, uint32_t p_object_id, ZVNameRef p_stack_name,
                           ZVParentScriptUse *&r_use);
// The reference that resolved to the object, or null.
ZVParentScript *ZVParentScriptFindByObject(ZVObject *p_object);
// The object is being deleted: every reference resolved to it forgets it and frees its uses' variables.
void ZVParentScriptFlushObject(ZVObject *p_object);
// The same for every reference whose resolved object lives in the stack (a stack that closes or goes).
void ZVParentScriptFlushStack(ZVObject *p_stack);
// The behavior's script is being reparsed: every use of the references resolved to it frees its variables.
void ZVParentScriptClearVariablesOfObject(ZVObject *p_object);
// After the behavior's script was reparsed: every use remaps its variables (ZVParentScriptUse::
// RemapVariables).
void ZVParentScriptRemapVariablesOfObject(ZVObject *p_object, const int32_t *p_mapping, uint32_t p_old_count,
                                          const ZVValueRef *p_initial_values, uint32_t p_new_count);
// Frees the bucket array (engine shut-down); count and size become 0. References still alive are freed
// with their uses' variables, and the objects' behavior uses must no longer be used.
void ZVParentScriptFinalize();
// The number of references and of buckets (0 before the first acquire).
uint32_t ZVParentScriptGetCount();
uint32_t ZVParentScriptGetBucketCount();

// ---- Object operations built on the references.

// Lazy resolution: without a behavior, or with a blocked reference, true at once. Otherwise the stack is
// looked up by the reference's name from the object's stack and the button of the id in it (id 0: the stack
// itself); a target that is not the object itself becomes the resolved object, resolves its own behavior,
// and the object's use rebuilds its chain; the answer is whether both succeeded. No target blocks the
// reference (true: the object simply has no usable behavior).
bool ZVParentScriptResolveObject(ZVObject *p_object);
// Acquires a use of {id, stack name} as the object's behavior use, releasing the one it had (a record read
// from a stack file). False when memory runs out (the old use stays).
bool ZVObjectSetParentScriptReference(ZVObject *p_object, uint32_t p_object_id, ZVNameRef p_stack_name);
// The reference of the object's behavior use, or null.
ZVParentScript *ZVObjectGetParentScriptReference(ZVObject *p_object);

// ---- The forms other parts call (the object base class, properties, records, handlers, the path).

void ZVParentScriptUseRelease(ZVParentScriptUse *p_use);
bool ZVParentScriptUseClone(ZVParentScriptUse *p_use, ZVObject *p_copy, ZVParentScriptUse *&r_use);
ZVObject *ZVParentScriptUseGetObject(ZVParentScriptUse *p_use);
ZVParentScriptUse *ZVParentScriptUseGetSuper(ZVParentScriptUse *p_use);
ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *p_use, uint32_t p_index);
// Setting the behavior property: the new use resolves to the behavior object and rebuilds its chain.
void ZVParentScriptUseInherit(ZVParentScriptUse *p_use, ZVObject *p_behavior);
// The behavior object's own behavior changed: every reference resolved to it rebuilds its users' chains.
void ZVParentScriptReinherit(ZVObject *p_behavior);
// The long ids of the users of an object used as a behavior; false when it is no reference's target.
bool ZVParentScriptGetReferrers(ZVObject *p_behavior, ZVArrayRef &r_array);
// The id and stack name of the behavior a use refers to (borrowed); false for no use.
bool ZVParentScriptUseGetReference(ZVParentScriptUse *p_use, uint32_t &r_id, ZVNameRef &r_stack_name);
