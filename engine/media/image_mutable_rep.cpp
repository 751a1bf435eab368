// The editable representation: its frames for the rest of the engine, the mouse handling of every paint
// tool (which action begins, continues and finishes on a press, a move and a release), the point list of
// the curve and the polygon, and the one-step undo.
#include "engine/media/image_mutable_rep.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/media/image.h"
#include "engine/media/image_bitmap_operations.h"
#include "engine/media/image_magnifier.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/objects/interface_settings.h"
#include "engine/objects/undo_list.h"
#include "engine/stacks/stack.h"

// Turns pointer events into changes of one image's premultiplied bitmap. MouseMove records the
// pointer and must come before MouseDown, which starts an action there; later moves continue it
// and FinishAction ends it, on the release or, for a polygon, on a closing click or double click.
// The undo copy is taken before an action draws. This state is shared by all reps: it holds the
// curve and polygon points, the button that started the action and the image with the selection.
ZVPaintState g_zv_paint_state;

ZVMutableImageRep::ZVMutableImageRep(ZVImage *p_image) : m_image(p_image)
{
    // ImagePoint and the bucket's bounds test work from this copy, not from the image's current
    // rectangle.
    m_image_rect = p_image->GetRect();
}

ZVMutableImageRep::~ZVMutableImageRep()
{
    ZVImageBitmapDestroy(m_bitmap);
    ZVImageBitmapDestroy(m_floating);
    ZVImageBitmapDestroy(m_undo);
    ZVImageBitmapDestroy(m_stroke_start);
    std::free(m_mask);
}

bool ZVMutableImageRep::Init(const ZVImageBitmap *p_bitmap)
{
    // The rep works on its own copy. When copying fails the rep must not be used, since the other
    // methods read m_bitmap without testing it.
    if (!ZVImageBitmapCopy(p_bitmap, m_bitmap))
        return false;
    ZVImageBitmapCheckTransparency(m_bitmap);
    ZVImageBitmapPremultiply(m_bitmap);
    return true;
}

bool ZVMutableImageRep::GetFrameCount(uint32_t &r_count)
{
    r_count = 1;
    return true;
}

bool ZVMutableImageRep::GetFrameDuration(uint32_t p_index, uint32_t &r_milliseconds)
{
    // There is a single still frame, so only index 0 is valid and its duration is 0.
    if (p_index != 0)
        return false;
    r_milliseconds = 0;
    return true;
}

// The frame is the picture as the user sees it: a floating selection lies over the bitmap in it.
bool ZVMutableImageRep::LockBitmapFrame(uint32_t p_index, float, ZVImageBitmap *&r_bitmap)
{
    if (p_index != 0 || !ZVImageBitmapCopy(m_bitmap, r_bitmap))
        return false;
    if (m_floating != nullptr)
        ZVImageBitmapCompositePremultiplied(m_floating, r_bitmap, m_selection.x, m_selection.y);
    // Done last, because the floating selection has to be laid over the copy while both are
    // premultiplied. Callers receive plain colour values.
    ZVImageBitmapUnpremultiply(r_bitmap);
    // Each frame handed out holds a reference to the rep, which UnlockBitmapFrame gives back.
    Retain();
    return true;
}

void ZVMutableImageRep::UnlockBitmapFrame(uint32_t p_index, ZVImageBitmap *p_bitmap)
{
    // A null bitmap means no frame was locked, so no reference is released for it.
    if (p_index != 0 || p_bitmap == nullptr)
        return;
    ZVImageBitmapDestroy(p_bitmap);
    Release();
}

bool ZVMutableImageRep::GetGeometry(uint32_t &r_width, uint32_t &r_height)
{
    r_width = m_bitmap->width;
    r_height = m_bitmap->height;
    return true;
}

bool ZVMutableImageRep::GetMetadata(ZVImageMetadata &r_metadata)
{
    r_metadata = m_metadata;
    return true;
}

bool ZVMutableImageRep::CopySelectionBitmap(ZVImageBitmap *&r_bitmap)
{
    bool t_ok;
    // Without a selection the whole bitmap is copied. A floating selection has its own pixels;
    // otherwise they are cut from the bitmap.
    if (!HasSelection())
        t_ok = ZVImageBitmapCopy(m_bitmap, r_bitmap);
    else if (m_floating != nullptr)
        t_ok = ZVImageBitmapCopy(m_floating, r_bitmap);
    else
    {
        t_ok = ZVImageBitmapCreate(m_selection.width, m_selection.height, r_bitmap);
        if (t_ok)
        {
            // Cleared first, so that a pixel the area copy does not write holds no stray value.
            ZVImageBitmapClear(r_bitmap);
            ZVImageBitmapCopyArea(m_bitmap, m_selection.x, m_selection.y, m_selection.width, m_selection.height,
                                  r_bitmap, 0, 0);
        }
    }
    if (t_ok)
        ZVImageBitmapUnpremultiply(r_bitmap);
    return t_ok;
}

// ---- Small helpers.

uint32_t ZVMutableImageRep::CurrentTool() const
{
    ZVObjectHandle t_stack = m_image->GetStack();
    // Without a stack the engine's global tool applies here, whereas the image's own mouse
    // handlers fall back to browse.
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : g_engine.tool;
}

ZVPoint ZVMutableImageRep::ImagePoint(ZVPoint p_card) const
{
    // With the image at x 100, card x 130 becomes image x 30. Points left of or above the image
    // come out negative.
    return ZVPoint{int16_t(p_card.x - m_image_rect.x), int16_t(p_card.y - m_image_rect.y)};
}

void ZVMutableImageRep::RedrawCard(const ZVRectangle &p_card_rect)
{
    // An empty rectangle means nothing changed; the tool actions start from one and fill it in
    // only when they draw.
    if (p_card_rect.width != 0 && p_card_rect.height != 0)
    {
        m_image->RedrawRect(p_card_rect);
        ZVImageRedrawMagnified(m_image);
    }
}

void ZVMutableImageRep::RedrawAll()
{
    m_image->Redraw();
    ZVImageRedrawMagnified(m_image);
}

void ZVMutableImageRep::RecordUndo()
{
    // Emptying the list first keeps undo to one step: the new record is the only one left.
    g_undo_list.FreeAll();
    ZVUndoRecord *t_record;
    if (ZVUndoRecordCreate(kZVUndoKindImagePaint, 0, 0, t_record))
    {
        m_recording_undo = true;
        g_undo_list.SaveUndo(m_image, t_record);
        m_recording_undo = false;
    }
    ZVImageBitmapDestroy(m_undo);
    // Cleared between destroying and copying, so the member does not keep naming a freed bitmap.
    // Undo tests it for null.
    m_undo = nullptr;
    ZVImageBitmapCopy(m_bitmap, m_undo);
}

void ZVMutableImageRep::DropStrokeStart()
{
    ZVImageBitmapDestroy(m_stroke_start);
    m_stroke_start = nullptr;
}

// ---- Mouse.

bool ZVMutableImageRep::MouseDown(uint32_t p_button)
{
    if (p_button == 3)
    {
        // The starting button is noted only while nothing is in progress. During a polygon, a
        // press of button 3 must leave the flag alone, since CollectPolygonPoint compares against
        // it.
        if ((m_state & kZVMutableRepInProgress) == 0)
            g_zv_paint_state.right_button = true;
    }
    else if (p_button != 1)
        return false;
    if ((m_state & kZVMutableRepInProgress) != 0)
    {
        // Only the polygon stays in progress between presses.
        if (m_action_tool == kZVPaintToolPolygon)
            CollectPolygonPoint(p_button);
        return true;
    }
    BeginToolAction();
    return true;
}

bool ZVMutableImageRep::CollectPolygonPoint(uint32_t p_button)
{
    ZVPaintState &s = g_zv_paint_state;
    // Three kinds of press are told apart: on the first vertex, with the other button, or a new
    // vertex. For a polygon begun with button 1, right_button is false; a press of button 3 makes
    // the comparison false == false and finishes it. Begun with button 3, a press of button 1
    // gives true == true and finishes it too.
    bool t_finish = false;
    if (s.point_count > 0 && s.points[0].x == m_current.x && s.points[0].y == m_current.y)
    {
        // The first vertex clicked again closes the outline.
        if (s.point_count < s.point_capacity)
            s.points[s.point_count++] = s.points[0];
        t_finish = true;
    }
    else if ((p_button == 1) == s.right_button)
        t_finish = true;
    else if (s.point_count + 1 < s.point_capacity)
    {
        // Ordinary vertices stop one short of the capacity, which leaves a slot for the closing
        // copy of the first. When the list is full, the press is ignored and the polygon stays
        // open.
        s.points[s.point_count++] = m_current;
        DropStrokeStart();
        // The edges drawn so far become the new background, so restoring it removes only the
        // rubber band from this vertex.
        ZVImageBitmapCopy(m_bitmap, m_stroke_start);
        m_anchor = m_current;
        // Back to one pixel at the new anchor, in image coordinates, as the next band has not been
        // drawn yet.
        g_zv_paint_state.shape_rect = ZVRectangle{ImagePoint(m_anchor).x, ImagePoint(m_anchor).y, 1, 1};
    }
    if (t_finish)
    {
        FinishAction();
        s.right_button = false;
    }
    return true;
}

void ZVMutableImageRep::BeginToolAction()
{
    g_engine.active_image.Set(m_image);
    m_anchor = m_current;
    uint32_t t_tool = CurrentTool();
    // Fixed for the whole action, so that moves and the finish use the tool it began with even if
    // the stack's tool changes meanwhile.
    m_action_tool = t_tool;
    ZVMutableImageRep *t_other = ZVImageGetMutableRep(g_zv_paint_state.selected_image.Get());
    // Starting to select in one image ends the selection held by another, so the two do not stand
    // side by side.
    if (t_tool == kZVPaintToolSelect && t_other != nullptr && t_other != this)
        t_other->EndSelection();
    m_state |= kZVMutableRepChanged;
    // Must come before the switch, whose cases already draw into the bitmap.
    RecordUndo();
    ZVRectangle t_changed{0, 0, 0, 0};
    ZVPaintState &s = g_zv_paint_state;
    switch (t_tool)
    {
    case kZVPaintToolBrush:
    case kZVPaintToolEraser:
    case kZVPaintToolSpray:
        std::free(m_mask);
        // One zeroed byte per pixel, so a bitmap of 100 by 50 takes 5000. It lives until
        // FinishAction frees it.
        m_mask = static_cast<uint8_t *>(std::calloc(size_t(m_bitmap->width) * m_bitmap->height, 1));
        // For an empty bitmap calloc may return null without having failed. On a real failure the
        // in-progress state is not set, so later moves do not continue a stroke that has no mask.
        if (m_mask == nullptr && m_bitmap->width != 0 && m_bitmap->height != 0)
            return;
        m_state |= kZVMutableRepInProgress;
        t_changed = PaintBrushStroke(t_tool);
        break;
    case kZVPaintToolBucket:
        // The fill is complete within the press and sets no in-progress state here, so the release
        // has nothing to finish.
        if (ZVU_point_in_rect(m_image_rect, m_current.x, m_current.y))
            BucketFill();
        RedrawAll();
        break;
    case kZVPaintToolLine:
        BeginShape();
        t_changed = DrawLineShape(true);
        break;
    case kZVPaintToolPolygon:
    case kZVPaintToolCurve:
        if (t_tool == kZVPaintToolPolygon)
        {
            BeginShape();
            t_changed = DrawLineShape(true);
        }
        std::free(s.points);
        s.points = static_cast<ZVPoint *>(std::malloc(sizeof(ZVPoint) * kZVPaintMaxPoints));
        // A failed allocation gives capacity 0, which makes the later bounds tests refuse every
        // point.
        s.point_capacity = s.points != nullptr ? kZVPaintMaxPoints : 0;
        s.point_count = 0;
        // The press itself is the first point, in card coordinates. The curve relies on it when it
        // looks up the previous point.
        if (s.points != nullptr)
            s.points[s.point_count++] = m_current;
        m_state |= kZVMutableRepInProgress;
        break;
    case kZVPaintToolPencil:
        m_state |= kZVMutableRepInProgress;
        t_changed = DrawPencilSegment();
        break;
    case kZVPaintToolOval:
    case kZVPaintToolRectangle:
    case kZVPaintToolRoundRect:
        BeginShape();
        t_changed = DrawRectangleShape(t_tool);
        break;
    case kZVPaintToolRegularPolygon:
        BeginShape();
        t_changed = DrawRegularPolygon();
        break;
    case kZVPaintToolSelect:
        SelectMouseDown();
        break;
    default:
        break;
    }
    RedrawCard(t_changed);
}

bool ZVMutableImageRep::MouseMove(int32_t p_x, int32_t p_y)
{
    // Stored before any early return, because a press, a vertex or the finish may follow without
    // another move.
    m_current = ZVPoint{int16_t(p_x), int16_t(p_y)};
    if ((m_state & (kZVMutableRepInProgress | kZVMutableRepDragging)) != 0)
    {
        ContinueToolAction();
        return true;
    }
    if (!HasSelection())
        return false;
    // The selection stays only under the select tool. With another tool, the first move ends it
    // and returns false, so the image can still report that move.
    if (CurrentTool() == kZVPaintToolSelect)
        return true;
    EndSelection();
    return false;
}

void ZVMutableImageRep::ContinueToolAction()
{
    ZVRectangle t_changed{0, 0, 0, 0};
    ZVPaintState &s = g_zv_paint_state;
    switch (m_action_tool)
    {
    case kZVPaintToolBrush:
    case kZVPaintToolEraser:
    case kZVPaintToolSpray:
        t_changed = PaintBrushStroke(m_action_tool);
        // The anchor follows the pointer, so the next piece starts where this one ended. For lines
        // and shapes it stays where the press was.
        m_anchor = m_current;
        break;
    case kZVPaintToolCurve:
        // Once the list is full, further moves neither add points nor draw.
        if (s.points != nullptr && s.point_count + 1 < s.point_capacity)
        {
            ZVPoint t_previous = s.points[s.point_count - 1];
            s.points[s.point_count++] = m_current;
            // Half the line width plus one pixel: a line size of 5 gives 2 + 1 = 3. Passing it
            // negated to ZVU_reduce_rect widens the rectangle on each side, so the redraw covers
            // the stroke's thickness.
            int32_t t_grow = g_interface_settings.line_size / 2 + 1;
            t_changed = ZVU_reduce_rect(ZVU_rect_from_points(t_previous.x, t_previous.y, m_current.x, m_current.y),
                                        -t_grow);
            // Points are stored as card coordinates and converted only for drawing.
            StrokeCurveSegment(ImagePoint(t_previous), ImagePoint(m_current));
        }
        break;
    case kZVPaintToolLine:
        t_changed = DrawLineShape(true);
        break;
    case kZVPaintToolPolygon:
        t_changed = DrawLineShape(false);
        break;
    case kZVPaintToolPencil:
        t_changed = DrawPencilSegment();
        m_anchor = m_current;
        break;
    case kZVPaintToolOval:
    case kZVPaintToolRectangle:
    case kZVPaintToolRoundRect:
        t_changed = DrawRectangleShape(m_action_tool);
        break;
    case kZVPaintToolRegularPolygon:
        t_changed = DrawRegularPolygon();
        break;
    case kZVPaintToolSelect:
        t_changed = SelectMouseMove();
        break;
    default:
        break;
    }
    RedrawCard(t_changed);
}

bool ZVMutableImageRep::MouseUp(uint32_t)
{
    uint32_t t_tool = CurrentTool();
    if (t_tool == kZVPaintToolBrowse || t_tool == kZVPaintToolHelp || t_tool == kZVPaintToolImage ||
        t_tool == kZVPaintToolPointer)
        return false;
    // A polygon ends by a click on its first vertex, a click of the other button or a double click.
    if ((m_state & kZVMutableRepInProgress) != 0 && m_action_tool == kZVPaintToolPolygon)
        return true;
    if ((m_state & (kZVMutableRepInProgress | kZVMutableRepDragging)) != 0)
        FinishAction();
    // Reset only after FinishAction, which reads it to decide whether a line is drawn a last time.
    g_zv_paint_state.right_button = false;
    return true;
}

static bool PolygonDoubleClick(uint32_t p_state, uint32_t p_tool, uint32_t p_button)
{
    // Button 3 counts only for a polygon that was begun with it; button 1 counts for either.
    return (p_state & kZVMutableRepInProgress) != 0 && p_tool == kZVPaintToolPolygon &&
           (p_button == 1 || (p_button == 3 && g_zv_paint_state.right_button));
}

bool ZVMutableImageRep::DoubleDown(uint32_t p_button)
{
    // Only claims the double click; DoubleUp does the finishing.
    return PolygonDoubleClick(m_state, m_action_tool, p_button);
}

bool ZVMutableImageRep::DoubleUp(uint32_t p_button)
{
    if (!PolygonDoubleClick(m_state, m_action_tool, p_button))
        return false;
    FinishAction();
    g_zv_paint_state.right_button = false;
    return true;
}

void ZVMutableImageRep::FinishToolAction()
{
    // Does nothing when idle. It also ends an open polygon, which MouseUp would leave in progress.
    if ((m_state & (kZVMutableRepInProgress | kZVMutableRepDragging)) != 0)
        FinishAction();
}

void ZVMutableImageRep::FinishAction()
{
    // Only the in-progress bit goes here. The dragging bit must survive until the select case,
    // which uses it to tell a finished move from a newly marked area.
    m_state &= ~kZVMutableRepInProgress;
    ZVRectangle t_changed{0, 0, 0, 0};
    switch (m_action_tool)
    {
    case kZVPaintToolBrush:
    case kZVPaintToolEraser:
    case kZVPaintToolSpray:
        std::free(m_mask);
        m_mask = nullptr;
        break;
    case kZVPaintToolLine:
        if (!g_zv_paint_state.right_button)
            t_changed = DrawLineShape(true);
        DropStrokeStart();
        break;
    case kZVPaintToolOval:
    case kZVPaintToolRectangle:
    case kZVPaintToolRoundRect:
        t_changed = DrawRectangleShape(m_action_tool);
        DropStrokeStart();
        break;
    case kZVPaintToolRegularPolygon:
        t_changed = DrawRegularPolygon();
        DropStrokeStart();
        break;
    case kZVPaintToolPolygon:
        // The rubber band from the last vertex goes; the outline is drawn whole below.
        if (m_stroke_start != nullptr)
            RestoreFromStrokeStart(ZVRectangle{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)});
        DropStrokeStart();
        // Curve and polygon share this step, as both collect their points in the shared list.
        FinishCurve();
        break;
    case kZVPaintToolCurve:
        FinishCurve();
        break;
    case kZVPaintToolSelect:
        // After a move the floating pixels stay, so the selection can be dragged again. After
        // marking out an area, old floating pixels are dropped.
        if ((m_state & kZVMutableRepDragging) != 0)
            m_state &= ~kZVMutableRepDragging;
        else
        {
            ZVImageBitmapDestroy(m_floating);
            m_floating = nullptr;
            m_state &= ~kZVMutableRepFloating;
        }
        // A selection under 3 pixels either way is discarded: 2 by 40 goes, 3 by 3 stays.
        if (HasSelection() && (m_selection.width < 3 || m_selection.height < 3))
            EndSelection();
        break;
    default:
        break;
    }
    RedrawCard(t_changed);
}

// ---- Undo.

void ZVMutableImageRep::Undo()
{
    // Refused during an action, whose stroke start and mask belong to the current bitmap.
    if ((m_state & kZVMutableRepInProgress) != 0 || m_undo == nullptr)
        return;
    // The undo copy is always the size of the bitmap it was taken from.
    ZVImageBitmap *t_bitmap = m_bitmap;
    // The two bitmaps trade places and neither is freed, so a second call brings the undone change
    // back.
    m_bitmap = m_undo;
    m_undo = t_bitmap;
    m_state |= kZVMutableRepChanged;
    RedrawAll();
}

void ZVMutableImageRep::FreeUndo()
{
    ZVImageBitmapDestroy(m_undo);
    // With the copy gone, Undo does nothing until the next action records one.
    m_undo = nullptr;
}
