// The EPS control: construction and copies, the document's import and parse, the scales and the mouse.
#include "engine/controls/eps.h"
#include "engine/controls/control_kinds.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/objects/engine_services.h"
#include "engine/stacks/name_constants.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "engine/stacks/stack.h"

namespace
{
constexpr uint32_t kToolBrowse = 1;
constexpr uint32_t kToolHelp = 10;
constexpr uint32_t kToolPointer = 16;

// The plain screen reports no physical size; it stands for a 96-dot-per-inch display, 72 / 96 points to
// the pixel.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// The first byte of a DOS EPS binary file, whose header gives the PostScript section.
constexpr uint8_t kDosEpsMark = 0xC5;
// Twelve bytes is the least Parse needs, as it reads the section's offset from bytes 4 to 7 and
// its length from bytes 8 to 11.
constexpr uint32_t kDosEpsHeaderSize = 12;

// Each pattern opens with a newline, so it matches only at the start of a line. A match's offset
// is that of the newline, not of the first percent sign.
const char kBeginPreview[] = "\n%%BeginPreview:";
const char kEndPreview[] = "\n%%EndPreview";
const char kBoundingBox[] = "\n%%BoundingBox:";
const char kPage[] = "\n%%Page:";

// A control that is on no stack answers as if the browse tool were chosen.
uint32_t ToolOf(ZVObject *p_object)
{
    ZVObjectHandle t_stack = p_object->GetStack();
    return t_stack.IsValid() ? ZVStackGetCurrentTool(t_stack.Get()) : kToolBrowse;
}

// The offset of the first occurrence of the pattern at or after p_from, or p_size when there is none.
uint32_t Find(const uint8_t *p_text, uint32_t p_size, uint32_t p_from, const char *p_pattern, bool p_caseless)
{
    uint32_t t_length = uint32_t(strlen(p_pattern));
    if (t_length > p_size)
        return p_size;
    for (uint32_t i = p_from; i + t_length <= p_size; i++)
    {
        uint32_t j = 0;
        for (; j < t_length; j++)
        {
            // The bytes stay unsigned because tolower accepts only values of unsigned char (or
            // EOF); a negative char would be undefined.
            uint8_t t_have = p_text[i + j], t_want = uint8_t(p_pattern[j]);
            if (p_caseless ? tolower(t_have) != tolower(t_want) : t_have != t_want)
                break;
        }
        if (j == t_length)
            return i;
    }
    return p_size;
}

uint32_t ReadLittleEndian32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | (uint32_t(p_bytes[1]) << 8) | (uint32_t(p_bytes[2]) << 16) |
           (uint32_t(p_bytes[3]) << 24);
}

// Copies an array byte for byte, so T must be a plain type. An empty source counts as success with
// a null copy; false means only that the allocation failed. The caller owns the copy and releases
// it with ZVMemoryDeallocate.
template <typename T> bool Duplicate(const T *p_source, uint32_t p_count, T *&r_copy)
{
    r_copy = nullptr;
    if (p_source == nullptr || p_count == 0)
        return true;
    if (!ZVMemoryAllocate(size_t(p_count) * sizeof(T), r_copy))
        return false;
    memcpy(r_copy, p_source, size_t(p_count) * sizeof(T));
    return true;
}
} // namespace

// ZVEPSCast also compares against this table's address to recognise the control.
const ZVPropertyTable kZVEPSPropertyTable = {&kZVControlPropertyTable, 0, nullptr};

// ---- Construction.

ZVEPS::ZVEPS()
{
    m_flags |= kZVEPSFlagNew;
    // With the default box and scales of 0.5, and no border, this gives 612 * 0.5 / 0.75 = 408 by
    // 792 * 0.5 / 0.75 = 528 pixels.
    SizeToBox();
}

ZVEPS::ZVEPS(const ZVEPS &p_source)
    : ZVControl(p_source), m_x_scale(p_source.m_x_scale), m_y_scale(p_source.m_y_scale), m_angle(p_source.m_angle),
      m_box_x(p_source.m_box_x), m_box_y(p_source.m_box_y), m_box_width(p_source.m_box_width),
      m_box_height(p_source.m_box_height), m_current_page(p_source.m_current_page)
{
    // The buffers are absent from the initialiser list and start null with size 0 from the class
    // defaults. A copy that fails to allocate therefore leaves that part empty, not a size without
    // data.
    SetPostScript(p_source.m_postscript, p_source.m_postscript_size);
    // The stored length leaves out the terminating 0, hence the extra byte. The length is set only
    // once the copy exists.
    if (p_source.m_prolog != nullptr &&
        Duplicate(p_source.m_prolog, p_source.m_prolog_length + 1, m_prolog))
        m_prolog_length = p_source.m_prolog_length;
    if (Duplicate(p_source.m_page_offsets, p_source.m_page_count, m_page_offsets))
        m_page_count = p_source.m_page_count;
    if (p_source.m_preview != nullptr)
    {
        // The preview is cloned unattached and then pointed at this control, as the copy must own
        // its image apart from the source.
        m_preview = p_source.m_preview->Clone(false, 0, false);
        if (m_preview != nullptr)
            m_preview->SetOwner(this);
    }
}

ZVEPS::~ZVEPS()
{
    FreeDocument();
    delete m_preview;
    m_preview = nullptr;
}

// The pointers and sizes are reset as well as freed, because Load calls this and then refills the
// members one at a time, and may return early. The preview is not part of it: the destructor and
// Load delete that themselves.
void ZVEPS::FreeDocument()
{
    ZVMemoryDeallocate(m_postscript);
    m_postscript = nullptr;
    m_postscript_size = 0;
    ZVMemoryDeallocate(m_prolog);
    m_prolog = nullptr;
    m_prolog_length = 0;
    ZVMemoryDeallocate(m_page_offsets);
    m_page_offsets = nullptr;
    m_page_count = 0;
}

ZVControl *ZVEPS::Clone(bool p_attach, uint32_t p_placement, bool p_invisible)
{
    ZVEPS *t_copy = new (std::nothrow) ZVEPS(*this);
    if (t_copy != nullptr && p_attach)
        t_copy->Attach(p_placement, p_invisible);
    return t_copy;
}

// ---- The document.

bool ZVEPS::SetPostScript(const void *p_bytes, uint32_t p_size)
{
    ZVMemoryDeallocate(m_postscript);
    m_postscript = nullptr;
    m_postscript_size = 0;
    uint8_t *t_text;
    if (!ZVMemoryAllocate(size_t(p_size) + 1, t_text))
        return false;
    if (p_size != 0)
        memcpy(t_text, p_bytes, p_size);
    t_text[p_size] = 0;
    m_postscript = t_text;
    m_postscript_size = p_size;
    return true;
}

// Only the scales change; the rectangle follows when SizeToBox is called.
void ZVEPS::SetScales(double p_x, double p_y)
{
    m_x_scale = p_x;
    m_y_scale = p_y;
}

bool ZVEPS::ImportPostScript(ZVStringRef p_file_name, ZVStreamRef p_stream)
{
    size_t t_size;
    // The limit leaves room for the terminating 0 within 32 bits.
    if (!ZVStreamGetAvailableForRead(p_stream, t_size) || t_size > UINT32_MAX - 1)
        return false;
    // The stream is read into a new buffer and the old text is freed only after that succeeds, so
    // a failed import keeps the previous document.
    uint8_t *t_text;
    if (!ZVMemoryAllocate(t_size + 1, t_text))
        return false;
    if (t_size != 0 && !ZVStreamRead(p_stream, t_text, t_size))
    {
        ZVMemoryDeallocate(t_text);
        return false;
    }
    t_text[t_size] = 0;
    ZVMemoryDeallocate(m_postscript);
    m_postscript = t_text;
    m_postscript_size = uint32_t(t_size);

    if (p_file_name != nullptr)
    {
        uint32_t t_length = ZVStringGetLength(p_file_name);
        uint32_t t_start = 0;
        // Finds the character after the last slash: "/a/b.eps" gives a start of 3 and the name
        // "b.eps". Should the name not be created, the control keeps its old one and the import
        // goes on.
        for (uint32_t i = 0; i < t_length; i++)
            if (ZVStringGetCharAtIndex(p_file_name, i) == '/')
                t_start = i + 1;
        ZVAutoRelease<ZVStringRef> t_leaf;
        ZVAutoRelease<ZVNameRef> t_name;
        if (ZVStringCopySubstring(p_file_name, ZVRange{t_start, t_length - t_start}, t_leaf.Out()) &&
            ZVNameCreate(t_leaf.Get(), t_name.Out()))
            SetName(t_name.Get());
    }
    // Parse comes first because SizeToBox works from the box it finds.
    Parse();
    SizeToBox();
    return true;
}

void ZVEPS::Parse()
{
    // Everything derived from the text is reset first, so a document without a box or pages does
    // not inherit those of the one before.
    m_box_x = 0;
    m_box_y = 0;
    m_box_width = kZVEPSDefaultBoxWidth;
    m_box_height = kZVEPSDefaultBoxHeight;
    ZVMemoryDeallocate(m_page_offsets);
    m_page_offsets = nullptr;
    m_page_count = 0;
    if (m_postscript == nullptr)
        return;

    // A DOS EPS binary keeps the PostScript as one section of its file; a header whose section lies outside
    // the file leaves the text as it is.
    if (m_postscript_size >= kDosEpsHeaderSize && m_postscript[0] == kDosEpsMark)
    {
        uint32_t t_offset = ReadLittleEndian32(m_postscript + 4);
        uint32_t t_length = ReadLittleEndian32(m_postscript + 8);
        // The length is compared with what remains after the offset, since adding the two could
        // overflow 32 bits. In a file of 2000 bytes, offset 30 and length 1000 pass; length 1971
        // does not.
        if (t_offset <= m_postscript_size && t_length <= m_postscript_size - t_offset)
        {
            // The section slides down within the same buffer, and the ranges may overlap, hence
            // memmove. The terminating 0 fits because the text can only get shorter.
            memmove(m_postscript, m_postscript + t_offset, t_length);
            m_postscript[t_length] = 0;
            m_postscript_size = t_length;
        }
    }

    uint32_t t_begin = Find(m_postscript, m_postscript_size, 0, kBeginPreview, false);
    if (t_begin < m_postscript_size)
    {
        uint32_t t_end = Find(m_postscript, m_postscript_size, t_begin + 1, kEndPreview, false);
        if (t_end < m_postscript_size)
        {
            // The cut runs from the newline before the opening comment to the end of the closing
            // one. The newline after that stays, so the lines on either side remain apart. A
            // preview with no closing comment is left in place.
            uint32_t t_after = t_end + uint32_t(strlen(kEndPreview));
            memmove(m_postscript + t_begin, m_postscript + t_after, m_postscript_size - t_after);
            m_postscript_size -= t_after - t_begin;
            m_postscript[m_postscript_size] = 0;
        }
    }

    uint32_t t_box = Find(m_postscript, m_postscript_size, 0, kBoundingBox, true);
    // The pattern has 15 characters, so with one space the value starts at 16. The value "(atend)"
    // means the real box comes later, and the search resumes at 24, past it. If no second box
    // follows, the default box stands.
    if (t_box < m_postscript_size && t_box + 16 + 7 <= m_postscript_size &&
        memcmp(m_postscript + t_box + 16, "(atend)", 7) == 0)
        t_box = t_box + 24 <= m_postscript_size ? Find(m_postscript, m_postscript_size, t_box + 24, kBoundingBox, true)
                                                : m_postscript_size;
    if (t_box < m_postscript_size)
    {
        // The text ends in a 0 byte, so the numbers are read within it.
        const char *t_cursor = reinterpret_cast<const char *>(m_postscript) + t_box + strlen(kBoundingBox);
        double t_numbers[4];
        uint32_t t_read = 0;
        while (t_read < 4)
        {
            char *t_end;
            t_numbers[t_read] = strtod(t_cursor, &t_end);
            if (t_end == t_cursor)
                break;
            t_cursor = t_end;
            t_read++;
        }
        // All four numbers are needed, or the default box stays. They are two corners, so "10 20
        // 110 220" gives origin 10, 20 and size 100 by 200. Sizes are subtracted before fractions
        // are dropped.
        if (t_read == 4)
        {
            m_box_x = int16_t(t_numbers[0]);
            m_box_y = int16_t(t_numbers[1]);
            m_box_width = uint16_t(int32_t(t_numbers[2] - t_numbers[0]));
            m_box_height = uint16_t(int32_t(t_numbers[3] - t_numbers[1]));
        }
    }

    // Page offsets point just past the newline of each page comment.
    uint32_t t_count = 0;
    for (uint32_t t_at = Find(m_postscript, m_postscript_size, 0, kPage, false); t_at < m_postscript_size;
         t_at = Find(m_postscript, m_postscript_size, t_at + 1, kPage, false))
        t_count++;
    // The first pass counts so that the array can be allocated at its exact size. With no pages,
    // more than the 16-bit count holds, or no memory, the control keeps a null array and a count
    // of 0.
    if (t_count == 0 || t_count > UINT16_MAX || !ZVMemoryAllocate(size_t(t_count) * sizeof(uint32_t), m_page_offsets))
        return;
    uint32_t t_index = 0;
    for (uint32_t t_at = Find(m_postscript, m_postscript_size, 0, kPage, false); t_at < m_postscript_size;
         t_at = Find(m_postscript, m_postscript_size, t_at + 1, kPage, false))
        m_page_offsets[t_index++] = t_at + 1;
    m_page_count = uint16_t(t_count);
}

void ZVEPS::SizeToBox()
{
    double t_fx, t_fy;
    ZVEPSGetPointsPerPixel(t_fx, t_fy);
    int32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? 2 * m_border_width : 0;
    // Box points become pixels: width 200 at scale 1.0 is 200 / 0.75, cut to 266, and a shown
    // border of 2 adds 4. Writing m_rect directly bypasses SetRect, which would refit the scales
    // to the truncated size.
    m_rect.width = uint16_t(int32_t(m_box_width * m_x_scale / t_fx) + t_border);
    m_rect.height = uint16_t(int32_t(m_box_height * m_y_scale / t_fy) + t_border);
}

void ZVEPS::FitScale()
{
    double t_fx, t_fy;
    ZVEPSGetPointsPerPixel(t_fx, t_fy);
    int32_t t_border = GetFlag(kZVObjectFlagShowBorder) ? 2 * m_border_width : 0;
    double w = double(m_rect.width) - t_border, h = double(m_rect.height) - t_border;
    // A box of no size has no scale that fits it.
    if (m_box_width == 0 || m_box_height == 0)
        return;
    if (GetFlag(kZVEPSFlagSeparateScales))
    {
        m_x_scale = w * t_fx / m_box_width;
        m_y_scale = h * t_fy / m_box_height;
        return;
    }
    // Cross-multiplying compares w / box width with h / box height, and the tighter side sets both
    // scales. A 100 by 200 box in 300 by 300 pixels is bound by height: 300 * 0.75 / 200 = 1.125.
    double t_scale = w * m_box_height >= h * m_box_width ? h * t_fx / m_box_height : w * t_fx / m_box_width;
    m_x_scale = m_y_scale = t_scale;
}

void ZVEPS::SetRect(const ZVRectangle &p_rect)
{
    // The sizes are compared before the base class takes the new rectangle. A mere move leaves the
    // scales alone.
    bool t_resized = p_rect.width != m_rect.width || p_rect.height != m_rect.height;
    ZVControl::SetRect(p_rect);
    if (t_resized)
        FitScale();
}

// ---- Mouse.

bool ZVEPS::MouseDown(uint32_t p_button)
{
    // A second button pressed while one is down is refused, so one press pairs with one release.
    if (GetState(kZVControlStatePressed))
        return false;
    SetState(kZVControlStatePressed, true);
    if (p_button == 2 || p_button == 3)
    {
        MessageWithNumber(kZVNameMouseDown, p_button);
        return true;
    }
    switch (ToolOf(this))
    {
    case kToolBrowse:
        MessageWithNumber(kZVNameMouseDown, 1);
        return true;
    case kToolHelp:
        return true;
    case kToolPointer:
        MouseDownWithTool(true);
        return true;
    default:
        // Other tools do not handle the press, so the state is undone; otherwise MouseUp would
        // answer a release that was not this control's.
        SetState(kZVControlStatePressed, false);
        return false;
    }
}

bool ZVEPS::MouseUp(uint32_t p_button)
{
    if (!GetState(kZVControlStatePressed))
        return false;
    SetState(kZVControlStatePressed, false);
    // A release counts as inside by the last recorded mouse position, and this decides between the
    // mouse-up and the release message.
    bool t_inside = ZVU_point_in_rect(m_rect, m_last_mouse.x, m_last_mouse.y);
    if (p_button == 2 || p_button == 3)
    {
        MessageWithNumber(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, p_button);
        return true;
    }
    // The tool is asked for again here, so a tool changed while the button was down decides how
    // the release is handled.
    switch (ToolOf(this))
    {
    case kToolBrowse:
        MessageWithNumber(t_inside ? kZVNameMouseUp : kZVNameMouseRelease, 1);
        return true;
    case kToolHelp:
        SendHelp();
        return true;
    case kToolPointer:
        EndMouseDrag(true, false);
        return true;
    default:
        return false;
    }
}

// ---- Free forms.

ZVEPS *ZVEPSCast(ZVObject *p_object)
{
    // Both the type and the property table must match before the static_cast, which itself checks
    // nothing.
    if (p_object == nullptr || p_object->GetType() != kZVChunkTypeEPS ||
        p_object->GetPropertyTable() != &kZVEPSPropertyTable)
        return nullptr;
    return static_cast<ZVEPS *>(p_object);
}

void ZVEPSGetPointsPerPixel(double &r_x, double &r_y)
{
    r_x = kPointsPerPixel;
    r_y = kPointsPerPixel;
}

ZVControl *ZVEPSCreate()
{
    return new (std::nothrow) ZVEPS();
}
