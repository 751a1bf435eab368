// The commands on cards and stacks that the navigation bodies serve: mark and unmark, find, save, revert,
// reset, the stack forms of open and close, and create card. Forms of open, close and create that name no
// stack or card (files, processes, sockets, controls) are read by a stand-in node and report that their
// class is missing when run.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;
class ZVChunk;
class ZVGo;

class ZVMark : public ZVStatement
{
  public:
    // p_mark: mark (true) or unmark.
    explicit ZVMark(bool p_mark) : m_mark(p_mark) {}
    ~ZVMark() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    enum Form : uint32_t
    {
        kFormCard,
        kFormAll,
        kFormWhere,
        kFormFinding,
    };
    bool m_mark;
    Form m_form = kFormCard;
    uint32_t m_find_mode = 1;
    ZVChunk *m_card = nullptr;
    ZVExpression *m_where = nullptr;
    ZVExpression *m_text = nullptr;
    ZVChunk *m_field = nullptr;
};

class ZVFind : public ZVStatement
{
  public:
    ZVFind() = default;
    ~ZVFind() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_mode = 1;
    ZVExpression *m_text = nullptr;
    ZVChunk *m_field = nullptr;
};

class ZVSave : public ZVStatement
{
  public:
    ZVSave() = default;
    ~ZVSave() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_stack = nullptr;
    ZVExpression *m_file = nullptr;
    ZVExpression *m_format = nullptr;
    bool m_newest = false;
};

class ZVRevert : public ZVStatement
{
  public:
    ZVRevert() = default;
    ~ZVRevert() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_stack = nullptr;
};

// reset ["the"] cursors, paint, printing or a template word (templateAudioClip ... templateVideoClip).
class ZVReset : public ZVStatement
{
  public:
    ZVReset() = default;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // The word's id in the reset targets: 1 cursors, 2 paint, 3 printing, 4 to 15 the templates.
    uint32_t m_which = 0;
};

// open: a word of the stream kinds goes to the stand-in; anything else opens a stack as go does.
class ZVOpen : public ZVStatement
{
  public:
    ZVOpen() = default;
    ~ZVOpen() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVGo *m_go = nullptr;
    ZVStatement *m_other = nullptr;
};

// close: no word, or a card or window word, closes the default stack; a stack chunk closes that stack; a
// word of the stream kinds goes to the stand-in.
class ZVClose : public ZVStatement
{
  public:
    ZVClose() = default;
    ~ZVClose() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_stack = nullptr;
    ZVStatement *m_other = nullptr;
};

// Puts the paint tools' settings back to their start values. The printer's reset body: its subsystem is not
// built yet.
void ZVInterfaceExecResetPaint(ZVExecContext &x_context);
void ZVPrintingExecResetPrinting(ZVExecContext &x_context);

// The body of create card: the new card (named when p_name is not empty) becomes the current card of the
// default stack, and "it" holds its long id.
void ZVInterfaceExecCreateCard(ZVExecContext &x_context, ZVStringRef p_name);
