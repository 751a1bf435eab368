/*
 * Turns a switch block into one flat statement list plus a table of entry points, and hands both
 * to the engine to run. Parse reads the optional value, then calls the shared block reader again
 * and again; each call adds lines to the same body and stops at a word that ends the run. A case
 * or default line stores the body's statement count at that moment as its offset, so the offsets
 * index the list that Exec passes on together with the value.
 */
#include "engine/commands/switch_statement.h"

#include "engine/commands/block_parse.h"
#include "engine/commands/command_parsing.h"
#include "engine/exec/control_structures.h"
#include "engine/script/error_list.h"
#include "engine/script/expression.h"
#include "engine/script/token_ids.h"
#include "engine/script/script_point.h"
#include "foundation/memory.h"

namespace
{

const ZVBlockParseErrors kSwitchErrors = {
    kZVParseErrorSwitchStatement, kZVParseErrorSwitchLexical, kZVParseErrorSwitchNotStatement,
    kZVParseErrorSwitchEnd, 0,
};

bool AtLineEnd(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    return x_point.Next(t_type) != kZVParseStatusNormal;
}

} // namespace

ZVSwitch::ZVSwitch()
    : m_value(nullptr), m_cases(nullptr), m_offsets(nullptr), m_case_count(0), m_case_capacity(0), m_default(-1),
      m_body(nullptr)
{
}

ZVSwitch::~ZVSwitch()
{
    delete m_value;
    for (uint32_t i = 0; i < m_case_count; i++)
        delete m_cases[i];
    ZVMemoryDeleteArray(m_cases);
    ZVMemoryDeleteArray(m_offsets);
    ZVStatementListDelete(m_body);
}

// Both arrays grow by eight slots at a time, and the count moves only after both slots are
// written, so the destructor deletes exactly the stored cases. On true the switch owns p_case; on
// false the caller still does and must delete it.
bool ZVSwitch::AddCase(ZVExpression *p_case, uint16_t p_offset)
{
    // m_case_count is 16 bits wide, so one more case after 65535 would wrap it to 0.
    if (m_case_count == 0xFFFF)
        return false;
    if (m_case_count == m_case_capacity)
    {
        uint32_t t_capacity = m_case_capacity;
        uint32_t t_offsets_capacity = m_case_capacity;
        if (!ZVMemoryResizeArray(m_case_capacity + 8, m_cases, t_capacity) ||
            !ZVMemoryResizeArray(m_case_capacity + 8, m_offsets, t_offsets_capacity))
            return false;
        m_case_capacity = t_capacity < t_offsets_capacity ? t_capacity : t_offsets_capacity;
    }
    m_cases[m_case_count] = p_case;
    m_offsets[m_case_count] = p_offset;
    m_case_count++;
    return true;
}

ZVParseStatus ZVSwitch::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    if (x_point.Next(t_type) == kZVParseStatusNormal)
    {
        // The token was read just to see whether the line holds a value, so it goes back for the
        // expression parser.
        x_point.Backup();
        if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorSwitchValue);
        if (!AtLineEnd(x_point))
            return ZVCommandFail(x_point, kZVParseErrorSwitchEnd);
    }

    ZVStatement *t_tail = nullptr;
    for (;;)
    {
        const ZVTokenEntry *t_end = nullptr;
        ZVParseStatus t_status = ZVParseBlockLines(x_point, m_body, t_tail, t_end, kSwitchErrors);
        if (t_status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (t_status != kZVParseStatusNormal)
            return kZVParseStatusError;
        // With two statements between them, the first case gets offset 0 and the second gets 2;
        // two case lines in a row get the same offset.
        uint32_t t_offset = ZVStatementListCount(m_body);
        switch (t_end->token_class)
        {
        case kZVTokenClassCase:
        {
            ZVExpression *t_case = nullptr;
            if (ZVScriptPointParseExpression(x_point, false, true, t_case) != kZVParseStatusNormal ||
                !AtLineEnd(x_point) || t_offset > 0xFFFF)
            {
                delete t_case;
                return ZVCommandFail(x_point, kZVParseErrorSwitchCase);
            }
            if (!AddCase(t_case, uint16_t(t_offset)))
            {
                delete t_case;
                return kZVParseStatusError;
            }
            break;
        }
        case kZVTokenClassDefault:
            // m_default is signed because -1 means that there is no default, which halves its
            // range against the case offsets. A later default line replaces an earlier one.
            if (t_offset > 0x7FFF)
                return ZVCommandFail(x_point, kZVParseErrorSwitchCase);
            m_default = int16_t(t_offset);
            break;
        case kZVTokenClassEnd:
        {
            const ZVTokenEntry *t_row = nullptr;
            if (x_point.Next(t_type) != kZVParseStatusNormal ||
                x_point.Lookup(kZVTokenTableCommands, t_row) != kZVParseStatusNormal ||
                t_row->token_class != kZVTokenClassCommand || t_row->id != uint32_t(kZVCommandIdSwitch))
                return ZVCommandFail(x_point, kZVParseErrorSwitchEnd);
            return kZVParseStatusNormal;
        }
        default:
            // "then", "else", "catch" and "finally" have no place in a switch.
            return ZVCommandFail(x_point, kZVParseErrorSwitchCase);
        }
    }
}

void ZVSwitch::Exec(ZVExecContext &x_context)
{
    ZVEngineExecSwitch(x_context, m_value, m_cases, m_offsets, m_case_count, m_default, m_body, m_line, m_column);
}
