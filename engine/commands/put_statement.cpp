/*
 * Writes a value to the output, a container, the message box, a header, content, markup or binary
 * output, or evaluates the operands of a cookie. Parse stores the place in m_target and a
 * container's chunk in m_destination. The message box shares the into, before and after targets
 * but has no destination, which is how Exec tells the two apart. Exec tries a short path for joins
 * after a plain variable, then evaluates the value and converts it only if no container takes it.
 * Facts about the parsed nodes are cached on the first run, so the nodes must not change
 * afterwards.
 */
#include "engine/commands/put_statement.h"

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_operators.h"
#include "engine/exec/exec_put.h"
#include "engine/script/chunk.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/literal.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/data.h"
#include "foundation/string.h"

#include <typeinfo>

namespace
{

// "message" or "msg", with an optional "box": the message box rather than a container.
bool SkipMessageBox(ZVScriptPoint &x_point)
{
    if (!ZVCommandSkipWord(x_point, "message") && !ZVCommandSkipWord(x_point, "msg"))
        return false;
    ZVCommandSkipWord(x_point, "box");
    return true;
}

} // namespace

ZVPut::~ZVPut()
{
    // The form decides which nodes exist: the cookie ones stay null for every other target, and
    // m_destination is set only for a container.
    delete m_value;
    delete m_destination;
    delete m_cookie_name;
    delete m_cookie_path;
    delete m_cookie_domain;
    delete m_cookie_expiry;
}

ZVParseStatus ZVPut::ParseCookie(ZVScriptPoint &x_point)
{
    m_target = kZVPutTargetCookie;
    // Parses one cookie operand and records the error itself, so the callers just return. The
    // flags differ from those Parse uses for an ordinary value: each operand here is read as a
    // factor.
    auto t_factor = [&](ZVExpression *&r_node) {
        if (ZVScriptPointParseExpression(x_point, true, false, r_node) == kZVParseStatusNormal)
            return true;
        g_parse_errors.AddAtPoint(kZVParseErrorPutValue, x_point);
        return false;
    };
    if (!t_factor(m_cookie_name))
        return kZVParseStatusError;
    // The path, domain and expiry stay null when their word is absent. For: put cookie "id" for
    // "/" with "7", the path is "/", the domain and expiry are null and the value is "7".
    if (ZVCommandSkipWord(x_point, "for") && !t_factor(m_cookie_path))
        return kZVParseStatusError;
    if (ZVCommandSkipWord(x_point, "on") && !t_factor(m_cookie_domain))
        return kZVParseStatusError;
    // The word "with" may be left out, but the value may not.
    ZVCommandSkipWord(x_point, "with");
    if (!t_factor(m_value))
        return kZVParseStatusError;
    if (ZVCommandSkipWord(x_point, "until") && !t_factor(m_cookie_expiry))
        return kZVParseStatusError;
    // The clauses are tried once each, in the order for, on, with, until. One out of order is
    // still unread here and fails the statement.
    if (!ZVCommandAtEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutPreposition, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

ZVParseStatus ZVPut::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // "secure" has to come before "httponly", because each word is tried once and in this order.
    m_secure = ZVCommandSkipWord(x_point, "secure");
    m_http_only = ZVCommandSkipWord(x_point, "httponly");
    if (ZVCommandSkipWord(x_point, "cookie"))
        return ParseCookie(x_point);
    // Both words belong to cookies alone; before anything else they are an error.
    if (m_secure || m_http_only)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutPreposition, x_point);
        return kZVParseStatusError;
    }
    m_unicode = ZVCommandSkipWord(x_point, "unicode");
    if (ZVCommandSkipWord(x_point, "new"))
    {
        // "new" must lead to "header", and the unicode form is refused at once. That is why the
        // later unicode test need not name the new-header target.
        if (m_unicode || !ZVCommandSkipWord(x_point, "header"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorPutPreposition, x_point);
            return kZVParseStatusError;
        }
        m_target = kZVPutTargetNewHeader;
    }
    else if (ZVCommandSkipWord(x_point, "header"))
        m_target = kZVPutTargetHeader;
    else if (ZVCommandSkipWord(x_point, "content"))
        m_target = kZVPutTargetContent;
    else if (ZVCommandSkipWord(x_point, "markup"))
        m_target = kZVPutTargetMarkup;
    else if (ZVCommandSkipWord(x_point, "binary"))
        m_target = kZVPutTargetBinary;
    // Headers and binary output are bytes as given: there is no unicode form of them.
    if (m_unicode && (m_target == kZVPutTargetHeader || m_target == kZVPutTargetBinary))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutPreposition, x_point);
        return kZVParseStatusError;
    }

    if (ZVScriptPointParseExpression(x_point, false, true, m_value) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutValue, x_point);
        return kZVParseStatusError;
    }
    // Without a preposition the target chosen so far stands, which is the output if no target word
    // was given.
    if (ZVCommandAtEnd(x_point))
        return kZVParseStatusNormal;

    const ZVTokenEntry *t_row = nullptr;
    // Only a statement still aimed at the output may name a container, so "put header x into y" is
    // refused by the first test.
    if (m_target != kZVPutTargetOutput || x_point.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal ||
        t_row->token_class != kZVTokenClassPreposition || (t_row->id != 1 && t_row->id != 4 && t_row->id != 7))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutPreposition, x_point);
        return kZVParseStatusError;
    }
    // The preposition's id is cast straight to the target, so the three accepted ids have to stay
    // equal to the enum's values.
    m_target = ZVPutTarget(t_row->id);
    if (SkipMessageBox(x_point))
        return kZVParseStatusNormal;

    m_destination = ZVNewChunk(true);
    // The chunk is stored before it is parsed, so the destructor frees it even when the parse
    // fails.
    if (m_destination == nullptr || m_destination->Parse(x_point, false) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPutDestination, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Returns the variable if the destination is a whole variable, else null. Null is a valid answer
// too, so a separate flag marks the check as done. The caller must make sure m_destination is set,
// since it is dereferenced here.
ZVVarRef *ZVPut::PlainVariable()
{
    if (!m_destination_checked)
    {
        ZVChunk *t_chunk = static_cast<ZVChunk *>(m_destination);
        m_plain_variable = t_chunk->IsPlainVariable() ? t_chunk->GetDestination() : nullptr;
        m_destination_checked = true;
    }
    return m_plain_variable;
}

void ZVPut::Exec(ZVExecContext &x_context)
{
    // A join put after a variable grows the variable by the joined text without making a string of it.
    if (!m_join_after_checked)
    {
        // The order of the tests matters: "put x after message" has the after target but a null
        // destination, and must stop before PlainVariable. The typeid test matches ZVLiteral
        // exactly, not a class derived from it.
        m_join_after = m_target == kZVPutTargetAfter && m_destination != nullptr && PlainVariable() != nullptr &&
                       (ZVOperatorIsJoin(m_value) || typeid(*m_value) == typeid(ZVLiteral));
        if (m_join_after)
            ZVEngineGetJoinChain(m_value, m_join_chain);
        m_join_after_checked = true;
    }
    if (m_join_after)
    {
        // Two texts at hand go straight into the variable's text.
        if (ZVEngineExecPutTextsAtHandAfterVariable(x_context, m_join_chain, PlainVariable()))
            return;
        // A literal alone that is not at hand is put the general way.
        if (ZVOperatorIsJoin(m_value))
        {
            ZVEngineExecPutJoinAfterVariable(x_context, m_value, PlainVariable(), kZVExecErrorPutValue);
            return;
        }
    }
    // From here on the value is evaluated once, before the place is looked at, so a cookie's value
    // can fail as well.
    ZVExecValue t_value = ZVExecValueMakeNone();
    if (!x_context.EvalExprAsExecValue(m_value, kZVExecErrorPutValue, t_value))
        return;

    if (m_target == kZVPutTargetCookie)
    {
        // The cookie's value is not needed further. Releasing it first means no failure among the
        // operands below can leave it behind.
        ZVExecValueRelease(t_value);
        // The operands are checked as a server would use them; this build has no response to set them on.
        ZVAutoRelease<ZVStringRef> t_name, t_path, t_domain;
        uint32_t t_expiry;
        // Evaluation stops at the first operand that fails. The last result is ignored because
        // nothing depends on it.
        if (x_context.EvalExprAsString(m_cookie_name, kZVExecErrorPutOutput, t_name.Out()) &&
            x_context.EvalOptionalExprAsUIntWithDefault(m_cookie_expiry, 0, kZVExecErrorPutOutput, t_expiry) &&
            x_context.EvalOptionalExprAsString(m_cookie_path, kZVExecErrorPutOutput, t_path.Out()))
            x_context.EvalOptionalExprAsString(m_cookie_domain, kZVExecErrorPutOutput, t_domain.Out());
        return;
    }

    if (m_destination != nullptr)
    {
        // Both container paths borrow t_value and release it after the call. A plain variable is
        // written directly; other chunks go through SetExecValue, which is also told whether the
        // put is unicode.
        ZVVarRef *t_variable = PlainVariable();
        if (t_variable != nullptr)
        {
            ZVEngineExecPutIntoVariable(x_context, t_variable, m_target, t_value);
            ZVExecValueRelease(t_value);
            return;
        }
        static_cast<ZVChunk *>(m_destination)->SetExecValue(x_context, m_target, t_value, m_unicode);
        ZVExecValueRelease(t_value);
        return;
    }

    // Unicode output, content and markup take the value's bytes; everything else its text.
    bool t_as_data = m_unicode && (m_target == kZVPutTargetOutput || m_target == kZVPutTargetContent ||
                                   m_target == kZVPutTargetMarkup);
    ZVAutoRelease<ZVValueRef> t_converted;
    if (!ZVExecTypeConvert(x_context, t_value.type, &t_value,
                           t_as_data ? kZVExecValueTypeDataRef : kZVExecValueTypeStringRef, &t_converted.Out()))
    {
        x_context.Throw(kZVExecErrorPutConvert);
        return;
    }
    // t_converted holds the value until the method returns, so these names must not be released.
    ZVStringRef t_text = ZVStringRef(t_converted.Get());
    ZVDataRef t_data = ZVDataRef(t_converted.Get());
    switch (m_target)
    {
    case kZVPutTargetOutput:
        if (t_as_data)
            ZVEngineExecPutUnicodeOutput(x_context, t_data);
        else
            ZVEngineExecPutOutput(x_context, t_text);
        break;
    // A container has already returned, so these three targets can only mean the message box, and
    // m_target tells the call where the text goes.
    case kZVPutTargetAfter:
    case kZVPutTargetBefore:
    case kZVPutTargetInto:
        ZVDebuggingExecPutIntoMessageBox(x_context, t_text, m_target);
        break;
    // Both header forms share one call; the flag is true only for "new header".
    case kZVPutTargetHeader:
    case kZVPutTargetNewHeader:
        ZVEngineExecPutHeader(x_context, t_text, m_target == kZVPutTargetNewHeader);
        break;
    case kZVPutTargetContent:
        if (t_as_data)
            ZVEngineExecPutUnicodeContent(x_context, t_data);
        else
            ZVEngineExecPutContent(x_context, t_text);
        break;
    case kZVPutTargetMarkup:
        if (t_as_data)
            ZVEngineExecPutUnicodeMarkup(x_context, t_data);
        else
            ZVEngineExecPutMarkup(x_context, t_text);
        break;
    case kZVPutTargetBinary:
        ZVEngineExecPutBinary(x_context, t_data);
        break;
    // Cookies returned earlier, so this case only completes the switch.
    case kZVPutTargetCookie:
        break;
    }
}
