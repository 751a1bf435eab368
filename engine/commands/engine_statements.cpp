/*
 * Parses and runs an assertion, a breakpoint, a quit with an optional exit code, and the verbs
 * reached through "_internal". Parse stores expression or statement nodes that the object owns and
 * its destructor deletes; Exec evaluates them and hands the outcome to an engine service, so Exec
 * relies on a successful Parse. Where the grammar is ambiguous or optional, a copy of the script
 * point is kept and assigned back when the first reading does not fit. An "_internal" statement
 * picks a factory from a verb table, lets the new node parse the rest of the line, and forwards
 * Exec to it.
 */
#include "engine/commands/engine_statements.h"
#include "engine/runtime/mode_services.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/commands/canvas_services.h"
#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_messaging.h"
#include "engine/exec/exec_wait.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

struct AssertWord
{
    const char *word;
    uint32_t kind;
};
// Words that may qualify an assertion. Parse takes at most one; with none of them the kind stays
// kZVAssertPlain.
const AssertWord kAssertWords[] = {
    {"true", kZVAssertTrue},
    {"false", kZVAssertFalse},
    {"success", kZVAssertSuccess},
    {"failure", kZVAssertFailure},
};

// Gives null when memory runs out; ZVInternal::Parse turns that into a parse failure.
ZVStatement *NewVectorPathBounds()
{
    return new (std::nothrow) ZVInternalVectorPathBounds();
}

// The engine's own internal verbs.
const ZVInternalVerb kEngineVerbs[] = {
    {"vectorpath", "getbbox", NewVectorPathBounds},
};

// The row whose words the point holds (the first word read already): the second word is read when the row
// has one and put back when it does not match. Case matters: these are not keywords of the language.
bool MatchVerb(ZVScriptPoint &x_point, const ZVInternalVerb &p_row, const char *p_first)
{
    if (std::strcmp(p_row.first, p_first) != 0)
        return false;
    if (p_row.second == nullptr)
        return true;
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    if (t_type == kZVTokenTypeIdentifier &&
        std::strcmp(ZVStringGetCString(x_point.GetTokenString()), p_row.second) == 0)
        return true;
    x_point.Backup();
    return false;
}

} // namespace

// ---- assert.

ZVAssert::~ZVAssert()
{
    delete m_expression;
}

ZVParseStatus ZVAssert::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // Kept before a qualifier word is taken, so that the word can be read again as part of the
    // expression.
    ZVScriptPoint t_start(x_point);
    for (const AssertWord &t_row : kAssertWords)
        if (ZVCommandSkipWord(x_point, t_row.word))
        {
            m_kind = t_row.kind;
            break;
        }
    // In "assert true x" the word is taken and x parses, so the kind is kZVAssertTrue. In "assert
    // true" nothing is left after the word, so this attempt fails, the point goes back, and "true"
    // itself becomes the expression of a plain assertion.
    if (m_kind != kZVAssertPlain)
    {
        // The word may begin the expression instead ("assert true and x").
        ZVErrorSuppression t_suppress;
        if (ZVScriptPointParseExpression(x_point, false, true, m_expression) == kZVParseStatusNormal)
            return kZVParseStatusNormal;
        // The failed attempt may have left a partial tree. It is freed and the field cleared
        // because the second attempt writes to the same field.
        delete m_expression;
        m_expression = nullptr;
        m_kind = kZVAssertPlain;
        x_point.Assign(t_start);
    }
    // This attempt is outside the suppression scope, so its errors are recorded.
    if (ZVScriptPointParseExpression(x_point, false, true, m_expression) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorAssert);
    return kZVParseStatusNormal;
}

void ZVAssert::Exec(ZVExecContext &x_context)
{
    bool t_truth = false;
    // The truth alone cannot tell a false result from a failed evaluation, so both flags are
    // passed on to the assertion.
    bool t_evaluated = x_context.EvalExprAsNonStrictBool(m_expression, 0, t_truth);
    // A failed evaluation keeps its error line for the script to see; the assertion decides the outcome.
    if (!t_evaluated)
        x_context.SetStatus(kZVExecStatusNormal);
    ZVEngineExecAssert(x_context, m_kind, t_evaluated, t_truth);
}

// ---- breakpoint.

ZVParseStatus ZVBreakpoint::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return kZVParseStatusNormal;
}

void ZVBreakpoint::Exec(ZVExecContext &x_context)
{
    ZVDebuggingExecBreakpoint(x_context, m_line, m_column);
}

// ---- quit.

ZVQuit::~ZVQuit()
{
    delete m_code;
}

ZVParseStatus ZVQuit::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVScriptPoint t_start(x_point);
    // The exit code is optional, so a failure to parse one is not an error and must leave no error
    // lines behind.
    ZVErrorSuppression t_suppress;
    if (ZVScriptPointParseExpression(x_point, false, true, m_code) != kZVParseStatusNormal)
    {
        delete m_code;
        // A null code is how Exec knows that none was given.
        m_code = nullptr;
        x_point.Assign(t_start);
    }
    return kZVParseStatusNormal;
}

void ZVQuit::Exec(ZVExecContext &x_context)
{
    int32_t t_code = 0;
    // Without an expression the code is 0. When the expression fails to evaluate, the statement
    // ends here and the quit is not carried out.
    if (!x_context.EvalOptionalExprAsIntWithDefault(m_code, 0, 0, t_code))
        return;
    ZVEngineExecQuit(x_context, t_code);
}

// ---- _internal.

ZVInternal::~ZVInternal()
{
    delete m_verb;
}

ZVParseStatus ZVInternal::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
        return ZVCommandFail(x_point, kZVParseErrorInternalVerb);
    // The first word is copied because MatchVerb may read on and replace the current token. The
    // buffer holds 63 characters and the terminator; a longer word is cut, not overrun.
    char t_first[64];
    std::snprintf(t_first, sizeof(t_first), "%s", ZVStringGetCString(x_point.GetTokenString()));

    // The mode's rows first, then the engine's; when rows of both match the last match wins.
    ZVStatement *(*t_factory)() = nullptr;
    ZVScriptPoint t_after_first(x_point);
    // Starts just after the first word, so when no row matches the error is placed there.
    ZVScriptPoint t_after_match(x_point);
    auto t_try = [&](const ZVInternalVerb &p_row) {
        // A fresh copy for this row: a second word read for a row that fails does not move the
        // point for the next one.
        ZVScriptPoint t_point(t_after_first);
        if (!MatchVerb(t_point, p_row, t_first))
            return false;
        // Factory and position are replaced together, so the node always starts parsing after the
        // words of the row that created it.
        t_factory = p_row.factory;
        t_after_match.Assign(t_point);
        return true;
    };
    uint32_t t_mode_count = 0;
    // The mode's own verbs (the installer's in that build) are searched before the engine's.
    const ZVInternalVerb *t_mode = g_zv_mode_services->internal_verb_table(t_mode_count);
    for (uint32_t i = 0; i < t_mode_count; i++)
        if (t_try(t_mode[i]))
            break;
    for (const ZVInternalVerb &t_row : kEngineVerbs)
        if (t_try(t_row))
            break;
    x_point.Assign(t_after_match);
    if (t_factory == nullptr)
        return ZVCommandFail(x_point, kZVParseErrorInternalVerb);
    m_verb = t_factory();
    // The node is already owned by m_verb here, so a failed parse leaves it to the destructor.
    if (m_verb == nullptr || m_verb->Parse(x_point) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // The verb must use up the whole statement; text left after it is an error.
    if (!ZVCommandAtEnd(x_point))
        return ZVCommandFail(x_point, kZVParseErrorInternalEnd);
    return kZVParseStatusNormal;
}

void ZVInternal::Exec(ZVExecContext &x_context)
{
    m_verb->Exec(x_context);
    // Control statuses cannot leave an internal verb.
    if (x_context.GetStatus() != kZVExecStatusNormal)
        x_context.SetStatus(kZVExecStatusError);
}

ZVInternalVectorPathBounds::~ZVInternalVectorPathBounds()
{
    delete m_path;
}

ZVParseStatus ZVInternalVectorPathBounds::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, true, m_path) != kZVParseStatusNormal)
        return ZVCommandFail(x_point, kZVParseErrorVectorPath);
    return kZVParseStatusNormal;
}

void ZVInternalVectorPathBounds::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_path;
    if (!x_context.EvalExprAsString(m_path, kZVExecErrorVectorPath, t_path.Out()))
        return;
    double t_bounds[4];
    // A string that the canvas service cannot measure as a path raises the same error code as one
    // that fails to evaluate.
    if (!g_zv_canvas_services->path_bounds(t_path.Get(), t_bounds))
    {
        x_context.Throw(kZVExecErrorVectorPath);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    // The service gives a corner and a size, while the script gets two corners. Bounds of 10, 20,
    // 30, 40 become 10, 20, 40, 60, with ten decimals for each number.
    if (!ZVStringFormat(t_text.Out(), "%.10lf,%.10lf,%.10lf,%.10lf", t_bounds[0], t_bounds[1],
                        t_bounds[0] + t_bounds[2], t_bounds[1] + t_bounds[3]))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetResult(t_text.Get());
}
