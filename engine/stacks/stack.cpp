// The stack object: construction, copying and destruction, its child lookups, counting and the card
// filter, its step of the message path, deletion and pasting, stackFiles and paths, attachments.
#include "engine/stacks/stack.h"

#include "engine/objects/external_services.h"
#include "engine/script/secure_mode.h"
#include "engine/controls/group.h"
#include "engine/stacks/stack_tile_cache.h"
#include "engine/media/image_window_shape.h"

#include <cstdio>
#include <cstring>

#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/menubar.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/library_mapping_services.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/object_id_cache.h"
#include "engine/stacks/object_templates.h"
#include "engine/objects/recent_card_list.h"
#include "engine/objects/parent_script.h"
#include "engine/objects/redraw.h"
#include "engine/objects/selection_list.h"
#include "engine/objects/stack_list.h"
#include "engine/objects/undo_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack_private.h"
#include "engine/stacks/stack_security.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/event_queue.h"
#include "engine/runtime/screen.h"

// ---- Engine references to stacks that the stack keeps up to date.

static ZVObjectHandle s_last_top_level_stack;

// The unchecked downcast holds because the setter below is the only code that fills this handle,
// and it takes a ZVStack.
ZVStack *ZVEngineGetLastTopLevelStack()
{
    return static_cast<ZVStack *>(s_last_top_level_stack.Get());
}

// Null is a valid argument and means that no top-level stack is remembered;
// ZVStackFixEngineReferences passes it when no other stack can take the place.
void ZVEngineSetLastTopLevelStack(ZVStack *p_stack)
{
    s_last_top_level_stack.Set(p_stack);
}

// A stack that goes away must not stay named as the top, last top-level or default stack.
void ZVStackFixEngineReferences(ZVStack *p_stack)
{
    // The order of these steps matters, because each one falls back on the result of the one
    // before: the last top-level stack is replaced by the new top stack, and the default stack by
    // the new last top-level stack. Done in reverse, the default stack could be set to the stack
    // that is going away.
    if (g_stack_list.GetTopStack() == p_stack)
        g_stack_list.BringToTop(nullptr);
    if (ZVEngineGetLastTopLevelStack() == p_stack)
        ZVEngineSetLastTopLevelStack(ZVStackFromObject(g_stack_list.GetTopStack()));
    // The list may still report p_stack as its top stack, in which case the replacement just made
    // is p_stack again. This second test then settles for null.
    if (ZVEngineGetLastTopLevelStack() == p_stack)
        ZVEngineSetLastTopLevelStack(nullptr);
    if (ZVEngineGetDefaultStack() == p_stack)
        ZVEngineSetDefaultStack(ZVEngineGetLastTopLevelStack());
}

// ---- Construction.

ZVStack::ZVStack()
{
    // A new stack has no card yet. EnsureCard makes the first one when something needs it, for
    // example when GetCardByChunk looks for a card.
    m_id = kZVStackFirstId;
    m_rect = ZVRectangle{0, 0, kZVStackDefaultSize, kZVStackDefaultSize};
    // Opaque, visible, explicit decorations and resizable; nothing else.
    m_flags = kZVObjectFlagOpaque | kZVObjectFlagVisible | kZVStackFlagDecorations | kZVStackFlagResizable;
    InitView();
}

// The time second and counter of the last "Stack %d" name given to a copy, so that copies made in one
// second get distinct names.
static uint32_t s_last_copy_second = 0;
// The counter starts at 1 because the first copy of a second carries no suffix. Three copies of
// nameless stacks made in second 5000 are named "Stack 5000", "Stack 5000.2" and "Stack 5000.3".
static uint32_t s_copy_counter = 1;

// Makes an independent, closed stack: controls, cards and clips are cloned one by one, while
// strings and names are shared by taking a further reference that each stack's destructor gives
// back. Substacks, the file name, attachments, loaded externals and the background filter are not
// taken over here, so a caller that needs them must set them itself.
ZVStack::ZVStack(const ZVStack &p_source) : ZVObject(p_source)
{
    m_id = p_source.m_id;
    m_label = p_source.m_label != nullptr ? ZVValueRetain(p_source.m_label) : nullptr;
    m_min_width = p_source.m_min_width;
    m_min_height = p_source.m_min_height;
    m_max_width = p_source.m_max_width;
    m_max_height = p_source.m_max_height;
    m_decorations = p_source.m_decorations;
    m_window_shape_id = p_source.m_window_shape_id;
    m_externals = p_source.m_externals != nullptr ? ZVValueRetain(p_source.m_externals) : nullptr;
    m_menubar = p_source.m_menubar != nullptr ? ZVValueRetain(p_source.m_menubar) : nullptr;
    m_icon_id = p_source.m_icon_id;
    m_show_invisibles = p_source.m_show_invisibles;
    // Of the option bits only the script-only one goes along; the others start cleared in the
    // copy.
    m_option_flags = p_source.m_option_flags & kZVStackOptionScriptOnly;
    m_defer_screen_updates = p_source.m_defer_screen_updates;
    // The copy is closed: no window, no open state of the source.
    m_state = 0;
    m_mode = kZVWindowModeClosed;

    // The pairs get an array of their own because the destructor of each stack frees its own. When
    // the source has no pairs, or the array cannot be allocated, the flag is cleared in the else
    // branch so that it agrees with the count of zero.
    if (p_source.m_stack_file_count != 0 &&
        ZVMemoryNewArray(p_source.m_stack_file_count, sizeof(ZVStackFilePair), (void *&)m_stack_files))
    {
        m_stack_file_count = p_source.m_stack_file_count;
        for (uint16_t i = 0; i < m_stack_file_count; i++)
        {
            m_stack_files[i].stack_name = ZVValueRetain(p_source.m_stack_files[i].stack_name);
            m_stack_files[i].file = ZVValueRetain(p_source.m_stack_files[i].file);
        }
    }
    else
        SetFlag(kZVStackFlagHasStackFiles, false);

    if (p_source.m_link_attributes != nullptr && ZVMemoryNew(m_link_attributes))
        ZVStackLinkAttributesCopy(*p_source.m_link_attributes, *m_link_attributes);

    InitView();
    CopyView(p_source);

    // The rectangle shows the whole content of a scrolled source.
    m_rect.height = uint16_t(m_rect.height + p_source.m_vertical_scroll);

    // Controls, cards and clips are kept in circular lists: the last element's Next is the head
    // again. That is why these walks are do loops that stop on returning to the head, and why the
    // head must be tested for null first.
    if (p_source.m_controls != nullptr)
    {
        ZVObject *t_control = p_source.m_controls;
        do
        {
            ZVObject *t_copy = ZVControlClone(t_control);
            // A control that cannot be cloned is left out and the walk goes on, so the copy can
            // hold fewer controls than its source.
            if (t_copy != nullptr)
            {
                t_copy->AppendTo(m_controls);
                t_copy->SetOwner(this);
            }
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != p_source.m_controls);
    }

    if (p_source.m_cards != nullptr)
    {
        ZVCard *t_card = p_source.m_cards;
        do
        {
            ZVCard *t_copy = new ZVCard(*t_card);
            // The copied card is given the id of its source card, so a card id found in the source
            // finds the matching card in the copy too.
            ZVStackSetObjectId(t_copy, t_card->GetId());
            t_copy->AppendTo(m_cards);
            t_copy->SetOwner(this);
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != p_source.m_cards);
        // The copy starts on its first card, whichever card the source was showing.
        m_current_card = m_cards;
    }

    // The same cloning is run twice, first for the audio clips and then for the video clips.
    // t_target is a reference to the member itself, because AppendTo has to set the head when the
    // first clip goes into an empty list.
    for (int t_kind = 0; t_kind < 2; t_kind++)
    {
        ZVObject *t_head = t_kind == 0 ? p_source.m_audio_clips : p_source.m_video_clips;
        ZVObject *&t_target = t_kind == 0 ? m_audio_clips : m_video_clips;
        if (t_head == nullptr)
            continue;
        ZVObject *t_clip = t_head;
        do
        {
            ZVObject *t_copy = ZVStackCloneClip(t_clip);
            if (t_copy != nullptr)
            {
                t_copy->AppendTo(t_target);
                t_copy->SetOwner(this);
            }
            t_clip = static_cast<ZVObject *>(t_clip->Next());
        } while (t_clip != t_head);
    }

    // Records this build keeps as bytes go with the copy, so that saving the copy loses nothing.
    for (uint32_t i = 0; i < p_source.m_kept_count; i++)
        AddKeptRecord(p_source.m_kept[i].bytes, p_source.m_kept[i].position, p_source.m_kept[i].tail,
                      p_source.m_kept_version, p_source.m_kept_key);

    // Only a copy of a nameless source gets a generated name. For a named source nothing is
    // renamed here, and a clash is dealt with where the stack joins the others, as in Paste.
    if (ZVNameIsEmpty(p_source.GetName()))
    {
        uint32_t t_second = uint32_t(ZVSystemGetTime());
        ZVAutoRelease<ZVStringRef> t_name;
        bool t_made;
        if (t_second == s_last_copy_second)
        {
            s_copy_counter += 1;
            t_made = ZVStringFormat(t_name.Out(), "Stack %u.%u", t_second, s_copy_counter);
        }
        else
        {
            s_last_copy_second = t_second;
            s_copy_counter = 1;
            t_made = ZVStringFormat(t_name.Out(), "Stack %u", t_second);
        }
        ZVAutoRelease<ZVNameRef> t_as_name;
        if (t_made && ZVNameCreate(t_name.Get(), t_as_name.Out()))
            SetName(t_as_name.Get());
    }
}

// Empties a circular list and deletes its objects. Each object is unlinked before it is deleted,
// which moves x_head on to the next one, or to null after the last, and so ends the loop. Deleting
// first would leave the head pointing at freed memory.
void ZVStack::DeleteRing(ZVObject *&x_head)
{
    while (x_head != nullptr)
    {
        ZVObject *t_object = x_head;
        t_object->RemoveFrom(x_head);
        delete t_object;
    }
}

ZVStack::~ZVStack()
{
    // With this flag off, DestroyIfUnused does not queue the stack for a destruction that is
    // already under way. The being-deleted state set next keeps Handle from realising a window for
    // the externals if a message still arrives.
    SetFlag(kZVStackFlagDestroyStack, false);
    SetState(kZVStackStateBeingDeleted, true);
    while (IsOpen())
    {
        uint32_t t_count = m_open_count;
        Close();
        // A close that cannot lower the count (a substack-holding stack counts down only once it is not
        // resolved) must not loop forever.
        if (m_open_count == t_count)
            m_open_count -= 1;
    }
    // The call is forced because the substacks are still in the list at this point, and without
    // force UnresolveAfterLoad would leave the stack resolved. It undoes the base class open that
    // ResolveAfterLoad made.
    if (GetFlag2(kZVStackFlag2SubstacksResolved))
        UnresolveAfterLoad(true);

    // Substacks are owned by this list and die with it. Each is unlinked first, so its own
    // destructor runs when it is no longer reachable from here.
    while (m_substacks != nullptr)
    {
        ZVStack *t_substack = m_substacks;
        t_substack->RemoveFrom(m_substacks);
        delete t_substack;
    }
    m_parent_stack.Release();
    FreeAccelerators();
    ZVValueRelease(m_label);
    m_label = nullptr;
    ZVValueRelease(m_cached_title);
    m_cached_title = nullptr;
    FreeIdCache();

    // The edited-background state keeps the stack's own lists aside; put them back so every object is
    // deleted once.
    if (m_edited_group != nullptr)
    {
        // The edited controls go back to their group, which is deleted with the stack's own list.
        if (ZVGroup *t_group = ZVGroupCast(m_edited_group))
            t_group->SetControls(static_cast<ZVControl *>(m_controls));
        // During group editing m_controls holds the group's children and m_saved_controls the
        // stack's own list. The children must be handed back before this assignment, which
        // overwrites the stack's pointer to them.
        m_controls = m_saved_controls;
        m_saved_controls = nullptr;
        if (m_saved_cards != nullptr)
            m_cards = m_saved_cards;
        m_saved_cards = nullptr;
        m_edited_group = nullptr;
        delete m_edit_card;
        m_edit_card = nullptr;
    }
    DeleteRing(m_controls);
    DeleteRing(m_audio_clips);
    DeleteRing(m_video_clips);
    ZVUndoListRemove(this);
    if (GetState(kZVObjectStateSelected))
        ZVSelectedListRemove(this, false);
    // Cleared before the cards are deleted, so that the methods which forward to the current card,
    // such as Recompute or OnDetach, find null and do nothing instead of reaching a deleted card.
    m_current_card = nullptr;
    while (m_cards != nullptr)
    {
        ZVCard *t_card = m_cards;
        t_card->RemoveFrom(m_cards);
        delete t_card;
    }
    ZVValueRelease(m_externals);
    m_externals = nullptr;

    ZVStackFixEngineReferences(this);
    if (g_stack_list.Contains(this))
        g_stack_list.Remove(this);

    // This frees the array of pointers, not the buttons in it. After a regular deletion
    // RemoveReferences has already freed it and set the pointer to null with a count of zero.
    ZVMemoryDeleteArray(m_menu_buttons);
    m_menu_buttons = nullptr;
    m_menu_button_count = 0;
    ZVStackFreeStackFiles(m_stack_files, m_stack_file_count);
    ClearLinkAttributes();
    ZVValueRelease(m_file_name);
    m_file_name = nullptr;
    ZVValueRelease(m_document_filename);
    m_document_filename = nullptr;
    ZVValueRelease(m_menubar);
    m_menubar = nullptr;

    NotifyAttachments(kZVStackAttachmentEventReleased);
    UnloadExternals();
    // Only the entries are freed. The context pointers belong to whoever registered them and are
    // left alone.
    while (m_attachments != nullptr)
    {
        ZVStackAttachment *t_next = m_attachments->next;
        ZVMemoryDelete(m_attachments);
        m_attachments = t_next;
    }
    ZVScreenCancelMessages(this, nullptr);
    m_effect_snapshot = nullptr;
    ZVStackDestroyTileCache(this);
    FinalizeView();
    ClearKeptRecords();
    ReleaseWindowShape();
    if (m_window != nullptr)
        DestroyWindow(false);
}

// ---- Identity.

ZVStack *ZVStackFromObject(ZVObject *p_object)
{
    // The type alone is not enough for the cast, since other objects may report the stack type
    // too. The chain of property tables is followed upwards, and only an object whose chain
    // contains the stack's own table is taken for a ZVStack; classes derived from it pass as well.
    // Null gives null, which the free functions at the end rely on.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeStack)
        return nullptr;
    for (const ZVPropertyTable *t_table = p_object->GetPropertyTable(); t_table != nullptr; t_table = t_table->parent)
        if (t_table == &kZVStackPropertyTable)
            return static_cast<ZVStack *>(p_object);
    return nullptr;
}

const ZVPropertyTable *ZVStack::GetExtraPropertyTable() const
{
    return &kZVEmptyPropertyTable;
}

ZVObjectHandle ZVStack::GetStack()
{
    return GetHandle();
}

bool ZVStack::HasStandardWindow() const
{
    return true;
}

// The answers of a stack without a password: it is not protected, it is unlocked, and securing or
// unsecuring a script changes nothing.
bool ZVStack::IsPasswordProtected() const
{
    return false;
}

bool ZVStack::IsUnlocked() const
{
    return true;
}

void ZVStack::SecureScript(ZVObject *) {}

void ZVStack::UnsecureScript(ZVObject *) {}

// Gives the script as UTF-16 code units with a terminator. The script "ab" makes 4 bytes of text
// and a result of 6 bytes; an object without a script gives just the 2 zero bytes. The caller owns
// the result and gives it back with ReleaseScriptBytes.
bool ZVStack::GetScriptBytes(ZVObject *p_object, ZVDataRef &r_bytes)
{
    ZVStringRef t_script = p_object->GetScript();
    if (t_script == nullptr)
        t_script = kZVEmptyString;
    ZVAutoRelease<ZVDataRef> t_data;
    if (!ZVStringEncode(t_script, kZVStringEncodingUTF16, false, t_data.Out()))
        return false;
    // A terminator of two zero bytes follows the code units.
    uint32_t t_size = ZVDataGetLength(t_data.Get());
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(t_size + 2, t_bytes))
        return false;
    // The copy is skipped for an empty script, when there may be no byte pointer to read from.
    if (t_size != 0)
        memcpy(t_bytes, ZVDataGetBytePtr(t_data.Get()), t_size);
    t_bytes[t_size] = 0;
    t_bytes[t_size + 1] = 0;
    // The data object takes over t_bytes, which is why the buffer is not freed here.
    return ZVDataCreateWithBytesAndRelease(t_bytes, t_size + 2, r_bytes);
}

void ZVStack::ReleaseScriptBytes(ZVDataRef p_bytes)
{
    ZVValueRelease(p_bytes);
}

// ---- Visiting.

bool ZVStack::VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor)
{
    // The deep option (4) walks the cards with their children, the stack's own controls and the substacks;
    // without it cards are visited alone and every control of the list follows.
    bool t_deep = (p_part & 4) != 0;
    // The next card is read before the visit, so the walk does not need the links of a card that
    // the visitor has just dealt with. A visitor that returns false stops the whole visit, and the
    // false is handed up through every level.
    if (m_cards != nullptr)
    {
        ZVCard *t_card = m_cards;
        do
        {
            ZVCard *t_next = static_cast<ZVCard *>(t_card->Next());
            bool t_go = t_deep ? t_card->Visit(p_style, p_part, p_visitor) : t_card->VisitSelf(p_visitor);
            if (!t_go)
                return false;
            t_card = t_next;
        } while (t_card != m_cards);
    }
    if (m_controls != nullptr)
    {
        ZVObject *t_control = m_controls;
        do
        {
            ZVObject *t_next = static_cast<ZVObject *>(t_control->Next());
            // In a deep visit the controls owned by a card or a group are reached through their
            // owner. Only those owned by the stack itself are visited here, as the others would
            // otherwise be visited twice.
            if (!t_deep || t_control->GetOwner() == this)
                if (!t_control->Visit(p_style, p_part, p_visitor))
                    return false;
            t_control = t_next;
        } while (t_control != m_controls);
    }
    if (!t_deep)
        return true;
    if (m_substacks != nullptr)
    {
        ZVStack *t_substack = m_substacks;
        do
        {
            ZVStack *t_next = static_cast<ZVStack *>(t_substack->Next());
            if (!t_substack->Visit(p_style, p_part, p_visitor))
                return false;
            t_substack = t_next;
        } while (t_substack != m_substacks);
    }
    return true;
}

// ---- Forwarded to the current card.

void ZVStack::Recompute()
{
    // This method and the four after it pass the call to the current card and do nothing while
    // there is none.
    if (m_current_card != nullptr)
        m_current_card->Recompute();
}

void ZVStack::ToolChanged(uint32_t p_tool)
{
    if (m_current_card != nullptr)
        m_current_card->ToolChanged(p_tool);
}

void ZVStack::GeometryRefresh()
{
    if (m_current_card != nullptr)
        m_current_card->GeometryRefresh();
}

void ZVStack::OnAttach()
{
    if (m_current_card != nullptr)
        m_current_card->OnAttach();
}

void ZVStack::OnDetach()
{
    if (m_current_card != nullptr)
        m_current_card->OnDetach();
}

bool ZVStack::GetShape(ZVObjectShape &r_shape)
{
    // The shape is given in the stack's own coordinates, so it starts at 0, 0 whatever the
    // position in m_rect. Nothing is allocated for it, and ReleaseShape has nothing to free.
    r_shape.kind = kZVObjectShapeKindUnbounded;
    r_shape.origin = ZVPoint{0, 0};
    r_shape.rectangle = ZVRectangle{0, 0, m_rect.width, m_rect.height};
    return true;
}

void ZVStack::ReleaseShape(ZVObjectShape &) {}

ZVRectangle ZVStack::GetRectangle(bool) const
{
    return m_rect;
}

void ZVStack::RemoveControl(ZVObject *p_control)
{
    // The control is only unlinked, not deleted; from here on the caller is responsible for it.
    p_control->RemoveFrom(m_controls);
}

void ZVStack::AddControl(ZVObject *p_control)
{
    AppendControl(p_control);
}

uint32_t ZVStack::GetMinimumFileVersion() const
{
    return ZVObject::GetMinimumFileVersion();
}

// ---- Id cache.

void ZVStack::CacheObjectId(ZVObject *p_object)
{
    ZVStackCacheObjectId(this, p_object);
}

void ZVStack::UncacheObjectId(ZVObject *p_object)
{
    ZVStackUncacheObjectId(this, p_object);
}

ZVObject *ZVStack::FindObjectInIdCache(uint32_t p_id)
{
    return ZVStackFindObjectInIdCache(this, p_id);
}

void ZVStack::FreeIdCache()
{
    ZVStackFreeIdCache(this);
}

// ---- Family.

bool ZVStack::IsMainStack() const
{
    // Main stacks other than the home stack are owned by the home stack, like its substacks: the
    // dispatcher's list tells them apart.
    ZVObject *t_owner = GetOwner();
    // A stack with no owner, owned by something other than a stack, or owned by itself is a main
    // stack without asking further. When the owner is a stack, the dispatcher's list decides, and
    // with no dispatcher the answer is that it is a substack.
    if (t_owner == nullptr || t_owner->GetType() != kZVChunkTypeStack || t_owner == this)
        return true;
    return g_dispatcher != nullptr && g_dispatcher->IsMainStack(this);
}

ZVStack *ZVStack::GetMainStack()
{
    if (IsMainStack())
        return this;
    // IsMainStack has just answered false, which it does only when the owner exists, is of type
    // stack and is not this stack. The cast needs no further test for that reason.
    return static_cast<ZVStack *>(GetOwner());
}

bool ZVStack::IsHomeStack() const
{
    return g_dispatcher != nullptr && g_dispatcher->GetHomeStack() == this;
}

bool ZVStack::GetEffectiveShowInvisibles() const
{
    // The field has three states: 0 follows the engine-wide setting, 1 shows invisible objects,
    // and any other value hides them.
    if (m_show_invisibles == 0)
        return g_engine.show_invisibles;
    return m_show_invisibles == 1;
}

void ZVStack::SetScriptOnly(bool p_on)
{
    // The bit operations promote to int, hence the casts back to the field's uint8_t.
    m_option_flags = p_on ? uint8_t(m_option_flags | kZVStackOptionScriptOnly)
                          : uint8_t(m_option_flags & ~kZVStackOptionScriptOnly);
}

bool ZVStack::MatchesName(uint32_t p_type, ZVNameRef p_name) const
{
    if (p_type != kZVChunkTypeStack || p_name == nullptr)
        return false;
    // A stack answers to its name and also to its full file name, both without regard to case, so
    // that a path can be used where a stack name is expected.
    if (GetName() != nullptr && ZVNameIsEqualToCaseless(GetName(), p_name))
        return true;
    return !ZVStringIsEmpty(m_file_name) &&
           ZVStringIsEqualTo(m_file_name, ZVNameGetString(p_name), kZVStringOptionCaseless);
}

bool ZVStack::MatchesId(uint32_t p_type, uint32_t p_id, bool p_alternate) const
{
    if (p_type != kZVChunkTypeStack)
        return false;
    // The alternate id counts only when the caller asks for it with p_alternate.
    return p_id == m_id || (p_alternate && p_id == m_alt_id);
}

// ---- Cards: the filter and lookups.

bool ZVStack::CardPassesFilter(ZVCard *p_card) const
{
    // The single test that decides which cards the lookups, numbers and counts below see. They
    // must all use it, or an index computed from CountChildren would not fit GetFilteredCard.
    return p_card->MatchesFilter(m_background_filter, GetMarkedOnly());
}

void ZVStack::SetBackgroundFilter(ZVObject *p_group)
{
    // The filter is stored as the group's id, not as a pointer, so a group that is deleted later
    // leaves no dangling reference. Passing null stores 0.
    m_background_filter = p_group != nullptr ? p_group->GetId() : 0;
}

ZVCard *ZVStack::MakeFirstCard()
{
    // A copy of the card template, of the size of the stack's content.
    ZVCard *t_card = ZVTemplateCopyCard(this);
    // Returns null, with the stack unchanged, when the template cannot be copied. The card is
    // appended at the end of the list; it becomes the first card because EnsureCard calls this
    // only for an empty list.
    if (t_card == nullptr)
        return nullptr;
    t_card->SetOwner(this);
    t_card->AppendTo(m_cards);
    t_card->SetSize(m_rect.width, m_rect.height);
    ZVStackAssignCardId(this, t_card);
    m_current_card = t_card;
    return t_card;
}

bool ZVStack::EnsureCard()
{
    // Makes a card only when the list is empty and makes the first card current only when none is.
    // The answer is false only if a needed card could not be made, so after true m_current_card
    // can be used.
    if (m_cards == nullptr)
        MakeFirstCard();
    if (m_current_card == nullptr)
        m_current_card = m_cards;
    return m_current_card != nullptr;
}

ZVCard *ZVStack::GetFilteredCard(uint32_t p_index)
{
    ZVCard *t_list = GetCardList();
    if (t_list == nullptr)
        return nullptr;
    // p_index counts from 0 over the cards that pass the filter. With cards A, B and C where B
    // does not pass, index 0 gives A, index 1 gives C and index 2 gives null after one full round.
    ZVCard *t_card = t_list;
    uint32_t t_seen = 0;
    do
    {
        if (CardPassesFilter(t_card))
        {
            if (t_seen == p_index)
                return t_card;
            t_seen += 1;
        }
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_list);
    return nullptr;
}

ZVCard *ZVStack::GetCardByChunk(uint32_t p_term, ZVStringRef p_text, uint32_t p_type)
{
    if (p_type != kZVChunkTypeCard)
        return nullptr;
    // A stack that has no cards yet gets its first one here, so that a reference such as "this
    // card" has something to find.
    EnsureCard();
    ZVCard *t_list = GetCardList();
    if (t_list == nullptr)
        return nullptr;

    // The text "window" in place of a card name or number means the current card. It is turned
    // into the same term as "this" before the switch.
    if (p_term == kZVChunkTermExpression && p_text != nullptr &&
        ZVStringIsEqualToCString(p_text, "window", kZVStringOptionCaseless))
        p_term = kZVChunkTypeThis;

    switch (p_term)
    {
    case kZVChunkTypeThis:
        return m_current_card != nullptr ? m_current_card : t_list;
    case kZVChunkTypeFirst:
    case kZVChunkTypeSecond:
    case kZVChunkTypeThird:
    case kZVChunkTypeFourth:
    case kZVChunkTypeFifth:
    case kZVChunkTypeSixth:
    case kZVChunkTypeSeventh:
    case kZVChunkTypeEighth:
    case kZVChunkTypeNinth:
    case kZVChunkTypeTenth:
        // The subtraction turns the ordinal into an index from 0: "first" gives 0 and "third"
        // gives 2. It needs the ids from first to tenth to be consecutive and in this order.
        return GetFilteredCard(p_term - kZVChunkTypeFirst);
    case kZVChunkTypeLast:
    case kZVChunkTypeMiddle:
    case kZVChunkTypeAny: {
        uint32_t t_count = CountChildren(kZVChunkTypeCard, nullptr);
        // Without this test "last" would compute 0 - 1 in unsigned arithmetic.
        if (t_count == 0)
            return nullptr;
        // For an even count "middle" takes the later of the two central cards: 4 cards give index
        // 2, the third card, and 5 cards give index 2 as well. The count covers only cards that
        // pass the filter, so the index fits GetFilteredCard.
        uint32_t t_index = p_term == kZVChunkTypeLast     ? t_count - 1
                           : p_term == kZVChunkTypeMiddle ? t_count / 2
                                                          : uint32_t(ZVU_random_below(int32_t(t_count)));
        return GetFilteredCard(t_index);
    }
    case kZVChunkTypeNext:
    case kZVChunkTypePrevious: {
        // The search follows the circular list, so "next" on the last card goes round to the first
        // one. The start card itself is never returned: when no other card passes the filter, the
        // walk comes back to it and the answer is null.
        ZVCard *t_start = m_current_card != nullptr ? m_current_card : t_list;
        ZVCard *t_card = t_start;
        for (;;)
        {
            t_card = static_cast<ZVCard *>(p_term == kZVChunkTypeNext ? t_card->Next() : t_card->Prev());
            if (t_card == t_start)
                return nullptr;
            if (CardPassesFilter(t_card))
                return t_card;
        }
    }
    case kZVChunkTermId: {
        int32_t t_id;
        if (p_text == nullptr || !ZVU_string_to_int32(p_text, t_id))
            return nullptr;
        // The current card is found by its id even when the filter leaves it out, and without
        // walking the list. The shortcut is not taken while a group is being edited.
        if (!IsEditingGroup() && m_current_card != nullptr && m_current_card->GetId() == uint32_t(t_id))
            return m_current_card;
        ZVCard *t_card = t_list;
        do
        {
            if (t_card->GetId() == uint32_t(t_id) && CardPassesFilter(t_card))
                return t_card;
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != t_list);
        return nullptr;
    }
    case kZVChunkTermExpression: {
        if (p_text == nullptr)
            return nullptr;
        uint16_t t_number;
        // Text that reads as a number is taken as a card number, counted from 1, before names are
        // considered: "3" gives index 2 and does not look for a card named "3". Number 0 matches
        // no card, and letting it through would wrap the subtraction.
        if (ZVU_string_to_uint16(p_text, t_number))
            return t_number == 0 ? nullptr : GetFilteredCard(t_number - 1u);
        ZVAutoRelease<ZVNameRef> t_name;
        if (!ZVNameCreate(p_text, t_name.Out()))
            return nullptr;
        ZVCard *t_card = t_list;
        do
        {
            if (t_card->GetName() != nullptr && ZVNameIsEqualToCaseless(t_card->GetName(), t_name.Get()) &&
                CardPassesFilter(t_card))
                return t_card;
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != t_list);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t ZVStack::GetCardNumber(ZVCard *p_card)
{
    if (p_card == nullptr)
        return 0;
    ZVCard *t_list = GetCardList();
    if (t_list == nullptr)
        return 0;
    // The number counts from 1, because the counter goes up before the comparison. A card that is
    // itself filtered out gets the number of passing cards before it, and one that is not in the
    // list gets 0.
    uint32_t t_number = 0;
    ZVCard *t_card = t_list;
    do
    {
        if (CardPassesFilter(t_card))
            t_number += 1;
        if (t_card == p_card)
            return t_number;
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_list);
    return 0;
}

void ZVStack::SetCardNumber(ZVCard *p_card, uint32_t p_number)
{
    // The card is taken out first, so the position refers to the remaining cards. Moving A to
    // number 3 in A, B, C, D leaves B, C, D; the loop steps once from B to C, and the result is B,
    // C, A, D.
    p_card->RemoveFrom(m_cards);
    // Numbers 0 and 1 both put the card at the front, and a number past the end puts it last.
    // Positions here count every card in m_cards, whether or not it passes the filter that
    // GetCardNumber applies.
    if (p_number > 1 && m_cards != nullptr)
    {
        // After the (n - 1)-th card of what remains, or after the last one.
        ZVCard *t_after = m_cards;
        for (uint32_t i = 1; i < p_number - 1 && t_after->Next() != m_cards; i++)
            t_after = static_cast<ZVCard *>(t_after->Next());
        t_after->InsertAfter(p_card);
    }
    else
        p_card->InsertAtFront(m_cards);
    MarkTitleStale();
}

// The n-th group (from 0) of the controls, counting groups through a shared counter as the controls
// themselves do (a group counts itself, then its children).
static ZVObject *ZVStackNthGroup(ZVObject *p_list, uint32_t p_index)
{
    // Only the groups that stand directly in this list are counted; other controls are stepped
    // over and the contents of a group are not entered. For button, group G, field, group H, index
    // 1 gives H.
    if (p_list == nullptr)
        return nullptr;
    uint32_t t_seen = 0;
    ZVObject *t_control = p_list;
    do
    {
        if (t_control->GetType() == kZVChunkTypeGroup)
        {
            if (t_seen == p_index)
                return t_control;
            t_seen += 1;
        }
        t_control = static_cast<ZVObject *>(t_control->Next());
    } while (t_control != p_list);
    return nullptr;
}

static ZVObject *ZVStackFindGroupInList(ZVObject *p_list, uint32_t p_id, ZVNameRef p_name)
{
    if (p_list == nullptr)
        return nullptr;
    ZVObject *t_control = p_list;
    do
    {
        if (t_control->GetType() == kZVChunkTypeGroup)
        {
            // The name selects the kind of search: with a null p_name the id or the alternate id
            // must match, otherwise only the name is compared and p_id is ignored. Callers that
            // search by name pass 0 as the id.
            if (p_name == nullptr ? (t_control->GetId() == p_id || t_control->GetAltId() == p_id)
                                  : (t_control->GetName() != nullptr &&
                                     ZVNameIsEqualToCaseless(t_control->GetName(), p_name)))
                return t_control;
        }
        t_control = static_cast<ZVObject *>(t_control->Next());
    } while (t_control != p_list);
    return nullptr;
}

// From a group of the list, the next or previous control of type group.
static ZVObject *ZVStackStepGroup(ZVObject *p_list, ZVObject *p_from, bool p_forward)
{
    if (p_list == nullptr || p_from == nullptr)
        return nullptr;
    // Goes round the circular list from p_from, past the end if need be, and gives null on coming
    // back to p_from, which happens when it is the only group there.
    ZVObject *t_control = p_from;
    for (;;)
    {
        t_control = static_cast<ZVObject *>(p_forward ? t_control->Next() : t_control->Prev());
        if (t_control == p_from)
            return nullptr;
        if (t_control->GetType() == kZVChunkTypeGroup)
            return t_control;
    }
}

ZVObject *ZVStack::GetBackgroundByChunk(uint32_t p_term, ZVStringRef, uint32_t)
{
    // "This background" is the group being edited or, outside group editing, the first background
    // group of the current card. If there is neither, t_start stays null and all terms give null,
    // since ZVStackStepGroup accepts a null start.
    ZVObject *t_start = m_edited_group;
    if (t_start == nullptr && m_current_card != nullptr)
        t_start = m_current_card->GetObjectByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeGroup,
                                                   kZVCardLayerBackground);
    switch (p_term)
    {
    case kZVChunkTypeThis:
        return t_start;
    case kZVChunkTypeNext:
    case kZVChunkTypePrevious:
        return ZVStackStepGroup(GetControlList(), t_start, p_term == kZVChunkTypeNext);
    default:
        return nullptr;
    }
}

ZVObject *ZVStack::GetGroupByChunk(uint32_t p_term, ZVStringRef p_text, uint32_t p_type)
{
    if (p_type != kZVChunkTypeGroup)
        return nullptr;
    ZVObject *t_list = GetControlList();
    if (t_list == nullptr)
        return nullptr;
    switch (p_term)
    {
    case kZVChunkTypeThis:
    case kZVChunkTypeNext:
    case kZVChunkTypePrevious: {
        ZVObject *t_start = m_edited_group;
        if (t_start == nullptr && m_current_card != nullptr)
            t_start = m_current_card->GetObjectByChunk(kZVChunkTypeFirst, nullptr, kZVChunkTypeGroup,
                                                       kZVCardLayerBackground);
        if (p_term == kZVChunkTypeThis)
            return t_start;
        return ZVStackStepGroup(t_list, t_start, p_term == kZVChunkTypeNext);
    }
    case kZVChunkTermId: {
        int32_t t_id;
        if (p_text == nullptr || !ZVU_string_to_int32(p_text, t_id))
            return nullptr;
        return ZVStackFindGroupInList(t_list, uint32_t(t_id), nullptr);
    }
    case kZVChunkTermExpression: {
        if (p_text == nullptr)
            return nullptr;
        uint16_t t_number;
        // As with cards, text that reads as a number is a position counted from 1, and only other
        // text is looked up as a name.
        if (ZVU_string_to_uint16(p_text, t_number))
            return t_number == 0 ? nullptr : ZVStackNthGroup(t_list, t_number - 1u);
        ZVAutoRelease<ZVNameRef> t_name;
        if (!ZVNameCreate(p_text, t_name.Out()))
            return nullptr;
        return ZVStackFindGroupInList(t_list, 0, t_name.Get());
    }
    default:
        break;
    }
    // The ordinals are handled after the switch as a range, which needs their ids to be
    // consecutive, with "first" the lowest and "tenth" the highest.
    if (p_term >= kZVChunkTypeFirst && p_term <= kZVChunkTypeTenth)
        return ZVStackNthGroup(t_list, p_term - kZVChunkTypeFirst);
    if (p_term == kZVChunkTypeLast || p_term == kZVChunkTypeMiddle || p_term == kZVChunkTypeAny)
    {
        // Counted over the groups of the current card.
        uint32_t t_count = 0;
        if (m_current_card != nullptr)
            m_current_card->CountObjects(kZVChunkTypeGroup, kZVCardLayerAny, nullptr, t_count, false);
        if (t_count == 0)
            return nullptr;
        uint32_t t_index = p_term == kZVChunkTypeLast     ? t_count - 1
                           : p_term == kZVChunkTypeMiddle ? t_count / 2
                                                          : uint32_t(ZVU_random_below(int32_t(t_count)));
        return ZVStackNthGroup(t_list, t_index);
    }
    return nullptr;
}

ZVObject *ZVStack::FindBackgroundById(uint32_t p_id)
{
    return ZVStackFindGroupInList(GetControlList(), p_id, nullptr);
}

ZVObject *ZVStack::FindBackgroundByName(ZVNameRef p_name)
{
    uint16_t t_number;
    // A name that reads as a number other than 0 is taken as a position. The name "0" falls
    // through and is searched for as a name, unlike in GetGroupByChunk, where the number 0 finds
    // nothing.
    if (ZVU_string_to_uint16(ZVNameGetString(p_name), t_number) && t_number != 0)
        return ZVStackNthGroup(GetControlList(), t_number - 1u);
    return ZVStackFindGroupInList(GetControlList(), 0, p_name);
}

static uint32_t ZVStackCountRing(ZVObject *p_head)
{
    uint32_t t_count = 0;
    if (p_head == nullptr)
        return 0;
    ZVListNode *t_node = p_head;
    do
    {
        t_count += 1;
        t_node = t_node->Next();
    } while (t_node != p_head);
    return t_count;
}

static ZVObject *ZVStackRingAt(ZVObject *p_head, uint32_t p_index)
{
    if (p_head == nullptr)
        return nullptr;
    ZVListNode *t_node = p_head;
    // An index past the end gives null and does not go round: with 3 clips, the third step from
    // the head arrives at the head again.
    for (uint32_t i = 0; i < p_index; i++)
    {
        t_node = t_node->Next();
        if (t_node == p_head)
            return nullptr;
    }
    return static_cast<ZVObject *>(t_node);
}

ZVObject *ZVStack::GetAVClip(uint32_t p_term, ZVStringRef p_text, uint32_t p_type)
{
    // Any type other than the two clip types leaves t_list null, and so finds nothing.
    ZVObject *t_list = p_type == kZVChunkTypeAudioClip ? m_audio_clips
                       : p_type == kZVChunkTypeVideoClip ? m_video_clips
                                                         : nullptr;
    if (t_list == nullptr)
        return nullptr;
    // The list is not empty here, so the count is at least 1, and neither the "last" index nor the
    // random one can go out of range. Clips are not subject to the card filter.
    uint32_t t_count = ZVStackCountRing(t_list);
    if (p_term >= kZVChunkTypeFirst && p_term <= kZVChunkTypeTenth)
        return ZVStackRingAt(t_list, p_term - kZVChunkTypeFirst);
    switch (p_term)
    {
    case kZVChunkTypeLast:
        return ZVStackRingAt(t_list, t_count - 1);
    case kZVChunkTypeMiddle:
        return ZVStackRingAt(t_list, t_count / 2);
    case kZVChunkTypeAny:
        return ZVStackRingAt(t_list, uint32_t(ZVU_random_below(int32_t(t_count))));
    case kZVChunkTermId: {
        int32_t t_id;
        if (p_text == nullptr || !ZVU_string_to_int32(p_text, t_id))
            return nullptr;
        ZVObject *t_clip = t_list;
        do
        {
            if (t_clip->GetId() == uint32_t(t_id))
                return t_clip;
            t_clip = static_cast<ZVObject *>(t_clip->Next());
        } while (t_clip != t_list);
        return nullptr;
    }
    case kZVChunkTermExpression: {
        if (p_text == nullptr)
            return nullptr;
        uint16_t t_number;
        if (ZVU_string_to_uint16(p_text, t_number))
            return t_number == 0 ? nullptr : ZVStackRingAt(t_list, t_number - 1u);
        ZVAutoRelease<ZVNameRef> t_name;
        if (!ZVNameCreate(p_text, t_name.Out()))
            return nullptr;
        ZVObject *t_clip = t_list;
        do
        {
            if (ZVU_match_object_name(p_text, p_type, t_clip->GetName()))
                return t_clip;
            t_clip = static_cast<ZVObject *>(t_clip->Next());
        } while (t_clip != t_list);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Counts the children of a type, up to and including p_up_to when it is given. That makes the
// result the object's own number if it is of the counted kind; with null, or an object that is not
// in the list, everything is counted. The clip types ignore p_up_to.
uint32_t ZVStack::CountChildren(uint32_t p_type, ZVObject *p_up_to)
{
    switch (p_type)
    {
    case kZVChunkTypeStack:
    case kZVChunkTypeBackground:
    case kZVChunkTypeCard: {
        ZVObject *t_list = p_type == kZVChunkTypeStack  ? static_cast<ZVObject *>(m_substacks)
                           : p_type == kZVChunkTypeCard ? static_cast<ZVObject *>(GetCardList())
                                                        : GetControlList();
        uint32_t t_count = 0;
        if (t_list == nullptr)
            return 0;
        ZVObject *t_object = t_list;
        do
        {
            bool t_counts = p_type == kZVChunkTypeStack  ? true
                            : p_type == kZVChunkTypeCard ? CardPassesFilter(static_cast<ZVCard *>(t_object))
                                                         : t_object->GetType() == kZVChunkTypeGroup;
            if (t_counts)
                t_count += 1;
            if (t_object == p_up_to)
                break;
            t_object = static_cast<ZVObject *>(t_object->Next());
        } while (t_object != t_list);
        return t_count;
    }
    case kZVChunkTypeAudioClip:
        return ZVStackCountRing(m_audio_clips);
    case kZVChunkTypeVideoClip:
        return ZVStackCountRing(m_video_clips);
    default: {
        // All remaining types are controls, and those are counted on the current card rather than
        // over the stack's whole control list. Without a card the answer is 0.
        if (m_controls == nullptr || m_current_card == nullptr)
            return 0;
        uint32_t t_count = 0;
        m_current_card->CountObjects(p_type, kZVCardLayerAny, p_up_to, t_count, false);
        return t_count;
    }
    }
}

bool ZVStack::IsObjectOnCard(uint32_t p_card_id, ZVObject *p_control)
{
    ZVCard *t_card = nullptr;
    if (m_cards != nullptr)
    {
        ZVCard *t_each = m_cards;
        do
        {
            if (t_each->GetId() == p_card_id)
            {
                t_card = t_each;
                break;
            }
            t_each = static_cast<ZVCard *>(t_each->Next());
        } while (t_each != m_cards);
    }
    // The current card need not be in m_cards, so it is tried separately when the list has no card
    // of this id.
    if (t_card == nullptr && m_current_card != nullptr && m_current_card->GetId() == p_card_id)
        t_card = m_current_card;
    return t_card != nullptr && t_card->HasObjectRef(p_control);
}

// ---- The message path.

ZVExecStatus ZVStack::Handle(uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters, ZVObject *p_pass_from)
{
    // A closed stack with externals realises its (hidden) window first so that its externals are loaded
    // before its handlers run.
    if (!IsOpen() && m_window == nullptr && !ZVStringIsEmpty(m_externals) && !GetState(kZVStackStateBeingDeleted) &&
        !ZVNameIsEqualToCaseless(p_name, ZVNAME("startUp")))
        RealizeWindowIfNeeded();

    // The message goes through up to three stages: the stack's own handlers, its externals, and
    // the owner. A later stage runs only while the status is still not handled or pass. A null
    // p_pass_from confines the message to this stack, so the owner is not asked.
    ZVExecStatus t_status = kZVExecStatusNotHandled;
    bool t_own = true;
    // The dynamic path: a message sent from another stack's card goes on through that card first.
    ZVObject *t_dynamic = g_engine.dynamic_path ? g_engine.dynamic_card.Get() : nullptr;
    if (t_dynamic != nullptr)
    {
        ZVObjectHandle t_dynamic_stack = t_dynamic->GetStack();
        // The detour applies only when the dynamic card belongs to another stack or no longer has
        // an owner. A card of this stack leads to the normal path.
        if (t_dynamic_stack.Get() != this || t_dynamic->GetOwner() == nullptr)
        {
            if (p_pass_from != nullptr)
            {
                // The flag is cleared before the card gets the message. Left on, the same detour
                // would be taken again as soon as the message came back to a stack, and it would
                // never end.
                g_engine.dynamic_path = false;
                return t_dynamic->Handle(p_kind, p_name, p_parameters, this);
            }
            // The message may not travel on, so the stack's own handlers are simply skipped in
            // this case.
            t_own = false;
        }
    }
    if (t_own)
        t_status = ZVObjectHandleSelf(this, p_kind, p_name, p_parameters);

    // Externals of this stack.
    bool t_target_was_valid = ZVEngineGetTargetObject() != nullptr;
    // After a pass the externals are asked only if the message is allowed to go further; with
    // p_pass_from null the pass is returned as it stands.
    if (m_externals_handlers != nullptr &&
        (t_status == kZVExecStatusNotHandled || (t_status == kZVExecStatusPass && p_pass_from != nullptr)))
    {
        ZVExecStatus t_external = g_zv_external_services->handle(m_externals_handlers, this, p_kind, p_name,
                                                                 p_parameters);
        // Not handled after a pass keeps the pass.
        if (!(t_external == kZVExecStatusNotHandled && t_status == kZVExecStatusPass))
            t_status = t_external;
        // The target existed before the externals ran and is gone now, so an external has deleted
        // it. The message counts as handled, because passing it on would continue on behalf of an
        // object that no longer exists.
        if (t_target_was_valid && ZVEngineGetTargetObject() == nullptr &&
            (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled))
            t_status = kZVExecStatusNormal;
    }

    if (p_pass_from != nullptr && (t_status == kZVExecStatusPass || t_status == kZVExecStatusNotHandled))
    {
        ZVObject *t_owner = GetOwner();
        if (t_owner != nullptr && t_owner != this)
        {
            ZVObject *t_next = t_owner;
            // A main stack passes straight to the dispatcher, skipping the home stack.
            ZVObject *t_home = ZVDispatcherGetHomeStack();
            // For a main stack owned by the home stack the next stop is the home stack's own
            // owner. The home stack's real substacks are not main stacks, so their messages still
            // go through it.
            if (t_home != nullptr && t_owner == t_home && t_home != this && IsMainStack())
                t_next = t_home->GetOwner();
            if (t_next != nullptr)
            {
                ZVExecStatus t_next_status = t_next->Handle(p_kind, p_name, p_parameters, this);
                // A pass is kept when the owner has no handler, so that the caller can still tell
                // that a handler ran here and passed the message.
                if (!(t_status == kZVExecStatusPass && t_next_status == kZVExecStatusNotHandled))
                    t_status = t_next_status;
            }
        }
    }
    // Only the first object to notice the error is recorded. The owners further along the path
    // have had their turn by now, so an error object that one of them set is kept.
    if (t_status == kZVExecStatusError && ZVEngineGetErrorObject() == nullptr)
        ZVEngineSetErrorObject(this);
    return t_status;
}

// ---- Deletion.

bool ZVStack::IsDeletable()
{
    // The stack refuses when it has no owner, is busy, is marked as not deletable, is the home
    // stack, is editing a group, or is in use as a popup or grab object. The error added below
    // carries its name.
    bool t_ok = GetOwner() != nullptr && GetBusyCount() == 0 && !GetFlag(kZVStackFlagCantDelete) &&
                !IsHomeStack() && !IsEditingGroup() && !ZVEngineIsPopupOrGrabObject(this) &&
                !(g_dispatcher != nullptr && g_dispatcher->GetActivePopup() == this);
    if (!t_ok)
    {
        ZVStringRef t_name = GetName() != nullptr ? ZVNameGetString(GetName()) : kZVEmptyString;
        g_exec_errors.AddWithValue(kZVExecErrorObjectNotDeletable, 0, 0, t_name);
        return false;
    }
    if (m_cards != nullptr)
    {
        ZVCard *t_card = m_cards;
        do
        {
            if (!t_card->IsDeletableChecking(false))
                return false;
            t_card = static_cast<ZVCard *>(t_card->Next());
        } while (t_card != m_cards);
    }
    if (m_controls != nullptr)
    {
        ZVObject *t_control = m_controls;
        do
        {
            if (!t_control->IsDeletable())
                return false;
            t_control = static_cast<ZVObject *>(t_control->Next());
        } while (t_control != m_controls);
    }
    if (m_substacks != nullptr)
    {
        // The test covers the whole family, each substack in turn checking its own cards and
        // controls. Delete can therefore refuse before it has changed anything.
        ZVStack *t_substack = m_substacks;
        do
        {
            if (!t_substack->IsDeletable())
                return false;
            t_substack = static_cast<ZVStack *>(t_substack->Next());
        } while (t_substack != m_substacks);
    }
    return true;
}

// Marks the object and its cards and controls as being deleted.
static void ZVStackMarkBeingDeleted(ZVStack *p_stack)
{
    p_stack->SetState(kZVStackStateBeingDeleted, true);
}

bool ZVStack::Delete()
{
    if (!IsDeletable())
        return false;
    while (m_substacks != nullptr)
    {
        // Each substack's own Delete takes it out of this list and hands it to the pools.
        ZVStack *t_substack = m_substacks;
        // Substacks go first, so each of them sends its own deleteStack message before this stack
        // does. A refusal at this point ends the deletion and leaves this stack in place.
        if (!t_substack->Delete())
            return false;
        // Makes sure that the loop advances: if the deleted substack were still the head of the
        // list, the next round would delete it again.
        if (m_substacks == t_substack)
            t_substack->RemoveFrom(m_substacks);
    }
    ZVSelectedListClear(false);
    ZVUndoListRemove(this);
    ZVStackMarkBeingDeleted(this);
    if (IsOpen())
    {
        // Set before Close, so that closing also gives up the window instead of keeping it for a
        // later opening.
        SetFlag(kZVStackFlagDestroyWindow, true);
        Close();
    }
    // The message goes to the current card or else to the first one, and to nobody when the stack
    // has no cards. The stack is already closed and marked as being deleted at this point, but its
    // cards and references are still in place.
    ZVObject *t_card = m_current_card != nullptr ? static_cast<ZVObject *>(m_current_card) : m_cards;
    if (t_card != nullptr)
        t_card->Message(ZVNAME("deleteStack"));
    NotifyAttachments(kZVStackAttachmentEventDeleted);
    // A borrowed window belongs to somebody else and is left alone.
    if (m_window != nullptr && !GetState(kZVStackStateBorrowedWindow))
        DestroyWindow(false);
    RemoveReferences();
    // The object is not deleted here. Scheduling comes last, after everything that refers to the
    // stack has been told to let go.
    ScheduleDelete(false);
    return true;
}

void ZVStack::RemoveReferences()
{
    // Cuts the ties between the stack, its contents and the rest of the engine, while the objects
    // themselves stay alive. The controls and both clip lists are handled by the one loop, then
    // the cards.
    for (int t_kind = 0; t_kind < 3; t_kind++)
    {
        ZVObject *t_head = t_kind == 0 ? m_controls : t_kind == 1 ? m_audio_clips : m_video_clips;
        if (t_head == nullptr)
            continue;
        ZVObject *t_object = t_head;
        do
        {
            ZVObject *t_next = static_cast<ZVObject *>(t_object->Next());
            t_object->RemoveReferences();
            t_object = t_next;
        } while (t_object != t_head);
    }
    if (m_cards != nullptr)
    {
        ZVCard *t_card = m_cards;
        do
        {
            ZVCard *t_next = static_cast<ZVCard *>(t_card->Next());
            t_card->RemoveReferences();
            t_card = t_next;
        } while (t_card != m_cards);
    }

    ZVStackDetachFromOwner(this);
    ZVStackFixEngineReferences(this);
    // Parent script entries are flushed only if the name-changed flag was set, and the flag is
    // then cleared so that a second call does not repeat it.
    if (GetFlag2(kZVStackFlag2NameChanged))
    {
        ZVParentScriptFlushStack(this);
        ChangeFlag2(kZVStackFlag2NameChanged, false);
    }
    // The buttons hold a reference back to this stack and must drop it while the array that leads
    // to them still exists. The pointer and the count are then reset, so that the destructor does
    // not free the array again.
    for (uint16_t i = 0; i < m_menu_button_count; i++)
        if (m_menu_buttons[i] != nullptr)
            m_menu_buttons[i]->ForgetReference(this);
    ZVMemoryDeleteArray(m_menu_buttons);
    m_menu_buttons = nullptr;
    m_menu_button_count = 0;
    ZVScreenCancelMessages(this, nullptr);
    ZVObject::RemoveReferences();
}

void ZVStack::Paste()
{
    if (g_dispatcher != nullptr && GetName() != nullptr && g_dispatcher->FindStackByName(GetName()) != nullptr)
    {
        // Numbers are tried until a name is free. If "Map" is taken, the stack becomes "Copy of
        // Map", then "Copy (2) of Map", "Copy (3) of Map" and so on; a stack with an empty name
        // uses "Unnamed" as its base.
        ZVStringRef t_base = ZVNameIsEmpty(GetName()) ? ZVSTR("Unnamed") : ZVNameGetString(GetName());
        ZVAutoRelease<ZVStringRef> t_text;
        ZVAutoRelease<ZVNameRef> t_name;
        uint32_t t_number = 1;
        for (;;)
        {
            bool t_made = t_number == 1 ? ZVStringFormat(t_text.Out(), "Copy of %@", t_base)
                                        : ZVStringFormat(t_text.Out(), "Copy (%u) of %@", t_number, t_base);
            // When a name cannot be built the stack is left as it was, not listed and not opened.
            if (!t_made || !ZVNameCreate(t_text.Get(), t_name.Out()))
                return;
            if (g_dispatcher->FindStackByName(t_name.Get()) == nullptr)
                break;
            t_number += 1;
        }
        SetName(t_name.Get());
    }
    if (g_dispatcher != nullptr)
    {
        // Being in the dispatcher's list is what makes this a main stack. The owner set next may
        // be the home stack, and IsMainStack would otherwise take the stack for one of its
        // substacks.
        g_dispatcher->AppendMainStack(this);
        SetOwner(g_dispatcher->GetHomeStack() != nullptr ? static_cast<ZVObject *>(g_dispatcher->GetHomeStack())
                                                         : g_dispatcher);
    }
    ZVObject *t_default = ZVEngineGetDefaultStack();
    // The pasted stack is centred over the default stack at its own size. Without another default
    // stack it keeps its rectangle.
    if (t_default != nullptr && t_default != this)
        m_rect = ZVU_center_rect(t_default->GetRect(), m_rect.width, m_rect.height);
    Open();
}

// ---- Stack commands.

ZVStack *ZVStack::NewStack()
{
    // Group editing is ended first because the copy is taken from m_controls and m_cards, which
    // hold the edited group's content during editing and not that of the stack.
    if (IsEditingGroup())
        ZVStackStopEditingGroup(this);
    ZVStack *t_stack = ZVStackClone(*this);
    if (t_stack == nullptr)
        return nullptr;
    if (g_dispatcher != nullptr)
    {
        g_dispatcher->AppendMainStack(t_stack);
        t_stack->SetOwner(g_dispatcher->GetHomeStack() != nullptr
                              ? static_cast<ZVObject *>(g_dispatcher->GetHomeStack())
                              : g_dispatcher);
    }
    ZVObject *t_default = ZVEngineGetDefaultStack();
    // Only a template stack at position 0, 0 has the new stack placed over the default stack,
    // shifted by a fixed offset in both directions. Any other position is taken as deliberate and
    // kept from the copy.
    if (t_default != nullptr && !(m_rect.x != 0 || m_rect.y != 0))
    {
        ZVRectangle t_rect = ZVU_center_rect(t_default->GetRect(), t_stack->m_rect.width, t_stack->m_rect.height);
        t_stack->m_rect = ZVU_offset_rect(t_rect, kZVStackNewStackOffset, kZVStackNewStackOffset);
    }
    t_stack->Message(ZVNAME("newStack"));
    return t_stack;
}

int32_t ZVStack::SaveStackFile(ZVStringRef p_file_name, uint32_t p_version)
{
    ZVExecStatus t_status = kZVExecStatusNotHandled;
    if (m_current_card != nullptr)
        t_status = m_current_card->Message(ZVNAME("saveStackRequest"));
    // A handler that takes saveStackRequest without passing it replaces the normal save, so
    // nothing is written here and the result is 0.
    if (t_status != kZVExecStatusNotHandled && t_status != kZVExecStatusPass)
        return 0;
    if (g_dispatcher == nullptr)
        return 2;
    // The main stack is what gets saved, even when the call is made on a substack, because a
    // family is stored in one file.
    return int32_t(g_dispatcher->SaveStack(GetMainStack(), p_file_name, int32_t(p_version)));
}

// The path without a leading "./" or ".\".
static bool ZVStackStripDotSlash(ZVStringRef p_path, ZVRange &r_range)
{
    // Gives the part to use as a range, so no string has to be copied. For "./a/b.png", 9
    // characters long, the range starts at 2 and has length 7. Only one such prefix is dropped.
    uint32_t t_length = ZVStringGetLength(p_path);
    uint32_t t_start = 0;
    if (ZVStringBeginsWithCString(p_path, "./", kZVStringOptionExact) ||
        ZVStringBeginsWithCString(p_path, ".\\", kZVStringOptionExact))
        t_start = 2;
    r_range = ZVRange{t_start, t_length - t_start};
    return true;
}

bool ZVStack::ResolveFilePath(ZVStringRef p_path, ZVStringRef &r_path)
{
    // Places a relative path in the folder of the stack's file. With the file "/apps/demo/main"
    // the path "./img/a.png" becomes "/apps/demo/img/a.png". An empty path gives an empty result
    // and true.
    if (ZVStringIsEmpty(p_path))
    {
        r_path = ZVValueRetain(kZVEmptyString);
        return true;
    }
    ZVStringRef t_file = m_file_name;
    // A stack without a file name of its own, such as a substack, uses that of the stack that owns
    // it. If that is missing too, or has no folder in it, the answer is false and r_path is not
    // set.
    if (ZVStringIsEmpty(t_file))
    {
        ZVStack *t_owner = ZVStackFromObject(GetOwner());
        t_file = t_owner != nullptr ? t_owner->m_file_name : nullptr;
    }
    uint32_t t_slash;
    if (ZVStringIsEmpty(t_file) ||
        !ZVStringLastIndexOfChar(t_file, '/', ZVStringGetLength(t_file), kZVStringOptionExact, t_slash))
        return false;
    // The length is one more than the index of the last slash, so the slash stays with the folder
    // and none has to be added in the format.
    ZVRange t_folder = ZVRange{0, t_slash + 1};
    ZVRange t_rest;
    ZVStackStripDotSlash(p_path, t_rest);
    return ZVStringFormat(r_path, "%*@%*@", &t_folder, t_file, &t_rest, p_path);
}

bool ZVStack::ResolveExistingFilePath(ZVStringRef p_path, ZVStringRef &r_path)
{
    ZVAutoRelease<ZVStringRef> t_resolved;
    if (ResolveFilePath(p_path, t_resolved.Out()) && ZVStackFileExists(t_resolved.Get()))
    {
        r_path = t_resolved.Take();
        return true;
    }
    // When the resolved file does not exist, the path is returned just as it was given. The result
    // is true either way, so a caller cannot tell from it whether the file was found.
    r_path = ZVValueRetain(p_path);
    return true;
}

bool ZVStack::PathInCurrentFolder(ZVStringRef p_path, ZVStringRef &r_path)
{
    if (ZVStringIsEmpty(p_path))
        return false;
    // The folder used is the engine's, not that of the stack file. An empty path is refused here,
    // whereas ResolveFilePath accepts it.
    ZVAutoRelease<ZVStringRef> t_folder;
    if (!g_zv_library_mapping_services->get_engine_folder(t_folder.Out()))
        return false;
    ZVRange t_rest;
    ZVStackStripDotSlash(p_path, t_rest);
    return ZVStringFormat(r_path, "%@/%*@", t_folder.Get(), &t_rest, p_path);
}

bool ZVStack::GetStackFilesString(ZVStringRef &r_text) const
{
    // Builds one "name,file" line per pair, with a line feed between lines and none at the end.
    // This is the form that SetStackFilesString reads.
    ZVAutoRelease<ZVStringRef> t_text;
    if (!ZVStringCreateMutable(0, t_text.Out()))
        return false;
    for (uint16_t i = 0; i < m_stack_file_count; i++)
        if (!ZVStringAppendFormat(t_text.Get(), i == 0 ? "%@,%@" : "\n%@,%@", m_stack_files[i].stack_name,
                                  m_stack_files[i].file))
            return false;
    return ZVStringCopy(t_text.Get(), r_text);
}

// Reads the lines into a new array and replaces the old pairs only after all of them have been
// read. On a failure the half-built array is freed and the stack keeps the list it had.
bool ZVStack::SetStackFilesString(ZVStringRef p_text)
{
    ZVRange *t_lines = nullptr;
    uint32_t t_line_count = 0;
    if (!ZVStringBreakIntoChunks(p_text, '\n', kZVStringOptionExact, t_lines, t_line_count))
        return false;
    ZVStackFilePair *t_pairs = nullptr;
    uint32_t t_count = 0;
    bool t_ok = true;
    if (t_line_count != 0 && !ZVMemoryNewArray(t_line_count, sizeof(ZVStackFilePair), (void *&)t_pairs))
        t_ok = false;
    // The limit of 65535 pairs is the largest value m_stack_file_count can hold; lines beyond it
    // are ignored.
    for (uint32_t i = 0; t_ok && i < t_line_count && t_count < 65535; i++)
    {
        ZVAutoRelease<ZVStringRef> t_line;
        if (!ZVStringCopySubstring(p_text, t_lines[i], t_line.Out()))
        {
            t_ok = false;
            break;
        }
        uint32_t t_comma;
        // A line without a comma is skipped rather than treated as an error. The first comma is
        // the separator, so "Map,maps/a,b" gives the name "Map" and the file "maps/a,b": a file
        // may contain commas, a name may not.
        if (!ZVStringFirstIndexOfChar(t_line.Get(), ',', 0, kZVStringOptionExact, t_comma))
            continue;
        uint32_t t_length = ZVStringGetLength(t_line.Get());
        // Nothing follows the comma, so there is no file to record. For "Map," the comma is at
        // index 3 and the length is 4.
        if (t_comma + 1 >= t_length)
            continue;
        ZVStringRef t_name, t_file;
        if (!ZVStringCopySubstring(t_line.Get(), ZVRange{0, t_comma}, t_name))
        {
            t_ok = false;
            break;
        }
        if (!ZVStringCopySubstring(t_line.Get(), ZVRange{t_comma + 1, t_length - t_comma - 1}, t_file))
        {
            // t_name is not in the array yet, so the cleanup after the loop would miss it and it
            // has to be released here.
            ZVValueRelease(t_name);
            t_ok = false;
            break;
        }
        t_pairs[t_count].stack_name = t_name;
        t_pairs[t_count].file = t_file;
        t_count += 1;
    }
    ZVMemoryDeleteArray(t_lines);
    if (!t_ok)
    {
        uint16_t t_free_count = uint16_t(t_count);
        ZVStackFreeStackFiles(t_pairs, t_free_count);
        return false;
    }
    ZVStackFreeStackFiles(m_stack_files, m_stack_file_count);
    // The array was sized by the number of lines. If every line was skipped it is given back, so
    // that no pairs means a null pointer together with a count of 0.
    if (t_count == 0)
    {
        ZVMemoryDeleteArray(t_pairs);
        t_pairs = nullptr;
    }
    m_stack_files = t_pairs;
    m_stack_file_count = uint16_t(t_count);
    SetFlag(kZVStackFlagHasStackFiles, t_count != 0);
    return true;
}

bool ZVStack::FindStackFile(ZVStringRef p_stack_name, ZVStringRef &r_path) const
{
    for (uint16_t i = 0; i < m_stack_file_count; i++)
    {
        // The first pair whose name matches without regard to case wins; later pairs with the same
        // name are not reached.
        if (!ZVStringIsEqualTo(m_stack_files[i].stack_name, p_stack_name, kZVStringOptionCaseless))
            continue;
        ZVStringRef t_file = m_stack_files[i].file;
        uint32_t t_slash;
        // A leading slash or a colon as the second character, as in "C:/x", marks an absolute
        // path, which is returned unchanged. So is a relative one when the stack has no folder to
        // combine it with.
        bool t_absolute = ZVStringBeginsWithCString(t_file, "/", kZVStringOptionExact) ||
                          (ZVStringGetLength(t_file) >= 2 && ZVStringGetCharAtIndex(t_file, 1) == ':');
        if (t_absolute || ZVStringIsEmpty(m_file_name) ||
            !ZVStringLastIndexOfChar(m_file_name, '/', ZVStringGetLength(m_file_name), kZVStringOptionExact,
                                     t_slash))
        {
            r_path = ZVValueRetain(t_file);
            return true;
        }
        ZVRange t_folder = ZVRange{0, t_slash + 1};
        return ZVStringFormat(r_path, "%*@%@", &t_folder, m_file_name, t_file);
    }
    // An unknown name is not an error: the result is true with an empty path, and the caller has
    // to test for that.
    r_path = ZVValueRetain(kZVEmptyString);
    return true;
}

bool ZVStack::SetFileNameFromPath(ZVStringRef p_path)
{
    ZVAutoRelease<ZVStringRef> t_fixed;
    if (!ZVU_fix_path(p_path, t_fixed.Out()))
        return false;
    SetFileName(t_fixed.Get());
    return true;
}

bool ZVStack::ForEachSubstackOwnedBy(ZVStackCallback p_callback, void *p_context)
{
    if (m_substacks == nullptr)
        return true;
    ZVStack *t_substack = m_substacks;
    do
    {
        // The next substack is read before the callback runs, so the walk does not depend on the
        // links of the one just handled.
        ZVStack *t_next = static_cast<ZVStack *>(t_substack->Next());
        // The list can hold substacks whose parent stack is another one; these are stepped over. A
        // callback that returns false stops the walk, and an empty list gives true.
        if (t_substack->m_parent_stack.Get() == this && !p_callback(t_substack, p_context))
            return false;
        t_substack = t_next;
    } while (t_substack != m_substacks);
    return true;
}

bool ZVStack::ForEachStackInFamily(ZVStackCallback p_callback, void *p_context)
{
    // The stack itself comes first, then each of its direct substacks in list order. False from
    // the callback ends the walk at once.
    if (!p_callback(this, p_context))
        return false;
    if (m_substacks == nullptr)
        return true;
    ZVStack *t_substack = m_substacks;
    do
    {
        ZVStack *t_next = static_cast<ZVStack *>(t_substack->Next());
        if (!p_callback(t_substack, p_context))
            return false;
        t_substack = t_next;
    } while (t_substack != m_substacks);
    return true;
}

// ---- Attachments.

bool ZVStack::AddAttachment(void *p_context, ZVStackAttachmentCallback p_callback)
{
    // An attachment is identified by its context and callback together. Adding the same pair twice
    // leaves one entry and still reports success, so a single RemoveAttachment is enough.
    for (ZVStackAttachment *t_each = m_attachments; t_each != nullptr; t_each = t_each->next)
        if (t_each->context == p_context && t_each->callback == p_callback)
            return true;
    ZVStackAttachment *t_entry;
    if (!ZVMemoryNew(t_entry))
        return false;
    // New entries go to the front, so the attachments are notified with the latest one first.
    t_entry->next = m_attachments;
    t_entry->context = p_context;
    t_entry->callback = p_callback;
    m_attachments = t_entry;
    // With a window already present the realized event may have gone out earlier, so a late
    // attachment is told right away.
    if (m_window != nullptr)
        p_callback(p_context, this, kZVStackAttachmentEventRealized);
    return true;
}

void ZVStack::RemoveAttachment(void *p_context, ZVStackAttachmentCallback p_callback)
{
    // t_slot points at the pointer that leads to the entry, either the list head or the next field
    // of the entry before it, so the first entry needs no special case. A pair that is not
    // registered is ignored.
    for (ZVStackAttachment **t_slot = &m_attachments; *t_slot != nullptr; t_slot = &(*t_slot)->next)
    {
        ZVStackAttachment *t_entry = *t_slot;
        if (t_entry->context == p_context && t_entry->callback == p_callback)
        {
            *t_slot = t_entry->next;
            ZVMemoryDelete(t_entry);
            return;
        }
    }
}

void ZVStack::NotifyAttachments(ZVStackAttachmentEvent p_event)
{
    // The next entry is read first: a callback may remove its own entry.
    for (ZVStackAttachment *t_entry = m_attachments; t_entry != nullptr;)
    {
        // A callback must not remove the entry after its own, since that pointer is already held
        // here. An entry added during the walk goes to the front and is not told of this event.
        ZVStackAttachment *t_next = t_entry->next;
        t_entry->callback(t_entry->context, this, p_event);
        t_entry = t_next;
    }
}

void ZVStack::LoadExternals()
{
    // The attachments hear of the window on every call that finds one, even when there are no
    // externals to load.
    if (m_window != nullptr)
        NotifyAttachments(kZVStackAttachmentEventRealized);
    // One attempt per externals string: a library refused once is not tried again on every message.
    if (ZVStringIsEmpty(m_externals) || m_externals_handlers != nullptr || m_externals_attempted ||
        !ZVSecureModeCanLoadExternal())
        return;
    // Set before the attempt, so that a failure counts as well. SetExternals and UnloadExternals
    // clear it and so allow another try.
    m_externals_attempted = true;
    void *t_list = nullptr;
    if (g_zv_external_services->create_list(m_externals, t_list))
        m_externals_handlers = t_list;
}

void ZVStack::UnloadExternals()
{
    // The attachments get the released event whether or not externals were loaded, and before the
    // handlers are destroyed.
    NotifyAttachments(kZVStackAttachmentEventReleased);
    if (m_externals_handlers != nullptr)
        g_zv_external_services->destroy(m_externals_handlers);
    m_externals_handlers = nullptr;
    m_externals_attempted = false;
}

// ---- Scripts.

bool ZVStack::SetScriptOnlyScript(ZVStringRef p_script)
{
    // The handler list belongs to the old script and is dropped, so that the handlers are parsed
    // again from the new text. A card is then made if there is none, because the script comes
    // without any cards.
    SetScriptText(p_script);
    DestroyHandlerList();
    SetScriptOnly(true);
    EnsureCard();
    return true;
}

bool ZVStack::ReportScriptParse(ZVStringRef p_script)
{
    SetScriptText(p_script);
    DestroyHandlerList();
    const char *t_file = g_engine.command_name != nullptr ? ZVStringGetCString(g_engine.command_name) : "";
    // A parse failure is reported on the error stream with its line and column, and the result is
    // false. The script text stays set on the stack in either case.
    if (!ParseScript(false, true))
    {
        uint32_t t_line = 0, t_column = 0;
        ZVStackGetParseErrorPosition(t_line, t_column);
        std::fprintf(stderr, "%s: Script parsing error at line %u, column %u\n", t_file, t_line, t_column);
        return false;
    }
    // A script that parses but defines no handler is refused as well, since there would be nothing
    // to run.
    if (GetHandlerList() == nullptr || ZVStackHandlerListIsEmpty(GetHandlerList()))
    {
        std::fprintf(stderr, "%s: Script has no handlers\n", t_file);
        return false;
    }
    return true;
}

void ZVStack::SetIdleCallback(ZVStackIdleCallback p_callback)
{
    m_idle_callback = p_callback;
    // The flag and the delayed message belong together: the first marks the stack as handling
    // idle, the second starts the idle messages after the engine's idle rate. Without a screen
    // nothing is scheduled.
    m_handler_flags |= kZVHandlerFlagIdle;
    if (g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(this, ZVNAME("idle"), g_engine.idle_rate);
}

// ---- After load.

void ZVStack::ResolveAfterLoad(bool p_force)
{
    // Marks a stack that has substacks as resolved by opening it at the base class level only,
    // without a window. p_force does the same for a stack that has none. The flag makes a second
    // call do nothing.
    if (m_substacks == nullptr && !p_force)
        return;
    if (GetFlag2(kZVStackFlag2SubstacksResolved))
        return;
    ChangeFlag2(kZVStackFlag2SubstacksResolved, true);
    ZVObject::Open();
    // The base class open is taken out of the count again, so that a merely resolved stack does
    // not look open: 0 goes to 1 and back to 0.
    m_open_count -= 1;
}

void ZVStack::UnresolveAfterLoad(bool p_force)
{
    if (!GetFlag2(kZVStackFlag2SubstacksResolved))
        return;
    // While substacks remain the stack stays resolved, unless the caller forces the change, as the
    // destructor does.
    if (m_substacks != nullptr && !p_force)
        return;
    ChangeFlag2(kZVStackFlag2SubstacksResolved, false);
    // The mirror image of ResolveAfterLoad: the count is raised first, so that the base class
    // close has something to take away. From 0 it goes to 1 and back to 0; without this step the
    // count would drop below zero.
    m_open_count += 1;
    ZVObject::Close();
}

void ZVStack::DestroyIfUnused()
{
    // Climbs from a substack to its main stack, because only a whole family can be destroyed. A
    // transient stack met on the way ends the call with nothing done.
    ZVStack *t_stack = this;
    for (;;)
    {
        if (g_dispatcher != nullptr && g_dispatcher->IsTransientStack(t_stack))
            return;
        if (t_stack->IsMainStack())
            break;
        t_stack = static_cast<ZVStack *>(t_stack->GetOwner());
    }
    // The main stack must be closed, must not be the home stack and must carry the destroy flag.
    // After that a single open substack is enough to keep the family in memory.
    if (t_stack->IsOpen() || t_stack->IsHomeStack() || !t_stack->GetFlag(kZVStackFlagDestroyStack))
        return;
    if (t_stack->m_substacks != nullptr)
    {
        ZVStack *t_substack = t_stack->m_substacks;
        do
        {
            if (t_substack->IsOpen())
                return;
            t_substack = static_cast<ZVStack *>(t_substack->Next());
        } while (t_substack != t_stack->m_substacks);
    }
    // The stack is queued and not deleted on the spot, because it can be this very object or the
    // owner of it, and the caller is still inside one of its methods.
    if (g_dispatcher != nullptr)
        g_dispatcher->QueueStackToDestroy(t_stack);
}

// ---- Simple fields.

void ZVStack::SetLabel(ZVStringRef p_label)
{
    // The new value is retained before the old one is released, so passing the label that is
    // already set does not free it in between. The setters below keep the same order. An empty
    // label is stored as null.
    ZVStringRef t_old = m_label;
    m_label = p_label != nullptr && !ZVStringIsEmpty(p_label) ? ZVValueRetain(p_label) : nullptr;
    ZVValueRelease(t_old);
}

void ZVStack::SetSizeLimits(uint16_t p_min_width, uint16_t p_min_height, uint16_t p_max_width,
                            uint16_t p_max_height)
{
    // The limits are only stored; m_rect is not brought within them here.
    m_min_width = p_min_width;
    m_min_height = p_min_height;
    m_max_width = p_max_width;
    m_max_height = p_max_height;
}

bool ZVStack::SetDecorations(bool p_explicit, uint16_t p_decorations)
{
    // The result tells whether the flag or the value really changed, so that a caller can skip the
    // work for a setting that stays the same.
    bool t_changed = ChangeFlag(kZVStackFlagDecorations, p_explicit);
    if (m_decorations != p_decorations)
    {
        m_decorations = p_decorations;
        t_changed = true;
    }
    return t_changed;
}

void ZVStack::SetExternals(ZVStringRef p_externals)
{
    ZVStringRef t_old = m_externals;
    m_externals = p_externals != nullptr ? ZVValueRetain(p_externals) : nullptr;
    ZVValueRelease(t_old);
    // A new string deserves a new attempt at loading. Handlers loaded from the old string stay in
    // use until UnloadExternals, because LoadExternals does nothing while there are any.
    m_externals_attempted = false;
}

void ZVStack::SetFileName(ZVStringRef p_file_name)
{
    ZVStringRef t_old = m_file_name;
    m_file_name = p_file_name != nullptr ? ZVValueRetain(p_file_name) : nullptr;
    ZVValueRelease(t_old);
}

void ZVStack::SetDocumentFilename(ZVStringRef p_path)
{
    ZVStringRef t_old = m_document_filename;
    m_document_filename = p_path != nullptr ? ZVValueRetain(p_path) : nullptr;
    ZVValueRelease(t_old);
}

void ZVStack::SetMenubarName(ZVNameRef p_name)
{
    ZVNameRef t_old = m_menubar;
    m_menubar = p_name != nullptr ? ZVValueRetain(p_name) : nullptr;
    ZVValueRelease(t_old);
}

// ---- Factories.

// Every stack the engine makes is a password stack, made by the security module's factories.
ZVStack *ZVStackCreate()
{
    ZVStack *t_stack = nullptr;
    return ZVStackSecurityCreateStack(t_stack) ? t_stack : nullptr;
}

ZVStack *ZVStackClone(const ZVStack &p_source)
{
    // The copy comes back without a place in the dispatcher's list. The caller has to add it and
    // set its owner, as NewStack does, and must be ready for null.
    ZVStack *t_copy = nullptr;
    return ZVStackSecurityCloneStack(&p_source, t_copy) ? t_copy : nullptr;
}

// ---- The free forms that parts seeing stacks as ZVObject call. Each answers as neutrally as the old
// stand-in did when the object is not a stack.

uint32_t ZVStackNewObjectId(ZVObject *p_stack)
{
    // The id 0 stands for no id and is what a caller gets for null or for an object that is not a
    // stack.
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->NewObjectId() : 0;
}

bool ZVStackGetShowInvisibles(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // Without a stack the engine-wide setting applies, the same one a stack follows when it has no
    // setting of its own.
    return t_stack != nullptr ? t_stack->GetEffectiveShowInvisibles() : g_engine.show_invisibles;
}

bool ZVStackGetHCAddressing(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr && t_stack->GetHCAddressing();
}

ZVStringRef ZVStackGetFileName(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->GetFileName() : nullptr;
}

bool ZVStackIsMainStack(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        return t_stack->IsMainStack();
    // Any other object: one owned by a stack is a substack.
    ZVObject *t_owner = p_stack != nullptr ? p_stack->GetOwner() : nullptr;
    // Null has no owner and therefore counts as a main stack.
    return t_owner == nullptr || t_owner->GetType() != kZVChunkTypeStack;
}

bool ZVStackIsEditingGroup(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr && t_stack->IsEditingGroup();
}

bool ZVStackIsUnlocked(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // Something that is not a stack counts as unlocked, so this is the one yes-or-no form near
    // here whose fallback for null is true without looking further.
    return t_stack == nullptr || t_stack->IsUnlocked();
}

void ZVStackSecureScript(ZVObject *p_stack, ZVObject *p_object)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->SecureScript(p_object);
}

void ZVStackUnsecureScript(ZVObject *p_stack, ZVObject *p_object)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->UnsecureScript(p_object);
}

void ZVStackRemoveControl(ZVObject *p_stack, ZVObject *p_control)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->RemoveControl(p_control);
}

void ZVStackDirtyRect(ZVObject *p_stack, const ZVRectangle &p_rect)
{
    // Without a stack to tell which window the rectangle belongs to, the whole screen is marked.
    // That redraws more than needed but loses no update; ZVStackDirtyAll does the same.
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->DirtyRect(p_rect);
    else
        ZVRedrawMarkScreenDirty();
}

void ZVStackDirtyAll(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->DirtyAll();
    else
        ZVRedrawMarkScreenDirty();
}

void ZVStackApplyPendingUpdates(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->UpdateStep();
}

bool ZVStackTakePendingReshape(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // Reads and clears the pending state in one step, so a reshape is reported once: the first
    // call after it gives true, the next one false.
    return t_stack != nullptr && t_stack->ChangeState(kZVStackStateReshapePending, false);
}

void ZVStackUpdateRectFromWindow(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->UpdateRectFromWindow();
}

void ZVStackReopenInMode(ZVObject *p_stack)
{
    // Opens the stack again with its present rectangle, window position and alignment, so that it
    // comes back where it was.
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->OpenInMode(t_stack->GetRect(), kZVWindowModeOwn, nullptr, t_stack->GetWindowPosition(),
                            t_stack->GetWindowAlignment());
}

uint32_t ZVStackGetCurrentTool(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->GetCurrentTool(nullptr) : g_engine.tool;
}

void ZVStackResetCursor(ZVObject *p_stack, bool p_force)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->ResetCursor(p_force);
}

void ZVStackUpdateMenuBar(ZVObject *p_stack)
{
    // Three cases: a stack updates the menu bar itself, null installs the default one unless the
    // menus are locked, and an object that is not a stack changes nothing.
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->UpdateMenuBar();
    else if (p_stack == nullptr && !g_engine.lock_menus)
    {
        // No stack in front: none names the menu bar, and the default one stands in.
        ZVMenubarSetCurrent(nullptr, nullptr);
        ZVMenubarUpdate();
    }
}

ZVStackIdCache **ZVStackGetIdCacheSlot(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // Gives the address of the stack's cache pointer, so that the id cache code can create,
    // replace or clear the cache through it. The result is null when the object is not a stack.
    return t_stack != nullptr ? t_stack->GetIdCacheSlot() : nullptr;
}

uint32_t ZVStackGetMode(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    // p_stack must not be null here, because an object that is not a stack is asked whether it is
    // open. Such an object is reported as top-level or closed and as nothing else.
    if (t_stack == nullptr)
        return p_stack->IsOpen() ? kZVStackModeTopLevel : kZVStackModeClosed;
    return t_stack->GetMode();
}

void *ZVStackGetWindow(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->GetWindow() : nullptr;
}

void *ZVStackGetParentWindow(ZVObject *p_stack)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    return t_stack != nullptr ? t_stack->GetParentWindow() : nullptr;
}

void ZVStackEnableWindow(ZVObject *p_stack, bool p_enabled)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->EnableWindow(p_enabled);
}

void ZVStackReopen(ZVObject *p_stack)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->Reopen();
}

void ZVStackOpenInMode(ZVObject *p_stack, uint32_t p_mode)
{
    // The current rectangle is kept, while position and alignment are passed as 0, unlike in
    // ZVStackReopenInMode, which hands on the stack's own values.
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->OpenInMode(t_stack->GetRect(), p_mode, nullptr, 0, 0);
}

void ZVStackSetScaleFactor(ZVObject *p_stack, float p_scale)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->SetScaleFactor(p_scale);
}

void ZVStackConfigureView(ZVObject *p_stack, bool p_user)
{
    if (ZVStack *t_stack = ZVStackFromObject(p_stack))
        t_stack->ConfigureView(p_user);
}
