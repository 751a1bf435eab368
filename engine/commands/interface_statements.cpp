/*
 * Parses and runs statements that act on objects and on the interface as a whole: enabling and
 * hiliting, layering, choosing a tool, undoing. Parse records which form was written in members
 * such as m_relation, m_owner or m_tool, and Exec branches on them, so the two must agree on the
 * values. Objects are looked up at run time through ResolveObject, which keeps quiet and leaves
 * the error code to its caller. Layer changes go through GetLayer and SetLayer, which wrap the
 * object's layer property.
 */
#include "engine/commands/interface_statements.h"

#include <algorithm>

#include "engine/commands/command_parsing.h"
#include "engine/controls/button.h"
#include "engine/exec/interface_properties.h"
#include "engine/objects/object.h"
#include "engine/objects/property_table.h"
#include "engine/objects/undo_list.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"

namespace
{

constexpr uint32_t kZVPropertyDisabled = 261;
constexpr uint32_t kZVPropertyHilite = 470;
constexpr uint32_t kZVPropertyLayer = 459;
constexpr uint32_t kZVExecErrorBadTool = 61;

// The object of a chunk, quietly; null when it names none.
ZVObject *ResolveObject(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t &r_part)
{
    ZVObject *t_object = nullptr;
    r_part = 0;
    // Suppression lasts until the function returns. A null result therefore carries no error of
    // its own, and the caller has to throw one.
    ZVErrorSuppression t_quiet;
    if (p_chunk == nullptr || !p_chunk->GetObject(x_context, t_object, r_part, true))
        return nullptr;
    return t_object;
}

bool GetLayer(ZVExecContext &x_context, ZVObject *p_object, uint32_t &r_layer)
{
    // False means the layer could not be read; the callers then stop without adding an error code.
    // Part 0 is passed here and in SetLayer, not the part that ResolveObject found.
    return ZVObjectGetUnsignedProp(p_object, x_context, 0, kZVPropertyLayer, false, r_layer);
}

void SetLayer(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_layer)
{
    ZVObjectSetUnsignedProp(p_object, x_context, 0, kZVPropertyLayer, false, p_layer);
}

// The card a control lies on, through the groups that hold it; null for an object on none.
ZVObject *CardOf(ZVObject *p_object)
{
    // The walk starts at the owner, so a card passed in is not its own answer. A button inside two
    // nested groups takes three steps: inner group, outer group, card.
    ZVObject *t_owner = p_object->GetOwner();
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    return t_owner;
}

} // namespace

// ---- disable, enable, hilite, unhilite.

ZVEnable::~ZVEnable()
{
    ZVChunkListDelete(m_targets);
}

ZVParseStatus ZVEnable::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // An empty list counts as an error even if the parse status is normal, so Exec can rely on at
    // least one chunk.
    if (ParseTargetList(x_point, false, m_targets) != kZVParseStatusNormal || m_targets == nullptr)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEnableTarget, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVEnable::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVChunk *t_chunk = static_cast<ZVChunk *>(m_targets);
    uint32_t t_part = 0;
    ZVObject *t_object = ResolveObject(x_context, t_chunk, t_part);
    if (t_object == nullptr)
    {
        x_context.Throw(kZVExecErrorEnableTarget);
        return;
    }
    if (t_chunk->IsTextChunk())
    {
        // A text chunk names a menu item of a button.
        ZVButton *t_button = ZVButtonCast(t_object);
        // Declared ahead of the cast check, but filled only once the object is known to be a
        // button.
        ZVChunkObjectText t_text;
        if (t_button == nullptr)
        {
            x_context.Throw(kZVExecErrorEnableTarget);
            return;
        }
        if (!t_chunk->MarkObjectText(x_context, false, false, t_text))
            return;
        // The item is the line the chunk starts in.
        ZVStringRef t_menu = t_button->GetMenuText();
        uint32_t t_line = 1;
        uint32_t t_until = t_menu != nullptr ? std::min(t_text.mark.start, ZVStringGetLength(t_menu)) : 0;
        for (uint32_t i = 0; i < t_until; i++)
            t_line += ZVStringGetCharAtIndex(t_menu, i) == '\n' ? 1 : 0;
        // Bit 0 of m_variant is the state to set and bit 1 picks the property: 0 enables, 1
        // disables, 2 unhilites, 3 hilites. "On" thus means disabled in the first pair.
        bool t_on = (m_variant & 1) != 0;
        if ((m_variant & 2) != 0)
            (t_on ? ZVInterfaceExecHiliteMenuItem : ZVInterfaceExecUnhiliteMenuItem)(x_context, t_button, t_line);
        else
            (t_on ? ZVInterfaceExecDisableMenuItem : ZVInterfaceExecEnableMenuItem)(x_context, t_button, t_line);
        return;
    }
    // The same two bits as for menu items, applied here to the object itself together with the
    // part the chunk resolved to.
    uint32_t t_property = (m_variant & 2) != 0 ? kZVPropertyHilite : kZVPropertyDisabled;
    ZVObjectSetBooleanProp(t_object, x_context, t_part, t_property, false, (m_variant & 1) != 0);
}

// ---- relayer.

ZVRelayer::~ZVRelayer()
{
    delete m_control;
    delete m_layer;
    delete m_target;
}

ZVParseStatus ZVRelayer::Parse(ZVScriptPoint &x_point)
{
    // A successful parse leaves one of m_layer, m_owner and m_target set, and Exec tests them in
    // that order. m_relation is 1 for before, 2 for after, 3 for front, 4 for back, and 0 when
    // none of these was written.
    InitPosition(x_point);
    ZVExpression *t_control = nullptr;
    if (!ZVCommandParseChunk(x_point, false, m_control))
    {
        (void)t_control;
        g_parse_errors.AddAtPoint(kZVParseErrorRelayerControl, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "before"))
        m_relation = 1;
    else if (ZVCommandTakeWord(x_point, "after"))
        m_relation = 2;
    else if (ZVCommandTakeWord(x_point, "to"))
    {
        if (ZVCommandTakeWord(x_point, "front"))
            m_relation = 3;
        else if (ZVCommandTakeWord(x_point, "back"))
            m_relation = 4;
        // "front" and "back" need "of" after them, and then fall through to the owner or chunk
        // below. Without either word, "to" must be followed by "layer".
        if (m_relation != 0 && !ZVCommandTakeWord(x_point, "of"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorRelayerTarget, x_point);
            return kZVParseStatusError;
        }
        if (m_relation == 0 && !ZVCommandTakeWord(x_point, "layer"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorRelayerFrontBack, x_point);
            return kZVParseStatusError;
        }
        // Still 0 here means "layer" has just been taken, so the number comes next and ends the
        // statement.
        if (m_relation == 0)
        {
            if (ZVScriptPointParseExpression(x_point, false, false, m_layer) != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorRelayerTarget, x_point);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
    }
    if (ZVCommandTakeWord(x_point, "layer"))
    {
        if (ZVScriptPointParseExpression(x_point, false, false, m_layer) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorRelayerTarget, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (ZVCommandTakeWord(x_point, "owner"))
    {
        m_owner = true;
        return kZVParseStatusNormal;
    }
    // Tried last, after the fixed words "layer" and "owner", so those are not read as the start of
    // a chunk.
    if (!ZVCommandParseChunk(x_point, false, m_target))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorRelayerTarget, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVRelayer::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_part = 0;
    ZVObject *t_control = ResolveObject(x_context, m_control, t_part);
    if (t_control == nullptr)
    {
        x_context.Throw(kZVExecErrorRelayerControl);
        return;
    }
    if (!ZVChunkTypeIsControl(t_control->GetType()))
    {
        x_context.Throw(kZVExecErrorRelayerNotControl);
        return;
    }
    // Read before anything moves, because the before and after cases compare it with the target's
    // layer.
    uint32_t t_current = 0;
    if (!GetLayer(x_context, t_control, t_current))
        return;
    if (m_layer != nullptr)
    {
        uint32_t t_layer = 0;
        if (!x_context.EvalExprAsUInt(m_layer, kZVExecErrorRelayerLayer, t_layer))
            return;
        SetLayer(x_context, t_control, t_layer);
        return;
    }
    if (m_owner)
    {
        // To the front or back of its own owner; plain "relayer ... owner" leaves it where it is.
        if (m_relation == 3 || m_relation == 2)
            SetLayer(x_context, t_control, 65535);
        else if (m_relation == 4 || m_relation == 1)
            SetLayer(x_context, t_control, 1);
        return;
    }
    uint32_t t_target_part = 0;
    ZVObject *t_target = ResolveObject(x_context, m_target, t_target_part);
    if (t_target == nullptr)
    {
        x_context.Throw(kZVExecErrorRelayerTarget);
        return;
    }
    if (!ZVChunkTypeIsControl(t_target->GetType()))
    {
        x_context.Throw(kZVExecErrorRelayerTargetNotControl);
        return;
    }
    // A layer names a place among the controls of one card: a target elsewhere has none to give.
    ZVObject *t_card = CardOf(t_control);
    // The null test comes first because two objects that are on no card would otherwise compare as
    // equal.
    if (t_card == nullptr || t_card != CardOf(t_target))
    {
        x_context.Throw(kZVExecErrorRelayerOtherCard);
        return;
    }
    // A control placed relative to itself stays put. Going on would move it: at layer 5, "after"
    // itself would compute 6.
    if (t_target == t_control)
        return;
    uint32_t t_layer = 0;
    if (!GetLayer(x_context, t_target, t_layer))
        return;
    // The control's own removal moves the target down by one when the control lay below it.
    bool t_below = t_current < t_layer;
    uint32_t t_new;
    // Take a target at layer 5. A control at 2 goes before it at 4, since its removal drops the
    // target to 4, and after it at 5. A control at 8 leaves the target where it is, so before is 5
    // and after is 6.
    switch (m_relation)
    {
    case 1: // before: right under the target
        t_new = t_below ? t_layer - 1 : t_layer;
        break;
    case 2: // after: right over it
        t_new = t_below ? t_layer : t_layer + 1;
        break;
    default:
        x_context.Throw(kZVExecErrorRelayerTarget);
        return;
    }
    SetLayer(x_context, t_control, t_new);
}

// ---- choose.

ZVChoose::~ZVChoose()
{
    delete m_name;
}

ZVParseStatus ZVChoose::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // Checked up front so that a bare "choose" gets its own error instead of the one for a bad
    // expression.
    if (ZVCommandAtLineEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorChooseNothing, x_point);
        return kZVParseStatusError;
    }
    ZVCommandTakeWord(x_point, "the");
    // The lookahead runs on a copy. If the word is not in the tool table, x_point has not moved
    // and the expression parser starts at that same word.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
        t_try.Lookup(kZVTokenTableTools, t_row) == kZVParseStatusNormal && t_row != nullptr)
    {
        m_tool = t_row->id;
        // Commits the lookahead, moving x_point past the tool word. m_name stays null, which tells
        // Exec to use m_tool.
        x_point.Assign(t_try);
        // Further tool words ("regular polygon", "tool") are read and passed over.
        while (!ZVCommandAtStatementEnd(x_point))
        {
            // Leaving the loop on a failed token keeps it from spinning at a point that can't
            // advance; the statement still parses as normal.
            if (x_point.Next(t_type) != kZVParseStatusNormal)
                break;
        }
        return kZVParseStatusNormal;
    }
    if (ZVScriptPointParseExpression(x_point, false, false, m_name) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorChooseBad, x_point);
        return kZVParseStatusError;
    }
    // The word may follow a name given as an expression, and is dropped because it carries no
    // information for Exec.
    ZVCommandTakeWord(x_point, "tool");
    return kZVParseStatusNormal;
}

void ZVChoose::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Holds the answer for a tool word known at parse time. With a name expression it is replaced
    // by what ZVInterfaceFindTool finds on this run, so the same statement can choose different
    // tools.
    uint32_t t_tool = m_tool;
    if (m_name != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        if (!x_context.EvalExprAsString(m_name, kZVExecErrorChooseTool, t_name.Out()))
            return;
        if (!ZVInterfaceFindTool(t_name.Get(), t_tool))
        {
            // The name is passed along with the code so that the error can show which tool was
            // asked for.
            x_context.Throw(kZVExecErrorBadTool, t_name.Get());
            return;
        }
    }
    ZVInterfaceChooseTool(x_context, t_tool);
}

// ---- undo, redo.

void ZVUndo::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Undoing again replays the steps the other way, so a second undo redoes.
    g_undo_list.Undo();
}

void ZVRedo::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
}

// ---- define, undefine.

ZVDefine::~ZVDefine()
{
    delete m_object;
}

ZVParseStatus ZVDefine::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    // Next has to run first, because Lookup works on the token it has just read. A word found in
    // the factor table is refused as a name, with the same error as a token that is no identifier.
    if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
        (x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal && t_row != nullptr))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDefineName, x_point);
        return kZVParseStatusError;
    }
    ZVCommandTakeWord(x_point, "of");
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDefineObject, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVDefine::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
}

// ---- reply, request.

ZVParseStatus ZVAppleEventCommand::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVTokenType t_type;
    // Consumes the rest of the line whatever it holds, so the operands are not taken for the next
    // statement. The parse succeeds even when a token can't be read.
    while (!ZVCommandAtLineEnd(x_point))
        if (x_point.Next(t_type) != kZVParseStatusNormal)
            break;
    return kZVParseStatusNormal;
}

void ZVAppleEventCommand::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Reported through the result rather than thrown, so the script carries on and can test for
    // it.
    x_context.SetResultNativeString("not supported");
}
