// The image commands: import and export of image files and data, and flip, rotate and crop of images.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVChunk;
class ZVExpression;

// import format from [file] path [with mask path] [in | into container]
class ZVImport : public ZVStatement
{
  public:
    ~ZVImport() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_format = 0;
    // The snapshot form, parsed and run by the snapshot statement.
    ZVStatement *m_snapshot = nullptr;
    ZVExpression *m_path = nullptr;
    ZVExpression *m_mask = nullptr;
    ZVChunk *m_container = nullptr;
};

// export (format | object) to (file path [with mask path] | container) [as format [with palette clause]]
class ZVExport : public ZVStatement
{
  public:
    ~ZVExport() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    uint32_t m_source_format = 0;
    uint32_t m_format = 0;
    ZVStatement *m_snapshot = nullptr;
    ZVChunk *m_source = nullptr;
    ZVExpression *m_metadata = nullptr;
    ZVExpression *m_path = nullptr;
    ZVExpression *m_mask = nullptr;
    ZVChunk *m_destination = nullptr;
    // 0 none, 1 standard, 2 optimized (with an optional count), 3 a palette of colours.
    uint32_t m_palette_kind = 0;
    ZVExpression *m_palette = nullptr;
};

// flip [image] horizontal | vertical
class ZVFlip : public ZVStatement
{
  public:
    ~ZVFlip() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_image = nullptr;
    bool m_horizontal = true;
};

// rotate [image] [by] angle
class ZVRotate : public ZVStatement
{
  public:
    ~ZVRotate() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_image = nullptr;
    ZVExpression *m_angle = nullptr;
};

// crop [image] [to] rectangle
class ZVCrop : public ZVStatement
{
  public:
    ~ZVCrop() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVChunk *m_image = nullptr;
    ZVExpression *m_rect = nullptr;
};
