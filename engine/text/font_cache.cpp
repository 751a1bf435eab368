/*
 * Shares platform fonts between users by reference count and measures text with them through a
 * replaceable provider. A font is looked up by name, flags, size and current provider, created on
 * a miss, and leaves the list when its last reference goes. Text is measured by cutting it into
 * pieces, mostly at spaces, and adding up their widths or handing short texts over with their
 * piece bounds. Separately, a list of loaded font files is kept, and a counter rises whenever that
 * list changes. The font list, file list and counter are shared by the whole process.
 */
#include "engine/text/font_cache.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/text/font_provider.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"

class ZVFont
{
  public:
    uint32_t references;
    ZVFont *next;
    ZVNameRef name;
    uint32_t flags;
    uint32_t size;
    int32_t fixed_advance;
    void *platform;
    // The provider that made the platform font, which alone may free it: tests swap providers while
    // fonts are held.
    const ZVFontProvider *provider;
    ZVFontProviderMetrics metrics;
};

namespace
{

// The list itself holds no reference: a font stays on it just as long as somebody has retained it,
// and ZVFontRelease unlinks it before freeing.
ZVFont *s_fonts = nullptr;

// One entry per loaded path, compared without regard to case. The entry owns its copy of the path.
struct LoadedFile
{
    LoadedFile *next;
    ZVStringRef path;
    bool globally;
};
LoadedFile *s_files = nullptr;

} // namespace

uint32_t ZVFontFlagsFromTextStyle(uint16_t p_style)
{
    // The low four bits are the weight and the next four the width, with 5 as the plain value of
    // each. 0x157 has weight 7, width 5 and the italic bit, so it gives bold and italic; 0x55
    // gives no flags.
    uint32_t t_weight = p_style & 0xF, t_width = (p_style >> 4) & 0xF;
    uint32_t t_flags = 0;
    if (t_weight > 5 && t_weight <= 9)
        t_flags |= kZVFontCreationBold;
    if (p_style & 0x100)
        t_flags |= kZVFontCreationItalic;
    if (p_style & 0x200)
        t_flags |= kZVFontCreationOblique;
    if (t_width >= 6 && t_width <= 9)
        t_flags |= kZVFontCreationExpanded;
    if (t_width < 5)
        t_flags |= kZVFontCreationCondensed;
    return t_flags;
}

uint16_t ZVTextStyleFromFontFlags(uint32_t p_flags)
{
    // Starts from plain weight and width, 5 each, whose bits combine with 7 to give exactly 7. The
    // way back is coarser than the way in: weights 6 to 9 all become bold, and bold always returns
    // as 7.
    uint16_t t_style = 0x55;
    if (p_flags & kZVFontCreationItalic)
        t_style |= 0x100;
    if (p_flags & kZVFontCreationOblique)
        t_style |= 0x200;
    if (p_flags & kZVFontCreationBold)
        t_style |= 7;
    if (p_flags & kZVFontCreationExpanded)
        t_style |= 0x70;
    // Condensed needs the width bits cleared first, as 3 cannot be reached from 5 by adding bits.
    // Coming last, it also wins when both expanded and condensed are set.
    if (p_flags & kZVFontCreationCondensed)
        t_style = uint16_t((t_style & ~0xF0) | 0x30);
    return t_style;
}

static float MeasureWhole(ZVFont *p_font, const unichar_t *p_chars, uint32_t p_count)
{
    return p_font->provider->measure(p_font->platform, p_chars, p_count, nullptr);
}

// A font whose space and "i", "l", "m", "w" all measure the same is monospaced: its advance travels with
// it so that layout can take the fast path.
static int32_t FixedAdvance(ZVFont *p_font)
{
    static const unichar_t kProbe[] = {u' ', u'i', u'l', u'm', u'w'};
    float t_space = MeasureWhole(p_font, kProbe, 1);
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    // Zero as the result means that the font has no fixed advance.
    if (!(t_space > 0))
        return 0;
    for (uint32_t i = 1; i < 5; i++)
        if (MeasureWhole(p_font, kProbe + i, 1) != t_space)
            return 0;
    // Rounds to the nearest whole unit: 7.6 becomes 8 and 7.4 becomes 7.
    return int32_t(std::floor(t_space + 0.5f));
}

bool ZVFontCreate(ZVNameRef p_name, uint32_t p_flags, uint32_t p_size, ZVFont *&r_font)
{
    // The name is compared by reference, not by its characters. The provider is part of the key,
    // so a font made by an earlier provider is not handed out after a swap.
    for (ZVFont *t_font = s_fonts; t_font != nullptr; t_font = t_font->next)
        if (t_font->name == p_name && t_font->flags == p_flags && t_font->size == p_size &&
            t_font->provider == &g_zv_font_provider.Get())
        {
            r_font = ZVFontRetain(t_font);
            return true;
        }
    void *t_platform = nullptr;
    if (!g_zv_font_provider->create(p_name, uint16_t(p_size), ZVTextStyleFromFontFlags(p_flags), t_platform))
        return false;
    ZVFont *t_font = new (std::nothrow) ZVFont{};
    if (t_font == nullptr)
    {
        g_zv_font_provider->release(t_platform);
        return false;
    }
    // The single reference belongs to the caller, who gives it back with ZVFontRelease.
    t_font->references = 1;
    t_font->name = p_name != nullptr ? static_cast<ZVNameRef>(ZVValueRetain(p_name)) : nullptr;
    t_font->flags = p_flags;
    t_font->size = p_size;
    t_font->platform = t_platform;
    t_font->provider = &g_zv_font_provider.Get();
    g_zv_font_provider->get_metrics(t_platform, t_font->metrics);
    // Measuring goes through the font's own provider and platform fields, so both must be set by
    // now. The font joins the list only after this, when it is complete.
    t_font->fixed_advance = FixedAdvance(t_font);
    t_font->next = s_fonts;
    s_fonts = t_font;
    r_font = t_font;
    return true;
}

ZVFont *ZVFontRetain(ZVFont *p_font)
{
    if (p_font != nullptr)
        p_font->references++;
    return p_font;
}

void ZVFontRelease(ZVFont *p_font)
{
    if (p_font == nullptr || --p_font->references != 0)
        return;
    // Walks the links and not the fonts, so that removing the first font needs no special case.
    for (ZVFont **t_link = &s_fonts; *t_link != nullptr; t_link = &(*t_link)->next)
        if (*t_link == p_font)
        {
            *t_link = p_font->next;
            break;
        }
    // Uses the provider stored in the font, as the global one may have changed since the font was
    // made.
    p_font->provider->release(p_font->platform);
    ZVValueRelease(p_font->name);
    delete p_font;
}

// The name is not retained for the caller, who must retain it to use it beyond the life of the
// font. A null font is accepted here and in the getters below, which then answer zero or false.
ZVNameRef ZVFontGetName(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->name : nullptr;
}

uint32_t ZVFontGetStyleFlags(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->flags : 0;
}

uint32_t ZVFontGetSize(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->size : 0;
}

bool ZVFontIsPrinterFont(const ZVFont *p_font)
{
    return p_font != nullptr && (p_font->flags & kZVFontCreationPrinter) != 0;
}

int32_t ZVFontGetFixedAdvance(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->fixed_advance : 0;
}

float ZVFontGetAscent(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->metrics.ascent : 0;
}

float ZVFontGetDescent(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->metrics.descent : 0;
}

float ZVFontGetLeading(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->metrics.leading : 0;
}

float ZVFontGetAverageCharWidth(const ZVFont *p_font)
{
    return p_font != nullptr ? p_font->metrics.average_char_width : 0;
}

bool ZVFontHasChar(const ZVFont *p_font, codepoint_t p_char)
{
    return p_font != nullptr && p_font->provider->has_char(p_font->platform, p_char);
}

uint32_t ZVFontCacheGetCount()
{
    uint32_t t_count = 0;
    for (ZVFont *t_font = s_fonts; t_font != nullptr; t_font = t_font->next)
        t_count++;
    return t_count;
}

// ---- Pieces.

static bool IsHighSurrogate(unichar_t p_unit)
{
    return p_unit >= 0xD800 && p_unit < 0xDC00;
}

// Calls back with the start and length of successive pieces that together cover the range. A space
// opens the piece that follows in reading direction: left to right "ab cd" gives (0, 2) and (2,
// 3), right to left (3, 2) and then (0, 3). Starts are indices into p_chars in both directions.
void ZVFontBreakText(const unichar_t *p_chars, uint32_t p_start, uint32_t p_length, bool p_right_to_left,
                     ZVFontPieceCallback p_callback, void *p_context)
{
    uint32_t t_remaining = p_length;
    // Right to left this counts the units already consumed from the end of the range; left to
    // right it is an index into the text.
    uint32_t t_offset = p_right_to_left ? 0 : p_start;
    while (t_remaining > 0)
    {
        uint32_t t_slash = 0, t_ordinary = 0;
        uint32_t i = 0;
        uint32_t t_piece = 0;
        bool t_cut = false;
        while (i < t_remaining)
        {
            // From 64 units on the scan stops as soon as it knows a place to cut, and runs further
            // only while it has none.
            if (i >= 64 && (t_slash != 0 || t_ordinary != 0))
                break;
            uint32_t t_pos = p_right_to_left ? p_start + p_length - t_offset - i - 1 : t_offset + i;
            codepoint_t t_char = p_chars[t_pos];
            uint32_t t_units = 1;
            // The test against the remaining length keeps the second half of a pair inside the
            // range. The units D83D DE00 give 0x10000 + 0xF400 + 0x200, which is 0x1F600, and
            // count as two so that no cut falls between them.
            if (!p_right_to_left && IsHighSurrogate(p_chars[t_pos]) && i + 1 < t_remaining)
            {
                t_char = 0x10000 + ((t_char - 0xD800) << 10) + (p_chars[t_pos + 1] - 0xDC00);
                t_units = 2;
            }
            else if (p_right_to_left && t_char >= 0xDC00 && t_char < 0xE000 && i + 1 < t_remaining &&
                     IsHighSurrogate(p_chars[t_pos - 1]))
            {
                t_char = 0x10000 + ((codepoint_t(p_chars[t_pos - 1]) - 0xD800) << 10) + (t_char - 0xDC00);
                t_units = 2;
            }
            // No cut is noted at the first character, so each piece holds at least one unit and
            // the outer loop is sure to end.
            if (i >= 1)
            {
                if (t_char == ' ')
                {
                    t_piece = i;
                    t_cut = true;
                    break;
                }
                // A slash takes precedence: once one is noted, ordinary positions are no longer
                // updated. Combining marks are passed over as cutting places, which keeps a mark
                // from being split from its neighbour there.
                if (t_char == '/')
                    t_slash = i;
                else if (t_slash == 0 && !ZVUnicodeIsCombiningMark(t_char))
                    t_ordinary = i;
            }
            i += t_units;
        }
        if (!t_cut)
        {
            // A scan that reached the end yields the whole rest. For 100 letters without a space
            // or slash it stops at 64 with 63 as the last noted place, giving pieces of 63 and 37,
            // while exactly 64 letters stay in one piece.
            if (t_remaining < 64 || i >= t_remaining)
                t_piece = t_remaining;
            else if (t_slash != 0)
                t_piece = t_slash;
            else if (t_ordinary != 0)
                t_piece = t_ordinary;
            else
                t_piece = t_remaining;
        }
        uint32_t t_first = p_right_to_left ? p_start + p_length - t_offset - t_piece : t_offset;
        p_callback(p_context, t_first, t_piece);
        t_offset += t_piece;
        t_remaining -= t_piece;
    }
}

namespace
{
struct MeasureState
{
    ZVFont *font;
    const unichar_t *chars;
    const float *transform;
    float width;
};

void MeasurePiece(void *p_context, uint32_t p_start, uint32_t p_length)
{
    MeasureState &t_state = *static_cast<MeasureState *>(p_context);
    t_state.width += t_state.font->provider->measure(t_state.font->platform, t_state.chars + p_start, p_length,
                                                 t_state.transform);
}

void NotePiece(void *p_context, uint32_t p_start, uint32_t p_length)
{
    std::vector<uint32_t> &t_pieces = *static_cast<std::vector<uint32_t> *>(p_context);
    // Each piece takes two entries, start then length, which is why the piece count passed to the
    // provider is half the vector's size.
    t_pieces.push_back(p_start);
    t_pieces.push_back(p_length);
}

// Texts up to this long are handed to the provider with their pieces, for it to shape them at once.
constexpr uint32_t kPiecesAtOnceLimit = 64;
} // namespace

float ZVFontMeasureCharsFloat(ZVFont *p_font, const unichar_t *p_chars, uint32_t p_count, const float *p_transform)
{
    if (p_font == nullptr || p_font->platform == nullptr || p_chars == nullptr || p_count == 0)
        return 0;
    // The combined call is optional for a provider. Without it, or for texts over 64 units, each
    // piece is measured on its own and the widths are summed.
    if (p_font->provider->measure_pieces != nullptr && p_count <= kPiecesAtOnceLimit)
    {
        // Kept between calls for its capacity, so repeated short measurements seldom allocate; it
        // has to be cleared before each use.
        static std::vector<uint32_t> s_pieces;
        s_pieces.clear();
        ZVFontBreakText(p_chars, 0, p_count, false, NotePiece, &s_pieces);
        return p_font->provider->measure_pieces(p_font->platform, p_chars, p_count, s_pieces.data(),
                                                uint32_t(s_pieces.size() / 2), p_transform);
    }
    MeasureState t_state{p_font, p_chars, p_transform, 0};
    ZVFontBreakText(p_chars, 0, p_count, false, MeasurePiece, &t_state);
    return t_state.width;
}

// The range is not clamped here, so the caller must keep it inside the text. Either way the
// characters reach the measuring function starting at index 0.
float ZVFontMeasureTextSubstringFloat(ZVFont *p_font, ZVStringRef p_text, uint32_t p_start, uint32_t p_length,
                                      const float *p_transform)
{
    if (p_text == nullptr || p_length == 0)
        return 0;
    // A native string is widened into a copy: its own storage stays as it is. A label's fits on the stack.
    if (ZVStringIsNative(p_text))
    {
        // Room for the 64 units of a short text; the vector stays empty and allocates nothing
        // unless the text is longer.
        unichar_t t_short[kPiecesAtOnceLimit];
        std::vector<unichar_t> t_long;
        unichar_t *t_chars = t_short;
        if (p_length > kPiecesAtOnceLimit)
        {
            t_long.resize(p_length);
            t_chars = t_long.data();
        }
        ZVStringGetChars(p_text, ZVRangeMake(p_start, p_length), t_chars);
        return ZVFontMeasureCharsFloat(p_font, t_chars, p_length, p_transform);
    }
    const unichar_t *t_chars = ZVStringGetCharPtr(p_text);
    if (t_chars == nullptr)
        return 0;
    return ZVFontMeasureCharsFloat(p_font, t_chars + p_start, p_length, p_transform);
}

float ZVFontMeasureTextFloat(ZVFont *p_font, ZVStringRef p_text, const float *p_transform)
{
    return p_text != nullptr ? ZVFontMeasureTextSubstringFloat(p_font, p_text, 0, ZVStringGetLength(p_text), p_transform)
                             : 0;
}

int32_t ZVFontMeasureText(ZVFont *p_font, ZVStringRef p_text, const float *p_transform)
{
    // Rounds down, so a width of 7.9 is reported as 7.
    return int32_t(std::floor(ZVFontMeasureTextFloat(p_font, p_text, p_transform)));
}

// ---- Font files.

namespace
{
// Counts the changes of the loaded files, which may change what any font name finds.
uint32_t s_generation = 0;
} // namespace

uint32_t ZVFontGetGeneration()
{
    return s_generation;
}

// Loading a path again with the same flag does nothing and succeeds. With the other flag the file
// is unloaded and loaded anew, which raises the generation twice.
bool ZVFontLoadFile(ZVStringRef p_path, bool p_globally)
{
    for (LoadedFile *t_file = s_files; t_file != nullptr; t_file = t_file->next)
        if (ZVStringIsEqualTo(t_file->path, p_path, kZVStringOptionCaseless))
        {
            if (t_file->globally == p_globally)
                return true;
            if (!ZVFontUnloadFile(p_path))
                return false;
            // Unloading has freed the entry t_file points at, so the loop must not go on to its
            // next link.
            break;
        }
    if (!g_zv_font_provider->load_file(p_path))
        return false;
    // The path starts out null and the entry is not linked until the copy succeeds, so a failure
    // here only has to delete it and take back the provider's load.
    LoadedFile *t_file = new (std::nothrow) LoadedFile{s_files, nullptr, p_globally};
    if (t_file == nullptr || !ZVStringCopy(p_path, t_file->path))
    {
        delete t_file;
        g_zv_font_provider->unload_file(p_path);
        return false;
    }
    s_files = t_file;
    s_generation++;
    return true;
}

bool ZVFontUnloadFile(ZVStringRef p_path)
{
    for (LoadedFile **t_link = &s_files; *t_link != nullptr; t_link = &(*t_link)->next)
        if (ZVStringIsEqualTo((*t_link)->path, p_path, kZVStringOptionCaseless))
        {
            // The provider is given the path as spelled when it was loaded, which may differ in
            // case from p_path. If it refuses, the entry and the generation stay as they were.
            if (!g_zv_font_provider->unload_file((*t_link)->path))
                return false;
            LoadedFile *t_file = *t_link;
            *t_link = t_file->next;
            ZVValueRelease(t_file->path);
            delete t_file;
            s_generation++;
            return true;
        }
    // A path that is not on the list counts as already unloaded.
    return true;
}

bool ZVFontListLoadedFiles(ZVStringRef &r_list)
{
    ZVListRef t_list;
    if (!ZVListCreateMutable('\n', t_list))
        return false;
    // New files are put at the head, so the list names the most recently loaded one first, one
    // path to a line.
    for (LoadedFile *t_file = s_files; t_file != nullptr; t_file = t_file->next)
        if (!ZVListAppend(t_list, t_file->path))
        {
            ZVValueRelease(t_list);
            return false;
        }
    return ZVListCopyAsStringAndRelease(t_list, r_list);
}
