// create (new) and clone: making stacks, cards, controls, folders and aliases, and copying objects.
//
// The node reads the kind of object and its clauses, resolves the container by its type and calls the
// creation bodies (engine/exec/exec_creation.h). Kinds whose object classes are not part of the engine
// yet still parse, and fail by error number when run.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVChunk;
class ZVExpression;

// Parse errors of create and clone.
enum : uint16_t
{
    kZVParseErrorCreateBadContainer = 65,
    kZVParseErrorCreateAliasTarget = 66,
    kZVParseErrorCreateNotCreatable = 67,
    kZVParseErrorCreateAliasTo = 68,
    kZVParseErrorCreatePath = 69,
    kZVParseErrorCreateUnknownWord = 70,
    kZVParseErrorCreateNothing = 71,
    kZVParseErrorCloneObject = 48,
    kZVParseErrorCloneName = 49,
    kZVParseErrorCopyDestination = 63,
    kZVParseErrorMoveObject = 247,
    kZVParseErrorMoveDestination = 248,
    kZVParseErrorMoveFrom = 249,
    kZVParseErrorMoveWithout = 250,
    kZVParseErrorMoveTo = 251,
    kZVParseErrorPlaceGroup = 272,
    kZVParseErrorPlaceCard = 273,
    kZVParseErrorSelectNothing = 364,
    kZVParseErrorSelectTargets = 366,
};

// Execution errors of the nodes.
enum : uint32_t
{
    kZVExecErrorCloneName = 103,
    kZVExecErrorCloneObject = 106,
    kZVExecErrorCreateContainer = 131,
    kZVExecErrorCreateText = 132,
    kZVExecErrorCreateAliasPath = 133,
    kZVExecErrorCopyTextChunk = 640,
    kZVExecErrorCopyTarget = 126,
    // A group target that is no control: the code copy gives an object it cannot take.
    kZVExecErrorGroupTarget = 126,
    kZVExecErrorCopyNotField = 65,
    kZVExecErrorMoveObject = 325,
    kZVExecErrorMoveDestination = 326,
    kZVExecErrorMoveDuration = 327,
    kZVExecErrorMovePoints = 329,
    kZVExecErrorMoveFrom = 330,
    kZVExecErrorPlaceNoGroup = 387,
    kZVExecErrorPlaceNoCard = 388,
    kZVExecErrorPlaceNotGroup = 389,
    kZVExecErrorPlaceNotCardObject = 390,
    kZVExecErrorSelectTarget = 524,
    kZVExecErrorUngroupNoGroup = 606,
    kZVExecErrorUngroupNotAGroup = 607,
};

// What create makes.
enum ZVCreateKind : uint32_t
{
    kZVCreateKindNone = 0,
    kZVCreateKindStack,
    kZVCreateKindScriptOnlyStack,
    kZVCreateKindCard,
    kZVCreateKindControl,
    kZVCreateKindWidget,
    kZVCreateKindFolder,
    kZVCreateKindAlias,
};

// The create (and new) command. Named apart from the plain create-card node of the stack commands,
// which this class replaces in the command factory.
class ZVCreate : public ZVStatement
{
  public:
    ZVCreate() = default;
    ~ZVCreate() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVParseStatus ParseObject(ZVScriptPoint &x_point);
    void ExecStack(ZVExecContext &x_context, ZVStringRef p_name);
    void ExecCard(ZVExecContext &x_context, ZVStringRef p_name);
    void ExecControl(ZVExecContext &x_context, ZVStringRef p_name);

    ZVCreateKind m_kind = kZVCreateKindNone;
    // The ZVChunkType of a control kind (48 group or background, 50 button or menu ...).
    uint32_t m_control_type = 0;
    bool m_menu = false;
    bool m_invisible = false;
    ZVExpression *m_name = nullptr;
    // "in" container, or for a stack "with" container.
    ZVChunk *m_container = nullptr;
    // The widget's kind name; the folder's or alias's path.
    ZVExpression *m_kind_name = nullptr;
    ZVExpression *m_path = nullptr;
    ZVExpression *m_target = nullptr;
};

class ZVClone : public ZVStatement
{
  public:
    ZVClone() = default;
    ~ZVClone() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    // Set by the factory: on; the "invisible" word clears it.
    bool m_visible = true;
    ZVChunk *m_object = nullptr;
    ZVExpression *m_name = nullptr;
};

// copy and cut share their parse and exec; IsCut tells them apart.
class ZVClipboardCommand : public ZVStatement
{
  public:
    ~ZVClipboardCommand() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
    virtual bool IsCut() const = 0;

  private:
    ZVExpression *m_targets = nullptr;
    ZVChunk *m_destination = nullptr;
};

class ZVCopy : public ZVClipboardCommand
{
  public:
    bool IsCut() const override { return false; }
};

class ZVCut : public ZVClipboardCommand
{
  public:
    bool IsCut() const override { return true; }
};

class ZVPaste : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;
};

class ZVGroupCommand : public ZVStatement
{
  public:
    ~ZVGroupCommand() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_targets = nullptr;
};

class ZVUngroup : public ZVStatement
{
  public:
    ~ZVUngroup() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_group = nullptr;
};

class ZVPlace : public ZVStatement
{
  public:
    ~ZVPlace() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_group = nullptr;
    ZVChunk *m_card = nullptr;
};

class ZVMove : public ZVStatement
{
  public:
    ~ZVMove() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_object = nullptr;
    ZVExpression *m_from = nullptr;
    ZVExpression *m_destination = nullptr;
    ZVExpression *m_duration = nullptr;
    uint32_t m_unit = 0;
    // Set by the factory: with messages and waiting on, relative off.
    bool m_messages = true;
    bool m_waiting = true;
    bool m_relative = false;
};

// Select modes: 1 after, 3 the whole chunk, 4 before.
class ZVSelect : public ZVStatement
{
  public:
    ~ZVSelect() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_mode = 3;
    bool m_text_of = false;
    bool m_empty = false;
    ZVExpression *m_targets = nullptr;
};
