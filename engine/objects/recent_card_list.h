// The recent cards: the cards visited, so that scripts can go back and forth among them. Entries form a
// ring in which new ones are inserted in front of the current entry, so that from the current entry the
// ring runs towards older visits ("next") and, going the other way, towards newer ones. The same class
// serves as the stack of pushed cards.
//
// Entries hold handles: a deleted card leaves a dead entry, dropped at the next trim, removal or listing.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/objects/list_node.h"
#include "engine/objects/object_handle.h"
#include "foundation/value.h"

class ZVObject;
class ZVExecContext;

// The recent cards keep at most this many entries (one more right after an add, until the next trim).
constexpr uint16_t kZVRecentCardsMaximum = 32;

// The mode value with which recent-card navigation opens a stack: its current mode.
constexpr uint32_t kZVStackOpenInCurrentMode = 16;

class ZVRecentCardList
{
  public:
    ZVRecentCardList() = default;
    ~ZVRecentCardList();
    ZVRecentCardList(const ZVRecentCardList &) = delete;
    ZVRecentCardList &operator=(const ZVRecentCardList &) = delete;

    // Records a visit; nothing while lockRecent is set or when the current entry already holds the card.
    // False when memory runs out.
    bool AddCard(ZVObject *p_card);
    // Removes every entry of the card (null: none) and every dead one.
    void RemoveCard(ZVObject *p_card);
    // Removes every entry of a card of the stack, and every dead one.
    void RemoveStack(ZVObject *p_stack);
    // Drops the dead entries, then the oldest ones until at most 32 are left.
    void Trim();
    // One line per entry from the current one, only cards of the stack when one is given: short names for
    // form 218, else long ids.
    bool GetList(ZVExecContext &x_context, ZVObject *p_stack, uint32_t p_form, ZVStringRef &r_list);
    // Moves n entries towards newer visits (n > 0) or older ones (n <= 0) and goes to that card.
    void GoRelative(int32_t p_n);
    // The card n entries away, without moving; null when there is none.
    ZVObject *GetRelative(int32_t p_n) const;
    // Goes to the oldest recorded card (true) or the newest (false).
    void GoEnd(bool p_to_first);
    // Pushed cards: an entry in front without trimming or checks; and the current entry taken off (an
    // empty list gives the home stack's current card). False when memory runs out.
    bool Push(ZVObject *p_card);
    ZVObjectHandle Pop();
    void Clear();

    uint16_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_current == nullptr; }
    // The card of the current entry, and of the first recorded; null when none or gone.
    ZVObject *GetCurrentCard() const;
    ZVObject *GetFirstCard() const;

  private:
    class Entry;

    Entry *Step(Entry *p_from, int32_t p_n) const;
    void RemoveEntry(Entry *p_entry);
    bool InsertCard(ZVObject *p_card);
    void GoToCurrent();

    Entry *m_current = nullptr;
    Entry *m_first = nullptr;
    uint16_t m_count = 0;
};

// The recentCards and the pushed cards.
extern ZVRecentCardList g_recent_cards;
extern ZVRecentCardList g_pushed_cards;
