/*
 * Parses one script handler, from its name and parameters to its closing line, into a statement
 * list, and runs that list. Parsing fills declaration arrays of locals, parameters, constants and
 * globals; name lookups hand out nodes that refer to locals and parameters by handler and index,
 * so one node serves whichever invocation is current. Running binds the actuals to containers,
 * points the handler's live arrays at them, executes the statements, then puts the previous arrays
 * back, which is what lets a handler call itself. Parse has to succeed before Execute, and the
 * handler must outlive its running invocations, since they use its members until they return.
 */
#include "engine/script/script_handler.h"

#include <new>

#include "engine/objects/deferred_actions.h"
#include "engine/runtime/main_loop.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/factories.h"
#include "engine/script/global_list.h"
#include "engine/script/handler_call.h"
#include "engine/script/handler_list.h"
#include "engine/script/literal.h"
#include "engine/script/parameter.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/statement.h"
#include "engine/script/statement_runner.h"
#include "engine/script/token_ids.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// The command "log" may name a handler; every other command keyword may not.
constexpr uint32_t kZVCommandLog = 64;

// Reads statements line by line until a keyword of the command table that is not a command; the point is
// then just past that keyword, whose row is r_end. Statements are appended to x_head/x_tail.
ZVParseStatus ZVParseStatementLines(ZVScriptPoint &x_point, ZVStatement *&x_head, ZVStatement *&x_tail,
                                    const ZVTokenEntry *&r_end)
{
    // Leaves only by a return: a closing keyword gives Normal, everything else an error. On an
    // error the statements already linked stay in x_head, so freeing them falls to the caller.
    for (;;)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusEndOfLine)
        {
            // An empty line, or the end of a finished statement, only moves on to the next line.
            // Having no next line means the closing keyword never came, the same error as reaching
            // the end of the script.
            if (x_point.SkipToNextLine() != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorNoEnd, x_point);
                return kZVParseStatusError;
            }
            continue;
        }
        if (t_status == kZVParseStatusEndOfScript)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNoEnd, x_point);
            return kZVParseStatusError;
        }
        if (t_status != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNotCommand, x_point);
            return kZVParseStatusError;
        }

        ZVStatement *t_statement = nullptr;
        const ZVTokenEntry *t_row = nullptr;
        // The order of these tests decides the meaning: the command table is asked before the
        // identifier test, so a word in that table can never become a handler call, and an
        // identifier absent from it always does.
        if (t_type == kZVTokenTypeTagText)
            t_statement = ZVNewStatement(kZVCommandIdTagText);
        else if (x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal)
        {
            // A keyword of another class closes the list. It is handed back unjudged, because only
            // the caller knows which closers it accepts; Parse below takes the end class alone.
            if (t_row->token_class != kZVTokenClassCommand)
            {
                r_end = t_row;
                return kZVParseStatusNormal;
            }
            t_statement = ZVNewStatement(int16_t(t_row->id));
        }
        else if (t_type == kZVTokenTypeIdentifier)
            t_statement = new (std::nothrow) ZVHandlerCall(x_point.GetToken());
        else
        {
            g_parse_errors.AddAtPoint(kZVParseErrorNotCommand, x_point);
            return kZVParseStatusError;
        }

        // A failed allocation and a failed parse share this path. The statement is not linked yet,
        // so it is deleted here, and deleting null does nothing.
        if (t_statement == nullptr || t_statement->Parse(x_point) != kZVParseStatusNormal)
        {
            delete t_statement;
            g_parse_errors.AddAtPoint(kZVParseErrorBadStatement, x_point);
            return kZVParseStatusError;
        }
        // The caller may pass a list that already has statements; a null tail is what marks it as
        // empty.
        if (x_tail == nullptr)
            x_head = t_statement;
        else
            x_tail->SetNext(t_statement);
        x_tail = t_statement;
        // A statement's own parse may have linked more statements behind it, so the tail is moved
        // to the real end. Otherwise the next SetNext would cut those off.
        while (x_tail->GetNext() != nullptr)
            x_tail = x_tail->GetNext();
    }
}

// The kind's numeric value is the index into the letters: 0 gives '?', 1 gives 'M', 2 gives 'F'.
// The order of the enumeration and this string must therefore change together.
char ZVScriptHandlerKindLetter(ZVScriptHandlerKind p_kind)
{
    static const char kLetters[] = "?MFGSBA";
    return p_kind <= kZVScriptHandlerKindCount ? kLetters[p_kind] : '?';
}

// Until Parse sets m_list, lookups that miss the handler's own declarations end in NoMatch instead
// of going on to the script.
ZVScriptHandler::ZVScriptHandler(ZVScriptHandlerKind p_kind, bool p_private)
    : m_list(nullptr), m_statements(nullptr), m_live_locals(nullptr), m_globals(nullptr),
      m_live_parameters(nullptr), m_locals(nullptr), m_parameters(nullptr), m_constants(nullptr),
      m_global_count(0), m_passed_count(0), m_live_parameter_count(0), m_local_count(0), m_parameter_count(0),
      m_constant_count(0), m_live_local_count(0), m_depth(0), m_first_line(0), m_last_line(0),
      m_name(nullptr), m_is_property(false), m_has_key(false), m_private(p_private), m_kind(p_kind), m_it(nullptr)
{
}

// Releases what the declarations retained. The live arrays are not touched, because they belong to
// invocations and Execute disposes of them; the handler must not be deleted while one is running.
ZVScriptHandler::~ZVScriptHandler()
{
    delete m_compiled;
    ZVStatementListDelete(m_statements);
    for (uint32_t i = 0; i < m_local_count; i++)
    {
        ZVValueRelease(m_locals[i].name);
        ZVValueRelease(m_locals[i].initial);
    }
    for (uint32_t i = 0; i < m_parameter_count; i++)
        ZVValueRelease(m_parameters[i].name);
    for (uint32_t i = 0; i < m_constant_count; i++)
    {
        ZVValueRelease(m_constants[i].name);
        ZVValueRelease(m_constants[i].value);
    }
    ZVMemoryDeleteArray(m_locals);
    ZVMemoryDeleteArray(m_parameters);
    ZVMemoryDeleteArray(m_constants);
    // Only the array of pointers is freed. The global variables it points to are shared with other
    // users and live on.
    ZVMemoryDeleteArray(m_globals);
    ZVValueRelease(m_name);
    delete m_it;
    // A spare is a container together with its variable, kept by Execute between invocations. Both
    // are deleted, the variable first, since it is reached through the container.
    for (ZVContainer *t_spare : m_spare_parameters)
        if (t_spare != nullptr)
        {
            delete t_spare->GetVariable();
            delete t_spare;
        }
}

// An index past the declared parameters answers false, which agrees with Execute: surplus actuals
// are bound by value.
bool ZVScriptHandler::IsParameterByReference(uint32_t p_index) const
{
    return p_index < m_parameter_count && m_parameters[p_index].by_reference;
}

// The name is lent, not retained, and is null for an index out of range.
ZVNameRef ZVScriptHandler::GetParameterName(uint32_t p_index) const
{
    return p_index < m_parameter_count ? m_parameters[p_index].name : nullptr;
}

ZVNameRef ZVScriptHandler::GetLocalName(uint32_t p_index) const
{
    return p_index < m_local_count ? m_locals[p_index].name : nullptr;
}

// ---- Names.

ZVParseStatus ZVScriptHandler::FindVariable(ZVNameRef p_name, ZVVarRef *&r_node)
{
    // The search runs from the narrowest scope outwards: locals, parameters, the handler's
    // globals, names starting with '$', then the script's own variables. The first match wins,
    // ignoring case, so a local hides a parameter or global of the same name. Each match makes a
    // new node.
    r_node = nullptr;
    for (uint32_t i = 0; i < m_local_count; i++)
        if (ZVNameIsEqualToCaseless(m_locals[i].name, p_name))
        {
            // The node gets the index and not the variable, because at parse time no variable
            // exists and each invocation has its own.
            r_node = new (std::nothrow) ZVVarRef(this, uint16_t(i), false);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    for (uint32_t i = 0; i < m_parameter_count; i++)
        if (ZVNameIsEqualToCaseless(m_parameters[i].name, p_name))
        {
            r_node = new (std::nothrow) ZVVarRef(this, uint16_t(i), true);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    for (uint32_t i = 0; i < m_global_count; i++)
        if (ZVNameIsEqualToCaseless(m_globals[i]->GetName(), p_name))
        {
            r_node = new (std::nothrow) ZVVarRef(m_globals[i]);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    ZVStringRef t_string = ZVNameGetString(p_name);
    if (ZVStringGetLength(t_string) > 0 && ZVStringGetCharAtIndex(t_string, 0) == '$')
    {
        // A name starting with '$' is looked up as a global without a declaration, and the search
        // ends here whatever the outcome: the script's list is not asked about such a name.
        ZVVariable *t_global = nullptr;
        if (!ZVVariableLookupGlobal(p_name, t_global))
            return kZVParseStatusError;
        r_node = new (std::nothrow) ZVVarRef(t_global);
        return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    if (m_list != nullptr)
        return m_list->FindScriptVariable(p_name, true, r_node);
    return kZVParseStatusNoMatch;
}

// Creates the variable of one declared local. With an initial value it starts with that; without
// one it holds its own name and is marked as a literal name, so a local declared as foo with no
// value reads as "foo".
bool ZVScriptHandler::MakeLiveLocal(uint32_t p_index, ZVVariable *&r_variable)
{
    if (!ZVVariableCreate(m_locals[p_index].name, r_variable))
        return false;
    if (m_locals[p_index].initial != nullptr)
        r_variable->SetValue(m_locals[p_index].initial);
    else
    {
        r_variable->SetValue(m_locals[p_index].name);
        r_variable->SetIsLiteralName(true);
    }
    return true;
}

// Fills the slot of a local on its first use. The caller must pass an index below
// m_live_local_count whose slot is still null, as a variable already there would be overwritten
// and lost.
ZVVariable *ZVScriptHandler::MakeLiveLocalOnDemand(uint32_t p_index)
{
    ZVVariable *t_variable = nullptr;
    if (!MakeLiveLocal(p_index, t_variable))
        return nullptr;
    m_live_locals[p_index] = t_variable;
    return t_variable;
}

// Grows a declaration array by one slot; the count follows.
template <typename T> static bool GrowByOne(T *&x_array, uint16_t &x_count)
{
    // The resize call works on a 32-bit count, so the 16-bit one is widened and written back only
    // on success. A count of 65535 is refused, which keeps indexes at 65534 or less and the casts
    // to uint16_t exact. The caller must fill the new slot at once, since the destructor releases
    // everything below the count.
    uint32_t t_count = x_count;
    if (t_count == 0xFFFF || !ZVMemoryResizeArray(t_count + 1, x_array, t_count))
        return false;
    x_count = uint16_t(t_count);
    return true;
}

// Declares a local and returns a node for it. Duplicates are not checked: FindVariable would keep
// finding the earlier one, so a caller that cares has to look first.
ZVParseStatus ZVScriptHandler::AddLocal(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node)
{
    r_node = nullptr;
    uint32_t t_index = m_local_count;
    if (!GrowByOne(m_locals, m_local_count))
        return kZVParseStatusError;
    m_locals[t_index].name = ZVValueRetain(p_name);
    m_locals[t_index].initial = p_initial != nullptr ? ZVValueRetain(p_initial) : nullptr;
    // While the handler is idle only the declaration is needed, as Execute sizes the live array
    // from m_local_count. In a running invocation that array already exists and has to grow along
    // with the declarations.
    if (m_depth > 0)
    {
        // A local declared while the handler runs (by do) exists at once.
        uint32_t t_count = m_live_local_count;
        ZVVariable *t_variable = nullptr;
        if (!MakeLiveLocal(t_index, t_variable))
            return kZVParseStatusError;
        bool t_grown;
        if (m_live_locals_in_frame)
        {
            // The frame's array cannot grow: the locals move to one of their own.
            ZVVariable **t_array = nullptr;
            // For example, with 8 locals in the frame the ninth has index 8, so an array of 9 is
            // made and the 8 old pointers move over. The variables themselves stay put, and slots
            // not yet reached are copied as null.
            t_grown = ZVMemoryNewArray(size_t(t_index) + 1, t_array);
            if (t_grown)
            {
                for (uint32_t i = 0; i < t_count; i++)
                    t_array[i] = m_live_locals[i];
                m_live_locals = t_array;
                // With the flag cleared, later additions resize this array and Execute frees it at
                // the end.
                m_live_locals_in_frame = false;
            }
        }
        else
            t_grown = ZVMemoryResizeArray(t_index + 1, m_live_locals, t_count);
        if (!t_grown)
        {
            // The new variable is in no array yet, so nothing else would delete it.
            delete t_variable;
            return kZVParseStatusError;
        }
        m_live_locals[t_index] = t_variable;
        m_live_local_count = uint16_t(t_index + 1);
    }
    r_node = new (std::nothrow) ZVVarRef(this, uint16_t(t_index), false);
    return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
}

bool ZVScriptHandler::AddGlobal(ZVNameRef p_name)
{
    return ZVGlobalListAdd(m_globals, m_global_count, p_name);
}

bool ZVScriptHandler::AddConstant(ZVNameRef p_name, ZVValueRef p_value)
{
    uint32_t t_index = m_constant_count;
    if (!GrowByOne(m_constants, m_constant_count))
        return false;
    m_constants[t_index].name = ZVValueRetain(p_name);
    m_constants[t_index].value = ZVValueRetain(p_value);
    return true;
}

// A match makes a new literal node from the stored value, which the caller must delete if it only
// wanted to know whether the name is a constant, as Parse does for parameter names.
ZVParseStatus ZVScriptHandler::FindConstant(ZVNameRef p_name, ZVExpression *&r_node)
{
    for (uint32_t i = 0; i < m_constant_count; i++)
        if (ZVNameIsEqualToCaseless(m_constants[i].name, p_name))
        {
            r_node = ZVLiteralCreate(m_constants[i].value);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    if (m_list != nullptr)
        return m_list->FindConstant(p_name, r_node);
    return kZVParseStatusNoMatch;
}

// Declares the current token as a parameter. A leading '@' marks it as by reference and is not
// part of the name: "@x" is stored as "x" with by_reference set.
ZVParseStatus ZVScriptHandler::ParseParameterName(ZVScriptPoint &x_point)
{
    ZVStringRef t_string = x_point.GetTokenString();
    bool t_by_reference = ZVStringGetLength(t_string) > 0 && ZVStringGetCharAtIndex(t_string, 0) == '@';
    ZVNameRef t_name = nullptr;
    if (t_by_reference)
    {
        ZVStringRef t_rest = nullptr;
        // The range starts after the '@' and its length is larger than a name can be, so it covers
        // the rest of the token.
        if (!ZVStringCopySubstring(t_string, ZVRangeMake(1, 0xFFFFFFFF), t_rest) ||
            !ZVNameCreateAndRelease(t_rest, t_name))
            return kZVParseStatusError;
    }
    else
        t_name = ZVValueRetain(x_point.GetToken());

    // The comparison comes after the '@' is removed and ignores case, so "x" and "@X" collide. A
    // property's key counts too, since it is stored as the first parameter.
    for (uint32_t i = 0; i < m_parameter_count; i++)
        if (ZVNameIsEqualToCaseless(m_parameters[i].name, t_name))
        {
            ZVValueRelease(t_name);
            g_parse_errors.AddAtPoint(kZVParseErrorDuplicateParameter, x_point);
            return kZVParseStatusError;
        }
    uint32_t t_index = m_parameter_count;
    if (!GrowByOne(m_parameters, m_parameter_count))
    {
        ZVValueRelease(t_name);
        return kZVParseStatusError;
    }
    // Both branches above left exactly one reference in t_name. It passes to the array here
    // without another retain, and the destructor releases it.
    m_parameters[t_index].name = t_name;
    m_parameters[t_index].by_reference = t_by_reference;
    return kZVParseStatusNormal;
}

// ---- Parsing.

ZVParseStatus ZVScriptHandler::Parse(ZVScriptPoint &x_point, bool p_is_property)
{
    // The steps depend on their order: the name first, then the parameters, then the local "it",
    // and only then the body, whose statements look up all of these. On failure the handler stays
    // partly filled and its destructor frees what was gathered.
    ZVScriptParserEnsureScope();
    m_first_line = x_point.GetLine();
    m_list = x_point.GetHandlerList();
    m_is_property = p_is_property;

    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoHandlerName, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = nullptr;
    // A handler may not be named like a command, except the one exempted at the top, nor like a
    // built-in function. A row of the factor table that is not a function does not rule a handler
    // name out, though it does rule out a parameter name below.
    bool t_bad = t_type != kZVTokenTypeIdentifier;
    if (!t_bad && x_point.Lookup(kZVTokenTableCommands, t_row) == kZVParseStatusNormal &&
        !(t_row->token_class == kZVTokenClassCommand && t_row->id == kZVCommandLog))
        t_bad = true;
    if (!t_bad && x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal &&
        t_row->token_class == kZVTokenClassFunction)
        t_bad = true;
    if (t_bad)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorBadHandlerName, x_point);
        return kZVParseStatusError;
    }
    m_name = ZVValueRetain(x_point.GetToken());

    ZVParseStatus t_status = x_point.Next(t_type);
    if (t_status == kZVParseStatusNormal && p_is_property && t_type == kZVTokenTypeLeftBracket)
    {
        // The key in brackets is declared before the other parameters, so it always has index 0.
        // Execute relies on this: the first actual of a property call is the key.
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
            ParseParameterName(x_point) != kZVParseStatusNormal || x_point.Next(t_type) != kZVParseStatusNormal ||
            t_type != kZVTokenTypeRightBracket)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorBadParameter, x_point);
            return kZVParseStatusError;
        }
        m_has_key = true;
        t_status = x_point.Next(t_type);
    }

    // The parameter names: identifiers separated by commas, which may repeat.
    while (t_status == kZVParseStatusNormal)
    {
        // Commas are passed over and not counted, so "a, b", "a b" and "a,, b" all declare the
        // same two parameters.
        if (t_type != kZVTokenTypeComma)
        {
            ZVExpression *t_constant = nullptr;
            bool t_bad_name = t_type != kZVTokenTypeIdentifier ||
                              x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal;
            if (!t_bad_name && x_point.LookupConstant(t_constant) == kZVParseStatusNormal)
            {
                // The lookup was made only to learn whether the name is a constant; the node it
                // built is not needed.
                delete t_constant;
                t_bad_name = true;
            }
            if (t_bad_name)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorBadParameter, x_point);
                return kZVParseStatusError;
            }
            if (ParseParameterName(x_point) != kZVParseStatusNormal)
                return kZVParseStatusError;
        }
        t_status = x_point.Next(t_type);
    }
    if (t_status == kZVParseStatusError)
        return kZVParseStatusError;

    // "it" is a local unless a parameter takes the name.
    ZVNameRef t_it = ZVNAME("it");
    // "it" is declared before the body is read, so as a local it has index 0 and statements can
    // already refer to it. It is given an initial value so that it does not start out as its own
    // name.
    int32_t t_it_parameter = -1;
    for (uint32_t i = 0; i < m_parameter_count; i++)
        if (ZVNameIsEqualToCaseless(m_parameters[i].name, t_it))
            t_it_parameter = int32_t(i);
    if (t_it_parameter >= 0)
        m_it = new (std::nothrow) ZVVarRef(this, uint16_t(t_it_parameter), true);
    else if (AddLocal(t_it, kZVEmptyName, m_it) != kZVParseStatusNormal)
        return kZVParseStatusError;

    // The end of the script is tested first, so no attempt is made to move past it. Either way
    // nothing follows the heading that could be a body.
    if (t_status == kZVParseStatusEndOfScript || x_point.SkipToNextLine() != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorNoBody, x_point);
        return kZVParseStatusError;
    }

    // Set before the body is read, because its statements look up names and add their declarations
    // through the point's handler.
    x_point.SetHandler(this);
    ZVStatement *t_tail = nullptr;
    const ZVTokenEntry *t_end = nullptr;
    // The list is built directly in m_statements, so the statements read before an error are
    // deleted with the handler.
    if (ZVParseStatementLines(x_point, m_statements, t_tail, t_end) != kZVParseStatusNormal)
        return kZVParseStatusError;

    // t_end is set whenever the call above returns Normal. A closer of another class belongs to
    // some block and has no opener here.
    if (t_end->token_class != kZVTokenClassEnd)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorBlockKeyword, x_point);
        return kZVParseStatusError;
    }
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEndNoName, x_point);
        return kZVParseStatusError;
    }
    // The name after the end keyword must be the handler's own, ignoring case.
    if (!ZVNameIsEqualToCaseless(x_point.GetToken(), m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorWrongEnd, x_point);
        return kZVParseStatusError;
    }
    m_last_line = x_point.GetLine();
    // The result is ignored on purpose of flow: this handler is complete whether or not another
    // line follows.
    x_point.SkipToNextLine();
    return kZVParseStatusNormal;
}

// ---- Running.

void ZVScriptHandler::RunTrace(ZVExecContext &x_context, uint32_t p_line, uint32_t p_column)
{
    if (ZVDebugIsTracingOrBreakpointSet())
        ZVDebugTrace(x_context, p_line, p_column);
}

// Runs in four stages: bind the actuals to slots, swap in this invocation's live arrays, run the
// statements, then delete what was made and restore the caller's arrays. Binding comes before the
// swap, so an actual naming a local of this same handler, as in a recursive call, is read from the
// calling invocation.
ZVExecStatus ZVScriptHandler::Execute(ZVExecContext &x_context, ZVParameter *p_parameters)
{
    // A property handler without a key does not bind the property's key.
    if (m_is_property && !m_has_key && p_parameters != nullptr)
        p_parameters = p_parameters->GetNext();

    uint32_t t_passed = 0;
    for (ZVParameter *t_parameter = p_parameters; t_parameter != nullptr; t_parameter = t_parameter->GetNext())
        t_passed++;
    // Each declared parameter gets a slot even if nothing was passed, and each surplus actual gets
    // one too: 2 declared and 1 passed make 2 slots, 2 declared and 3 passed make 3.
    // m_passed_count keeps the number actually passed.
    uint32_t t_slots = t_passed > m_parameter_count ? t_passed : m_parameter_count;
    if (t_slots > 0xFFFF)
        t_slots = 0xFFFF;

    // One container per slot. Containers taken from by-reference parameters stay the caller's. A call with few
    // slots keeps the array in this frame, which outlives the invocation that reads them; which slots this
    // invocation made (and so deletes or keeps) is a bit each.
    constexpr uint32_t kInlineSlots = 8;
    ZVContainer *t_inline_containers[kInlineSlots];
    uint8_t t_inline_owned[kInlineSlots];
    bool t_inline = t_slots <= kInlineSlots;
    ZVContainer **t_containers = t_inline ? t_inline_containers : nullptr;
    uint8_t *t_owned = t_inline ? t_inline_owned : nullptr;
    bool t_ok = t_inline || (ZVMemoryNewArray(t_slots, t_containers) && ZVMemoryNewArray(t_slots, t_owned));
    // The slots filled so far: the cleanup looks at no others.
    uint32_t t_filled = 0;
    ZVParameter *t_actual = p_parameters;
    for (uint32_t i = 0; t_ok && i < t_slots; i++)
    {
        bool t_by_reference = i < m_parameter_count && m_parameters[i].by_reference;
        if (t_by_reference)
        {
            // A by-reference parameter needs an actual that is a container. A missing one, or a
            // plain expression, fails the whole call with the binding error, and the body does not
            // run.
            t_ok = t_actual != nullptr && t_actual->GetContainer() != nullptr;
            if (!t_ok)
                break;
            t_containers[i] = t_actual->GetContainer();
            // Marked as not owned, so the cleanup leaves the caller's container alone.
            t_owned[i] = 0;
            t_filled = i + 1;
        }
        else
        {
            ZVVariable *t_variable = nullptr;
            ZVContainer *t_container = nullptr;
            if (i < kSpareParameters && m_spare_parameters[i] != nullptr)
            {
                t_container = m_spare_parameters[i];
                // The spare is taken out before the actual is read. If reading it runs this
                // handler again, as in f(f(1)), the inner invocation finds the slot empty and
                // makes its own container.
                m_spare_parameters[i] = nullptr;
                t_variable = t_container->GetVariable();
            }
            else
            {
                t_container = new (std::nothrow) ZVContainer();
                t_ok = t_container != nullptr &&
                       ZVVariableCreate(i < m_parameter_count ? m_parameters[i].name : kZVEmptyName, t_variable);
                if (!t_ok)
                {
                    // The slot is not counted in t_filled yet, so the cleanup would not see this
                    // container.
                    delete t_container;
                    break;
                }
                t_container->SetVariable(t_variable);
            }
            // The container is entered in the arrays before its value is stored, so if reading the
            // actual fails the cleanup still finds it.
            t_containers[i] = t_container;
            t_owned[i] = 1;
            t_filled = i + 1;
            if (t_actual != nullptr)
            {
                // An actual that is a whole variable holding a plain value (a number mostly; not its own name)
                // is stored from where it is, needing no copy to let go; every other goes through the
                // parameter's general reading.
                ZVContainer *t_source = t_actual->GetContainer();
                const ZVExecValue *t_plain = nullptr;
                if (t_source != nullptr && t_source->GetKeyCount() == 0 && !t_source->GetVariable()->IsLiteralName())
                {
                    t_plain = &t_source->GetVariable()->GetExecValue();
                    if (t_plain->type == kZVExecValueTypeNone || ZVExecTypeIsValueRef(t_plain->type))
                        t_plain = nullptr;
                }
                if (t_plain != nullptr)
                    t_ok = t_variable->SetExecValue(x_context, *t_plain, kZVVariableModeReplace);
                else
                {
                    ZVExecValue t_value = ZVExecValueMakeNone();
                    t_ok = t_actual->GetExecValue(x_context, t_value) &&
                           t_variable->SetExecValue(x_context, t_value, kZVVariableModeReplace);
                    // Released whether or not the reading succeeded; the value starts as none, so
                    // there is always something defined to release.
                    ZVExecValueRelease(t_value);
                }
            }
        }
        // Once the actuals run out, the remaining declared slots keep their variables with nothing
        // stored in them.
        if (t_actual != nullptr)
            t_actual = t_actual->GetNext();
    }

    auto t_delete_containers = [&]() __attribute__((always_inline)) {
        // A declared parameter's container is kept, emptied, for the next invocation unless one is kept
        // already (a recursion) or the program is quitting (a variable let go at quit may leave a large
        // array to the system).
        int t_quitting = -1;
        for (uint32_t i = 0; i < t_filled; i++)
            if (t_owned[i] != 0)
            {
                ZVContainer *t_container = t_containers[i];
                // Surplus slots are not kept, because their variables carry no parameter name and
                // a spare is reused under the declared one. A container that has gained keys or
                // holds its own name as a literal is not kept either.
                if (i < kSpareParameters && i < m_parameter_count && m_spare_parameters[i] == nullptr &&
                    t_container->GetKeyCount() == 0 && !t_container->GetVariable()->IsLiteralName())
                {
                    // The quit state is asked for at most once per cleanup, and only when some
                    // container could be kept.
                    if (t_quitting < 0)
                        t_quitting = ZVEngineGetQuit() ? 1 : 0;
                    if (t_quitting == 0)
                    {
                        // Emptied now, so a large argument is not held in memory until the next
                        // call.
                        t_container->GetVariable()->Clear();
                        m_spare_parameters[i] = t_container;
                        continue;
                    }
                }
                // Deleting the container does not delete its variable, so the variable is fetched
                // and deleted while the container still exists.
                delete t_container->GetVariable();
                delete t_container;
            }
        if (!t_inline)
        {
            ZVMemoryDeleteArray(t_containers);
            ZVMemoryDeleteArray(t_owned);
        }
    };

    // Nothing has been swapped yet, so only the containers need disposing of, and the caller's
    // live state is intact.
    if (!t_ok)
    {
        t_delete_containers();
        x_context.SetStatus(kZVExecStatusNormal);
        g_exec_errors.AddWithValue(kZVExecErrorBinding, uint32_t(m_first_line - 1), 1, ZVNameGetString(m_name));
        x_context.SetStatus(kZVExecStatusError);
        return kZVExecStatusError;
    }

    // The caller's invocation (a recursion) keeps its own variables.
    ZVContainer **t_saved_parameters = m_live_parameters;
    // The arrays, their counts and the in-frame flag are saved as one set: a count or flag left
    // from another invocation would make the cleanup walk or free the wrong array.
    uint16_t t_saved_parameter_count = m_live_parameter_count;
    ZVVariable **t_saved_locals = m_live_locals;
    uint16_t t_saved_local_count = m_live_local_count;
    bool t_saved_locals_in_frame = m_live_locals_in_frame;
    uint16_t t_saved_passed = m_passed_count;
    // The number of locals at entry. Those that a do statement adds during the run lie above it
    // and are removed at the end.
    uint16_t t_declared_locals = m_local_count;

    m_live_parameters = t_containers;
    m_live_parameter_count = uint16_t(t_slots);
    m_passed_count = uint16_t(t_passed);
    m_live_locals = nullptr;
    m_live_local_count = 0;
    m_live_locals_in_frame = false;
    // A handler with few locals (every one has "it") keeps their array in this frame.
    constexpr uint32_t kInlineLocals = 8;
    // Made when first reached (GetLocalVariable): every slot starts empty.
    ZVVariable *t_inline_locals[kInlineLocals] = {};
    uint32_t t_live_count = 0;
    if (m_local_count > 0 && m_local_count <= kInlineLocals)
    {
        // The flag goes with the pointer: it tells AddLocal not to resize this array and the
        // cleanup below not to free it.
        m_live_locals = t_inline_locals;
        m_live_locals_in_frame = true;
        m_live_local_count = m_local_count;
    }
    else if (m_local_count > 0 && ZVMemoryNewArray(uint32_t(m_local_count), m_live_locals, t_live_count))
    {
        for (uint32_t i = 0; i < m_local_count; i++)
            m_live_locals[i] = nullptr;
        m_live_local_count = m_local_count;
    }

    // From here AddLocal creates live variables as well as declarations, so the live arrays must
    // already be in place.
    m_depth++;
    // Cleared only after the actuals were read, so an actual that uses the caller's result still
    // finds it.
    x_context.ClearResult();

    ZVExecStatus t_result = kZVExecStatusNormal;
    bool t_done = false;
    RunTrace(x_context, m_first_line, 0);
    // The trace may stop the run. The body is then skipped, but the cleanup below still takes
    // place.
    if (ZVEngineIsAborting())
        t_done = true;

    if (!t_done)
    {
        // The body runs through the shared statement runner; what a handler makes of the statuses it hands
        // back is decided here.
        ZVExecStatus t_status = ZVExecStatements(x_context, m_statements, kZVExecErrorStatement,
                                                 ZVNameGetString(m_name));
        switch (t_status)
        {
        case kZVExecStatusNormal:
            break;
        case kZVExecStatusError:
            // When the engine is aborting, the error status is turned into a normal end.
            t_result = ZVEngineIsAborting() ? kZVExecStatusNormal : kZVExecStatusError;
            break;
        case kZVExecStatusNextRepeat:
        case kZVExecStatusExitRepeat:
            // Outside a loop these have nothing to end.
            g_exec_errors.AddWithValue(kZVExecErrorStatement, x_context.GetLine(), x_context.GetColumn(),
                                       ZVNameGetString(m_name));
            t_result = kZVExecStatusError;
            break;
        // Returning, exiting the handler and exiting a switch that is not around the statement all
        // simply end the handler, and the caller sees an ordinary completion.
        case kZVExecStatusExitHandler:
        case kZVExecStatusExitSwitch:
        case kZVExecStatusReturnHandler:
            t_result = kZVExecStatusNormal;
            break;
        default:
            // Exit to top, pass, pass to top, not handled, not found.
            t_result = t_status;
            break;
        }
    }

    if (t_result == kZVExecStatusNormal && !ZVEngineIsAborting())
        RunTrace(x_context, m_last_line, 0);

    m_depth--;
    // The current count and array are used, not those from entry, because a do statement may have
    // added locals and moved the array. Slots never reached are null, and deleting null does
    // nothing.
    for (uint32_t i = 0; i < m_live_local_count; i++)
        delete m_live_locals[i];
    if (!m_live_locals_in_frame)
        ZVMemoryDeleteArray(m_live_locals);
    t_delete_containers();
    // Locals declared while the handler ran (by do) end with it.
    while (m_local_count > t_declared_locals)
    {
        // With recursion each level removes only its own. If a handler with 2 locals gains a third
        // by do and then calls itself, the inner run starts from 3 and returns to 3, and the outer
        // one returns to 2.
        m_local_count--;
        ZVValueRelease(m_locals[m_local_count].name);
        ZVValueRelease(m_locals[m_local_count].initial);
    }
    // Put back only after the deletions above, which still work through the members of the ending
    // invocation.
    m_live_parameters = t_saved_parameters;
    m_live_parameter_count = t_saved_parameter_count;
    m_live_locals = t_saved_locals;
    m_live_local_count = t_saved_local_count;
    m_live_locals_in_frame = t_saved_locals_in_frame;
    m_passed_count = t_saved_passed;

    // Raised for a plain pass only; a pass to top is known to the caller by its status alone.
    if (t_result == kZVExecStatusPass)
        ZVEngineSetPassedFlag(true);
    x_context.SetStatus(t_result);
    return t_result;
}

// Index 0 is the handler's name and 1 the first parameter, so index n reads slot n - 1. With 2
// slots, index 3 gives the empty string and still succeeds. The caller receives a reference of its
// own.
bool ZVScriptHandler::GetParameterValue(ZVExecContext &x_context, uint32_t p_index, ZVValueRef &r_value)
{
    if (p_index == 0)
    {
        r_value = ZVValueRetain(ZVNameGetString(m_name));
        return true;
    }
    if (p_index > m_live_parameter_count || m_live_parameters[p_index - 1] == nullptr)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return m_live_parameters[p_index - 1]->CopyValue(x_context, r_value);
}

// ---- Name lists.

static bool AppendNameList(ZVStringRef x_text, const ZVNameRef *p_names, uint32_t p_count, size_t p_stride)
{
    // The names sit inside larger records, so the next one is found by stepping p_stride bytes
    // from the first; this works for both Parameter and Local. The comma goes before every name
    // but the first, so three names a, b and c give "a,b,c".
    for (uint32_t i = 0; i < p_count; i++)
    {
        ZVNameRef t_name = *reinterpret_cast<const ZVNameRef *>(reinterpret_cast<const char *>(p_names) + i * p_stride);
        if (!ZVStringAppendFormat(x_text, i == 0 ? "%@" : ",%@", ZVNameGetString(t_name)))
            return false;
    }
    return true;
}

bool ZVScriptHandler::GetParameterNames(ZVStringRef &r_list)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    // The count is tested before the first element's address is taken, since a handler without
    // parameters has no array to point into.
    if (m_parameter_count > 0 && !AppendNameList(t_text, &m_parameters[0].name, m_parameter_count, sizeof(Parameter)))
    {
        ZVValueRelease(t_text);
        return false;
    }
    return ZVStringCopyAndRelease(t_text, r_list);
}

bool ZVScriptHandler::GetLocalNames(ZVStringRef &r_list)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    if (m_local_count > 0 && !AppendNameList(t_text, &m_locals[0].name, m_local_count, sizeof(Local)))
    {
        ZVValueRelease(t_text);
        return false;
    }
    return ZVStringCopyAndRelease(t_text, r_list);
}

bool ZVScriptHandler::GetGlobalNames(ZVStringRef &r_list)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    // The globals are pointers to variables, with no name stored in the array, so the stride
    // helper above does not fit.
    for (uint32_t i = 0; i < m_global_count; i++)
        if (!ZVStringAppendFormat(t_text, i == 0 ? "%@" : ",%@", ZVNameGetString(m_globals[i]->GetName())))
        {
            ZVValueRelease(t_text);
            return false;
        }
    return ZVStringCopyAndRelease(t_text, r_list);
}

// Puts each group of names on a line of its own: parameters, handler locals, script locals and, if
// asked for, globals. An empty group leaves an empty line, so a reader can rely on the line's
// position.
bool ZVScriptHandler::GetVariableNames(bool p_include_globals, ZVStringRef &r_list)
{
    // All four start as null because the chain below stops at its first failure, and the releases
    // at the end run on every path.
    ZVStringRef t_parameters = nullptr, t_locals = nullptr, t_script = nullptr, t_globals = nullptr;
    bool t_ok = GetParameterNames(t_parameters) && GetLocalNames(t_locals) &&
                (m_list != nullptr ? m_list->GetScriptLocalNames(t_script)
                                   : (t_script = ZVValueRetain(kZVEmptyString)) != nullptr);
    if (t_ok && p_include_globals)
    {
        // Handler globals, then the script's globals not already listed.
        t_ok = ZVStringCreateMutable(0, t_globals);
        uint32_t t_listed = 0;
        for (uint32_t i = 0; t_ok && i < m_global_count; i++, t_listed++)
            t_ok = ZVStringAppendFormat(t_globals, t_listed == 0 ? "%@" : ",%@",
                                        ZVNameGetString(m_globals[i]->GetName()));
        for (uint32_t i = 0; t_ok && m_list != nullptr && i < m_list->GetGlobalCount(); i++)
        {
            // Compared by variable and not by name, since a handler's global and the script's are
            // the same object when both declare it. Handler globals a,b and script globals b,c
            // give "a,b,c".
            ZVVariable *t_global = m_list->GetGlobal(i);
            bool t_seen = false;
            for (uint32_t j = 0; !t_seen && j < m_global_count; j++)
                t_seen = m_globals[j] == t_global;
            // t_listed goes on from the handler's globals, so a comma is left out only before the
            // first name of the whole line.
            if (!t_seen)
                t_ok = ZVStringAppendFormat(t_globals, t_listed++ == 0 ? "%@" : ",%@",
                                            ZVNameGetString(t_global->GetName()));
        }
    }
    if (t_ok)
    {
        if (p_include_globals)
            t_ok = ZVStringFormat(r_list, "%@\n%@\n%@\n%@", t_parameters, t_locals, t_script, t_globals);
        else
            t_ok = ZVStringFormat(r_list, "%@\n%@\n%@", t_parameters, t_locals, t_script);
    }
    ZVValueRelease(t_parameters);
    ZVValueRelease(t_locals);
    ZVValueRelease(t_script);
    ZVValueRelease(t_globals);
    return t_ok;
}

// ---- The forward calls of the execution context.

bool ZVScriptHandlerFindVariableRef(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVVarRef *&r_reference)
{
    // False covers a missing handler, an unknown name and a failed lookup alike; the caller cannot
    // tell them apart here.
    return p_handler != nullptr && p_handler->FindVariable(p_name, r_reference) == kZVParseStatusNormal;
}

ZVVarRef *ZVScriptHandlerGetItVarRef(ZVScriptHandler *p_handler)
{
    // The node remains the handler's, which deletes it in its destructor; the caller must not.
    return p_handler != nullptr ? p_handler->GetItVarRef() : nullptr;
}

ZVNameRef ZVScriptHandlerGetName(ZVScriptHandler *p_handler)
{
    // The empty name stands in both for no handler and for one whose name has not been parsed, so
    // the caller never gets null for those. The name is not retained for the caller.
    return p_handler != nullptr && p_handler->GetName() != nullptr ? p_handler->GetName() : kZVEmptyName;
}
