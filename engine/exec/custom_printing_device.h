// What the engine and the PDF printing module ("sovpdfprinter.so", opened beside the program on the first
// PDF job) say to each other. The module's entry point ZVCustomPrinterCreate makes one device; the engine
// converts each printed card's marks into the calls below and rasterises what the device cannot take.
//
// Coordinates: every drawing call carries the transform from its own coordinates to page points, and a clip
// rectangle in page points. A transform maps (x, y) to (xx x + xy y + x0, yx x + yy y + y0).
#pragma once

#include <cstdint>

struct ZVPdfDocument
{
    // UTF-8 texts.
    const char *title;
    const char *output_path;
    uint32_t option_count;
    const char *const *option_keys;
    const char *const *option_values;
};

struct ZVPdfPage
{
    double width, height, scale;
};

struct ZVPdfTransform
{
    double xx, xy, yx, yy, x0, y0;
};

struct ZVPdfRect
{
    double left, top, right, bottom;
};

struct ZVPdfGradientStop
{
    double red, green, blue, alpha, offset;
};

// Image types.
enum : uint32_t
{
    kZVPdfImageOpaque = 1,
    kZVPdfImageMasked = 2,
    kZVPdfImageTranslucent = 3,
};

// Premultiplied native-endian ARGB pixels, rows of the stride. A sharp image (pixel art: patterns) is shown
// with its pixels as squares; any other may be smoothed when it is scaled.
struct ZVPdfImage
{
    uint32_t type;
    uint32_t width, height, stride;
    const void *pixels;
    bool sharp;
};

enum : uint32_t
{
    kZVPdfPaintNone = 0,
    kZVPdfPaintSolid = 1,
    kZVPdfPaintPattern = 2,
    kZVPdfPaintGradient = 3,
};

// Gradient kinds the device may draw natively: 1 linear, 2 radial.
enum : uint32_t
{
    kZVPdfGradientLinear = 1,
    kZVPdfGradientRadial = 2,
};

struct ZVPdfPaint
{
    uint32_t kind;
    // Solid: the colour, 0 to 1.
    double red, green, blue, alpha;
    // Gradient: its kind, flags and stops, over the unit square mapped by the transform; a pattern: its tile
    // placed by the transform (in the coordinates of the shape).
    uint32_t gradient_kind;
    bool mirror, wrap;
    uint32_t repeat;
    uint32_t stop_count;
    const ZVPdfGradientStop *stops;
    ZVPdfTransform transform;
    const ZVPdfImage *pattern;
};

enum : uint32_t
{
    kZVPdfPathEnd = 0,
    kZVPdfPathClose = 1,
    kZVPdfPathMove = 2,
    kZVPdfPathLine = 3,
    kZVPdfPathCubic = 4,
    kZVPdfPathQuadratic = 5,
};

struct ZVPdfPath
{
    // The commands end with kZVPdfPathEnd; move and line take one point, quadratic two, cubic three.
    const uint32_t *commands;
    const double *points;
};

enum : uint32_t
{
    kZVPdfCapButt = 0,
    kZVPdfCapRound = 1,
    kZVPdfCapSquare = 2,
    kZVPdfJoinBevel = 0,
    kZVPdfJoinRound = 1,
    kZVPdfJoinMiter = 2,
};

struct ZVPdfStroke
{
    double width;
    uint32_t cap, join;
    uint32_t dash_count;
    double dash_offset;
    const double *dashes;
    double miter_limit;
};

// Text is laid out by the device in the font it names, with fallback per cluster to faces that have the
// characters the font lacks: weight and width on the 1-9 scale (5 normal).
struct ZVPdfFont
{
    const char *family;
    double size;
    uint32_t weight, width;
    bool italic, oblique;
};

// Blend modes of groups, numbered as the graphics library's (ZVGBlendMode): 0 clear, 1 and 2 source over,
// 3-10 the Porter-Duff operators, 11-12 add, 13-27 multiply to luminosity.
struct ZVPdfGroup
{
    uint32_t blend_mode;
    double opacity;
    ZVPdfRect clip;
};

class ZVCustomPrintingDevice
{
  public:
    virtual void Destroy() = 0;
    // Whether the device fills with such a gradient natively.
    virtual bool CanFillGradient(uint32_t p_gradient_kind) = 0;
    virtual bool CanBeginGroup(uint32_t p_blend_mode, double p_opacity) = 0;
    virtual bool HasError() = 0;
    // Why the device failed (a system error's own words where there is one), or null.
    virtual const char *GetErrorText() = 0;
    virtual bool BeginDocument(const ZVPdfDocument &p_document) = 0;
    // Abandons the document: nothing is left under the output's name.
    virtual void CancelDocument() = 0;
    // The file is complete and in place under the output's name.
    virtual bool EndDocument() = 0;
    virtual bool BeginPage(const ZVPdfPage &p_page) = 0;
    virtual bool EndPage() = 0;
    virtual bool BeginGroup(const ZVPdfGroup &p_group) = 0;
    virtual bool EndGroup() = 0;
    virtual bool FillPath(const ZVPdfPath &p_path, bool p_even_odd, const ZVPdfPaint &p_paint,
                          const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) = 0;
    virtual bool StrokePath(const ZVPdfPath &p_path, const ZVPdfStroke &p_stroke, const ZVPdfPaint &p_paint,
                            const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) = 0;
    // The image's pixels over the rectangle (0, 0, width, height) mapped by the transform.
    virtual bool DrawImage(const ZVPdfImage &p_image, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) = 0;
    // UTF-8 text from its origin (the baseline's start; its end for right-to-left text) at (0, 0).
    virtual bool DrawText(const char *p_text, uint32_t p_length, const ZVPdfFont &p_font, bool p_right_to_left,
                          const ZVPdfPaint &p_paint, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) = 0;
    virtual bool AddAnchor(double p_x, double p_y, const char *p_name) = 0;
    // Link types: 0 none, 1 an anchor of the document, 2 a URL.
    virtual bool AddLink(const ZVPdfRect &p_area, const char *p_target, uint32_t p_type) = 0;
    virtual bool AddBookmark(double p_x, double p_y, const char *p_title, uint32_t p_depth, bool p_closed) = 0;

  protected:
    ~ZVCustomPrintingDevice() = default;
};

// The module's entry point: a new device, or null.
extern "C" typedef ZVCustomPrintingDevice *(*ZVCustomPrinterCreateFunction)();
