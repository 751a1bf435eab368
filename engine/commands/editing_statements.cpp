/*
 * Implements a group of small interface commands, each as a statement that parses its operands
 * once and evaluates them on every run. Parsing records the script position and keeps the operands
 * as nodes that the statement owns and its destructor deletes. Execution first sets the line and
 * column, so that errors point at the statement, then evaluates the operands. Commands that name
 * an object look it up through one quiet helper and then report failure in their own way. Outcomes
 * go back to the script through "it", the result or an error.
 */
#include "engine/commands/editing_statements.h"

#include "engine/commands/command_parsing.h"
#include "engine/controls/control.h"
#include "engine/exec/exec_messaging.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/runtime/screen.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"

namespace
{

// Passed to the screen's Wait between two beeps, so a count of 3 makes two waits, one second in
// all.
constexpr double kZVBeepPause = 0.5;

// The menu items doMenu knows, and the statements each runs. Searched from the last row.
const struct
{
    // Compared with the whole item text, ignoring case, so the dots count: "Find..." matches a row
    // and "Find" does not.
    const char *item;
    // Script source run as if by "do"; statements are separated by line feeds.
    const char *script;
} kZVDoMenuRows[] = {
    {"new stack...", "create stack\nset the mainStack of the topStack to \"Home\"\nmodal stack \"Stack Properties\""},
    {"open stack...", "answer file \"Choose a stack to open...\"\nif it is not empty then\nset the cursor to watch\n"
                      "toplevel stack it\nend if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless stack \"Find\""},
    {"message", "modeless stack \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};

// Returns null both for a missing chunk and for a failed lookup. Errors from the lookup are
// suppressed until the function returns, so each caller must test for null and raise the error
// that fits its own command.
ZVObject *ResolveObject(ZVExecContext &x_context, ZVChunk *p_chunk)
{
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    ZVErrorSuppression t_quiet;
    if (p_chunk == nullptr || !p_chunk->GetObject(x_context, t_object, t_part, true))
        return nullptr;
    return t_object;
}

} // namespace

// ---- beep.

ZVBeep::~ZVBeep()
{
    delete m_count;
}

// The count is optional. When the statement ends right after the word, m_count stays null and Exec
// uses 1.
ZVParseStatus ZVBeep::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandAtStatementEnd(x_point) &&
        ZVScriptPointParseExpression(x_point, false, false, m_count) != kZVParseStatusNormal)
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

void ZVBeep::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    uint32_t t_count = 1;
    if (!x_context.EvalOptionalExprAsUIntWithDefault(m_count, 1, kZVExecErrorBeepCount, t_count))
        return;
    // Starts at 1 because pauses lie between beeps: counts of 0 and 1 wait not at all, and 4 waits
    // three times. A true return from Wait means the wait was broken off, and the remaining beeps
    // are dropped with an error.
    for (uint32_t i = 1; i < t_count; i++)
        if (g_engine.screen != nullptr && g_engine.screen->Wait(kZVBeepPause, false, false))
        {
            x_context.Throw(kZVExecErrorBeepAborted);
            return;
        }
}

// ---- domenu.

ZVDoMenu::~ZVDoMenu()
{
    delete m_text;
}

ZVParseStatus ZVDoMenu::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVScriptPointParseExpression(x_point, false, false, m_text) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorDoMenuText, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Looks the text up in the table and runs the row's script at this statement's own line and
// column. An unknown item is not an error: the script goes on and finds a message in the result.
void ZVDoMenu::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_item;
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorDoMenuText, t_item.Out()))
        return;
    // The index is unsigned, so it counts from the number of rows down to 1 and the body uses i -
    // 1. A loop that tested for i >= 0 would never end.
    for (size_t i = sizeof(kZVDoMenuRows) / sizeof(kZVDoMenuRows[0]); i > 0; i--)
        if (ZVStringIsEqualToCString(t_item.Get(), kZVDoMenuRows[i - 1].item, kZVStringOptionCaseless))
        {
            ZVAutoRelease<ZVStringRef> t_script;
            if (!ZVStringCreateWithCString(kZVDoMenuRows[i - 1].script, t_script.Out()))
            {
                x_context.SetStatus(kZVExecStatusError);
                return;
            }
            ZVEngineExecDo(x_context, t_script.Get(), m_line, m_column);
            // Stops at the first match, so one item runs one script and the "not implemented" text
            // below is not set.
            return;
        }
    ZVAutoRelease<ZVStringRef> t_result;
    // For the item "Foo" the result reads: doMenu "Foo" not implemented. If the text cannot be
    // built, the result is left as it was.
    if (ZVStringFormat(t_result.Out(), "doMenu \"%@\" not implemented", t_item.Get()))
        x_context.SetResult(t_result.Get());
}

// ---- compact.

ZVCompact::~ZVCompact()
{
    delete m_stack;
}

ZVParseStatus ZVCompact::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandParseChunk(x_point, false, m_stack))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCompactStack, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// Only the target is checked. A chunk that finds no object and an object that is not a stack give
// separate errors, 110 and 111; a valid stack is left untouched.
void ZVCompact::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_stack = ResolveObject(x_context, m_stack);
    if (t_stack == nullptr)
        x_context.Throw(kZVExecErrorCompactNoStack);
    else if (t_stack->GetType() != kZVChunkTypeStack)
        x_context.Throw(kZVExecErrorCompactNotStack);
}

// ---- edit.

ZVEdit::~ZVEdit()
{
    delete m_object;
    delete m_position;
}

ZVParseStatus ZVEdit::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVCommandTakeWord(x_point, "the");
    ZVTokenType t_type;
    // Takes one token as the property name without keeping it, because Exec opens the script
    // editor whatever the property. In `edit the script of button 1` this is the word "script".
    if (x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEditProperty, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "of"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEditOf, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEditObject, x_point);
        return kZVParseStatusError;
    }
    // The position is optional. Without "at", m_position stays null, and Exec then hands
    // EditScript a null position.
    if (ZVCommandTakeWord(x_point, "at") &&
        ZVScriptPointParseExpression(x_point, false, true, m_position) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorEditPosition, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVEdit::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_object = ResolveObject(x_context, m_object);
    if (t_object == nullptr)
    {
        x_context.Throw(kZVExecErrorEditObject);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_position;
    if (m_position != nullptr && !x_context.EvalExprAsString(m_position, kZVExecErrorEditPosition, t_position.Out()))
        return;
    // The editor is the project's: "editScript" goes out even while messages are locked.
    bool t_locked = g_engine.lock_messages;
    // The old value is saved and put back afterwards, rather than simply set to true, so a script
    // that had messages unlocked keeps them unlocked. The position is evaluated before this, so
    // its early return cannot leave the lock changed.
    g_engine.lock_messages = false;
    t_object->EditScript(t_position.Get());
    g_engine.lock_messages = t_locked;
}

// ---- resolve.

ZVResolve::~ZVResolve()
{
    delete m_image;
    delete m_object;
}

ZVParseStatus ZVResolve::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandTakeWord(x_point, "image"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorResolveImage, x_point);
        return kZVParseStatusError;
    }
    // Decides how Exec evaluates the operand: as an unsigned number with "id", or as a name
    // without it.
    m_by_id = ZVCommandTakeWord(x_point, "id");
    if (ZVScriptPointParseExpression(x_point, false, false, m_image) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorResolveImage, x_point);
        return kZVParseStatusError;
    }
    // The words "relative" and "to" and the object are all required, and a failure in any of the
    // three gives the same error.
    if (!ZVCommandTakeWord(x_point, "relative") || !ZVCommandTakeWord(x_point, "to") ||
        !ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorResolveRelative, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// The object serves only to find the stack that is searched. An image that is not found is a
// normal outcome and empties "it", whereas an object that cannot be resolved sets the error
// status.
void ZVResolve::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVObject *t_object = ResolveObject(x_context, m_object);
    if (t_object == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVStack *t_stack = ZVStackFromObject(t_object->GetStack().Get());
    ZVObject *t_image = nullptr;
    if (m_by_id)
    {
        uint32_t t_id = 0;
        // The operand is evaluated before the stack is tested for null, so a bad id is reported
        // even when there is no stack to search. The name branch keeps the same order.
        if (!x_context.EvalExprAsUInt(m_image, kZVExecErrorResolveValue, t_id))
            return;
        t_image = t_stack != nullptr ? ZVStackFindObjectById(t_stack, kZVChunkTypeImage, t_id) : nullptr;
    }
    else
    {
        ZVAutoRelease<ZVStringRef> t_name;
        ZVAutoRelease<ZVNameRef> t_key;
        if (!x_context.EvalExprAsString(m_image, kZVExecErrorResolveValue, t_name.Out()))
            return;
        // The lookup takes a name value and not a string, so the text is converted first.
        if (!ZVNameCreate(t_name.Get(), t_key.Out()))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_image = t_stack != nullptr ? ZVStackFindObjectByName(t_stack, kZVChunkTypeImage, t_key.Get()) : nullptr;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    if (t_image == nullptr)
    {
        // Emptying "it" keeps a script from reading the value of an earlier command as the image.
        x_context.SetItToEmpty();
        return;
    }
    if (!t_image->GetNames(kZVObjectNameFormLongId, t_id.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // "it" receives the image's long id, which a script can use directly as a reference.
    x_context.SetIt(t_id.Get());
}

// ---- focus.

ZVFocus::~ZVFocus()
{
    delete m_object;
}

ZVParseStatus ZVFocus::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVCommandTakeWord(x_point, "on");
    // Returns with m_object still null, and that null is how Exec recognises the "nothing" form.
    if (ZVCommandTakeWord(x_point, "nothing"))
        return kZVParseStatusNormal;
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorFocusTarget, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVFocus::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_object == nullptr)
    {
        // With no object to lead to a card, the current card of the default stack loses its focus.
        // If there is no such stack or card, nothing happens and no error is raised.
        ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
        ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
        if (t_card != nullptr)
            t_card->UnfocusKeyboard();
        return;
    }
    ZVObject *t_object = ResolveObject(x_context, m_object);
    // Not found, not a control, and traversalOn switched off all give the same error, 213.
    if (t_object == nullptr || !ZVChunkTypeIsControl(t_object->GetType()) ||
        !t_object->GetFlag(kZVObjectFlagTraversalOn))
    {
        x_context.Throw(kZVExecErrorFocusObject);
        return;
    }
    ZVObject *t_owner = t_object->GetOwner();
    // A control may lie inside other objects, so the owners are climbed until a card is met. For a
    // button in a group on a card this takes two steps: the group, then the card.
    while (t_owner != nullptr && t_owner->GetType() != kZVChunkTypeCard)
        t_owner = t_owner->GetOwner();
    ZVCard *t_card = ZVCardCast(t_owner);
    // The card can still refuse the control, and that too is reported as error 213.
    if (t_card == nullptr || !t_card->SetKeyboardFocus(t_object))
        x_context.Throw(kZVExecErrorFocusObject);
}

// ---- grab.

ZVGrab::~ZVGrab()
{
    delete m_object;
}

ZVParseStatus ZVGrab::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandParseChunk(x_point, false, m_object))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorGrabTarget, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVGrab::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // The lookup result goes straight into the cast, so the one null test below covers both a
    // target that was not found and one that is not a control.
    ZVControl *t_control = ZVControlCast(ResolveObject(x_context, m_object));
    if (t_control == nullptr)
    {
        x_context.Throw(kZVExecErrorGrabObject);
        return;
    }
    t_control->Grab();
}

// ---- record.

ZVRecord::~ZVRecord()
{
    delete m_path;
}

ZVParseStatus ZVRecord::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // "pause" and "resume" end the statement at once and leave m_path null; only form 0 has a
    // path.
    if (ZVCommandTakeWord(x_point, "pause"))
    {
        m_form = 1;
        return kZVParseStatusNormal;
    }
    if (ZVCommandTakeWord(x_point, "resume"))
    {
        m_form = 2;
        return kZVParseStatusNormal;
    }
    // Both words are optional and independent, but "sound" must come before "file" when both are
    // written.
    ZVCommandTakeWord(x_point, "sound");
    ZVCommandTakeWord(x_point, "file");
    if (ZVScriptPointParseExpression(x_point, false, false, m_path) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorRecordPath, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVRecord::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Must come before the path is evaluated, because m_path is null for pause and resume. Those
    // two forms do nothing further and leave the result as it was.
    if (m_form != 0)
        return;
    ZVAutoRelease<ZVStringRef> t_path;
    if (!x_context.EvalExprAsString(m_path, kZVExecErrorRecordPath, t_path.Out()))
        return;
    // A set privacy bit denies the command. The path has been evaluated by now, so an error in the
    // path is reported ahead of the privacy error.
    if ((g_engine.security & kZVSecurityCategoryPrivacy) != 0)
    {
        x_context.Throw(kZVExecErrorRecordPrivacy);
        return;
    }
    x_context.SetResultNativeString("not supported");
}
