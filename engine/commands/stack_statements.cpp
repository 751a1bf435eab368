/*
 * Parses and runs the statements that mark, find, save, revert, reset, open and close, and creates
 * new cards. Each Parse records the form it read in member nodes and flags; Exec resolves or
 * evaluates these and passes them to an engine function, so a pointer left null often carries
 * meaning, such as the default stack. Lookahead is done on a copy of the script point, which is
 * assigned back only when the words are really taken. Open and close hand some forms to a nested
 * statement instead.
 */
#include "engine/commands/stack_statements.h"

#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/commands/navigation_statements.h"
#include "engine/exec/exec_navigation.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/object_templates.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/generic_node.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_private.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// Parse errors.
constexpr uint16_t kZVParseErrorMarkField = 228;
constexpr uint16_t kZVParseErrorMarkText = 229;
constexpr uint16_t kZVParseErrorMarkWhere = 230;
constexpr uint16_t kZVParseErrorMarkWords = 231;
constexpr uint16_t kZVParseErrorMarkNothing = 232;
constexpr uint16_t kZVParseErrorMarkFinding = 234;
constexpr uint16_t kZVParseErrorMarkCard = 236;
constexpr uint16_t kZVParseErrorFindField = 130;
constexpr uint16_t kZVParseErrorFindText = 131;
constexpr uint16_t kZVParseErrorFindNothing = 132;
constexpr uint16_t kZVParseErrorSaveStack = 355;
constexpr uint16_t kZVParseErrorSaveFile = 356;
constexpr uint16_t kZVParseErrorSaveWith = 569;
constexpr uint16_t kZVParseErrorRevert = 571;
constexpr uint16_t kZVParseErrorResetNothing = 33;
constexpr uint16_t kZVParseErrorResetWord = 349;
constexpr uint16_t kZVParseErrorOpenNothing = 264;
constexpr uint16_t kZVParseErrorOpenStack = 262;
constexpr uint16_t kZVParseErrorCloseNothing = 52;
constexpr uint16_t kZVParseErrorCloseStack = 50;

// Execution errors.
constexpr uint32_t kZVExecErrorMarkNotCard = 297;
constexpr uint32_t kZVExecErrorMarkText = 298;
constexpr uint32_t kZVExecErrorFindText = 209;
constexpr uint32_t kZVExecErrorSaveNoStack = 519;
constexpr uint32_t kZVExecErrorSaveNotStack = 520;
constexpr uint32_t kZVExecErrorSaveFile = 517;
constexpr uint32_t kZVExecErrorSaveFormat = 883;
constexpr uint32_t kZVExecErrorCloseNotStack = 108;

constexpr int16_t kZVCommandClose = 14;
constexpr int16_t kZVCommandCreate = 20;
constexpr int16_t kZVCommandOpen = 71;

// The find mode word of table 9 when one comes next (normal 1 otherwise).
uint32_t ParseFindMode(ZVScriptPoint &x_point)
{
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (t_try.Next(t_type) == kZVParseStatusNormal && t_type == kZVTokenTypeIdentifier &&
        t_try.Lookup(kZVTokenTableFindForms, t_row) == kZVParseStatusNormal && t_row != nullptr)
    {
        // Only a match moves x_point past the word. When the line starts with a quoted text, the
        // token is no identifier, the point stays where it was and ParseFindText reads that text
        // with mode 1.
        x_point.Assign(t_try);
        return t_row->id;
    }
    return 1;
}

// The text of find and mark by finding, then an optional "in" field.
bool ParseFindText(ZVScriptPoint &x_point, ZVExpression *&r_text, ZVChunk *&r_field, uint16_t p_text_error,
                   uint16_t p_field_error)
{
    if (ZVScriptPointParseExpression(x_point, false, false, r_text) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(p_text_error, x_point);
        return false;
    }
    // Once "in" is taken a field must follow, or the whole parse fails. Without "in" r_field keeps
    // the null it came with, and Exec passes that null on.
    if (ZVCommandTakeWord(x_point, "in") && !ZVCommandParseChunk(x_point, false, r_field))
    {
        g_parse_errors.AddAtPoint(p_field_error, x_point);
        return false;
    }
    return true;
}

// A stand-in for the forms no class reads yet: it takes the rest of the line.
ZVStatement *ParseOther(ZVScriptPoint &x_point, int16_t p_command, ZVParseStatus &r_status)
{
    ZVGenericStatement *t_other = new (std::nothrow) ZVGenericStatement(p_command, 0);
    if (t_other == nullptr)
    {
        r_status = kZVParseStatusError;
        return nullptr;
    }
    // The node is returned even when its Parse failed, so the caller must store it before looking
    // at r_status; its destructor then frees it.
    r_status = t_other->Parse(x_point);
    return t_other;
}

// Gives one answer for a reference that fails to resolve and one that resolves to nothing. It
// throws nothing itself, so each caller raises its own error. p_chunk must not be null.
bool ResolveOptional(ZVExecContext &x_context, ZVChunk *p_chunk, ZVObject *&r_object)
{
    r_object = nullptr;
    uint32_t t_part = 0;
    return p_chunk->GetObjectOptional(x_context, r_object, t_part, true) && r_object != nullptr;
}

} // namespace

// ---- mark, unmark.

ZVMark::~ZVMark()
{
    delete m_card;
    delete m_where;
    delete m_text;
    delete m_field;
}

// The fixed words are tried before a general card reference, so "all", "cards" and "cds" at the
// start are not read as part of a chunk. Each form fills only its own members, and Exec reads them
// according to m_form.
ZVParseStatus ZVMark::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtLineEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMarkNothing, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "all"))
    {
        if (!ZVCommandTakeWord(x_point, "cards") && !ZVCommandTakeWord(x_point, "cds"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorMarkWords, x_point);
            return kZVParseStatusError;
        }
        m_form = kFormAll;
        return kZVParseStatusNormal;
    }
    // "cards" needs either "where" or "by finding" after it; on its own it is an error, unlike
    // "all cards".
    if (ZVCommandTakeWord(x_point, "cards") || ZVCommandTakeWord(x_point, "cds"))
    {
        if (ZVCommandTakeWord(x_point, "where"))
        {
            m_form = kFormWhere;
            // The condition is kept as an expression and Exec passes it on unevaluated.
            if (ZVScriptPointParseExpression(x_point, false, false, m_where) != kZVParseStatusNormal)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorMarkWhere, x_point);
                return kZVParseStatusError;
            }
            return kZVParseStatusNormal;
        }
        if (ZVCommandTakeWord(x_point, "by"))
        {
            if (!ZVCommandTakeWord(x_point, "finding"))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorMarkFinding, x_point);
                return kZVParseStatusError;
            }
            // The mode must be read before the text, because the mode word stands in front of it.
            m_form = kFormFinding;
            m_find_mode = ParseFindMode(x_point);
            return ParseFindText(x_point, m_text, m_field, kZVParseErrorMarkText, kZVParseErrorMarkField)
                       ? kZVParseStatusNormal
                       : kZVParseStatusError;
        }
        g_parse_errors.AddAtPoint(kZVParseErrorMarkWords, x_point);
        return kZVParseStatusError;
    }
    // This path does not set m_form, so it relies on the member starting out as kFormCard.
    if (!ZVCommandParseChunk(x_point, false, m_card))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorMarkCard, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// m_mark chooses between the marking and the unmarking function in every form. The single-card
// form returns from inside the switch and keeps the status it ends with, while the other forms go
// on to the reset at the end.
void ZVMark::Exec(ZVExecContext &x_context)
{
    switch (m_form)
    {
    case kFormCard:
    {
        ZVObject *t_card = nullptr;
        uint32_t t_part = 0;
        if (!m_card->GetObject(x_context, t_card, t_part, true))
            return;
        // The reference may resolve to some other kind of object, so the type is checked before
        // the card functions are called.
        if (t_card == nullptr || t_card->GetType() != kZVChunkTypeCard)
        {
            x_context.Throw(kZVExecErrorMarkNotCard);
            return;
        }
        if (m_mark)
            ZVInterfaceExecMarkCard(x_context, t_card);
        else
            ZVInterfaceExecUnmarkCard(x_context, t_card);
        return;
    }
    case kFormAll:
        if (m_mark)
            ZVInterfaceExecMarkAllCards(x_context);
        else
            ZVInterfaceExecUnmarkAllCards(x_context);
        break;
    case kFormWhere:
        if (m_mark)
            ZVInterfaceExecMarkCardsWhere(x_context, m_where);
        else
            ZVInterfaceExecUnmarkCardsWhere(x_context, m_where);
        break;
    case kFormFinding:
    {
        ZVAutoRelease<ZVStringRef> t_text;
        // A failed evaluation returns here and does not reach the status reset below, so its error
        // still counts.
        if (!x_context.EvalExprAsString(m_text, kZVExecErrorMarkText, t_text.Out()))
            return;
        if (m_mark)
            ZVInterfaceExecMarkCardsByFinding(x_context, m_find_mode, t_text.Get(), m_field);
        else
            ZVInterfaceExecUnmarkCardsByFinding(x_context, m_find_mode, t_text.Get(), m_field);
        break;
    }
    }
    // Reached by the all, where and finding forms: a problem inside those engine calls does not
    // leave an error status behind.
    x_context.SetStatus(kZVExecStatusNormal);
}

// ---- find.

ZVFind::~ZVFind()
{
    delete m_text;
    delete m_field;
}

ZVParseStatus ZVFind::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtLineEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorFindNothing, x_point);
        return kZVParseStatusError;
    }
    // ParseFindMode leaves the point alone when no mode word is there, so the text can follow
    // directly.
    m_mode = ParseFindMode(x_point);
    return ParseFindText(x_point, m_text, m_field, kZVParseErrorFindText, kZVParseErrorFindField)
               ? kZVParseStatusNormal
               : kZVParseStatusError;
}

void ZVFind::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_text;
    // Returning at once keeps the error of a text that cannot be evaluated; only what happens in
    // the find itself is cleared below.
    if (!x_context.EvalExprAsString(m_text, kZVExecErrorFindText, t_text.Out()))
        return;
    ZVInterfaceExecFind(x_context, m_mode, t_text.Get(), m_field);
    // A failed find answers through the result and never stops the handler.
    x_context.SetStatus(kZVExecStatusNormal);
}

// ---- save.

ZVSave::~ZVSave()
{
    delete m_stack;
    delete m_file;
    delete m_format;
}

// The stack reference is required, then come the optional "as" and "with" parts in that order.
// m_newest and m_format are set in opposite branches, so one statement cannot carry both.
ZVParseStatus ZVSave::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandParseChunk(x_point, false, m_stack))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSaveStack, x_point);
        return kZVParseStatusError;
    }
    // The expression is read only after "as"; m_file stays null otherwise, and Exec takes that as
    // a save without a new file name.
    if (ZVCommandTakeWord(x_point, "as") &&
        ZVScriptPointParseExpression(x_point, false, false, m_file) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSaveFile, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (ZVCommandTakeWord(x_point, "newest"))
        {
            if (!ZVCommandTakeWord(x_point, "format"))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorSaveWith, x_point);
                return kZVParseStatusError;
            }
            m_newest = true;
        }
        else if (!ZVCommandTakeWord(x_point, "format") ||
                 ZVScriptPointParseExpression(x_point, false, false, m_format) != kZVParseStatusNormal)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorSaveWith, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVSave::Exec(ZVExecContext &x_context)
{
    ZVObject *t_stack = nullptr;
    // Resolving and type have separate errors: one for a reference that gives no object, the other
    // for an object that is not a stack.
    if (!ResolveOptional(x_context, m_stack, t_stack))
    {
        x_context.Throw(kZVExecErrorSaveNoStack);
        return;
    }
    if (t_stack->GetType() != kZVChunkTypeStack)
    {
        x_context.Throw(kZVExecErrorSaveNotStack);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_file, t_format;
    if (m_file != nullptr && !x_context.EvalOptionalExprAsString(m_file, kZVExecErrorSaveFile, t_file.Out()))
        return;
    if (m_format != nullptr && !x_context.EvalExprAsString(m_format, kZVExecErrorSaveFormat, t_format.Out()))
        return;
    // The two choices, format and file, give six engine calls. The tests look at m_file and
    // m_format, not at the evaluated strings, so it is the wording of the statement that decides.
    // For example, "as" with "newest format" calls ZVInterfaceExecSaveStackAsWithNewestFormat, and
    // neither part calls ZVInterfaceExecSaveStack.
    if (m_newest)
    {
        if (m_file != nullptr)
            ZVInterfaceExecSaveStackAsWithNewestFormat(x_context, t_stack, t_file.Get());
        else
            ZVInterfaceExecSaveStackWithNewestFormat(x_context, t_stack);
    }
    else if (m_format != nullptr)
    {
        if (m_file != nullptr)
            ZVInterfaceExecSaveStackAsWithFormat(x_context, t_stack, t_file.Get(), t_format.Get());
        else
            ZVInterfaceExecSaveStackWithFormat(x_context, t_stack, t_format.Get());
    }
    else if (m_file != nullptr)
        ZVInterfaceExecSaveStackAs(x_context, t_stack, t_file.Get());
    else
        ZVInterfaceExecSaveStack(x_context, t_stack);
}

// ---- revert.

ZVRevert::~ZVRevert()
{
    delete m_stack;
}

ZVParseStatus ZVRevert::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // A bare revert is valid: m_stack stays null and Exec calls the form that takes no stack.
    if (ZVCommandAtLineEnd(x_point))
        return kZVParseStatusNormal;
    if (!ZVCommandParseChunk(x_point, false, m_stack))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorRevert, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVRevert::Exec(ZVExecContext &x_context)
{
    if (m_stack == nullptr)
    {
        ZVInterfaceExecRevert(x_context);
        return;
    }
    ZVObject *t_stack = nullptr;
    // Uses the same error as a save whose stack cannot be found.
    if (!ResolveOptional(x_context, m_stack, t_stack))
    {
        x_context.Throw(kZVExecErrorSaveNoStack);
        return;
    }
    ZVInterfaceExecRevertStack(x_context, t_stack);
}

// ---- reset.

ZVParseStatus ZVReset::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // The answer is ignored because "the" is optional here.
    x_point.Skip(kZVTokenTableFactors, kZVTokenClassThe, 0);
    ZVTokenType t_type;
    // The line-end test comes first so that Next is not asked for a token on an empty rest of
    // line. Past this check t_type holds the type of the word just read, which Lookup then
    // searches for.
    if (ZVCommandAtLineEnd(x_point) || x_point.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorResetNothing, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = nullptr;
    if (t_type != kZVTokenTypeIdentifier || x_point.Lookup(kZVTokenTableResetTargets, t_row) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorResetWord, x_point);
        return kZVParseStatusError;
    }
    // The table row's id is all that is kept; Exec switches on it.
    m_which = t_row->id;
    return kZVParseStatusNormal;
}

void ZVReset::Exec(ZVExecContext &x_context)
{
    switch (m_which)
    {
    case 1:
        ZVInterfaceExecResetCursors(x_context);
        break;
    case 2:
        ZVInterfaceExecResetPaint(x_context);
        break;
    case 3:
        ZVPrintingExecResetPrinting(x_context);
        break;
    // Ids other than 1, 2 and 3 are taken as templates and passed through unchanged, so a row with
    // id 5 ends in ZVInterfaceExecResetTemplate with 5. A new target that is not a template needs
    // a case of its own above.
    default:
        ZVInterfaceExecResetTemplate(x_context, m_which);
        break;
    }
}

// ---- open, close.

ZVOpen::~ZVOpen()
{
    delete m_go;
    delete m_other;
}

ZVParseStatus ZVOpen::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // The first word is examined on a copy. x_point stays in front of it, so whichever parser is
    // chosen below starts from that same word.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    if (t_try.Next(t_type) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorOpenNothing, x_point);
        return kZVParseStatusError;
    }
    const ZVTokenEntry *t_row = nullptr;
    if (t_type == kZVTokenTypeIdentifier && t_try.Lookup(kZVTokenTableOpenTargets, t_row) == kZVParseStatusNormal)
    {
        ZVParseStatus t_status;
        // m_other is stored before the status is returned, so the destructor frees the node even
        // if its Parse failed.
        m_other = ParseOther(x_point, kZVCommandOpen, t_status);
        return t_status;
    }
    // Words outside the open-targets table are read as a ZVGo statement, so opening a stack runs
    // through the same code as going to one. A failed allocation and a failed parse give the same
    // error.
    m_go = new (std::nothrow) ZVGo();
    if (m_go == nullptr || m_go->Parse(x_point) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorOpenStack, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVOpen::Exec(ZVExecContext &x_context)
{
    // A successful Parse has set just one of the two pointers.
    if (m_other != nullptr)
        m_other->Exec(x_context);
    else if (m_go != nullptr)
        m_go->Exec(x_context);
}

ZVClose::~ZVClose()
{
    delete m_stack;
    delete m_other;
}

// Leaves m_other set for a form from the open-targets table, m_stack set for a named stack, and
// both null for the default stack. Exec tests them in that order.
ZVParseStatus ZVClose::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtLineEnd(x_point))
        return kZVParseStatusNormal;
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    t_try.Next(t_type);
    const ZVTokenEntry *t_row = nullptr;
    // The table is consulted before the special words below, so a word listed there is not treated
    // as a window or a stack.
    if (t_type == kZVTokenTypeIdentifier && t_try.Lookup(kZVTokenTableOpenTargets, t_row) == kZVParseStatusNormal)
    {
        ZVParseStatus t_status;
        m_other = ParseOther(x_point, kZVCommandClose, t_status);
        return t_status;
    }
    // "close card" and "close window" (words of the visual-effect table) close the default stack.
    if (t_type == kZVTokenTypeIdentifier && (t_try.TokenIs("card") || t_try.TokenIs("window")) &&
        ZVCommandAtLineEnd(t_try))
    {
        // Moving x_point to the copy consumes the word. m_stack stays null, which makes Exec close
        // the default stack.
        x_point.Assign(t_try);
        return kZVParseStatusNormal;
    }
    // Handles "close card window", which the test above rejects because "card" does not end the
    // line. If more words follow, only t_try has moved, and the chunk parser still starts from
    // "card".
    if (t_type == kZVTokenTypeIdentifier && t_try.TokenIs("card") && ZVCommandTakeWord(t_try, "window") &&
        ZVCommandAtLineEnd(t_try))
    {
        x_point.Assign(t_try);
        return kZVParseStatusNormal;
    }
    if (!ZVCommandParseChunk(x_point, false, m_stack))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCloseStack, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVClose::Exec(ZVExecContext &x_context)
{
    if (m_other != nullptr)
    {
        m_other->Exec(x_context);
        return;
    }
    if (m_stack == nullptr)
    {
        ZVInterfaceExecCloseDefaultStack(x_context);
        return;
    }
    ZVObject *t_stack = nullptr;
    // The type is read only if an object was found. A missing object and one that is not a stack
    // share the same error.
    if (!ResolveOptional(x_context, m_stack, t_stack) || t_stack->GetType() != kZVChunkTypeStack)
    {
        x_context.Throw(kZVExecErrorCloseNotStack);
        return;
    }
    ZVInterfaceExecCloseStack(x_context, t_stack);
}

// ---- create card.

void ZVInterfaceExecCreateCard(ZVExecContext &x_context, ZVStringRef p_name)
{
    // Copies the card template into the default stack, gives it size, name and id, appends it and
    // leaves its long id in "it". The order matters: the id is assigned before the card joins the
    // stack and before the long id is read.
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNoStack);
        return;
    }
    t_stack->EnsureCard();
    ZVCard *t_card = ZVTemplateCopyCard(t_stack);
    if (t_card == nullptr)
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    // Only width and height are used: a stack of 400 by 300 gets a card of 400 by 300 wherever its
    // window stands.
    ZVRectangle t_rect = t_stack->GetRect();
    t_card->SetSize(t_rect.width, t_rect.height);
    // With a null or empty name the card keeps the name its copy came with. The same happens when
    // the name cannot be created; the card is still made and no error is raised.
    if (p_name != nullptr && !ZVStringIsEmpty(p_name))
    {
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVNameCreate(p_name, t_name.Out()))
            t_card->SetName(t_name.Get());
    }
    ZVStackAssignCardId(t_stack, t_card);
    // The handle is taken before AppendCard so that the code can tell afterwards whether the card
    // still exists.
    ZVObjectHandle t_handle(t_card);
    t_stack->AppendCard(t_card);
    ZVAutoRelease<ZVStringRef> t_id;
    // The handle must be tested first, because t_card may be used only while it is valid. If the
    // card is gone, "it" is not set and no error is raised.
    if (t_handle.IsValid() && t_card->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}
