// The font bodies: the font functions, measureText, and start and stop using font, over the font cache
// and its provider.
#include "engine/exec/exec_text.h"

#include "engine/exec/exec_messaging.h"
#include "engine/objects/geometry.h"
#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/text/font_cache.h"
#include "engine/text/font_provider.h"
#include "engine/text/text_layout_services.h"
#include "foundation/list.h"
#include "foundation/name.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "foundation/value.h"

namespace
{

// A font name counts up to its first comma ("Arial,12" names Arial).
bool FontName(ZVStringRef p_font, ZVStringRef &r_name)
{
    uint32_t t_comma;
    // The index is written only when a comma is found, so the substring is taken on that path
    // alone. A leading comma, as in ",12", is found at index 0 and gives an empty name, which
    // still counts as success.
    if (p_font != nullptr && ZVStringFirstIndexOfChar(p_font, ',', 0, kZVStringOptionExact, t_comma))
        return ZVStringCopySubstring(p_font, ZVRangeMake(0, t_comma), r_name);
    // Without a comma the whole string is the name. A null font is read as the empty string, so
    // callers may pass null.
    return ZVStringCopy(p_font != nullptr ? p_font : kZVEmptyString, r_name);
}

// Sets the error status but does not end the caller: each body must return by itself after calling
// it, and its result then stays unset.
bool Fail(ZVExecContext &x_context)
{
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

} // namespace

void ZVTextEvalFontLanguage(ZVExecContext &x_context, ZVStringRef p_font, ZVNameRef &r_result)
{
    ZVAutoRelease<ZVStringRef> t_name;
    ZVAutoRelease<ZVNameRef> t_font_name;
    if (!FontName(p_font, t_name.Out()) || !ZVNameCreate(t_name.Get(), t_font_name.Out()))
    {
        Fail(x_context);
        return;
    }
    // The language of the character set a font covers: its first script that has a glyph.
    static const struct
    {
        codepoint_t probe;
        const char *language;
    } kLanguages[] = {{'A', "english"},  {0x0627, "arabic"}, {0x05D0, "hebrew"}, {0x4E2D, "chinese"},
                      {0xAC00, "korean"}, {0x0E01, "thai"},   {0x03B1, "greek"},  {0x0430, "russian"}};
    ZVFont *t_font = nullptr;
    // This answer stands both when the font cannot be created and when it has none of the probed
    // characters, so neither case is an error.
    const char *t_language = "unicode";
    if (ZVFontCreate(t_font_name.Get(), 0, 12, t_font))
    {
        // The order of the table decides: a font with both a Latin A and Arabic letters answers
        // "english", because the loop stops at the first character found.
        for (const auto &t_entry : kLanguages)
            if (ZVFontHasChar(t_font, t_entry.probe))
            {
                t_language = t_entry.language;
                break;
            }
        // Reached after a hit as well as after a full pass, since the break leaves only the loop.
        // That keeps the one release matched to the creation.
        ZVFontRelease(t_font);
    }
    // The caller receives a reference of its own and has to release it.
    r_result = ZVValueRetain(ZVNAME(t_language));
}

namespace
{
// One line per element of a list the provider gives for the family the font names; an unknown family
// gives the empty string.
void FamilyList(ZVExecContext &x_context, ZVStringRef p_font,
                bool (*p_list)(ZVStringRef p_family, ZVProperListRef &r_list), ZVStringRef &r_result)
{
    ZVAutoRelease<ZVStringRef> t_name;
    ZVAutoRelease<ZVProperListRef> t_items;
    if (!FontName(p_font, t_name.Out()))
    {
        Fail(x_context);
        return;
    }
    // A provider that cannot list (no fonts at all) fails the function.
    if (!p_list(t_name.Get(), t_items.Out()))
    {
        Fail(x_context);
        return;
    }
    // Held as a plain reference, not in an auto-release holder, because the final copy to a string
    // also releases the list.
    ZVListRef t_list;
    if (!ZVListCreateMutable('\n', t_list))
    {
        Fail(x_context);
        return;
    }
    bool t_done = true;
    // The first append that fails ends the loop, and the flag carries the failure to the check
    // below.
    for (uint32_t i = 0; i < ZVProperListGetLength(t_items.Get()) && t_done; i++)
        t_done = ZVListAppend(t_list, ZVProperListFetchElementAtIndex(t_items.Get(), i));
    // When an append failed, the copy is not attempted and the list still belongs to this
    // function, hence the release inside. When the copy itself was tried, the list has been handed
    // over and must not be released a second time.
    if (!t_done || !ZVListCopyAsStringAndRelease(t_list, r_result))
    {
        if (!t_done)
            ZVValueRelease(t_list);
        Fail(x_context);
    }
}
} // namespace

void ZVTextEvalFontSizes(ZVExecContext &x_context, ZVStringRef p_font, ZVStringRef &r_result)
{
    // Only the provider's list function differs between sizes and styles; name parsing, joining
    // and failure handling are shared.
    FamilyList(x_context, p_font, g_zv_font_provider->list_sizes, r_result);
}

void ZVTextEvalFontNames(ZVExecContext &x_context, ZVStringRef, ZVStringRef &r_result)
{
    // These names come first in the answer, ahead of the provider's families, in the order written
    // here.
    static const char *const kThemeFonts[] = {"(Default)", "(Styled Text)", "(Menu)", "(Text)",
                                              "(Message)", "(Tooltip)",     "(System)"};
    ZVListRef t_list;
    if (!ZVListCreateMutable('\n', t_list))
    {
        Fail(x_context);
        return;
    }
    bool t_done = true;
    // After a failed append the loop still runs on, but the flag comes first in the test, so
    // nothing more is appended.
    for (const char *t_name : kThemeFonts)
        t_done = t_done && ZVListAppend(t_list, ZVSTR(t_name));
    ZVProperListRef t_families = nullptr;
    // A provider without a family list still answers the theme's names.
    if (t_done && g_zv_font_provider->list_families(t_families))
    {
        // The families follow the theme names in the provider's order, with no sorting and no
        // removal of duplicates.
        for (uint32_t i = 0; i < ZVProperListGetLength(t_families) && t_done; i++)
            t_done = ZVListAppend(t_list, ZVProperListFetchElementAtIndex(t_families, i));
        // Released after a broken-off loop too; only a list the provider reported as given gets
        // here.
        ZVValueRelease(t_families);
    }
    if (!t_done || !ZVListCopyAsStringAndRelease(t_list, r_result))
    {
        // Same ownership rule as in FamilyList: the list is released here only if the copying call
        // never received it.
        if (!t_done)
            ZVValueRelease(t_list);
        Fail(x_context);
    }
}

// The size does not change which faces a family has.
void ZVTextEvalFontStyles(ZVExecContext &x_context, ZVStringRef p_font, uint32_t, ZVStringRef &r_result)
{
    FamilyList(x_context, p_font, g_zv_font_provider->list_styles, r_result);
}

void ZVTextEvalMeasureText(ZVExecContext &x_context, ZVObject *p_object, uint32_t, ZVStringRef p_text,
                           ZVStringRef p_mode, bool p_unicode, ZVStringRef &r_result)
{
    // Owns the decoded text until the function returns, because t_text merely borrows it for the
    // measuring below.
    ZVAutoRelease<ZVStringRef> t_decoded;
    ZVStringRef t_text = p_text;
    if (p_unicode && p_text != nullptr)
    {
        // measureUnicodeText takes the text as UTF-16 bytes.
        char_t *t_bytes;
        uint32_t t_count;
        // Each native character stands for one byte of UTF-16. Clearing the lowest bit of the
        // count drops an odd last byte: 5 bytes become 4, which is two code units. The creating
        // call takes over the buffer, so it is not freed here.
        if (!ZVStringConvertToNative(p_text, t_bytes, t_count) ||
            !ZVStringCreateWithBytesAndRelease(reinterpret_cast<byte_t *>(t_bytes), t_count & ~1u,
                                               kZVStringEncodingUTF16LE, false, t_decoded.Out()))
        {
            Fail(x_context);
            return;
        }
        t_text = t_decoded.Get();
    }
    // Without an object there is no font to measure with, and the answer is built from zeros: "0"
    // for width, "0,0" for size.
    ZVRectangle t_rect = p_object != nullptr ? ZVObjectMeasureText(p_object, t_text) : ZVRectangle{0, 0, 0, 0};
    // A missing or empty mode means width. Bounds are given as left, top, right and bottom, not as
    // width and height: x 2, y -10, width 30, height 12 gives "2,-10,32,2".
    bool t_done;
    if (p_mode == nullptr || ZVStringIsEmpty(p_mode) || ZVStringIsEqualToCString(p_mode, "width", kZVStringOptionCaseless))
        t_done = ZVStringFormat(r_result, "%d", int(t_rect.width));
    else if (ZVStringIsEqualToCString(p_mode, "size", kZVStringOptionCaseless))
        t_done = ZVStringFormat(r_result, "%d,%d", int(t_rect.width), int(t_rect.height));
    else if (ZVStringIsEqualToCString(p_mode, "bounds", kZVStringOptionCaseless))
        t_done = ZVStringFormat(r_result, "%d,%d,%d,%d", int(t_rect.x), int(t_rect.y), t_rect.x + t_rect.width,
                                t_rect.y + t_rect.height);
    else
        t_done = false;
    // An unknown mode and a failed format both end here as an error.
    if (!t_done)
        Fail(x_context);
}

// ---- start and stop using font: the font files go to the layout seam.

void ZVTextExecStartUsingFont(ZVExecContext &x_context, ZVStringRef p_path, bool p_globally)
{
    ZVAutoRelease<ZVStringRef> t_path;
    // The path is resolved first, and loading is tried only with a resolved path. Either failure
    // is told through the result and leaves the error status alone, so the script can test for it.
    if (!ZVSystemResolvePath(p_path, t_path.Out()) ||
        !g_zv_text_layout_services->load_font_file(t_path.Get(), p_globally))
    {
        x_context.SetResultNativeString("can't load font file");
        return;
    }
    // Success empties the result, so that a message from an earlier command is not taken for a
    // failure of this one.
    x_context.SetResultNativeString("");
}

void ZVTextExecStopUsingFont(ZVExecContext &x_context, ZVStringRef p_path)
{
    ZVAutoRelease<ZVStringRef> t_path;
    // Resolved the same way as when the font was started, so that the same script path leads to
    // the same file.
    if (!ZVSystemResolvePath(p_path, t_path.Out()) || !g_zv_text_layout_services->unload_font_file(t_path.Get()))
    {
        x_context.SetResultNativeString("can't unload font file");
        return;
    }
    x_context.SetResultNativeString("");
}

void ZVEngineGetFontFilesInUse(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    if (!ZVFontListLoadedFiles(r_value))
        Fail(x_context);
}
