// The interface commands that set the state of objects or of the engine's tools: disable, enable, hilite
// and unhilite; relayer; choose; undo and redo; define and undefine; and reply and request, which answer
// that this host has no application messages.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVButton;
class ZVChunk;
class ZVExpression;

enum : uint16_t
{
    kZVParseErrorChooseBad = 32,
    kZVParseErrorChooseNothing = 33,
    kZVParseErrorDefineObject = 75,
    kZVParseErrorDefineName = 76,
    kZVParseErrorEnableTarget = 79,
    kZVParseErrorRelayerControl = 519,
    kZVParseErrorRelayerFrontBack = 520,
    kZVParseErrorRelayerTarget = 521,
};

enum : uint32_t
{
    kZVExecErrorChooseTool = 60,
    kZVExecErrorEnableTarget = 145,
    kZVExecErrorRelayerTarget = 768,
    kZVExecErrorRelayerControl = 769,
    kZVExecErrorRelayerNotControl = 770,
    kZVExecErrorRelayerOtherCard = 771,
    kZVExecErrorRelayerLayer = 773,
    kZVExecErrorRelayerTargetNotControl = 774,
};

// The menu-item bodies: they edit line p_line (1-based) of the button's menu text.
void ZVInterfaceExecDisableMenuItem(ZVExecContext &x_context, ZVButton *p_button, uint32_t p_line);
void ZVInterfaceExecEnableMenuItem(ZVExecContext &x_context, ZVButton *p_button, uint32_t p_line);
void ZVInterfaceExecHiliteMenuItem(ZVExecContext &x_context, ZVButton *p_button, uint32_t p_line);
void ZVInterfaceExecUnhiliteMenuItem(ZVExecContext &x_context, ZVButton *p_button, uint32_t p_line);

// disable, enable, hilite, unhilite: the factory's variant gives the property (bit 1: hilite, else
// disabled) and the value it sets (bit 0).
class ZVEnable : public ZVStatement
{
  public:
    explicit ZVEnable(uint32_t p_variant) : m_variant(p_variant) {}
    ~ZVEnable() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_variant;
    ZVExpression *m_targets = nullptr;
};

// "relayer" control [("before" | "after") | "to" ("front" | "back") "of"] ("layer" n | "owner" | object).
class ZVRelayer : public ZVStatement
{
  public:
    ~ZVRelayer() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // 0 none, 1 before, 2 after, 3 front, 4 back.
    uint32_t m_relation = 0;
    ZVChunk *m_control = nullptr;
    ZVExpression *m_layer = nullptr;
    bool m_owner = false;
    ZVChunk *m_target = nullptr;
};

// "choose" ["the"] tool-name ["tool"], the name as words or an expression.
class ZVChoose : public ZVStatement
{
  public:
    ~ZVChoose() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_name = nullptr;
    // The tool named by a tool word (0 when an expression names it).
    uint32_t m_tool = 0;
};

// undo: replays the steps of the last undoable action (field typing and deleting, object moves and
// deletions), which turns them round so that undoing again redoes.
class ZVUndo : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

// redo: the language keeps the word, but a second undo is what redoes; redo changes nothing.
class ZVRedo : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

// define, undefine: a name ["of"] object, parsed and checked; nothing happens.
class ZVDefine : public ZVStatement
{
  public:
    ~ZVDefine() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
};

// reply and request: the application messages of another host; the words are read to the line end and
// the result says "not supported".
class ZVAppleEventCommand : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};
