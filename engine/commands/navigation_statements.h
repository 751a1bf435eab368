// go, push and pop: moving between cards and stacks.
//
// "go" parses a description of its destination (stack parts, a background part and a card part, each by
// ordinal, id, name or number, or a recent-card word), a window mode and a window, and resolves it against
// the open stacks when run; "open" with a stack reference uses the same node.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;
class ZVChunk;
class ZVObject;
class ZVExecContext;

// Kinds of a go part besides the ordinals (9 to 25) and the recent-card words (token table 11).
enum : uint32_t
{
    kZVGoPartById = 27,
    kZVGoPartByExpression = 28,
};

// Recent-card words: "start" 1, "back" 2, "forth" 3, "finish" 4, "home" 5, "help" 7, "recent" 9.
enum ZVGoRecentWord : uint32_t
{
    kZVGoRecentNone = 0,
    kZVGoRecentStart = 1,
    kZVGoRecentBack = 2,
    kZVGoRecentForth = 3,
    kZVGoRecentFinish = 4,
    kZVGoRecentHome = 5,
    kZVGoRecentHelp = 7,
    kZVGoRecentRecent = 9,
};

// One part of a go destination. A recent-card word is held with kind 0 and the word in recent.
struct ZVGoPart
{
    ZVGoPart() = default;
    ~ZVGoPart();
    ZVGoPart(const ZVGoPart &) = delete;
    ZVGoPart &operator=(const ZVGoPart &) = delete;

    uint32_t kind = 0;
    uint32_t recent = kZVGoRecentNone;
    // 41 stack, 45 background, 46 card.
    uint32_t type = 0;
    ZVExpression *expression = nullptr;
    ZVGoPart *next = nullptr;
};

class ZVGo : public ZVStatement
{
  public:
    ZVGo() = default;
    ~ZVGo() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

    // For open, which parses its own words and then hands a stack part over.
    void SetStackExpression(ZVExpression *p_expression);
    void SetMode(uint32_t p_mode) { m_mode = p_mode; }

  private:
    ZVParseStatus AddPart(ZVGoPart *p_part);
    bool FindStack(ZVExecContext &x_context, ZVObject *&r_stack, bool &r_home);
    bool FindCard(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *&r_card, ZVObject *&x_card_stack,
                  double &r_count, bool &r_recent);

    // Most recent first.
    ZVGoPart *m_stack = nullptr;
    ZVGoPart *m_background = nullptr;
    ZVGoPart *m_card = nullptr;
    ZVExpression *m_window = nullptr;
    ZVChunk *m_widget = nullptr;
    uint32_t m_widget_direction = 0;
    uint32_t m_visibility = 0;
    uint32_t m_mode = 0;
    bool m_marked = false;
    bool m_this_window = false;
};

class ZVPush : public ZVStatement
{
  public:
    ZVPush() = default;
    ~ZVPush() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_card = nullptr;
    bool m_recent = false;
};

class ZVPop : public ZVStatement
{
  public:
    ZVPop() = default;
    ~ZVPop() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_preposition = 0;
    ZVChunk *m_destination = nullptr;
};

// The stack a go text names: the content of a stack file builds a stack; otherwise (unless only a stack
// is asked for, p_type 41) the name of an open or findable stack, or a chunk text that resolves to a stack
// or a card (whose card then becomes r_card). Null when none; the result explains some misses.
ZVObject *ZVGoFindStack(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_type, ZVObject *&r_card);
