// The texts of a property set read from a stack file, kept as their bytes until the set is first used.
//
// Most objects of a large stack carry a few short texts under the same keys, and most of them are never
// looked at in a session: a stack of ten thousand cards would otherwise make ten thousand arrays of five
// strings each at its load. A set whose entries are distinct keys and ASCII texts keeps the bytes of its
// entries in one block instead, beside the keys it shares with the sets read before it, and makes from them,
// when first asked, the array the load would have made. Neither is changed once made.
#pragma once

#include <cstdint>

#include "foundation/array.h"

// The keys of kept texts in turn with how each entry lies in bytes, shared by every block made with them and
// counted by their references.
struct ZVKeptPropertyKeys;
struct ZVKeptPropertyTexts;

constexpr uint32_t kZVKeptPropertyTextsMostEntries = 32;

// Keys for the entries framed by p_frames in turn (up to kZVKeptPropertyTextsMostEntries of them), up to the
// first whose key is null or one before it; each key is retained. One reference for the caller. False when
// memory runs out.
bool ZVKeptPropertyKeysCreate(const ZVArrayFramedKey *p_frames, uint32_t p_count, ZVKeptPropertyKeys *&r_keys);
void ZVKeptPropertyKeysRelease(ZVKeptPropertyKeys *p_keys);

// The p_count entries lying in turn from x_at (the bytes readable up to p_end), entry i framed by
// p_frames[i] as ZVArrayReadFramedText reads it but with no bytes needed past an entry, kept in a new block
// under keys that frame them the same way: x_at is then moved past the last entry. The keys are p_keys when
// not null (whose frames are then the ones looked at), else those p_fetch_keys gives, asked only once the
// entries are found to match the frames. True with r_kept null, and x_at where it was, when an entry is not
// so framed, the keys are fewer, or a text is not ASCII; false when memory runs out.
bool ZVKeptPropertyTextsRead(ZVKeptPropertyKeys *p_keys, const ZVArrayFramedKey *p_frames, uint32_t p_count,
                             bool (*p_fetch_keys)(ZVKeptPropertyKeys *&r_keys), const uint8_t *&x_at,
                             const uint8_t *p_end, ZVKeptPropertyTexts *&r_kept);
// The array of the entries, as ZVArrayCreateMutableOfASCIITextsInTurn makes it: a new reference. False when
// memory runs out.
bool ZVKeptPropertyTextsCreateArray(const ZVKeptPropertyTexts *p_kept, ZVArrayRef &r_array);
// Releases the keys and frees the block.
void ZVKeptPropertyTextsDestroy(ZVKeptPropertyTexts *p_kept);
