/*
 * Parses and runs go, push and pop. A go becomes lists of parts for card, background and stack,
 * plus window, mode and visibility options; running it resolves the stack first, narrows it by
 * background, finds the card and passes it to one of the interface functions. Push and pop keep at
 * most one chunk and call their own interface functions. Parsing reads ahead on copies of the
 * script point and assigns a copy back once its words are accepted. Several misses are reported
 * through the result, which the lookups here write only while it is empty.
 */
#include "engine/commands/navigation_statements.h"

#include <cstdio>
#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_navigation.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object_properties.h"
#include "engine/script/variable.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/string.h"

namespace
{

// Parse errors of go, push and pop.
constexpr uint16_t kZVParseErrorGoObject = 150;
constexpr uint16_t kZVParseErrorGoExpression = 151;
constexpr uint16_t kZVParseErrorGoOrder = 152;
constexpr uint16_t kZVParseErrorGoWord = 153;
constexpr uint16_t kZVParseErrorGoPreposition = 156;
constexpr uint16_t kZVParseErrorGoWindow = 157;
constexpr uint16_t kZVParseErrorGoUnexpected = 159;
constexpr uint16_t kZVParseErrorGoPending = 160;
constexpr uint16_t kZVParseErrorGoMode = 161;
constexpr uint16_t kZVParseErrorGoWidget = 567;
constexpr uint16_t kZVParseErrorPopDestination = 279;
constexpr uint16_t kZVParseErrorPopPreposition = 280;
constexpr uint16_t kZVParseErrorPopObject = 281;
constexpr uint16_t kZVParseErrorPushCard = 299;

// Execution errors.
constexpr uint32_t kZVExecErrorGoStack = 228;
constexpr uint32_t kZVExecErrorGoBackground = 226;
constexpr uint32_t kZVExecErrorGoCard = 227;
constexpr uint32_t kZVExecErrorGoWindowName = 229;
constexpr uint32_t kZVExecErrorGoNothing = 231;
constexpr uint32_t kZVExecErrorGoNotWidget = 879;
constexpr uint32_t kZVExecErrorPopStore = 397;
constexpr uint32_t kZVExecErrorPushNoCard = 464;
constexpr uint32_t kZVExecErrorPushNotCard = 463;

// Compared with the id of a preposition's row in the factor table, so this and the next constant
// must match that table.
constexpr uint32_t kZVPrepositionAs = 2;
constexpr uint32_t kZVPrepositionWithout = 12;

// Relies on the ordinal ids being contiguous. A part's kind holds either an ordinal or one of the
// kZVGoPartBy values, and FindCard tests for ordinals first, so those values must stay outside
// this range.
bool IsOrdinal(uint32_t p_id)
{
    return p_id >= kZVChunkTypeRecent && p_id <= kZVChunkTypeAny;
}

// The object types a part may have; AddPart keeps a separate list for each of them.
bool IsGoObject(uint32_t p_id)
{
    return p_id == kZVChunkTypeStack || p_id == kZVChunkTypeBackground || p_id == kZVChunkTypeCard;
}

// The row of an identifier in the factor table, or null.
const ZVTokenEntry *FactorRow(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    const ZVTokenEntry *t_row = nullptr;
    if (p_type != kZVTokenTypeIdentifier || x_point.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal)
        return nullptr;
    return t_row;
}

// Same lookup as FactorRow, but in the table of go's own destination words, such as back and home.
// Parse tries this one first.
const ZVTokenEntry *GoWordRow(ZVScriptPoint &x_point, ZVTokenType p_type)
{
    const ZVTokenEntry *t_row = nullptr;
    if (p_type != kZVTokenTypeIdentifier ||
        x_point.Lookup(kZVTokenTableGoDestinations, t_row) != kZVParseStatusNormal)
        return nullptr;
    return t_row;
}

// The window mode words of "as".
uint32_t ModeOfWord(ZVScriptPoint &x_point)
{
    // Parse also takes a number after "as", on the same scale: "as palette" and "as 4" both give
    // mode 4.
    static const struct
    {
        const char *word;
        uint32_t mode;
    } kModes[] = {{"drawer", 13}, {"modal", 5},    {"modeless", 3}, {"option", 9}, {"palette", 4},
                  {"popup", 8},   {"pulldown", 7}, {"sheet", 6},    {"toplevel", 1}};
    for (const auto &t_row : kModes)
        if (x_point.TokenIs(t_row.word))
            return t_row.mode;
    // Zero can mean "no such word" because no row above uses it as a mode.
    return 0;
}

// Frees a whole list in a loop, since deleting a part does not delete its successor. The next
// pointer is read before the part goes away.
void DeleteParts(ZVGoPart *p_part)
{
    while (p_part != nullptr)
    {
        ZVGoPart *t_next = p_part->next;
        p_part->next = nullptr;
        delete p_part;
        p_part = t_next;
    }
}

// No variable, no value, the null value and an empty string all count as empty. A value of another
// type, such as a number, counts as filled and keeps later messages from replacing it.
bool ResultIsEmpty()
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_value = t_result != nullptr ? t_result->GetValueRef() : nullptr;
    return t_value == nullptr || t_value == kZVNull ||
           (ZVValueGetTypeCode(t_value) == kZVValueTypeCodeString && ZVStringIsEmpty((ZVStringRef)t_value));
}

// Evaluates a part's expression as text (retained by the caller).
bool EvalPartText(ZVExecContext &x_context, ZVGoPart *p_part, uint32_t p_error, ZVStringRef &r_text)
{
    return x_context.EvalExprAsString(p_part->expression, p_error, r_text);
}

} // namespace

// Frees the expression only. The part after this one belongs to the list and is left to
// DeleteParts.
ZVGoPart::~ZVGoPart()
{
    delete expression;
}

ZVGo::~ZVGo()
{
    DeleteParts(m_stack);
    DeleteParts(m_background);
    DeleteParts(m_card);
    delete m_window;
    delete m_widget;
}

// Takes ownership of the expression and puts it in front of the stack parts already there. Unlike
// AddPart it checks no order; Parse calls it only when nothing has been set.
void ZVGo::SetStackExpression(ZVExpression *p_expression)
{
    ZVGoPart *t_part = new (std::nothrow) ZVGoPart();
    if (t_part == nullptr)
    {
        // The caller has given the expression away and gets no status back, so it must be freed
        // here.
        delete p_expression;
        return;
    }
    t_part->kind = kZVGoPartByExpression;
    t_part->type = kZVChunkTypeStack;
    t_part->expression = p_expression;
    t_part->next = m_stack;
    m_stack = t_part;
}

// Parts arrive in the order card, background, stack; stack parts may repeat (a substack of a stack).
ZVParseStatus ZVGo::AddPart(ZVGoPart *p_part)
{
    // The outermost part so far sets the limit for the next one, so the lists are tested from
    // stack inward to card. Zero means that this is the first part.
    uint32_t t_last = 0;
    if (m_stack != nullptr)
        t_last = kZVChunkTypeStack;
    else if (m_background != nullptr)
        t_last = kZVChunkTypeBackground;
    else if (m_card != nullptr)
        t_last = kZVChunkTypeCard;
    // Compares type ids as numbers, which relies on stack being below background and background
    // below card. After "card 2 of stack A" a further stack is accepted, while a background or a
    // second card is refused.
    bool t_bad_order = t_last != 0 && (p_part->type > t_last || (p_part->type == t_last && t_last != kZVChunkTypeStack));
    if (t_bad_order)
    {
        // The part is consumed on failure too, so a caller must not touch or delete it after an
        // error.
        delete p_part;
        return kZVParseStatusError;
    }
    ZVGoPart **t_slot = p_part->type == kZVChunkTypeStack        ? &m_stack
                        : p_part->type == kZVChunkTypeBackground ? &m_background
                                                                 : &m_card;
    // New parts go to the head. "stack A of stack B" adds A, then B, and leaves B first with A
    // behind it, which is the outermost-first order that FindStack walks.
    p_part->next = *t_slot;
    *t_slot = p_part;
    return kZVParseStatusNormal;
}

ZVParseStatus ZVGo::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;

    {
        // Looks at the first word on a copy. If it is neither visibility word, x_point has not
        // moved and the main loop reads the same token again.
        ZVScriptPoint t_try(x_point);
        if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier)
        {
            if (t_try.TokenIs("invisible"))
            {
                m_visibility = kZVGoVisibilityInvisible;
                x_point.Assign(t_try);
            }
            else if (t_try.TokenIs("visible"))
            {
                m_visibility = kZVGoVisibilityVisible;
                x_point.Assign(t_try);
            }
        }
    }

    // Holds an ordinal that still waits for its object word; zero when none is waiting.
    uint32_t t_pending = 0;
    // Set after "of" and after an ordinal. While it is set, a word that cannot continue the
    // destination is put back and ends the command, where it would otherwise be an error or start
    // a card name.
    bool t_object_expected = false;
    // True while no destination has begun. A waiting ordinal counts as a beginning, so a name or
    // literal right after it is not taken for a new destination.
    auto t_nothing_set = [&]() {
        return m_stack == nullptr && m_background == nullptr && m_card == nullptr && t_pending == 0;
    };
    // The error is placed at the current position of x_point, so code that worked on a copy
    // assigns it back first when the error belongs further along.
    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    };
    // A card named by an expression that starts at the current point.
    auto t_card_name = [&]() -> ZVParseStatus {
        ZVExpression *t_expression = nullptr;
        if (ZVScriptPointParseExpression(x_point, false, false, t_expression) != kZVParseStatusNormal)
        {
            // A failed parse may still have set the pointer, and no part owns it yet.
            delete t_expression;
            return t_fail(kZVParseErrorGoExpression);
        }
        ZVGoPart *t_part = new (std::nothrow) ZVGoPart();
        if (t_part == nullptr)
        {
            delete t_expression;
            return kZVParseStatusError;
        }
        t_part->kind = kZVGoPartByExpression;
        t_part->type = kZVChunkTypeCard;
        t_part->expression = t_expression;
        // AddPart has already deleted the part if it fails, so only the error is added here.
        if (AddPart(t_part) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorGoOrder);
        return kZVParseStatusNormal;
    };

    for (;;)
    {
        ZVParseStatus t_status = x_point.Next(t_type);
        // An empty destination is no parse error: a bare "go" parses and then throws
        // kZVExecErrorGoNothing when it runs.
        if (t_status == kZVParseStatusEndOfLine || t_status == kZVParseStatusEndOfScript)
            break;
        if (t_status != kZVParseStatusNormal)
            return kZVParseStatusError;
        // The rest of an if line.
        if (t_type == kZVTokenTypeIdentifier && x_point.TokenIs("else"))
        {
            // Put back so that the enclosing if statement can read it.
            x_point.Backup();
            break;
        }

        if (t_type != kZVTokenTypeIdentifier)
        {
            // A literal is only accepted as the first thing. After a card or an ordinal it has no
            // role.
            if (!t_nothing_set())
                return t_fail(kZVParseErrorGoUnexpected);
            // A literal or expression first: the name of a stack.
            x_point.Backup();
            ZVExpression *t_expression = nullptr;
            if (ZVScriptPointParseExpression(x_point, false, false, t_expression) != kZVParseStatusNormal)
            {
                delete t_expression;
                return t_fail(kZVParseErrorGoExpression);
            }
            SetStackExpression(t_expression);
            continue;
        }

        // Two cases skip this block. After an ordinal the word is read as an object, and the id
        // kZVGoRecentRecent falls through to the factor lookup, where recent is treated as an
        // ordinal.
        if (const ZVTokenEntry *t_go = GoWordRow(x_point, t_type);
            t_go != nullptr && t_go->id != kZVGoRecentRecent && t_pending == 0)
        {
            ZVGoPart *t_part = new (std::nothrow) ZVGoPart();
            if (t_part == nullptr)
                return kZVParseStatusError;
            // Marks the part as a special word. Exec chooses the navigation function from this
            // field, so kind and expression are not needed to find a card.
            t_part->recent = t_go->id;
            switch (t_go->id)
            {
            case kZVGoRecentStart:
            case kZVGoRecentFinish:
            {
                t_part->type = kZVChunkTypeCard;
                if (AddPart(t_part) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoOrder);
                // An optional "card" after the word is swallowed. Any other word stays unread,
                // because only the copy has moved past it.
                ZVScriptPoint t_try(x_point);
                if (t_try.Next(t_type) == kZVParseStatusNormal && t_try.TokenIs("card"))
                    x_point.Assign(t_try);
                return kZVParseStatusNormal;
            }
            case kZVGoRecentBack:
            case kZVGoRecentForth:
            {
                // With "in" after it, back or forth addresses a widget and not the card history.
                // No part is needed then, so it is freed before the chunk is parsed.
                ZVScriptPoint t_try(x_point);
                if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
                    t_try.TokenIs("in"))
                {
                    delete t_part;
                    ZVExpression *t_chunk = ZVNewChunk(false);
                    if (t_chunk == nullptr || t_chunk->Parse(t_try, false) != kZVParseStatusNormal)
                    {
                        delete t_chunk;
                        // Moves to where the chunk failed so that the error is reported there.
                        x_point.Assign(t_try);
                        return t_fail(kZVParseErrorGoWidget);
                    }
                    x_point.Assign(t_try);
                    // Set without adding a part, so Exec has to test m_widget before it checks for
                    // an empty destination.
                    m_widget = static_cast<ZVChunk *>(t_chunk);
                    m_widget_direction = t_go->id;
                    return kZVParseStatusNormal;
                }
                t_part->type = kZVChunkTypeCard;
                if (AddPart(t_part) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoOrder);
                // An optional step count, tried: anything else is left for the end of the line.
                if (!ZVCommandAtLineEnd(x_point))
                {
                    // Parsed on a copy, so a failed count consumes nothing. "go back 3" stores 3
                    // as the card part's expression; without a count Exec's default of 1 stands.
                    ZVScriptPoint t_count_point(x_point);
                    ZVExpression *t_count = nullptr;
                    // The failed attempt may have added errors that must not surface. They are
                    // cleared only if the list was empty before, so that earlier errors are not
                    // lost.
                    bool t_errors_before = !g_parse_errors.IsEmpty();
                    if (ZVScriptPointParseExpression(t_count_point, false, false, t_count) == kZVParseStatusNormal)
                    {
                        x_point.Assign(t_count_point);
                        m_card->expression = t_count;
                    }
                    else
                    {
                        delete t_count;
                        if (!t_errors_before)
                            g_parse_errors.Clear();
                    }
                }
                return kZVParseStatusNormal;
            }
            case kZVGoRecentHome:
            case kZVGoRecentHelp:
                // Stored as a stack part, so it can follow a card: in "go card 2 of home" the card
                // part is already there and home becomes its stack.
                t_part->type = kZVChunkTypeStack;
                if (AddPart(t_part) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoOrder);
                return kZVParseStatusNormal;
            default:
                delete t_part;
                return t_fail(kZVParseErrorGoWord);
            }
        }

        const ZVTokenEntry *t_row = FactorRow(x_point, t_type);
        // Words without a factor row: "in" goes on to the window forms, a word after "of" or an
        // ordinal ends the command, and a first word starts an expression.
        if (t_row == nullptr)
        {
            if (x_point.TokenIs("in"))
            {
                // "in" is not a factor word: handled with the window forms below.
            }
            else if (t_object_expected)
            {
                x_point.Backup();
                break;
            }
            else if (t_nothing_set())
            {
                // An unknown first word, such as a variable, is put back and read as an expression
                // that names a card. A leading literal is stored as a stack instead.
                x_point.Backup();
                if (t_card_name() != kZVParseStatusNormal)
                    return kZVParseStatusError;
                continue;
            }
            else
                return t_fail(kZVParseErrorGoUnexpected);
        }

        // Only "in" gets this far without a row, so it is given the matching class and id 0. The
        // tests below can then use t_class and t_id without checking the row.
        uint32_t t_class = t_row != nullptr ? t_row->token_class : uint32_t(kZVTokenClassIn);
        uint32_t t_id = t_row != nullptr ? t_row->id : 0;

        if (t_class == kZVTokenClassThe || t_class == kZVTokenClassTo)
            continue;

        if (t_class == kZVTokenClassChunk && IsOrdinal(t_id))
        {
            // A second ordinal before the first has found its object would overwrite it, so it is
            // refused.
            if (t_pending != 0)
                return t_fail(kZVParseErrorGoUnexpected);
            t_pending = t_id;
            t_object_expected = true;
            continue;
        }

        if (t_class == kZVTokenClassChunk && IsGoObject(t_id))
        {
            ZVGoPart *t_part = new (std::nothrow) ZVGoPart();
            if (t_part == nullptr)
                return kZVParseStatusError;
            t_part->type = t_id;
            if (t_pending != 0)
            {
                // The ordinal becomes the part's kind and no expression is read: "next card" gives
                // a card part whose kind is next.
                t_part->kind = t_pending;
                t_pending = 0;
            }
            else
            {
                // "card id 1004" gives kind kZVGoPartById with 1004 as its expression, while "card
                // 3" gives kZVGoPartByExpression with 3.
                ZVScriptPoint t_try(x_point);
                if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
                    t_try.TokenIs("id"))
                {
                    x_point.Assign(t_try);
                    t_part->kind = kZVGoPartById;
                }
                else
                    t_part->kind = kZVGoPartByExpression;
                if (ZVScriptPointParseExpression(x_point, false, false, t_part->expression) != kZVParseStatusNormal)
                {
                    // The expression was parsed straight into the part, so deleting the part also
                    // frees anything left by the failed parse.
                    delete t_part;
                    return t_fail(kZVParseErrorGoExpression);
                }
            }
            if (AddPart(t_part) != kZVParseStatusNormal)
                return t_fail(kZVParseErrorGoOrder);
            t_object_expected = false;
            continue;
        }

        if (t_class == kZVTokenClassChunk &&
            (t_id == kZVChunkTypeUrl || (t_id >= kZVChunkTypeLine && t_id <= kZVChunkTypeByte)))
        {
            // A chunk of text or a URL names a card.
            if (!t_nothing_set())
                return t_fail(kZVParseErrorGoUnexpected);
            // Put back so that the expression parser sees the chunk from its first word.
            x_point.Backup();
            if (t_card_name() != kZVParseStatusNormal)
                return kZVParseStatusError;
            continue;
        }

        // The chunk words that go understands were taken above. What remains is the plural for
        // marked cards, or an error.
        if (t_class == kZVTokenClassChunk || t_class == kZVTokenClassPluralChunk)
        {
            if (t_class == kZVTokenClassPluralChunk && t_id == kZVChunkTypeMarkedCard)
            {
                // Records the restriction only. FindCard applies it to the stack while it looks up
                // the card.
                m_marked = true;
                continue;
            }
            return t_fail(kZVParseErrorGoObject);
        }

        if (t_class == kZVTokenClassOf)
        {
            t_object_expected = true;
            continue;
        }

        // "as" keeps the loop going, so more options may follow its mode. "without" and the other
        // prepositions end the command.
        if (t_class == kZVTokenClassPreposition)
        {
            // An ordinal with no part yet, as in "go next", may be followed by "as" but not by
            // another preposition.
            if (t_pending != 0 && t_object_expected && m_card == nullptr && m_stack == nullptr &&
                m_background == nullptr && t_id != kZVPrepositionAs)
                return t_fail(kZVParseErrorGoPreposition);
            if (t_id == kZVPrepositionAs)
            {
                if (x_point.Next(t_type) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoMode);
                uint32_t t_mode = t_type == kZVTokenTypeIdentifier ? ModeOfWord(x_point) : 0;
                if (t_mode == 0 && t_type == kZVTokenTypeNumber)
                {
                    double t_number = 0;
                    ZVStringRef t_text = x_point.GetTokenString();
                    // Accepts whole numbers from 1 to 15: 4 passes, while 0, 16 and 2.5 are
                    // refused. The range is tested before the cast, which keeps the conversion to
                    // an unsigned integer well defined.
                    if (ZVU_parse_real_string(t_text, false, t_number) && t_number >= 1 && t_number <= 15 &&
                        t_number == double(uint32_t(t_number)))
                        t_mode = uint32_t(t_number);
                }
                if (t_mode == 0)
                    return t_fail(kZVParseErrorGoMode);
                m_mode = t_mode;
                continue;
            }
            if (t_id == kZVPrepositionWithout)
            {
                // "dialog" is taken together with "without". If another word follows, "without"
                // itself is put back for whoever reads the rest of the line.
                ZVScriptPoint t_try(x_point);
                if (t_try.Next(t_type) == kZVParseStatusNormal && t_try.TokenIs("dialog"))
                    x_point.Assign(t_try);
                else
                    x_point.Backup();
            }
            else
                x_point.Backup();
            break;
        }

        if (t_class == kZVTokenClassIn || x_point.TokenIs("in"))
        {
            // The window forms are read on a copy, with an optional "a" or "the" in front. They
            // are a new window, this stack, or a window followed by an expression for its name.
            ZVScriptPoint t_try(x_point);
            if (t_try.Next(t_type) != kZVParseStatusNormal)
                return t_fail(kZVParseErrorGoWindow);
            if (t_try.TokenIs("a"))
                if (t_try.Next(t_type) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoWindow);
            if (t_try.TokenIs("new"))
            {
                if (t_try.Next(t_type) != kZVParseStatusNormal || !t_try.TokenIs("window"))
                    return t_fail(kZVParseErrorGoWindow);
                x_point.Assign(t_try);
                break;
            }
            if (t_try.TokenIs("this"))
            {
                if (t_try.Next(t_type) != kZVParseStatusNormal || !t_try.TokenIs("stack"))
                    return t_fail(kZVParseErrorGoWindow);
                x_point.Assign(t_try);
                // Takes precedence over a window name: when this is set, Exec does not evaluate
                // m_window.
                m_this_window = true;
                continue;
            }
            if (t_try.TokenIs("the"))
                if (t_try.Next(t_type) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorGoWindow);
            if (!t_try.TokenIs("window"))
                return t_fail(kZVParseErrorGoWindow);
            x_point.Assign(t_try);
            // Parsed directly into the member, so the destructor frees it even if the parse fails.
            if (ZVScriptPointParseExpression(x_point, false, false, m_window) != kZVParseStatusNormal)
                return t_fail(kZVParseErrorGoWindow);
            continue;
        }

        if (t_object_expected)
        {
            // A factor word of another class cannot be the object that was expected, so it is
            // returned unread and the command ends.
            x_point.Backup();
            break;
        }
        if (t_nothing_set())
        {
            // A factor word can also begin an expression, so as the first word it is put back and
            // parsed as a card name.
            x_point.Backup();
            if (t_card_name() != kZVParseStatusNormal)
                return kZVParseStatusError;
            continue;
        }
        return t_fail(kZVParseErrorGoUnexpected);
    }

    // "go next": an ordinal alone names a card.
    if (t_pending != 0)
    {
        // After "card 2 of next" the list already has a card, so AddPart refuses this one and the
        // error is kZVParseErrorGoPending.
        ZVGoPart *t_part = new (std::nothrow) ZVGoPart();
        if (t_part == nullptr)
            return kZVParseStatusError;
        t_part->kind = t_pending;
        t_part->type = kZVChunkTypeCard;
        if (AddPart(t_part) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorGoPending);
    }
    return kZVParseStatusNormal;
}

// The stack of the stack parts (the outermost first, then a substack of it).
bool ZVGo::FindStack(ZVExecContext &x_context, ZVObject *&r_stack, bool &r_home)
{
    r_home = false;
    ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
    // Without stack parts the go stays in the default stack, which may itself be null.
    r_stack = t_default;
    if (m_stack == nullptr)
        return true;

    ZVGoPart *t_part = m_stack;
    ZVStack *t_stack = nullptr;
    if (t_part->recent == kZVGoRecentHome)
    {
        // Reported separately because Exec uses a different navigation function for home and tests
        // this flag before the others.
        r_home = true;
        t_stack = ZVStackFromObject(ZVDispatcherGetHomeStack());
    }
    else if (t_part->recent == kZVGoRecentHelp)
    {
        // Searches from the default stack first and falls back to the dispatcher only if that
        // finds nothing.
        t_stack = ZVStackFindStackByNameFrom(t_default, ZVNAME("help"));
        if (t_stack == nullptr && g_dispatcher != nullptr)
            t_stack = g_dispatcher->FindStackByName(ZVNAME("help"));
    }
    else if (t_part->kind == kZVChunkTypeThis)
        t_stack = t_default;
    else if (t_part->kind == kZVGoPartById)
    {
        uint32_t t_id;
        if (!x_context.EvalExprAsUInt(t_part->expression, kZVExecErrorGoStack, t_id))
            return false;
        // The search starts at the default stack when there is one; the dispatcher is asked only
        // when there is none.
        t_stack = t_default != nullptr ? ZVStackFindStackById(t_default, t_id)
                                       : (g_dispatcher != nullptr ? g_dispatcher->FindStackById(t_id) : nullptr);
    }
    else if (t_part->kind == kZVGoPartByExpression)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!EvalPartText(x_context, t_part, kZVExecErrorGoStack, t_text.Out()))
            return false;
        ZVObject *t_card = nullptr;
        t_stack = ZVStackFromObject(ZVGoFindStack(x_context, t_text.Get(), 0, t_card));
    }
    else
    {
        // Any other kind, such as an ordinal before "stack", cannot be resolved and ends the go
        // with an error status.
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }

    // Each further part steps into a substack of the stack found so far. The loop stops at the
    // first miss and the function still returns true with a null stack, which Exec turns into a
    // result text.
    for (ZVGoPart *t_sub = t_part->next; t_sub != nullptr && t_stack != nullptr; t_sub = t_sub->next)
    {
        if (t_sub->kind == kZVGoPartById)
        {
            uint32_t t_id;
            if (!x_context.EvalExprAsUInt(t_sub->expression, kZVExecErrorChunkStack, t_id))
                return false;
            t_stack = ZVStackFindSubstackById(t_stack, t_id);
        }
        else if (t_sub->kind == kZVGoPartByExpression)
        {
            ZVAutoRelease<ZVStringRef> t_text;
            ZVAutoRelease<ZVNameRef> t_name;
            if (!EvalPartText(x_context, t_sub, kZVExecErrorChunkStack, t_text.Out()))
                return false;
            if (!ZVNameCreate(t_text.Get(), t_name.Out()))
                return false;
            t_stack = ZVStackFindSubstackByName(t_stack, t_name.Get());
        }
        else
        {
            x_context.Throw(kZVExecErrorChunkStack);
            return false;
        }
    }
    r_stack = t_stack;
    return true;
}

void ZVGo::Exec(ZVExecContext &x_context)
{
    // Must come before the lookups, because they write a message only while the result is empty.
    // An old result would hide theirs.
    x_context.ClearResult();

    // The widget form has no parts, so it must return before the check for an empty destination
    // below.
    if (m_widget != nullptr)
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!m_widget->GetObject(x_context, t_object, t_part, true) || t_object == nullptr ||
            t_object->GetType() != kZVChunkTypeWidget)
        {
            x_context.Throw(kZVExecErrorGoNotWidget);
            return;
        }
        // Widgets are not built in this build: nothing answers "OnGoBack" or "OnGoForward".
        return;
    }

    if (m_stack == nullptr && m_background == nullptr && m_card == nullptr)
    {
        x_context.Throw(kZVExecErrorGoNothing);
        return;
    }

    ZVObject *t_stack_object = nullptr;
    bool t_home = false;
    if (!FindStack(x_context, t_stack_object, t_home))
        return;
    ZVStack *t_stack = ZVStackFromObject(t_stack_object);
    if (t_stack == nullptr)
    {
        // Without a stack only back, forth, start and finish can go on, since they need no card
        // looked up in it. For the rest the go ends quietly.
        if (m_card == nullptr || m_card->recent == kZVGoRecentNone)
        {
            // ZVGoFindStack may have left a more exact message, such as the one for text that
            // cannot be built into a stack, and that one is kept.
            if (ResultIsEmpty())
                x_context.SetResultNativeString("No such card");
            return;
        }
    }

    // Read before the filter is changed, so that the code after FindCard knows whether one was in
    // force on entry.
    uint32_t t_old_filter = t_stack != nullptr ? t_stack->GetBackgroundFilter() : 0;
    if (m_background != nullptr && t_stack != nullptr)
    {
        ZVObject *t_background = nullptr;
        if (m_background->kind == kZVGoPartById || m_background->kind == kZVGoPartByExpression)
        {
            ZVAutoRelease<ZVStringRef> t_text;
            if (!EvalPartText(x_context, m_background, kZVExecErrorGoBackground, t_text.Out()))
                return;
            // Tries the stack's own chunk lookup first. On a miss an expression is tried again as
            // a name, and an id as a positive whole number.
            t_background = t_stack->GetBackgroundByChunk(m_background->kind, t_text.Get(), kZVChunkTypeBackground);
            if (t_background == nullptr && m_background->kind == kZVGoPartByExpression)
            {
                ZVAutoRelease<ZVNameRef> t_name;
                if (ZVNameCreate(t_text.Get(), t_name.Out()))
                    t_background = t_stack->FindBackgroundByName(t_name.Get());
            }
            else if (t_background == nullptr)
            {
                int32_t t_id;
                if (ZVU_string_to_int32(t_text.Get(), t_id) && t_id > 0)
                    t_background = t_stack->FindBackgroundById(uint32_t(t_id));
            }
        }
        else
            t_background = t_stack->GetBackgroundByChunk(m_background->kind, nullptr, kZVChunkTypeBackground);
        if (t_background != nullptr)
            t_stack->SetBackgroundFilter(t_background);
    }

    ZVObject *t_card = nullptr;
    // FindCard changes this only when the card part has a count, so a plain "go back" moves one
    // step.
    double t_count = 1.0;
    bool t_recent = false;
    bool t_found = FindCard(x_context, t_stack, t_card, t_stack_object, t_count, t_recent);
    // Runs before the test of t_found, so that a failed lookup does not leave the filter on the
    // stack. A stack that already had a filter on entry is not cleared.
    if (t_stack != nullptr && t_old_filter == 0)
        t_stack->ClearBackgroundFilter();
    if (!t_found)
        return;

    ZVAutoRelease<ZVStringRef> t_window;
    // Evaluated only after the card has been found, so a go that fails earlier does not run the
    // window expression.
    if (m_window != nullptr && !m_this_window)
        if (!x_context.EvalOptionalExprAsString(m_window, kZVExecErrorGoWindowName, t_window.Out()))
            return;

    // Puts the statement's own position in the context before navigation starts.
    x_context.SetLineAndColumn(m_line, m_column);
    // The order of tests decides. Home wins over everything, then the special words, then a recent
    // card. A window name that evaluates to empty falls through to the last branch, which uses the
    // mode.
    if (t_home)
        ZVInterfaceExecGoHome(x_context, t_card);
    else if (m_card != nullptr && (m_card->recent == kZVGoRecentStart || m_card->recent == kZVGoRecentFinish))
        ZVInterfaceExecGoStartOrFinish(x_context, m_card->recent == kZVGoRecentStart);
    else if (m_card != nullptr && (m_card->recent == kZVGoRecentBack || m_card->recent == kZVGoRecentForth))
        ZVInterfaceExecGoBackOrForward(x_context, m_card->recent == kZVGoRecentForth, t_count);
    else if (t_recent)
        ZVInterfaceExecGoRecentCard(x_context);
    else if (t_window.Get() != nullptr && !ZVStringIsEmpty(t_window.Get()))
        ZVInterfaceExecGoCardInWindow(x_context, t_card, t_window.Get(), m_visibility, m_this_window);
    else
        ZVInterfaceExecGoCardAsMode(x_context, t_card, m_mode, m_visibility, m_this_window);
}

// The card of the card part in the stack found; false when the go ends here (an error, or a miss that
// "the result" reports).
bool ZVGo::FindCard(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *&r_card, ZVObject *&x_card_stack,
                    double &r_count, bool &r_recent)
{
    r_card = nullptr;
    r_recent = false;
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (m_card == nullptr)
    {
        // With no card part, as in "go stack A", the stack's this card is the destination.
        if (t_stack != nullptr)
            r_card = t_stack->GetCardByChunk(kZVChunkTypeThis, nullptr, kZVChunkTypeCard);
        return true;
    }

    // Start, finish, back and forth leave r_card null and return true. Exec recognizes them by the
    // same field and passes no card on.
    if (m_card->recent != kZVGoRecentNone)
    {
        if (m_card->expression != nullptr &&
            !x_context.EvalOptionalExprAsDoubleWithDefault(m_card->expression, 1.0, kZVExecErrorGoCard, r_count))
            return false;
        return true;
    }
    if (t_stack == nullptr)
        return false;

    if (IsOrdinal(m_card->kind))
    {
        if (m_card->kind == kZVChunkTypeRecent)
        {
            // The recent card is not looked up in this stack; the flag makes Exec call the
            // function that goes there.
            r_recent = true;
            return true;
        }
        // The marked-only state belongs to the stack and outlives this call, so the old value is
        // kept. If it was off before, it is switched off again after the lookup; if it was on, it
        // stays on.
        bool t_old = t_stack->GetMarkedOnly();
        if (m_marked)
            t_stack->SetMarkedOnly();
        r_card = t_stack->GetCardByChunk(m_card->kind, nullptr, kZVChunkTypeCard);
        if (!t_old)
            t_stack->ClearMarkedOnly();
        // Returns true even if no card matched, so the navigation function may receive a null
        // card.
        return true;
    }

    if (m_card->kind == kZVGoPartById || m_card->kind == kZVGoPartByExpression)
    {
        // One text serves both kinds, and m_card->kind tells GetCardByChunk whether to read it as
        // an id or as a name or number.
        ZVAutoRelease<ZVStringRef> t_text;
        if (!EvalPartText(x_context, m_card, kZVExecErrorGoCard, t_text.Out()))
            return false;
        bool t_old = t_stack->GetMarkedOnly();
        if (m_marked)
            t_stack->SetMarkedOnly();
        r_card = t_stack->GetCardByChunk(m_card->kind, t_text.Get(), kZVChunkTypeCard);
        if (!t_old)
            t_stack->ClearMarkedOnly();
        // Only expressions get this second chance; an id that is not found is a miss. For a
        // variable holding "Main", with no card of that name, a stack Main is looked up and its
        // current card used.
        if (r_card == nullptr && m_card->kind == kZVGoPartByExpression)
        {
            // Not a card of the stack: perhaps a stack, or a reference that names a card.
            ZVObject *t_named_card = nullptr;
            ZVStack *t_other = ZVStackFromObject(ZVGoFindStack(x_context, t_text.Get(), kZVChunkTypeCard, t_named_card));
            if (t_named_card != nullptr)
                r_card = t_named_card;
            else if (t_other != nullptr)
            {
                // Called before the current card is read, so that the stack has one to give.
                t_other->EnsureCard();
                r_card = t_other->GetCurrentCard();
            }
            // The card may lie in another stack than the one searched, so the caller's stack is
            // replaced by the card's owner.
            if (r_card != nullptr)
                x_card_stack = r_card->GetOwner();
        }
        if (r_card == nullptr)
        {
            // A message from ZVGoFindStack is more exact and must not be replaced. The go ends
            // here without throwing an error.
            if (ResultIsEmpty())
                x_context.SetResultNativeString("No such a card");
            return false;
        }
        return true;
    }

    std::fprintf(stderr, "Go: ERROR no card type %u\n", m_card->kind);
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// Whether the whole text reads as one object reference (whether or not it names an object).
static bool TextParsesAsReference(ZVExecContext &x_context, ZVStringRef p_text)
{
    // The chunk lives only for this test and is never evaluated, so no object is looked up.
    ZVChunk t_chunk(false);
    // Keeps the trial parse from adding errors, since a failure is a normal answer here.
    ZVErrorSuppression t_quiet;
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointForContext(x_context, p_text);
    if (t_chunk.Parse(t_point, false) != kZVParseStatusNormal)
        return false;
    ZVTokenType t_type;
    // Another readable token means that the reference covered only part of the text, so the answer
    // is false.
    return t_point.Next(t_type) != kZVParseStatusNormal;
}

// Turns text into a stack, trying in turn the contents of a stack, a stack's name and an object
// reference. If the reference names a card, r_card is set and the card's stack is returned;
// otherwise r_card is null. A miss returns null without an error status.
ZVObject *ZVGoFindStack(ZVExecContext &x_context, ZVStringRef p_text, uint32_t p_type, ZVObject *&r_card)
{
    r_card = nullptr;
    if (p_text == nullptr)
        return nullptr;
    if (ZVObject *t_built = ZVInterfaceReadStackFromText(p_text))
        return t_built;
    // Text that looks like a stack file but could not be built ends the search here, so the whole
    // file is not tried as a name.
    if (ZVInterfaceTextIsStackFile(p_text))
    {
        if (ResultIsEmpty())
            x_context.SetResultNativeString("can't build stack from string");
        return nullptr;
    }

    ZVAutoRelease<ZVNameRef> t_name;
    if (!ZVNameCreate(p_text, t_name.Out()))
        return nullptr;
    ZVStack *t_default = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVStack *t_stack = t_default != nullptr ? ZVStackFindStackByNameFrom(t_default, t_name.Get())
                                            : (g_dispatcher != nullptr ? g_dispatcher->FindStackByName(t_name.Get())
                                                                       : nullptr);
    // A caller that asks for kZVChunkTypeStack gets the name lookup only. The two calls above pass
    // 0 and kZVChunkTypeCard, so they go on to the reference.
    if (t_stack != nullptr || p_type == kZVChunkTypeStack)
        return t_stack;

    // The text may be a reference: "card 2 of stack Main" or "stack Main".
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    // Resolving is only an attempt, so its errors are dropped afterwards. Each list is cleared
    // only if it was empty beforehand, which keeps errors from before this call.
    bool t_errors_before = !g_exec_errors.IsEmpty();
    bool t_parse_errors_before = !g_parse_errors.IsEmpty();
    bool t_resolved = ZVInterfaceResolveObjectText(x_context, p_text, t_object, t_part);
    // Only text that is not a reference at all gets this message. If it reads as one but names
    // nothing, the result stays empty and the caller's own message is used.
    if (!t_resolved && ResultIsEmpty() && !TextParsesAsReference(x_context, p_text))
        x_context.SetResultNativeString("no such card");
    if (!t_errors_before)
        g_exec_errors.Clear();
    if (!t_parse_errors_before)
        g_parse_errors.Clear();
    // The failed attempt may have left an error status, which would stop the script although a
    // miss is allowed.
    x_context.SetStatus(kZVExecStatusNormal);
    if (!t_resolved || t_object == nullptr)
        return nullptr;
    if (t_object->GetType() == kZVChunkTypeStack)
        return t_object;
    if (t_object->GetType() == kZVChunkTypeCard)
    {
        r_card = t_object;
        return ZVStackFromObject(ZVCardCast(t_object)->GetStackObject());
    }
    return nullptr;
}

// ---- push and pop.

ZVPush::~ZVPush()
{
    delete m_card;
}

// Leaves one of three states: m_recent set, m_card set, or neither, which means the current card.
ZVParseStatus ZVPush::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    ZVScriptPoint t_try(x_point);
    if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier)
    {
        if (t_try.TokenIs("recent"))
        {
            m_recent = true;
            x_point.Assign(t_try);
            ZVScriptPoint t_card(x_point);
            if (t_card.Next(t_type) == kZVParseStatusNormal && (t_card.TokenIs("card") || t_card.TokenIs("cd")))
                x_point.Assign(t_card);
            return kZVParseStatusNormal;
        }
        // "card" alone must end the line. In "push card 2" the copy is dropped and the whole
        // reference is parsed as a chunk from its first word.
        if ((t_try.TokenIs("card") || t_try.TokenIs("cd")) && ZVCommandAtLineEnd(t_try))
        {
            x_point.Assign(t_try);
            return kZVParseStatusNormal;
        }
    }
    ZVExpression *t_chunk = ZVNewChunk(false);
    if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_chunk;
        g_parse_errors.AddAtPoint(kZVParseErrorPushCard, x_point);
        return kZVParseStatusError;
    }
    m_card = static_cast<ZVChunk *>(t_chunk);
    return kZVParseStatusNormal;
}

void ZVPush::Exec(ZVExecContext &x_context)
{
    if (m_card != nullptr)
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!m_card->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
        {
            x_context.Throw(kZVExecErrorPushNoCard);
            return;
        }
        // A reference to another kind of object gets a different error from one that finds
        // nothing.
        if (t_object->GetType() != kZVChunkTypeCard)
        {
            x_context.Throw(kZVExecErrorPushNotCard);
            return;
        }
        ZVInterfaceExecPushCard(x_context, t_object);
        return;
    }
    if (m_recent)
        ZVInterfaceExecPushRecentCard(x_context);
    else
        ZVInterfaceExecPushCurrentCard(x_context);
}

ZVPop::~ZVPop()
{
    delete m_destination;
}

ZVParseStatus ZVPop::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || !(x_point.TokenIs("card") || x_point.TokenIs("cd")))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPopObject, x_point);
        return kZVParseStatusError;
    }
    ZVScriptPoint t_try(x_point);
    ZVParseStatus t_status = t_try.Next(t_type);
    if (t_status == kZVParseStatusEndOfLine || t_status == kZVParseStatusEndOfScript)
        return kZVParseStatusNormal;
    // The numbers are handed unchanged to the chunk's Set in Exec, so they must match the
    // preposition values it expects.
    if (t_try.TokenIs("after"))
        m_preposition = 1;
    else if (t_try.TokenIs("before"))
        m_preposition = 4;
    else if (t_try.TokenIs("into"))
        m_preposition = 7;
    else
    {
        // Moves to the offending word first, so that the error is reported there.
        x_point.Assign(t_try);
        g_parse_errors.AddAtPoint(kZVParseErrorPopPreposition, x_point);
        return kZVParseStatusError;
    }
    x_point.Assign(t_try);
    ZVExpression *t_chunk = ZVNewChunk(true);
    if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_chunk;
        g_parse_errors.AddAtPoint(kZVParseErrorPopDestination, x_point);
        return kZVParseStatusError;
    }
    m_destination = static_cast<ZVChunk *>(t_chunk);
    return kZVParseStatusNormal;
}

void ZVPop::Exec(ZVExecContext &x_context)
{
    // A plain "pop card" lets the interface function handle the popped card. With a destination,
    // the card's id is fetched and stored as text instead.
    if (m_destination == nullptr)
    {
        ZVInterfaceExecPopCard(x_context);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    ZVInterfaceExecPopCardId(x_context, t_id.Out());
    // If the pop failed there is no valid id to store, and its error must not be followed by
    // kZVExecErrorPopStore.
    if (x_context.HasError())
        return;
    if (!m_destination->Set(x_context, m_preposition, t_id.Get(), false))
        x_context.Throw(kZVExecErrorPopStore);
}
