// The installer's internal statements: the rows that "_internal" tries before the engine's own internal
// verbs, and their nodes. A row matches when its first word equals the identifier after "_internal"
// exactly and, when it has a second word, the next identifier equals that word exactly; its factory makes
// the node, which then parses the rest of the line.
#pragma once

#include <cstdint>

#include "engine/commands/engine_statements.h"
#include "engine/script/statement.h"
#include "foundation/value.h"

class ZVExpression;

// The installer's rows, in table order, ended by an all-null row. ZVModeInternalVerbTable answers them
// (without the end row) to "_internal", through the mode's table.
extern const ZVInternalVerb ZVInstallerInternalStatements[];
const ZVInternalVerb *ZVModeInternalVerbTable(uint32_t &r_count);

// ---- Nodes

class ZVInternalPayloadOpen : public ZVStatement
{
  public:
    ~ZVInternalPayloadOpen() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_file = nullptr;
};

class ZVInternalPayloadClose : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

class ZVInternalPayloadList : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

class ZVInternalPayloadDescribe : public ZVStatement
{
  public:
    ~ZVInternalPayloadDescribe() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_entry = nullptr;
};

class ZVInternalPayloadExtract : public ZVStatement
{
  public:
    ~ZVInternalPayloadExtract() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_entry = nullptr;
    ZVExpression *m_file = nullptr;
};

class ZVInternalPayloadPatch : public ZVStatement
{
  public:
    ~ZVInternalPayloadPatch() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_patch = nullptr;
    ZVExpression *m_base = nullptr;
    ZVExpression *m_file = nullptr;
};

class ZVInternalListTasksWithModule : public ZVStatement
{
  public:
    ~ZVInternalListTasksWithModule() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_module = nullptr;
};

class ZVInternalCanDeleteKey : public ZVStatement
{
  public:
    ~ZVInternalCanDeleteKey() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_key = nullptr;
};

class ZVInternalCanDeleteFile : public ZVStatement
{
  public:
    ~ZVInternalCanDeleteFile() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_path = nullptr;
};

class ZVInternalBounce : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

class ZVInternalBounceCancel : public ZVStatement
{
  public:
    void Exec(ZVExecContext &x_context) override;
};

class ZVInternalShowBalloon : public ZVStatement
{
  public:
    ~ZVInternalShowBalloon() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVExpression *m_title = nullptr;
    ZVExpression *m_text = nullptr;
};

// ---- Host helpers

// Calls back with each process whose executable can be identified; false when the callback stopped it.
typedef bool (*ZVInstallerProcessCallback)(void *p_context, uint32_t p_pid, ZVStringRef p_executable,
                                           ZVStringRef p_description);
typedef bool (*ZVInstallerModuleCallback)(void *p_context, ZVStringRef p_module_path);
bool ZVInstallerEnumerateProcesses(ZVInstallerProcessCallback p_callback, void *p_context);
bool ZVInstallerEnumerateProcessModules(uint32_t p_pid, ZVInstallerModuleCallback p_callback, void *p_context);
// There are no version resources on this host: the description is always empty (and the answer false).
bool ZVInstallerGetFileDescription(ZVStringRef p_path, ZVStringRef &r_description);
// There is no registry on this host: always false.
bool ZVInstallerCanDeleteRegistryKey(ZVStringRef p_key);
bool ZVInstallerCanDeleteFile(ZVStringRef p_path);
// There is no notification balloon on this host: nothing is shown.
void ZVInstallerShowBalloon(ZVStringRef p_title, ZVStringRef p_text);
