/*
 * Parses and runs the script commands for streams and processes: open, close, read, write, seek,
 * rename, kill and launch. Parse turns the words at the script point into owned expression nodes
 * and flags, and Exec later evaluates those nodes and passes the values to the files, network or
 * printing functions. Exec relies on a Parse that succeeded, since the flags tell it which nodes
 * are null. Open and close hand the whole statement to a stack statement when the next word names
 * no stream kind. Read, write and seek share one reading of positions, but each turns the number
 * into an offset in its own way.
 */
#include "engine/commands/stream_statements.h"

#include <cmath>
#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/commands/stack_statements.h"
#include "engine/exec/exec_files.h"
#include "engine/exec/exec_folders.h"
#include "engine/exec/exec_network.h"
#include "engine/exec/exec_printing.h"
#include "engine/exec/exec_processes.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace
{

// Parse errors.
constexpr uint16_t kZVParseErrorOpenMessage = 259;
constexpr uint16_t kZVParseErrorOpenMode = 260;
constexpr uint16_t kZVParseErrorOpenName = 261;
constexpr uint16_t kZVParseErrorOpenStack = 262;
constexpr uint16_t kZVParseErrorOpenNoMode = 263;
constexpr uint16_t kZVParseErrorOpenNothing = 264;
constexpr uint16_t kZVParseErrorOpenPrintingFormat = 483;
constexpr uint16_t kZVParseErrorOpenPrintingFile = 484;
constexpr uint16_t kZVParseErrorOpenPrintingOptions = 485;
constexpr uint16_t kZVParseErrorOpenEncoding = 546;
// An execution error although it stands among the parse errors, hence the uint32_t type. Its
// number, 368, is the same as that of kZVExecErrorOpenName.
constexpr uint32_t kZVExecErrorPrintingFile = 368;
constexpr uint32_t kZVExecErrorPrintingOptions = 707;
constexpr uint16_t kZVParseErrorOpenBinaryEncoding = 547;
constexpr uint16_t kZVParseErrorOpenHost = 550;
constexpr uint16_t kZVParseErrorOpenForHost = 551;
constexpr uint16_t kZVParseErrorOpenFrom = 577;
constexpr uint16_t kZVParseErrorCloseName = 51;
constexpr uint16_t kZVParseErrorReadMessage = 307;
constexpr uint16_t kZVParseErrorReadCount = 306;
constexpr uint16_t kZVParseErrorReadPosition = 305;
constexpr uint16_t kZVParseErrorReadName = 308;
constexpr uint16_t kZVParseErrorReadKind = 309;
constexpr uint16_t kZVParseErrorReadNoForm = 310;
constexpr uint16_t kZVParseErrorReadFrom = 311;
constexpr uint16_t kZVParseErrorReadForm = 312;
constexpr uint16_t kZVParseErrorReadNothing = 313;
constexpr uint16_t kZVParseErrorReadDelay = 449;
constexpr uint16_t kZVParseErrorWritePosition = 453;
constexpr uint16_t kZVParseErrorWriteData = 454;
constexpr uint16_t kZVParseErrorWriteName = 455;
constexpr uint16_t kZVParseErrorWriteKind = 456;
constexpr uint16_t kZVParseErrorWriteTo = 457;
constexpr uint16_t kZVParseErrorWriteNothing = 458;
constexpr uint16_t kZVParseErrorSeekRelation = 357;
constexpr uint16_t kZVParseErrorSeekName = 358;
constexpr uint16_t kZVParseErrorSeekFile = 359;
constexpr uint16_t kZVParseErrorSeekPosition = 360;
constexpr uint16_t kZVParseErrorSeekIn = 361;
constexpr uint16_t kZVParseErrorSeekNothing = 362;
constexpr uint16_t kZVParseErrorSeekNothingAfterIn = 363;
constexpr uint16_t kZVParseErrorKillName = 210;
constexpr uint16_t kZVParseErrorKillProcess = 211;
constexpr uint16_t kZVParseErrorLaunch = 212;
constexpr uint16_t kZVParseErrorRename = 318;

// Execution errors.
constexpr uint32_t kZVExecErrorCloseName = 107;
// Used beyond the name in open: the socket's from address, message and host report it too, and so
// does the name in read.
constexpr uint32_t kZVExecErrorOpenName = 368;
constexpr uint32_t kZVExecErrorOpenEncoding = 842;
// For a read that its stream kind can't serve: a kind that isn't readable here, or "with message"
// directly after the name of something other than a socket.
constexpr uint32_t kZVExecErrorReadBadForm = 472;
constexpr uint32_t kZVExecErrorReadTimeout = 473;
constexpr uint32_t kZVExecErrorReadPosition = 471;
constexpr uint32_t kZVExecErrorReadTerminator = 476;
constexpr uint32_t kZVExecErrorReadCount = 478;
constexpr uint32_t kZVExecErrorWrite = 629;
constexpr uint32_t kZVExecErrorSeekName = 521;
constexpr uint32_t kZVExecErrorSeekPosition = 522;
constexpr uint32_t kZVExecErrorKillProcess = 278;
constexpr uint32_t kZVExecErrorKillSignal = 279;
constexpr uint32_t kZVExecErrorLaunch = 280;
constexpr uint32_t kZVExecErrorRenameFrom = 486;
constexpr uint32_t kZVExecErrorRenameTo = 487;

// The end-of-transmission character that stands for "the end of the file" in positions and terminators.
constexpr char_t kZVEndOfTransmission = 4;

// True at the end of the statement; the point does not move.
bool AtStatementEnd(ZVScriptPoint &x_point)
{
    // Looks ahead on a copy, so callers can test for the end as often as they like before deciding
    // what to read.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    ZVParseStatus t_status = t_try.Next(t_type);
    // Any status other than normal counts as the end, not only the end of the line.
    if (t_status != kZVParseStatusNormal)
        return true;
    // In a one-line if, "else" closes the command before it, so it must not be read as part of a
    // name or a clause. Only an identifier token counts.
    return t_type == kZVTokenTypeIdentifier && t_try.TokenIs("else");
}

// The id of the next token in a small table, read when found; UINT32_MAX otherwise (the point unmoved).
uint32_t SkipTableWord(ZVScriptPoint &x_point, uint32_t p_table)
{
    // Reads on a copy and moves the caller's point only after the word is found in the table. A
    // miss leaves the point in place, so the caller can try another form from the same word.
    // UINT32_MAX marks the miss and so can't be the id of a table row.
    ZVScriptPoint t_try(x_point);
    ZVTokenType t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (t_try.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier ||
        t_try.Lookup(p_table, t_row) != kZVParseStatusNormal)
        return UINT32_MAX;
    x_point.Assign(t_try);
    return t_row->id;
}

bool ParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    // Frees what an earlier clause left in the same member, so a repeated clause such as a second
    // "with message" replaces the first without a leak. The pointer passed in must therefore be
    // null or owned by that member alone.
    delete r_expression;
    // Cleared before the new parse, so that a failure can't leave a pointer to the deleted node
    // for the destructor to delete again.
    r_expression = nullptr;
    return ZVScriptPointParseExpression(x_point, false, true, r_expression) == kZVParseStatusNormal;
}

// Open and close use this to allow a statement with no name after the kind.
bool IsStandardStream(uint32_t p_kind)
{
    return p_kind == kZVStreamKindStdin || p_kind == kZVStreamKindStdout || p_kind == kZVStreamKindStderr;
}

// A read or write position: the end, or a number (p_relative_end: counted back from the end).
enum PositionKind
{
    // Not a result of ClassifyPosition: read starts with it to mean that the statement has no "at"
    // clause.
    kPositionNone,
    kPositionEnd,
    kPositionNumber,
    // The text is neither an end marker nor a finite number. The caller decides what follows: read
    // and write set the result, seek throws.
    kPositionBad,
};

// Tests the end markers first, then tries a number. "EOF" in any case, or the single character 4,
// gives kPositionEnd; "12" gives kPositionNumber with 12; "abc" gives kPositionBad. The sign is
// kept, because the callers treat positive and negative numbers differently.
PositionKind ClassifyPosition(ZVStringRef p_text, int64_t &r_number)
{
    // Set first so that the end and bad outcomes leave a defined 0 in the caller's variable.
    r_number = 0;
    if (ZVStringGetLength(p_text) == 1 && ZVStringGetNativeCharAtIndex(p_text, 0) == kZVEndOfTransmission)
        return kPositionEnd;
    if (ZVStringIsEqualToCString(p_text, "eof", kZVStringOptionCaseless))
        return kPositionEnd;
    double t_number;
    // Infinity and NaN are turned away here because converting them to int64_t below would be
    // undefined.
    if (!ZVU_parse_real_string(p_text, false, t_number) || !std::isfinite(t_number))
        return kPositionBad;
    // The conversion drops the fraction toward zero: 12.9 becomes 12 and -0.5 becomes 0.
    r_number = int64_t(t_number);
    return kPositionNumber;
}

// A time-out in seconds from a value and its delay unit.
double TimeoutSeconds(double p_value, uint32_t p_unit)
{
    // 1500 milliseconds become 1.5 seconds.
    if (p_unit == kZVDelayUnitMilliseconds)
        return p_value / 1000.0;
    // A tick is a sixtieth of a second, so 90 ticks become 1.5 seconds.
    if (p_unit == kZVDelayUnitTicks)
        return p_value / 60.0;
    // Any other unit id is taken as seconds already.
    return p_value;
}

} // namespace

// ---- open.

ZVOpenStream::~ZVOpenStream()
{
    // Deleting a null pointer does nothing, so the members of the forms that weren't parsed need
    // no test.
    delete m_stack;
    delete m_name;
    delete m_message;
    delete m_encoding;
    delete m_from_address;
    delete m_host;
    delete m_printing_file;
    delete m_printing_options;
    // Balances the ZVValueRetain in Parse. This member is a counted string and not an expression
    // node, so it is released and not deleted.
    ZVValueRelease(m_printing_format);
}

// Reads an optional prefix word, then the stream kind, and from there takes one of three ways: the
// stack statement, the printing forms, or a name followed by "for", "with" and "without" clauses.
// Each failure adds its own parse error at the point where reading stopped.
ZVParseStatus ZVOpenStream::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorOpenNothing, x_point);
        return kZVParseStatusError;
    }
    // Kept from before the prefix, so that the stack form can start again from the first word if
    // no stream kind follows.
    ZVScriptPoint t_start(x_point);
    // At most one prefix is taken. The words are accepted before any kind, but Exec looks at
    // secure and datagram only for sockets and at elevated only for processes.
    if (ZVCommandTakeWord(x_point, "secure"))
        m_secure = true;
    else if (ZVCommandTakeWord(x_point, "datagram"))
        m_datagram = true;
    else if (ZVCommandTakeWord(x_point, "elevated"))
        m_elevated = true;

    m_kind = SkipTableWord(x_point, kZVTokenTableOpenTargets);
    if (m_kind == UINT32_MAX)
    {
        // Not a stream: opening a stack is going to it, which the stack command parses.
        m_kind = kZVStreamKindNone;
        // Goes back past a prefix word already taken, which may really be the first word of the
        // stack's own expression.
        x_point.Assign(t_start);
        m_stack = new (std::nothrow) ZVOpen();
        if (m_stack == nullptr || m_stack->Parse(x_point) != kZVParseStatusNormal)
        {
            // Only the failed allocation is reported here. When the stack statement's own Parse
            // fails, its error status is just passed on. In both cases m_stack stays with this
            // object for the destructor.
            if (m_stack == nullptr)
                g_parse_errors.AddAtPoint(kZVParseErrorOpenStack, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }

    if (m_kind == kZVStreamKindPrinting)
    {
        // Printing has three forms: no further words, "with dialog" with an optional "as sheet",
        // and "to" with a format word, a file and optional options. It takes no name or mode, so
        // this branch returns before the general clauses.
        if (ZVCommandTakeWord(x_point, "with"))
        {
            if (ZVCommandTakeWord(x_point, "dialog"))
            {
                m_with_dialog = true;
                if (ZVCommandTakeWord(x_point, "as"))
                    m_as_sheet = ZVCommandTakeWord(x_point, "sheet");
            }
        }
        else if (ZVCommandTakeWord(x_point, "to"))
        {
            ZVTokenType t_type;
            // The format has to be a bare word in the script. It is kept as text and, unlike the
            // file after it, is not evaluated at run time.
            if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorOpenPrintingFormat, x_point);
                return kZVParseStatusError;
            }
            // Retained because Exec needs the text long after the script point has moved on to
            // other tokens.
            m_printing_format = ZVValueRetain(x_point.GetTokenString());
            if (!ParseExpression(x_point, m_printing_file))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorOpenPrintingFile, x_point);
                return kZVParseStatusError;
            }
            // Once "with" is taken, both "options" and an expression must follow. Without "with",
            // m_printing_options stays null and Exec evaluates it as optional.
            if (ZVCommandTakeWord(x_point, "with") && (!ZVCommandTakeWord(x_point, "options") ||
                                              !ParseExpression(x_point, m_printing_options)))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorOpenPrintingOptions, x_point);
                return kZVParseStatusError;
            }
        }
        return kZVParseStatusNormal;
    }

    // Only a socket can have a from address, and it comes before the name: open socket from A to
    // B.
    if (m_kind == kZVStreamKindSocket && ZVCommandTakeWord(x_point, "from"))
    {
        if (!ParseExpression(x_point, m_from_address))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorOpenFrom, x_point);
            return kZVParseStatusError;
        }
    }
    // The word is optional for every kind that gets this far, so the result of the call is
    // ignored.
    ZVCommandTakeWord(x_point, "to");
    // A standard stream may end right after its kind, which leaves m_name null. For the other
    // kinds a missing name is an error.
    if (!(IsStandardStream(m_kind) && AtStatementEnd(x_point)) && !ParseExpression(x_point, m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorOpenName, x_point);
        return kZVParseStatusError;
    }

    // The clauses may come in any order and number, and a later mode replaces an earlier one. Each
    // pass either takes at least one word or returns with an error, which is what ends the loop.
    while (!AtStatementEnd(x_point))
    {
        if (ZVCommandTakeWord(x_point, "for"))
        {
            if (AtStatementEnd(x_point))
            {
                g_parse_errors.AddAtPoint(kZVParseErrorOpenNoMode, x_point);
                return kZVParseStatusError;
            }
            // Ids below 6 in this table are real access modes. 6 and 7 are the words for text and
            // binary, which only choose the encoding and need a mode after them.
            uint32_t t_mode = SkipTableWord(x_point, kZVTokenTableOpenModes);
            if (t_mode == 6 || t_mode == 7)
            {
                m_text = t_mode == 6;
                if (AtStatementEnd(x_point))
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenNoMode, x_point);
                    return kZVParseStatusError;
                }
                // In "for text read" the first lookup gave 6 and this one gives the id of read. A
                // second 6 or 7, or an unknown word, is an error.
                t_mode = SkipTableWord(x_point, kZVTokenTableOpenModes);
                if (t_mode == UINT32_MAX || t_mode >= 6)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenMode, x_point);
                    return kZVParseStatusError;
                }
            }
            else if (t_mode == UINT32_MAX)
            {
                // A word that isn't in the mode table starts an expression for the encoding's
                // name, as in: for "UTF-8" read. The mode must follow it. The flags differ from
                // those that ParseExpression passes.
                if (ZVScriptPointParseExpression(x_point, true, false, m_encoding) != kZVParseStatusNormal)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenEncoding, x_point);
                    return kZVParseStatusError;
                }
                t_mode = SkipTableWord(x_point, kZVTokenTableOpenModes);
                // Id 7 gets an error code of its own, so it has to be tested before the general
                // check below, which would reject it too. Id 6 after an encoding falls under that
                // general check.
                if (t_mode == 7)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenBinaryEncoding, x_point);
                    return kZVParseStatusError;
                }
                if (t_mode == UINT32_MAX || t_mode >= 6)
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenMode, x_point);
                    return kZVParseStatusError;
                }
            }
            // Without any "for" clause m_mode keeps its starting value.
            m_mode = t_mode;
        }
        else if (ZVCommandTakeWord(x_point, "with"))
        {
            // Tested before the message form, so "verification" directly after "with" is not taken
            // for the name of a message. The clause leaves m_verify as it was; its use is to carry
            // the optional "for host" expression.
            if (ZVCommandTakeWord(x_point, "verification"))
            {
                if (ZVCommandTakeWord(x_point, "for"))
                {
                    if (!ZVCommandTakeWord(x_point, "host"))
                    {
                        g_parse_errors.AddAtPoint(kZVParseErrorOpenForHost, x_point);
                        return kZVParseStatusError;
                    }
                    if (!ParseExpression(x_point, m_host))
                    {
                        g_parse_errors.AddAtPoint(kZVParseErrorOpenHost, x_point);
                        return kZVParseStatusError;
                    }
                }
            }
            else
            {
                // The word "message" may be left out here, while write insists on it.
                ZVCommandTakeWord(x_point, "message");
                if (!ParseExpression(x_point, m_message))
                {
                    g_parse_errors.AddAtPoint(kZVParseErrorOpenMessage, x_point);
                    return kZVParseStatusError;
                }
            }
        }
        else if (ZVCommandTakeWord(x_point, "without"))
        {
            if (ZVCommandTakeWord(x_point, "verification"))
                m_verify = false;
            else
            {
                // The statement is kept: an unknown word after "without" is reported and skipped.
                g_parse_errors.AddAtPoint(kZVParseErrorOpenMessage, x_point);
                // Moves past the unknown word. Otherwise the next pass of the loop would meet the
                // same word and take it for a clause.
                ZVTokenType t_type;
                x_point.Next(t_type);
            }
        }
        else
        {
            g_parse_errors.AddAtPoint(kZVParseErrorOpenMode, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVOpenStream::Exec(ZVExecContext &x_context)
{
    // The stack statement does the whole job, including its own position and result, so nothing of
    // this object is evaluated.
    if (m_stack != nullptr)
    {
        m_stack->Exec(x_context);
        return;
    }
    x_context.SetLineAndColumn(m_line, m_column);
    // Drops the result of an earlier command, so that a script which checks it after this one
    // doesn't see an old value.
    x_context.ClearResult();
    if (m_kind == kZVStreamKindPrinting)
    {
        // A non-null format marks the "to" form, as only that branch of Parse sets it. The dialog
        // flag is looked at only after that, and with neither the plain form runs.
        if (m_printing_format != nullptr)
        {
            ZVAutoRelease<ZVStringRef> t_file;
            ZVAutoRelease<ZVArrayRef> t_options;
            if (!x_context.EvalExprAsString(m_printing_file, kZVExecErrorPrintingFile, t_file.Out()) ||
                !x_context.EvalOptionalExprAsArray(m_printing_options, kZVExecErrorPrintingOptions, t_options.Out()))
                return;
            ZVPrintingExecOpenPrintingToDestination(x_context, m_printing_format, t_file.Get(), t_options.Get());
        }
        else if (m_with_dialog)
            ZVPrintingExecOpenPrintingWithDialog(x_context, m_as_sheet);
        else
            ZVPrintingExecOpenPrinting(x_context);
        return;
    }
    // Parse lets the name be missing only for a standard stream, which has nothing to open.
    if (m_name == nullptr)
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    if (!x_context.EvalExprAsName(m_name, kZVExecErrorOpenName, t_name.Out()))
        return;
    // The default when the script names no encoding: text or binary, as the words after "for"
    // chose. An encoding given by name replaces it below.
    uint32_t t_encoding = m_text ? kZVFileTextEncodingText : kZVFileTextEncodingBinary;
    if (m_encoding != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_encoding_name;
        if (!x_context.EvalExprAsString(m_encoding, kZVExecErrorOpenEncoding, t_encoding_name.Out()))
            return;
        uint32_t t_error = 0;
        // An unknown name is thrown with the error number that the lookup chose and the name
        // itself as the detail, before anything is opened.
        if (!ZVFileTextEncodingFromName(t_encoding_name.Get(), t_encoding, t_error))
        {
            x_context.Throw(t_error, t_encoding_name.Get());
            return;
        }
    }
    switch (m_kind)
    {
    case kZVStreamKindDriver:
        ZVFilesExecOpenDriver(x_context, t_name.Get(), m_mode, t_encoding);
        break;
    case kZVStreamKindFile:
        ZVFilesExecOpenFile(x_context, t_name.Get(), m_mode, t_encoding);
        break;
    case kZVStreamKindProcess:
        if (m_elevated)
            ZVFilesExecOpenElevatedProcess(x_context, t_name.Get(), m_mode, t_encoding);
        else
            ZVFilesExecOpenProcess(x_context, t_name.Get(), m_mode, t_encoding);
        break;
    case kZVStreamKindSocket:
    {
        // These three are optional clauses, so their nodes can be null. They are evaluated here
        // because no other kind uses them. The mode and the encoding, in turn, are not passed on
        // for sockets.
        ZVAutoRelease<ZVStringRef> t_from, t_host;
        ZVAutoRelease<ZVNameRef> t_message;
        if (!x_context.EvalOptionalExprAsString(m_from_address, kZVExecErrorOpenName, t_from.Out()) ||
            !x_context.EvalOptionalExprAsName(m_message, kZVExecErrorOpenName, t_message.Out()) ||
            !x_context.EvalOptionalExprAsString(m_host, kZVExecErrorOpenName, t_host.Out()))
            return;
        // Each socket form gets just what it can use: a datagram socket no from address, a secure
        // socket also the verify flag and host, a plain one the from address and message.
        if (m_datagram)
            ZVNetworkExecOpenDatagramSocket(x_context, t_name.Get(), t_message.Get());
        else if (m_secure)
            ZVNetworkExecOpenSecureSocket(x_context, t_name.Get(), t_from.Get(), t_message.Get(), m_verify,
                                          t_host.Get());
        else
            ZVNetworkExecOpenSocket(x_context, t_name.Get(), t_from.Get(), t_message.Get());
        break;
    }
    default:
        // Folders and the standard streams need no opening.
        break;
    }
}

// ---- close.

ZVCloseStream::~ZVCloseStream()
{
    delete m_stack;
    delete m_name;
}

// Decides by the first word. No word at all is also a miss in the table, so a bare "close" goes to
// the stack statement too.
ZVParseStatus ZVCloseStream::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    ZVScriptPoint t_start(x_point);
    uint32_t t_kind = SkipTableWord(x_point, kZVTokenTableOpenTargets);
    if (t_kind == UINT32_MAX)
    {
        x_point.Assign(t_start);
        m_stack = new (std::nothrow) ZVClose();
        if (m_stack == nullptr)
            return kZVParseStatusError;
        return m_stack->Parse(x_point);
    }
    m_kind = t_kind;
    // Printing has no name, so m_name stays null and Exec must handle this kind before it looks at
    // the name.
    if (m_kind == kZVStreamKindPrinting)
        return kZVParseStatusNormal;
    if (!(IsStandardStream(m_kind) && AtStatementEnd(x_point)) && !ParseExpression(x_point, m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorCloseName, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVCloseStream::Exec(ZVExecContext &x_context)
{
    if (m_stack != nullptr)
    {
        m_stack->Exec(x_context);
        return;
    }
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_kind == kZVStreamKindPrinting)
    {
        ZVPrintingExecClosePrinting(x_context);
        return;
    }
    // A standard stream without a name: there is nothing to close.
    if (m_name == nullptr)
        return;
    ZVAutoRelease<ZVNameRef> t_name;
    if (!x_context.EvalExprAsName(m_name, kZVExecErrorCloseName, t_name.Out()))
        return;
    // The name alone identifies the stream. A socket takes the same call whether it was opened
    // plain, secure or as a datagram. Other kinds fall to the default and do nothing.
    switch (m_kind)
    {
    case kZVStreamKindDriver:
        ZVFilesExecCloseDriver(x_context, t_name.Get());
        break;
    case kZVStreamKindFile:
        ZVFilesExecCloseFile(x_context, t_name.Get());
        break;
    case kZVStreamKindProcess:
        ZVFilesExecCloseProcess(x_context, t_name.Get());
        break;
    case kZVStreamKindSocket:
        ZVNetworkExecCloseSocket(x_context, t_name.Get());
        break;
    default:
        break;
    }
}

// ---- read.

ZVRead::~ZVRead()
{
    delete m_name;
    delete m_at;
    delete m_count;
    delete m_timeout;
    delete m_message;
}

// The parts come in a fixed order: from, kind, name, "at" position, then the form with "for" or
// "until", a delay, and "with message". An example is: read from file F at 10 for 3 lines. Read
// has no stack form, so an unknown kind is an error.
ZVParseStatus ZVRead::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ZVCommandTakeWord(x_point, "from"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadFrom, x_point);
        return kZVParseStatusError;
    }
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadNothing, x_point);
        return kZVParseStatusError;
    }
    m_kind = SkipTableWord(x_point, kZVTokenTableOpenTargets);
    if (m_kind == UINT32_MAX)
    {
        // Replaces the lookup's miss value, so that the member holds a real kind even after a
        // failed parse.
        m_kind = kZVStreamKindNone;
        g_parse_errors.AddAtPoint(kZVParseErrorReadKind, x_point);
        return kZVParseStatusError;
    }
    // Standard input is the one kind read without a name, and Exec skips the name for the same
    // kind.
    if (m_kind != kZVStreamKindStdin && !ParseExpression(x_point, m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadName, x_point);
        return kZVParseStatusError;
    }
    // Accepted after any kind, but Exec applies the position only to files and drivers.
    if (ZVCommandTakeWord(x_point, "at") && !ParseExpression(x_point, m_at))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadPosition, x_point);
        return kZVParseStatusError;
    }
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadNoForm, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "for"))
    {
        // m_count serves two forms: the number to read after "for", and the terminator after
        // "until". m_form tells Exec how to evaluate it.
        m_form = kFormFor;
        if (!ParseExpression(x_point, m_count))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorReadCount, x_point);
            return kZVParseStatusError;
        }
        // The unit is optional. If no unit word follows the count, m_unit keeps its starting
        // value.
        uint32_t t_unit = SkipTableWord(x_point, kZVTokenTableUnits);
        if (t_unit != UINT32_MAX)
            m_unit = t_unit;
    }
    else if (ZVCommandTakeWord(x_point, "until"))
    {
        m_form = kFormUntil;
        if (!ParseExpression(x_point, m_count))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorReadCount, x_point);
            return kZVParseStatusError;
        }
    }
    else if (ZVCommandTakeWord(x_point, "with"))
    {
        // Directly after the name: a socket read of what is there, reported to a message.
        m_form = m_kind == kZVStreamKindSocket ? kFormUntil : kFormWithMessage;
        // The word is optional in this short form, but required after a count or terminator. For a
        // socket m_count stays null, which Exec turns into a count of 0 and no terminator. For
        // another kind the form parses, and Exec then throws.
        ZVCommandTakeWord(x_point, "message");
        if (!ParseExpression(x_point, m_message))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorReadMessage, x_point);
            return kZVParseStatusError;
        }
        // Returns before the delay is read, so the short form has no time-out.
        return kZVParseStatusNormal;
    }
    else
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadForm, x_point);
        return kZVParseStatusError;
    }
    if (ParseDelay(x_point, m_timeout, m_timeout_unit) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorReadDelay, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "message") || !ParseExpression(x_point, m_message))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorReadMessage, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

// Expects the count and terminator that Exec evaluated, of which only the one belonging to m_form
// is meaningful. The message is evaluated here because no other kind of read uses it.
void ZVRead::ReadFromSocket(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, ZVStringRef p_terminator)
{
    ZVAutoRelease<ZVNameRef> t_message;
    if (!x_context.EvalOptionalExprAsName(m_message, kZVExecErrorReadCount, t_message.Out()))
        return;
    // Items, lines and words are reads up to their delimiter; other units count bytes.
    if (m_form == kFormFor && (m_unit == kZVFileUnitItem || m_unit == kZVFileUnitLine || m_unit == kZVFileUnitWord))
    {
        // Picks the terminator for the unit: a comma for items, a line feed for lines and a space
        // for words.
        const char *t_delimiter = m_unit == kZVFileUnitItem ? "," : m_unit == kZVFileUnitLine ? "\n" : " ";
        ZVNetworkExecReadFromSocket(x_context, p_name, 0, ZVSTR(t_delimiter), t_message.Get());
        return;
    }
    // A "for" read passes its count and no terminator. An "until" read passes its terminator and a
    // count of 0, because Exec leaves the count untouched for that form.
    ZVNetworkExecReadFromSocket(x_context, p_name, p_count, m_form == kFormFor ? nullptr : p_terminator,
                                t_message.Get());
}

// Evaluates everything the form needs first and then sorts by kind: sockets, standard input,
// processes, and last files and drivers, the only ones with positions. An evaluation that fails
// ends the method before anything is read.
void ZVRead::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Used when the statement has no delay: 2^32 - 1 seconds, which is more than 136 years and so
    // in practice no time-out.
    double t_timeout = 4294967295.0;
    if (m_timeout != nullptr)
    {
        if (!x_context.EvalExprAsDouble(m_timeout, kZVExecErrorReadTimeout, t_timeout))
            return;
        t_timeout = TimeoutSeconds(t_timeout, m_timeout_unit);
    }
    x_context.ClearResult();
    ZVAutoRelease<ZVNameRef> t_name;
    // m_name is null for standard input, so the kind has to be tested before the name is
    // evaluated.
    if (m_kind != kZVStreamKindStdin && !x_context.EvalExprAsName(m_name, kZVExecErrorOpenName, t_name.Out()))
        return;

    // Files and drivers share the same read calls from here on.
    bool t_file = m_kind == kZVStreamKindFile || m_kind == kZVStreamKindDriver;
    PositionKind t_position = kPositionNone;
    int64_t t_at = 0;
    if (t_file && m_at != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.EvalExprAsString(m_at, kZVExecErrorReadPosition, t_text.Out()))
            return;
        t_position = ClassifyPosition(t_text.Get(), t_at);
        if (t_position == kPositionBad)
        {
            // A bad position is reported in the result and the script goes on, where seek throws
            // for the same text.
            x_context.SetResultNativeString("error seeking in file");
            return;
        }
    }

    uint32_t t_count = 0;
    ZVAutoRelease<ZVStringRef> t_terminator;
    if (m_form == kFormFor)
    {
        if (!x_context.EvalExprAsUInt(m_count, kZVExecErrorReadCount, t_count))
            return;
    }
    else if (m_form == kFormUntil)
    {
        // Evaluated as optional because the short message form of a socket is stored as "until"
        // with a null m_count.
        if (!x_context.EvalOptionalExprAsString(m_count, kZVExecErrorReadTerminator, t_terminator.Out()))
            return;
    }

    bool t_for = m_form == kFormFor;
    // Sockets leave here in every form and don't use the time-out. The message form of any other
    // kind ends here as well, with an error.
    if (m_form == kFormWithMessage || m_kind == kZVStreamKindSocket)
    {
        if (m_kind == kZVStreamKindSocket)
            ReadFromSocket(x_context, t_name.Get(), t_count, t_terminator.Get());
        else
            x_context.Throw(kZVExecErrorReadBadForm);
        return;
    }
    if (m_kind == kZVStreamKindStdin)
    {
        if (t_for)
            ZVFilesExecReadFromStdinFor(x_context, t_count, m_unit, t_timeout);
        else
            ZVFilesExecReadFromStdinUntil(x_context, t_terminator.Get(), t_timeout);
        return;
    }
    if (m_kind == kZVStreamKindProcess)
    {
        if (t_for)
            ZVFilesExecReadFromProcessFor(x_context, t_name.Get(), t_count, m_unit, t_timeout);
        else
            ZVFilesExecReadFromProcessUntil(x_context, t_name.Get(), t_terminator.Get(), t_timeout);
        return;
    }
    // Whatever is left and isn't a file or driver, such as standard output, can't be read.
    if (!t_file)
    {
        x_context.Throw(kZVExecErrorReadBadForm);
        return;
    }
    // A positive position p starts at byte p - 1; zero and negative ones count back from the end.
    bool t_from_end = t_position == kPositionEnd || (t_position == kPositionNumber && t_at <= 0);
    // The end calls take a distance of zero or more, so the sign is removed here. "at 10" gives
    // offset 9 from the start, "at 0" and "at eof" give 0 from the end, and "at -5" gives 5 from
    // the end.
    int64_t t_offset = t_position == kPositionEnd ? 0 : t_at > 0 ? t_at - 1 : -t_at;
    // Must be tested first: without an "at" clause t_offset also works out as 0, which would look
    // like a read from the first byte.
    if (t_position == kPositionNone)
    {
        if (t_for)
            ZVFilesExecReadFromFileFor(x_context, t_name.Get(), t_count, m_unit, t_timeout);
        else
            ZVFilesExecReadFromFileUntil(x_context, t_name.Get(), t_terminator.Get(), t_timeout);
    }
    else if (t_from_end)
    {
        if (t_for)
            ZVFilesExecReadFromFileAtEndFor(x_context, t_name.Get(), t_offset, t_count, m_unit, t_timeout);
        else
            ZVFilesExecReadFromFileAtEndUntil(x_context, t_name.Get(), t_offset, t_terminator.Get(), t_timeout);
    }
    else if (t_for)
        ZVFilesExecReadFromFileAtFor(x_context, t_name.Get(), t_offset, t_count, m_unit, t_timeout);
    else
        ZVFilesExecReadFromFileAtUntil(x_context, t_name.Get(), t_offset, t_terminator.Get(), t_timeout);
}

// ---- write.

ZVWrite::~ZVWrite()
{
    delete m_data;
    delete m_name;
    delete m_at;
}

// The data comes first, then "to" and the target, then either a position or a message, and last an
// optional unit. As in read, an unknown kind is an error and there is no stack form.
ZVParseStatus ZVWrite::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseExpression(x_point, m_data))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorWriteData, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "to"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorWriteTo, x_point);
        return kZVParseStatusError;
    }
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorWriteNothing, x_point);
        return kZVParseStatusError;
    }
    m_kind = SkipTableWord(x_point, kZVTokenTableOpenTargets);
    if (m_kind == UINT32_MAX)
    {
        m_kind = kZVStreamKindNone;
        g_parse_errors.AddAtPoint(kZVParseErrorWriteKind, x_point);
        return kZVParseStatusError;
    }
    // Standard output and standard error are written without a name. For every other kind the name
    // is required.
    if (m_kind != kZVStreamKindStdout && m_kind != kZVStreamKindStderr && !ParseExpression(x_point, m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorWriteName, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "at"))
    {
        if (!ParseExpression(x_point, m_at))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorWritePosition, x_point);
            return kZVParseStatusError;
        }
    }
    else if (ZVCommandTakeWord(x_point, "with"))
    {
        // m_at holds either the position or the message, and this flag is what tells Exec which
        // one it is.
        m_with_message = true;
        if (!ZVCommandTakeWord(x_point, "message") || !ParseExpression(x_point, m_at))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorWritePosition, x_point);
            return kZVParseStatusError;
        }
    }
    // An optional unit, after a preposition ("as int4s") or alone.
    ZVScriptPoint t_try(x_point);
    // Reads "as" on the copy. If no unit follows it, the copy is dropped and "as" stays unread at
    // x_point, so the parse doesn't swallow a word that isn't part of the clause.
    ZVCommandTakeWord(t_try, "as");
    uint32_t t_unit = SkipTableWord(t_try, kZVTokenTableUnits);
    if (t_unit != UINT32_MAX)
    {
        m_unit = t_unit;
        x_point.Assign(t_try);
    }
    return kZVParseStatusNormal;
}

void ZVWrite::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    x_context.ClearResult();
    ZVAutoRelease<ZVStringRef> t_data;
    if (!x_context.EvalExprAsString(m_data, kZVExecErrorWrite, t_data.Out()))
        return;
    // The two standard streams are handled before the name is evaluated, because Parse leaves
    // m_name null for them.
    if (m_kind == kZVStreamKindStdout)
    {
        ZVFilesExecWriteToStdout(x_context, t_data.Get(), m_unit);
        return;
    }
    if (m_kind == kZVStreamKindStderr)
    {
        ZVFilesExecWriteToStderr(x_context, t_data.Get(), m_unit);
        return;
    }
    ZVAutoRelease<ZVNameRef> t_name;
    if (!x_context.EvalExprAsName(m_name, kZVExecErrorWrite, t_name.Out()))
        return;
    switch (m_kind)
    {
    case kZVStreamKindFile:
    case kZVStreamKindDriver:
    {
        // With the message flag set, m_at is not a position, so the write goes out as one without
        // a position and the message is not used.
        if (m_at == nullptr || m_with_message)
        {
            ZVFilesExecWriteToFile(x_context, t_name.Get(), t_data.Get(), m_unit);
            return;
        }
        ZVAutoRelease<ZVStringRef> t_text;
        if (!x_context.EvalExprAsString(m_at, kZVExecErrorWrite, t_text.Out()))
            return;
        int64_t t_at = 0;
        // A bad position writes nothing and only sets the result. The end has a call of its own.
        // For numbers, unlike in read, a negative one goes on with its sign: 10 becomes offset 9,
        // and -5 stays -5.
        PositionKind t_position = ClassifyPosition(t_text.Get(), t_at);
        if (t_position == kPositionBad)
            x_context.SetResultNativeString("error seeking in file");
        else if (t_position == kPositionEnd)
            ZVFilesExecWriteToFileAtEnd(x_context, t_name.Get(), t_data.Get(), m_unit);
        else
            // Positions count from 1, as for read; zero and negative ones count back from the end.
            ZVFilesExecWriteToFileAt(x_context, t_name.Get(), t_data.Get(), m_unit, t_at > 0 ? t_at - 1 : t_at);
        return;
    }
    case kZVStreamKindProcess:
        ZVFilesExecWriteToProcess(x_context, t_name.Get(), t_data.Get(), m_unit);
        return;
    case kZVStreamKindSocket:
    {
        // The message is evaluated only when the flag says that m_at is one. After an "at" clause
        // the message stays null and the position is ignored.
        ZVAutoRelease<ZVNameRef> t_message;
        if (m_with_message && !x_context.EvalOptionalExprAsName(m_at, kZVExecErrorWrite, t_message.Out()))
            return;
        ZVNetworkExecWriteToSocket(x_context, t_name.Get(), t_data.Get(), t_message.Get());
        return;
    }
    default:
        // Kinds that can't be written, standard input among them, throw here.
        x_context.Throw(kZVExecErrorWrite);
        return;
    }
}

// ---- seek.

ZVSeek::~ZVSeek()
{
    delete m_position;
    delete m_name;
}

ZVParseStatus ZVSeek::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekNothing, x_point);
        return kZVParseStatusError;
    }
    // "rel" and "relative" mean the same and make the number a distance. "to" and "from" are both
    // accepted for an absolute position and are not told apart afterwards.
    if (ZVCommandTakeWord(x_point, "rel") || ZVCommandTakeWord(x_point, "relative"))
        m_relative = true;
    else if (!ZVCommandTakeWord(x_point, "to") && !ZVCommandTakeWord(x_point, "from"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekRelation, x_point);
        return kZVParseStatusError;
    }
    if (!ParseExpression(x_point, m_position))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekPosition, x_point);
        return kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "in"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekIn, x_point);
        return kZVParseStatusError;
    }
    if (AtStatementEnd(x_point))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekNothingAfterIn, x_point);
        return kZVParseStatusError;
    }
    // Only a file can be the target, so the word is checked directly and no stream kind is stored.
    if (!ZVCommandTakeWord(x_point, "file"))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekFile, x_point);
        return kZVParseStatusError;
    }
    if (!ParseExpression(x_point, m_name))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorSeekName, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVSeek::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVNameRef> t_name;
    if (!x_context.EvalExprAsName(m_name, kZVExecErrorSeekName, t_name.Out()))
        return;
    ZVAutoRelease<ZVStringRef> t_text;
    if (!x_context.EvalExprAsString(m_position, kZVExecErrorSeekPosition, t_text.Out()))
        return;
    int64_t t_position = 0;
    // The number goes on as it is: seek to 10 passes 10, while read and write turn a position of
    // 10 into offset 9.
    switch (ClassifyPosition(t_text.Get(), t_position))
    {
    case kPositionEnd:
        // The end is the same place for both forms, so m_relative plays no part here.
        ZVFilesExecSeekToEnd(x_context, t_name.Get());
        break;
    case kPositionNumber:
        if (m_relative)
            ZVFilesExecSeekRelative(x_context, t_name.Get(), t_position);
        else
            ZVFilesExecSeekTo(x_context, t_name.Get(), t_position);
        break;
    default:
        // Unlike read and write, which only set the result, a bad position throws here.
        x_context.Throw(kZVExecErrorSeekPosition);
        break;
    }
}

// ---- rename.

ZVRename::~ZVRename()
{
    delete m_from;
    delete m_to;
}

ZVParseStatus ZVRename::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // At most one of the three words is taken, and which one isn't kept. Exec passes on just the
    // two paths.
    if (!ZVCommandTakeWord(x_point, "file"))
        if (!ZVCommandTakeWord(x_point, "folder"))
            ZVCommandTakeWord(x_point, "directory");
    // The parts are read from left to right and the first one that fails stops the rest. All three
    // share one error code, so only the point tells them apart.
    if (!ParseExpression(x_point, m_from) || !ZVCommandTakeWord(x_point, "to") || !ParseExpression(x_point, m_to))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorRename, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVRename::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_from, t_to;
    // Both paths are evaluated before the rename starts, each with its own error code.
    if (!x_context.EvalExprAsString(m_from, kZVExecErrorRenameFrom, t_from.Out()) ||
        !x_context.EvalExprAsString(m_to, kZVExecErrorRenameTo, t_to.Out()))
        return;
    ZVFilesExecRename(x_context, t_from.Get(), t_to.Get());
}

// ---- kill.

ZVKill::~ZVKill()
{
    delete m_signal;
    delete m_process;
}

ZVParseStatus ZVKill::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // With "process" as the first word there is no signal and m_signal stays null. Otherwise the
    // words up to "process" are the signal, as in: kill S process P.
    if (!ZVCommandTakeWord(x_point, "process"))
    {
        if (ZVScriptPointParseExpression(x_point, true, false, m_signal) != kZVParseStatusNormal ||
            !ZVCommandTakeWord(x_point, "process"))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorKillProcess, x_point);
            return kZVParseStatusError;
        }
    }
    if (!ParseExpression(x_point, m_process))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorKillName, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

void ZVKill::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_signal, t_process;
    // The signal is optional, so a null node is expected here; the process is not.
    if (!x_context.EvalOptionalExprAsString(m_signal, kZVExecErrorKillSignal, t_signal.Out()) ||
        !x_context.EvalExprAsString(m_process, kZVExecErrorKillProcess, t_process.Out()))
        return;
    // The process comes first in this call, the reverse of the order in the script.
    ZVFilesExecKill(x_context, t_process.Get(), t_signal.Get());
}

// ---- launch.

ZVLaunch::~ZVLaunch()
{
    delete m_document;
    delete m_application;
}

ZVParseStatus ZVLaunch::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandTakeWord(x_point, "url"))
    {
        // Marks that m_document holds a URL. m_application stays null in this form and in the
        // document form.
        m_url = true;
        if (!ParseExpression(x_point, m_document))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLaunch, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (ZVCommandTakeWord(x_point, "document"))
    {
        m_document_only = true;
        if (!ParseExpression(x_point, m_document))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLaunch, x_point);
            return kZVParseStatusError;
        }
        return kZVParseStatusNormal;
    }
    if (!ParseExpression(x_point, m_application))
    {
        g_parse_errors.AddAtPoint(kZVParseErrorLaunch, x_point);
        return kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        // The first expression was stored as the application. "with" shows that it was the
        // document, as in: launch D with A, so the node moves to the other member.
        m_document = m_application;
        // Needed before the next call, because ParseExpression deletes the node it is given.
        // Without this it would free the document that m_document now owns, and the destructor
        // would delete it a second time.
        m_application = nullptr;
        if (!ParseExpression(x_point, m_application))
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLaunch, x_point);
            return kZVParseStatusError;
        }
    }
    return kZVParseStatusNormal;
}

void ZVLaunch::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_document;
    // Optional, since launching an application by itself leaves m_document null.
    if (!x_context.EvalOptionalExprAsString(m_document, kZVExecErrorLaunch, t_document.Out()))
        return;
    // The two flags are tested before the application, which both of these forms leave null.
    if (m_url)
    {
        ZVFilesExecLaunchUrl(x_context, t_document.Get());
        return;
    }
    if (m_document_only)
    {
        ZVFilesExecLaunchDocument(x_context, t_document.Get());
        return;
    }
    ZVAutoRelease<ZVNameRef> t_application;
    if (!x_context.EvalOptionalExprAsName(m_application, kZVExecErrorLaunch, t_application.Out()))
        return;
    // For a launch of an application alone, t_document is still empty here, so one call serves
    // both remaining forms.
    ZVFilesExecLaunchApp(x_context, t_application.Get(), t_document.Get());
}
