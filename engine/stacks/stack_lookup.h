// Lookups of stacks and objects by name, number, id and window: the searches that cross a stack's family
// (the main stack and its substacks) and, through the dispatcher, every main stack, including the loading
// of a stack file when a stack name is not open yet. The searches of the dispatcher are members of
// ZVDispatcher (dispatcher.h); those of a stack are members of ZVStack; what other parts reach through a
// plain ZVObject is declared here.
//
// Results are borrowed (null when nothing matches); lookups never raise errors.
#pragma once

#include <cstdint>

#include "foundation/name.h"
#include "foundation/string.h"

class ZVObject;
class ZVStack;
class ZVObjectVisitor;

// The objects whose scripts make up the message path of p_object, each once: the front scripts, the object
// and its owners (each with its behavior chain), the back scripts and the library stacks in use. The list
// is a plain array the caller frees with ZVMemoryDeallocate. False (nothing returned) when memory runs out.
bool ZVMessagePathCollect(ZVObject *p_object, ZVObject **&r_objects, uint32_t &r_count);

// The stack file names a lookup by name tries when the stack is not open: the name lower-cased with the
// characters that cannot be in a file name turned into underscores (callers append ".zv" or ".sov").
bool ZVStackLookupFileBaseName(ZVNameRef p_name, ZVStringRef &r_base);

// ---- A stack's searches within its family. The stack's class is owned elsewhere, so these are free
// functions of the stack; each answers null for a null stack.

// The stack itself when its name matches; else within the main stack's substacks the n-th for a number n
// (a substack asked with a number looks among its own, and has none), or the first of that name.
ZVStack *ZVStackFindSubstackByName(ZVStack *p_stack, ZVNameRef p_name);
// The family first, then every main stack (which may load a stack file).
ZVStack *ZVStackFindStackByNameFrom(ZVStack *p_stack, ZVNameRef p_name);
ZVStack *ZVStackFindStackByString(ZVStack *p_stack, ZVStringRef p_text);
// The stack itself when its altId is the id, else a substack of the main stack with it; null for id 0.
ZVStack *ZVStackFindSubstackById(ZVStack *p_stack, uint32_t p_id);
ZVStack *ZVStackFindStackById(ZVStack *p_stack, uint32_t p_id);
// The stackFiles entry of the name loaded, then the stack of that name in the file loaded.
ZVStack *ZVStackLoadFromStackFiles(ZVStack *p_stack, ZVNameRef p_name);
ZVStack *ZVStackFindStackByWindowInFamily(ZVStack *p_stack, void *p_window);
// The id cache when it holds a card, else the card list (a card found there is cached).
ZVObject *ZVStackFindCardByIdCached(ZVStack *p_stack, uint32_t p_id);
// Type 49 matches any control; with p_descend groups search their children.
ZVObject *ZVStackFindControlByIdIn(ZVStack *p_stack, uint32_t p_type, uint32_t p_id, bool p_descend);
ZVObject *ZVStackFindControlByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name);
ZVObject *ZVStackFindAVClipById(ZVStack *p_stack, uint32_t p_type, uint32_t p_id);
ZVObject *ZVStackFindAVClipByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name);
ZVObject *ZVStackFindObjectByIdInFamily(ZVStack *p_stack, uint32_t p_type, uint32_t p_id);
ZVObject *ZVStackFindObjectById(ZVStack *p_stack, uint32_t p_type, uint32_t p_id);
ZVObject *ZVStackFindObjectByNameInFamily(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name);
// The image of an id as the object sees it: first in the stacks of its behaviors, following the behavior
// chain of the object and then of each of its owners up to its stack, then in its own stack's family.
ZVObject *ZVStackResolveImageById(ZVObject *p_object, uint32_t p_id);
ZVObject *ZVStackFindObjectByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name);

// ---- Free forms for callers that see stacks as ZVObject (behaviors, the object hooks).

ZVObject *ZVStackFindStackByName(ZVObject *p_stack, ZVNameRef p_name);
ZVObject *ZVStackFindCardById(ZVObject *p_stack, uint32_t p_id);
ZVObject *ZVStackFindControlById(ZVObject *p_stack, uint32_t p_type, uint32_t p_id, bool p_search_groups);
