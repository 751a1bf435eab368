/*
 * Builds and holds what one script defines: its handlers by kind, its script locals with their
 * initial values, the globals it declares and its constants. A parse empties the list, reads the
 * script token by token, hands handlers and declarations to their own parsers, and sorts the
 * handlers so that lookups can use a binary search. Names are resolved against the same tables
 * through the Find and Add methods. Changes to the handlers bump the handler generation, which
 * makes the call sites that remember a handler look again. The list owns its handlers, locals and
 * constants, but not the global variables, which belong to the engine.
 */
#include "engine/script/handler_list.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "engine/objects/engine_globals.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/object.h"
#include "engine/script/declaration.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/factories.h"
#include "engine/script/global_list.h"
#include "engine/script/literal.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/statement.h"
#include "engine/script/var_ref.h"
#include "engine/script/variable.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

// The id of "private" among the handler keywords.
constexpr uint32_t kZVHandlerKeywordPrivate = 7;

ZVScriptHandlerList::ZVScriptHandlerList()
    : m_kinds{}, m_owner(nullptr), m_locals(nullptr), m_locals_tail(nullptr), m_globals(nullptr),
      m_constants(nullptr), m_global_count(0), m_constant_count(0), m_local_count(0), m_initial_values(nullptr),
      m_initial_capacity(0), m_set_aside(nullptr), m_remap(nullptr), m_remap_count(0)
{
}

ZVScriptHandlerList::~ZVScriptHandlerList()
{
    Clear();
    // Clear leaves the set-aside locals and the remap table alone, because ParsePoint calls it
    // while it still needs both. They are therefore freed here.
    DeleteLocals(m_set_aside);
    ZVMemoryDeleteArray(m_remap);
}

void ZVScriptHandlerList::DeleteLocals(LocalNode *p_head)
{
    while (p_head != nullptr)
    {
        // The link is read before the node goes. The variable is deleted with its node, so a
        // variable that is to survive must be taken out of the chain first.
        LocalNode *t_next = p_head->next;
        delete p_head->variable;
        delete p_head;
        p_head = t_next;
    }
}

// Returns the list to its empty state, ready for another parse. The pointers and counts are reset
// along with the memory, since the list is used again afterwards.
void ZVScriptHandlerList::Clear()
{
    // Call sites hold plain pointers to handlers. Changing the generation before the handlers are
    // deleted keeps a site from calling through a dead one.
    ZVHandlerGenerationBump();
    for (Kind &t_kind : m_kinds)
    {
        for (uint32_t i = 0; i < t_kind.count; i++)
            delete t_kind.handlers[i];
        ZVMemoryDeleteArray(t_kind.handlers);
        t_kind.handlers = nullptr;
        t_kind.count = 0;
        t_kind.capacity = 0;
    }
    DeleteLocals(m_locals);
    m_locals = m_locals_tail = nullptr;
    // The count of locals is also the count of used slots in m_initial_values, so it may be zeroed
    // only after this loop. Slots of locals without an initial value hold null.
    for (uint32_t i = 0; i < m_local_count; i++)
        ZVValueRelease(m_initial_values[i]);
    ZVMemoryDeleteArray(m_initial_values);
    m_initial_values = nullptr;
    m_initial_capacity = 0;
    m_local_count = 0;
    // The array alone is freed: the variables in it are engine-wide and other scripts may use
    // them.
    ZVMemoryDeleteArray(m_globals);
    m_globals = nullptr;
    m_global_count = 0;
    for (uint32_t i = 0; i < m_constant_count; i++)
    {
        ZVValueRelease(m_constants[i].name);
        ZVValueRelease(m_constants[i].value);
    }
    ZVMemoryDeleteArray(m_constants);
    m_constants = nullptr;
    m_constant_count = 0;
}

// Takes ownership of the handler when it returns true; on false the caller still owns it and must
// delete it.
bool ZVScriptHandlerList::AppendHandler(ZVScriptHandler *p_handler)
{
    // Kinds count from 1 and the array from 0, so kind 1 lives in m_kinds[0].
    Kind &t_kind = m_kinds[p_handler->GetKind() - 1];
    if (t_kind.count == t_kind.capacity)
    {
        uint32_t t_capacity = t_kind.capacity;
        // The capacity doubles from 8 to 16 to 32 and so on. The resize writes the new capacity
        // into t_capacity, and the member is updated only once it has succeeded.
        if (!ZVMemoryResizeArray(t_capacity == 0 ? 8 : t_capacity * 2, t_kind.handlers, t_capacity))
            return false;
        t_kind.capacity = t_capacity;
    }
    t_kind.handlers[t_kind.count++] = p_handler;
    return true;
}

// The caseless search key of a name: names that differ only in case share it.
static bool HandlerBefore(ZVScriptHandler *p_left, ZVScriptHandler *p_right)
{
    // The keys are compared as references, not as text, so the order is not alphabetical. It
    // serves FindInKind, which must compare the same way.
    return ZVNameGetCaselessSearchKey(p_left->GetName()) < ZVNameGetCaselessSearchKey(p_right->GetName());
}

void ZVScriptHandlerList::SortHandlers()
{
    // Sorting each kind once at the end of a parse avoids keeping the arrays in order during every
    // append. The order of the source is lost: GetHandler and the listings follow the sorted
    // order.
    for (Kind &t_kind : m_kinds)
        std::sort(t_kind.handlers, t_kind.handlers + t_kind.count, HandlerBefore);
}

bool ZVScriptHandlerList::ParseString(ZVObject *p_object, ZVStringRef p_script)
{
    ZVScriptParserEnsureScope();
    // Errors of an earlier parse are dropped first, so that after a false return the list of
    // errors describes this script.
    if (!g_parse_errors.IsEmpty())
        g_parse_errors.Clear();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromString(p_object, this, p_script);
    return ParsePoint(p_object, t_point);
}

bool ZVScriptHandlerList::Parse(ZVObject *p_object, ZVDataRef p_script)
{
    ZVScriptParserEnsureScope();
    if (!g_parse_errors.IsEmpty())
        g_parse_errors.Clear();
    ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointFromData(p_object, this, p_script);
    return ParsePoint(p_object, t_point);
}

// Replaces the contents of the list with what the script at the point defines. A false return
// means that the script has an error, recorded in g_parse_errors; whatever was read before it is
// still in the list, with its handlers unsorted, so lookups by name rely on a parse that returned
// true.
bool ZVScriptHandlerList::ParsePoint(ZVObject *p_object, ZVScriptPoint &x_point)
{
    ZVHandlerGenerationBump();
    // With preserveVariables a re-parse keeps the values of script locals declared again without a value.
    DeleteLocals(m_set_aside);
    m_set_aside = nullptr;
    ZVMemoryDeleteArray(m_remap);
    m_remap = nullptr;
    m_remap_count = 0;
    bool t_behavior = p_object != nullptr && (p_object->GetObjectFlags() & kZVObjectObjectFlagParentScript) != 0;
    if (g_engine.preserve_variables && m_locals != nullptr)
    {
        // Moving the chain out of m_locals hides it from Clear, which would delete the variables
        // and their values. AddScriptLocal then takes back the ones that are declared again.
        m_set_aside = m_locals;
        m_locals = m_locals_tail = nullptr;
    }
    // The table has one entry per old local and must be made before Clear sets the count to 0. An
    // entry stays at -1 unless AddScriptLocal writes a new index into it. If memory runs out, the
    // count stays 0 and the parse goes on without a table.
    if (t_behavior && m_local_count > 0 && ZVMemoryNewArray(size_t(m_local_count), m_remap))
    {
        m_remap_count = m_local_count;
        for (uint32_t i = 0; i < m_remap_count; i++)
            m_remap[i] = -1;
    }
    Clear();
    m_owner = p_object;

    // The caseless keys of the handlers kept so far, per kind: the first definition of a name wins, and
    // a set keeps that check constant-time so that parsing stays linear in the number of handlers.
    std::unordered_set<ZVNameRef> t_defined[kZVScriptHandlerKindCount];

    bool t_ok = true;
    while (t_ok)
    {
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        // The end of the script between handlers is the normal way out and leaves t_ok true.
        if (t_status == kZVParseStatusEndOfScript)
            break;
        if (t_status == kZVParseStatusEndOfLine)
        {
            if (x_point.SkipToNextLine() != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorScriptEnd, x_point);
                t_ok = false;
            }
            continue;
        }
        if (t_status != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorScan, x_point);
            t_ok = false;
            break;
        }

        const ZVTokenEntry *t_row = nullptr;
        // A word that is no handler keyword skips its whole line. When there is no further line
        // the loop ends without an error.
        if (x_point.Lookup(kZVTokenTableHandlerKeywords, t_row) != kZVParseStatusNormal)
        {
            // Text between handlers is ignored.
            if (x_point.SkipToNextLine() != kZVParseStatusNormal)
                break;
            continue;
        }
        if (t_row->token_class == kZVTokenClassHandler)
        {
            bool t_private = false;
            uint32_t t_kind = t_row->id;
            // The keyword "private" is not a kind itself: the next token must name one, and only
            // message and function handlers may be private. HasMessageHandler relies on this when
            // it does not ask whether a before or after handler is private.
            if (t_kind == kZVHandlerKeywordPrivate)
            {
                t_private = true;
                const ZVTokenEntry *t_next = nullptr;
                if (x_point.Next(t_type) != kZVParseStatusNormal ||
                    x_point.Lookup(kZVTokenTableHandlerKeywords, t_next) != kZVParseStatusNormal ||
                    t_next->token_class != kZVTokenClassHandler ||
                    (t_next->id != kZVScriptHandlerKindMessage && t_next->id != kZVScriptHandlerKindFunction))
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorHandler, x_point);
                    t_ok = false;
                    break;
                }
                t_kind = t_next->id;
            }
            ZVScriptHandler *t_handler = new (std::nothrow) ZVScriptHandler(ZVScriptHandlerKind(t_kind), t_private);
            bool t_is_property = t_kind == kZVScriptHandlerKindGetProp || t_kind == kZVScriptHandlerKindSetProp;
            if (t_handler == nullptr || t_handler->Parse(x_point, t_is_property) != kZVParseStatusNormal)
            {
                delete t_handler;
                g_parse_errors.AddAtPoint(kZVParseErrorHandler, x_point);
                // The handler has just been deleted, so the point must not go on referring to it.
                x_point.SetHandler(nullptr);
                t_ok = false;
                break;
            }
            // The first definition of a name wins.
            std::unordered_set<ZVNameRef> &t_names = t_defined[t_handler->GetKind() - 1];
            ZVNameRef t_key = ZVNameGetCaselessSearchKey(t_handler->GetName());
            // A repeated name is noticed only after its handler was parsed in full, so a syntax
            // error in a duplicate still fails the script. Message and function handlers of the
            // same name do not clash, because the names are kept per kind; a private and a public
            // handler of one kind do.
            if (t_names.count(t_key) != 0 || !AppendHandler(t_handler))
                delete t_handler;
            else
                t_names.insert(t_key);
            // What follows is outside a handler again, and the one just parsed may have been
            // deleted above.
            x_point.SetHandler(nullptr);
            continue;
        }
        if (t_row->token_class == kZVTokenClassDeclaration)
        {
            // The statement is made only to be parsed. It is deleted at once and not executed, so
            // what it declares has to be recorded while it parses.
            ZVStatement *t_declaration = ZVNewStatement(int16_t(t_row->id));
            bool t_parsed = t_declaration != nullptr && t_declaration->Parse(x_point) == kZVParseStatusNormal;
            delete t_declaration;
            if (!t_parsed)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorDeclaration, x_point);
                t_ok = false;
                break;
            }
            continue;
        }
        if (x_point.SkipToNextLine() != kZVParseStatusNormal)
            break;
    }

    // Locals still set aside were not declared again, so their variables and values go now.
    DeleteLocals(m_set_aside);
    m_set_aside = nullptr;
    if (t_ok)
        SortHandlers();
    // For a parent script, the stored variables that depend on its locals must follow the new
    // numbering. The call needs the remap table and the new initial values, so it comes before the
    // table is freed. After a failed parse there is no numbering to trust, and the variables are
    // cleared instead.
    if (t_behavior)
    {
        if (t_ok)
            ZVParentScriptRemapVariablesOfObject(p_object, m_remap, m_remap_count, m_initial_values, m_local_count);
        else
            ZVParentScriptClearVariablesOfObject(p_object);
    }
    ZVMemoryDeleteArray(m_remap);
    m_remap = nullptr;
    m_remap_count = 0;
    return t_ok;
}

ZVExecStatus ZVScriptHandlerList::Find(ZVScriptHandlerKind p_kind, ZVNameRef p_name, ZVScriptHandler *&r_handler)
{
    r_handler = FindInKind(p_kind, p_name);
    return r_handler != nullptr ? kZVExecStatusNormal : kZVExecStatusNotFound;
}

// Binary search by caseless key, which needs the order made by SortHandlers. Null means that the
// kind has no such handler or that the kind is out of range.
ZVScriptHandler *ZVScriptHandlerList::FindInKind(ZVScriptHandlerKind p_kind, ZVNameRef p_name)
{
    if (p_kind < 1 || p_kind > kZVScriptHandlerKindCount)
        return nullptr;
    const Kind &t_kind = m_kinds[p_kind - 1];
    ZVNameRef t_key = ZVNameGetCaselessSearchKey(p_name);
    uint32_t t_low = 0, t_high = t_kind.count;
    while (t_low < t_high)
    {
        // Written this way the middle cannot overflow. With five handlers the first probe is index
        // 2; if its key is smaller the range becomes 3 to 5, and the next probe is index 4.
        uint32_t t_middle = t_low + (t_high - t_low) / 2;
        ZVNameRef t_middle_key = ZVNameGetCaselessSearchKey(t_kind.handlers[t_middle]->GetName());
        if (t_middle_key == t_key)
            return t_kind.handlers[t_middle];
        if (t_middle_key < t_key)
            t_low = t_middle + 1;
        else
            t_high = t_middle;
    }
    return nullptr;
}

uint32_t ZVScriptHandlerList::GetHandlerCount(ZVScriptHandlerKind p_kind) const
{
    return p_kind >= 1 && p_kind <= kZVScriptHandlerKindCount ? m_kinds[p_kind - 1].count : 0;
}

ZVScriptHandler *ZVScriptHandlerList::GetHandler(ZVScriptHandlerKind p_kind, uint32_t p_index) const
{
    return p_index < GetHandlerCount(p_kind) ? m_kinds[p_kind - 1].handlers[p_index] : nullptr;
}

ZVVariable *ZVScriptHandlerList::GetScriptLocal(uint32_t p_index) const
{
    // The locals are a linked list, so an index costs a walk from the head. An index past the end
    // gives null.
    LocalNode *t_node = m_locals;
    for (uint32_t i = 0; t_node != nullptr && i < p_index; i++)
        t_node = t_node->next;
    return t_node != nullptr ? t_node->variable : nullptr;
}

ZVValueRef ZVScriptHandlerList::GetScriptLocalInitialValue(uint32_t p_index) const
{
    return p_index < m_local_count ? m_initial_values[p_index] : nullptr;
}

// Resolves a name at script level and makes a new reference node, which the caller owns. The order
// decides what hides what: script locals, then declared globals, then the message variable, "each"
// and names that begin with "$". No match means that the name is free; an error means that memory
// or the lookup failed, and the caller should not treat the name as unknown.
ZVParseStatus ZVScriptHandlerList::FindScriptVariable(ZVNameRef p_name, bool p_skip_literal_locals, ZVVarRef *&r_node)
{
    r_node = nullptr;
    uint16_t t_index = 0;
    for (LocalNode *t_node = m_locals; t_node != nullptr; t_node = t_node->next, t_index++)
    {
        // The loop still advances t_index for a skipped local. The index is the local's place
        // among all locals, and a wrong one would tie the reference to another variable's slot.
        if (p_skip_literal_locals && t_node->variable->IsLiteralName())
            continue;
        if (ZVNameIsEqualToCaseless(t_node->variable->GetName(), p_name))
        {
            r_node = ZVVarRef::CreateScriptLocal(t_node->variable, t_index);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    }
    for (uint32_t i = 0; i < m_global_count; i++)
        if (ZVNameIsEqualToCaseless(m_globals[i]->GetName(), p_name))
        {
            r_node = new (std::nothrow) ZVVarRef(m_globals[i]);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    ZVVariable *t_special = nullptr;
    if (ZVNameIsEqualToCaseless(p_name, ZVNAME("msg")))
        t_special = ZVVariableGetMessage();
    else if (ZVNameIsEqualToCaseless(p_name, ZVNAME("each")))
        t_special = ZVEngineGetEachVariable();
    else
    {
        ZVStringRef t_string = ZVNameGetString(p_name);
        // A "$" name needs no declaration: the lookup makes the global if the engine has none yet.
        // The length is checked first, since an empty name has no first character.
        if (ZVStringGetLength(t_string) > 0 && ZVStringGetCharAtIndex(t_string, 0) == '$' &&
            !ZVVariableLookupGlobal(p_name, t_special))
            return kZVParseStatusError;
    }
    if (t_special != nullptr)
    {
        r_node = new (std::nothrow) ZVVarRef(t_special);
        return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
    }
    return kZVParseStatusNoMatch;
}

// Adds a local at the end of the chain and makes a reference to it. With p_initialise false this
// is a plain declaration, which may take over a variable set aside by the re-parse. With it true
// the variable gets p_initial, or its own name when there is none. Duplicates are not looked for
// here, so callers must search first.
ZVParseStatus ZVScriptHandlerList::AddScriptLocal(ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node,
                                                  bool p_initialise)
{
    r_node = nullptr;
    ZVVariable *t_variable = nullptr;
    bool t_reused = false;
    if (!p_initialise)
    {
        // A re-parse keeps the value of a local declared again without a value.
        LocalNode **t_link = &m_set_aside;
        int32_t t_old = 0;
        for (; *t_link != nullptr; t_link = &(*t_link)->next, t_old++)
            if (ZVNameIsEqualToCaseless((*t_link)->variable->GetName(), p_name))
            {
                // The node is unlinked through the pointer that led to it, which works for the
                // head as well. Taking the variable out of the set-aside chain keeps the end of
                // ParsePoint from deleting it.
                LocalNode *t_node = *t_link;
                *t_link = t_node->next;
                t_variable = t_node->variable;
                delete t_node;
                t_reused = true;
                if (t_old < int32_t(m_remap_count))
                    m_remap[t_old] = m_local_count;
                break;
            }
    }
    if (t_variable == nullptr && !ZVVariableCreate(p_name, t_variable))
        return kZVParseStatusError;

    LocalNode *t_node = new (std::nothrow) LocalNode{t_variable, nullptr};
    uint32_t t_capacity = m_initial_capacity;
    // Indexes are 16 bits wide, so at most 65535 locals fit, numbered 0 to 65534. The array of
    // initial values grows by 8 slots when full: the ninth local takes it from 8 to 16.
    if (t_node == nullptr || m_local_count == 0xFFFF ||
        (m_local_count == m_initial_capacity && !ZVMemoryResizeArray(t_capacity + 8, m_initial_values, t_capacity)))
    {
        delete t_node;
        // The variable belongs to no chain at this point, even one taken over from the earlier
        // parse, so it has to be deleted here.
        delete t_variable;
        return kZVParseStatusError;
    }
    m_initial_capacity = t_capacity;
    if (m_locals_tail == nullptr)
        m_locals = t_node;
    else
        m_locals_tail->next = t_node;
    // The tail pointer makes appending cheap and keeps the chain in order of declaration, which is
    // what makes a position in it equal to the local's index.
    m_locals_tail = t_node;

    // A declared local without a value starts empty; only a variable made for an unquoted literal reads as
    // its own name (and is then skipped by handlers' lookups, so that their own literals stay theirs).
    if (p_initialise && p_initial != nullptr)
        t_variable->SetValue(p_initial);
    else if (p_initialise && !t_reused)
    {
        t_variable->SetValue(p_name);
        t_variable->SetIsLiteralName(true);
    }
    uint16_t t_index = m_local_count;
    // The list keeps its own reference to the initial value, released by Clear. Null records that
    // no value was given, which GetScriptLocalInitialValue passes on.
    m_initial_values[t_index] = p_initial != nullptr ? ZVValueRetain(p_initial) : nullptr;
    m_local_count++;
    // If this fails, the local itself stays in the list with its count and slot in step, and is
    // freed with the others.
    r_node = ZVVarRef::CreateScriptLocal(t_variable, t_index);
    return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
}

bool ZVScriptHandlerList::AddGlobal(ZVNameRef p_name)
{
    return ZVGlobalListAdd(m_globals, m_global_count, p_name);
}

// Grows the array by one and retains both name and value. Duplicates are not refused: FindConstant
// stops at the first match, so the earliest definition counts.
bool ZVScriptHandlerList::AddConstant(ZVNameRef p_name, ZVValueRef p_value)
{
    uint32_t t_count = m_constant_count;
    if (!ZVMemoryResizeArray(t_count + 1, m_constants, t_count))
        return false;
    m_constants[m_constant_count].name = ZVValueRetain(p_name);
    m_constants[m_constant_count].value = ZVValueRetain(p_value);
    m_constant_count++;
    return true;
}

ZVParseStatus ZVScriptHandlerList::FindConstant(ZVNameRef p_name, ZVExpression *&r_node)
{
    for (uint32_t i = 0; i < m_constant_count; i++)
        if (ZVNameIsEqualToCaseless(m_constants[i].name, p_name))
        {
            // A new literal node is made for every use, so each place in the script owns its own
            // expression.
            r_node = ZVLiteralCreate(m_constants[i].value);
            return r_node != nullptr ? kZVParseStatusNormal : kZVParseStatusError;
        }
    return kZVParseStatusNoMatch;
}

// Joins the names with commas and no spaces, as in "a,b,c"; no variables give an empty string.
static bool CopyJoinedNames(ZVVariable *const *p_variables, uint32_t p_count, ZVStringRef &r_list)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    for (uint32_t i = 0; i < p_count; i++)
        if (!ZVStringAppendFormat(t_text, i == 0 ? "%@" : ",%@", ZVNameGetString(p_variables[i]->GetName())))
        {
            ZVValueRelease(t_text);
            return false;
        }
    // The mutable text is used up by this call whether or not it succeeds, so it is released by
    // hand only on the earlier failure path.
    return ZVStringCopyAndRelease(t_text, r_list);
}

bool ZVScriptHandlerList::GetScriptLocalNames(ZVStringRef &r_list)
{
    ZVStringRef t_text = nullptr;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    bool t_first = true;
    for (LocalNode *t_node = m_locals; t_node != nullptr; t_node = t_node->next, t_first = false)
        if (!ZVStringAppendFormat(t_text, t_first ? "%@" : ",%@", ZVNameGetString(t_node->variable->GetName())))
        {
            ZVValueRelease(t_text);
            return false;
        }
    return ZVStringCopyAndRelease(t_text, r_list);
}

bool ZVScriptHandlerList::GetGlobalNames(ZVStringRef &r_list)
{
    return CopyJoinedNames(m_globals, m_global_count, r_list);
}

bool ZVScriptHandlerList::ListHandlers(ZVExecContext &, bool p_include_private, ZVScriptHandlerKind p_kind,
                                       uint32_t &x_count, ZVStringRef x_lines, bool p_name_owner, ZVObject *p_owner)
{
    char t_letter[2] = {ZVScriptHandlerKindLetter(p_kind), 0};
    for (uint32_t i = 0; i < GetHandlerCount(p_kind); i++)
    {
        ZVScriptHandler *t_handler = m_kinds[p_kind - 1].handlers[i];
        if (t_handler->IsPrivate() && !p_include_private)
            continue;
        // The count runs on across kinds, so the line break separates lines without leaving one at
        // the start or the end.
        if (x_count > 0)
            ZVStringAppendFormat(x_lines, "\n");
        const char *t_private = t_handler->IsPrivate() ? "P" : "";
        ZVStringRef t_name = ZVNameGetString(t_handler->GetName());
        if (p_name_owner)
        {
            ZVStringRef t_long_id = nullptr;
            if (p_owner == nullptr || !p_owner->GetNames(kZVObjectNameFormLongId, t_long_id))
                t_long_id = ZVValueRetain(kZVEmptyString);
            ZVStringAppendFormat(x_lines, "%s%s %@ %d %d %@", t_private, t_letter, t_name,
                                 int(t_handler->GetFirstLine()), int(t_handler->GetLastLine()), t_long_id);
            ZVValueRelease(t_long_id);
            // The owner's long id goes on the first line written and no other. Kinds that list
            // nothing pass the request on to the next kind.
            p_name_owner = false;
        }
        else
            ZVStringAppendFormat(x_lines, "%s%s %@ %d %d", t_private, t_letter, t_name,
                                 int(t_handler->GetFirstLine()), int(t_handler->GetLastLine()));
        x_count++;
    }
    return p_name_owner;
}

bool ZVScriptHandlerList::ListAllHandlers(ZVExecContext &x_context, bool p_include_private, bool p_include_owner,
                                          ZVStringRef &r_lines, uint32_t &r_count)
{
    ZVStringRef t_lines = nullptr;
    if (!ZVStringCreateMutable(0, t_lines))
        return false;
    r_count = 0;
    bool t_name_owner = p_include_owner;
    // Feeding the answer of one kind into the next is what carries the pending owner from kind to
    // kind.
    for (uint32_t t_kind = 1; t_kind <= kZVScriptHandlerKindCount; t_kind++)
        t_name_owner = ListHandlers(x_context, p_include_private, ZVScriptHandlerKind(t_kind), r_count, t_lines,
                                    t_name_owner, m_owner);
    return ZVStringCopyAndRelease(t_lines, r_lines);
}

bool ZVScriptHandlerList::EnumerateConstants(ConstantCallback p_callback, void *p_context)
{
    // A callback that returns false stops the walk, and the false is passed on, as in the other
    // Enumerate methods. The callbacks get the list's own names and values without an extra
    // reference.
    for (uint32_t i = 0; i < m_constant_count; i++)
        if (!p_callback(p_context, m_constants[i].name, m_constants[i].value))
            return false;
    return true;
}

bool ZVScriptHandlerList::EnumerateHandlers(HandlerCallback p_callback, void *p_context)
{
    // Goes kind by kind in rising order, and within a kind in the order of the sorted array.
    for (uint32_t t_kind = 1; t_kind <= kZVScriptHandlerKindCount; t_kind++)
        for (uint32_t i = 0; i < m_kinds[t_kind - 1].count; i++)
            if (!p_callback(p_context, ZVScriptHandlerKind(t_kind), m_kinds[t_kind - 1].handlers[i]))
                return false;
    return true;
}

bool ZVScriptHandlerList::EnumerateScriptLocals(VariableCallback p_callback, void *p_context)
{
    for (LocalNode *t_node = m_locals; t_node != nullptr; t_node = t_node->next)
        if (!p_callback(p_context, t_node->variable))
            return false;
    return true;
}

bool ZVScriptHandlerList::EnumerateGlobals(VariableCallback p_callback, void *p_context)
{
    for (uint32_t i = 0; i < m_global_count; i++)
        if (!p_callback(p_context, m_globals[i]))
            return false;
    return true;
}

// ---- The forward calls of the object base and the execution context.

void ZVScriptHandlerListDestroy(ZVScriptHandlerList *p_list)
{
    delete p_list;
}

bool ZVScriptHandlerListHasScriptLocals(ZVScriptHandlerList *p_list)
{
    return p_list != nullptr && p_list->GetScriptLocalCount() > 0;
}

// On success the caller owns the new list. On failure r_list is null, and the parse errors remain
// in g_parse_errors unless it was memory for the list that ran out.
bool ZVScriptHandlerListParse(ZVObject *p_object, ZVStringRef p_script, ZVScriptHandlerList *&r_list)
{
    r_list = new (std::nothrow) ZVScriptHandlerList();
    if (r_list == nullptr)
        return false;
    if (!r_list->ParseString(p_object, p_script))
    {
        delete r_list;
        r_list = nullptr;
        return false;
    }
    return true;
}

// Answers whether a message sent from outside could run something here. A private message handler
// does not count, but a before or after handler of the name does.
bool ZVScriptHandlerListHasMessageHandler(ZVScriptHandlerList *p_list, ZVNameRef p_name)
{
    if (p_list == nullptr)
        return false;
    ZVScriptHandler *t_handler = p_list->FindInKind(kZVScriptHandlerKindMessage, p_name);
    return (t_handler != nullptr && !t_handler->IsPrivate()) ||
           p_list->FindInKind(kZVScriptHandlerKindBefore, p_name) != nullptr ||
           p_list->FindInKind(kZVScriptHandlerKindAfter, p_name) != nullptr;
}

bool ZVScriptHandlerListFindVariableRef(ZVScriptHandlerList *p_list, ZVNameRef p_name, ZVVarRef *&r_reference)
{
    // False is passed so that locals made from unquoted literals are found as well. An error and a
    // missing name both come back as false.
    return p_list != nullptr && p_list->FindScriptVariable(p_name, false, r_reference) == kZVParseStatusNormal;
}
