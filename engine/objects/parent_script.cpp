// Behavior references, their uses and the engine-wide table of references.
#include "engine/objects/parent_script.h"

#include <new>

#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_object_services.h"
#include "engine/script/handler_list.h"
#include "engine/script/variable.h"
#include "foundation/memory.h"

namespace
{
// The base class keeps the behavior use and the object flags protected; they are reached through member
// pointers taken in a derived scope, which apply to any object.
struct ZVBehaviorFields : ZVObject
{
    // Naming the member through the derived class still yields a pointer to a member of the class
    // that declares it, which is why it applies to a plain ZVObject without a cast.
    static constexpr auto object_flags = &ZVBehaviorFields::m_object_flags;
    static constexpr auto parent_script = &ZVBehaviorFields::m_parent_script;
};

uint8_t &ObjectFlags(ZVObject *p_object)
{
    return p_object->*ZVBehaviorFields::object_flags;
}

ZVParentScriptUse *&BehaviorUse(ZVObject *p_object)
{
    return p_object->*ZVBehaviorFields::parent_script;
}
} // namespace

// ---- The table.

// Buckets are singly linked chains through m_next; the count of buckets is a power of two.
class ZVParentScriptTable
{
  public:
    static ZVParentScript **s_buckets;
    static uint32_t s_size;
    static uint32_t s_count;

    // Allocates the buckets on the first acquire. Find, Insert and Remove index s_buckets without
    // a null test, so this must have succeeded before any of them runs.
    static bool Ensure()
    {
        if (s_buckets != nullptr)
            return true;
        if (!ZVMemoryNewArray(size_t(kZVParentScriptMinimumBuckets), s_buckets))
            return false;
        s_size = kZVParentScriptMinimumBuckets;
        s_count = 0;
        return true;
    }

    // The mask picks the bucket, which works because s_size is a power of two: with 32 buckets,
    // hash 0x1234 goes to bucket 20. The full hash is compared before the name, so most other
    // records in a chain are passed over cheaply.
    static ZVParentScript *Find(uint32_t p_hash, uint32_t p_id, ZVNameRef p_name)
    {
        for (ZVParentScript *t_ref = s_buckets[p_hash & (s_size - 1)]; t_ref != nullptr; t_ref = t_ref->m_next)
            if (t_ref->m_hash == p_hash && t_ref->m_object_id == p_id &&
                ZVNameIsEqualToCaseless(t_ref->m_stack_name, p_name))
                return t_ref;
        return nullptr;
    }

    static ZVParentScript *Create(uint32_t p_hash, uint32_t p_id, ZVNameRef p_name)
    {
        return new (std::nothrow) ZVParentScript(p_hash, p_id, p_name);
    }

    static void Destroy(ZVParentScript *p_ref) { delete p_ref; }

    // A failed reallocation leaves the table as it was: lookups stay correct, only longer.
    static void Grow()
    {
        uint32_t t_old_size = s_size;
        uint32_t t_new_size = s_size;
        if (!ZVMemoryResizeArray(t_old_size * 2, s_buckets, t_new_size))
            return;
        // Doubling adds one bit to the mask, so a record either stays in bucket i or moves to i +
        // t_old_size. With 32 buckets growing to 64, hash 37 moves from bucket 5 to bucket 37,
        // while hash 5 stays. Only the old half needs walking, and the added half is expected to
        // start out null.
        s_size = t_new_size;
        uint32_t t_mask = s_size - 1;
        for (uint32_t i = 0; i < t_old_size; i++)
        {
            ZVParentScript **t_link = &s_buckets[i];
            while (*t_link != nullptr)
            {
                ZVParentScript *t_ref = *t_link;
                uint32_t t_bucket = t_ref->m_hash & t_mask;
                if (t_bucket == i)
                {
                    // Only a record that stays advances the link; after a move, *t_link already
                    // holds the next record to look at.
                    t_link = &t_ref->m_next;
                    continue;
                }
                *t_link = t_ref->m_next;
                t_ref->m_next = s_buckets[t_bucket];
                s_buckets[t_bucket] = t_ref;
            }
        }
    }

    // Folds each upper bucket into the lower one that shares its remaining hash bits: halving 64
    // buckets sends the records of bucket 37 to bucket 5. The records must be moved before the
    // block is resized, or the upper chains would be lost.
    static void Shrink()
    {
        uint32_t t_half = s_size / 2;
        uint32_t t_mask = t_half - 1;
        for (uint32_t i = t_half; i < s_size; i++)
            while (s_buckets[i] != nullptr)
            {
                ZVParentScript *t_ref = s_buckets[i];
                s_buckets[i] = t_ref->m_next;
                uint32_t t_bucket = t_ref->m_hash & t_mask;
                t_ref->m_next = s_buckets[t_bucket];
                s_buckets[t_bucket] = t_ref;
            }
        // Every record now lives in the lower half; should the smaller block not be had, the upper half
        // simply stays allocated and empty.
        uint32_t t_size = s_size;
        if (ZVMemoryResizeArray(t_half, s_buckets, t_size))
            s_size = t_size;
        else
            s_size = t_half;
    }

    static void Insert(ZVParentScript *p_ref)
    {
        // Growing comes before the bucket is computed, because it changes the mask. It happens
        // when there is one record per bucket on average.
        if (s_count == s_size)
            Grow();
        uint32_t t_bucket = p_ref->m_hash & (s_size - 1);
        p_ref->m_next = s_buckets[t_bucket];
        s_buckets[t_bucket] = p_ref;
        s_count += 1;
    }

    static void Remove(ZVParentScript *p_ref)
    {
        for (ZVParentScript **t_link = &s_buckets[p_ref->m_hash & (s_size - 1)]; *t_link != nullptr;
             t_link = &(*t_link)->m_next)
            if (*t_link == p_ref)
            {
                *t_link = p_ref->m_next;
                p_ref->m_next = nullptr;
                s_count -= 1;
                break;
            }
        // The integer division makes the limit a load below 5/16. With 64 buckets, 19 records give
        // 304 / 64 = 4 and shrink the table, while 20 give 5 and do not. The halved table is then
        // well short of full, so the next insert does not grow it straight back.
        if (s_size > kZVParentScriptMinimumBuckets && (uint64_t(s_count) * 16) / s_size <= 4)
            Shrink();
    }

    static void DestroyAll()
    {
        for (uint32_t i = 0; s_buckets != nullptr && i < s_size; i++)
            while (s_buckets[i] != nullptr)
            {
                ZVParentScript *t_ref = s_buckets[i];
                // The record leaves its chain before it is destroyed, since its destructor calls
                // Unresolve, which walks this same table.
                s_buckets[i] = t_ref->m_next;
                t_ref->m_next = nullptr;
                Destroy(t_ref);
            }
        ZVMemoryDeleteArray(s_buckets);
        s_buckets = nullptr;
        s_size = 0;
        s_count = 0;
    }

    // The references resolved to the object, gathered first: acting on them may destroy references and
    // resize the table. False when memory runs out.
    static bool Gather(ZVObject *p_object, ZVParentScript **&r_refs, uint32_t &r_count)
    {
        r_refs = nullptr;
        r_count = 0;
        ForEach([&](ZVParentScript *p_ref) {
            if (p_ref->m_object == p_object)
                r_count += 1;
        });
        if (r_count == 0)
            return true;
        if (!ZVMemoryNewArray(size_t(r_count), r_refs))
            return false;
        uint32_t t_index = 0;
        ForEach([&](ZVParentScript *p_ref) {
            if (p_ref->m_object == p_object)
                r_refs[t_index++] = p_ref;
        });
        return true;
    }

    // Calls the visitor for each reference; the visitor must not destroy references.
    template <typename F> static void ForEach(F p_visit)
    {
        // The null test lets lookups by object run before the first acquire and after shut-down,
        // when there is no table.
        for (uint32_t i = 0; s_buckets != nullptr && i < s_size; i++)
            for (ZVParentScript *t_ref = s_buckets[i]; t_ref != nullptr; t_ref = t_ref->m_next)
                p_visit(t_ref);
    }
};

ZVParentScript **ZVParentScriptTable::s_buckets = nullptr;
uint32_t ZVParentScriptTable::s_size = 0;
uint32_t ZVParentScriptTable::s_count = 0;

uint32_t ZVParentScriptHash(uint32_t p_object_id, ZVNameRef p_stack_name)
{
    // The key is the address of the name's caseless search key cut to 32 bits, so spellings that
    // differ only in case hash alike, and a hash means nothing outside the running process.
    uint32_t t_key = uint32_t(reinterpret_cast<uintptr_t>(ZVNameGetCaselessSearchKey(p_stack_name)));
    uint32_t t_words[2] = {p_object_id, t_key};
    uint32_t h = 0;
    for (uint32_t t_word : t_words)
        for (uint32_t i = 0; i < 4; i++)
        {
            // Each byte counts as signed: the sign extension is part of the hash.
            h += uint32_t(int32_t(int8_t(uint8_t(t_word >> (8 * i)))));
            // Multiplying by 1025 equals h + (h << 10); the closing factors 9 and 32769 are
            // likewise shifts by 3 and 15 with an add. Unsigned overflow wraps, as the hash needs.
            h *= 1025;
            h ^= h >> 6;
        }
    h *= 9;
    h ^= h >> 11;
    h *= 32769;
    return h;
}

// Finds or makes the reference for this id and stack name and gives it one more use. It does not
// look for the object; that is left to ZVParentScriptResolveObject. The caller owns r_use and
// gives it up with Release.
bool ZVParentScriptAcquire(ZVObject *p_referrer, uint32_t p_object_id, ZVNameRef p_stack_name,
                           ZVParentScriptUse *&r_use)
{
    r_use = nullptr;
    if (!ZVParentScriptTable::Ensure())
        return false;
    uint32_t t_hash = ZVParentScriptHash(p_object_id, p_stack_name);
    ZVParentScript *t_ref = ZVParentScriptTable::Find(t_hash, p_object_id, p_stack_name);
    bool t_new = t_ref == nullptr;
    if (t_new)
    {
        t_ref = ZVParentScriptTable::Create(t_hash, p_object_id, p_stack_name);
        if (t_ref == nullptr)
            return false;
    }
    // The use is allocated before a new reference enters the table, so a failure leaves no
    // reference there without uses. That matters because a reference is only removed when its last
    // use goes.
    ZVParentScriptUse *t_use = new (std::nothrow) ZVParentScriptUse(t_ref, p_referrer);
    if (t_use == nullptr)
    {
        if (t_new)
            ZVParentScriptTable::Destroy(t_ref);
        return false;
    }
    if (t_new)
        ZVParentScriptTable::Insert(t_ref);
    t_ref->AddUse(t_use);
    r_use = t_use;
    return true;
}

ZVParentScript *ZVParentScriptFindByObject(ZVObject *p_object)
{
    // Unresolved references hold a null object, so a null argument would otherwise match the first
    // of them.
    if (p_object == nullptr)
        return nullptr;
    ZVParentScript *t_found = nullptr;
    ZVParentScriptTable::ForEach([&](ZVParentScript *p_ref) {
        if (t_found == nullptr && p_ref->GetObject() == p_object)
            t_found = p_ref;
    });
    return t_found;
}

// Flushing walks the table again from inside this walk, which is fine because neither walk alters
// the chains. With two references to one object, the first flush keeps the object's target flag,
// as the second is still found, and the second flush clears it.
void ZVParentScriptFlushObject(ZVObject *p_object)
{
    // Two spellings of one stack's name can give two references to one object: all of them forget it.
    ZVParentScriptTable::ForEach([&](ZVParentScript *p_ref) {
        if (p_ref->GetObject() == p_object)
            p_ref->Flush();
    });
}

void ZVParentScriptFlushStack(ZVObject *p_stack)
{
    if (p_stack == nullptr)
        return;
    ZVParentScriptTable::ForEach([&](ZVParentScript *p_ref) {
        ZVObject *t_object = p_ref->GetObject();
        // The stack is compared directly as well, because a reference with object id 0 resolves to
        // the stack itself.
        if (t_object != nullptr && (t_object == p_stack || t_object->GetStack().Get() == p_stack))
            p_ref->Flush();
    });
}

void ZVParentScriptClearVariablesOfObject(ZVObject *p_object)
{
    ZVParentScriptTable::ForEach([&](ZVParentScript *p_ref) {
        if (p_ref->GetObject() == p_object)
            p_ref->ClearVariables();
    });
}

void ZVParentScriptRemapVariablesOfObject(ZVObject *p_object, const int32_t *p_mapping, uint32_t p_old_count,
                                          const ZVValueRef *p_initial_values, uint32_t p_new_count)
{
    ZVParentScriptTable::ForEach([&](ZVParentScript *p_ref) {
        if (p_ref->GetObject() != p_object)
            return;
        // A use whose remapping fails ends up without variables and builds them afresh at the next
        // GetVariable, so the result needs no handling here.
        for (ZVParentScriptUse *t_use = p_ref->GetFirstUse(); t_use != nullptr; t_use = t_use->GetNext())
            t_use->RemapVariables(p_mapping, p_old_count, p_initial_values, p_new_count);
    });
}

void ZVParentScriptFinalize()
{
    ZVParentScriptTable::DestroyAll();
}

uint32_t ZVParentScriptGetCount()
{
    return ZVParentScriptTable::s_count;
}

uint32_t ZVParentScriptGetBucketCount()
{
    return ZVParentScriptTable::s_size;
}

// ---- References.

ZVParentScript::ZVParentScript(uint32_t p_hash, uint32_t p_object_id, ZVNameRef p_stack_name)
    : m_next(nullptr), m_hash(p_hash), m_object_id(p_object_id), m_stack_name(ZVValueRetain(p_stack_name)),
      m_object(nullptr), m_blocked(false), m_first_use(nullptr), m_last_use(nullptr)
{
}

ZVParentScript::~ZVParentScript()
{
    // Only the table's shut-down destroys a reference that still has uses; they cannot outlive it.
    while (m_first_use != nullptr)
    {
        ZVParentScriptUse *t_use = m_first_use;
        m_first_use = t_use->m_next;
        // Objects may still hold this use after shut-down; with a null parent, its later Release
        // skips RemoveUse and just deletes it.
        t_use->m_parent = nullptr;
        t_use->ClearVariables();
    }
    Unresolve();
    ZVValueRelease(m_stack_name);
}

// Points the reference, and so every use that shares it, at the object and lifts a block. Passing
// the object already held changes nothing, so a null passed to a blocked, unresolved reference
// leaves it blocked.
void ZVParentScript::Resolve(ZVObject *p_object)
{
    if (m_object == p_object)
        return;
    Unresolve();
    m_object = p_object;
    m_blocked = false;
    if (p_object == nullptr)
        return;
    ObjectFlags(p_object) |= kZVParentScriptObjectFlagTarget;
    ZVObjectHandle t_stack = p_object->GetStack();
    ZVObject *t_stack_object = t_stack.Get();
    if (t_stack_object == nullptr)
        return;
    // The mark also goes to the owner when the stack is not a main stack, unless this stack was
    // marked already. Unresolve does not take these marks back; it only clears the flag on the
    // target object.
    bool t_was_marked = t_stack_object->GetState(kZVStackStateHoldsBehaviors);
    t_stack_object->SetState(kZVStackStateHoldsBehaviors, true);
    if (!t_was_marked && !g_zv_stack_object_services->stack_is_main_stack(t_stack_object) &&
        t_stack_object->GetOwner() != nullptr)
        t_stack_object->GetOwner()->SetState(kZVStackStateHoldsBehaviors, true);
}

void ZVParentScript::Unresolve()
{
    ZVObject *t_old = m_object;
    // Cleared before the search below, which would otherwise find this very reference and never
    // drop the flag. The flag stays while another reference still resolves to the object.
    m_object = nullptr;
    if (t_old != nullptr && ZVParentScriptFindByObject(t_old) == nullptr)
        ObjectFlags(t_old) &= uint8_t(~kZVParentScriptObjectFlagTarget);
}

void ZVParentScript::Block()
{
    m_blocked = true;
}

// Adds at the front, so walks over the uses meet the newest first. It allocates nothing and cannot
// fail, which lets callers link a use right after creating it.
void ZVParentScript::AddUse(ZVParentScriptUse *p_use)
{
    p_use->m_previous = nullptr;
    p_use->m_next = m_first_use;
    if (m_first_use != nullptr)
        m_first_use->m_previous = p_use;
    else
        m_last_use = p_use;
    m_first_use = p_use;
}

// Removing the last use destroys the reference itself, so a caller must not touch it afterwards
// unless it knows that another use remains.
void ZVParentScript::RemoveUse(ZVParentScriptUse *p_use)
{
    if (p_use->m_previous != nullptr)
        p_use->m_previous->m_next = p_use->m_next;
    else
        m_first_use = p_use->m_next;
    if (p_use->m_next != nullptr)
        p_use->m_next->m_previous = p_use->m_previous;
    else
        m_last_use = p_use->m_previous;
    p_use->m_next = p_use->m_previous = nullptr;
    if (m_first_use != nullptr)
        return;
    // Taken out of the table first, because the destructor walks the table and must not leave a
    // dangling record in a chain.
    ZVParentScriptTable::Remove(this);
    ZVParentScriptTable::Destroy(this);
}

uint32_t ZVParentScript::CountUses() const
{
    uint32_t t_count = 0;
    for (ZVParentScriptUse *t_use = m_first_use; t_use != nullptr; t_use = t_use->m_next)
        t_count += 1;
    return t_count;
}

bool ZVParentScript::Reinherit()
{
    // Inherit touches the uses of other references only (a chain never holds one reference twice), so the
    // walk over this reference's uses stays valid.
    bool t_ok = true;
    // One failure does not stop the rest: each use is still rebuilt, and false says that at least
    // one chain was cut short.
    for (ZVParentScriptUse *t_use = m_first_use; t_use != nullptr; t_use = t_use->m_next)
        if (!t_use->Inherit())
            t_ok = false;
    return t_ok;
}

// Uses added by Inherit carry the original referrer, so indirect users are listed too: if A has
// behavior B and B has behavior C, and the chains are built, the list for C holds both B and A.
bool ZVParentScript::GetReferrers(ZVArrayRef &r_array)
{
    r_array = nullptr;
    ZVAutoRelease<ZVArrayRef> t_array;
    if (!ZVArrayCreateMutable(t_array.Out()))
        return false;
    int32_t t_index = 0;
    for (ZVParentScriptUse *t_use = m_first_use; t_use != nullptr; t_use = t_use->m_next)
    {
        ZVAutoRelease<ZVStringRef> t_id;
        if (t_use->m_referrer == nullptr || !t_use->m_referrer->GetNames(kZVObjectNameFormLongId, t_id.Out()))
            return false;
        t_index += 1;
        // Indices run from 1. Any failure returns with r_array still null, so a partial list is
        // never handed out.
        if (!ZVArrayStoreValueAtIndex(t_array, t_index, t_id.Get()))
            return false;
    }
    r_array = t_array.Take();
    return true;
}

// The uses stay linked, so the reference remains in the table and can be resolved again later.
void ZVParentScript::Flush()
{
    Unresolve();
    ClearVariables();
}

void ZVParentScript::ClearVariables()
{
    for (ZVParentScriptUse *t_use = m_first_use; t_use != nullptr; t_use = t_use->m_next)
        t_use->ClearVariables();
}

// ---- Uses.

ZVParentScriptUse::ZVParentScriptUse(ZVParentScript *p_parent, ZVObject *p_referrer)
    : m_next(nullptr), m_previous(nullptr), m_super(nullptr), m_parent(p_parent), m_referrer(p_referrer),
      m_variable_count(0), m_variables(nullptr)
{
}

// Frees only the variables. Unlinking from the parent and giving up m_super are the work of
// Release, so a linked use must not be deleted directly.
ZVParentScriptUse::~ZVParentScriptUse()
{
    ClearVariables();
}

void ZVParentScriptUse::Release()
{
    // Iterative: a long chain must not cost machine stack.
    ZVParentScriptUse *t_use = this;
    while (t_use != nullptr)
    {
        // Read before the use is deleted. Each link is unhooked from its own reference in turn,
        // and any reference left without uses goes with it.
        ZVParentScriptUse *t_super = t_use->m_super;
        t_use->m_super = nullptr;
        if (t_use->m_parent != nullptr)
            t_use->m_parent->RemoveUse(t_use);
        delete t_use;
        t_use = t_super;
    }
}

// Copies the chain link by link for a new referrer, without resolving anything. Variable values
// are not carried over: each copy starts with none and creates its own when first asked. Null
// means that memory ran out or that this use has no parent.
ZVParentScriptUse *ZVParentScriptUse::Clone(ZVObject *p_referrer)
{
    if (m_parent == nullptr)
        return nullptr;
    ZVParentScriptUse *t_head = nullptr;
    ZVParentScriptUse *t_tail = nullptr;
    for (const ZVParentScriptUse *t_from = this; t_from != nullptr && t_from->m_parent != nullptr;
         t_from = t_from->m_super)
    {
        ZVParentScriptUse *t_copy = new (std::nothrow) ZVParentScriptUse(t_from->m_parent, p_referrer);
        if (t_copy == nullptr)
        {
            // Every copy made so far is already linked to its reference, so Release can take the
            // partial chain down in the usual way.
            if (t_head != nullptr)
                t_head->Release();
            return nullptr;
        }
        t_from->m_parent->AddUse(t_copy);
        if (t_tail == nullptr)
            t_head = t_copy;
        else
            t_tail->m_super = t_copy;
        t_tail = t_copy;
    }
    return t_head;
}

// Rebuilds the m_super chain by following each behavior's own behavior. If A uses B and B uses C,
// A's use for B gets a super use for C, also with A as referrer. The walk ends at a behavior
// without one, at an unresolved reference or at a repeat; only running out of memory gives false.
bool ZVParentScriptUse::Inherit()
{
    if (m_super != nullptr)
    {
        // Dropping the old chain may destroy references that had no other use, so pointers to them
        // must not be kept across this call.
        m_super->Release();
        m_super = nullptr;
    }
    if (m_parent == nullptr)
        return true;

    ZVParentScriptUse *t_tail = this;
    ZVObject *t_behavior = m_parent->GetObject();
    while (t_behavior != nullptr)
    {
        ZVParentScriptUse *t_next_use = BehaviorUse(t_behavior);
        if (t_next_use == nullptr || t_next_use->m_parent == nullptr)
            break;
        ZVParentScript *t_next = t_next_use->m_parent;
        // A chain that comes back to itself (possible in a stack file) would never end.
        ZVObject *t_next_object = t_next->GetObject();
        bool t_repeats = t_next_object == m_referrer;
        // Both the reference and its object are compared, since two references spelled differently
        // can resolve to one object. The walk starts at this use, so the first behavior counts as
        // well.
        for (ZVParentScriptUse *t_link = this; !t_repeats && t_link != nullptr; t_link = t_link->m_super)
            t_repeats = t_link->m_parent == t_next ||
                        (t_next_object != nullptr && t_link->m_parent->GetObject() == t_next_object);
        if (t_repeats)
            break;
        ZVParentScriptUse *t_use = new (std::nothrow) ZVParentScriptUse(t_next, m_referrer);
        if (t_use == nullptr)
        {
            // Leaves just this first use, with no half-built chain behind it; its own reference is
            // untouched.
            if (m_super != nullptr)
                m_super->Release();
            m_super = nullptr;
            return false;
        }
        t_next->AddUse(t_use);
        t_tail->m_super = t_use;
        t_tail = t_use;
        // An unresolved reference gives null here: its use stays as the last link and the loop
        // ends.
        t_behavior = t_next->GetObject();
    }
    return true;
}

// Makes one variable per script local of the behavior's script, with the script's initial values.
// False covers a missing object or handler list and a script without locals as well as a failure;
// in each case the use stays without variables.
bool ZVParentScriptUse::CreateVariables()
{
    ZVObject *t_behavior = GetObject();
    ZVScriptHandlerList *t_list = t_behavior != nullptr ? t_behavior->GetHandlerList() : nullptr;
    if (t_list == nullptr)
        return false;
    uint32_t t_count = t_list->GetScriptLocalCount();
    if (t_count == 0)
        return false;
    ZVVariable **t_variables;
    if (!ZVMemoryNewArray(size_t(t_count), t_variables))
        return false;

    struct Filler
    {
        ZVScriptHandlerList *list;
        ZVVariable **variables;
        uint32_t count;
        uint32_t index;
    } t_filler{t_list, t_variables, t_count, 0};
    bool t_ok = t_list->EnumerateScriptLocals(
        [](void *p_context, ZVVariable *p_local) -> bool {
            Filler &x_filler = *static_cast<Filler *>(p_context);
            // Stops an enumeration that yields more locals than were counted, before it can write
            // past the array.
            if (x_filler.index == x_filler.count)
                return false;
            ZVVariable *t_variable;
            if (!ZVVariableCreate(p_local->GetName(), t_variable))
                return false;
            ZVValueRef t_initial = x_filler.list->GetScriptLocalInitialValue(x_filler.index);
            // Stored before the initial value is set, so that the clean-up below also frees a
            // variable whose SetValue fails.
            x_filler.variables[x_filler.index++] = t_variable;
            return t_initial == nullptr || t_variable->SetValue(t_initial);
        },
        &t_filler);
    // Too few locals count as a failure too, so an installed array has a variable in every slot.
    // The clean-up relies on slots that were never reached being null, which delete ignores.
    if (!t_ok || t_filler.index != t_count)
    {
        for (uint32_t i = 0; i < t_count; i++)
            delete t_variables[i];
        ZVMemoryDeleteArray(t_variables);
        return false;
    }
    m_variables = t_variables;
    m_variable_count = t_count;
    return true;
}

ZVVariable *ZVParentScriptUse::GetVariable(uint32_t p_index)
{
    // Variables are made on first access, so each use has its own set and a use never asked costs
    // nothing. An index past the end gives null.
    if (m_variables == nullptr && !CreateVariables())
        return nullptr;
    return p_index < m_variable_count ? m_variables[p_index] : nullptr;
}

void ZVParentScriptUse::ClearVariables()
{
    for (uint32_t i = 0; i < m_variable_count; i++)
        delete m_variables[i];
    // The pointer and count are reset as well, so a second call finds nothing to free and
    // GetVariable knows to build a new set.
    ZVMemoryDeleteArray(m_variables);
    m_variables = nullptr;
    m_variable_count = 0;
}

// Carries the values over to a new script's layout: p_mapping[i] is the new place of old variable
// i, negative when it is gone. With the mapping {1, -1, 0} and three new places, old 0 moves to
// place 1, old 1 is dropped, old 2 moves to place 0, and place 2 gets a new variable with its
// initial value.
bool ZVParentScriptUse::RemapVariables(const int32_t *p_mapping, uint32_t p_old_count,
                                       const ZVValueRef *p_initial_values, uint32_t p_new_count)
{
    // Nothing was created yet; the first access will build the set from the script current by
    // then.
    if (m_variables == nullptr)
        return true;
    ZVVariable **t_new = nullptr;
    if (p_new_count > 0 && !ZVMemoryNewArray(size_t(p_new_count), t_new))
    {
        ClearVariables();
        return false;
    }
    for (uint32_t i = 0; i < m_variable_count; i++)
    {
        int32_t t_to = p_mapping != nullptr && i < p_old_count ? p_mapping[i] : -1;
        // Two old variables mapped to one place, or a place beyond the new count, keep nothing.
        if (t_to >= 0 && uint32_t(t_to) < p_new_count && t_new[t_to] == nullptr)
        {
            t_new[t_to] = m_variables[i];
            // The moved variable now belongs to the new array; nulling its old slot keeps
            // ClearVariables below from deleting it.
            m_variables[i] = nullptr;
        }
    }
    ClearVariables();

    // The names of the new places come from the reparsed script, when it is at hand.
    ZVObject *t_behavior = GetObject();
    ZVScriptHandlerList *t_list = t_behavior != nullptr ? t_behavior->GetHandlerList() : nullptr;
    bool t_ok = true;
    for (uint32_t i = 0; t_ok && i < p_new_count; i++)
    {
        if (t_new[i] != nullptr)
            continue;
        ZVVariable *t_local = t_list != nullptr ? t_list->GetScriptLocal(i) : nullptr;
        t_ok = ZVVariableCreate(t_local != nullptr ? t_local->GetName() : kZVEmptyName, t_new[i]);
        if (t_ok && p_initial_values != nullptr && p_initial_values[i] != nullptr)
            t_ok = t_new[i]->SetValue(p_initial_values[i]);
    }
    // Installed even after a failure, so that ClearVariables frees the partly filled array; slots
    // not reached are null.
    m_variables = t_new;
    m_variable_count = p_new_count;
    if (!t_ok)
        ClearVariables();
    return t_ok;
}

// ---- Objects.

ZVParentScript *ZVObjectGetParentScriptReference(ZVObject *p_object)
{
    ZVParentScriptUse *t_use = p_object != nullptr ? p_object->GetParentScript() : nullptr;
    return t_use != nullptr ? t_use->GetParent() : nullptr;
}

// Finds the object's behavior, then builds the use's chain. A behavior that cannot be found is not
// a failure: the reference is blocked and the answer is true. False comes only from a chain that
// could not be completed.
bool ZVParentScriptResolveObject(ZVObject *p_object)
{
    ZVParentScriptUse *t_use = p_object->GetParentScript();
    if (t_use == nullptr || t_use->GetParent() == nullptr)
        return true;
    ZVParentScript *t_ref = t_use->GetParent();
    // The earlier search found no usable target, and it is not repeated until Resolve points the
    // reference at an object.
    if (t_ref->IsBlocked())
        return true;
    // Resolved already (by another user, perhaps): only a chain this use has not built yet is missing.
    // A behavior whose own behavior was forgotten (deleted, its stack closed) looks for it again.
    if (ZVObject *t_resolved = t_ref->GetObject())
    {
        ZVParentScript *t_next = ZVObjectGetParentScriptReference(t_resolved);
        if (t_next == nullptr)
            return true;
        bool t_ok = true;
        bool t_rebuild = t_use->GetSuper() == nullptr;
        if (t_next->GetObject() == nullptr && !t_next->IsBlocked())
        {
            // Resolved before Inherit runs, because Inherit reads the next object from the
            // reference and would stop there while it is null.
            t_ok = ZVParentScriptResolveObject(t_resolved);
            t_rebuild = true;
        }
        if (t_rebuild && !t_use->Inherit())
            return false;
        return t_ok;
    }

    ZVObjectHandle t_from = p_object->GetStack();
    ZVObject *t_stack = g_zv_stack_object_services->stack_find_stack_by_name(t_from.Get(), t_ref->GetStackName());
    ZVObject *t_target = nullptr;
    if (t_stack != nullptr)
        t_target = t_ref->GetObjectId() == 0 ? t_stack
                                             : g_zv_stack_object_services->stack_find_control_by_id(
                                                   t_stack, kZVChunkTypeButton, t_ref->GetObjectId(), true);
    // An object cannot be its own behavior. The block sits on the shared reference, so it holds
    // for every other user of it too.
    if (t_target == nullptr || t_target == p_object)
    {
        t_ref->Block();
        return true;
    }
    // Set before the recursive call, which is what ends a cycle. With A using B and B using A,
    // resolving A first fixes the reference to B; the call for B then finds A, sees that A's
    // reference already has its object and goes no deeper.
    t_ref->Resolve(t_target);
    // The target's own behavior first, so that the chain built below reaches as far as it can.
    bool t_ok = true;
    ZVParentScript *t_target_ref = ZVObjectGetParentScriptReference(t_target);
    if (t_target_ref != nullptr && t_target_ref->GetObject() == nullptr && !t_target_ref->IsBlocked())
        t_ok = ZVParentScriptResolveObject(t_target);
    // Run even when the target's own chain failed, so this use still gets as many links as can be
    // had.
    bool t_inherited = t_use->Inherit();
    return t_ok && t_inherited;
}

bool ZVObjectSetParentScriptReference(ZVObject *p_object, uint32_t p_object_id, ZVNameRef p_stack_name)
{
    ZVParentScriptUse *t_use;
    // The new use is taken before the old one is released. A failure thus leaves the old behavior
    // in place, and setting the same reference again does not destroy and recreate it, which would
    // lose its resolved object.
    if (!ZVParentScriptAcquire(p_object, p_object_id, p_stack_name, t_use))
        return false;
    ZVParentScriptUse *&x_slot = BehaviorUse(p_object);
    if (x_slot != nullptr)
        x_slot->Release();
    x_slot = t_use;
    return true;
}

// ---- The forms other parts call.

void ZVParentScriptUseRelease(ZVParentScriptUse *p_use)
{
    if (p_use != nullptr)
        p_use->Release();
}

bool ZVParentScriptUseClone(ZVParentScriptUse *p_use, ZVObject *p_copy, ZVParentScriptUse *&r_use)
{
    r_use = p_use != nullptr ? p_use->Clone(p_copy) : nullptr;
    // No behavior to copy is a success with a null result; a null clone of an existing use is a
    // failure.
    return p_use == nullptr || r_use != nullptr;
}

ZVObject *ZVParentScriptUseGetObject(ZVParentScriptUse *p_use)
{
    return p_use != nullptr && p_use->GetParent() != nullptr ? p_use->GetObject() : nullptr;
}

ZVParentScriptUse *ZVParentScriptUseGetSuper(ZVParentScriptUse *p_use)
{
    return p_use != nullptr ? p_use->GetSuper() : nullptr;
}

ZVVariable *ZVParentScriptUseGetVariable(ZVParentScriptUse *p_use, uint32_t p_index)
{
    return p_use != nullptr ? p_use->GetVariable(p_index) : nullptr;
}

void ZVParentScriptUseInherit(ZVParentScriptUse *p_use, ZVObject *p_behavior)
{
    if (p_use == nullptr || p_use->GetParent() == nullptr)
        return;
    // Resolving affects every use of the shared reference, but only this use has its chain rebuilt
    // here; ZVParentScriptReinherit rebuilds them for all uses.
    p_use->GetParent()->Resolve(p_behavior);
    p_use->Inherit();
}

// Rebuilds the chains of every use that refers to the object directly, for when its own behavior
// has changed. The references are gathered first, because rebuilding can destroy other references
// and resize the table.
void ZVParentScriptReinherit(ZVObject *p_behavior)
{
    ZVParentScript **t_refs;
    uint32_t t_count;
    if (!ZVParentScriptTable::Gather(p_behavior, t_refs, t_count))
        return;
    // No chain holds two references to one object, so rebuilding one reference's chains releases no use
    // of another gathered here.
    for (uint32_t i = 0; i < t_count; i++)
        t_refs[i]->Reinherit();
    ZVMemoryDeleteArray(t_refs);
}

bool ZVParentScriptGetReferrers(ZVObject *p_behavior, ZVArrayRef &r_array)
{
    r_array = nullptr;
    ZVParentScript *t_ref = ZVParentScriptFindByObject(p_behavior);
    return t_ref != nullptr && t_ref->GetReferrers(r_array);
}

bool ZVParentScriptUseGetReference(ZVParentScriptUse *p_use, uint32_t &r_id, ZVNameRef &r_stack_name)
{
    r_id = 0;
    r_stack_name = nullptr;
    if (p_use == nullptr || p_use->GetParent() == nullptr)
        return false;
    r_id = p_use->GetParent()->GetObjectId();
    // Handed out without an added retain, so the name is good only as long as the reference or
    // another holder keeps it.
    r_stack_name = p_use->GetParent()->GetStackName();
    return true;
}
