// The scanner resolves names through these entry points while a script is parsed.
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/handler_list.h"
#include "engine/script/literal.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"

namespace
{

ZVParseStatus HandlerFindVariable(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVVarRef *&r_node)
{
    return p_handler->FindVariable(p_name, r_node);
}

ZVParseStatus ListFindScriptVariable(ZVScriptHandlerList *p_list, ZVNameRef p_name, bool p_skip, ZVVarRef *&r_node)
{
    return p_list->FindScriptVariable(p_name, p_skip, r_node);
}

ZVParseStatus HandlerAddLocal(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVValueRef p_initial, ZVVarRef *&r_node)
{
    return p_handler->AddLocal(p_name, p_initial, r_node);
}

ZVParseStatus ListAddScriptLocal(ZVScriptHandlerList *p_list, ZVNameRef p_name, ZVValueRef p_initial,
                                 ZVVarRef *&r_node, bool p_initialise)
{
    return p_list->AddScriptLocal(p_name, p_initial, r_node, p_initialise);
}

bool HandlerFindConstant(ZVScriptHandler *p_handler, ZVNameRef p_name, ZVExpression *&r_node)
{
    // The scanner's table wants a bool here, so every status other than normal counts as not
    // found.
    return p_handler->FindConstant(p_name, r_node) == kZVParseStatusNormal;
}

void ContextScope(ZVExecContext &p_context, ZVObject *&r_object, ZVScriptHandlerList *&r_list,
                  ZVScriptHandler *&r_handler)
{
    r_object = p_context.GetObject();
    r_list = p_context.GetHandlerList();
    r_handler = p_context.GetHandler();
}

// The entries are matched to the struct's members by position, so their order must follow its
// declaration. The scanner is given the address of this table, which is why it has static storage.
const ZVScriptPointScope kScope = {
    HandlerFindVariable, ListFindScriptVariable, HandlerAddLocal, ListAddScriptLocal,
    HandlerFindConstant, ZVLiteralCreate,        ContextScope,
};

bool s_installed = false;

} // namespace

void ZVScriptParserEnsureScope()
{
    // Repeated calls cost one test, so a caller can run this ahead of every parse. It has to run
    // before the scanner first resolves a name, since this is the step that registers kScope.
    if (!s_installed)
    {
        ZVScriptPointSetScope(&kScope);
        s_installed = true;
    }
}
