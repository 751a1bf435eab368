// The editable representation (kind 1) of an image being painted on: a private bitmap that the paint
// tools change in place, a rectangular selection that can float above it, a one-step undo copy and the
// scratch state of the tool action in progress.
//
// The bitmap is held premultiplied, so that the graphics library draws straight onto its pixels; frames
// handed out by LockBitmapFrame are unpremultiplied copies, as every other representation's are.
//
// Coordinates: points arrive in card coordinates; the bitmap, the selection and the shape rectangle are
// in image coordinates (card point minus the image rectangle's left and top).
#pragma once

#include <cstdint>

#include "engine/media/image_rep.h"
#include "engine/objects/geometry.h"
#include "engine/objects/object_handle.h"

class ZVImage;
class ZVContext;
typedef struct ZVGPath *ZVGPathRef;
typedef struct ZVGContext *ZVGContextRef;

// State word.
constexpr uint32_t kZVMutableRepFloating = 0x2000;
constexpr uint32_t kZVMutableRepDragging = 0x8000;
constexpr uint32_t kZVMutableRepInProgress = 0x20000;
constexpr uint32_t kZVMutableRepSelection = 0x40000;
constexpr uint32_t kZVMutableRepChanged = 0x400000;

// Tool numbers the paint code acts on (the global tool's numbering).
enum ZVPaintTool : uint32_t
{
    kZVPaintToolBrowse = 1,
    kZVPaintToolBrush = 2,
    kZVPaintToolBucket = 3,
    kZVPaintToolCurve = 5,
    kZVPaintToolDropper = 6,
    kZVPaintToolEraser = 7,
    kZVPaintToolHelp = 10,
    kZVPaintToolImage = 11,
    kZVPaintToolLasso = 12,
    kZVPaintToolLine = 13,
    kZVPaintToolOval = 14,
    kZVPaintToolPencil = 15,
    kZVPaintToolPointer = 16,
    kZVPaintToolPolygon = 17,
    kZVPaintToolRectangle = 18,
    kZVPaintToolRegularPolygon = 19,
    kZVPaintToolRoundRect = 20,
    kZVPaintToolSelect = 24,
    kZVPaintToolSpray = 25,
};

// The undo record kind of a paint step; the record holds nothing else.
constexpr uint32_t kZVUndoKindImagePaint = 8;

class ZVMutableImageRep : public ZVImageRep
{
  public:
    // Takes a copy of the bitmap (unpremultiplied, as locked from the image).
    ZVMutableImageRep(ZVImage *p_image);
    ~ZVMutableImageRep() override;
    bool Init(const ZVImageBitmap *p_bitmap);

    // ---- Representation.
    ZVImageRepKind GetKind() const override { return kZVImageRepKindMutable; }
    uint32_t GetCompression() override { return 0; }
    bool GetFrameCount(uint32_t &r_count) override;
    bool GetFrameDuration(uint32_t p_index, uint32_t &r_milliseconds) override;
    bool LockBitmapFrame(uint32_t p_index, float p_density, ZVImageBitmap *&r_bitmap) override;
    void UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap) override;
    bool GetGeometry(uint32_t &r_width, uint32_t &r_height) override;
    bool GetMetadata(ZVImageMetadata &r_metadata) override;
    bool IsBusy() override { return m_recording_undo; }

    // ---- What the image calls.
    void SetImageRect(const ZVRectangle &p_rect) { m_image_rect = p_rect; }
    // A new bitmap (unpremultiplied): the floating selection, the selection rectangle, or the whole bitmap.
    bool CopySelectionBitmap(ZVImageBitmap *&r_bitmap);
    bool HasSelection() const { return (m_state & kZVMutableRepSelection) != 0; }
    uint32_t GetState() const { return m_state; }
    void ClearChanged() { m_state &= ~kZVMutableRepChanged; }
    const ZVRectangle &GetSelectionRect() const { return m_selection; }
    ZVPoint GetCurrentPoint() const { return m_current; }
    // Card coordinates; true when the event was taken.
    bool MouseMove(int32_t p_x, int32_t p_y);
    bool MouseDown(uint32_t p_button);
    bool MouseUp(uint32_t p_button);
    bool DoubleDown(uint32_t p_button);
    bool DoubleUp(uint32_t p_button);
    // The floating selection and the selection outline, over the image's own drawing.
    void Draw(ZVContext *p_context);
    // Swaps the bitmap with its undo copy (ignored during a tool action).
    void Undo();
    void FreeUndo();
    void FinishToolAction();
    void EndSelection();
    void ClearSelection();
    void FlipSelection(bool p_horizontal);
    void RotateSelection(int32_t p_angle);
    // An unpremultiplied bitmap becomes a floating selection in the middle of the old selection (or image).
    bool PasteSelection(const ZVImageBitmap *p_bitmap);
    void SelectAll();

    // The premultiplied pixels as edited (tests and the magnifier read them).
    const ZVImageBitmap *GetBitmap() const { return m_bitmap; }

  private:
    uint32_t CurrentTool() const;
    ZVPoint ImagePoint(ZVPoint p_card) const;
    void RedrawCard(const ZVRectangle &p_card_rect);
    void RedrawAll();
    void BeginToolAction();
    void ContinueToolAction();
    void FinishAction();
    void RecordUndo();
    void DropStrokeStart();
    bool CollectPolygonPoint(uint32_t p_button);

    // Shapes and strokes (image_paint_shapes.cpp).
    void BeginShape();
    ZVRectangle TrackShapeRect(bool p_snap_angle);
    ZVRectangle DrawLineShape(bool p_centered_form);
    ZVRectangle DrawRectangleShape(uint32_t p_kind);
    ZVRectangle DrawRegularPolygon();
    ZVRectangle DrawPencilSegment();
    void FillShapePath(ZVGPathRef p_path);
    void StrokeShapePath(ZVGPathRef p_path);
    void StrokeCurveSegment(ZVPoint p_from, ZVPoint p_to);
    void FinishCurve();
    // Restores the area (image coordinates) from the stroke-start bitmap.
    void RestoreFromStrokeStart(const ZVRectangle &p_area);

    // Brush, eraser, spray and the bucket (image_paint_brush.cpp).
    ZVRectangle PaintBrushStroke(uint32_t p_tool);
    void ApplyMask(bool p_erase);
    void BucketFill();

    // The selection (image_paint_selection.cpp).
    void SelectMouseDown();
    ZVRectangle SelectMouseMove();
    void LiftSelection(bool p_clear_source);
    void CompositeFloating();

    ZVImage *m_image;
    ZVImageBitmap *m_bitmap = nullptr;
    ZVImageBitmap *m_floating = nullptr;
    ZVImageBitmap *m_undo = nullptr;
    ZVImageBitmap *m_stroke_start = nullptr;
    // Coverage bytes, stride = width; only during a brush, eraser, spray or bucket action.
    uint8_t *m_mask = nullptr;
    ZVRectangle m_image_rect{0, 0, 0, 0};
    ZVRectangle m_selection{0, 0, 0, 0};
    uint32_t m_state = 0;
    ZVPoint m_current{0, 0};
    ZVPoint m_anchor{0, 0};
    bool m_recording_undo = false;
    // The tool that began the action in progress.
    uint32_t m_action_tool = 0;
    // The ends of the line or shape tracked last (image coordinates).
    ZVPoint m_shape_from{0, 0};
    ZVPoint m_shape_to{0, 0};

};

// Premultiplied source over premultiplied destination with its top-left at (x, y), clipped to the
// destination; the destination's flags are rescanned.
void ZVImageBitmapCompositePremultiplied(const ZVImageBitmap *p_source, ZVImageBitmap *x_destination, int32_t p_x,
                                         int32_t p_y);

// The fill paint of shapes and brush strokes (the brush colour or pattern) on a context.
void ZVMutableImageRepSetBrushPaint(ZVGContextRef p_context);

// ---- Process-wide paint state: one tool action at a time.

struct ZVPaintState
{
    // A right-button action erases (brush, spray, bucket) or draws in transparent paint (shapes, pencil).
    bool right_button = false;
    // The tool in use before a paste or a select-all switched to the select tool; 0 for none.
    uint32_t saved_tool = 0;
    // The rectangle of the shape drawn last (image coordinates).
    ZVRectangle shape_rect{0, 0, 0, 0};
    // The curve's and the polygon's points (card coordinates while collected).
    ZVPoint *points = nullptr;
    uint32_t point_capacity = 0;
    uint32_t point_count = 0;
    // The image whose selection is active.
    ZVObjectHandle selected_image;
};

extern ZVPaintState g_zv_paint_state;

// The most points a curve or polygon collects.
constexpr uint32_t kZVPaintMaxPoints = 3500;

// The editable representation of an image being edited, else null.
ZVMutableImageRep *ZVImageGetMutableRep(ZVObject *p_image);
// The image whose selection is active, else the one whose paint tools were used last; null for none.
ZVObject *ZVPaintGetSelectedImage();
// Installs the paint seam (editing, the selection, the magnifier).
void ZVImagePaintInstallSeams();
