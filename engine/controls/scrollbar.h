// The scrollbar control (type 52): one class for three styles, a scrollbar (arrows, track, thumb), a scale
// (a slider with an optional value label) and a progress bar. It keeps a real-valued range and position,
// moves the thumb by keys, arrow clicks with auto-repeat, page clicks and dragging, and tells its script of
// every move with a message whose parameter is the new position in its number format.
//
// Fields and groups may embed scrollbars of this class to scroll their content. An embedded scrollbar
// sends no messages (object state 0x1) and has its embedding owner read it after each move.
//
// Its stack-file record is tag 15, the object part, the values scaled to 16 bits when flag 0x4000 is set
// (with the range labels and the number format when 0x10000 is set too), and the custom property sets.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"
#include "foundation/string.h"

// Flags of the object flag word that belong to scrollbars. The low three bits hold the orientation.
constexpr uint32_t kZVScrollbarFlagOrientationMask = 0x7;
constexpr uint32_t kZVScrollbarFlagValues = 0x4000;
constexpr uint32_t kZVScrollbarFlagScale = 0x8000;
constexpr uint32_t kZVScrollbarFlagCustomRange = 0x10000;
constexpr uint32_t kZVScrollbarFlagShowValue = 0x20000;
constexpr uint32_t kZVScrollbarFlagProgress = 0x40000;

// The state bit of a thumb being dragged.
constexpr uint32_t kZVScrollbarStateDragging = 0x2000;

// Execution error of a range value that is not a number.
constexpr uint32_t kZVExecErrorScrollbarBadRangeValue = 354;

// `Interface.ScrollbarStyle` and `Interface.ScrollbarOrientation`.
enum ZVScrollbarStyle : uint32_t
{
    kZVScrollbarStyleScrollbar = 0,
    kZVScrollbarStyleScale = 1,
    kZVScrollbarStyleProgress = 2,
};

enum ZVScrollbarOrientation : uint32_t
{
    kZVScrollbarOrientationVertical = 0,
    kZVScrollbarOrientationHorizontal = 1,
};

// The part of a scrollbar being tracked. One scrollbar is tracked at a time, engine-wide.
enum ZVScrollbarPart : uint32_t
{
    kZVScrollbarPartNone = 0,
    kZVScrollbarPartToBeginning = 1,
    kZVScrollbarPartToEnd = 2,
    kZVScrollbarPartLineDecrease = 3,
    kZVScrollbarPartLineIncrease = 4,
    kZVScrollbarPartPageDecrease = 5,
    kZVScrollbarPartPageIncrease = 6,
    kZVScrollbarPartThumb = 7,
};

// The default range and sizes of a new scrollbar.
constexpr double kZVScrollbarDefaultEnd = 65535.0;
constexpr double kZVScrollbarDefaultThumbSize = 8192.0;
constexpr double kZVScrollbarDefaultLineIncrement = 512.0;
constexpr double kZVScrollbarDefaultPageIncrement = 8192.0;

// The scrollbar property table (parent: the control table) and its enumerations.
extern const ZVPropertyTable kZVScrollbarPropertyTable;
extern const ZVExecEnumTypeInfo kZVInterfaceScrollbarStyleTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceScrollbarOrientationTypeInfo;

class ZVScrollbar : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeScrollbar, "scrollbar", &kZVScrollbarPropertyTable, &ZVObjectVisitor::OnScrollbar)

  public:
    // Range 0 to 65535, thumb 8192, line 512, page 8192; 20 by 20 with traversalOn.
    ZVScrollbar();
    // Every field but the hover part and the embedding.
    ZVScrollbar(const ZVScrollbar &p_source);
    ~ZVScrollbar() override;

    // ---- Records (scrollbar_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;

    // ---- Life, keys and the mouse (scrollbar.cpp).

    // The first open of a plain scrollbar gives it border width 2 and turns a thickness of 16 into 20.
    void Open() override;
    // Home, End, the arrows and the page keys move the thumb and report the move, then "mouseUp" 1.
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    void MouseRelease(uint32_t p_button) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    // "internal" and "internal2" run one step of the auto-repeat; the rest go to the control.
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;
    // Stores the rectangle and lays the scrollbar out again.
    void SetRect(const ZVRectangle &p_rect) override;
    // Drawing is the graphics layer's; nothing is drawn until it exists.
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;

    // ---- The model.

    // Clamps the value into the range (less the thumb), stores it and, when it changed (or a line part is
    // tracked) and the scrollbar is open and shown, redraws and sends p_message with the formatted position;
    // a message other than "scrollbarDrag" that nobody handles is followed by "scrollbarDrag".
    void ApplyPosition(double p_value, ZVNameRef p_message);
    // Disabled, or (outside the Motif look) a plain scrollbar whose thumb covers the whole range.
    bool IsInactive() const;
    ZVScrollbarStyle GetStyle() const;
    bool IsHorizontal() const
    {
        return (m_flags & kZVScrollbarFlagOrientationMask) == kZVScrollbarOrientationHorizontal;
    }
    // The orientation from the rectangle and the value-label extent; called after every change of either.
    void Layout();
    // The rectangle, less the value label when one is shown.
    ZVRectangle GetTrackRect() const;
    // The thumb's rectangle for a position; width or height 0 when the scrollbar shows no thumb.
    ZVRectangle GetThumbRect(double p_position) const;
    uint16_t GetLabelExtent() const { return m_label_extent; }
    // The position in the number format.
    bool FormatPosition(double p_position, ZVStringRef &r_text) const;

    double GetPosition() const { return m_position; }
    double GetThumbSize() const { return m_thumb_size; }
    double GetLineIncrement() const { return m_line_increment; }
    double GetPageIncrement() const { return m_page_increment; }
    double GetStartValue() const { return m_start_value; }
    double GetEndValue() const { return m_end_value; }
    ZVStringRef GetStartLabel() const { return m_start_label; }
    ZVStringRef GetEndLabel() const { return m_end_label; }
    uint16_t GetNumberFormatWidth() const { return m_format_width; }
    uint16_t GetNumberFormatTrailing() const { return m_format_trailing; }
    uint16_t GetNumberFormatForced() const { return m_format_forced; }

    // Field stores for the property bodies (no messages, no redraw).
    void StoreThumbSize(double p_size) { m_thumb_size = p_size; }
    void StoreLineIncrement(double p_value) { m_line_increment = p_value; }
    void StorePageIncrement(double p_value) { m_page_increment = p_value; }
    void StoreNumberFormat(uint16_t p_width, uint16_t p_trailing, uint16_t p_forced);
    // A start or end value with its label (null: none); the other end keeps its own.
    void StoreRangeEnd(bool p_end, double p_value, ZVStringRef p_label);
    // Range 0 to 65535 without labels, flag 0x10000 off.
    void ResetRange();

    // ---- For embedding owners (fields and groups).

    double GetThumbPos() const { return m_position; }
    // Position, thumb, line increment and end; the page increment becomes the thumb and the start 0.
    void SetValues(double p_position, double p_thumb_size, double p_line_increment, double p_end);
    // Stores the position as it is (no clamp, no message) and redraws when it changed: an embedded
    // scrollbar through its owner.
    void SetThumbPos(double p_position);
    // A new border width that keeps the track where it is.
    void SetBorderWidth(uint8_t p_width);
    void MarkEmbedded() { m_embedded = true; }
    bool IsEmbedded() const { return m_embedded; }
    // The field or group that scrolls with the scrollbar (null: none).
    void SetEmbeddingOwner(ZVControl *p_owner);
    ZVControl *GetEmbeddingOwner() const;
    uint8_t GetHoverPart() const { return m_hover_part; }

  private:
    // One step of the tracked part, p_first for the step of the press itself.
    void RepeatStep(bool p_first);
    // The part under the last mouse location, and the position under it in the bar's units.
    ZVScrollbarPart HitPart(double &r_mouse_position);
    void DragTo(int32_t p_x, int32_t p_y);
    // The press of a button with the browse tool (the parts, the drag).
    bool BrowseMouseDown(uint32_t p_button);
    // The release: ends a drag or the tracking, then "mouseUp" or "mouseRelease" with the button.
    bool BrowseMouseUp(uint32_t p_button);
    // Whether presses are taken as made with the browse tool.
    uint32_t EffectiveTool();
    // The effective thumb: 0 for a scale or progress bar.
    double EffectiveThumb() const;

    double m_position = 0.0;
    double m_thumb_size = kZVScrollbarDefaultThumbSize;
    double m_line_increment = kZVScrollbarDefaultLineIncrement;
    double m_page_increment = kZVScrollbarDefaultPageIncrement;
    uint16_t m_label_extent = 0;
    uint16_t m_format_width = 0;
    uint16_t m_format_trailing = 0;
    uint16_t m_format_forced = 0;
    ZVStringRef m_start_label = nullptr;
    ZVStringRef m_end_label = nullptr;
    double m_start_value = 0.0;
    double m_end_value = kZVScrollbarDefaultEnd;
    uint8_t m_hover_part = 0;
    bool m_embedded = false;
    ZVObjectHandle m_embedding_owner;
};

// ---- Free forms.

// The scrollbar behind an object pointer; null for anything else.
ZVScrollbar *ZVScrollbarCast(ZVObject *p_object);
void ZVScrollbarSetPosition(ZVScrollbar *p_scrollbar, double p_value, ZVNameRef p_message);
bool ZVScrollbarIsInactive(const ZVScrollbar *p_scrollbar);
ZVRectangle ZVScrollbarThumbRect(const ZVScrollbar *p_scrollbar, double p_position);
// The part being tracked now (engine-wide).
ZVScrollbarPart ZVScrollbarGetTrackedPart();
