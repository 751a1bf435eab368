// The messaging commands: send and call, dispatch, do and debugdo, log, wait, cancel, insert and remove of
// scripts, start and stop (with library and release), include and require.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

// Forward declarations are enough because the classes below hold these types only through
// pointers.
class ZVExpression;
class ZVChunk;
class ZVParameter;

// Parse errors.
enum : uint16_t
{
    // Codes are written out and leave gaps. An entry added without a value would take its
    // predecessor's number plus one, which after the cancel code at the end of the list would be
    // 31.
    kZVParseErrorDoScript = 83,
    kZVParseErrorDoLanguage = 84,
    kZVParseErrorInsertObject = 198,
    kZVParseErrorInsertInto = 199,
    kZVParseErrorInsertPosition = 200,
    kZVParseErrorInsertScript = 201,
    kZVParseErrorRemoveObject = 315,
    kZVParseErrorRemoveFrom = 316,
    kZVParseErrorRemovePosition = 317,
    kZVParseErrorSendMessage = 369,
    kZVParseErrorSendWith = 370,
    kZVParseErrorSendTarget = 371,
    kZVParseErrorStartObject = 388,
    kZVParseErrorStartWord = 389,
    kZVParseErrorStartNothing = 390,
    kZVParseErrorStopObject = 401,
    kZVParseErrorStopWord = 402,
    kZVParseErrorStopNothing = 403,
    kZVParseErrorWaitExpression = 449,
    kZVParseErrorWaitForm = 450,
    kZVParseErrorDispatchName = 478,
    kZVParseErrorDispatchWith = 479,
    kZVParseErrorDispatchTarget = 480,
    kZVParseErrorDoTarget = 481,
    kZVParseErrorInclude = 514,
    kZVParseErrorSendScriptEnd = 582,
    kZVParseErrorCancel = 30,
};

// Serves both send and call; the constructor settles which one before Parse runs.
class ZVSend : public ZVStatement
{
  public:
    // p_is_send: "send" (else "call").
    explicit ZVSend(bool p_is_send) : m_is_send(p_is_send) {}
    ~ZVSend() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Starts null, as do the other pointers, so destroying a statement whose parse stopped early
    // meets null and not an indeterminate pointer.
    ZVExpression *m_message = nullptr;
    ZVChunk *m_target = nullptr;
    ZVExpression *m_delay = nullptr;
    // Starts as ticks, so the unit is defined even when no unit word is stored.
    uint32_t m_unit = kZVDelayUnitTicks;
    ZVExpression *m_program = nullptr;
    ZVExpression *m_event_type = nullptr;
    bool m_to_program = false;
    // Starts true, unlike the flags around it: code that wants no reply has to clear it.
    bool m_with_reply = true;
    // No default here: the value comes from the constructor.
    bool m_is_send;
    bool m_script = false;
};

class ZVDispatch : public ZVStatement
{
  public:
    ~ZVDispatch() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_name = nullptr;
    ZVChunk *m_target = nullptr;
    ZVParameter *m_parameters = nullptr;
    bool m_function = false;
};

// One class for do and debugdo, told apart by m_debug, which has no default and must come from the
// constructor.
class ZVDo : public ZVStatement
{
  public:
    // p_debug: "debugdo".
    explicit ZVDo(bool p_debug) : m_debug(p_debug) {}
    ~ZVDo() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_script = nullptr;
    ZVExpression *m_language = nullptr;
    ZVChunk *m_widget = nullptr;
    bool m_in_browser = false;
    bool m_debug;
    bool m_in_caller = false;
};

class ZVLog : public ZVStatement
{
  public:
    ~ZVLog() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVParameter *m_parameters = nullptr;
};

// The forms of wait (ids of its table's words).
enum ZVWaitForm : uint32_t
{
    // The numbers are tied to the rows of the word table, so the gaps must stay. Renumbering here
    // without changing the table would make a word select the wrong form.
    kZVWaitFormFor = 2,
    kZVWaitFormUntil = 5,
    kZVWaitFormWhile = 6,
};

class ZVWait : public ZVStatement
{
  public:
    ~ZVWait() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Starts as the for form, which therefore holds whenever no other form is stored.
    uint32_t m_form = kZVWaitFormFor;
    ZVExpression *m_duration = nullptr;
    uint32_t m_unit = kZVDelayUnitTicks;
    bool m_with_messages = false;
};

// A null id is a valid state of this statement, so code that reads it must test for null first.
class ZVCancel : public ZVStatement
{
  public:
    ~ZVCancel() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Null for "cancel printing".
    ZVExpression *m_id = nullptr;
};

class ZVInsert : public ZVStatement
{
  public:
    ~ZVInsert() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
    bool m_front = false;
};

class ZVRemove : public ZVStatement
{
  public:
    ~ZVRemove() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
    ZVChunk *m_card = nullptr;
    bool m_front = false;
    bool m_script = false;
    bool m_all = false;
};

// The words after start and stop.
enum ZVStartForm : uint32_t
{
    // Zero means that no form has been set. ZVStop begins here in every case, ZVStart unless it is
    // built for library.
    kZVStartFormNone = 0,
    kZVStartFormDrag = 1,
    kZVStartFormEditing = 2,
    kZVStartFormMoving = 3,
    kZVStartFormPlayer = 4,
    kZVStartFormPlaying = 5,
    kZVStartFormRecording = 6,
    kZVStartFormSession = 7,
    kZVStartFormUsing = 8,
};

// Shared by start and library: ZVStart(true) begins with form 8 and m_library true, ZVStart(false)
// with form 0 and m_library false.
class ZVStart : public ZVStatement
{
  public:
    // p_library: "library", which presets "using".
    explicit ZVStart(bool p_library) : m_form(p_library ? kZVStartFormUsing : kZVStartFormNone), m_library(p_library) {}
    ~ZVStart() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Both this and m_library are initialized from the constructor's parameter and not from each
    // other, so their order of declaration does not matter.
    uint32_t m_form;
    bool m_library;
    ZVChunk *m_object = nullptr;
    ZVExpression *m_name = nullptr;
    ZVExpression *m_font = nullptr;
    bool m_globally = false;
};

// Uses the same form ids as ZVStart, but has no library variant and no preset form.
class ZVStop : public ZVStatement
{
  public:
    ~ZVStop() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_form = kZVStartFormNone;
    ZVChunk *m_object = nullptr;
    ZVExpression *m_name = nullptr;
    ZVExpression *m_font = nullptr;
};

// One class for include and require; they differ only in the flag given to the constructor.
class ZVInclude : public ZVStatement
{
  public:
    explicit ZVInclude(bool p_require) : m_require(p_require) {}
    ~ZVInclude() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_file = nullptr;
    bool m_require;
};
