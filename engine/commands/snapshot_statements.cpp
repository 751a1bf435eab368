/*
 * Takes a picture of an object, an area or the whole screen, and either encodes it to a file or
 * container or puts it on the current card as a new image. ZVSnapshotSource reads the clauses that
 * say what to capture and renders them to a bitmap; the export and import statements each hold one
 * and pass it their own error codes. Render hands over ownership of the bitmap, so each Exec must
 * destroy it on every path after a successful call. A null bitmap means the error is already
 * raised and Exec just returns.
 */
#include "engine/commands/snapshot_statements.h"

#include <new>
#include <vector>

#include "engine/commands/command_parsing.h"
#include "engine/exec/exec_images.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/media/image_scale.h"
#include "engine/runtime/screen.h"
#include "engine/objects/control_reference.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "engine/stacks/card.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_visual_effects.h"
#include "foundation/data.h"
#include "foundation/string.h"
#include "foundation/system_file.h"

namespace
{

constexpr uint16_t kParseErrorSnapshotSource = 104;
constexpr uint16_t kParseErrorSnapshotTo = 107;
constexpr uint16_t kParseErrorSnapshotFormat = 102;
constexpr uint16_t kParseErrorSnapshotContainer = 105;
constexpr uint16_t kParseErrorSnapshotPalette = 482;

constexpr uint32_t kExecErrorExportFileNotOpened = 189;
constexpr uint32_t kExecErrorExportEncoding = 190;
constexpr uint32_t kExecErrorNothingToSnapshot = 191;
constexpr uint32_t kExecErrorImportBadWindow = 261;
constexpr uint32_t kExecErrorImportCantModify = 264;
constexpr uint32_t kExecErrorExportObjectSnapshot = 635;
constexpr uint32_t kExecErrorImportObjectSnapshot = 636;
constexpr uint32_t kExecErrorImportScreenSnapshot = 903;

// These ids also go straight to ZVImageExport when a palette is asked for, so they must agree with
// its numbering and not only with the switch in Encode.
constexpr uint32_t kFormatGIF = 4;
constexpr uint32_t kFormatJPEG = 5;
constexpr uint32_t kFormatPNG = 7;

bool ParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(x_point, true, false, r_expression) == kZVParseStatusNormal;
}

// The words that start an object reference after "from".
bool StartsObject(const ZVScriptPoint &p_point)
{
    static const char *const kWords[] = {"card",  "cd",     "button", "btn",     "field",  "fld",    "graphic",
                                         "grc",   "image",  "img",    "group",   "grp",    "scrollbar",
                                         "scrl",  "player", "widget", "control", "stack",  "this",   "me",
                                         "eps",   "background", "bg"};
    for (const char *t_word : kWords)
    {
        // Each word is tried on a fresh copy, so p_point stays before the word and the chunk
        // parser can read the reference from its start.
        ZVScriptPoint t_probe = p_point;
        if (ZVCommandTakeWord(t_probe, t_word))
            return true;
    }
    return false;
}

ZVCard *CurrentCard()
{
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    return t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
}

// Handles the export without a palette. PNG is the default case, but an unset format does not get
// this far, because ZVSnapshotExport::Parse fails unless a format word follows "as".
bool Encode(const ZVImageBitmap *p_bitmap, uint32_t p_format, std::vector<uint8_t> &r_bytes)
{
    switch (p_format)
    {
    case kFormatGIF:
        return ZVImageExportGIF(p_bitmap, true, r_bytes);
    case kFormatJPEG:
        return ZVImageExportJPEG(p_bitmap, nullptr, 100, r_bytes);
    default:
        return ZVImageExportPNG(p_bitmap, nullptr, r_bytes);
    }
}

} // namespace

// ---- The source.

ZVSnapshotSource::~ZVSnapshotSource()
{
    delete m_rect;
    delete m_window;
    delete m_object;
    delete m_size;
}

// Every clause is optional. With none of them all the pointers stay null, and Render takes the
// playing effect's frame or the whole screen. An object excludes a rectangle and a window, since
// they are set in opposite branches.
ZVParseStatus ZVSnapshotSource::Parse(ZVScriptPoint &x_point)
{
    if (ZVCommandTakeWord(x_point, "from"))
    {
        if (StartsObject(x_point))
        {
            if (!ZVCommandParseChunk(x_point, false, m_object))
                return ZVCommandFail(x_point, kParseErrorSnapshotSource);
        }
        else
        {
            // Both words are optional and their results are ignored: "from rect tArea" and "from
            // tArea" fill m_rect alike.
            ZVCommandTakeWord(x_point, "rect");
            ZVCommandTakeWord(x_point, "rectangle");
            if (!ParseExpression(x_point, m_rect))
                return ZVCommandFail(x_point, kParseErrorSnapshotSource);
            if (ZVCommandTakeWord(x_point, "of"))
            {
                ZVCommandTakeWord(x_point, "window");
                if (!ParseExpression(x_point, m_window))
                    return ZVCommandFail(x_point, kParseErrorSnapshotSource);
            }
        }
    }
    // The comma operator takes "size" if it is there, drops that answer and lets the expression
    // alone decide, so "at size tSize" and "at tSize" both work. Without "at" the right side does
    // not run and m_size stays null.
    if (ZVCommandTakeWord(x_point, "at") && (ZVCommandTakeWord(x_point, "size"), !ParseExpression(x_point, m_size)))
        return ZVCommandFail(x_point, kParseErrorSnapshotSource);
    // "without" is tried only when "with" is absent, so t_with alone gives the setting below. The
    // "with" of an export palette does not clash, because it comes after "to" and the format.
    bool t_with = ZVCommandTakeWord(x_point, "with");
    if (t_with || ZVCommandTakeWord(x_point, "without"))
    {
        if (!ZVCommandTakeWord(x_point, "effects"))
            return ZVCommandFail(x_point, kParseErrorSnapshotSource);
        m_with_effects = t_with;
    }
    return kZVParseStatusNormal;
}

// The caller owns the bitmap returned. An object comes first, then a window, then the frame of a
// running visual effect, and last the screen. p_object_error is used for the object branch,
// p_area_error for the size and the other sources.
ZVImageBitmap *ZVSnapshotSource::Render(ZVExecContext &x_context, uint32_t p_object_error, uint32_t p_area_error)
{
    ZVPoint t_size{};
    if (m_size != nullptr)
    {
        if (!x_context.EvalExprAsPoint(m_size, p_area_error, t_size))
            return nullptr;
        // Zero and negative sizes stop here, before anything is captured. The scaling step casts
        // to uint32_t, where a width of -1 would turn into 4294967295.
        if (t_size.x <= 0 || t_size.y <= 0)
        {
            x_context.Throw(p_area_error);
            return nullptr;
        }
    }
    ZVImageBitmap *t_bitmap = nullptr;
    if (m_object != nullptr)
    {
        ZVObject *t_object = nullptr;
        uint32_t t_part = 0;
        if (!m_object->GetObject(x_context, t_object, t_part, true) || t_object == nullptr)
        {
            x_context.Throw(p_object_error);
            return nullptr;
        }
        // The size is passed along with the object, so this picture does not go through t_sized
        // below.
        t_bitmap = ZVObjectSnapshot(t_object, nullptr, m_size != nullptr ? &t_size : nullptr, 1.0, m_with_effects);
        if (t_bitmap == nullptr)
            x_context.Throw(p_object_error);
        return t_bitmap;
    }
    ZVRectangle t_rect{};
    if (m_rect != nullptr && !x_context.EvalExprAsRectangle(m_rect, p_area_error, t_rect))
        return nullptr;
    // The id is still evaluated, so one that is not an integer raises its own error instead of the
    // area error.
    if (m_window != nullptr)
    {
        int32_t t_window;
        if (!x_context.EvalExprAsInt(m_window, kExecErrorImportBadWindow, t_window))
            return nullptr;
        // Windows are not opened here: no window id names one.
        x_context.Throw(p_area_error);
        return nullptr;
    }
    // A picture taken whole (an effect's frame, the screen's) is brought to the size asked for.
    auto t_sized = [&](ZVImageBitmap *p_picture) -> ZVImageBitmap * {
        // Takes over p_picture: it is either returned as it is or destroyed once the scaled copy
        // has been tried. The caller must not use its own pointer afterwards.
        if (m_size == nullptr)
            return p_picture;
        ZVImageBitmap *t_scaled = nullptr;
        bool t_ok = ZVImageBitmapScale(p_picture, uint32_t(t_size.x), uint32_t(t_size.y), 0, t_scaled);
        ZVImageBitmapDestroy(p_picture);
        if (!t_ok)
            x_context.Throw(p_area_error);
        return t_ok ? t_scaled : nullptr;
    };
    // While a visual effect plays, the screen shows its frame rather than the card.
    if (ZVObject *t_stack = ZVEngineGetDefaultStack())
        if (ZVImageBitmap *t_frame = ZVStackCopyEffectFrame(t_stack, m_rect != nullptr ? &t_rect : nullptr))
            return t_sized(t_frame);
    // Only a screen with a picture of itself gives an area of the screen: without a display there is no
    // screen to take, and a picture of the card would be passed off as one.
    if (g_engine.screen != nullptr && g_engine.screen->SnapshotScreen(m_rect != nullptr ? &t_rect : nullptr, t_bitmap))
        return t_sized(t_bitmap);
    x_context.Throw(p_area_error);
    return nullptr;
}

// ---- export snapshot.

ZVSnapshotExport::~ZVSnapshotExport()
{
    delete m_path;
    delete m_destination;
    delete m_palette;
}

// On success exactly one of m_path and m_destination is set, and m_format is one of the three
// format ids. Exec tests m_path alone and uses m_destination without a null check.
ZVParseStatus ZVSnapshotExport::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (m_source.Parse(x_point) != kZVParseStatusNormal)
        return kZVParseStatusError;
    if (!ZVCommandTakeWord(x_point, "to"))
        return ZVCommandFail(x_point, kParseErrorSnapshotTo);
    if (ZVCommandTakeWord(x_point, "file"))
    {
        if (!ParseExpression(x_point, m_path))
            return ZVCommandFail(x_point, kParseErrorSnapshotFormat);
    }
    else if (!ZVCommandParseChunk(x_point, true, m_destination))
        return ZVCommandFail(x_point, kParseErrorSnapshotContainer);
    if (!ZVCommandTakeWord(x_point, "as"))
        return ZVCommandFail(x_point, kParseErrorSnapshotFormat);
    if (ZVCommandTakeWord(x_point, "png"))
        m_format = kFormatPNG;
    else if (ZVCommandTakeWord(x_point, "gif"))
        m_format = kFormatGIF;
    else if (ZVCommandTakeWord(x_point, "jpeg") || ZVCommandTakeWord(x_point, "jpg"))
        m_format = kFormatJPEG;
    else
        return ZVCommandFail(x_point, kParseErrorSnapshotFormat);
    if (!ZVCommandTakeWord(x_point, "with"))
        return kZVParseStatusNormal;
    if (ZVCommandTakeWord(x_point, "standard"))
        m_palette_kind = 1;
    else if (ZVCommandTakeWord(x_point, "optimized"))
    {
        m_palette_kind = 2;
        // The probe looks for "palette" without consuming it. In "with optimized palette" no count
        // is read and m_palette stays null; in "with optimized 64 palette" the 64 goes into
        // m_palette. Either way the closing word is left for the check at the end.
        ZVScriptPoint t_probe(x_point);
        if (!ZVCommandTakeWord(t_probe, "palette") && !ParseExpression(x_point, m_palette))
            return ZVCommandFail(x_point, kParseErrorSnapshotPalette);
    }
    else if (ZVCommandTakeWord(x_point, "palette"))
    {
        // The word appears twice in this form, as in "with palette tColours palette": once here
        // and once as the closing word that all three forms share.
        m_palette_kind = 3;
        if (!ParseExpression(x_point, m_palette))
            return ZVCommandFail(x_point, kParseErrorSnapshotPalette);
    }
    else
        return ZVCommandFail(x_point, kParseErrorSnapshotPalette);
    if (!ZVCommandTakeWord(x_point, "palette"))
        return ZVCommandFail(x_point, kParseErrorSnapshotPalette);
    return kZVParseStatusNormal;
}

void ZVSnapshotExport::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    ZVAutoRelease<ZVStringRef> t_path;
    if (m_path != nullptr && !x_context.EvalExprAsString(m_path, kExecErrorExportFileNotOpened, t_path.Out()))
        return;
    // Path and palette are evaluated before the picture is taken, so a failure in either returns
    // with no bitmap to free.
    ZVImagePaletteSettings t_palette;
    if (m_palette_kind != 0 && !ZVInterfaceEvalExportPalette(x_context, m_palette_kind, m_palette, t_palette))
        return;
    ZVImageBitmap *t_bitmap = m_source.Render(x_context, kExecErrorExportObjectSnapshot, kExecErrorNothingToSnapshot);
    if (t_bitmap == nullptr)
        return;
    std::vector<uint8_t> t_bytes;
    // A palette maps the picture to its colours first (dithered, as images are by default).
    bool t_encoded = m_palette_kind != 0
                         ? ZVImageExport(t_bitmap, m_format, &t_palette, true, nullptr, 100, t_bytes, nullptr)
                         : Encode(t_bitmap, m_format, t_bytes);
    // The later steps need only t_bytes, so the bitmap goes now, whether or not the encoding
    // worked, and the returns below need not free it.
    ZVImageBitmapDestroy(t_bitmap);
    ZVAutoRelease<ZVDataRef> t_data;
    // The byte count is passed as uint32_t, so a larger buffer has to be refused: 4294967306 bytes
    // would be cut to 10 by the cast.
    if (!t_encoded || t_bytes.size() > UINT32_MAX ||
        !ZVDataCreateWithBytes(t_bytes.data(), uint32_t(t_bytes.size()), t_data.Out()))
    {
        x_context.Throw(kExecErrorExportEncoding);
        return;
    }
    if (m_path != nullptr)
    {
        // Disk access is checked just before the write, and only for a file; a container does not
        // need it.
        if (!x_context.CheckDiskAccess())
            return;
        if (!ZVSFileSetContents(t_path.Get(), t_data.Get()))
            x_context.Throw(kExecErrorExportFileNotOpened);
        return;
    }
    if (!m_destination->Set(x_context, 7, t_data.Get(), true))
        x_context.Throw(kExecErrorExportEncoding);
}

// ---- import snapshot.

ZVParseStatus ZVSnapshotImport::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return m_source.Parse(x_point);
}

void ZVSnapshotImport::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // The privacy check and the test for a stack that can be modified come before Render, so a
    // refused import captures nothing.
    if (!x_context.CheckPrivacyAccess())
        return;
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVCard *t_card = t_stack != nullptr ? t_stack->GetCurrentCard() : nullptr;
    // The null tests must stay in front of GetCantModify, which is called through t_stack.
    if (t_stack == nullptr || t_card == nullptr || t_stack->GetCantModify())
    {
        x_context.Throw(kExecErrorImportCantModify);
        return;
    }
    ZVImageBitmap *t_bitmap = m_source.Render(x_context, kExecErrorImportObjectSnapshot, kExecErrorImportScreenSnapshot);
    if (t_bitmap == nullptr)
        return;
    ZVControl *t_control = ZVTemplateCopyControl(kZVChunkTypeImage);
    ZVImage *t_image = t_control != nullptr ? ZVImageCast(t_control) : nullptr;
    // Covers both a missing template copy and a copy that is not an image. t_control is not on a
    // card yet, so it is deleted here; in the first case it is null and the delete does nothing.
    if (t_image == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        delete t_control;
        x_context.Throw(kExecErrorImportScreenSnapshot);
        return;
    }
    t_image->SetOwner(t_card);
    t_image->Attach(1, false);
    bool t_set = t_image->SetFromBitmap(t_bitmap, true);
    // This method owns the bitmap from Render, so it is released before the outcome is looked at.
    ZVImageBitmapDestroy(t_bitmap);
    if (!t_set)
    {
        x_context.Throw(kExecErrorImportScreenSnapshot);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_id;
    // On success the script finds the new image's long id in "it"; the earlier returns do not set
    // it.
    if (t_image->GetNames(kZVObjectNameFormLongId, t_id.Out()))
        x_context.SetIt(t_id.Get());
}

