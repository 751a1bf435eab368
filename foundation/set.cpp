// Index sets: bit strings of 32-bit limbs. Trailing zero limbs may linger after a change; every comparison
// and the hash treat a missing limb as zero so that they never matter.
#include "foundation/set.h"

#include <cstring>

#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/set_private.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// Keeps sets of unsigned indices as bits in a growable array of limbs, where index i is bit i % 32
// of limb i / 32. Creation, copying and the changing operations all end in a record that owns its
// limb array, which is null when the limb count is 0. Changes are made in place and only on
// mutable sets, while immutable sets are shared by retaining them. The shared empty set below
// exists only after ZVSetInitialize has run, and creation from no indices depends on it.
ZVSetRef kZVEmptySet = nullptr;

static inline ZVSetRef ZVSetRetain(ZVSetRef p_set)
{
    return static_cast<ZVSetRef>(ZVValueRetain(static_cast<ZVValueRef>(p_set)));
}

// Lets sets of different lengths be compared without resizing either: in a set of two limbs, limb
// 5 reads as 0.
static inline uint32_t ZVSetLimbAt(ZVSetRef p_set, uint32_t p_index)
{
    return p_index < p_set->limb_count ? p_set->limbs[p_index] : 0;
}

// The limb count without the trailing zero limbs.
static uint32_t ZVSetSignificantLimbCount(ZVSetRef p_set)
{
    // Limbs of 9, 0, 0 count as 1, and an array of nothing but zeros counts as 0.
    uint32_t t_count = p_set->limb_count;
    while (t_count > 0 && p_set->limbs[t_count - 1] == 0)
        t_count--;
    return t_count;
}

// The new set takes over the limb array on success. On failure the array still belongs to the
// caller, which is why the callers that made one free it themselves.
static bool ZVSetCreateRecord(uint32_t p_flags, uint32_t *p_limbs, uint32_t p_count, ZVSetRef &r_set)
{
    ZVValueRef t_value;
    if (!ZVValueCreate(kZVValueTypeCodeSet, sizeof(__ZVSet), t_value))
        return false;
    ZVSetRef t_set = static_cast<ZVSetRef>(t_value);
    // Added rather than assigned, because the same word carries flags of the value layer, such as
    // the interned one.
    t_set->flags |= p_flags;
    t_set->limbs = p_limbs;
    t_set->limb_count = p_count;
    r_set = t_set;
    return true;
}

// A new set with a copy of the limbs.
static bool ZVSetCreateCopy(uint32_t p_flags, ZVSetRef p_source, ZVSetRef &r_set)
{
    uint32_t t_count = p_source->limb_count;
    uint32_t *t_limbs = nullptr;
    // A source without limbs allocates nothing and leaves the pointer null, which ZVSetResizeLimbs
    // later takes as the sign to allocate rather than reallocate.
    if (t_count != 0 && !ZVMemoryAllocateCopy(p_source->limbs, size_t(t_count) * sizeof(uint32_t), t_limbs))
        return false;
    if (!ZVSetCreateRecord(p_flags, t_limbs, t_count, r_set))
    {
        ZVMemoryDeallocate(t_limbs);
        return false;
    }
    return true;
}

// Resizes the limb array; new limbs are zero. A count of 0 frees it.
static bool ZVSetResizeLimbs(ZVSetRef p_set, uint32_t p_count)
{
    if (p_count == 0)
    {
        ZVMemoryDeallocate(p_set->limbs);
        p_set->limbs = nullptr;
        p_set->limb_count = 0;
        return true;
    }
    // The new array goes into a local first, so a failure leaves the set with its old array and
    // count.
    uint32_t *t_limbs;
    if (p_set->limbs == nullptr ? !ZVMemoryAllocate(size_t(p_count) * sizeof(uint32_t), t_limbs)
                                : !ZVMemoryReallocate(p_set->limbs, size_t(p_count) * sizeof(uint32_t), t_limbs))
        return false;
    // Only growth needs clearing. Going from one limb to three zeroes limbs 1 and 2, so no stray
    // bits turn up as members.
    if (p_count > p_set->limb_count)
        memset(t_limbs + p_set->limb_count, 0, size_t(p_count - p_set->limb_count) * sizeof(uint32_t));
    p_set->limbs = t_limbs;
    p_set->limb_count = p_count;
    return true;
}

// ---- Creating and copying.

bool ZVSetCreateWithIndices(const uint32_t *p_indices, uint32_t p_count, ZVSetRef &r_set)
{
    if (p_count == 0)
    {
        r_set = ZVSetRetain(kZVEmptySet);
        return true;
    }
    uint32_t t_highest = 0;
    for (uint32_t i = 0; i < p_count; i++)
        if (p_indices[i] > t_highest)
            t_highest = p_indices[i];
    // The highest index alone sets the size: 3 and 35 need 35 / 32 + 1 = 2 limbs, while the single
    // index 0xFFFFFFFF needs 134217728 limbs, or 512 MB.
    uint32_t t_count = t_highest / 32 + 1;
    uint32_t *t_limbs;
    if (!ZVMemoryNewArray(size_t(t_count), t_limbs))
        return false;
    // Bits are ORed in, so the fresh array has to read as zero, and an index given twice just sets
    // the same bit again.
    for (uint32_t i = 0; i < p_count; i++)
        t_limbs[p_indices[i] / 32] |= 1u << (p_indices[i] % 32);
    if (!ZVSetCreateRecord(0, t_limbs, t_count, r_set))
    {
        ZVMemoryDeleteArray(t_limbs);
        return false;
    }
    return true;
}

bool ZVSetCreateSingleton(uint32_t p_index, ZVSetRef &r_set)
{
    return ZVSetCreateWithIndices(&p_index, 1, r_set);
}

bool ZVSetCreateWithLimbsAndRelease(uint32_t *p_limbs, uint32_t p_count, ZVSetRef &r_set)
{
    return ZVSetCreateRecord(0, p_limbs, p_count, r_set);
}

bool ZVSetCreateMutable(ZVSetRef &r_set)
{
    return ZVSetCreateRecord(kZVSetFlagMutable, nullptr, 0, r_set);
}

bool ZVSetCopy(ZVSetRef p_set, ZVSetRef &r_copy)
{
    if (!ZVSetIsMutable(p_set))
    {
        r_copy = ZVSetRetain(p_set);
        return true;
    }
    // A mutable set is copied even when the caller holds its only reference, since that caller
    // keeps it and may still change it.
    return ZVSetCreateCopy(0, p_set, r_copy);
}

bool ZVSetCopyAndRelease(ZVSetRef p_set, ZVSetRef &r_copy)
{
    if (!ZVSetIsMutable(p_set))
    {
        r_copy = p_set;
        return true;
    }
    // A sole owner gives up its own reference here, so the set can turn immutable in place without
    // copying limbs.
    if (p_set->references == 1)
    {
        p_set->flags &= ~kZVSetFlagMutable;
        r_copy = p_set;
        return true;
    }
    if (!ZVSetCreateCopy(0, p_set, r_copy))
        return false;
    ZVValueRelease(p_set);
    return true;
}

bool ZVSetMutableCopy(ZVSetRef p_set, ZVSetRef &r_copy)
{
    return ZVSetCreateCopy(kZVSetFlagMutable, p_set, r_copy);
}

// Hands back a set that may be changed. A sole reference to a set that is not interned is switched
// over in place; any other set is copied, and the caller's reference is released only once the
// copy has succeeded.
bool ZVSetMutableCopyAndRelease(ZVSetRef p_set, ZVSetRef &r_copy)
{
    // An interned set must never change, even when nobody else holds it.
    if (p_set->references == 1 && (p_set->flags & kZVValueFlagInterned) == 0)
    {
        p_set->flags |= kZVSetFlagMutable;
        r_copy = p_set;
        return true;
    }
    if (!ZVSetMutableCopy(p_set, r_copy))
        return false;
    ZVValueRelease(p_set);
    return true;
}

// ---- Reading.

bool ZVSetIsMutable(ZVSetRef p_set)
{
    return (p_set->flags & kZVSetFlagMutable) != 0;
}

bool ZVSetIsEmpty(ZVSetRef p_set)
{
    // A set whose members were all excluded still has limbs, so the limb count alone would not
    // tell that it is empty.
    return ZVSetSignificantLimbCount(p_set) == 0;
}

bool ZVSetIsEqualTo(ZVSetRef p_left, ZVSetRef p_right)
{
    uint32_t t_count = p_left->limb_count > p_right->limb_count ? p_left->limb_count : p_right->limb_count;
    for (uint32_t i = 0; i < t_count; i++)
        if (ZVSetLimbAt(p_left, i) != ZVSetLimbAt(p_right, i))
            return false;
    return true;
}

bool ZVSetContains(ZVSetRef p_set, ZVSetRef p_other)
{
    // Looks for a bit in the other set that is missing here: 1010 against 0010 leaves nothing,
    // against 0110 leaves 0100 and fails. A set with no members is contained in every set.
    for (uint32_t i = 0; i < p_other->limb_count; i++)
        if ((p_other->limbs[i] & ~ZVSetLimbAt(p_set, i)) != 0)
            return false;
    return true;
}

bool ZVSetIntersects(ZVSetRef p_set, ZVSetRef p_other)
{
    // Beyond the shorter array one side has only zeros, so nothing there can be shared.
    uint32_t t_count = p_set->limb_count < p_other->limb_count ? p_set->limb_count : p_other->limb_count;
    for (uint32_t i = 0; i < t_count; i++)
        if ((p_set->limbs[i] & p_other->limbs[i]) != 0)
            return true;
    return false;
}

bool ZVSetContainsIndex(ZVSetRef p_set, uint32_t p_index)
{
    // Index 70 is bit 6 of limb 2; an index past the array gives false.
    return (ZVSetLimbAt(p_set, p_index / 32) & (1u << (p_index % 32))) != 0;
}

bool ZVSetIterate(ZVSetRef p_set, uint32_t &x_position, uint32_t &r_index)
{
    // With limbs 9 and 1, position 1 masks limb 0 down to 8 and gives index 3, moving the position
    // to 4. From there limb 0 has nothing left, and bit 0 of limb 1 gives index 32. When no member
    // is left, the position and index stay as they were.
    uint32_t t_limb = x_position / 32;
    if (t_limb >= p_set->limb_count)
        return false;
    // Mask off the members below the position in its limb, then look for the next set bit.
    uint32_t t_bits = p_set->limbs[t_limb] & (~0u << (x_position % 32));
    while (t_bits == 0)
    {
        if (++t_limb >= p_set->limb_count)
            return false;
        t_bits = p_set->limbs[t_limb];
    }
    r_index = t_limb * 32 + uint32_t(__builtin_ctz(t_bits));
    x_position = r_index + 1;
    return true;
}

// ---- Changing.

bool ZVSetIncludeIndex(ZVSetRef p_set, uint32_t p_index)
{
    if (!ZVSetIsMutable(p_set))
        return false;
    uint32_t t_limb = p_index / 32;
    // Index 100 lies in limb 3, so a shorter array grows to four limbs. If that fails, the set is
    // unchanged.
    if (t_limb >= p_set->limb_count && !ZVSetResizeLimbs(p_set, t_limb + 1))
        return false;
    p_set->limbs[t_limb] |= 1u << (p_index % 32);
    return true;
}

bool ZVSetExcludeIndex(ZVSetRef p_set, uint32_t p_index)
{
    if (!ZVSetIsMutable(p_set))
        return false;
    uint32_t t_limb = p_index / 32;
    // An index past the array is already absent, so nothing grows. The array does not shrink
    // either, which is one way trailing zero limbs arise.
    if (t_limb < p_set->limb_count)
        p_set->limbs[t_limb] &= ~(1u << (p_index % 32));
    return true;
}

bool ZVSetUnion(ZVSetRef p_set, ZVSetRef p_other)
{
    if (!ZVSetIsMutable(p_set))
        return false;
    // Growing first gives every limb of the other set a place here, and a failure comes before any
    // bit has changed.
    if (p_other->limb_count > p_set->limb_count && !ZVSetResizeLimbs(p_set, p_other->limb_count))
        return false;
    for (uint32_t i = 0; i < p_other->limb_count; i++)
        p_set->limbs[i] |= p_other->limbs[i];
    return true;
}

bool ZVSetDifference(ZVSetRef p_set, ZVSetRef p_other)
{
    if (!ZVSetIsMutable(p_set))
        return false;
    // Limbs past the other set's end have nothing to remove and are left alone.
    uint32_t t_count = p_set->limb_count < p_other->limb_count ? p_set->limb_count : p_other->limb_count;
    // The other set may be this one: take each limb before clearing it.
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint32_t t_other = p_other->limbs[i];
        p_set->limbs[i] &= ~t_other;
    }
    return true;
}

bool ZVSetIntersect(ZVSetRef p_set, ZVSetRef p_other)
{
    if (!ZVSetIsMutable(p_set))
        return false;
    // Common limbs are ANDed; those this set has beyond the other must lose all their members.
    // When the other set has no limbs, the count is 0 and the resize frees the array.
    uint32_t t_count = p_set->limb_count < p_other->limb_count ? p_set->limb_count : p_other->limb_count;
    for (uint32_t i = 0; i < t_count; i++)
        p_set->limbs[i] &= p_other->limbs[i];
    if (t_count < p_set->limb_count)
    {
        // Cleared first, so that a failed shrink (which keeps the old array) still leaves the right members.
        memset(p_set->limbs + t_count, 0, size_t(p_set->limb_count - t_count) * sizeof(uint32_t));
        ZVSetResizeLimbs(p_set, t_count);
    }
    return true;
}

// ---- As a value.

static void ZVSetDestroyOp(ZVValueRef p_value)
{
    ZVMemoryDeallocate(static_cast<ZVSetRef>(p_value)->limbs);
}

static bool ZVSetImmutableCopyOp(ZVValueRef p_value, bool p_release, ZVValueRef &r_copy)
{
    ZVSetRef t_copy;
    if (!(p_release ? ZVSetCopyAndRelease(static_cast<ZVSetRef>(p_value), t_copy)
                    : ZVSetCopy(static_cast<ZVSetRef>(p_value), t_copy)))
        return false;
    r_copy = t_copy;
    return true;
}

static bool ZVSetIsEqualToOp(ZVValueRef p_left, ZVValueRef p_right)
{
    return ZVSetIsEqualTo(static_cast<ZVSetRef>(p_left), static_cast<ZVSetRef>(p_right));
}

static uint32_t ZVSetHashOp(ZVValueRef p_value)
{
    ZVSetRef t_set = static_cast<ZVSetRef>(p_value);
    // Hashing only up to the last limb that is not zero keeps equal sets on equal hashes: limbs of
    // 8 and limbs of 8, 0, 0 both hash the same four bytes.
    return ZVHashBytes(t_set->limbs, size_t(ZVSetSignificantLimbCount(t_set)) * sizeof(uint32_t));
}

static bool ZVSetCopyDescriptionOp(ZVValueRef p_value, ZVStringRef &r_description)
{
    ZVSetRef t_set = static_cast<ZVSetRef>(p_value);
    ZVStringRef t_text;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    bool t_success = ZVStringAppendNativeChar(t_text, '{');
    const char *t_separator = "";
    uint32_t t_position = 0, t_index;
    // Members come out in ascending order, as in {1,4,40}, and an empty set gives {}.
    while (t_success && ZVSetIterate(t_set, t_position, t_index))
    {
        // Indices are unsigned: those above 2^31 must not read as negative.
        t_success = ZVStringAppendFormat(t_text, "%s%u", t_separator, t_index);
        t_separator = ",";
        // The position has wrapped to 0 after this member, so another step would start the listing
        // again from the lowest one.
        if (t_index == UINT32_MAX)
            break;
    }
    // The text is given up only when the final copy succeeds; every other path still owns it and
    // releases it below.
    if (t_success && ZVStringAppendNativeChar(t_text, '}') && ZVStringCopyAndRelease(t_text, r_description))
        return true;
    ZVValueRelease(t_text);
    return false;
}

static const ZVValueTypeOps s_set_ops = {
    ZVSetDestroyOp, ZVSetImmutableCopyOp, ZVSetIsEqualToOp, ZVSetHashOp, ZVSetCopyDescriptionOp, nullptr, nullptr,
};

bool ZVSetInitialize()
{
    ZVValueSetTypeOps(kZVValueTypeCodeSet, &s_set_ops);
    // The global holds this reference until ZVSetFinalize, so the sets handed out by
    // ZVSetCreateWithIndices are extra references to one object.
    return ZVSetCreateRecord(0, nullptr, 0, kZVEmptySet);
}

void ZVSetFinalize()
{
    ZVValueRelease(kZVEmptySet);
    // Cleared so that no pointer to the released set remains, and a later initialise can fill it
    // again.
    kZVEmptySet = nullptr;
}
