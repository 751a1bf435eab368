/*
 * Finds stacks, cards, controls and clips by name, id or window, and collects the objects whose
 * scripts a message can pass through. The general searches widen in steps: the asked stack, then
 * its family (a main stack and its substacks), then whatever the dispatcher knows. The lists are
 * circular, so each walk first rules out a null head and ends when it meets the head again. Id
 * searches for cards and controls read and fill the stack's id cache, while names and clips are
 * walked for every time. A null result means not found.
 */
#include "engine/stacks/stack_lookup.h"

#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/parent_script.h"
#include "engine/script/message_path.h"
#include "engine/script/used_stacks.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/string_edit.h"

namespace
{

// The members of a substack ring are all stacks, which the downward cast relies on. The last
// member's next is the head, never null, so callers must compare with the head to stop.
ZVStack *NextStack(ZVStack *p_stack)
{
    return static_cast<ZVStack *>(static_cast<ZVObject *>(p_stack->Next()));
}

ZVObject *NextObject(ZVObject *p_object)
{
    return static_cast<ZVObject *>(p_object->Next());
}

// A name that is a whole unsigned 16-bit number (a position, counted from 1).
bool NameAsNumber(ZVNameRef p_name, uint16_t &r_number)
{
    // Zero passes as a number here, so callers that count positions from 1 have to refuse it
    // themselves.
    return p_name != nullptr && ZVU_string_to_uint16(ZVNameGetString(p_name), r_number);
}

// A name that is a whole 32-bit number (an id).
bool NameAsId(ZVNameRef p_name, uint32_t &r_id)
{
    int32_t t_value;
    // The text is read as a signed number, so ids above 2147483647 are not recognised, and a
    // negative number such as "-5" stays an ordinary name. r_id is left untouched on failure.
    if (p_name == nullptr || !ZVU_string_to_int32(ZVNameGetString(p_name), t_value) || t_value < 0)
        return false;
    r_id = uint32_t(t_value);
    return true;
}

// The control type is a wildcard that accepts each type numbered after the card. This depends on
// the order of the chunk type values: a new type placed after the card counts as a control here,
// one placed before it does not.
bool TypeMatches(uint32_t p_wanted, ZVObject *p_object)
{
    uint32_t t_type = p_object->GetType();
    if (p_wanted == kZVChunkTypeControl)
        return t_type > kZVChunkTypeCard;
    return t_type == p_wanted;
}

// The control or (with p_descend) a child of a group at any depth with the id and type.
ZVObject *FindInControlRing(ZVObject *p_head, uint32_t p_type, uint32_t p_id, bool p_descend)
{
    if (p_head == nullptr)
        return nullptr;
    ZVObject *t_control = p_head;
    do
    {
        // A group is tested before its children, so a search for a group can return it without
        // entering it. The first match in ring order wins.
        if (t_control->GetId() == p_id && TypeMatches(p_type, t_control))
            return t_control;
        if (p_descend && t_control->GetType() == kZVChunkTypeGroup)
            if (ZVObject *t_found = FindInControlRing(ZVGroupGetControls(t_control), p_type, p_id, true))
                return t_found;
        t_control = NextObject(t_control);
    } while (t_control != p_head);
    return nullptr;
}

// Unlike the id walk this one enters groups unconditionally, and does so as it meets them: a match
// inside an early group comes before a top-level control later in the ring. p_name must not be
// null.
ZVObject *FindNameInControlRing(ZVObject *p_head, uint32_t p_type, ZVNameRef p_name)
{
    if (p_head == nullptr)
        return nullptr;
    ZVObject *t_control = p_head;
    do
    {
        if (TypeMatches(p_type, t_control) && t_control->GetName() != nullptr &&
            ZVU_match_object_name(ZVNameGetString(p_name), p_type, t_control->GetName()))
            return t_control;
        if (t_control->GetType() == kZVChunkTypeGroup)
            if (ZVObject *t_found = FindNameInControlRing(ZVGroupGetControls(t_control), p_type, p_name))
                return t_found;
        t_control = NextObject(t_control);
    } while (t_control != p_head);
    return nullptr;
}

// Any type but the audio clip yields the video clips, so callers check IsClipType first.
ZVObject *ClipList(ZVStack *p_stack, uint32_t p_type)
{
    return p_type == kZVChunkTypeAudioClip ? p_stack->GetAudioClips() : p_stack->GetVideoClips();
}

// The stack's main stack: one in the dispatcher's list is its own, whatever owns it (main stacks other than
// the home stack may belong to the home stack); a substack's is its owner.
ZVStack *MainStackOf(ZVStack *p_stack)
{
    if (g_dispatcher != nullptr && g_dispatcher->IsMainStack(p_stack))
        return p_stack;
    ZVStack *t_owner = ZVStackFromObject(p_stack->GetOwner());
    // A stack that is not in the dispatcher's list and has no owning stack forms a family of its
    // own, so the result is not null for a stack that exists.
    return t_owner != nullptr ? t_owner : p_stack;
}

bool IsClipType(uint32_t p_type)
{
    return p_type == kZVChunkTypeAudioClip || p_type == kZVChunkTypeVideoClip;
}

// The first answer the step gives for a stack of the ring of substacks below the owner; null when none
// answers.
template <typename Step>
auto FirstInSubstacks(ZVStack *p_owner, Step p_step) -> decltype(p_step(p_owner))
{
    // The owner itself is not offered to the step; a caller that wants it included asks it
    // separately. The step must leave the ring as it is, since the next member is read from the
    // current one afterwards.
    ZVStack *t_head = p_owner->GetSubstacks();
    if (t_head == nullptr)
        return nullptr;
    ZVStack *t_stack = t_head;
    do
    {
        if (auto t_found = p_step(t_stack))
            return t_found;
        t_stack = NextStack(t_stack);
    } while (t_stack != t_head);
    return nullptr;
}

} // namespace

// ---- Family searches.

ZVStack *ZVStackFindSubstackByName(ZVStack *p_stack, ZVNameRef p_name)
{
    if (p_stack == nullptr || p_name == nullptr || ZVNameIsEmpty(p_name))
        return nullptr;
    // The stack's own name is tried before the name is read as a number, so a stack named "2"
    // answers to "2" itself instead of giving its second substack.
    if (p_stack->MatchesName(kZVChunkTypeStack, p_name))
        return p_stack;

    uint16_t t_number;
    if (NameAsNumber(p_name, t_number))
    {
        // A number counts the asked stack's own substacks: a substack has none.
        ZVStack *t_head = p_stack->GetSubstacks();
        if (t_head == nullptr || t_number == 0)
            return nullptr;
        ZVStack *t_stack = t_head;
        // With three substacks, "3" steps twice and gives the third; "4" steps a third time, is
        // back at the head and gives null. A numeric name ends here either way and is not compared
        // with the substacks' names.
        for (uint16_t i = 1; i < t_number; i++)
        {
            t_stack = NextStack(t_stack);
            if (t_stack == t_head)
                return nullptr;
        }
        return t_stack;
    }

    // The search starts from the main stack, so a substack can find its siblings.
    return FirstInSubstacks(MainStackOf(p_stack), [&](ZVStack *p_member) {
        return p_member->MatchesName(kZVChunkTypeStack, p_name) ? p_member : nullptr;
    });
}

// The family comes first, so a substack near the asking stack is preferred to a stack of the same
// name elsewhere. With a null p_stack only the dispatcher is asked.
ZVStack *ZVStackFindStackByNameFrom(ZVStack *p_stack, ZVNameRef p_name)
{
    if (ZVStack *t_found = ZVStackFindSubstackByName(p_stack, p_name))
        return t_found;
    return g_dispatcher != nullptr ? g_dispatcher->FindStackByName(p_name) : nullptr;
}

ZVStack *ZVStackFindStackByString(ZVStack *p_stack, ZVStringRef p_text)
{
    ZVAutoRelease<ZVNameRef> t_name;
    if (p_text == nullptr || !ZVNameCreate(p_text, t_name.Out()))
        return nullptr;
    return ZVStackFindStackByNameFrom(p_stack, t_name.Get());
}

ZVStack *ZVStackFindSubstackById(ZVStack *p_stack, uint32_t p_id)
{
    // Id 0 is refused, as it would match any stack whose alternate id is 0.
    if (p_stack == nullptr || p_id == 0)
        return nullptr;
    if (p_stack->GetAltId() == p_id)
        return p_stack;
    return FirstInSubstacks(MainStackOf(p_stack),
                            [&](ZVStack *p_member) { return p_member->GetAltId() == p_id ? p_member : nullptr; });
}

ZVStack *ZVStackFindStackById(ZVStack *p_stack, uint32_t p_id)
{
    if (ZVStack *t_found = ZVStackFindSubstackById(p_stack, p_id))
        return t_found;
    return g_dispatcher != nullptr ? g_dispatcher->FindStackById(p_id) : nullptr;
}

ZVStack *ZVStackLoadFromStackFiles(ZVStack *p_stack, ZVNameRef p_name)
{
    if (p_stack == nullptr || g_dispatcher == nullptr || p_stack->GetStackFileCount() == 0)
        return nullptr;
    ZVAutoRelease<ZVStringRef> t_file;
    if (!p_stack->FindStackFile(ZVNameGetString(p_name), t_file.Out()) || t_file.Get() == nullptr)
        return nullptr;
    // Naming a stack must not reach the disk when secure mode forbids it.
    if ((g_engine.security & kZVSecurityCategoryDisk) != 0)
        return nullptr;
    // The main stack is held by a handle, not a plain pointer, because a whole file is loaded
    // between the two cursor calls.
    ZVObjectHandle t_main(MainStackOf(p_stack));
    ZVU_watch_cursor_on(t_main.Get(), false);
    ZVStack *t_loaded = nullptr;
    ZVIOStatus t_status = g_dispatcher->LoadStackFile(t_file.Get(), t_loaded);
    // The cursor is restored before the status is looked at, so that a failed load does not leave
    // the watch showing.
    ZVU_watch_cursor_off(t_main.Get(), false);
    if (t_status != kZVIOStatusNormal || t_loaded == nullptr)
        return nullptr;
    // The name may belong to a substack inside the file. When nothing in the file matches, the
    // loaded stack itself is the answer, even if its name differs from the one asked for.
    if (ZVStack *t_found = ZVStackFindSubstackByName(t_loaded, p_name))
        return t_found;
    return t_loaded;
}

// Looks only at the stack and its own substacks, without going up to the main stack first. A null
// window is refused because it would match any member that has no window.
ZVStack *ZVStackFindStackByWindowInFamily(ZVStack *p_stack, void *p_window)
{
    if (p_stack == nullptr || p_window == nullptr)
        return nullptr;
    if (p_stack->GetWindow() == p_window)
        return p_stack;
    return FirstInSubstacks(
        p_stack, [&](ZVStack *p_member) { return p_member->GetWindow() == p_window ? p_member : nullptr; });
}

// ---- Within the stack's lists.

ZVObject *ZVStackFindCardById(ZVObject *p_stack, uint32_t p_id)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr)
        return nullptr;
    ZVCard *t_head = t_stack->GetCardList();
    if (t_head == nullptr)
        return nullptr;
    ZVCard *t_card = t_head;
    do
    {
        if (t_card->GetId() == p_id)
            return t_card;
        t_card = static_cast<ZVCard *>(NextObject(t_card));
    } while (t_card != t_head);
    return nullptr;
}

ZVObject *ZVStackFindCardByIdCached(ZVStack *p_stack, uint32_t p_id)
{
    if (p_stack == nullptr)
        return nullptr;
    // The cache is shared with the controls, so the type is checked before a hit is used. Only
    // successful walks are stored; an unknown id is walked for again each time.
    ZVObject *t_cached = p_stack->FindObjectInIdCache(p_id);
    if (t_cached != nullptr && t_cached->GetType() == kZVChunkTypeCard)
        return t_cached;
    ZVObject *t_card = ZVStackFindCardById(p_stack, p_id);
    if (t_card != nullptr)
        p_stack->CacheObjectId(t_card);
    return t_card;
}

ZVObject *ZVStackFindControlByIdIn(ZVStack *p_stack, uint32_t p_type, uint32_t p_id, bool p_descend)
{
    // Without controls there is nothing to walk, except while a group is being edited, when
    // GetControlList is searched as well.
    if (p_stack == nullptr || (p_stack->GetControls() == nullptr && !p_stack->IsEditingGroup()))
        return nullptr;
    ZVObject *t_cached = p_stack->FindObjectInIdCache(p_id);
    // A cached card is turned down whatever type was asked for. p_descend governs only the walks
    // below, not an answer from the cache.
    if (t_cached != nullptr && t_cached->GetType() != kZVChunkTypeCard && TypeMatches(p_type, t_cached))
        return t_cached;
    ZVObject *t_found = FindInControlRing(p_stack->GetControls(), p_type, p_id, p_descend);
    if (t_found == nullptr && p_stack->IsEditingGroup())
        t_found = FindInControlRing(p_stack->GetControlList(), p_type, p_id, p_descend);
    if (t_found != nullptr)
        p_stack->CacheObjectId(t_found);
    return t_found;
}

ZVObject *ZVStackFindControlById(ZVObject *p_stack, uint32_t p_type, uint32_t p_id, bool p_search_groups)
{
    // An object that yields no stack is passed on as null, which the callee answers with null.
    return ZVStackFindControlByIdIn(ZVStackFromObject(p_stack), p_type, p_id, p_search_groups);
}

ZVObject *ZVStackFindControlByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name)
{
    if (p_stack == nullptr || p_name == nullptr)
        return nullptr;
    return FindNameInControlRing(p_stack->GetControlList(), p_type, p_name);
}

ZVObject *ZVStackFindAVClipById(ZVStack *p_stack, uint32_t p_type, uint32_t p_id)
{
    // Other types must stop here, because ClipList would take them for video clips.
    if (p_stack == nullptr || !IsClipType(p_type))
        return nullptr;
    ZVObject *t_head = ClipList(p_stack, p_type);
    if (t_head == nullptr)
        return nullptr;
    ZVObject *t_clip = t_head;
    do
    {
        if (t_clip->GetId() == p_id)
            return t_clip;
        t_clip = NextObject(t_clip);
    } while (t_clip != t_head);
    return nullptr;
}

ZVObject *ZVStackFindAVClipByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name)
{
    if (p_stack == nullptr || !IsClipType(p_type) || p_name == nullptr)
        return nullptr;
    ZVObject *t_head = ClipList(p_stack, p_type);
    if (t_head == nullptr)
        return nullptr;
    uint16_t t_number;
    if (NameAsNumber(p_name, t_number))
    {
        // Positions start at 1; without this test "0" would skip the loop below and return the
        // first clip.
        if (t_number == 0)
            return nullptr;
        ZVObject *t_clip = t_head;
        // With two clips, "3" steps to the second, then back to the head, and gives null. A clip
        // whose name is itself a number is therefore reached here by position, not by that name.
        for (uint16_t i = 1; i < t_number; i++)
        {
            t_clip = NextObject(t_clip);
            if (t_clip == t_head)
                return nullptr;
        }
        return t_clip;
    }
    ZVObject *t_clip = t_head;
    do
    {
        if (t_clip->GetName() != nullptr &&
            ZVU_match_object_name(ZVNameGetString(p_name), p_type, t_clip->GetName()))
            return t_clip;
        t_clip = NextObject(t_clip);
    } while (t_clip != t_head);
    return nullptr;
}

ZVObject *ZVStackFindObjectByIdInFamily(ZVStack *p_stack, uint32_t p_type, uint32_t p_id)
{
    if (p_stack == nullptr)
        return nullptr;
    // The main stack is asked first and then the substacks in ring order; the asking stack gets no
    // preference here. Callers that want it preferred search it beforehand.
    ZVStack *t_main = MainStackOf(p_stack);
    // Controls are looked for inside groups too, as names are: images kept in a group on no card (the
    // icons of an imported stack) are found by their ids.
    auto t_one = [&](ZVStack *p_member) -> ZVObject * {
        return IsClipType(p_type) ? ZVStackFindAVClipById(p_member, p_type, p_id)
                                  : ZVStackFindControlByIdIn(p_member, p_type, p_id, true);
    };
    if (ZVObject *t_found = t_one(t_main))
        return t_found;
    return FirstInSubstacks(t_main, t_one);
}

ZVObject *ZVStackFindObjectById(ZVStack *p_stack, uint32_t p_type, uint32_t p_id)
{
    if (p_stack == nullptr)
        return nullptr;
    // The asked stack goes first, so its own object wins over one with the same id elsewhere in
    // the family. This first walk stays out of groups; the family search that follows enters them.
    if (IsClipType(p_type))
    {
        if (ZVObject *t_found = ZVStackFindAVClipById(p_stack, p_type, p_id))
            return t_found;
    }
    else if (ZVObject *t_found = ZVStackFindControlByIdIn(p_stack, p_type, p_id, false))
        return t_found;
    if (ZVObject *t_found = ZVStackFindObjectByIdInFamily(p_stack, p_type, p_id))
        return t_found;
    return g_dispatcher != nullptr ? g_dispatcher->FindObjectById(p_type, p_id) : nullptr;
}

ZVObject *ZVStackResolveImageById(ZVObject *p_object, uint32_t p_id)
{
    if (p_object == nullptr || p_id == 0)
        return nullptr;
    // A chain that loops back on itself is followed no further than this.
    constexpr uint32_t kMaxChain = 64;
    // For a button owned by a card owned by a stack, the behaviors of the button, the card and the
    // stack are tried in that order. Each behavior stands for the whole family of the stack it
    // lives in.
    for (ZVObject *t_owner = p_object; t_owner != nullptr; t_owner = t_owner->GetOwner())
    {
        // The count starts again for each owner, so the limit applies to one behavior chain and
        // not to the whole climb.
        uint32_t t_depth = 0;
        for (ZVObject *t_behavior = t_owner->GetParentScriptObject(); t_behavior != nullptr && t_depth < kMaxChain;
             t_behavior = t_behavior->GetParentScriptObject(), t_depth++)
            if (ZVObject *t_found = ZVStackFindObjectByIdInFamily(ZVStackFromObject(t_behavior->GetStack().Get()),
                                                                  kZVChunkTypeImage, p_id))
                return t_found;
        // The climb ends at the first stack, after its behaviors were tried, so a home stack that
        // owns it is not consulted.
        if (t_owner->GetType() == kZVChunkTypeStack)
            break;
    }
    // The object's own family comes last: an image with the same id in a behavior's family takes
    // precedence. The dispatcher is not asked, so images of unrelated stacks are not found.
    return ZVStackFindObjectByIdInFamily(ZVStackFromObject(p_object->GetStack().Get()), kZVChunkTypeImage, p_id);
}

ZVObject *ZVStackFindObjectByNameInFamily(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name)
{
    if (p_stack == nullptr)
        return nullptr;
    ZVStack *t_main = MainStackOf(p_stack);
    auto t_one = [&](ZVStack *p_member) -> ZVObject * {
        return IsClipType(p_type) ? ZVStackFindAVClipByName(p_member, p_type, p_name)
                                  : ZVStackFindControlByName(p_member, p_type, p_name);
    };
    if (ZVObject *t_found = t_one(t_main))
        return t_found;
    return FirstInSubstacks(t_main, t_one);
}

ZVObject *ZVStackFindObjectByName(ZVStack *p_stack, uint32_t p_type, ZVNameRef p_name)
{
    if (p_stack == nullptr || p_name == nullptr)
        return nullptr;
    uint32_t t_id;
    // A numeric name is tried as an id first, through the family and the dispatcher. An object
    // with id 1005 anywhere in that reach therefore wins over a control named "1005" in the asked
    // stack. If no id matches, the number is still tried as a name or, for clips, as a position.
    if (NameAsId(p_name, t_id))
        if (ZVObject *t_found = ZVStackFindObjectById(p_stack, p_type, t_id))
            return t_found;
    ZVObject *t_found = IsClipType(p_type) ? ZVStackFindAVClipByName(p_stack, p_type, p_name)
                                           : ZVStackFindControlByName(p_stack, p_type, p_name);
    if (t_found != nullptr)
        return t_found;
    if ((t_found = ZVStackFindObjectByNameInFamily(p_stack, p_type, p_name)) != nullptr)
        return t_found;
    return g_dispatcher != nullptr ? g_dispatcher->FindObjectByName(p_type, p_name) : nullptr;
}

ZVObject *ZVStackFindStackByName(ZVObject *p_stack, ZVNameRef p_name)
{
    ZVStack *t_from = ZVStackFromObject(p_stack);
    if (t_from != nullptr)
        return ZVStackFindStackByNameFrom(t_from, p_name);
    // Without a stack to start from there is no family to search, so only the dispatcher is asked.
    return g_dispatcher != nullptr ? g_dispatcher->FindStackByName(p_name) : nullptr;
}

// ---- File names of stacks that are not open.

bool ZVStackLookupFileBaseName(ZVNameRef p_name, ZVStringRef &r_base)
{
    ZVAutoRelease<ZVStringRef> t_base;
    if (!ZVStringCreateMutable(0, t_base.Out()))
        return false;
    ZVStringRef t_name = ZVNameGetString(p_name);
    uint32_t t_length = ZVStringGetLength(t_name);
    for (uint32_t i = 0; i < t_length; i++)
    {
        // Characters are replaced one for one: "My Stack?" becomes "my_stack_". Different names
        // can share a base, as "a b" and "a_b" do.
        unichar_t t_char = ZVStringGetCharAtIndex(t_name, i);
        switch (t_char)
        {
        case '\r': case '\n': case '\t': case ' ': case '*': case '?': case '<': case '>': case '/':
        case '\\': case '(': case ')': case '[': case ']': case '{': case '}': case '|': case '\'':
        case '`': case '"':
            t_char = '_';
            break;
        default:
            if (t_char >= 'A' && t_char <= 'Z')
                t_char = unichar_t(t_char + ('a' - 'A'));
            break;
        }
        if (!ZVStringAppendChar(t_base.Get(), t_char))
            return false;
    }
    // Letters beyond ASCII are lowered by the locale-free rule of the foundation.
    if (!ZVStringLowercase(t_base.Get(), nullptr))
        return false;
    // r_base is set only on success and the caller then owns the string; on the earlier returns
    // the partial one is released.
    r_base = t_base.Take();
    return true;
}

// ---- The objects of a message path.

namespace
{

// An ordered list without duplicates, in which an object keeps the place where it was first added.
// It has no destructor: whoever uses it must free the array or hand it on.
struct PathList
{
    ZVObject **objects = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    bool Contains(ZVObject *p_object) const
    {
        for (uint32_t i = 0; i < count; i++)
            if (objects[i] == p_object)
                return true;
        return false;
    }

    // Adds the object once; its script is parsed as it joins.
    bool Add(ZVObject *p_object)
    {
        // Null and repeated objects count as success, so false from the adding methods means only
        // that memory ran out.
        if (p_object == nullptr || Contains(p_object))
            return true;
        // Room grows from 16 to 32 to 64 and so on. The old array is freed only after its entries
        // are copied, so a failed allocation leaves the list whole for the caller to free.
        if (count == capacity)
        {
            uint32_t t_capacity = capacity == 0 ? 16 : capacity * 2;
            ZVObject **t_grown = nullptr;
            if (!ZVMemoryAllocate(sizeof(ZVObject *) * t_capacity, t_grown))
                return false;
            for (uint32_t i = 0; i < count; i++)
                t_grown[i] = objects[i];
            ZVMemoryDeallocate(objects);
            objects = t_grown;
            capacity = t_capacity;
        }
        p_object->ParseScript(false, false);
        objects[count++] = p_object;
        return true;
    }

    // The object and its behavior chain up to a behavior already listed.
    bool AddWithBehaviors(ZVObject *p_object)
    {
        if (p_object == nullptr)
            return true;
        if (!Add(p_object))
            return false;
        ZVObject *t_behavior = p_object->GetParentScriptObject();
        // Stopping at a listed behavior also ends chains that loop: if A's behavior is B and B's
        // is A, then A and B are added and the walk stops on meeting A again.
        while (t_behavior != nullptr && !Contains(t_behavior))
        {
            if (!Add(t_behavior))
                return false;
            t_behavior = t_behavior->GetParentScriptObject();
        }
        return true;
    }

    // Inserted scripts join without their behavior chains. Nodes marked as removed can still be
    // linked in the ring and are passed over.
    bool AddRing(ZVScriptRing p_ring)
    {
        ZVScriptRingNode *t_head = ZVU_script_ring_head(p_ring);
        if (t_head == nullptr)
            return true;
        ZVScriptRingNode *t_node = t_head;
        do
        {
            if (!t_node->IsRemoved() && !Add(t_node->GetObject()))
                return false;
            t_node = t_node->NextNode();
        } while (t_node != t_head);
        return true;
    }
};

} // namespace

// The order is the front scripts, the object and its owners each followed by their behaviors, the
// back scripts, then the used stacks with theirs. On success the caller owns the array, which
// comes from ZVMemoryAllocate; it is null with a count of 0 when nothing was collected. On failure
// the outputs are not written.
bool ZVMessagePathCollect(ZVObject *p_object, ZVObject **&r_objects, uint32_t &r_count)
{
    PathList t_list;
    bool t_ok = t_list.AddRing(kZVScriptRingFront);
    for (ZVObject *t_object = p_object; t_ok && t_object != nullptr; t_object = t_object->GetOwner())
        t_ok = t_list.AddWithBehaviors(t_object);
    if (t_ok)
        t_ok = t_list.AddRing(kZVScriptRingBack);
    for (uint32_t i = 0; t_ok && i < ZVEngineGetUsedStackCount(); i++)
    {
        ZVObject *t_library = ZVEngineGetUsedStack(i);
        // The object and its behaviors were already added by the owner walk. A used stack that is
        // one of its owners needs no such test, since the list keeps its earlier place.
        if (t_library != p_object)
            t_ok = t_list.AddWithBehaviors(t_library);
    }
    if (!t_ok)
    {
        ZVMemoryDeallocate(t_list.objects);
        return false;
    }
    r_objects = t_list.objects;
    r_count = t_list.count;
    return true;
}

ZVObject *ZVStack::FindControlById(uint32_t p_type, uint32_t p_id, bool p_descend)
{
    // There is no separate walk for the member form, so the id cache and the extra search during
    // group editing apply here too.
    return ZVStackFindControlByIdIn(this, p_type, p_id, p_descend);
}
