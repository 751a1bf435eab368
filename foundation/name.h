// Names: uniqued, case-preserving identifiers that compare caselessly in constant time.
//
// Two names made from exactly the same text are one pointer. Names whose texts differ only in case or
// normalisation are distinct, but share one caseless search key (the first-made name of their class), so
// a caseless comparison is a pointer comparison as well.
#pragma once

#include <cstdint>

#include "foundation/string.h"
#include "foundation/value.h"

// Alive between the foundation's initialise and finalise.
extern ZVNameRef kZVEmptyName;
extern ZVNameRef kZVTrueName;
extern ZVNameRef kZVFalseName;

// The name for the string's exact text, retained; the name keeps its own immutable copy of the text.
bool ZVNameCreate(ZVStringRef p_string, ZVNameRef &r_name);
bool ZVNameCreateWithChars(const unichar_t *p_chars, uint32_t p_count, ZVNameRef &r_name);
bool ZVNameCreateWithNativeChars(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name);
// The same, for a caller making many names one after another that often count up ("card 17", "card 18", as
// the objects of a stack file are named): while one is found or made, the places in the table of those a
// few counts on are fetched, so that their searches do not wait for memory.
bool ZVNameCreateWithNativeCharsInTurn(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name);
// The name of a native text that counts up by one from the text made in turn last ("card 1235" after "card
// 1234", and "card 1240" after a run that came to "card 1239"; eight to sixteen bytes), made or found as
// ZVNameCreateWithNativeCharsInTurn makes it, for a caller that keeps names of its own and tries those first;
// r_name is null (and the call succeeds) for any other text.
bool ZVNameCreateIfNextInTurn(const char_t *p_chars, uint32_t p_count, ZVNameRef &r_name);
// Releases the string, but only on success.
bool ZVNameCreateAndRelease(ZVStringRef p_string, ZVNameRef &r_name);
// The name of the index's decimal text; makes no string when the name exists already.
bool ZVNameCreateWithIndex(int32_t p_index, ZVNameRef &r_name);

// Lookups without creation; the results are not retained and are null when no such name lives.
ZVNameRef ZVNameLookupCaseless(ZVStringRef p_string);
ZVNameRef ZVNameLookupIndex(int32_t p_index);

ZVStringRef ZVNameGetString(ZVNameRef p_name);
ZVNameRef ZVNameGetCaselessSearchKey(ZVNameRef p_name);
bool ZVNameIsEmpty(ZVNameRef p_name);

// Exact: only one name equals itself. Caseless and normalised: the keys decide. The other two options
// compare the names' strings.
bool ZVNameIsEqualTo(ZVNameRef p_left, ZVNameRef p_right, ZVStringOptions p_options);
bool ZVNameIsEqualToCaseless(ZVNameRef p_left, ZVNameRef p_right);

// The name of a literal text. The caller never releases it: it lives for the rest of the process.
ZVNameRef ZVNAME(const char *p_text);
