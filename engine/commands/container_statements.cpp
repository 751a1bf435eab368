/*
 * Parses and runs five statements that change data in containers: filter, replace, sort, convert
 * and delete. Parse walks the script point, keeps the expression and chunk nodes it builds in
 * members and returns an error status at a wrong word; the destructor frees those nodes. Exec may
 * run only after a Parse that succeeded, since it uses the required nodes without a null test. It
 * evaluates them, hands the values to the engine's Exec functions and, where a result comes back,
 * stores it through a chunk's Set or, for a source that can't be written to, in the it variable.
 */
#include "engine/commands/container_statements.h"

#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_containers.h"
#include "engine/exec/exec_dates.h"
#include "engine/exec/exec_filter.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/exec_navigation.h"
#include "engine/exec/exec_sort.h"
#include "engine/exec/exec_strings.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token_ids.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"
#include "foundation/string.h"

namespace
{

// A container chunk tried first; otherwise an expression. False (no error recorded) when neither parses.
bool ParseContainerOrExpression(ZVScriptPoint &x_point, ZVChunk *&r_chunk, ZVExpression *&r_expression)
{
    r_chunk = nullptr;
    r_expression = nullptr;
    // The chunk trial moves the point even when its result is rejected, so the start is kept here
    // and put back before the expression is read. Without that the expression would begin in the
    // middle of the source.
    ZVScriptPoint t_saved(x_point);
    {
        ZVErrorSuppression t_suppress;
        ZVExpression *t_chunk = ZVNewChunk(true);
        if (t_chunk != nullptr && t_chunk->Parse(x_point, false) == kZVParseStatusNormal)
        {
            // Only what can be written back is a container: a chunk of a literal or of a function's value
            // is the start of an expression.
            ZVChunk *t_candidate = static_cast<ZVChunk *>(t_chunk);
            if (t_candidate->GetDestKind() == kZVChunkDestVariable || !t_candidate->HasNoObjectParts() ||
                t_candidate->GetUrlPart() != nullptr)
            {
                r_chunk = t_candidate;
                return true;
            }
        }
        delete t_chunk;
    }
    x_point.Assign(t_saved);
    if (ZVScriptPointParseExpression(x_point, false, true, r_expression) == kZVParseStatusNormal)
        return true;
    delete r_expression;
    // The pointer is cleared after the delete because it is a member of the statement, whose
    // destructor deletes it again.
    r_expression = nullptr;
    return false;
}

// For places where the script must name something that can be written to. Unlike
// ParseContainerOrExpression it neither restores the point nor mutes errors, so on null the caller
// has to fail the statement. On success the caller owns the chunk.
ZVChunk *ParseDestination(ZVScriptPoint &x_point)
{
    ZVExpression *t_chunk = ZVNewChunk(true);
    if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_chunk;
        return nullptr;
    }
    return static_cast<ZVChunk *>(t_chunk);
}

// The value of a source: the container's or the expression's.
bool EvalSource(ZVExecContext &x_context, ZVChunk *p_chunk, ZVExpression *p_expression, uint32_t p_error,
                ZVValueRef &r_value)
{
    // Exactly one of the two nodes is set after a successful parse. The cast gives both branches
    // of the conditional the same pointer type.
    return x_context.EvalExprAsValue(p_chunk != nullptr ? static_cast<ZVExpression *>(p_chunk) : p_expression, p_error,
                                     r_value);
}

} // namespace

// ---- filter.

ZVFilter::~ZVFilter()
{
    delete m_source_chunk;
    delete m_source;
    delete m_pattern;
    delete m_destination;
}

// Reads an optional unit with of, the source, a match word, the pattern and an optional into
// clause, in that order. The defaults fill the gaps: filter x with "a*" keeps the lines that match
// a wildcard.
ZVParseStatus ZVFilter::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    struct UnitWord
    {
        const char *word;
        uint32_t unit;
    };
    // Tried before the source, so one of these words at the start is taken as a unit and must be
    // followed by of.
    static const UnitWord kUnits[] = {{"lines", kZVFilterUnitLines},
                                      {"items", kZVFilterUnitItems},
                                      {"keys", kZVFilterUnitKeys},
                                      {"elements", kZVFilterUnitElements}};
    for (const UnitWord &t_row : kUnits)
        if (ZVCommandSkipWord(x_point, t_row.word))
        {
            m_unit = t_row.unit;
            if (!ZVCommandSkipWord(x_point, "of"))
                return ZVCommandFail(x_point, kZVParseErrorFilterSource);
            break;
        }
    if (!ParseContainerOrExpression(x_point, m_source_chunk, m_source))
        return ZVCommandFail(x_point, kZVParseErrorFilterSource);

    // The words with and matching keep what matches; without and not matching keep the rest. After
    // where, m_invert stays false and the condition alone decides.
    if (ZVCommandSkipWord(x_point, "with") || ZVCommandSkipWord(x_point, "matching"))
        m_invert = false;
    else if (ZVCommandSkipWord(x_point, "without"))
        m_invert = true;
    else if (ZVCommandSkipWord(x_point, "not"))
    {
        if (!ZVCommandSkipWord(x_point, "matching"))
            return ZVCommandFail(x_point, kZVParseErrorFilterMatch);
        m_invert = true;
    }
    else if (ZVCommandSkipWord(x_point, "where"))
        m_match = kZVFilterMatchWhere;
    else
        return ZVCommandFail(x_point, kZVParseErrorFilterMatch);

    if (m_match != kZVFilterMatchWhere)
    {
        // Both regex and wildcard may be left out, and so may pattern after either. The word
        // wildcard changes nothing, because it is the default.
        if (ZVCommandSkipWord(x_point, "regex"))
        {
            m_match = kZVFilterMatchRegex;
            ZVCommandSkipWord(x_point, "pattern");
        }
        else if (ZVCommandSkipWord(x_point, "wildcard"))
            ZVCommandSkipWord(x_point, "pattern");
    }
    if (ZVScriptPointParseExpression(x_point, false, true, m_pattern) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorFilterPattern);
    if (ZVCommandSkipWord(x_point, "into") && (m_destination = ParseDestination(x_point)) == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorFilterSource);
    return kZVParseStatusNormal;
}

// Lines and items are filtered as a string, keys and elements as an array. A source that does not
// convert to the needed form raises the source error before any matching starts.
void ZVFilter::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVValueRef> t_source;
    if (!EvalSource(x_context, m_source_chunk, m_source, kZVExecErrorFilterSource, t_source.Out()))
        return;
    ZVAutoRelease<ZVStringRef> t_pattern;
    // A where condition has no single value to compute beforehand: the unevaluated expression goes
    // to the filter function, and t_pattern stays unused.
    if (m_match != kZVFilterMatchWhere &&
        !x_context.EvalExprAsString(m_pattern, kZVExecErrorFilterPattern, t_pattern.Out()))
        return;

    ZVAutoRelease<ZVValueRef> t_result;
    bool t_text = m_unit == kZVFilterUnitLines || m_unit == kZVFilterUnitItems;
    if (t_text)
    {
        ZVAutoRelease<ZVStringRef> t_string;
        if (!x_context.ConvertToString(t_source.Get(), t_string.Out()))
        {
            x_context.Throw(kZVExecErrorFilterSource);
            return;
        }
        bool t_items = m_unit == kZVFilterUnitItems;
        // A typed local is needed because the filter functions fill a ZVStringRef, while t_result
        // holds a ZVValueRef. The assignment below hands the reference over to t_result.
        ZVStringRef t_kept = nullptr;
        if (m_match == kZVFilterMatchWhere)
            ZVStringsExecFilterWhere(x_context, t_string.Get(), m_pattern, m_invert, t_items, t_kept);
        else if (m_match == kZVFilterMatchRegex)
            ZVStringsExecFilterRegex(x_context, t_string.Get(), t_pattern.Get(), m_invert, t_items, t_kept);
        else
            ZVStringsExecFilterWildcard(x_context, t_string.Get(), t_pattern.Get(), m_invert, t_items, t_kept);
        t_result.Out() = t_kept;
    }
    else
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        if (!x_context.ConvertToArray(t_source.Get(), t_array.Out()))
        {
            x_context.Throw(kZVExecErrorFilterSource);
            return;
        }
        bool t_keys = m_unit == kZVFilterUnitKeys;
        ZVArrayRef t_kept = nullptr;
        if (m_match == kZVFilterMatchWhere)
            ZVArraysExecFilterWhere(x_context, t_array.Get(), m_pattern, m_invert, t_keys, t_kept);
        else if (m_match == kZVFilterMatchRegex)
            ZVArraysExecFilterRegex(x_context, t_array.Get(), t_pattern.Get(), m_invert, t_keys, t_kept);
        else
            ZVArraysExecFilterWildcard(x_context, t_array.Get(), t_pattern.Get(), m_invert, t_keys, t_kept);
        t_result.Out() = t_kept;
    }
    // A null result counts as a failure even when no error was raised, so null is not stored. The
    // status is set back to normal before the filter's own store error is thrown.
    if (x_context.HasError() || t_result.Get() == nullptr)
    {
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(kZVExecErrorFilterStore);
        return;
    }

    // The into clause wins over the source. With neither, as for a literal list, the result goes
    // to the it variable.
    ZVChunk *t_target = m_destination != nullptr ? m_destination : m_source_chunk;
    if (t_target == nullptr)
    {
        x_context.SetIt(t_result.Get());
        return;
    }
    if (!t_target->Set(x_context, kZVPrepositionInto, t_result.Get(), false))
    {
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(kZVExecErrorFilterStore);
    }
}

// ---- replace.

ZVReplace::~ZVReplace()
{
    delete m_pattern;
    delete m_replacement;
    delete m_container;
}

// One shared error covers the pattern, with and the replacement; the container and the style
// clause have errors of their own. Once replacing or preserving is read, styles must follow.
ZVParseStatus ZVReplace::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_pattern) != kZVParseStatusNormal ||
        !ZVCommandSkipWord(x_point, "with") ||
        ZVScriptPointParseExpression(x_point, false, true, m_replacement) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorReplaceExpression);
    if (!ZVCommandSkipWord(x_point, "in") || (m_container = ParseDestination(x_point)) == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorReplaceContainer);
    if (ZVCommandSkipWord(x_point, "replacing"))
        m_style = 1;
    else if (ZVCommandSkipWord(x_point, "preserving"))
        m_style = 2;
    if (m_style != 0 && !ZVCommandSkipWord(x_point, "styles"))
        return ZVCommandFail(x_point, kZVParseErrorReplaceStyles);
    return kZVParseStatusNormal;
}

// Without a style clause the container's text is read, replaced as a plain string and written back
// whole. With one, the field is edited through its chunk and nothing is written back here.
void ZVReplace::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_pattern, t_replacement;
    if (!x_context.EvalExprAsString(m_pattern, kZVExecErrorReplacePattern, t_pattern.Out()))
        return;
    // An empty pattern would match between every two characters.
    if (ZVStringIsEmpty(t_pattern.Get()))
    {
        x_context.Throw(kZVExecErrorReplacePattern);
        return;
    }
    // Evaluated only after the pattern has been accepted, so a replacement with side effects does
    // not run when the pattern is empty.
    if (!x_context.EvalExprAsString(m_replacement, kZVExecErrorReplaceReplacement, t_replacement.Out()))
        return;
    if (m_style != 0)
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        {
            // The lookup is muted and its status reset, so a container that is no object, such as
            // a variable, ends in the field error below and not in whatever the lookup raised.
            ZVErrorSuppression t_suppress;
            m_container->ResolveObject(x_context, t_object, t_part, false);
        }
        x_context.SetStatus(kZVExecStatusNormal);
        if (t_object == nullptr || t_object->GetType() != kZVChunkTypeField)
        {
            x_context.Throw(kZVExecErrorReplaceField);
            return;
        }
        ZVInterfaceExecReplaceInField(x_context, t_pattern.Get(), t_replacement.Get(), m_container, m_style == 2);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_text, t_result;
    if (!x_context.EvalExprAsString(m_container, kZVExecErrorReplaceContainer, t_text.Out()))
        return;
    ZVStringsExecReplace(x_context, t_pattern.Get(), t_replacement.Get(), t_text.Get(), t_result.Out());
    if (x_context.HasError() || t_result.Get() == nullptr)
        return;
    m_container->Set(x_context, kZVPrepositionInto, t_result.Get(), false);
}

// ---- sort.

ZVSort::~ZVSort()
{
    delete m_target;
    delete m_key;
}

// Direction, type and unit words in any order; "by" and its key end the statement.
ZVParseStatus ZVSort::ParseOptions(ZVScriptPoint &x_point, bool &r_by)
{
    struct OptionWord
    {
        const char *word;
        uint32_t *slot;
        uint32_t value;
    };
    // Each row points at the member it sets, so one loop serves both direction and type. The
    // pointers belong to this statement, which is why the table can't be static.
    const OptionWord kWords[] = {
        {"ascending", &m_direction, kZVSortAscending},
        {"descending", &m_direction, kZVSortDescending},
        {"text", &m_type, kZVSortTypeText},
        {"binary", &m_type, kZVSortTypeBinary},
        {"numeric", &m_type, kZVSortTypeNumeric},
        {"international", &m_type, kZVSortTypeInternational},
        {"datetime", &m_type, kZVSortTypeDateTime},
    };
    r_by = false;
    // Each turn takes one option word and starts over, so a later word replaces an earlier one of
    // its kind: text descending numeric ends as descending and numeric. A turn that finds none
    // tries by once and returns.
    for (;;)
    {
        bool t_found = false;
        for (const OptionWord &t_row : kWords)
            if (ZVCommandSkipWord(x_point, t_row.word))
            {
                *t_row.slot = t_row.value;
                t_found = true;
                break;
            }
        if (t_found)
            continue;
        if (ZVCommandSkipWord(x_point, "by"))
        {
            if (ZVScriptPointParseExpression(x_point, false, true, m_key) != kZVParseStatusNormal)
                return ZVCommandFail(x_point, kZVParseErrorSortKey);
            r_by = true;
        }
        return kZVParseStatusNormal;
    }
}

// Options may stand before the unit, after it and after the target. For example, sort numeric
// lines of x descending reads numeric, the unit lines, of, the target x and then descending. Once
// by and its key are read, no target is looked for.
ZVParseStatus ZVSort::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    bool t_by = false;
    if (ParseOptions(x_point, t_by) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (t_by)
    {
        // "by" before any target or unit sorts cards.
        m_unit = kZVSortUnitCard;
        return kZVParseStatusNormal;
    }
    bool t_unit = true;
    if (ZVCommandSkipWord(x_point, "lines"))
        m_unit = kZVSortUnitLine;
    else if (ZVCommandSkipWord(x_point, "items"))
        m_unit = kZVSortUnitItem;
    else if (ZVCommandSkipWord(x_point, "cards"))
        m_unit = kZVSortUnitCard;
    else if (ZVCommandSkipWord(x_point, "marked"))
    {
        if (!ZVCommandSkipWord(x_point, "cards"))
            return ZVCommandFail(x_point, kZVParseErrorSortTarget);
        m_unit = kZVSortUnitMarkedCard;
    }
    else
        t_unit = false;
    bool t_of = t_unit && (ZVCommandSkipWord(x_point, "of") || ZVCommandSkipWord(x_point, "in"));

    if (ParseOptions(x_point, t_by) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!t_by)
    {
        // ZVCommandAtEnd reads a token when it is not at the end, so it gets a copy; x_point must
        // still stand before the target's first word.
        ZVScriptPoint t_probe(x_point);
        if (!ZVCommandAtEnd(t_probe))
        {
            if ((m_target = ParseDestination(x_point)) == nullptr)
                return ZVCommandFail(x_point, kZVParseErrorSortTarget);
            if (ParseOptions(x_point, t_by) != kZVParseStatusNormal)
                return kZVParseStatusError;
        }
        else if (t_of)
            return ZVCommandFail(x_point, kZVParseErrorSortTarget);
    }
    // Reached by a bare sort or by sort descending: options alone do not say what to sort.
    if (m_target == nullptr && !t_unit)
        return ZVCommandFail(x_point, kZVParseErrorSortNothing);
    return kZVParseStatusNormal;
}

// Takes one of three routes: the cards of a stack, the text of a field, or a string that is read,
// sorted and written back to the same chunk.
void ZVSort::Exec(ZVExecContext &x_context)
{
    uint32_t t_unit = m_unit;
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (m_target != nullptr)
    {
        // The lookup is only a test, since a variable is a valid target without an object. The old
        // status is put back, so a failed lookup does not end the statement.
        ZVExecStatus t_status = x_context.GetStatus();
        {
            ZVErrorSuppression t_suppress;
            if (!m_target->ResolveObject(x_context, t_object, t_part, false))
                t_object = nullptr;
        }
        x_context.SetStatus(t_status);
        // A button's text is sorted as text, not the button.
        if (t_object != nullptr && t_object->GetType() == kZVChunkTypeButton)
            t_object = nullptr;
        // For object types numbered above group, a card unit is read as lines. This depends on the
        // numeric order of the chunk type ids.
        if (t_object != nullptr && t_object->GetType() > kZVChunkTypeGroup &&
            (t_unit == kZVSortUnitCard || t_unit == kZVSortUnitMarkedCard))
            t_unit = kZVSortUnitLine;
    }
    else if (!ZVInterfaceEvalDefaultStack(x_context, t_object))
        return;

    bool t_ascending = m_direction != kZVSortDescending;
    // With no target, t_object is the default stack and its cards are sorted. With one, only a
    // card unit on a resolved object leads here. Either way the object must be a stack.
    if (m_target == nullptr || (t_object != nullptr && (t_unit == kZVSortUnitCard || t_unit == kZVSortUnitMarkedCard)))
    {
        if (t_object == nullptr || t_object->GetType() != kZVChunkTypeStack)
        {
            x_context.Throw(kZVExecErrorSortObject);
            return;
        }
        ZVInterfaceExecSortCardsOfStack(x_context, t_object, t_ascending, m_type, m_key,
                                        t_unit == kZVSortUnitMarkedCard);
        return;
    }
    if (t_unit == kZVSortUnitNone)
        t_unit = kZVSortUnitLine;
    if (t_object != nullptr)
    {
        if (t_object->GetType() != kZVChunkTypeField)
        {
            x_context.Throw(kZVExecErrorSortObject);
            return;
        }
        ZVInterfaceExecSortField(x_context, t_object, t_part, t_unit, t_ascending, m_type, m_key);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_text, t_sorted;
    if (!x_context.EvalExprAsString(m_target, kZVExecErrorSortTarget, t_text.Out()))
        return;
    ZVInterfaceExecSortContainer(x_context, t_text.Get(), t_unit, t_ascending, m_type, m_key, t_sorted.Out());
    if (x_context.HasError() || t_sorted.Get() == nullptr)
        return;
    m_target->Set(x_context, kZVPrepositionInto, t_sorted.Get(), false);
}

// ---- convert.

ZVConvert::~ZVConvert()
{
    delete m_source_chunk;
    delete m_source;
}

// Fills r_pair with one or two codes, each the sum of a base, a format and a modifier: english
// long date gives 1000 + 11 + 3 = 1014, system seconds 2000 + 5 = 2005. With a single format the
// second entry keeps its initial 0.
ZVParseStatus ZVConvert::ParseFormats(ZVScriptPoint &x_point, uint32_t r_pair[2])
{
    for (uint32_t t_index = 0; t_index < 2; t_index++)
    {
        uint32_t t_base = 0;
        if (ZVCommandSkipWord(x_point, "english"))
            t_base = kZVConvertFormatEnglish;
        else if (ZVCommandSkipWord(x_point, "system"))
            t_base = kZVConvertFormatSystem;

        uint32_t t_format = kZVConvertFormatNone;
        uint32_t t_modifier = 0;
        if (ZVCommandSkipWord(x_point, "seconds") || ZVCommandSkipWord(x_point, "secs"))
            t_format = kZVConvertFormatSeconds;
        else if (ZVCommandSkipWord(x_point, "dateitems"))
            t_format = kZVConvertFormatDateItems;
        else
        {
            if (ZVCommandSkipWord(x_point, "short"))
                t_modifier = 1;
            else if (ZVCommandSkipWord(x_point, "abbreviated") || ZVCommandSkipWord(x_point, "abbrev") ||
                     ZVCommandSkipWord(x_point, "abbr"))
                t_modifier = 2;
            else if (ZVCommandSkipWord(x_point, "long") || ZVCommandSkipWord(x_point, "detailed"))
                t_modifier = 3;
            else if (ZVCommandSkipWord(x_point, "internet"))
                t_modifier = 4;
            // A bare date or time counts as short, modifier 1, so date gives 11 + 1 = 12. The
            // highest time code, internet time, is 7 + 4 = 11, so the two ranges do not meet.
            if (ZVCommandSkipWord(x_point, "date"))
                t_format = kZVConvertFormatDate + (t_modifier == 0 ? 1 : t_modifier);
            else if (ZVCommandSkipWord(x_point, "time"))
                t_format = kZVConvertFormatTime + (t_modifier == 0 ? 1 : t_modifier);
            else
            {
                // The end test reads from a copy. Only a statement that stops here without a base
                // or modifier has no format; convert x to long has a bad one.
                ZVScriptPoint t_probe(x_point);
                bool t_end = ZVCommandAtEnd(t_probe);
                return ZVCommandFail(x_point, t_end && t_modifier == 0 && t_base == 0 ? kZVParseErrorConvertNoFormat
                                                                            : kZVParseErrorConvertBadFormat);
            }
        }
        r_pair[t_index] = t_base + t_format;
        ZVScriptPoint t_probe(x_point);
        // The joining operator decides whether a second round runs; without it the pair is
        // complete. After the second format another operator is an error, since r_pair has room
        // for two.
        if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassBinaryOperator, 25) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        // seconds and dateitems stand alone: nothing pairs with them.
        if (t_index == 1 || t_format == kZVConvertFormatSeconds || t_format == kZVConvertFormatDateItems)
            return ZVCommandFail(x_point, kZVParseErrorConvertAnd);
    }
    return kZVParseStatusNormal;
}

ZVParseStatus ZVConvert::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseContainerOrExpression(x_point, m_source_chunk, m_source))
        return ZVCommandFail(x_point, kZVParseErrorConvertSource);
    if (ZVCommandSkipWord(x_point, "from") && ParseFormats(x_point, m_from) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandSkipWord(x_point, "to"))
        return ZVCommandFail(x_point, kZVParseErrorConvertTo);
    return ParseFormats(x_point, m_to);
}

// A source chunk gets the converted value back; any other source can't be written to, so its value
// goes to the it variable. Nothing is stored when the conversion fails.
void ZVConvert::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVValueRef> t_value;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!EvalSource(x_context, m_source_chunk, m_source, kZVExecErrorConvertSource, t_value.Out()))
        return;
    if (!x_context.ConvertToString(t_value.Get(), t_text.Out()))
    {
        x_context.Throw(kZVExecErrorConvertSource);
        return;
    }
    ZVAutoRelease<ZVValueRef> t_output;
    ZVDateTimeExecConvert(x_context, t_text.Get(), m_from[0], m_from[1], m_to[0], m_to[1], t_output.Out());
    if (x_context.HasError() || t_output.Get() == nullptr)
        return;
    if (m_source_chunk == nullptr)
    {
        x_context.SetIt(t_output.Get());
        return;
    }
    if (!m_source_chunk->Set(x_context, kZVPrepositionInto, t_output.Get(), false))
    {
        x_context.SetStatus(kZVExecStatusNormal);
        x_context.Throw(kZVExecErrorConvertStore, t_output.Get());
    }
}

// ---- delete.

ZVDelete::~ZVDelete()
{
    delete m_variable;
    ZVExpression *t_list = m_targets;
    ZVChunkListDelete(t_list);
    delete m_path;
}

// Tries a variable, session, a path or URL, and last a target list. A keyword is final once taken,
// so a bad name or path after it is an error and does not fall back to the selection.
ZVParseStatus ZVDelete::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandSkipWord(x_point, "local") || ZVCommandSkipWord(x_point, "global") ||
        ZVCommandSkipWord(x_point, "variable") || ZVCommandSkipWord(x_point, "var") ||
        ZVCommandSkipWord(x_point, "constant"))
    {
        // The name must be one that FindVariable knows at this point; subscripts may follow it, as
        // in delete variable x[2].
        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
            x_point.FindVariable(x_point.GetToken(), m_variable) != kZVParseStatusNormal || m_variable == nullptr)
            return ZVCommandFail(x_point, kZVParseErrorDeleteVariable);
        m_variable->InitPosition(x_point);
        if (m_variable->ParseSubscripts(x_point) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorDeleteVariable);
        return kZVParseStatusNormal;
    }
    if (ZVCommandSkipWord(x_point, "session"))
    {
        m_session = true;
        return kZVParseStatusNormal;
    }
    bool t_url = false;
    // The assignment comes last in the chain, so t_url turns true only for url. The other three
    // words are not told apart later: Exec sends each to ZVFilesExecDeleteFile.
    if (ZVCommandSkipWord(x_point, "file") || ZVCommandSkipWord(x_point, "folder") ||
        ZVCommandSkipWord(x_point, "directory") || (t_url = ZVCommandSkipWord(x_point, "url")))
    {
        m_url = t_url;
        if (ZVScriptPointParseExpression(x_point, false, true, m_path) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorDeletePath);
        return kZVParseStatusNormal;
    }

    // The target list is tentative: without one, the selection is deleted.
    ZVScriptPoint t_saved(x_point);
    ZVExpression *t_list = nullptr;
    {
        ZVErrorSuppression t_suppress;
        if (ParseTargetList(x_point, true, t_list) != kZVParseStatusNormal)
        {
            ZVChunkListDelete(t_list);
            x_point.Assign(t_saved);
        }
    }
    m_targets = static_cast<ZVChunk *>(t_list);
    return kZVParseStatusNormal;
}

// The parsed forms are tested in turn. In a target list the first target sets the family
// (variables, text of a field or button, or whole objects), and the list goes to one engine call
// as a group.
void ZVDelete::Exec(ZVExecContext &x_context)
{
    if (m_variable != nullptr)
    {
        ZVEngineExecDeleteVariable(x_context, m_variable);
        return;
    }
    if (m_session)
    {
        x_context.Throw(kZVExecErrorSession);
        return;
    }
    if (m_path != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (!x_context.EvalExprAsString(m_path, kZVExecErrorDeletePath, t_path.Out()))
            return;
        if (m_url)
            ZVNetworkExecDeleteUrl(x_context, t_path.Get());
        else
            ZVFilesExecDeleteFile(x_context, t_path.Get());
        return;
    }
    if (m_targets == nullptr)
    {
        ZVInterfaceExecDeleteSelection(x_context);
        return;
    }

    // Up to 8 targets fit the array on the stack; 9 or more use the heap, with nothrow so that
    // lack of memory becomes a script error and not an exception.
    uint32_t t_count = 0;
    for (ZVChunk *t_chunk = m_targets; t_chunk != nullptr; t_chunk = t_chunk->GetNext())
        t_count++;
    ZVChunk *t_inline[8];
    ZVChunk **t_chunks = t_count <= 8 ? t_inline : new (std::nothrow) ZVChunk *[t_count];
    if (t_chunks == nullptr)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    // Has to run on every way out from here on; it frees the array only when it came from the
    // heap.
    auto t_done = [&]() {
        if (t_chunks != t_inline)
            delete[] t_chunks;
    };
    uint32_t t_index = 0;
    for (ZVChunk *t_chunk = m_targets; t_chunk != nullptr; t_chunk = t_chunk->GetNext())
        t_chunks[t_index++] = t_chunk;

    // Chunks of variables (or whole variables and their elements) are deleted as a group.
    bool t_variable = m_targets->GetDestKind() == kZVChunkDestVariable && m_targets->HasNoObjectParts();
    if (t_variable)
    {
        // A mixed list is refused before anything is deleted: a variable followed by an object
        // raises the chunk error and both stay.
        for (uint32_t i = 0; i < t_count; i++)
            if (t_chunks[i]->GetDestKind() != kZVChunkDestVariable || !t_chunks[i]->HasNoObjectParts())
            {
                x_context.Throw(kZVExecErrorDeleteChunk);
                t_done();
                return;
            }
        ZVEngineExecDeleteVariableChunks(x_context, t_chunks, t_count);
        t_done();
        return;
    }

    ZVObject *t_first = nullptr;
    uint32_t t_part = 0;
    if (!m_targets->GetObject(x_context, t_first, t_part, true))
    {
        t_done();
        return;
    }
    if ((t_first->GetType() == kZVChunkTypeField || t_first->GetType() == kZVChunkTypeButton) &&
        m_targets->HasTextParts())
    {
        for (uint32_t i = 0; i < t_count; i++)
            if (!t_chunks[i]->HasTextParts())
            {
                x_context.Throw(kZVExecErrorDeleteChunk);
                t_done();
                return;
            }
        ZVInterfaceExecDeleteFieldChunks(x_context, t_chunks, t_count);
        t_done();
        return;
    }
    ZVObject *t_objects_inline[8];
    ZVObject **t_objects = t_count <= 8 ? t_objects_inline : new (std::nothrow) ZVObject *[t_count];
    if (t_objects == nullptr)
    {
        x_context.Throw(kZVExecErrorOutOfMemory);
        t_done();
        return;
    }
    bool t_ok = true;
    // The loop stops at the first target that does not resolve, and deletion starts only when each
    // one has, so a bad last target leaves the earlier objects in place.
    for (uint32_t i = 0; t_ok && i < t_count; i++)
        t_ok = t_chunks[i]->GetObject(x_context, t_objects[i], t_part, true);
    if (t_ok)
        ZVInterfaceExecDeleteObjects(x_context, t_objects, t_count);
    if (t_objects != t_objects_inline)
        delete[] t_objects;
    t_done();
}
