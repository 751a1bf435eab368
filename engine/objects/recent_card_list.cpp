// The recent cards and the pushed cards.
#include "engine/objects/recent_card_list.h"

#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/object_properties.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"
#include "foundation/error.h"
#include "foundation/string_edit.h"

ZVRecentCardList g_recent_cards;
ZVRecentCardList g_pushed_cards;

class ZVRecentCardList::Entry : public ZVListNode
{
  public:
    explicit Entry(ZVObject *p_card) : card(p_card) {}
    Entry *NextEntry() const { return static_cast<Entry *>(Next()); }
    Entry *PrevEntry() const { return static_cast<Entry *>(Prev()); }

    ZVObjectHandle card;
};

ZVRecentCardList::~ZVRecentCardList()
{
    Clear();
}

void ZVRecentCardList::Clear()
{
    while (m_current != nullptr)
        RemoveEntry(m_current);
}

ZVObject *ZVRecentCardList::GetCurrentCard() const
{
    return m_current != nullptr ? m_current->card.Get() : nullptr;
}

ZVObject *ZVRecentCardList::GetFirstCard() const
{
    return m_first != nullptr ? m_first->card.Get() : nullptr;
}

ZVRecentCardList::Entry *ZVRecentCardList::Step(Entry *p_from, int32_t p_n) const
{
    Entry *t_entry = p_from;
    if (p_n <= 0)
        for (int64_t i = p_n; i < 0; i++)
            t_entry = t_entry->NextEntry();
    else
        for (int32_t i = 0; i < p_n; i++)
            t_entry = t_entry->PrevEntry();
    return t_entry;
}

void ZVRecentCardList::RemoveEntry(Entry *p_entry)
{
    // The first entry is the oldest; the one recorded right after it takes its place. (Its ring successor
    // would be the newest entry, by the wrap.)
    if (p_entry == m_first)
        m_first = p_entry->IsAlone() ? nullptr : p_entry->PrevEntry();
    p_entry->RemoveFrom(m_current);
    delete p_entry;
    m_count -= 1;
}

bool ZVRecentCardList::InsertCard(ZVObject *p_card)
{
    Entry *t_entry = new (std::nothrow) Entry(p_card);
    if (t_entry == nullptr)
        return ZVErrorThrowOutOfMemory();
    if (m_current == nullptr)
        m_first = t_entry;
    t_entry->InsertAtFront(m_current);
    m_count += 1;
    return true;
}

void ZVRecentCardList::RemoveCard(ZVObject *p_card)
{
    // Each entry once, following the links: removals move the head but not the walk.
    uint32_t t_remaining = m_count;
    Entry *t_entry = m_current;
    while (t_remaining-- > 0 && t_entry != nullptr)
    {
        Entry *t_next = t_entry->NextEntry();
        if (!t_entry->card.IsValid() || t_entry->card == p_card)
            RemoveEntry(t_entry);
        t_entry = m_current != nullptr ? t_next : nullptr;
    }
}

void ZVRecentCardList::RemoveStack(ZVObject *p_stack)
{
    uint32_t t_remaining = m_count;
    Entry *t_entry = m_current;
    while (t_remaining-- > 0 && t_entry != nullptr)
    {
        Entry *t_next = t_entry->NextEntry();
        ZVObject *t_card = t_entry->card.Get();
        if (t_card == nullptr || t_card->GetStack() == p_stack)
            RemoveEntry(t_entry);
        t_entry = m_current != nullptr ? t_next : nullptr;
    }
}

void ZVRecentCardList::Trim()
{
    RemoveCard(nullptr);
    while (m_count > kZVRecentCardsMaximum)
        RemoveEntry(m_current->PrevEntry());
}

bool ZVRecentCardList::GetList(ZVExecContext &, ZVObject *p_stack, uint32_t p_form, ZVStringRef &r_list)
{
    Trim();
    ZVAutoRelease<ZVStringRef> t_list;
    if (!ZVStringCreateMutable(0, t_list.Out()))
        return false;
    uint32_t t_form = p_form == kZVObjectNameFormShortName ? kZVObjectNameFormShortName : kZVObjectNameFormLongId;
    if (m_current != nullptr)
    {
        bool t_first = true;
        Entry *t_entry = m_current;
        do
        {
            ZVObject *t_card = t_entry->card.Get();
            if (t_card != nullptr && (p_stack == nullptr || t_card->GetStack() == p_stack))
            {
                ZVAutoRelease<ZVStringRef> t_name;
                if (!t_card->GetNames(t_form, t_name.Out()))
                    return false;
                if (!t_first && !ZVStringAppendChar(t_list.Get(), '\n'))
                    return false;
                if (!ZVStringAppend(t_list.Get(), t_name.Get()))
                    return false;
                t_first = false;
            }
            t_entry = t_entry->NextEntry();
        } while (t_entry != m_current);
    }
    return ZVStringCopyAndRelease(t_list.Take(), r_list);
}

bool ZVRecentCardList::AddCard(ZVObject *p_card)
{
    Trim();
    if (m_current != nullptr && m_current->card == p_card)
        return true;
    if (g_engine.lock_recent)
        return true;
    return InsertCard(p_card);
}

void ZVRecentCardList::GoToCurrent()
{
    ZVObjectHandle t_card(m_current->card);
    if (!t_card.IsValid())
        return;
    ZVObjectHandle t_stack = t_card.Get()->GetStack();
    if (!t_stack.IsValid())
        return;
    ZVObject *t_default = ZVEngineGetDefaultStack();
    if (t_default != nullptr && !(t_stack == t_default) && g_zv_stack_services->closes_on_forward(t_default))
        t_default->Close();
    // Closing ran scripts; the card and its stack are asked for again.
    if (!t_card.IsValid() || !t_stack.IsValid())
        return;
    g_zv_stack_object_services->stack_set_card(t_stack.Get(), t_card.Get(), 0);
    if (!t_stack.IsValid())
        return;
    g_zv_stack_object_services->stack_open_in_mode(t_stack.Get(), kZVStackOpenInCurrentMode);
    if (t_stack.IsValid())
        ZVEngineSetDefaultStack(t_stack.Get());
}

void ZVRecentCardList::GoRelative(int32_t p_n)
{
    // Dead entries would count as steps and lead nowhere.
    RemoveCard(nullptr);
    if (m_current == nullptr)
        return;
    m_current = Step(m_current, p_n);
    GoToCurrent();
}

ZVObject *ZVRecentCardList::GetRelative(int32_t p_n) const
{
    if (m_current == nullptr)
        return nullptr;
    return Step(m_current, p_n)->card.Get();
}

void ZVRecentCardList::GoEnd(bool p_to_first)
{
    RemoveCard(nullptr);
    if (m_first == nullptr)
        return;
    m_current = p_to_first ? m_first : m_first->NextEntry();
    GoToCurrent();
}

bool ZVRecentCardList::Push(ZVObject *p_card)
{
    return InsertCard(p_card);
}

ZVObjectHandle ZVRecentCardList::Pop()
{
    if (m_current == nullptr)
    {
        ZVObject *t_home = g_zv_stack_object_services->dispatcher_get_home_stack();
        return ZVObjectHandle(t_home != nullptr ? g_zv_stack_object_services->stack_get_current_card(t_home) : nullptr);
    }
    ZVObjectHandle t_card(m_current->card);
    RemoveEntry(m_current);
    return t_card;
}
