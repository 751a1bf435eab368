// The PDF printing module: a device that writes what the engine sends through cairo's PDF surface. Text
// goes in as text (glyphs of embedded fonts with the characters they stand for, so a reader can search and
// copy it), paths as paths, images as images. The document is written to a temporary file beside the
// destination and renamed over it only when it is complete: a job that fails or is cancelled leaves no
// partial file under the destination's name.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/exec/custom_printing_device.h"
#include "printing/pdf_module/pdf_text_layout.h"

namespace
{

// ZVPdfTransform and cairo name their coefficients alike, but cairo_matrix_init takes them column
// by column (xx, yx, xy, yy), so the second argument is yx and not xy. Swapping the two would
// mirror the rotation of whatever is drawn.
cairo_matrix_t Matrix(const ZVPdfTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
    return m;
}

// Quotes a value of cairo's tag attributes.
std::string Quoted(const char *p_text)
{
    std::string t_out = "'";
    for (const char *c = p_text; *c != '\0'; c++)
    {
        if (*c == '\'' || *c == '\\')
            t_out += '\\';
        t_out += *c;
    }
    return t_out + "'";
}

// Holds one document at a time, with m_surface, m_cr and m_fd as its state. Calls go
// BeginDocument, then BeginPage, drawing and EndPage for each page, then EndDocument or
// CancelDocument. The drawing methods share one shape: check Usable, save cairo's state, clip,
// draw, restore, and answer with Healthy. The first error stays in m_error and makes the later
// calls return false.
class PdfDevice final : public ZVCustomPrintingDevice
{
  public:
    // A document still open is abandoned first, which also removes its temporary file. The object
    // deletes itself, so it has to come from new, as ZVCustomPrinterCreate makes it, and must not
    // be touched afterwards.
    void Destroy() override
    {
        if (m_surface != nullptr)
            CancelDocument();
        delete this;
    }

    bool CanFillGradient(uint32_t p_kind) override
    {
        return p_kind == kZVPdfGradientLinear || p_kind == kZVPdfGradientRadial;
    }

    // Every mode has a form on the page: the blend modes of PDF are native, the operators that PDF lacks
    // are rasterised by cairo against what is under them.
    bool CanBeginGroup(uint32_t p_blend_mode, double) override { return p_blend_mode < 28; }

    bool HasError() override { return !m_error.empty(); }
    // The pointer refers to m_error's own storage. Fail fills that string once and then leaves it
    // alone, so the text stays valid until Destroy.
    const char *GetErrorText() override { return m_error.empty() ? nullptr : m_error.c_str(); }

    bool BeginDocument(const ZVPdfDocument &p_document) override
    {
        if (HasError())
            return false;
        if (p_document.output_path == nullptr || *p_document.output_path == '\0')
            return Fail("no file to print to");
        m_path = p_document.output_path;
        // mkstemp replaces the six X characters in place, which is why it gets the string's
        // writable buffer. The name extends the destination's own path, so both files lie in one
        // directory and EndDocument's rename does not have to cross file systems.
        m_temporary = m_path + ".partXXXXXX";
        m_fd = mkstemp(m_temporary.data());
        if (m_fd < 0)
            return Fail(std::string("cannot write ") + m_path + ": " + strerror(errno));
        // cairo hands its output to Write, with this object as the closure. The size given here is
        // provisional: BeginPage sets the real one before a page is drawn.
        m_surface = cairo_pdf_surface_create_for_stream(Write, this, 612, 792);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        {
            // CancelDocument goes before Fail in the error paths here, so the descriptor and the
            // temporary file are gone by the time the caller sees false. It copes with m_cr still
            // being null.
            CancelDocument();
            return Fail("cannot make a PDF document");
        }
        // Set before the options are read, so a "creator" option replaces this value, and a
        // "title" option likewise replaces the document's title. Where a key is given twice, the
        // later value wins.
        cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "QuorVane");
        if (p_document.title != nullptr && *p_document.title != '\0')
            cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, p_document.title);
        for (uint32_t i = 0; i < p_document.option_count; i++)
        {
            // Options the document's information holds; any other is kept by no reader, so it is refused.
            static const struct
            {
                const char *key;
                cairo_pdf_metadata_t field;
            } kFields[] = {{"author", CAIRO_PDF_METADATA_AUTHOR},   {"subject", CAIRO_PDF_METADATA_SUBJECT},
                           {"keywords", CAIRO_PDF_METADATA_KEYWORDS}, {"creator", CAIRO_PDF_METADATA_CREATOR},
                           {"title", CAIRO_PDF_METADATA_TITLE}};
            bool t_known = false;
            for (const auto &t_field : kFields)
                if (strcasecmp(p_document.option_keys[i], t_field.key) == 0)
                {
                    cairo_pdf_surface_set_metadata(m_surface, t_field.field, p_document.option_values[i]);
                    t_known = true;
                }
            if (!t_known)
            {
                CancelDocument();
                return Fail(std::string("unknown PDF option \"") + p_document.option_keys[i] + "\"");
            }
        }
        m_cr = cairo_create(m_surface);
        m_pages = 0;
        m_outline.clear();
        return true;
    }

    void CancelDocument() override
    {
        // The context goes before the surface it draws on. Each handle is tested and then reset,
        // so this works on a half-built document and does no harm when called again.
        if (m_cr != nullptr)
            cairo_destroy(m_cr);
        m_cr = nullptr;
        if (m_surface != nullptr)
        {
            // Whatever cairo still writes goes nowhere.
            m_discard = true;
            cairo_surface_finish(m_surface);
            cairo_surface_destroy(m_surface);
            m_surface = nullptr;
        }
        // An open descriptor also means that the temporary file exists and belongs to this device.
        // EndDocument sets m_fd to -1 before its rename, so a cancel after a finished job does not
        // unlink anything.
        if (m_fd >= 0)
        {
            close(m_fd);
            m_fd = -1;
            unlink(m_temporary.c_str());
        }
        m_discard = false;
    }

    bool EndDocument() override
    {
        if (m_surface == nullptr)
            return Fail("no document to end");
        // An earlier failure turns the end of the document into a cancel. The error text already
        // recorded stays, and the destination is left as it was.
        if (HasError())
        {
            CancelDocument();
            return false;
        }
        if (m_page_open)
            EndPage();
        cairo_destroy(m_cr);
        m_cr = nullptr;
        // Finishing makes cairo write what it still holds, so write errors can first appear here.
        // The status has to be read between the finish and the destroy, while the surface still
        // exists.
        cairo_surface_finish(m_surface);
        cairo_status_t t_status = cairo_surface_status(m_surface);
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        if (m_write_errno != 0 || t_status != CAIRO_STATUS_SUCCESS)
        {
            int t_errno = m_write_errno;
            CancelDocument();
            return Fail(std::string("cannot write ") + m_path + ": " +
                        (t_errno != 0 ? strerror(t_errno) : cairo_status_to_string(t_status)));
        }
        // The data is forced to disk before the rename. Otherwise a system crash soon after could
        // leave the destination's name on a file whose contents had not been stored.
        if (fsync(m_fd) != 0 || close(m_fd) != 0)
        {
            int t_errno = errno;
            m_fd = -1;
            unlink(m_temporary.c_str());
            return Fail(std::string("cannot write ") + m_path + ": " + strerror(t_errno));
        }
        m_fd = -1;
        if (rename(m_temporary.c_str(), m_path.c_str()) != 0)
        {
            // errno is saved before unlink, which may overwrite it, so the message gives the
            // reason the rename failed.
            int t_errno = errno;
            unlink(m_temporary.c_str());
            return Fail(std::string("cannot write ") + m_path + ": " + strerror(t_errno));
        }
        return true;
    }

    bool BeginPage(const ZVPdfPage &p_page) override
    {
        if (!Usable())
            return false;
        // cairo applies a size to the current page only if nothing has been drawn on it yet, so
        // this precedes all drawing. Width and height are in points, 72 to the inch.
        cairo_pdf_surface_set_size(m_surface, p_page.width, p_page.height);
        m_page_open = true;
        // Counts from 1 for the first page, which is how cairo numbers pages in the outline links
        // that AddBookmark builds.
        m_pages++;
        return true;
    }

    bool EndPage() override
    {
        if (!Usable())
            return false;
        cairo_show_page(m_cr);
        m_page_open = false;
        return Healthy();
    }

    bool BeginGroup(const ZVPdfGroup &p_group) override
    {
        if (!Usable())
            return false;
        // This save is undone by the restore at the end of EndGroup, so the two methods must be
        // called in pairs. The clip is set before the group is pushed so that it still holds when
        // the group is painted back. Operators such as CLEAR or IN change pixels outside the
        // group's own shapes too, and the clip bounds them.
        cairo_save(m_cr);
        Clip(p_group.clip);
        cairo_push_group(m_cr);
        m_groups.push_back(Group{p_group.opacity, p_group.blend_mode});
        return Healthy();
    }

    bool EndGroup() override
    {
        if (!Usable() || m_groups.empty())
            return false;
        // Indexed by the group's blend_mode. The size matches the limit in CanBeginGroup, and the
        // two must change together. A mode outside the table is composited with entry 1, plain
        // OVER.
        static const cairo_operator_t kOperators[28] = {
            CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_OVER,           CAIRO_OPERATOR_OVER,
            CAIRO_OPERATOR_IN,          CAIRO_OPERATOR_OUT,            CAIRO_OPERATOR_ATOP,
            CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,        CAIRO_OPERATOR_DEST_OUT,
            CAIRO_OPERATOR_DEST_ATOP,   CAIRO_OPERATOR_XOR,            CAIRO_OPERATOR_ADD,
            CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
            CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
            CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_SOFT_LIGHT,
            CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
            CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
            CAIRO_OPERATOR_HSL_LUMINOSITY,
        };
        // Popping brings back the graphics state from before the push, so the operator must be set
        // after it. Set earlier, it would be lost, and the group would be painted with the old
        // operator.
        cairo_pop_group_to_source(m_cr);
        cairo_set_operator(m_cr, kOperators[m_groups.back().blend_mode < 28 ? m_groups.back().blend_mode : 1]);
        cairo_paint_with_alpha(m_cr, m_groups.back().opacity);
        m_groups.pop_back();
        cairo_restore(m_cr);
        return Healthy();
    }

    bool FillPath(const ZVPdfPath &p_path, bool p_even_odd, const ZVPdfPaint &p_paint, const ZVPdfTransform &p_transform,
                  const ZVPdfRect &p_clip) override
    {
        if (!Usable())
            return false;
        cairo_save(m_cr);
        Clip(p_clip);
        cairo_matrix_t m = Matrix(p_transform);
        // The path and the paint are both given in the shape's coordinates, so the matrix is set
        // before AddPath and SetPaint. Clip runs before it because the clip rectangle is in page
        // coordinates.
        cairo_set_matrix(m_cr, &m);
        AddPath(p_path);
        cairo_set_fill_rule(m_cr, p_even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        bool t_ok = SetPaint(p_paint);
        if (t_ok)
            cairo_fill(m_cr);
        cairo_restore(m_cr);
        return t_ok && Healthy();
    }

    bool StrokePath(const ZVPdfPath &p_path, const ZVPdfStroke &p_stroke, const ZVPdfPaint &p_paint,
                    const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        if (!Usable())
            return false;
        cairo_save(m_cr);
        Clip(p_clip);
        cairo_matrix_t m = Matrix(p_transform);
        cairo_set_matrix(m_cr, &m);
        AddPath(p_path);
        // cairo reads the width and the dashes in the coordinates current when it strokes, so the
        // transform scales them with the shape: a width of 2 under a doubling transform comes out
        // 4 points wide.
        cairo_set_line_width(m_cr, p_stroke.width);
        static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_MITER};
        // The numbers index the tables above. A cap of 3 or more falls back to butt and a join of
        // 3 or more to bevel, so an unknown value cannot read past the arrays.
        cairo_set_line_cap(m_cr, kCaps[p_stroke.cap < 3 ? p_stroke.cap : 0]);
        cairo_set_line_join(m_cr, kJoins[p_stroke.join < 3 ? p_stroke.join : 0]);
        cairo_set_miter_limit(m_cr, p_stroke.miter_limit);
        // Without dashes the line stays solid: the pattern is part of the state saved above, so
        // one stroke's dashes do not reach the next.
        if (p_stroke.dash_count > 0)
            cairo_set_dash(m_cr, p_stroke.dashes, int(p_stroke.dash_count), p_stroke.dash_offset);
        bool t_ok = SetPaint(p_paint);
        if (t_ok)
            cairo_stroke(m_cr);
        cairo_restore(m_cr);
        return t_ok && Healthy();
    }

    bool DrawImage(const ZVPdfImage &p_image, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        if (!Usable())
            return false;
        cairo_surface_t *t_surface = CopyImage(p_image);
        if (t_surface == nullptr)
            return Fail("cannot copy an image");
        cairo_save(m_cr);
        Clip(p_clip);
        cairo_matrix_t m = Matrix(p_transform);
        // Clip has just left the identity matrix, so multiplying the transform in gives the same
        // result as setting it.
        cairo_transform(m_cr, &m);
        cairo_set_source_surface(m_cr, t_surface, 0, 0);
        // The filter belongs to the source pattern that cairo_set_source_surface has just created,
        // so it must be chosen after that call and affects this image alone.
        if (p_image.sharp)
            cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
        // The image is filled through a rectangle of its own size, one unit to a pixel, and the
        // transform brings that to the wanted place and size.
        cairo_rectangle(m_cr, 0, 0, p_image.width, p_image.height);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        // Drops this method's reference only. cairo holds its own for as long as the page needs
        // the pixels.
        cairo_surface_destroy(t_surface);
        return Healthy();
    }

    bool DrawText(const char *p_text, uint32_t p_length, const ZVPdfFont &p_font, bool p_right_to_left,
                  const ZVPdfPaint &p_paint, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        if (!Usable())
            return false;
        // The layout splits the text into runs of one face each, with glyph positions already
        // measured along the whole line. Runs can therefore be drawn one by one from the same
        // origin, with no pen to carry over.
        std::vector<ZVPdfTextRun> t_runs;
        if (!ZVPdfLayoutText(p_text, p_length, p_font, p_right_to_left, t_runs))
            return Fail(std::string("no font for the text in \"") + p_font.family + "\"");
        cairo_save(m_cr);
        Clip(p_clip);
        cairo_matrix_t m = Matrix(p_transform);
        cairo_transform(m_cr, &m);
        bool t_ok = SetPaint(p_paint);
        // The same fallback as in ZVPdfLayoutText, which spaced the glyphs for this size. If the
        // two differed, the glyphs would be drawn larger or smaller than their spacing.
        double t_size = p_font.size > 0 ? p_font.size : 12;
        for (const ZVPdfTextRun &t_run : t_runs)
        {
            if (!t_ok || t_run.glyphs.empty())
                continue;
            // The cairo face borrows the FreeType face and does not own it. That face has to
            // outlive the PDF surface, and the layout's process-wide table keeps it open. The
            // destroy below releases just the cairo wrapper.
            cairo_font_face_t *t_face = cairo_ft_font_face_create_for_ft_face(t_run.face, 0);
            cairo_set_font_face(m_cr, t_face);
            cairo_set_font_size(m_cr, t_size);
            std::vector<cairo_glyph_t> t_glyphs;
            for (const ZVPdfGlyph &g : t_run.glyphs)
                t_glyphs.push_back(cairo_glyph_t{g.id, g.x, g.y});
            std::vector<cairo_text_cluster_t> t_clusters;
            MakeClusters(t_run, t_clusters);
            // The clusters tie the drawn glyphs to the UTF-8 bytes they stand for. Together they
            // must account for exactly the bytes and glyphs passed, or cairo puts the context into
            // an error state.
            cairo_show_text_glyphs(m_cr, t_run.text.data(), int(t_run.text.size()), t_glyphs.data(),
                                   int(t_glyphs.size()), t_clusters.data(), int(t_clusters.size()),
                                   t_run.right_to_left ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
            cairo_font_face_destroy(t_face);
        }
        cairo_restore(m_cr);
        return t_ok && Healthy();
    }

    bool AddAnchor(double p_x, double p_y, const char *p_name) override
    {
        if (!Usable())
            return false;
        std::string t_attributes = "name=" + Quoted(p_name) + " x=" + std::to_string(p_x) + " y=" + std::to_string(p_y);
        // The tag encloses no drawing, so the explicit x and y are what place the destination.
        // They are page coordinates, since the drawing methods restore their transforms.
        cairo_tag_begin(m_cr, CAIRO_TAG_DEST, t_attributes.c_str());
        cairo_tag_end(m_cr, CAIRO_TAG_DEST);
        return Healthy();
    }

    bool AddLink(const ZVPdfRect &p_area, const char *p_target, uint32_t p_type) override
    {
        if (!Usable())
            return false;
        // cairo wants a corner and a size, not two corners: left 10, top 20, right 110, bottom 32
        // gives x 10, y 20, width 100 and height 12.
        std::string t_rect = "rect=[" + std::to_string(p_area.left) + " " + std::to_string(p_area.top) + " " +
                             std::to_string(p_area.right - p_area.left) + " " +
                             std::to_string(p_area.bottom - p_area.top) + "]";
        // Type 1 is a jump to a name set with AddAnchor; any other type is written as a URI.
        std::string t_attributes = (p_type == 1 ? "dest=" : "uri=") + Quoted(p_target) + " " + t_rect;
        cairo_tag_begin(m_cr, CAIRO_TAG_LINK, t_attributes.c_str());
        cairo_tag_end(m_cr, CAIRO_TAG_LINK);
        return Healthy();
    }

    bool AddBookmark(double p_x, double p_y, const char *p_title, uint32_t p_depth, bool p_closed) override
    {
        if (!Usable())
            return false;
        // An entry goes under the last entry one level up.
        if (m_outline.size() > p_depth)
            m_outline.resize(p_depth);
        // m_outline holds the current chain of entries, one per level, so after the cut its last
        // element is the parent. With ids 1 at depth 0 and 2 at depth 1, a second entry at depth 1
        // cuts the chain to [1] and goes under 1.
        int t_parent = m_outline.empty() ? CAIRO_PDF_OUTLINE_ROOT : m_outline.back();
        std::string t_link = "page=" + std::to_string(m_pages) + " pos=[" + std::to_string(p_x) + " " +
                             std::to_string(p_y) + "]";
        int t_id = cairo_pdf_surface_add_outline(m_surface, t_parent, p_title, t_link.c_str(),
                                                 p_closed ? cairo_pdf_outline_flags_t(0) : CAIRO_PDF_OUTLINE_FLAG_OPEN);
        // Fills skipped levels with the parent so that an entry's index still equals its depth.
        // After [1], an entry with id 2 at depth 3 makes [1, 1, 1, 2], and a later one at depth 2
        // again finds 1 as its parent.
        while (m_outline.size() < p_depth)
            m_outline.push_back(t_parent);
        m_outline.push_back(t_id);
        return Healthy();
    }

  private:
    static cairo_status_t Write(void *p_closure, const unsigned char *p_data, unsigned int p_length)
    {
        PdfDevice *t_self = static_cast<PdfDevice *>(p_closure);
        if (t_self->m_discard)
            return CAIRO_STATUS_SUCCESS;
        while (p_length > 0)
        {
            // write may take just part of the data, so the loop goes on from where it stopped and
            // retries when a signal interrupts it.
            ssize_t t_written = write(t_self->m_fd, p_data, p_length);
            if (t_written < 0 && errno == EINTR)
                continue;
            if (t_written <= 0)
            {
                // cairo learns only that writing failed, so the reason is kept here for the error
                // message. A write that takes nothing sets no errno and is reported as a full
                // disk.
                t_self->m_write_errno = t_written < 0 ? errno : ENOSPC;
                return CAIRO_STATUS_WRITE_ERROR;
            }
            p_data += t_written;
            p_length -= unsigned(t_written);
        }
        return CAIRO_STATUS_SUCCESS;
    }

    bool Fail(const std::string &p_why)
    {
        // Later failures are often consequences of the first, so the first text is kept. The
        // constant false lets callers write return Fail(...).
        if (m_error.empty())
            m_error = p_why;
        return false;
    }

    bool Usable()
    {
        if (HasError())
            return false;
        if (m_cr == nullptr)
            return Fail("no document is open");
        return true;
    }

    // A failed write shows first in the renderer's status.
    bool Healthy()
    {
        if (m_write_errno != 0)
            return Fail(std::string("cannot write ") + m_path + ": " + strerror(m_write_errno));
        cairo_status_t t_status = cairo_status(m_cr);
        if (t_status != CAIRO_STATUS_SUCCESS)
            return Fail(std::string("cannot write ") + m_path + ": " + cairo_status_to_string(t_status));
        return true;
    }

    void Clip(const ZVPdfRect &p_clip)
    {
        // Clip rectangles are in page coordinates, so the matrix is reset first and is left as the
        // identity for the caller to build on. The caller must have saved the state, since cairo
        // can only narrow a clip until a restore.
        cairo_identity_matrix(m_cr);
        double w = p_clip.right - p_clip.left, h = p_clip.bottom - p_clip.top;
        // An inverted rectangle gets a zero size, which clips everything away. cairo would accept
        // a negative width and draw inside the flipped rectangle.
        cairo_rectangle(m_cr, p_clip.left, p_clip.top, w > 0 ? w : 0, h > 0 ? h : 0);
        cairo_clip(m_cr);
    }

    void AddPath(const ZVPdfPath &p_path)
    {
        cairo_new_path(m_cr);
        const double *p = p_path.points;
        // The two arrays advance separately: each command takes as many coordinates from points as
        // it needs, and a close takes none. No count is passed, so the commands must end with
        // kZVPdfPathEnd.
        for (const uint32_t *c = p_path.commands; *c != kZVPdfPathEnd; c++)
            switch (*c)
            {
            case kZVPdfPathMove:
                cairo_move_to(m_cr, p[0], p[1]);
                p += 2;
                break;
            case kZVPdfPathLine:
                cairo_line_to(m_cr, p[0], p[1]);
                p += 2;
                break;
            case kZVPdfPathCubic:
                cairo_curve_to(m_cr, p[0], p[1], p[2], p[3], p[4], p[5]);
                p += 6;
                break;
            case kZVPdfPathQuadratic:
            {
                // cairo has only cubic curves, so the quadratic is raised to an exact cubic whose
                // controls lie two thirds of the way from each end to the single control. From
                // (0,0) with control (3,6) to (6,0), the controls become (2,4) and (4,4).
                double x0, y0;
                cairo_get_current_point(m_cr, &x0, &y0);
                cairo_curve_to(m_cr, x0 + 2.0 / 3 * (p[0] - x0), y0 + 2.0 / 3 * (p[1] - y0),
                               p[2] + 2.0 / 3 * (p[0] - p[2]), p[3] + 2.0 / 3 * (p[1] - p[3]), p[2], p[3]);
                p += 4;
                break;
            }
            case kZVPdfPathClose:
                cairo_close_path(m_cr);
                break;
            default:
                return;
            }
    }

    static cairo_surface_t *CopyImage(const ZVPdfImage &p_image)
    {
        // The page keeps its images until it is written: they are copied out of the engine's memory.
        cairo_format_t t_format = p_image.type == kZVPdfImageOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        cairo_surface_t *t_surface = cairo_image_surface_create(t_format, int(p_image.width), int(p_image.height));
        if (cairo_surface_status(t_surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(t_surface);
            return nullptr;
        }
        cairo_surface_flush(t_surface);
        unsigned char *t_pixels = cairo_image_surface_get_data(t_surface);
        int t_stride = cairo_image_surface_get_stride(t_surface);
        // Rows are copied one at a time because the source's stride and cairo's may differ. Both
        // formats use four bytes a pixel, and nothing is converted, so the pixels must already be
        // in cairo's layout, with colour premultiplied by alpha.
        for (uint32_t y = 0; y < p_image.height; y++)
            memcpy(t_pixels + size_t(y) * t_stride, static_cast<const unsigned char *>(p_image.pixels) + size_t(y) * p_image.stride,
                   size_t(p_image.width) * 4);
        cairo_surface_mark_dirty(t_surface);
        return t_surface;
    }

    bool SetPaint(const ZVPdfPaint &p_paint)
    {
        switch (p_paint.kind)
        {
        case kZVPdfPaintSolid:
            cairo_set_source_rgba(m_cr, p_paint.red, p_paint.green, p_paint.blue, p_paint.alpha);
            return true;
        case kZVPdfPaintGradient:
        {
            // The gradient is built in a unit space, a line from 0 to 1 along x or a circle of
            // radius 1 about the origin, and the pattern matrix alone places it.
            cairo_pattern_t *t_pattern = p_paint.gradient_kind == kZVPdfGradientRadial
                                             ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                                             : cairo_pattern_create_linear(0, 0, 1, 0);
            uint32_t t_repeat = p_paint.repeat > 0 ? p_paint.repeat : 1;
            for (uint32_t i = 0; i < p_paint.stop_count; i++)
            {
                const ZVPdfGradientStop &s = p_paint.stops[i];
                cairo_pattern_add_color_stop_rgba(t_pattern, s.offset, s.red, s.green, s.blue, s.alpha);
            }
            cairo_pattern_set_extend(t_pattern, p_paint.wrap ? CAIRO_EXTEND_REPEAT
                                                 : p_paint.mirror ? CAIRO_EXTEND_REFLECT
                                                                  : CAIRO_EXTEND_PAD);
            // The ramp's square in the shape's coordinates, repeated the given number of times across it.
            cairo_matrix_t t_ramp = Matrix(p_paint.transform);
            cairo_matrix_t t_repeat_scale;
            cairo_matrix_init_scale(&t_repeat_scale, 1.0 / t_repeat, 1.0 / t_repeat);
            // The scale applies first, then the transform. cairo wants the map from shape to
            // pattern, hence the inversion that follows. With a transform that scales by 100 and a
            // repeat of 4, one ramp covers 25 units, and x = 50 lands at 2 in the pattern. The
            // repeats beyond the first show only when the extend mode wraps or mirrors.
            cairo_matrix_multiply(&t_ramp, &t_repeat_scale, &t_ramp);
            if (cairo_matrix_invert(&t_ramp) != CAIRO_STATUS_SUCCESS)
            {
                cairo_pattern_destroy(t_pattern);
                return false;
            }
            cairo_pattern_set_matrix(t_pattern, &t_ramp);
            cairo_set_source(m_cr, t_pattern);
            cairo_pattern_destroy(t_pattern);
            return true;
        }
        default:
            return Fail("a paint the PDF printer does not draw");
        }
    }

    static void MakeClusters(const ZVPdfTextRun &p_run, std::vector<cairo_text_cluster_t> &r_clusters)
    {
        // Each cluster's bytes run to the next cluster start in text order (or the text's end).
        std::vector<uint32_t> t_starts;
        for (const ZVPdfGlyph &g : p_run.glyphs)
            t_starts.push_back(g.cluster);
        std::sort(t_starts.begin(), t_starts.end());
        t_starts.erase(std::unique(t_starts.begin(), t_starts.end()), t_starts.end());
        // upper_bound finds the first start greater than the given one, so a cluster's length is
        // the distance to it. For 5 bytes with starts 0 and 3, the lengths are 3 and 2.
        auto BytesOf = [&](uint32_t p_start) {
            auto t_next = std::upper_bound(t_starts.begin(), t_starts.end(), p_start);
            uint32_t t_end = t_next == t_starts.end() ? uint32_t(p_run.text.size()) : *t_next;
            return int(t_end - p_start);
        };
        size_t i = 0;
        while (i < p_run.glyphs.size())
        {
            uint32_t t_cluster = p_run.glyphs[i].cluster;
            int t_count = 0;
            // Neighbouring glyphs with the same cluster value form one entry, such as a letter and
            // a separately drawn accent. Left to right, glyph clusters 0, 0, 3 over 5 bytes give 3
            // bytes with 2 glyphs, then 2 bytes with 1.
            while (i < p_run.glyphs.size() && p_run.glyphs[i].cluster == t_cluster)
                i++, t_count++;
            r_clusters.push_back(cairo_text_cluster_t{BytesOf(t_cluster), t_count});
        }
        // Bytes before the first cluster (none from a shaper that starts at 0) join the first.
        if (!t_starts.empty() && t_starts.front() > 0 && !r_clusters.empty())
        {
            size_t t_first = p_run.right_to_left ? r_clusters.size() - 1 : 0;
            r_clusters[t_first].num_bytes += int(t_starts.front());
        }
    }

    std::string m_error;
    std::string m_path, m_temporary;
    int m_fd = -1;
    int m_write_errno = 0;
    // Set while CancelDocument runs, so that Write reports success without touching the file.
    bool m_discard = false;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
    bool m_page_open = false;
    int m_pages = 0;
    struct Group
    {
        double opacity;
        uint32_t blend_mode;
    };
    // The settings of the groups now open, innermost last. BeginGroup stores them because they are
    // applied only when the group is painted back.
    std::vector<Group> m_groups;
    std::vector<int> m_outline;
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that name in the loaded
// module. The caller gives the device back through Destroy.
extern "C" __attribute__((visibility("default"))) ZVCustomPrintingDevice *ZVCustomPrinterCreate()
{
    return new PdfDevice;
}
