#include "engine/commands/creation_statements.h"

#include <new>

#include "engine/exec/exec_creation.h"
#include "engine/exec/exec_folders.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/stacks/stack.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

bool AtLineEnd(ZVScriptPoint &x_point)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    ZVParseStatus t_status = t_try.Next(t_type);
    return t_status == kZVParseStatusEndOfLine || t_status == kZVParseStatusEndOfScript ||
           (t_status == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier && t_try.TokenIs("else"));
}

// Reads the next word when it is the given one.
bool SkipWord(ZVScriptPoint &x_point, const char *p_word)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    if (t_try.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier || !t_try.TokenIs(p_word))
        return false;
    x_point.Assign(t_try);
    return true;
}

bool NextWordIs(ZVScriptPoint &x_point, const char *p_word)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    return t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier && t_try.TokenIs(p_word);
}

bool ParseChunk(ZVScriptPoint &x_point, ZVChunk *&r_chunk)
{
    ZVExpression *t_chunk = ZVNewChunk(false);
    if (t_chunk == nullptr || t_chunk->Parse(x_point, false) != kZVParseStatusNormal)
    {
        delete t_chunk;
        return false;
    }
    r_chunk = static_cast<ZVChunk *>(t_chunk);
    return true;
}

// The object kind word of create, as its chunk type (0 when the word names no object kind).
uint32_t LookUpKind(ZVScriptPoint &x_point)
{
    const ZVTokenEntry *t_row = nullptr;
    if (x_point.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal || t_row == nullptr ||
        t_row->token_class != kZVTokenClassChunk)
        return 0;
    switch (t_row->id)
    {
    case kZVChunkTypeStack:
    case kZVChunkTypeBackground:
    case kZVChunkTypeCard:
    case kZVChunkTypeGroup:
    case kZVChunkTypeButton:
    case kZVChunkTypeMenu:
    case kZVChunkTypeScrollbar:
    case kZVChunkTypePlayer:
    case kZVChunkTypeImage:
    case kZVChunkTypeGraphic:
    case kZVChunkTypeEPS:
    case kZVChunkTypeWidget:
    case kZVChunkTypeField:
        return t_row->id;
    default:
        return 0;
    }
}

bool ResolveContainer(ZVExecContext &x_context, ZVChunk *p_chunk, ZVObject *&r_object)
{
    r_object = nullptr;
    if (p_chunk == nullptr)
        return true;
    uint32_t t_part = 0;
    if (!p_chunk->GetObject(x_context, r_object, t_part, true) || r_object == nullptr)
    {
        x_context.Throw(kZVExecErrorCreateContainer);
        return false;
    }
    return true;
}

} // namespace

// ---- create.

ZVCreateCommand::~ZVCreateCommand()
{
    delete m_name;
    delete m_container;
    delete m_kind_name;
    delete m_path;
    delete m_target;
}

ZVParseStatus ZVCreateCommand::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (AtLineEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateNothing, x_point);
        return kZVParseStatusError;
    }
    if (SkipWord(x_point, "folder") || SkipWord(x_point, "directory"))
    {
        m_kind = kZVCreateKindFolder;
        if (ZVScriptPointParseExpression(x_point, false, false, m_path) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreatePath, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (SkipWord(x_point, "alias"))
    {
        m_kind = kZVCreateKindAlias;
        if (ZVScriptPointParseExpression(x_point, false, false, m_path) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreatePath, x_point);
            return kZVParseStatusError;
        }
        if (!SkipWord(x_point, "to"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateAliasTo, x_point);
            return kZVParseStatusError;
        }
        if (!SkipWord(x_point, "file"))
            SkipWord(x_point, "folder");
        if (ZVScriptPointParseExpression(x_point, false, false, m_target) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateAliasTarget, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (SkipWord(x_point, "script"))
    {
        if (!SkipWord(x_point, "only") || !(SkipWord(x_point, "stack")))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
        m_kind = kZVCreateKindScriptOnlyStack;
        if (!AtLineEnd(x_point) && !NextWordIs(x_point, "in") &&
            ZVScriptPointParseExpression(x_point, false, false, m_name) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
        if (NextWordIs(x_point, "in"))
        {
            // A script-only stack lives in its own file: it has no container.
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (SkipWord(x_point, "invisible"))
        m_invisible = true;
    return ParseObject(x_point);
}

ZVParseStatus ZVCreateCommand::ParseObject(ZVScriptPoint &x_point)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateNothing, x_point);
        return kZVParseStatusError;
    }
    if (t_type != kZVTokenTypeIdentifier)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateUnknownWord, x_point);
        return kZVParseStatusError;
    }
    uint32_t t_kind = LookUpKind(x_point);
    if (t_kind == 0)
    {
        g_parse_errors.AddAtPoint(x_point.TokenIs("script") ? kZVParseErrorCreateNotCreatable
                                                            : kZVParseErrorCreateUnknownWord,
                                  x_point);
        return kZVParseStatusError;
    }
    switch (t_kind)
    {
    case kZVChunkTypeStack:
        m_kind = kZVCreateKindStack;
        break;
    case kZVChunkTypeCard:
        m_kind = kZVCreateKindCard;
        break;
    case kZVChunkTypeWidget:
        m_kind = kZVCreateKindWidget;
        break;
    case kZVChunkTypeBackground:
        m_kind = kZVCreateKindControl;
        m_control_type = kZVChunkTypeGroup;
        break;
    case kZVChunkTypeMenu:
        m_kind = kZVCreateKindControl;
        m_control_type = kZVChunkTypeButton;
        m_menu = true;
        break;
    default:
        m_kind = kZVCreateKindControl;
        m_control_type = t_kind;
        break;
    }
    if (!AtLineEnd(x_point) && !NextWordIs(x_point, "in") && !NextWordIs(x_point, "with") &&
        !(m_kind == kZVCreateKindWidget && NextWordIs(x_point, "as")) &&
        ZVScriptPointParseExpression(x_point, false, false, m_name) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
        return kZVParseStatusError;
    }
    // create widget [name] as kind
    if (m_kind == kZVCreateKindWidget)
    {
        if (!SkipWord(x_point, "as") ||
            ZVScriptPointParseExpression(x_point, false, false, m_kind_name) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
    }
    bool t_with = m_kind == kZVCreateKindStack && SkipWord(x_point, "with");
    if (t_with || SkipWord(x_point, "in"))
    {
        if (!ParseChunk(x_point, m_container))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
            return kZVParseStatusError;
        }
    }
    if (!AtLineEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVCreateCommand::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    switch (m_kind)
    {
    case kZVCreateKindFolder:
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (x_context.EvalExprAsString(m_path, kZVExecErrorCreateText, t_path.Out()))
            ZVFilesExecCreateFolder(x_context, t_path.Get());
        return;
    }
    case kZVCreateKindAlias:
    {
        ZVAutoRelease<ZVStringRef> t_alias;
        ZVAutoRelease<ZVStringRef> t_target;
        if (!x_context.EvalExprAsString(m_path, kZVExecErrorCreateAliasPath, t_alias.Out()) ||
            !x_context.EvalExprAsString(m_target, kZVExecErrorCreateText, t_target.Out()))
            return;
        ZVFilesExecCreateAlias(x_context, t_target.Get(), t_alias.Get());
        return;
    }
    default:
        break;
    }
    ZVAutoRelease<ZVStringRef> t_name;
    if (!x_context.EvalOptionalExprAsString(m_name, kZVExecErrorCreateText, t_name.Out()))
        return;
    switch (m_kind)
    {
    case kZVCreateKindScriptOnlyStack:
        ZVInterfaceExecCreateScriptOnlyStack(x_context, t_name.Get());
        break;
    case kZVCreateKindStack:
        ExecStack(x_context, t_name.Get());
        break;
    case kZVCreateKindCard:
        ExecCard(x_context, t_name.Get());
        break;
    default:
        ExecControl(x_context, t_name.Get());
        break;
    }
}

void ZVCreateCommand::ExecStack(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVObject *t_container = nullptr;
    if (!ResolveContainer(x_context, m_container, t_container))
        return;
    if (t_container == nullptr)
        ZVInterfaceExecCreateStack(x_context, nullptr, p_name, m_invisible);
    else if (t_container->GetType() == kZVChunkTypeGroup)
        ZVInterfaceExecCreateStackWithGroup(x_context, t_container, p_name, m_invisible);
    else if (t_container->GetType() == kZVChunkTypeStack)
        ZVInterfaceExecCreateStack(x_context, t_container, p_name, m_invisible);
    else
        x_context.Throw(kZVExecErrorCreateContainer);
}

void ZVCreateCommand::ExecCard(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVObject *t_container = nullptr;
    if (!ResolveContainer(x_context, m_container, t_container))
        return;
    if (t_container != nullptr && t_container->GetType() != kZVChunkTypeStack)
    {
        x_context.Throw(kZVExecErrorCreateContainer);
        return;
    }
    ZVInterfaceExecCreateCardInStack(x_context, t_container, p_name);
}

void ZVCreateCommand::ExecControl(ZVExecContext &x_context, ZVStringRef p_name)
{
    ZVObject *t_container = nullptr;
    if (!ResolveContainer(x_context, m_container, t_container))
        return;
    if (t_container != nullptr && t_container->GetType() != kZVChunkTypeGroup &&
        t_container->GetType() != kZVChunkTypeCard)
    {
        x_context.Throw(kZVExecErrorCreateContainer);
        return;
    }
    if (m_kind == kZVCreateKindWidget)
    {
        ZVAutoRelease<ZVNameRef> t_kind;
        if (!x_context.EvalExprAsName(m_kind_name, kZVExecErrorCreateText, t_kind.Out()))
            return;
        ZVInterfaceExecCreateWidget(x_context, p_name, t_kind.Get(), t_container, m_invisible);
        return;
    }
    ZVInterfaceExecCreateControl(x_context, p_name, m_menu ? uint32_t(kZVChunkTypeMenu) : m_control_type,
                                 t_container, m_invisible);
}

// ---- clone.

ZVClone::~ZVClone()
{
    delete m_object;
    delete m_name;
}

ZVParseStatus ZVClone::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (SkipWord(x_point, "invisible"))
        m_visible = false;
    if (!ParseChunk(x_point, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCloneObject, x_point);
        return kZVParseStatusError;
    }
    if (SkipWord(x_point, "as") &&
        ZVScriptPointParseExpression(x_point, false, false, m_name) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCloneName, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVClone::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (!m_object->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
    {
        x_context.Throw(kZVExecErrorCloneObject);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_name;
    if (!x_context.EvalOptionalExprAsString(m_name, kZVExecErrorCloneName, t_name.Out()))
        return;
    ZVInterfaceExecClone(x_context, t_object, t_name.Get(), !m_visible);
}
