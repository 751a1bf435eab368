// The EPS control (type 56): an Encapsulated PostScript document kept with its prolog, bounding box,
// scales, page offsets and an optional preview image. Stacks load, save and copy it and lay it out; the
// PostScript is never rendered, and on screen the control is a placeholder.
//
// Its stack-file record is tag 19, the object part, the PostScript (u32 size and bytes), the prolog, the
// scales, angle and bounding box, the preview's image record when flag 0x4000 is set, the pages (files
// after 1300) and the custom property sets.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/objects/object_kind.h"
#include "foundation/stream.h"

// Flags of the object flag word.
constexpr uint32_t kZVEPSFlagPreview = 0x4000;
constexpr uint32_t kZVEPSFlagNew = 0x8000;
constexpr uint32_t kZVEPSFlagSeparateScales = 0x10000;

// The bounding box of a document that names none, in points.
constexpr int16_t kZVEPSDefaultBoxWidth = 612;
constexpr int16_t kZVEPSDefaultBoxHeight = 792;

// The control's properties and none of its own.
extern const ZVPropertyTable kZVEPSPropertyTable;

class ZVEPS : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeEPS, "EPS", &kZVEPSPropertyTable, &ZVObjectVisitor::OnEPS)

  public:
    // Scales 0.5, the default box, page 1 of none; sized from the box and the screen's points per pixel.
    ZVEPS();
    // Duplicates the text, prolog, pages and preview.
    ZVEPS(const ZVEPS &p_source);
    ~ZVEPS() override;

    // ---- Records (eps_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    // Set by Load when the record holds a preview and this build has no image class to read it: the
    // record's length is then unknown, and the reader keeps it as bytes instead.
    bool HasUnreadablePreview() const { return m_unreadable_preview; }

    // ---- Mouse and geometry.

    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    // A change of size fits the scales to the new rectangle.
    void SetRect(const ZVRectangle &p_rect) override;
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;

    // ---- The document.

    // The whole stream becomes the PostScript; the control takes the file's last name component as its
    // name, parses the text and sizes itself from the box. False when the stream cannot be read.
    bool ImportPostScript(ZVStringRef p_file_name, ZVStreamRef p_stream);
    // Reads the box and pages from the text, after cutting a DOS EPS binary down to its PostScript and
    // dropping an embedded preview.
    void Parse();
    // The scales that make the box fill the rectangle (less the border).
    void FitScale();
    // The control's size from the box and the scales.
    void SizeToBox();

    const uint8_t *GetPostScript() const { return m_postscript; }
    uint32_t GetPostScriptSize() const { return m_postscript_size; }
    // Takes a copy of the bytes (null and 0 for none).
    bool SetPostScript(const void *p_bytes, uint32_t p_size);
    const char *GetProlog() const { return m_prolog; }
    double GetXScale() const { return m_x_scale; }
    double GetYScale() const { return m_y_scale; }
    void SetScales(double p_x, double p_y);
    int16_t GetAngle() const { return m_angle; }
    int16_t GetBoxX() const { return m_box_x; }
    int16_t GetBoxY() const { return m_box_y; }
    uint16_t GetBoxWidth() const { return m_box_width; }
    uint16_t GetBoxHeight() const { return m_box_height; }
    uint16_t GetCurrentPage() const { return m_current_page; }
    uint16_t GetPageCount() const { return m_page_count; }
    const uint32_t *GetPageOffsets() const { return m_page_offsets; }
    ZVControl *GetPreview() const { return m_preview; }

  private:
    void FreeDocument();

    uint32_t m_postscript_size = 0;
    // size + 1 bytes, the last 0, so that the text can be scanned as a C string.
    uint8_t *m_postscript = nullptr;
    char *m_prolog = nullptr;
    uint32_t m_prolog_length = 0;
    double m_x_scale = 0.5;
    double m_y_scale = 0.5;
    int16_t m_angle = 0;
    int16_t m_box_x = 0;
    int16_t m_box_y = 0;
    uint16_t m_box_width = kZVEPSDefaultBoxWidth;
    uint16_t m_box_height = kZVEPSDefaultBoxHeight;
    uint16_t m_current_page = 1;
    uint16_t m_page_count = 0;
    uint32_t *m_page_offsets = nullptr;
    ZVControl *m_preview = nullptr;
    bool m_unreadable_preview = false;
};

// The EPS control behind an object pointer; null for anything else.
ZVEPS *ZVEPSCast(ZVObject *p_object);
// The screen's points per pixel (x, y) that EPS controls size themselves by.
void ZVEPSGetPointsPerPixel(double &r_x, double &r_y);
