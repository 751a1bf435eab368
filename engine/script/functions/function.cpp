/*
 * Turns calls of built-in functions into expression nodes: parses their arguments, prints them
 * back as text and evaluates them. For a table-driven node, Parse consumes the keyword, then
 * ParseForm checks the argument count and fills the slots; Eval later converts those slots to the
 * kinds of the chosen body and hands them to its thunk. The slots are the state these steps share:
 * the node owns the expressions in them, and null means the argument was left out. The node keeps
 * references to its row and thunks, so both must outlive it. The free functions at the end supply
 * default arguments, box results and report absent bodies.
 */
#include "engine/script/functions/function.h"

#include <new>

#include "engine/objects/legacy_helpers.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/property_ref.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/script/token_ids.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/name.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// A linear scan in which the first matching entry wins, so an id with several keywords gets the
// one listed first. The result is never the caller's to free.
const char *ZVFunction::GetKeyword(uint32_t p_id)
{
    const ZVTokenEntry *t_table = kZVTokenTables[kZVTokenTableFactors];
    for (uint32_t i = 0; i < kZVTokenTableSizes[kZVTokenTableFactors]; i++)
        if (t_table[i].token_class == kZVTokenClassFunction && t_table[i].id == p_id)
            return t_table[i].keyword;
    return "function";
}

// A false return can leave x_text with part of the call already appended.
bool ZVFunction::Describe(ZVStringRef x_text) const
{
    if (!ZVStringAppendFormat(x_text, "%s(", GetKeyword(m_id)))
        return false;
    // Cleared only once a slot has been printed, so skipped null slots leave no stray comma: slots
    // a, null, b give "a,b".
    bool t_first = true;
    for (uint32_t i = 0; i < GetSlotCount(); i++)
    {
        ZVExpression *t_slot = GetSlot(i);
        if (t_slot == nullptr)
            continue;
        if (!t_first && !ZVStringAppendFormat(x_text, ","))
            return false;
        if (!t_slot->Describe(x_text))
            return false;
        t_first = false;
    }
    return ZVStringAppendFormat(x_text, ")");
}

void ZVFunction::SkipKeyword(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    x_point.Next(t_type);
    // Must follow Next: the position is taken from the point once the keyword has been read, and
    // AddParseError reports it for codes placed at the node.
    InitPosition(x_point);
}

void ZVFunction::AddParseError(ZVScriptPoint &x_point, uint16_t p_code, bool p_at_node)
{
    if (p_at_node)
        g_parse_errors.Add(p_code, m_line, m_column);
    else
        g_parse_errors.AddAtPoint(p_code, x_point);
}

ZVParseStatus ZVFunction::ParseForm(ZVScriptPoint &x_point, bool p_the, ZVFunctionForm p_form, uint16_t p_code,
                                    bool p_at_node, ZVExpression **r_slots, uint32_t p_slot_count)
{
    // Several forms return without touching the slots, so they are cleared first; a null slot is
    // what later marks an omitted argument.
    for (uint32_t i = 0; i < p_slot_count; i++)
        r_slots[i] = nullptr;

    uint32_t t_minimum = 0, t_maximum = 0;
    switch (p_form)
    {
    case kZVFunctionFormNone:
        if (p_the)
            return kZVParseStatusNormal;
        // Without "the", both limits stay 0, so an argument list is still read but must be empty.
        break;
    case kZVFunctionFormOne:
    case kZVFunctionFormOneOrTwo:
    {
        // A keyword that ends its line takes nothing: the one error says the argument is missing.
        ZVScriptPoint t_peek(x_point);
        ZVTokenType t_type;
        if (t_peek.Next(t_type) != kZVParseStatusNormal)
        {
            // Returns without p_code, unlike the other failures here.
            g_parse_errors.AddAtPoint(kZVParseErrorNoOf, x_point);
            return kZVParseStatusError;
        }
        if (p_the)
        {
            // The "the" wording can give only one argument, so for the one-or-two form the second
            // slot stays null.
            if (ParseOfExpression(x_point, true, r_slots[0]) != kZVParseStatusNormal)
            {
                AddParseError(x_point, p_code, p_at_node);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        t_minimum = 1;
        t_maximum = p_form == kZVFunctionFormOne ? 1 : 2;
        break;
    }
    case kZVFunctionFormOptionalOne:
        if (p_the)
        {
            // A missing "of" is not an error here: the slot stays null and the node counts as
            // parsed without an argument.
            if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) != kZVParseStatusNormal)
                return kZVParseStatusNormal;
            if (ZVScriptPointParseExpression(x_point, true, false, r_slots[0]) != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorBadArgument, x_point);
                AddParseError(x_point, p_code, p_at_node);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        t_maximum = 1;
        break;
    case kZVFunctionFormNoneOrOne:
        if (p_the)
            return kZVParseStatusNormal;
        t_maximum = 1;
        break;
    case kZVFunctionFormNoneToTwo:
        if (p_the)
            return kZVParseStatusNormal;
        t_maximum = 2;
        break;
    case kZVFunctionFormOneNoThe:
        if (p_the)
        {
            AddParseError(x_point, p_code, p_at_node);
            return kZVParseStatusError;
        }
        t_minimum = t_maximum = 1;
        break;
    case kZVFunctionFormTwo:
        // This form and the longer ones below ignore p_the and go on to the argument list either
        // way.
        t_minimum = t_maximum = 2;
        break;
    case kZVFunctionFormTwoOrThree:
        t_minimum = 2;
        t_maximum = 3;
        break;
    case kZVFunctionFormThree:
        t_minimum = t_maximum = 3;
        break;
    case kZVFunctionFormFourOrFive:
        t_minimum = 4;
        t_maximum = 5;
        break;
    case kZVFunctionFormSix:
        t_minimum = t_maximum = 6;
        break;
    }

    ZVExpression *t_arguments[kZVMaxArguments] = {};
    uint32_t t_count = 0;
    if (ParseArgumentList(x_point, t_arguments, t_count) != kZVParseStatusNormal)
    {
        AddParseError(x_point, p_code, p_at_node);
        return kZVParseStatusError;
    }
    // The form sets the range and p_slot_count guards the caller's array. For the one-or-two form
    // the range is 1 to 2, so three arguments are refused.
    if (t_count < t_minimum || t_count > t_maximum || t_count > p_slot_count)
    {
        // The arguments have not reached the slots yet, so no node would free them.
        DeleteArguments(t_arguments, t_count);
        AddParseError(x_point, p_code, p_at_node);
        return kZVParseStatusError;
    }
    for (uint32_t i = 0; i < t_count; i++)
    {
        // From here the slots' owner is responsible for deleting the expressions.
        t_arguments[i]->SetParent(this);
        r_slots[i] = t_arguments[i];
    }
    return kZVParseStatusNormal;
}

// ---- The table-driven class.

ZVFuncTable::ZVFuncTable(const ZVFunctionRow &p_row, const ZVFunctionThunks &p_thunks)
    : ZVFunction(p_row.id), m_row(p_row), m_thunks(p_thunks)
{
}

// Walks the whole array, not just slot_count entries, because Parse offers ParseForm all of it.
ZVFuncTable::~ZVFuncTable()
{
    for (ZVExpression *t_slot : m_slots)
        delete t_slot;
}

ZVParseStatus ZVFuncTable::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    return ParseForm(x_point, p_the, m_row.form, m_row.parse_code, (m_row.flags & kZVFunctionCodeAtNode) != 0,
                     m_slots, kZVFunctionMaxSlots);
}

void ZVFuncTable::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // With two bodies, the short one serves when the last optional slot was left out.
    const ZVFunctionBody *t_body = &m_row.body;
    ZVFunctionThunk t_thunk = m_thunks.body;
    // With slot_count 2 and slot 1 null, the short body and its thunk are taken together; arity
    // and kinds must come from the same body as the thunk that unpacks them.
    if (m_thunks.short_body != nullptr && m_row.slot_count > 0 && m_slots[m_row.slot_count - 1] == nullptr)
        t_body = &m_row.short_body, t_thunk = m_thunks.short_body;

    ZVExecValue t_values[kZVFunctionMaxSlots];
    // The cleanup loop at the end visits every entry, including those an early failure never
    // reached, so each needs a valid state now.
    for (ZVExecValue &t_value : t_values)
        t_value = ZVExecValueMakeNone();

    bool t_ok = true;
    uint32_t t_count = t_body->arity;
    bool t_reversed = (m_row.flags & kZVFunctionEvalReversed) != 0;
    for (uint32_t n = 0; t_ok && n < t_count; n++)
    {
        // Only the order of evaluation changes; each value still lands at its own index. With
        // arity 3, reversed, n = 0, 1, 2 visits slots 2, 1, 0.
        uint32_t i = t_reversed ? t_count - 1 - n : n;
        // An omitted argument is not refused as empty: a null slot goes to ZVFunctionEvalSlot
        // below and takes its default.
        if ((m_row.slot_flags[i] & kZVFunctionSlotNonEmpty) != 0 && m_slots[i] != nullptr)
        {
            // Evaluated as a value first, so that an empty one is refused instead of read as 0 or "".
            ZVExecValue t_any = ZVExecValueMakeNone();
            if (!x_context.EvalExprAsExecValue(m_slots[i], m_row.codes[i], t_any))
            {
                t_ok = false;
                break;
            }
            // Empty means no value at all, or a reference that is null or holds an empty value. A
            // number such as 0 is not a reference type, so it passes.
            bool t_empty = t_any.type == kZVExecValueTypeNone ||
                           (ZVExecTypeIsValueRef(t_any.type) &&
                            (t_any.valueref_value == nullptr || ZVValueIsEmpty(t_any.valueref_value)));
            if (t_empty)
            {
                ZVExecValueRelease(t_any);
                x_context.Throw(m_row.codes[i]);
                t_ok = false;
                break;
            }
            t_values[i].type = t_body->kinds[i];
            if (!ZVExecTypeConvert(x_context, t_any.type, &t_any, t_body->kinds[i], &t_values[i]))
            {
                // The type was set before the conversion, so a failed slot goes back to none;
                // otherwise the cleanup would release a payload that was never completed.
                t_values[i] = ZVExecValueMakeNone();
                x_context.Throw(m_row.codes[i]);
                t_ok = false;
            }
            continue;
        }
        t_ok = ZVFunctionEvalSlot(x_context, m_slots[i], t_body->kinds[i], m_row.codes[i], t_values[i]);
    }
    // The body runs only when every slot it needs was converted; after a failure r_value is not
    // written here.
    if (t_ok)
        t_thunk(x_context, t_values, r_value);
    // Reached on success and failure alike, so the values are released in one place.
    for (ZVExecValue &t_value : t_values)
        ZVExecValueRelease(t_value);
}

// ---- Shared helpers.

bool ZVFunctionEvalSlot(ZVExecContext &x_context, ZVExpression *p_expression, ZVExecValueType p_kind,
                        uint16_t p_code, ZVExecValue &r_slot)
{
    r_slot = ZVExecValueMakeNone();
    if (p_expression == nullptr)
    {
        switch (p_kind)
        {
        case kZVExecValueTypeStringRef:
        case kZVExecValueTypeValueRef:
            // Retained because the caller releases a default just as it does an evaluated value.
            // The generic value kind also defaults to the empty string.
            r_slot.stringref_value = ZVValueRetain(kZVEmptyString);
            break;
        case kZVExecValueTypeNameRef:
            r_slot.nameref_value = ZVValueRetain(kZVEmptyName);
            break;
        case kZVExecValueTypeDataRef:
            r_slot.dataref_value = ZVValueRetain(kZVEmptyData);
            break;
        case kZVExecValueTypeArrayRef:
            r_slot.arrayref_value = ZVValueRetain(kZVEmptyArray);
            break;
        default:
            // Other kinds keep the payload left by ZVExecValueMakeNone and only receive their type
            // below.
            break;
        }
        r_slot.type = p_kind;
        return true;
    }
    if (!x_context.EvalExprAsKind(p_expression, p_code, p_kind, &r_slot))
    {
        // Drops whatever the failed evaluation left, so the caller can release the slot regardless
        // of the outcome.
        r_slot = ZVExecValueMakeNone();
        return false;
    }
    r_slot.type = p_kind;
    return true;
}

void ZVFunctionStoreValue(ZVValueRef p_value, ZVExecValue &r_result)
{
    // A body that returns null yields an empty string to the script rather than a null reference.
    if (p_value == nullptr)
    {
        r_result = ZVExecValueMakeString(kZVEmptyString);
        return;
    }
    ZVExecValueFromValueRef(r_result, p_value);
}

void ZVFunctionBodyUnavailable(ZVExecContext &x_context, const char *p_body)
{
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringFormat(t_hint.Out(), "%s is not available in this build", p_body))
        x_context.Throw(kZVExecErrorCustom, t_hint.Get());
    else
        x_context.SetStatus(kZVExecStatusError);
}

// Differs from ZVFunctionBodyUnavailable only in its message, which names both the function and
// what it depends on.
void ZVFunctionNeedsSubsystem(ZVExecContext &x_context, const char *p_function, const char *p_subsystem)
{
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringFormat(t_hint.Out(), "%s needs %s, which this build does not have", p_function, p_subsystem))
        x_context.Throw(kZVExecErrorCustom, t_hint.Get());
    else
        x_context.SetStatus(kZVExecStatusError);
}
