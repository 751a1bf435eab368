/*
 * Gives statement nodes their default behaviour and parses the argument forms that commands share:
 * targets, parameters, modifier keys and delays. The helpers read tokens from the script point one
 * ahead, and hand back with Backup a token that belongs to whatever follows. Failures go to the
 * global parse error list and come back as an error status. The lists built here are singly
 * linked, and on success they pass to the caller through the reference parameter.
 */
#include "engine/script/statement.h"

#include <cstdio>
#include <new>

#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/parameter.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"

// The modifier-key words are function keywords; their ids.
constexpr uint32_t kZVFunctionCommandKey = 41;
constexpr uint32_t kZVFunctionControlKey = 47;
constexpr uint32_t kZVFunctionOptionKey = 158;
constexpr uint32_t kZVFunctionShiftKey = 205;
// "second" is also an ordinal chunk word.
constexpr uint32_t kZVChunkTypeSecond = 12;

ZVStatement::ZVStatement() : m_line(0), m_column(0), m_next(nullptr) {}

ZVStatement::~ZVStatement() = default;

ZVParseStatus ZVStatement::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return kZVParseStatusNormal;
}

void ZVStatement::Exec(ZVExecContext &x_context)
{
    fprintf(stderr, "ERROR: exec method for statement not implemented properly\n");
    // Throwing makes the failure visible to the running script; the line on stderr alone would
    // not.
    x_context.Throw(kZVExecErrorNoCommandHandler);
}

void ZVStatement::InitPosition(ZVScriptPoint &p_point)
{
    // Both values come from the script point's current token, so this must run before a Parse
    // override reads further.
    m_line = p_point.GetLine();
    m_column = p_point.GetTokenColumn();
}

void ZVStatementListDelete(ZVStatement *p_head)
{
    while (p_head != nullptr)
    {
        // The link lives inside the node, so it has to be read before the node is deleted.
        ZVStatement *t_next = p_head->GetNext();
        delete p_head;
        p_head = t_next;
    }
}

void ZVChunkListDelete(ZVExpression *&x_head)
{
    // The head itself is the loop variable, so the caller's pointer ends as null and the failure
    // paths below need not clear it.
    while (x_head != nullptr)
    {
        ZVExpression *t_next = ZVChunkGetNext(x_head);
        delete x_head;
        x_head = t_next;
    }
}

// The token just read is the identifier "else" or "to".
static bool TokenEndsList(ZVScriptPoint &x_point, ZVTokenType p_type, bool p_at_to)
{
    if (p_type != kZVTokenTypeIdentifier)
        return false;
    // "else" ends every kind of list, so that a command can stand before it on one line. "to" ends
    // only target lists; elsewhere it is treated as an ordinary token.
    return x_point.TokenIs("else") || (p_at_to && x_point.TokenIs("to"));
}

ZVParseStatus ZVStatement::ParseTargetList(ZVScriptPoint &x_point, bool p_destination, ZVExpression *&r_list)
{
    r_list = nullptr;
    ZVExpression *t_tail = nullptr;
    ZVTokenType t_type;
    // Nothing at all is an empty list.
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (TokenEndsList(x_point, t_type, true))
    {
        x_point.Backup();
        return kZVParseStatusNormal;
    }
    // The token was read only to see whether a list starts here; the chunk parser has to read it
    // again as its first token.
    x_point.Backup();

    for (;;)
    {
        ZVExpression *t_chunk = ZVNewChunk(p_destination);
        if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
        {
            // This chunk is not linked yet, so deleting the list would miss it. It is null when
            // the allocation failed, and delete accepts that.
            delete t_chunk;
            ZVChunkListDelete(r_list);
            g_parse_errors.AddAtPoint(kZVParseErrorTarget, x_point);
            return kZVParseStatusError;
        }
        // The first chunk becomes the head and later ones hang on the tail, which keeps the
        // script's order without walking the list.
        if (t_tail == nullptr)
            r_list = t_chunk;
        else
            ZVChunkSetNext(t_tail, t_chunk);
        t_tail = t_chunk;

        if (x_point.Next(t_type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (TokenEndsList(x_point, t_type, true))
        {
            // The ending word stays unread, so the command that called can find its own "to" or
            // "else".
            x_point.Backup();
            return kZVParseStatusNormal;
        }
        // Only "and" may join two targets, so a comma after a target ends here as an error.
        if (t_type != kZVTokenTypeIdentifier || !x_point.TokenIs("and"))
        {
            ZVChunkListDelete(r_list);
            g_parse_errors.AddAtPoint(kZVParseErrorAfterTarget, x_point);
            return kZVParseStatusError;
        }
        // Something must follow "and".
        if (x_point.Next(t_type) != kZVParseStatusNormal)
        {
            ZVChunkListDelete(r_list);
            g_parse_errors.AddAtPoint(kZVParseErrorTarget, x_point);
            return kZVParseStatusError;
        }
        // The look past "and" only proved that a token exists. An "else" or "to" there is not
        // taken as an end but goes to the chunk parser.
        x_point.Backup();
    }
}

ZVParseStatus ZVStatement::ParseParameterList(ZVScriptPoint &x_point, ZVParameter *&r_list)
{
    r_list = nullptr;
    ZVParameter *t_tail = nullptr;
    // Every failure leaves through here: the error is filed, the parameters built so far are freed
    // and the caller's list is null.
    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        ZVParameterListDelete(r_list);
        r_list = nullptr;
        return kZVParseStatusError;
    };

    ZVTokenType t_type;
    ZVParseStatus t_status = x_point.Next(t_type);
    // A token that cannot be read is an error here, whereas any other status but normal means the
    // text ran out and the list is empty.
    if (t_status == kZVParseStatusError)
        return t_fail(kZVParseErrorParameterList);
    if (t_status != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (TokenEndsList(x_point, t_type, false))
    {
        x_point.Backup();
        return kZVParseStatusNormal;
    }
    x_point.Backup();

    for (;;)
    {
        ZVParameter *t_parameter = new (std::nothrow) ZVParameter();
        if (t_parameter == nullptr)
            return t_fail(kZVParseErrorStatementParameter);
        // The parameter is linked before it is parsed, so a failed parse needs no delete of its
        // own: the list cleanup covers it.
        if (t_tail == nullptr)
            r_list = t_parameter;
        else
            t_tail->SetNext(t_parameter);
        t_tail = t_parameter;
        if (t_parameter->Parse(x_point) != kZVParseStatusNormal)
            return t_fail(kZVParseErrorStatementParameter);

        t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusError)
            return t_fail(kZVParseErrorParameterList);
        if (t_status != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (TokenEndsList(x_point, t_type, false))
        {
            x_point.Backup();
            return kZVParseStatusNormal;
        }
        if (t_type != kZVTokenTypeComma)
            return t_fail(kZVParseErrorParameterSeparator);
        // A line end right after a comma is a missing parameter.
        t_status = x_point.Next(t_type);
        if (t_status != kZVParseStatusNormal)
            return t_fail(kZVParseErrorStatementParameter);
        x_point.Backup();
    }
}

ZVParseStatus ZVStatement::ParseModifierKeys(ZVScriptPoint &x_point, uint16_t &r_bits)
{
    r_bits = 0;
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoModifierKey, x_point);
        return kZVParseStatusError;
    }
    for (;;)
    {
        const ZVTokenEntry *t_row = nullptr;
        uint16_t t_bit = 0;
        // Function class is tested along with the id, since ids are numbered per class and another
        // class may use the same number.
        if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
            t_row->token_class == kZVTokenClassFunction)
        {
            switch (t_row->id)
            {
            case kZVFunctionShiftKey:
                t_bit = kZVModifierShift;
                break;
            // Command and control share one bit, so naming both gives the same result as naming
            // either.
            case kZVFunctionCommandKey:
            case kZVFunctionControlKey:
                t_bit = kZVModifierCommand;
                break;
            case kZVFunctionOptionKey:
                t_bit = kZVModifierOption;
                break;
            default:
                break;
            }
        }
        // Zero means that the word is unknown or is a function other than a modifier key; both are
        // refused.
        if (t_bit == 0)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorModifierKey, x_point);
            return kZVParseStatusError;
        }
        // Or-ing makes order and repetition harmless: shift, control, shift ends as the shift and
        // command bits.
        r_bits |= t_bit;

        if (x_point.Next(t_type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (TokenEndsList(x_point, t_type, false))
        {
            x_point.Backup();
            return kZVParseStatusNormal;
        }
        if (t_type != kZVTokenTypeComma)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorParameterSeparator, x_point);
            return kZVParseStatusError;
        }
        if (x_point.Next(t_type) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNoModifierKey, x_point);
            return kZVParseStatusError;
        }
    }
}

ZVParseStatus ZVStatement::ParseDelay(ZVScriptPoint &x_point, ZVExpression *&r_delay, uint32_t &r_unit)
{
    r_delay = nullptr;
    // Ticks are set up front, so each early return below already carries the default unit.
    r_unit = kZVDelayUnitTicks;
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (t_type != kZVTokenTypeIdentifier || !x_point.TokenIs("in"))
    {
        // Any word but "in" belongs to the caller, and the missing delay is not an error.
        x_point.Backup();
        return kZVParseStatusNormal;
    }
    if (ZVScriptPointParseExpression(x_point, false, true, r_delay) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDelay, x_point);
        return kZVParseStatusError;
    }
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    const ZVTokenEntry *t_row = nullptr;
    // The unit is optional. "in 2 seconds" gives unit 192 when the word's row is the function with
    // that id; "in 2" alone keeps 237, ticks.
    if (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal)
    {
        if (t_row->token_class == kZVTokenClassFunction &&
            (t_row->id == kZVDelayUnitMilliseconds || t_row->id == kZVDelayUnitSeconds ||
             t_row->id == kZVDelayUnitTicks))
        {
            r_unit = t_row->id;
            return kZVParseStatusNormal;
        }
        // "second" can be found as the ordinal chunk word with id 12 instead of as a function, and
        // must still mean seconds.
        if (t_row->token_class == kZVTokenClassChunk && t_row->id == kZVChunkTypeSecond)
        {
            r_unit = kZVDelayUnitSeconds;
            return kZVParseStatusNormal;
        }
    }
    // A word that is no unit is given back for the caller, and ticks stand.
    x_point.Backup();
    return kZVParseStatusNormal;
}
