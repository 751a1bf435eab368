// The file, registry, digest and identifier functions with a parse or evaluation of their own: folders and
// files, queryregistry, messagedigest and uuid.
#pragma once

#include <cstdint>

#include "engine/script/functions/function.h"

// Folders (flag 0) and files (flag 1): an optional folder and an optional option word.
class ZVFuncFolders : public ZVFunction
{
  public:
    explicit ZVFuncFolders(bool p_files) : ZVFunction(p_files ? 70 : 54), m_files(p_files) {}
    ~ZVFuncFolders() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    bool IsFiles() const { return m_files; }

  protected:
    uint32_t GetSlotCount() const override { return 2; }
    ZVExpression *GetSlot(uint32_t p_index) const override { return p_index == 0 ? m_folder : m_option; }

  private:
    bool m_files;
    ZVExpression *m_folder = nullptr;
    ZVExpression *m_option = nullptr;
};

// queryregistry(key [, type container]).
class ZVFuncQueryRegistry : public ZVFunction
{
  public:
    ZVFuncQueryRegistry() : ZVFunction(174) {}
    ~ZVFuncQueryRegistry() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    ZVExpression *m_key = nullptr;
    ZVExpression *m_type = nullptr;
};

// messagedigest(data, type).
class ZVFuncMessageDigest : public ZVFunction
{
  public:
    ZVFuncMessageDigest() : ZVFunction(267) {}
    ~ZVFuncMessageDigest() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  protected:
    uint32_t GetSlotCount() const override { return 2; }
    ZVExpression *GetSlot(uint32_t p_index) const override { return p_index == 0 ? m_data : m_type; }

  private:
    ZVExpression *m_data = nullptr;
    ZVExpression *m_type = nullptr;
};

// uuid(), uuid(type), uuid(type, namespace, name).
class ZVFuncUuid : public ZVFunction
{
  public:
    ZVFuncUuid() : ZVFunction(270) {}
    ~ZVFuncUuid() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;

  private:
    ZVExpression *m_slots[3] = {};
};

ZVExpression *ZVSystemFunctionCreate(uint32_t p_id);
