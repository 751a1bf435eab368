/*
 * Reads a print statement into one kind with its operands, then evaluates them and makes a single
 * printing call. The first word picks the branch in Parse, and whatever is not a document mark or
 * a break is read as cards. Kinds share fields, so m_text, m_at and m_into have a meaning only
 * together with m_kind, on which Exec switches. The Exec methods test just the optional operands
 * for null and rely on Parse for the compulsory ones, so a failed Parse must not be followed by
 * Exec. An operand that fails to evaluate ends the run before anything is printed.
 */
#include "engine/commands/print_statement.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_printing.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "foundation/string_compare.h"

namespace
{
// Looks ahead on a copy, so p_point stays in front of the word and the parser that follows can
// still take it.
bool NextWordIs(const ZVScriptPoint &p_point, const char *p_word)
{
    ZVScriptPoint t_try(p_point);
    return ZVCommandTakeWord(t_try, p_word);
}
} // namespace

ZVPrint::~ZVPrint()
{
    // Every operand node belongs to the statement, including a count taken over from the trial
    // parse in ParseCards. Those the form did not use are null.
    delete m_object;
    delete m_count;
    delete m_text;
    delete m_from;
    delete m_to;
    delete m_into;
    delete m_at;
    delete m_level;
    delete m_initially;
}

ZVParseStatus ZVPrint::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // The keywords are tried before the card forms, so a leading "link" or "break" is never taken
    // for the start of a card expression.
    if (ZVCommandTakeWord(x_point, "anchor"))
        return ParseAnchor(x_point);
    if (ZVCommandTakeWord(x_point, "link"))
        return ParseLink(x_point);
    if (ZVCommandTakeWord(x_point, "unicode"))
    {
        if (!ZVCommandTakeWord(x_point, "bookmark"))
            return ZVCommandFail(x_point, kZVParseErrorPrintUnicode);
        m_kind = kUnicodeBookmark;
        return ParseBookmark(x_point);
    }
    if (ZVCommandTakeWord(x_point, "bookmark"))
    {
        m_kind = kBookmark;
        return ParseBookmark(x_point);
    }
    if (ZVCommandTakeWord(x_point, "break"))
    {
        m_kind = kBreak;
        return kZVParseStatusNormal;
    }
    return ParseCards(x_point);
}

// Name, "at" and point are all compulsory, as in: print anchor "top" at 10,20. ExecAnchor can
// therefore evaluate m_text and m_at without a null test.
ZVParseStatus ZVPrint::ParseAnchor(ZVScriptPoint &x_point)
{
    m_kind = kAnchor;
    if (ZVCommandParseExpression(x_point, m_text, kZVParseErrorPrintAnchorName) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "at"))
        return ZVCommandFail(x_point, kZVParseErrorPrintAnchorAt);
    return ZVCommandParseExpression(x_point, m_at, kZVParseErrorPrintAnchorPoint);
}

ZVParseStatus ZVPrint::ParseLink(ZVScriptPoint &x_point)
{
    if (!ZVCommandTakeWord(x_point, "to"))
        return ZVCommandFail(x_point, kZVParseErrorPrintLinkTo);
    // "url" is tried only when "anchor" is absent, so at most one of the two words is consumed;
    // with neither, the link stays plain.
    m_kind = ZVCommandTakeWord(x_point, "anchor") ? kLinkToAnchor
             : ZVCommandTakeWord(x_point, "url")  ? kLinkToUrl
                                                  : kLink;
    if (ZVCommandParseExpression(x_point, m_text, kZVParseErrorPrintLinkTarget) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "with") || !ZVCommandTakeWord(x_point, "rect"))
        return ZVCommandFail(x_point, kZVParseErrorPrintLinkWithRect);
    return ZVCommandParseExpression(x_point, m_into, kZVParseErrorPrintLinkRect);
}

// The title is compulsory. The clauses after it are optional but have a fixed order: level,
// position, initial state. One given out of turn is not picked up here.
ZVParseStatus ZVPrint::ParseBookmark(ZVScriptPoint &x_point)
{
    if (ZVCommandParseExpression(x_point, m_text, kZVParseErrorPrintBookmarkTitle) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // Once "with" is taken, "level" has to follow, because a bookmark has no other "with" clause.
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "level"))
            return ZVCommandFail(x_point, kZVParseErrorPrintBookmarkLevelWord);
        if (ZVCommandParseExpression(x_point, m_level, kZVParseErrorPrintBookmarkLevel) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "at") &&
        ZVCommandParseExpression(x_point, m_at, kZVParseErrorPrintBookmarkPosition) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (ZVCommandTakeWord(x_point, "initially"))
    {
        // The plain words are settled while parsing: "closed" sets the flag, and "open" needs
        // nothing since m_closed starts false. Anything else is kept as an expression whose text
        // ExecBookmark checks at run time.
        if (ZVCommandTakeWord(x_point, "closed"))
            m_closed = true;
        else if (!ZVCommandTakeWord(x_point, "open") &&
                 ZVCommandParseExpression(x_point, m_initially, kZVParseErrorPrintBookmarkInitially) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

ZVParseStatus ZVPrint::ParseCards(ZVScriptPoint &x_point)
{
    // The answer is kept because it also chooses the kind below; "marked" is tried only when "all"
    // was not found.
    bool t_all = ZVCommandTakeWord(x_point, "all");
    if (t_all || ZVCommandTakeWord(x_point, "marked"))
    {
        m_kind = t_all ? kAllCards : kMarkedCards;
        if (!ZVCommandTakeWord(x_point, "cards"))
            return ZVCommandFail(x_point, kZVParseErrorPrintCards);
        if (ZVCommandTakeWord(x_point, "of") && !ZVCommandParseChunk(x_point, false, m_object))
            return ZVCommandFail(x_point, kZVParseErrorPrintCards);
        return ParseArea(x_point);
    }
    m_kind = kCardOrStack;
    // Without an object the default stack's current card is printed.
    if (!ZVCommandAtStatementEnd(x_point) && !NextWordIs(x_point, "from") && !NextWordIs(x_point, "into"))
    {
        // "print 3 cards" counts: an expression followed by "cards"; anything else names a card or stack.
        ZVScriptPoint t_try(x_point);
        // The count is parsed on a copy, since only the word after the expression tells a count
        // from an object. For "print 3 cards" the trial yields 3 and finds "cards"; for "print
        // card 3" it doesn't, and x_point has not moved.
        ZVExpression *t_count = nullptr;
        bool t_counted;
        {
            // A failed trial is no error in the script, so its messages are suppressed until the
            // chunk parser has had its turn.
            ZVErrorSuppression t_quiet;
            t_counted = ZVScriptPointParseExpression(t_try, false, true, t_count) == kZVParseStatusNormal &&
                        ZVCommandTakeWord(t_try, "cards");
        }
        if (t_counted)
        {
            // Ownership of the trial expression passes to m_count, and x_point jumps past "cards".
            m_kind = kSomeCards;
            m_count = t_count;
            x_point.Assign(t_try);
        }
        else
        {
            // The expression may have parsed without "cards" after it. No field holds it, so it is
            // freed here.
            delete t_count;
            if (!ZVCommandParseChunk(x_point, false, m_object))
                return ZVCommandFail(x_point, kZVParseErrorPrintCards);
        }
    }
    return ParseArea(x_point);
}

// Reads the optional tail shared by the card forms. "from" demands "to", so after a successful
// parse m_from and m_to are both set or both null, and ExecCards tests m_from alone.
ZVParseStatus ZVPrint::ParseArea(ZVScriptPoint &x_point)
{
    if (ZVCommandTakeWord(x_point, "from"))
    {
        if (ZVCommandParseExpression(x_point, m_from, kZVParseErrorPrintFrom) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (!ZVCommandTakeWord(x_point, "to"))
            return ZVCommandFail(x_point, kZVParseErrorPrintTo);
        if (ZVCommandParseExpression(x_point, m_to, kZVParseErrorPrintToPoint) != kZVParseStatusNormal)
            return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "into"))
    {
        // The word "rect" is optional, so its result is ignored.
        ZVCommandTakeWord(x_point, "rect");
        return ZVCommandParseExpression(x_point, m_into, kZVParseErrorPrintInto);
    }
    return kZVParseStatusNormal;
}

void ZVPrint::Exec(ZVExecContext &x_context)
{
    switch (m_kind)
    {
    case kAnchor:
        ExecAnchor(x_context);
        return;
    case kLink:
    case kLinkToAnchor:
    case kLinkToUrl:
        ExecLink(x_context);
        return;
    case kBookmark:
    case kUnicodeBookmark:
        ExecBookmark(x_context);
        return;
    case kBreak:
        ZVPrintingExecPrintBreak(x_context);
        return;
    // The four card kinds land here: all, marked, a number of cards, and a card or stack.
    default:
        ExecCards(x_context);
        return;
    }
}

void ZVPrint::ExecAnchor(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_name;
    ZVPoint t_location;
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorPrintAnchorName, t_name.Out()) ||
        !x_context.EvalExprAsPoint(m_at, kZVExecErrorPrintAnchorPoint, t_location))
        return;
    ZVPrintingExecPrintAnchor(x_context, t_name.Get(), t_location);
}

void ZVPrint::ExecLink(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_target;
    ZVRectangle t_area;
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorPrintLinkTarget, t_target.Out()) ||
        !x_context.EvalExprAsRectangle(m_into, kZVExecErrorPrintLinkRect, t_area))
        return;
    // Kind is private to this class, so it is mapped by name to the printing constants instead of
    // being cast.
    uint32_t t_kind = m_kind == kLinkToAnchor ? kZVPrintLinkAnchor
                      : m_kind == kLinkToUrl  ? kZVPrintLinkUrl
                                              : kZVPrintLinkPlain;
    ZVPrintingExecPrintLink(x_context, t_kind, t_target.Get(), t_area);
}

void ZVPrint::ExecBookmark(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_title;
    ZVAutoRelease<ZVDataRef> t_unicode_title;
    // Just one of the two holders is filled: data for a unicode title, a string otherwise. The
    // same test on m_kind at the end picks the matching call.
    if (m_kind == kUnicodeBookmark
            ? !x_context.EvalExprAsData(m_text, kZVExecErrorPrintBookmarkTitle, t_unicode_title.Out())
            : !x_context.EvalExprAsString(m_text, kZVExecErrorPrintBookmarkTitle, t_title.Out()))
        return;
    uint32_t t_level = 0;
    if (!x_context.EvalOptionalExprAsUIntWithDefault(m_level, 0, kZVExecErrorPrintBookmarkLevel, t_level))
        return;
    ZVPoint t_position_value;
    // The position travels as a pointer with null for its default, which keeps a missing "at"
    // distinct from the point 0,0.
    ZVPoint *t_position = &t_position_value;
    if (!x_context.EvalOptionalExprAsPoint(m_at, nullptr, kZVExecErrorPrintBookmarkPosition, t_position))
        return;
    bool t_closed = m_closed;
    // A state given as an expression replaces the parsed flag. Case is ignored, so "Closed" counts
    // as closed; a text that is neither word throws with that text, and no bookmark is printed.
    if (m_initially != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_state;
        if (!x_context.EvalExprAsString(m_initially, kZVExecErrorPrintBookmarkInitially, t_state.Out()))
            return;
        if (ZVStringIsEqualToCString(t_state.Get(), "closed", kZVStringOptionCaseless))
            t_closed = true;
        else if (ZVStringIsEqualToCString(t_state.Get(), "open", kZVStringOptionCaseless))
            t_closed = false;
        else
        {
            x_context.Throw(kZVExecErrorPrintBookmarkInitially, t_state.Get());
            return;
        }
    }
    if (m_kind == kUnicodeBookmark)
        ZVPrintingExecPrintUnicodeBookmark(x_context, t_unicode_title.Get(), t_level, t_position, t_closed);
    else
        ZVPrintingExecPrintBookmark(x_context, t_title.Get(), t_level, t_position, t_closed);
}

// Narrows the card forms step by step: a number of cards returns first, then everything that
// prints a whole stack, and a single card is left for the end. Without an object t_object stays
// null and is passed on like that.
void ZVPrint::ExecCards(ZVExecContext &x_context)
{
    ZVObject *t_object = nullptr;
    if (m_object != nullptr)
    {
        uint32_t t_part = 0;
        // All and marked cards need a stack. "print all cards of card 1" fails here with the
        // no-object error, before the test for card or stack is reached.
        if (!m_object->GetObjectOptional(x_context, t_object, t_part, true) || t_object == nullptr ||
            (m_kind != kCardOrStack && t_object->GetType() != kZVChunkTypeStack))
        {
            x_context.Throw(kZVExecErrorPrintNoObject);
            return;
        }
        if (t_object->GetType() != kZVChunkTypeCard && t_object->GetType() != kZVChunkTypeStack)
        {
            x_context.Throw(kZVExecErrorPrintNotCardOrStack);
            return;
        }
    }
    int32_t t_count = 0;
    if (m_kind == kSomeCards && !x_context.EvalExprAsInt(m_count, kZVExecErrorPrintCount, t_count))
        return;
    ZVPoint t_from, t_to;
    // Parse sets both corners or neither, so m_to can be evaluated whenever m_from is there.
    if (m_from != nullptr && (!x_context.EvalExprAsPoint(m_from, kZVExecErrorPrintRectPoint, t_from) ||
                              !x_context.EvalExprAsPoint(m_to, kZVExecErrorPrintRectPoint, t_to)))
        return;
    bool t_marked = m_kind == kMarkedCards;
    // The counted form never has an object, as its syntax has no "of", so the calls take the count
    // alone.
    if (m_kind == kSomeCards)
    {
        if (m_from != nullptr)
            ZVPrintingExecPrintSomeCardsInRect(x_context, t_count, t_from, t_to);
        else
            ZVPrintingExecPrintSomeCards(x_context, t_count);
        return;
    }
    // A plain "print" of a stack joins the all-cards path with t_marked false. A null object does
    // not, and goes on as a single card.
    if (m_kind != kCardOrStack || (t_object != nullptr && t_object->GetType() == kZVChunkTypeStack))
    {
        if (m_from != nullptr)
            ZVPrintingExecPrintAllCardsInRect(x_context, t_object, t_marked, t_from, t_to);
        else
            ZVPrintingExecPrintAllCards(x_context, t_object, t_marked);
        return;
    }
    ZVRectangle t_destination;
    if (m_into != nullptr && !x_context.EvalExprAsRectangle(m_into, kZVExecErrorPrintInto, t_destination))
        return;
    // Source and destination areas are independent, which gives four calls. With "from 0,0 to
    // 100,50" and no "into", the third one runs: part of the card, no destination.
    if (m_into != nullptr)
    {
        if (m_from != nullptr)
            ZVPrintingExecPrintCardInRectIntoRect(x_context, t_object, t_from, t_to, t_destination);
        else
            ZVPrintingExecPrintCardIntoRect(x_context, t_object, t_destination);
    }
    else if (m_from != nullptr)
        ZVPrintingExecPrintCardInRect(x_context, t_object, t_from, t_to);
    else
        ZVPrintingExecPrintCard(x_context, t_object);
}
