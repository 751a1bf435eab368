/*
 * Implements a statement that refuses to parse and one that carries literal text from the parse to
 * the run, where it replaces the message variable's content.
 */
#include "engine/script/simple_statements.h"

#include "engine/script/exec_context.h"
#include "engine/script/script_point.h"
#include "engine/script/variable.h"
#include "foundation/string.h"

ZVParseStatus ZVMisplacedHandlerKeyword::Parse(ZVScriptPoint &x_point)
{
    // The position is recorded even though the parse fails.
    InitPosition(x_point);
    return kZVParseStatusError;
}

ZVTagText::~ZVTagText()
{
    ZVValueRelease(m_text);
}

void ZVTagText::SetText(ZVStringRef p_text)
{
    ZVValueAssign(*reinterpret_cast<ZVValueRef *>(&m_text), p_text);
}

ZVParseStatus ZVTagText::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    SetText(x_point.GetTokenString());
    return kZVParseStatusNormal;
}

void ZVTagText::Exec(ZVExecContext &x_context)
{
    ZVVariable *t_message = ZVVariableGetMessage();
    // Null text is stored as the empty string, so older content is still replaced.
    if (t_message == nullptr || !t_message->Set(x_context, m_text != nullptr ? m_text : kZVEmptyString,
                                                 kZVVariableModeReplace))
        x_context.SetStatus(kZVExecStatusError);
}
