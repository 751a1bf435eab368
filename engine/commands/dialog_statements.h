// The answer and ask commands: they parse and evaluate; the dialog bodies show the dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;

enum : uint16_t
{
    kZVParseErrorAnswerPageSetup = 11,
    kZVParseErrorAnswerOperand = 12,
    kZVParseErrorDialogTitle = 13,
    kZVParseErrorAskOperand = 19,
    kZVParseErrorAskDefault = 20,
};

enum : uint32_t
{
    kZVExecErrorAnswerText = 21,
    kZVExecErrorDialogTitle = 22,
    kZVExecErrorAskText = 20,
};

// The dialog kinds of token table 2 that have forms of their own.
enum : uint32_t
{
    kZVAnswerKindColor = 2,
    kZVAnswerKindEffect = 3,
    kZVAnswerKindFile = 5,
    kZVAnswerKindFolder = 6,
    kZVAnswerKindPassword = 8,
    kZVAnswerKindPrinter = 9,
    kZVAnswerKindRecord = 12,
    kZVAnswerKindFiles = 16,
    kZVAnswerKindFolders = 18,
    kZVAnswerKindPage = 19,
    kZVAnswerKindPageSetup = 21,
    kZVAnswerKindQuestion = 11,
};

class ZVDialogStatement : public ZVStatement
{
  public:
    ~ZVDialogStatement() override;

  protected:
    // The common tail: ["titled" title] ["as" "sheet"].
    ZVParseStatus ParseTail(ZVScriptPoint &x_point);
    // The title as text (empty when none); false on an error.
    bool EvalTitle(ZVExecContext &x_context, ZVStringRef &r_title);
    // answer file(s), answer folder and ask file: the operands evaluated, then the body.
    void ExecFileForm(ZVExecContext &x_context, ZVStringRef p_title);

    uint32_t m_kind = 0;
    ZVExpression *m_title = nullptr;
    bool m_sheet = false;
    // Set by ask (its file form saves).
    bool m_verb_is_ask = false;
    ZVExpression *m_prompt = nullptr;
    ZVExpression *m_default = nullptr;
    ZVExpression *m_filter = nullptr;
    std::vector<ZVExpression *> m_list;
};

// "answer" [kind] prompt ["with" button {"or" button}] ["titled" title] ["as" "sheet"], and the chooser
// forms (color, file, files, folder, effect, printer, record, page setup).
class ZVAnswer : public ZVDialogStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};

// "ask" [kind] question ["with" ["hint"] default] ["titled" title] ["as" "sheet"], "ask password"
// ["clear"], and "ask file".
class ZVAsk : public ZVDialogStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    bool m_hint = false;
};
