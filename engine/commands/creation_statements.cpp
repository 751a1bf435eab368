/*
 * Parses and runs the statements that create, clone, copy, cut, paste, group, ungroup, place, move
 * and select objects. Parse stores expressions, chunks and flags in the statement and records a
 * parse error where a required part is missing. Exec first gives the context the statement's line
 * and column, then resolves chunks to objects and checks them before it calls the engine
 * functions. For copying, cutting, grouping and ungrouping the target is optional: when none
 * parses, the point stays where it was, the member stays null and Exec works on the selection.
 */
#include "engine/commands/creation_statements.h"

#include <new>
#include <vector>

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_arrange.h"
#include "engine/exec/exec_creation.h"
#include "engine/exec/exec_folders.h"
#include "engine/exec/exec_interface.h"
#include "engine/exec/exec_pasteboard.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorCopyTextField = 641;

namespace
{

// Looks ahead on a copy, so the point does not move. The token must be an identifier, so a quoted
// "in" counts as a name and not as the keyword.
bool NextWordIs(ZVScriptPoint &x_point, const char *p_word)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    return t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier && t_try.TokenIs(p_word);
}

// The object kind word of create, as its chunk type (0 when the word names no object kind).
uint32_t LookUpKind(ZVScriptPoint &x_point)
{
    const ZVTokenEntry *t_row = nullptr;
    // Looks up the token the point last read, so Next must have run first. The class is tested
    // before the id, because a row of another class is no object kind.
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

// A null chunk means that no container was given and counts as success with r_object null. Callers
// must therefore test the object as well as the result.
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

ZVCreate::~ZVCreate()
{
    delete m_name;
    delete m_container;
    delete m_kind_name;
    delete m_path;
    delete m_target;
}

// Tries folder, alias and script first and leaves the remaining kinds to ParseObject. Each of
// these keywords is final once taken: create folder without a usable path is an error, not a try
// at another kind.
ZVParseStatus ZVCreate::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateNothing, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "folder") || ZVCommandTakeWord(x_point, "directory"))
    {
        m_kind = kZVCreateKindFolder;
        if (ZVScriptPointParseExpression(x_point, false, false, m_path) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreatePath, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (ZVCommandTakeWord(x_point, "alias"))
    {
        m_kind = kZVCreateKindAlias;
        if (ZVScriptPointParseExpression(x_point, false, false, m_path) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreatePath, x_point);
            return kZVParseStatusError;
        }
        if (!ZVCommandTakeWord(x_point, "to"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateAliasTo, x_point);
            return kZVParseStatusError;
        }
        if (!ZVCommandTakeWord(x_point, "file"))
            ZVCommandTakeWord(x_point, "folder");
        if (ZVScriptPointParseExpression(x_point, false, false, m_target) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateAliasTarget, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (ZVCommandTakeWord(x_point, "script"))
    {
        if (!ZVCommandTakeWord(x_point, "only") || !(ZVCommandTakeWord(x_point, "stack")))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
        m_kind = kZVCreateKindScriptOnlyStack;
        // The name is optional, and an in right after stack must not be read as the start of one.
        // The second test for in below also catches it after a name.
        if (!ZVCommandAtStatementEnd(x_point) && !NextWordIs(x_point, "in") &&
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
    if (ZVCommandTakeWord(x_point, "invisible"))
        m_invisible = true;
    return ParseObject(x_point);
}

// Reads the kind word, an optional name, a widget's kind after as, and an optional container, then
// insists on the end of the statement. For example, create stack "A" with group 1 stores the stack
// kind, the name expression and the group chunk.
ZVParseStatus ZVCreate::ParseObject(ZVScriptPoint &x_point)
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
        // Parse has already taken a script that directly follows create, so this case arises after
        // invisible.
        g_parse_errors.AddAtPoint(x_point.TokenIs("script") ? kZVParseErrorCreateNotCreatable
                                                            : kZVParseErrorCreateUnknownWord,
                                  x_point);
        return kZVParseStatusError;
    }
    // Two kinds are folded into others: a background is made as a group, and a menu is stored as a
    // button with m_menu set, which ExecControl turns back into the menu type.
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
    // Any of these words means that the name was left out. The word with is tested for each kind
    // though only a stack accepts it, so create button with x fails at the end test below and with
    // is not read as a name.
    if (!ZVCommandAtStatementEnd(x_point) && !NextWordIs(x_point, "in") && !NextWordIs(x_point, "with") &&
        !(m_kind == kZVCreateKindWidget && NextWordIs(x_point, "as")) &&
        ZVScriptPointParseExpression(x_point, false, false, m_name) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
        return kZVParseStatusError;
    }
    // create widget [name] as kind
    if (m_kind == kZVCreateKindWidget)
    {
        // The kind is required: create widget as k is complete without a name, while create widget
        // "w" alone is an error.
        if (!ZVCommandTakeWord(x_point, "as") ||
            ZVScriptPointParseExpression(x_point, false, false, m_kind_name) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateNotCreatable, x_point);
            return kZVParseStatusError;
        }
    }
    // Both with and in fill the same member; ExecStack later goes by the container's type, not by
    // the word. For other kinds the short circuit leaves with unread.
    bool t_with = m_kind == kZVCreateKindStack && ZVCommandTakeWord(x_point, "with");
    if (t_with || ZVCommandTakeWord(x_point, "in"))
    {
        if (!ZVCommandParseChunk(x_point, false, m_container))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
            return kZVParseStatusError;
        }
    }
    if (!ZVCommandAtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCreateBadContainer, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Folders and aliases return from the first switch, since they work from m_path and have no name
// to evaluate. The other kinds share the optional name, evaluated once before the second switch.
void ZVCreate::Exec(ZVExecContext &x_context)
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
        // The argument order is the reverse of the script's: create alias p to t passes t first
        // and then p.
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

// The container's type picks the action: a group goes to the call that makes a stack with that
// group, a stack is passed on as the container, and no container gives a null one. A card or a
// button raises the container error.
void ZVCreate::ExecStack(ZVExecContext &x_context, ZVStringRef p_name)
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

// Only a stack is accepted as the container. With none given, a null object is passed on and the
// choice of stack is left to the engine call.
void ZVCreate::ExecCard(ZVExecContext &x_context, ZVStringRef p_name)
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

// Serves controls and widgets, which accept a group, a card or no container; a stack is refused
// with the container error.
void ZVCreate::ExecControl(ZVExecContext &x_context, ZVStringRef p_name)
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
    // A menu passes the menu type in place of the stored button type. The cast gives both branches
    // of the conditional one integer type.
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
    if (ZVCommandTakeWord(x_point, "invisible"))
        m_visible = false;
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCloneObject, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "as") &&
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

// ---- copy and cut.

namespace
{

// The objects of a target list; false (with the error) at the first that does not resolve or is text.
bool ResolveObjectList(ZVExecContext &x_context, ZVExpression *p_targets, uint32_t p_error,
                       std::vector<ZVObject *> &r_objects)
{
    // The whole list is resolved before the caller acts on it, so one bad target means that no
    // object is copied, cut or selected. The vector holds plain pointers in script order, and a
    // target named twice appears twice. Text chunks raise a fixed error; p_error is for targets
    // that do not resolve.
    for (ZVChunk *t_chunk = static_cast<ZVChunk *>(p_targets); t_chunk != nullptr; t_chunk = t_chunk->GetNext())
    {
        if (t_chunk->HasTextParts())
        {
            x_context.Throw(kZVExecErrorCopyTextChunk);
            return false;
        }
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!t_chunk->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
        {
            x_context.Throw(p_error);
            return false;
        }
        r_objects.push_back(t_object);
    }
    return true;
}

// A target list that may be absent: a list that does not parse is no list, and the point stays.
void ParseTentativeTargets(ZVStatement &p_statement, ZVScriptPoint &x_point, ZVExpression *&r_targets)
{
    // Parsing runs on the copy, and x_point follows only on success, so words that form no target
    // remain for the caller to read. Errors are muted up to the end of the function, because a
    // missing list is allowed.
    ZVScriptPoint t_try(x_point);
    ZVErrorSuppression t_quiet;
    if (p_statement.ParseTargetList(t_try, false, r_targets) == kZVParseStatusNormal)
        x_point.Assign(t_try);
    else
        r_targets = nullptr;
}

} // namespace

ZVClipboardCommand::~ZVClipboardCommand()
{
    ZVChunkListDelete(m_targets);
    delete m_destination;
}

// Serves both copy and cut; IsCut tells Exec which of the two it is. The targets and the to clause
// are optional, but to must be followed by a chunk.
ZVParseStatus ZVClipboardCommand::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ParseTentativeTargets(*this, x_point, m_targets);
    if (ZVCommandTakeWord(x_point, "to") && !ZVCommandParseChunk(x_point, false, m_destination))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCopyDestination, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The targets pick the call: no list means the selection, a first target with text parts means
// text, and otherwise the list is resolved to objects, which go to the destination if there is one
// and to the pasteboard if not.
void ZVClipboardCommand::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    bool t_cut = IsCut();
    if (m_targets == nullptr)
    {
        t_cut ? ZVPasteboardExecCut(x_context) : ZVPasteboardExecCopy(x_context);
        return;
    }
    ZVChunk *t_first = static_cast<ZVChunk *>(m_targets);
    // Text and objects can't be mixed. Text with another target behind it is refused here, and
    // text later in the list is refused by ResolveObjectList with the same error.
    if (t_first->HasTextParts())
    {
        // Text of a field: the only target, and a field.
        if (t_first->GetNext() != nullptr)
        {
            x_context.Throw(kZVExecErrorCopyTextChunk);
            return;
        }
        ZVObject *t_field = nullptr;
        uint32_t t_part = 0;
        // Resolving only proves that the object exists. The chunk itself is passed on, because it
        // also says which part of the text is meant.
        if (!t_first->GetObject(x_context, t_field, t_part, true) || t_field == nullptr)
        {
            x_context.Throw(kZVExecErrorCopyTextField);
            return;
        }
        ZVPasteboardExecCopyTextChunk(x_context, t_first, t_cut);
        return;
    }
    std::vector<ZVObject *> t_objects;
    if (!ResolveObjectList(x_context, m_targets, kZVExecErrorCopyTarget, t_objects))
        return;
    if (m_destination != nullptr)
    {
        ZVObject *t_destination = nullptr;
        uint32_t t_part = 0;
        if (!m_destination->GetObject(x_context, t_destination, t_part, true) || t_destination == nullptr)
        {
            x_context.Throw(kZVExecErrorCopyTarget);
            return;
        }
        if (t_cut)
            ZVInterfaceExecCutObjectsToContainer(x_context, t_objects.data(), uint32_t(t_objects.size()), t_destination);
        else
            ZVInterfaceExecCopyObjectsToContainer(x_context, t_objects.data(), uint32_t(t_objects.size()),
                                                  t_destination);
        return;
    }
    if (t_cut)
        ZVPasteboardExecCutObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
    else
        ZVPasteboardExecCopyObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

ZVParseStatus ZVPaste::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return kZVParseStatusNormal;
}

void ZVPaste::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVPasteboardExecPaste(x_context);
}

// ---- group, ungroup, place.

ZVGroupCommand::~ZVGroupCommand()
{
    ZVChunkListDelete(m_targets);
}

ZVParseStatus ZVGroupCommand::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ParseTentativeTargets(*this, x_point, m_targets);
    return kZVParseStatusNormal;
}

// Each target must resolve to a control. The engine call comes after the loop, so when the second
// of three targets is a card, nothing has been grouped yet.
void ZVGroupCommand::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_targets == nullptr)
    {
        ZVInterfaceExecGroupSelection(x_context);
        return;
    }
    std::vector<ZVObject *> t_objects;
    for (ZVChunk *t_chunk = static_cast<ZVChunk *>(m_targets); t_chunk != nullptr; t_chunk = t_chunk->GetNext())
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        bool t_found;
        {
            // The lookup's own errors are muted, so that the group target error below is the one
            // reported.
            ZVErrorSuppression t_quiet;
            t_found = t_chunk->GetObject(x_context, t_object, t_part, true) && t_object != nullptr;
        }
        // A failure must say so: the error line names the position of the target that is no control.
        if (!t_found || !ZVChunkTypeIsControl(t_object->GetType()))
        {
            x_context.SetLineAndColumn(m_line, m_column);
            x_context.Throw(kZVExecErrorGroupTarget);
            return;
        }
        t_objects.push_back(t_object);
    }
    ZVInterfaceExecGroupObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}

ZVUngroup::~ZVUngroup()
{
    delete m_group;
}

// A bare ungroup, or words that form no chunk, leaves m_group null, which Exec takes as the
// selection. In the second case the trial on a copy keeps the point in place.
ZVParseStatus ZVUngroup::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtStatementEnd(x_point))
        return kZVParseStatusNormal;
    ZVScriptPoint t_try(x_point);
    ZVErrorSuppression t_quiet;
    if (ZVCommandParseChunk(t_try, false, m_group))
        x_point.Assign(t_try);
    return kZVParseStatusNormal;
}

void ZVUngroup::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_group == nullptr)
    {
        ZVInterfaceExecUngroupSelection(x_context);
        return;
    }
    ZVObject *t_group = nullptr;
    uint32_t t_part = 0;
    if (!m_group->GetObject(x_context, t_group, t_part, true) || t_group == nullptr)
    {
        x_context.Throw(kZVExecErrorUngroupNoGroup);
        return;
    }
    // An object of another type has its own error, apart from that of a chunk that finds nothing.
    if (t_group->GetType() != kZVChunkTypeGroup)
    {
        x_context.Throw(kZVExecErrorUngroupNotAGroup);
        return;
    }
    ZVInterfaceExecUngroupGroup(x_context, t_group);
}

ZVPlace::~ZVPlace()
{
    delete m_group;
    delete m_card;
}

ZVParseStatus ZVPlace::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandParseChunk(x_point, false, m_group))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPlaceGroup, x_point);
        return kZVParseStatusError;
    }
    // Reads any run of these words, even none, so place group 1 onto card 2, on to card 2 and a
    // plain card 2 parse alike. The body is empty because the condition does the reading.
    while (ZVCommandTakeWord(x_point, "onto") || ZVCommandTakeWord(x_point, "on") || ZVCommandTakeWord(x_point, "to") ||
           ZVCommandTakeWord(x_point, "into") || ZVCommandTakeWord(x_point, "in"))
    {
    }
    if (!ZVCommandParseChunk(x_point, false, m_card))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorPlaceCard, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The group is resolved and checked before the card, so with both wrong only the group's error is
// raised. Finding nothing and finding the wrong type have separate errors for each of the two.
void ZVPlace::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_group = nullptr;
    ZVObject *t_card = nullptr;
    uint32_t t_part = 0;
    if (!m_group->GetObject(x_context, t_group, t_part, true) || t_group == nullptr)
    {
        x_context.Throw(kZVExecErrorPlaceNoGroup);
        return;
    }
    if (t_group->GetType() != kZVChunkTypeGroup)
    {
        x_context.Throw(kZVExecErrorPlaceNotGroup);
        return;
    }
    if (!m_card->GetObject(x_context, t_card, t_part, true) || t_card == nullptr)
    {
        x_context.Throw(kZVExecErrorPlaceNoCard);
        return;
    }
    if (t_card->GetType() != kZVChunkTypeCard)
    {
        x_context.Throw(kZVExecErrorPlaceNotCardObject);
        return;
    }
    ZVInterfaceExecPlace(x_context, t_group, t_card);
}

// ---- move.

ZVMove::~ZVMove()
{
    delete m_object;
    delete m_from;
    delete m_destination;
    delete m_duration;
}

// The order is fixed: the object, from, then to or rel, the destination, a duration read by
// ParseDelay, and the without clauses. When ParseDelay fails, its status is passed on with no
// error added here.
ZVParseStatus ZVMove::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMoveObject, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "from") &&
        ZVScriptPointParseExpression(x_point, false, true, m_from) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMoveFrom, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "rel") || ZVCommandTakeWord(x_point, "relative"))
        m_relative = true;
    else if (!ZVCommandTakeWord(x_point, "to"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMoveTo, x_point);
        return kZVParseStatusError;
    }
    if (ZVScriptPointParseExpression(x_point, false, true, m_destination) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMoveDestination, x_point);
        return kZVParseStatusError;
    }
    if (ParseDelay(x_point, m_duration, m_unit) != kZVParseStatusNormal)
        return kZVParseStatusError;
    // Each option needs its own without, in either order: without waiting without messages clears
    // both flags. Repeating an option changes nothing.
    while (ZVCommandTakeWord(x_point, "without"))
    {
        if (ZVCommandTakeWord(x_point, "messages"))
            m_messages = false;
        else if (ZVCommandTakeWord(x_point, "waiting"))
            m_waiting = false;
        else
        {
            g_parse_errors.AddAtPoint(kZVParseErrorMoveWithout, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

// Without a from clause the destination text is parsed as a list of points to move along; with
// one, both ends are single points and the object moves between them.
void ZVMove::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (!m_object->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
    {
        x_context.Throw(kZVExecErrorMoveObject);
        return;
    }
    // Stays 0 when the script gives no duration. A value that does not convert to a number raises
    // the duration error before any point is evaluated.
    double t_duration = 0.0;
    if (m_duration != nullptr)
    {
        ZVAutoRelease<ZVValueRef> t_value;
        if (!x_context.EvalExprAsValue(m_duration, kZVExecErrorMoveDuration, t_value.Out()))
            return;
        if (!x_context.ConvertToReal(t_value.Get(), t_duration))
        {
            x_context.Throw(kZVExecErrorMoveDuration);
            return;
        }
    }
    if (m_from == nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.EvalExprAsString(m_destination, kZVExecErrorMoveDestination, t_text.Out()))
            return;
        ZVPoint *t_points = nullptr;
        uint32_t t_count = 0;
        // The array belongs to this method on both outcomes, so it is freed before the error as
        // well as after the move. The move call must not keep the pointer, since the memory goes
        // as soon as it returns, even when the script does not wait.
        bool t_parsed = ZVU_parse_points(t_text.Get(), t_points, t_count);
        if (!t_parsed)
        {
            ZVMemoryDeallocate(t_points);
            x_context.Throw(kZVExecErrorMovePoints);
            return;
        }
        ZVInterfaceExecMoveObjectAlong(x_context, t_object, t_points, t_count, m_relative, t_duration, m_unit,
                                       m_waiting, m_messages);
        ZVMemoryDeallocate(t_points);
        return;
    }
    ZVAutoRelease<ZVValueRef> t_to_value;
    ZVAutoRelease<ZVValueRef> t_from_value;
    ZVPoint t_to{};
    ZVPoint t_from{};
    // The destination is evaluated before from, the reverse of the script's order, so side effects
    // in the two expressions happen in that order. The move call then takes from first.
    if (!x_context.EvalExprAsValue(m_destination, kZVExecErrorMoveDestination, t_to_value.Out()))
        return;
    if (!x_context.ConvertToPoint(t_to_value.Get(), t_to))
    {
        x_context.Throw(kZVExecErrorMoveDestination);
        return;
    }
    if (!x_context.EvalExprAsValue(m_from, kZVExecErrorMoveFrom, t_from_value.Out()))
        return;
    if (!x_context.ConvertToPoint(t_from_value.Get(), t_from))
    {
        x_context.Throw(kZVExecErrorMoveFrom);
        return;
    }
    ZVInterfaceExecMoveObjectBetween(x_context, t_object, t_from, t_to, t_duration, m_unit, m_waiting, m_messages);
}

// ---- select.

ZVSelect::~ZVSelect()
{
    ZVChunkListDelete(m_targets);
}

// Reads empty alone, or an optional before or after, an optional text of, and then a list. That
// list is required, unlike for copy or group, so a bare select is an error.
ZVParseStatus ZVSelect::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSelectNothing, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "empty"))
    {
        m_empty = true;
        return kZVParseStatusNormal;
    }
    // Exec treats a mode other than 3 as a request for text, so before and after both lead a
    // single target to the text route.
    if (ZVCommandTakeWord(x_point, "before"))
        m_mode = 4;
    else if (ZVCommandTakeWord(x_point, "after"))
        m_mode = 1;
    if (ZVCommandTakeWord(x_point, "text"))
    {
        m_text_of = true;
        ZVCommandTakeWord(x_point, "of");
    }
    if (ParseTargetList(x_point, false, m_targets) != kZVParseStatusNormal || m_targets == nullptr)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSelectTargets, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVSelect::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_empty)
    {
        ZVInterfaceExecSelectEmpty(x_context);
        return;
    }
    ZVChunk *t_first = static_cast<ZVChunk *>(m_targets);
    // A single target takes the text route when the script said text, when its chunk has text
    // parts, or when before or after was given: select after field 1 has mode 1 and goes this way.
    // The object found only has to exist, as the chunk is what gets passed on.
    if (t_first->GetNext() == nullptr && (m_text_of || t_first->HasTextParts() || m_mode != 3))
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!t_first->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
        {
            x_context.Throw(kZVExecErrorSelectTarget);
            return;
        }
        ZVInterfaceExecSelectTextOfChunk(x_context, t_first, m_mode);
        return;
    }
    std::vector<ZVObject *> t_objects;
    if (!ResolveObjectList(x_context, m_targets, kZVExecErrorSelectTarget, t_objects))
        return;
    ZVInterfaceExecSelectObjects(x_context, t_objects.data(), uint32_t(t_objects.size()));
}
