/*
 * Prints cards as PDF through a module loaded at run time. ZVCustomPrinterCreateFor loads the
 * module, has it make a device and wraps that in a printer; a job wraps the same device in a
 * CustomPrinterDevice. A draw hands out a recording context, and when it ends the recorded marks
 * go through MarkConverter, which sends them to the device as text, paths, images or groups, or as
 * rasterised pictures. The loaded module and the text of the last failed begin or end are kept
 * file-wide, so they outlast the job that set them.
 */
#include "engine/exec/pdf_printer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/drawing/graphics_context.h"
#include "engine/exec/custom_printing_device.h"
#include "engine/exec/mark_recording_context.h"
#include "foundation/array.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "graphics/context.h"
#include "graphics/image.h"
#include "graphics/path.h"
#include "graphics/raster.h"
#include "foundation/data.h"

namespace
{

// ---- The module.

struct Module
{
    void *library = nullptr;
    // Non-null means the module is loaded; LoadModule sets it last, and the other functions test
    // nothing else.
    ZVCustomPrinterCreateFunction create = nullptr;
};

Module s_module;
// Empty stands for the program's own folder. It is read until the module has loaded, so a change
// after that has no effect.
std::string s_module_folder;

std::string ProgramFolder()
{
    char t_path[PATH_MAX];
    // readlink writes no closing zero, so the text below is built from the returned length.
    ssize_t t_length = readlink("/proc/self/exe", t_path, sizeof(t_path) - 1);
    if (t_length <= 0)
        return ".";
    std::string t_program(t_path, size_t(t_length));
    size_t t_slash = t_program.rfind('/');
    // A program at /opt/app/engine gives /opt/app. One in the root folder gives an empty text, and
    // the caller's "/sovpdfprinter.so" then still forms the right path.
    return t_slash == std::string::npos ? "." : t_program.substr(0, t_slash);
}

bool LoadModule(ZVCustomPrinterFailure &r_failure)
{
    if (s_module.create != nullptr)
        return true;
    std::string t_path = (s_module_folder.empty() ? ProgramFolder() : s_module_folder) + "/sovpdfprinter.so";
    // RTLD_NOW binds the module's functions up front, so one with an unresolved function fails
    // here and not at its first use. The slash in the path keeps dlopen from searching the
    // system's library folders.
    void *t_library = dlopen(t_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (t_library == nullptr)
    {
        r_failure = kZVCustomPrinterNoModule;
        return false;
    }
    void *t_entry = dlsym(t_library, "ZVCustomPrinterCreate");
    if (t_entry == nullptr)
    {
        // Nothing is stored in s_module yet, so the library can be closed again and a later call
        // starts afresh.
        dlclose(t_library);
        r_failure = kZVCustomPrinterNoEntryPoint;
        return false;
    }
    // The module stays loaded for the run: its fonts may still be held by pages being written.
    s_module.library = t_library;
    s_module.create = reinterpret_cast<ZVCustomPrinterCreateFunction>(t_entry);
    return true;
}

// ---- Mapping card marks onto the page.

struct PageMapping
{
    // On each axis, page = card * scale + offset. A source from 100 to 300 put onto 50 to 450
    // gives sx = 2 and ox = -150: card x 100 lands at 50 and 300 at 450.
    double sx = 1, sy = 1, ox = 0, oy = 0;
    ZVPdfRect bounds = {0, 0, 0, 0};
    // The top-left of the part of the card printed.
    int32_t origin_x = 0, origin_y = 0;

    // The numbers go row by row with the offset last: x' = m0 x + m1 y + m4 and y' = m2 x + m3 y +
    // m5. The image and gradient transforms below are laid out the same way.
    ZVPdfTransform Transform() const { return ZVPdfTransform{sx, 0, 0, sy, ox, oy}; }
    ZVPdfRect Clip(const ZVRectangle &p_clip) const
    {
        // Clips go to the device in page units, while path points stay in card units and travel
        // with Transform. With sx 2 and ox 5, a clip at x 10 that is 50 wide becomes 25 to 125 and
        // is then cut to the paper.
        ZVPdfRect t_rect = {p_clip.x * sx + ox, p_clip.y * sy + oy, (p_clip.x + p_clip.width) * sx + ox,
                            (p_clip.y + p_clip.height) * sy + oy};
        t_rect.left = std::max(t_rect.left, bounds.left);
        t_rect.top = std::max(t_rect.top, bounds.top);
        t_rect.right = std::min(t_rect.right, bounds.right);
        t_rect.bottom = std::min(t_rect.bottom, bounds.bottom);
        return t_rect;
    }
};

// A path in the device's form, built with the same geometry the screen uses.
struct DevicePath
{
    std::vector<uint32_t> commands;
    std::vector<double> points;

    // Borrows both vectors, so the result holds while this object lives and nothing is added to
    // it. No counts are passed along; the list has to finish with kZVPdfPathEnd, which
    // ShapeBuilder::Take appends.
    ZVPdfPath Get() const { return ZVPdfPath{commands.data(), points.data()}; }
};

bool CollectPath(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t p_count)
{
    DevicePath &t_path = *static_cast<DevicePath *>(p_context);
    // Indexed by the library's instruction number, so the order here must follow that numbering.
    static const uint32_t kCommands[] = {kZVPdfPathEnd, kZVPdfPathMove, kZVPdfPathLine, kZVPdfPathCubic,
                                         kZVPdfPathQuadratic, kZVPdfPathClose};
    // The library's end instruction is dropped because Take appends one itself, and a number
    // beyond the table is skipped so that nothing is read past it.
    if (p_instruction > kZVGPathInstructionCloseSubpath || p_instruction == kZVGPathInstructionEnd)
        return true;
    t_path.commands.push_back(kCommands[p_instruction]);
    for (uint32_t i = 0; i < p_count; i++)
    {
        t_path.points.push_back(p_points[i].x);
        t_path.points.push_back(p_points[i].y);
    }
    return true;
}

// A one-pixel scratch context whose path builder makes one shape; its path is read back. A context takes
// one path between its paintings, so each shape has its own.
class ShapeBuilder
{
  public:
    ShapeBuilder() { m_ok = ZVGContextCreate(1, 1, true, m_context); }
    ~ShapeBuilder()
    {
        if (m_ok)
            ZVGContextRelease(m_context);
    }
    bool IsReady() const { return m_ok; }
    ZVGContextRef Context() { return m_context; }
    void Begin() { ZVGContextBeginPath(m_context); }
    bool Take(DevicePath &r_path)
    {
        ZVGPathRef t_path = nullptr;
        ZVGContextCopyPath(m_context, t_path);
        if (t_path == nullptr)
            return false;
        bool t_ok = ZVGPathIterate(t_path, CollectPath, &r_path);
        ZVGPathRelease(t_path);
        // Added even when the shape is empty, so a list of one command means that there is nothing
        // to draw; Render tests for that.
        r_path.commands.push_back(kZVPdfPathEnd);
        return t_ok;
    }

  private:
    ZVGContextRef m_context = nullptr;
    bool m_ok = false;
};

// The blend mode of a group's ink, as the graphics library numbers its modes (the device's numbering).
uint32_t BlendModeOfInk(uint32_t p_ink, bool &r_known)
{
    r_known = true;
    return uint32_t(ZVInkToBlendMode(p_ink));
}

// Source-over: a group of full opacity in it is drawn inline.
bool IsSourceOver(uint32_t p_mode)
{
    return p_mode == 1 || p_mode == 2;
}

ZVPdfPaint SolidPaint(const ZVColor &p_color)
{
    // Engine channels run from 0 to 65535 and the device's from 0 to 1, so 13107 becomes 0.2. The
    // paint itself is opaque; the opacity of a group goes to BeginGroup instead.
    ZVPdfPaint t_paint = {};
    t_paint.kind = kZVPdfPaintSolid;
    t_paint.red = p_color.red / 65535.0;
    t_paint.green = p_color.green / 65535.0;
    t_paint.blue = p_color.blue / 65535.0;
    t_paint.alpha = 1;
    return t_paint;
}

// Converts each mark into device calls; what the device cannot draw is rasterised.
class MarkConverter
{
  public:
    MarkConverter(ZVCustomPrintingDevice *p_device, const PageMapping &p_mapping)
        : m_device(p_device), m_map(p_mapping)
    {
    }
    bool Failed() const { return m_failed; }
    // What the engine could not make ready for the device; null when the device itself failed.
    const char *GetReason() const { return m_why; }
    // Rasters made, for the checks of what went natively.
    uint32_t GetRasterCount() const { return m_rasters; }

    // Chooses between native drawing and a raster before the device is given any part of the mark.
    // Failure is sticky: after the first one, later marks return here undrawn, the remaining
    // children of a group among them.
    void Convert(const ZVPrintMark &p_mark)
    {
        if (m_failed || m_device->HasError())
        {
            m_failed = true;
            return;
        }
        if (!CanRender(p_mark))
        {
            Rasterise(p_mark);
            return;
        }
        Render(p_mark);
    }

  private:
    // A gradient passes when it has a device form and the device agrees to draw it. Patterns and
    // stipples do not pass, which sends the whole mark to Rasterise.
    bool FillIsNative(const ZVMarkFill *p_fill)
    {
        if (p_fill == nullptr)
            return true;
        if (p_fill->paint == kZVMarkPaintGradient)
            return GradientKind(p_fill->gradient.kind) != 0 &&
                   m_device->CanFillGradient(GradientKind(p_fill->gradient.kind));
        return p_fill->paint == kZVMarkPaintColor;
    }

    static uint32_t GradientKind(uint32_t p_kind)
    {
        // The engine's linear and radial ramps have native forms; the others are shaded by the library.
        if (p_kind == 3)
            return kZVPdfGradientLinear;
        if (p_kind == 4)
            return kZVPdfGradientRadial;
        // Zero means no native form. FillIsNative refuses such a gradient, so Paint does not meet
        // one.
        return 0;
    }

    bool CanRender(const ZVPrintMark &p_mark)
    {
        switch (p_mark.kind)
        {
        case kZVMarkText:
            // Image text has a box behind it whose size is the font's business.
            return !p_mark.image_text && FillIsNative(p_mark.fill.get());
        case kZVMarkImage:
            // RenderImage hands over neither ink nor opacity, so an image that needs either is
            // drawn by the library. A mask image still passes this test, as its format is known
            // only once its pixels are fetched; RenderImage diverts it then.
            return (p_mark.image.flags & kZVImageDescriptorHasCentre) == 0 && p_mark.ink == kZVInkSrcCopy &&
                   p_mark.opacity == 255;
        case kZVMarkGroup:
        {
            // Refusing a group turns it into one picture, children included, whereas in an
            // accepted group each child gets its own choice between native drawing and a raster.
            if (p_mark.has_effects)
                return false;
            bool t_known;
            uint32_t t_mode = BlendModeOfInk(p_mark.ink, t_known);
            if (!t_known)
                return false;
            if (IsSourceOver(t_mode) && p_mark.opacity == 255)
                return true;
            // Opacity 128 is asked about as 128 / 255, about 0.502. Render passes BeginGroup the
            // same mode and opacity, so the question matches the later call.
            return m_device->CanBeginGroup(t_mode, p_mark.opacity / 255.0);
        }
        default:
            return FillIsNative(p_mark.fill.get());
        }
    }

    // The returned paint points into r_stops, which must therefore come in empty and outlive the
    // device call that uses the paint.
    ZVPdfPaint Paint(const ZVMarkFill &p_fill, std::vector<ZVPdfGradientStop> &r_stops)
    {
        if (p_fill.paint != kZVMarkPaintGradient)
            return SolidPaint(p_fill.color);
        ZVPdfPaint t_paint = {};
        const ZVContextGradient &g = p_fill.gradient;
        t_paint.kind = kZVPdfPaintGradient;
        t_paint.gradient_kind = GradientKind(g.kind);
        t_paint.mirror = g.mirror;
        t_paint.wrap = g.wrap;
        t_paint.repeat = g.repeat;
        for (uint32_t i = 0; i < g.count; i++)
        {
            // Colours are packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is
            // full red with alpha 128 / 255. An offset of 65535 is the end of the ramp, 1.0.
            uint32_t c = g.colors[i];
            r_stops.push_back(ZVPdfGradientStop{((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                                (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0,
                                                g.offsets[i] / 65535.0});
        }
        // Size and pointer are taken after the last push_back, since growing may move the stops.
        t_paint.stop_count = uint32_t(r_stops.size());
        t_paint.stops = r_stops.data();
        // The unit square's x axis goes to the ramp's end point, its y axis to the via point.
        t_paint.transform = ZVPdfTransform{double(g.to.x - g.from.x),  double(g.via.x - g.from.x),
                                           double(g.to.y - g.from.y),  double(g.via.y - g.from.y),
                                           double(g.from.x),          double(g.from.y)};
        return t_paint;
    }

    // For the results of device calls. No reason is noted, because the device has an error text of
    // its own.
    void Check(bool p_ok)
    {
        if (!p_ok)
            m_failed = true;
    }
    // For failures on the engine's side. The first reason is kept, and none is taken once a device
    // call has failed, so the text names the cause and not what followed from it.
    void Fail(const char *p_why)
    {
        if (!m_failed)
            m_why = p_why;
        m_failed = true;
    }

    void FillOrStroke(const ZVPrintMark &p_mark, const DevicePath &p_path, bool p_even_odd)
    {
        // This vector and t_dashes back pointers inside the paint and the stroke, so both must
        // live until the device call returns.
        std::vector<ZVPdfGradientStop> t_stops;
        ZVPdfPaint t_paint = Paint(*p_mark.fill, t_stops);
        ZVPdfRect t_clip = m_map.Clip(p_mark.clip);
        // A mark is filled or stroked here, not both. With a stroke, the fill's paint colours the
        // line and the inside is left alone.
        if (p_mark.stroke == nullptr)
        {
            Check(m_device->FillPath(p_path.Get(), p_even_odd, t_paint, m_map.Transform(), t_clip));
            return;
        }
        const ZVMarkStroke &s = *p_mark.stroke;
        ZVPdfStroke t_stroke = {};
        std::vector<double> t_dashes;
        if (s.width == 0)
        {
            // A hairline is one point wide on paper, with square ends cut off.
            t_stroke.width = 1;
            t_stroke.cap = kZVPdfCapButt;
            t_stroke.join = kZVPdfJoinMiter;
            t_stroke.miter_limit = 10;
        }
        else
        {
            t_stroke.width = s.width;
            t_stroke.cap = s.cap == kZVCapRound ? kZVPdfCapRound : s.cap == kZVCapSquare ? kZVPdfCapSquare : kZVPdfCapButt;
            t_stroke.join = s.join == kZVJoinRound ? kZVPdfJoinRound : s.join == kZVJoinMiter ? kZVPdfJoinMiter : kZVPdfJoinBevel;
            t_stroke.miter_limit = s.miter_limit;
        }
        // Lengths are widened from bytes to the doubles the device takes. A dashed style with no
        // lengths leaves the dash fields at zero.
        if (s.style == kZVLineStyleDashed && !s.dashes.empty())
        {
            for (uint8_t t_length : s.dashes)
                t_dashes.push_back(t_length);
            t_stroke.dash_count = uint32_t(t_dashes.size());
            t_stroke.dashes = t_dashes.data();
            t_stroke.dash_offset = s.dash_phase;
        }
        Check(m_device->StrokePath(p_path.Get(), t_stroke, t_paint, m_map.Transform(), t_clip));
    }

    // The shape of a mark through the screen's own geometry.
    bool BuildShape(const ZVPrintMark &p_mark, DevicePath &r_path)
    {
        ShapeBuilder b;
        if (!b.IsReady())
            return false;
        b.Begin();
        ZVGContextRef c = b.Context();
        // Zero for a filled mark; the rectangle helpers below take it in both cases.
        uint16_t t_width = p_mark.stroke != nullptr ? p_mark.stroke->width : 0;
        bool t_stroked = p_mark.stroke != nullptr;
        switch (p_mark.kind)
        {
        case kZVMarkLine:
            // Half a unit moves the line onto pixel centres: from (10, 10) to (20, 10) it runs
            // along y = 10.5.
            ZVGContextAddLine(c, {p_mark.x1 + 0.5f, p_mark.y1 + 0.5f}, {p_mark.x2 + 0.5f, p_mark.y2 + 0.5f});
            break;
        case kZVMarkPolygon:
        {
            std::vector<ZVGPoint> t_points;
            // A stroked outline sits on pixel centres and a filled one is shifted by a quarter, so
            // the point (4, 4) becomes 4.5 or 4.25 on both axes.
            float t_offset = t_stroked ? 0.5f : 0.25f;
            for (const ZVPoint &p : p_mark.points)
                t_points.push_back({p.x + t_offset, p.y + t_offset});
            // A single point has no outline to follow and becomes a dot, whether or not the
            // polygon is closed.
            if (t_points.size() == 1)
                ZVGContextAddDot(c, t_points[0]);
            else if (p_mark.closed)
                ZVGContextAddPolygon(c, t_points.data(), uint32_t(t_points.size()));
            else
                ZVGContextAddPolyline(c, t_points.data(), uint32_t(t_points.size()));
            break;
        }
        case kZVMarkSegments:
            // Each segment is kept in a rectangle whose width and height are the end point, not a
            // size. These unsigned fields are read back as signed, so 65531 means -5.
            for (const ZVRectangle &s : p_mark.segments)
            {
                ZVGContextMoveTo(c, {float(s.x), float(s.y)});
                ZVGContextLineTo(c, {float(int16_t(s.width)), float(int16_t(s.height))});
            }
            break;
        case kZVMarkRectangle:
            ZVGContextAddRectangle(c, t_stroked ? ZVContextStrokeRect(p_mark.rect, t_width, p_mark.inside)
                                                : ZVContextFillRect(p_mark.rect, t_width, p_mark.inside));
            break;
        case kZVMarkRoundRectangle:
            // The corner is halved as a float: 15 gives 7.5, where whole numbers would give 7.
            ZVContextAddRoundRectPath(c, t_stroked ? ZVContextStrokeRect(p_mark.rect, t_width, p_mark.inside)
                                                   : ZVContextFillRect(p_mark.rect, t_width, p_mark.inside),
                                      p_mark.corner / 2.0f);
            break;
        case kZVMarkArc:
            ZVContextAddArcPath(c, t_stroked ? ZVContextStrokeRect(p_mark.rect, t_width, p_mark.inside)
                                             : ZVContextFillRect(p_mark.rect, t_width, p_mark.inside),
                                p_mark.start, p_mark.angle, p_mark.closed);
            break;
        case kZVMarkPath:
        {
            ZVContextPath t_source;
            t_source.commands = p_mark.commands.data();
            t_source.command_count = uint32_t(p_mark.commands.size());
            t_source.points = p_mark.path_points.data();
            // Coordinates are stored as x, y pairs, so six numbers are three points.
            t_source.point_count = uint32_t(p_mark.path_points.size() / 2);
            ZVGPathRef t_path = nullptr;
            if (!ZVContextPathToLibraryPath(t_source, t_path))
                return false;
            ZVGContextAddPath(c, t_path);
            // The reference made by the conversion is held here and dropped once the path has been
            // added.
            ZVGPathRelease(t_path);
            break;
        }
        default:
            return false;
        }
        return b.Take(r_path);
    }

    void RenderText(const ZVPrintMark &p_mark)
    {
        const unichar_t *t_chars = ZVStringGetCharPtr(p_mark.text);
        uint32_t t_length = ZVStringGetLength(p_mark.text);
        ZVAutoRelease<ZVStringRef> t_piece;
        char *t_utf8 = nullptr;
        // The range is clamped to the text in this order so that the subtraction cannot wrap. In a
        // text of 10, start 8 with length 5 gives 2 characters, and start 12 becomes 10 with none.
        uint32_t t_start = std::min(p_mark.text_start, t_length);
        uint32_t t_count = std::min(p_mark.text_length, t_length - t_start);
        if (t_chars != nullptr)
        {
            // Without a direct character pointer the piece is made by a substring copy in the
            // other branch; both end in t_piece, which releases itself.
            if (!ZVStringCreateWithChars(t_chars + t_start, t_count, t_piece.Out()))
                return Fail("cannot make the text of a text mark");
        }
        else if (!ZVStringCopySubstring(p_mark.text, ZVRange{t_start, t_count}, t_piece.Out()))
            return Fail("cannot make the text of a text mark");
        if (!ZVStringConvertToUTF8String(t_piece.Get(), t_utf8))
            return Fail("cannot make the text of a text mark");
        ZVAutoRelease<ZVStringRef> t_family_holder;
        char *t_family = nullptr;
        if (p_mark.font.family != nullptr)
            ZVStringConvertToUTF8String(p_mark.font.family, t_family);
        // The style packs two small numbers in its lowest two groups of four bits and two flags at
        // 0x100 and 0x200: 0x157 holds 7, 5 and the first flag. A weight or width of 0 counts as
        // not given and becomes 5, a size of 0 or less becomes 12, and a family that is absent or
        // cannot be converted becomes an empty name.
        ZVPdfFont t_font = {t_family != nullptr ? t_family : "", double(p_mark.font.size > 0 ? p_mark.font.size : 12),
                            uint32_t(p_mark.font.style & 0xF), uint32_t((p_mark.font.style >> 4) & 0xF),
                            (p_mark.font.style & 0x100) != 0, (p_mark.font.style & 0x200) != 0};
        if (t_font.weight == 0)
            t_font.weight = 5;
        if (t_font.width == 0)
            t_font.width = 5;
        // The offset is the text's own position mapped to the page. With sx 2 and ox -150, text_x
        // 100 lands at 50.
        ZVPdfTransform t_transform = {m_map.sx, 0, 0, m_map.sy, p_mark.text_x * m_map.sx + m_map.ox,
                                      p_mark.text_y * m_map.sy + m_map.oy};
        std::vector<ZVPdfGradientStop> t_stops;
        ZVPdfPaint t_paint = SolidPaint(p_mark.fill->color);
        Check(m_device->DrawText(t_utf8, uint32_t(strlen(t_utf8)), t_font, p_mark.right_to_left, t_paint, t_transform,
                                 m_map.Clip(p_mark.clip)));
        // The font and the draw call borrow both texts, so they are freed after DrawText and not
        // before.
        ZVMemoryDeallocate(t_family);
        ZVMemoryDeallocate(t_utf8);
    }

    void RenderImage(const ZVPrintMark &p_mark)
    {
        ZVGRaster t_raster;
        if (!ZVGImageGetRaster(p_mark.image.image, t_raster))
            return Fail("cannot make the pixels of an image");
        // A mask image takes its colour from the fill: the library draws it.
        if (t_raster.format == kZVGRasterFormatAlpha)
            return Rasterise(p_mark);
        ZVPdfImage t_image = {kZVPdfImageTranslucent, t_raster.width, t_raster.height, t_raster.stride, t_raster.pixels,
                              p_mark.image.filter == 0};
        if (t_raster.format == kZVGRasterFormatXRGB)
            t_image.type = kZVPdfImageOpaque;
        // The image's origin lands at the destination less the source offset; a descriptor's own transform
        // applies about that point.
        double t_x = p_mark.dx - p_mark.sx, t_y = p_mark.dy - p_mark.sy;
        const ZVGAffineTransform &d = p_mark.image.transform;
        // The identity, for a descriptor that brings no transform of its own.
        double a = 1, b = 0, c = 0, e = 1, tx = 0, ty = 0;
        if (p_mark.image.flags & kZVImageDescriptorHasTransform)
            a = d.a, b = d.b, c = d.c, e = d.d, tx = d.tx, ty = d.ty;
        // page(card(image point)): card = (a u + c v + tx + t_x, b u + e v + ty + t_y).
        ZVPdfTransform t_transform = {m_map.sx * a, m_map.sx * c, m_map.sy * b, m_map.sy * e,
                                      m_map.sx * (tx + t_x) + m_map.ox, m_map.sy * (ty + t_y) + m_map.oy};
        // The image is handed over whole, so the part wanted is cut out by the clip. With dx 100
        // and sx 30 the image starts at 70, and its column 30 falls on 100, the left edge of this
        // rectangle.
        ZVRectangle t_visible = {p_mark.dx, p_mark.dy, p_mark.width, p_mark.height};
        ZVPdfRect t_clip = m_map.Clip(p_mark.clip);
        // Under a transform of its own the picture no longer fills the destination rectangle, so
        // the mark's clip alone applies.
        if ((p_mark.image.flags & kZVImageDescriptorHasTransform) == 0)
        {
            ZVPdfRect t_part = m_map.Clip(t_visible);
            t_clip.left = std::max(t_clip.left, t_part.left);
            t_clip.top = std::max(t_clip.top, t_part.top);
            t_clip.right = std::min(t_clip.right, t_part.right);
            t_clip.bottom = std::min(t_clip.bottom, t_part.bottom);
        }
        Check(m_device->DrawImage(t_image, t_transform, t_clip));
    }

    void Render(const ZVPrintMark &p_mark)
    {
        switch (p_mark.kind)
        {
        case kZVMarkText:
            RenderText(p_mark);
            return;
        case kZVMarkImage:
            RenderImage(p_mark);
            return;
        case kZVMarkGroup:
        {
            bool t_known;
            uint32_t t_mode = BlendModeOfInk(p_mark.ink, t_known);
            // The same test as in CanRender. An inline group leaves no trace on the page, its
            // children being drawn straight onto it; another one needs BeginGroup and EndGroup
            // paired around them.
            bool t_inline = IsSourceOver(t_mode) && p_mark.opacity == 255;
            if (!t_inline)
                Check(m_device->BeginGroup(ZVPdfGroup{t_mode, p_mark.opacity / 255.0, m_map.Clip(p_mark.clip)}));
            for (const auto &t_child : p_mark.children)
                Convert(*t_child);
            if (!t_inline)
                Check(m_device->EndGroup());
            return;
        }
        default:
        {
            DevicePath t_path;
            if (!BuildShape(p_mark, t_path))
                return Fail("cannot make the shape of a mark");
            // Just the end command: an empty shape is nothing to draw and not a failure.
            if (t_path.commands.size() <= 1)
                return;
            FillOrStroke(p_mark, t_path, p_mark.even_odd);
            return;
        }
        }
    }

    // The mark drawn by the graphics library at four times the page's resolution, placed as a picture. A
    // mark painted with a pattern or a stipple is drawn at the page's own resolution: a pattern is pixel art
    // whose pixels are the screen's, as the card's own pictures show them.
    void Rasterise(const ZVPrintMark &p_mark)
    {
        ZVRectangle t_bounds = ZVMarkRecordingContext::GetBounds(p_mark);
        // An empty mark is left out without an error, since a picture needs at least one pixel
        // each way.
        if (t_bounds.width == 0 || t_bounds.height == 0)
            return;
        // Kept at 1 or more, so a card shrunk onto the page is still drawn at no less than its own
        // resolution.
        double t_page = std::max(1.0, std::max(std::fabs(m_map.sx), std::fabs(m_map.sy)));
        bool t_pixel_art = p_mark.fill != nullptr &&
                           (p_mark.fill->paint == kZVMarkPaintPattern || p_mark.fill->paint == kZVMarkPaintStipple);
        // Patterns are laid from the card's own pixel grid: the picture starts at the card's corner so that
        // each tile falls where it falls on screen.
        if (t_pixel_art && (t_bounds.x > m_map.origin_x || t_bounds.y > m_map.origin_y))
        {
            // The far edges are noted before the corner moves, so the picture grows instead of
            // shifting. With the origin at 0, x 30 and width 20 become x 0 and width 50.
            int32_t t_right = t_bounds.x + t_bounds.width, t_bottom = t_bounds.y + t_bounds.height;
            t_bounds.x = int16_t(std::min<int32_t>(t_bounds.x, m_map.origin_x));
            t_bounds.y = int16_t(std::min<int32_t>(t_bounds.y, m_map.origin_y));
            t_bounds.width = uint16_t(t_right - t_bounds.x);
            t_bounds.height = uint16_t(t_bottom - t_bounds.y);
        }
        // At a page scale of 1.5 the factor is 6, or 2 for pixel art. A mark 100 wide then takes
        // 600 pixels, each placed 1.5 / 6 = 0.25 page units wide, which makes 150 again.
        double t_factor = t_pixel_art ? std::ceil(t_page) : 4 * t_page;
        uint32_t t_width = uint32_t(std::ceil(t_bounds.width * t_factor));
        uint32_t t_height = uint32_t(std::ceil(t_bounds.height * t_factor));
        ZVGContextRef t_gcontext = nullptr;
        if (!ZVGContextCreate(t_width, t_height, true, t_gcontext))
            return Fail("cannot make an off-screen picture");
        // Scale and shift together let the mark be replayed in card coordinates, with the corner
        // of its bounds at pixel (0, 0).
        ZVGContextScale(t_gcontext, float(t_factor), float(t_factor));
        ZVGContextTranslate(t_gcontext, -float(t_bounds.x), -float(t_bounds.y));
        {
            // The block ends the life of this wrapper before the picture is copied out and the
            // library context under it is released.
            ZVGraphicsContext t_context(t_gcontext);
            t_context.SetQuality(1);
            ZVMarkRecordingContext::Replay(p_mark, &t_context, t_factor);
        }
        ZVGImageRef t_picture = nullptr;
        bool t_ok = ZVGContextIsValid(t_gcontext) && ZVGContextCopyImage(t_gcontext, t_picture);
        // Released before the result is looked at, so that the failing path gives the context back
        // too.
        ZVGContextRelease(t_gcontext);
        if (!t_ok)
            return Fail("cannot make an off-screen picture");
        ZVGRaster t_raster;
        if (ZVGImageGetRaster(t_picture, t_raster))
        {
            // The last field is the one RenderImage sets for an image whose filter is 0; here it
            // is set for pixel art.
            ZVPdfImage t_image = {kZVPdfImageTranslucent, t_raster.width, t_raster.height, t_raster.stride,
                                  t_raster.pixels, t_pixel_art};
            ZVPdfTransform t_transform = {m_map.sx / t_factor, 0, 0, m_map.sy / t_factor,
                                          t_bounds.x * m_map.sx + m_map.ox, t_bounds.y * m_map.sy + m_map.oy};
            Check(m_device->DrawImage(t_image, t_transform, m_map.Clip(t_bounds)));
            m_rasters++;
        }
        else
            Fail("cannot make the pixels of an off-screen picture");
        ZVGImageRelease(t_picture);
    }

    ZVCustomPrintingDevice *m_device;
    PageMapping m_map;
    bool m_failed = false;
    const char *m_why = nullptr;
    uint32_t m_rasters = 0;
};

// ---- The printing device of one job over a module device.

class CustomPrinterDevice : public ZVPrinterDevice
{
  public:
    // Neither pointer is owned: the printer has to outlive the job, and deleting this object
    // leaves the module's device alive.
    CustomPrinterDevice(ZVPrinter *p_printer, ZVCustomPrintingDevice *p_device)
        : m_printer(p_printer), m_device(p_device)
    {
    }

    const char *GetErrorText() override
    {
        // The module's own text comes first, then the engine's reason from EndDraw, and null when
        // there is neither.
        const char *t_text = m_device->GetErrorText();
        return t_text != nullptr ? t_text : m_why.empty() ? nullptr : m_why.c_str();
    }

    ZVPrinterDeviceResult Cancel() override
    {
        // The module hears of a cancel once. From then on Ready and End answer cancelled without
        // calling it.
        if (m_cancelled)
            return kZVPrinterDeviceCancelled;
        m_device->CancelDocument();
        m_cancelled = true;
        return kZVPrinterDeviceCancelled;
    }

    ZVPrinterDeviceResult NewPage() override
    {
        // Ready begins a page if none is open, so a page with nothing drawn still comes out blank.
        // The next page waits for its first use, and a job that ends right after a page break gets
        // no extra sheet.
        if (ZVPrinterDeviceResult t_result = Ready(); t_result != kZVPrinterDeviceOk)
            return t_result;
        if (!m_device->EndPage())
            return kZVPrinterDeviceError;
        m_page_open = false;
        return kZVPrinterDeviceOk;
    }

    ZVPrinterDeviceResult BeginDraw(const ZVPrinterRect &p_source, const ZVPrinterRect &p_destination,
                                    ZVMarkRecordingContext *&r_context) override
    {
        r_context = nullptr;
        if (ZVPrinterDeviceResult t_result = Ready(); t_result != kZVPrinterDeviceOk)
            return t_result;
        // Kept for EndDraw, which works out the mapping from them. A second BeginDraw before that
        // would replace them, so draws cannot nest.
        m_source = p_source;
        m_destination = p_destination;
        // Rounded outwards so that partly covered edges are kept: 10.4 to 99.2 becomes 10 to 100,
        // 90 wide. A reversed source gives a size of 0 instead of wrapping in the unsigned fields.
        int32_t l = int32_t(std::floor(p_source.left)), t = int32_t(std::floor(p_source.top));
        int32_t r = int32_t(std::ceil(p_source.right)), b = int32_t(std::ceil(p_source.bottom));
        // The caller draws into this and gives it back to EndDraw, which deletes it.
        r_context = new ZVMarkRecordingContext(
            ZVRectangle{int16_t(l), int16_t(t), uint16_t(std::max(0, r - l)), uint16_t(std::max(0, b - t))});
        return kZVPrinterDeviceOk;
    }

    ZVPrinterDeviceResult EndDraw(ZVMarkRecordingContext *p_context) override
    {
        // Asked again because the job may have been cancelled or have failed while the card was
        // being drawn. The marks are then dropped, but the context is deleted all the same.
        ZVPrinterDeviceResult t_result = Ready();
        if (t_result == kZVPrinterDeviceOk)
        {
            PageMapping t_map;
            double t_width = m_source.right - m_source.left, t_height = m_source.bottom - m_source.top;
            // A source with no width or height keeps a scale of 1, which avoids a division by
            // zero.
            t_map.sx = t_width != 0 ? (m_destination.right - m_destination.left) / t_width : 1;
            t_map.sy = t_height != 0 ? (m_destination.bottom - m_destination.top) / t_height : 1;
            t_map.ox = m_destination.left - m_source.left * t_map.sx;
            t_map.oy = m_destination.top - m_source.top * t_map.sy;
            t_map.origin_x = int32_t(std::floor(m_source.left));
            t_map.origin_y = int32_t(std::floor(m_source.top));
            ZVRectangle32 t_paper = m_printer->GetPaperRectangle();
            t_map.bounds = ZVPdfRect{0, 0, double(t_paper.width), double(t_paper.height)};
            MarkConverter t_converter(m_device, t_map);
            for (const auto &t_mark : p_context->GetRoot().children)
                t_converter.Convert(*t_mark);
            if (t_converter.Failed() || m_device->HasError())
            {
                // The reason is stored only when the device reports no error, since a device in
                // error explains itself through its own text.
                t_result = kZVPrinterDeviceError;
                if (!m_device->HasError() && t_converter.GetReason() != nullptr)
                    m_why = std::string("printing failed: ") + t_converter.GetReason();
            }
        }
        delete p_context;
        return t_result;
    }

    ZVPrinterDeviceResult AddAnchor(const char *p_name, double p_x, double p_y) override
    {
        if (ZVPrinterDeviceResult t_result = Ready(); t_result != kZVPrinterDeviceOk)
            return t_result;
        return m_device->AddAnchor(p_x, p_y, p_name) ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
    }

    ZVPrinterDeviceResult AddLink(const char *p_target, const ZVPrinterRect &p_area, uint32_t p_type) override
    {
        if (ZVPrinterDeviceResult t_result = Ready(); t_result != kZVPrinterDeviceOk)
            return t_result;
        ZVPdfRect t_area = {p_area.left, p_area.top, p_area.right, p_area.bottom};
        return m_device->AddLink(t_area, p_target, p_type) ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
    }

    ZVPrinterDeviceResult AddBookmark(const char *p_title, double p_x, double p_y, uint32_t p_depth,
                                      bool p_closed) override
    {
        if (ZVPrinterDeviceResult t_result = Ready(); t_result != kZVPrinterDeviceOk)
            return t_result;
        return m_device->AddBookmark(p_x, p_y, p_title, p_depth, p_closed) ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
    }

    bool Begin(const char *p_title, const char *p_path, ZVArrayRef p_options)
    {
        // All texts are copied before any pointer to them is taken. The lists handed to the module
        // point into these strings, and a vector that grew afterwards could move them.
        std::vector<std::string> t_keys, t_values;
        if (p_options != nullptr)
        {
            uint32_t t_position = 0;
            ZVNameRef t_key;
            ZVValueRef t_value;
            while (ZVArrayIterate(p_options, t_position, t_key, t_value))
            {
                // One value that is neither a string nor a name refuses the whole document, and
                // the module is not called.
                ZVValueTypeCode t_type = ZVValueGetTypeCode(t_value);
                ZVStringRef t_text = nullptr;
                if (t_type == kZVValueTypeCodeString)
                    t_text = static_cast<ZVStringRef>(t_value);
                else if (t_type == kZVValueTypeCodeName)
                    t_text = ZVNameGetString(static_cast<ZVNameRef>(t_value));
                else
                    return false;
                char *t_utf8 = nullptr;
                char *t_key_utf8 = nullptr;
                if (!ZVStringConvertToUTF8String(t_text, t_utf8) ||
                    !ZVStringConvertToUTF8String(ZVNameGetString(t_key), t_key_utf8))
                {
                    ZVMemoryDeallocate(t_utf8);
                    return false;
                }
                t_keys.emplace_back(t_key_utf8);
                t_values.emplace_back(t_utf8);
                ZVMemoryDeallocate(t_utf8);
                ZVMemoryDeallocate(t_key_utf8);
            }
        }
        std::vector<const char *> t_key_list, t_value_list;
        for (size_t i = 0; i < t_keys.size(); i++)
        {
            t_key_list.push_back(t_keys[i].c_str());
            t_value_list.push_back(t_values[i].c_str());
        }
        // Title, path and lists are borrowed for this one call; the copied options go away when
        // Begin returns.
        ZVPdfDocument t_document = {p_title, p_path, uint32_t(t_keys.size()), t_key_list.data(), t_value_list.data()};
        return m_device->BeginDocument(t_document);
    }

    ZVPrinterDeviceResult End()
    {
        if (m_cancelled)
            return kZVPrinterDeviceCancelled;
        // A job in error is cancelled and not ended, so the module is not asked to finish a
        // document that has already failed.
        if (m_device->HasError())
        {
            m_device->CancelDocument();
            return kZVPrinterDeviceError;
        }
        // The last page is usually still open, because pages are closed by NewPage or here. It
        // must be ended before the document is.
        if (m_page_open && !m_device->EndPage())
        {
            m_device->CancelDocument();
            return kZVPrinterDeviceError;
        }
        m_page_open = false;
        return m_device->EndDocument() ? kZVPrinterDeviceOk : kZVPrinterDeviceError;
    }

    ZVCustomPrintingDevice *GetModuleDevice() const { return m_device; }

  private:
    // Called before work on a page. Cancelled is reported ahead of an error, and the page is begun
    // here at first need, so callers may rely on an open page when the answer is
    // kZVPrinterDeviceOk.
    ZVPrinterDeviceResult Ready()
    {
        if (m_cancelled)
            return kZVPrinterDeviceCancelled;
        if (m_device->HasError())
            return kZVPrinterDeviceError;
        if (!m_page_open)
        {
            // Read afresh for each page, so a changed paper size counts from the next page begun.
            // Orientations 2 and 3 swap the sides: 595 by 842 becomes 842 by 595.
            ZVPrinterSettings &s = m_printer->Settings();
            double t_width = s.paper_width, t_height = s.paper_height;
            if (s.orientation == 2 || s.orientation == 3)
                std::swap(t_width, t_height);
            if (!m_device->BeginPage(ZVPdfPage{t_width, t_height, s.paper_scale}))
                return kZVPrinterDeviceError;
            m_page_open = true;
        }
        return kZVPrinterDeviceOk;
    }

    ZVPrinter *m_printer;
    ZVCustomPrintingDevice *m_device;
    bool m_cancelled = false;
    bool m_page_open = false;
    std::string m_why;
    ZVPrinterRect m_source = {0, 0, 0, 0}, m_destination = {0, 0, 0, 0};
};

// The last failure text of an ended device, kept for the printer to publish.
std::string s_end_error;

} // namespace

ZVCustomPrintingDevice *ZVCustomPrinterCreateModuleDevice(ZVCustomPrinterFailure &r_failure)
{
    if (!LoadModule(r_failure))
        return nullptr;
    // Each call makes a new device, which the caller has to see destroyed;
    // ZVCustomPrinterCreateFor passes that duty to the printer.
    ZVCustomPrintingDevice *t_device = s_module.create();
    if (t_device == nullptr)
        r_failure = kZVCustomPrinterNoDevice;
    else
        r_failure = kZVCustomPrinterMade;
    return t_device;
}

ZVPrinterDeviceResult ZVCustomPrinterBeginDevice(ZVPrinter *p_printer, ZVCustomPrintingDevice *p_device,
                                                 const char *p_title, const char *p_output_path,
                                                 ZVArrayRef p_options, ZVPrinterDevice *&r_device)
{
    r_device = nullptr;
    auto *t_device = new CustomPrinterDevice(p_printer, p_device);
    if (!t_device->Begin(p_title, p_output_path, p_options))
    {
        // The module's text is copied before it can change, with a fixed text as the fallback. The
        // wrapper is deleted, while p_device stays with its owner and can be used for another try.
        const char *t_why = p_device->GetErrorText();
        s_end_error = t_why != nullptr ? t_why : "printing failed: an option that is neither a string nor a name";
        delete t_device;
        return kZVPrinterDeviceError;
    }
    r_device = t_device;
    return kZVPrinterDeviceOk;
}

ZVPrinterDeviceResult ZVCustomPrinterEndDevice(ZVPrinterDevice *p_device, const char *&r_error)
{
    // The cast is unchecked, so p_device must come from ZVCustomPrinterBeginDevice. It is deleted
    // below whatever the result.
    auto *t_device = static_cast<CustomPrinterDevice *>(p_device);
    ZVPrinterDeviceResult t_result = t_device->End();
    r_error = nullptr;
    if (t_result == kZVPrinterDeviceError)
    {
        const char *t_why = t_device->GetModuleDevice()->GetErrorText();
        // The copy lets r_error outlive the deleted wrapper; the pointer holds until the next
        // failure is stored.
        s_end_error = t_why != nullptr ? t_why : "";
        r_error = s_end_error.empty() ? nullptr : s_end_error.c_str();
    }
    delete t_device;
    return t_result;
}

void ZVCustomPrinterSetModuleFolder(const char *p_folder)
{
    s_module_folder = p_folder != nullptr ? p_folder : "";
}

bool ZVCustomPrinterModuleIsLoaded()
{
    return s_module.create != nullptr;
}

// ---- The PDF printer.

ZVCustomPrinter::ZVCustomPrinter(ZVCustomPrintingDevice *p_device, ZVArrayRef p_options)
    : ZVPrinter(nullptr), m_device(p_device), m_options(nullptr)
{
    if (p_options != nullptr)
        ZVArrayCopy(p_options, m_options);
}

ZVCustomPrinter::~ZVCustomPrinter()
{
    // The printer took over the module's device when it was made, so a job's wrapper must be ended
    // before the printer goes.
    ZVValueRelease(m_options);
    if (m_device != nullptr)
        m_device->Destroy();
}

bool ZVCustomPrinter::PlatformSelect(ZVStringRef p_name)
{
    return p_name != nullptr && ZVStringIsEqualToCString(p_name, "pdf", kZVStringOptionCaseless);
}

bool ZVCustomPrinter::PlatformApplySettings(ZVDataRef p_data)
{
    // There are no printer settings to restore here: empty data, which is what
    // PlatformExportSettings gives out, is accepted and other data refused.
    return p_data == nullptr || ZVDataGetLength(p_data) == 0;
}

ZVStringRef ZVCustomPrinter::PlatformCopyName()
{
    ZVStringRef t_name = nullptr;
    // The caller receives a reference of its own either way, hence the retain on the shared empty
    // string.
    if (!ZVStringCreateWithCString("pdf", t_name))
        return ZVValueRetain(kZVEmptyString);
    return t_name;
}

bool ZVCustomPrinter::PlatformExportSettings(ZVDataRef &r_data)
{
    r_data = ZVValueRetain(kZVEmptyData);
    return true;
}

const char *ZVCustomPrinterGetBeginError()
{
    // Meaningful right after a failed begin. A success does not clear the text, which is why
    // PlatformBeginJob asks for it on failure alone.
    return s_end_error.empty() ? nullptr : s_end_error.c_str();
}

ZVPrinterDeviceResult ZVCustomPrinter::PlatformBeginJob(const char *p_title, ZVPrinterDevice *&r_device)
{
    char *t_path = nullptr;
    if (Settings().output_location != nullptr)
        ZVStringConvertToUTF8String(Settings().output_location, t_path);
    ZVPrinterDeviceResult t_result =
        ZVCustomPrinterBeginDevice(this, m_device, p_title, t_path != nullptr ? t_path : "", m_options, r_device);
    ZVMemoryDeallocate(t_path);
    // A good start passes null, which takes away the error an earlier job left on this printer.
    SetEndJobError(t_result == kZVPrinterDeviceOk ? nullptr : ZVCustomPrinterGetBeginError());
    return t_result;
}

ZVPrinterDeviceResult ZVCustomPrinter::PlatformEndJob(ZVPrinterDevice *p_device)
{
    const char *t_error = nullptr;
    ZVPrinterDeviceResult t_result = ZVCustomPrinterEndDevice(p_device, t_error);
    SetEndJobError(t_error);
    return t_result;
}

ZVCustomPrinter *ZVCustomPrinterCreateFor(ZVStringRef p_destination, ZVStringRef p_file, ZVArrayRef p_options,
                                          ZVCustomPrinterFailure &r_failure)
{
    // Tested before the module is touched, so an unknown destination loads nothing. "PDF" matches
    // as well as "pdf".
    if (p_destination == nullptr || !ZVStringIsEqualToCString(p_destination, "pdf", kZVStringOptionCaseless))
    {
        r_failure = kZVCustomPrinterUnknownDestination;
        return nullptr;
    }
    ZVCustomPrintingDevice *t_device = ZVCustomPrinterCreateModuleDevice(r_failure);
    if (t_device == nullptr)
        return nullptr;
    // From here the printer owns the device, and the caller owns the printer.
    auto *t_printer = new ZVCustomPrinter(t_device, p_options);
    t_printer->Initialize();
    ZVPrinterSettings &s = t_printer->Settings();
    s.output_kind = 2;
    s.output_location = p_file != nullptr ? static_cast<ZVStringRef>(ZVValueRetain(p_file)) : nullptr;
    // The page comes from the printer in use; the job's copies, ranges and title do not.
    ZVPrinter *t_current = ZVPrintingGetCurrentPrinter();
    const ZVPrinterSettings &c = t_current->Settings();
    s.paper_width = c.paper_width;
    s.paper_height = c.paper_height;
    s.orientation = c.orientation;
    for (int i = 0; i < 4; i++)
        s.margins[i] = c.margins[i];
    s.paper_scale = c.paper_scale;
    s.card_borders = c.card_borders;
    s.row_gutter = c.row_gutter;
    s.column_gutter = c.column_gutter;
    s.rows_first = c.rows_first;
    s.scale = c.scale;
    // Asked of the new printer once its paper size and orientation are in place, so the print
    // rectangle covers the page the job will use.
    ZVRectangle32 t_paper = t_printer->GetPaperRectangle();
    s.print_rect = ZVRectangle{0, 0, uint16_t(t_paper.width), uint16_t(t_paper.height)};
    r_failure = kZVCustomPrinterMade;
    return t_printer;
}
