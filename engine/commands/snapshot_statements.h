// The snapshot forms of export and import: what follows "export snapshot" and "import snapshot".
//
//   export snapshot [from rect [of window id] | from object] [at size] [with | without effects]
//          to (file path | container) as (png | gif | jpeg)
//          [with (standard | optimized [count] | palette colours) palette]
//   import snapshot [from rect [of window id] | from object] [at size] [with | without effects]
//
// Without a screen the picture of a rectangle is the default stack's current card drawn over it (the
// whole card when no rectangle is given); an object draws itself.
//
// ZVSnapshotExport and ZVSnapshotImport parse from just after the word "snapshot": the import and export
// statements hand them the rest of the line.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVChunk;
class ZVExpression;

class ZVSnapshotSource
{
  public:
    ~ZVSnapshotSource();
    ZVParseStatus Parse(ZVScriptPoint &x_point);
    // The straight-alpha bitmap of the source (null on failure, with the error thrown).
    class ZVImageBitmap *Render(ZVExecContext &x_context, uint32_t p_object_error, uint32_t p_area_error);

  private:
    ZVExpression *m_rect = nullptr;
    ZVExpression *m_window = nullptr;
    ZVChunk *m_object = nullptr;
    ZVExpression *m_size = nullptr;
    bool m_with_effects = true;
};

class ZVSnapshotExport : public ZVStatement
{
  public:
    ~ZVSnapshotExport() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVSnapshotSource m_source;
    ZVExpression *m_path = nullptr;
    ZVChunk *m_destination = nullptr;
    uint32_t m_format = 0;
    // 0 none, 1 standard, 2 optimized (m_palette: the optional colour count), 3 given (m_palette: colours).
    uint32_t m_palette_kind = 0;
    ZVExpression *m_palette = nullptr;
};

class ZVSnapshotImport : public ZVStatement
{
  public:
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    ZVSnapshotSource m_source;
};
