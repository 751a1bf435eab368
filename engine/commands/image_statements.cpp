/*
 * Parses and runs the import, export, flip, rotate and crop statements. Parse takes words through
 * the shared command helpers and stores format ids, expressions and object chunks in the node;
 * Exec resolves the chunks to objects, evaluates the expressions and calls the image or media
 * services. The snapshot forms of import and export are handed whole to a nested statement, which
 * from then on does both the parsing and the running. Flip and rotate act on the current selection
 * when no image was named, whereas crop does nothing. Optional clauses are often tested on a copy
 * of the script point, so that the real one moves only when the clause is there.
 */
#include "engine/commands/image_statements.h"

#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/commands/snapshot_statements.h"
#include "engine/exec/exec_images.h"
#include "engine/exec/exec_import_media.h"
#include "engine/exec/exec_import_stack.h"
#include "engine/media/image_palette.h"
#include "engine/script/chunk.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/functions/function.h"
#include "engine/script/script_point.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace
{
// Parse errors.
constexpr uint16_t kZVParseErrorCropImage = 72;
constexpr uint16_t kZVParseErrorCropRectangle = 73;
constexpr uint16_t kZVParseErrorExportFormat = 102;
constexpr uint16_t kZVParseErrorExportMaskPath = 103;
constexpr uint16_t kZVParseErrorExportSource = 104;
constexpr uint16_t kZVParseErrorExportContainer = 105;
constexpr uint16_t kZVParseErrorExportMask = 106;
constexpr uint16_t kZVParseErrorExportTo = 107;
constexpr uint16_t kZVParseErrorExportNothing = 108;
constexpr uint16_t kZVParseErrorFlipImage = 133;
constexpr uint16_t kZVParseErrorFlipDirection = 134;
constexpr uint16_t kZVParseErrorImportPath = 191;
constexpr uint16_t kZVParseErrorImportMaskPath = 192;
constexpr uint16_t kZVParseErrorImportFormat = 193;
constexpr uint16_t kZVParseErrorImportFile = 194;
constexpr uint16_t kZVParseErrorImportFrom = 195;
constexpr uint16_t kZVParseErrorImportMask = 196;
constexpr uint16_t kZVParseErrorImportNothing = 197;
constexpr uint16_t kZVParseErrorImportContainer = 65;
constexpr uint16_t kZVParseErrorRotateImage = 352;
constexpr uint16_t kZVParseErrorRotateAngle = 353;
constexpr uint16_t kZVParseErrorExportPalette = 482;
constexpr uint16_t kZVParseErrorExportMetadata = 191;
constexpr uint32_t kZVExecErrorImportContainer = 131;
constexpr uint32_t kZVExecErrorExportPath = 188;
constexpr uint32_t kZVExecErrorImportPath = 261;

// The media-format words and their ids.
struct FormatWord
{
    const char *word;
    uint32_t id;
};
// Names for the ids that the code below branches on. They must agree with the numbers in
// kFormatWords.
constexpr uint32_t kFormatAudioClip = 1;
constexpr uint32_t kFormatEps = 3;
constexpr uint32_t kFormatVideoClip = 10;
constexpr uint32_t kFormatAiff = 13;
constexpr uint32_t kFormatMuLaw = 15;
constexpr uint32_t kFormatSnapshot = 8;
constexpr uint32_t kFormatStack = 9;
constexpr uint32_t kFormatRaw = 17;
// Several words may share an id: "ac" and "audioclip" are both 1, and "pbm", "pgm", "ppm" and
// "paint" are all 6. Once a word has been taken, only its id is known.
const FormatWord kFormatWords[] = {
    {"abgr", 19},  {"ac", 1},     {"aiff", 13}, {"argb", 18}, {"audioclip", 1}, {"bgra", 21}, {"bmp", 27},
    {"display", 2}, {"eps", 3},   {"flc", 10},  {"fli", 10},  {"gif", 4},       {"jpeg", 5},  {"mask", 6},
    {"paint", 6},  {"pbm", 6},    {"pgm", 6},   {"png", 7},   {"pnm", 6},       {"ppm", 6},   {"raw", 17},
    {"rgba", 20},  {"snapshot", 8}, {"stack", 9}, {"ulaw", 15}, {"vc", 10},     {"videoclip", 10}, {"wave", 14},
    {"xbm", 11},   {"xwd", 12},
};

bool TakeFormat(ZVScriptPoint &x_point, uint32_t &r_format)
{
    // When no word matches, r_format is left as it was. ZVExport::Parse relies on this when it
    // goes on to read an object in place of a format.
    for (const FormatWord &t_word : kFormatWords)
        if (ZVCommandTakeWord(x_point, t_word.word))
        {
            r_format = t_word.id;
            return true;
        }
    return false;
}

// The formats an image can be made from.
bool IsImageFormat(uint32_t p_format)
{
    // Accepts the ids 4 to 7, 11, 12, 17 to 21 and 27. So "jpeg" (5) and "rgba" (20) pass, while
    // "eps" (3) and "wave" (14) do not.
    return (p_format >= 4 && p_format <= 7) || p_format == 11 || p_format == 12 ||
           (p_format >= kFormatRaw && p_format <= 21) || p_format == 27;
}

bool ParseExpression(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(x_point, false, true, r_expression) == kZVParseStatusNormal;
}

// An image chunk when the next word starts one ("image", "img" or "this"...): the commands whose image is
// optional take it only then.
bool TakeOptionalImage(ZVScriptPoint &x_point, ZVChunk *&r_image, bool &r_failed)
{
    r_failed = false;
    // The test advances only the copy: the chunk parser below needs to see "image" or "img" itself
    // as the start of the chunk.
    ZVScriptPoint t_probe = x_point;
    if (!ZVCommandTakeWord(t_probe, "image") && !ZVCommandTakeWord(t_probe, "img"))
        return false;
    if (!ZVCommandParseChunk(x_point, false, r_image))
        r_failed = true;
    // True means that an image was begun, even if its chunk then failed to parse, so callers must
    // look at r_failed too. False means that the next word was neither of the two and the point
    // has not moved.
    return true;
}

bool ResolveObject(ZVExecContext &x_context, ZVChunk *p_chunk, uint32_t p_error, ZVObject *&r_object)
{
    uint32_t t_part = 0;
    r_object = nullptr;
    // A lookup that succeeds but finds no object counts as a failure as well. The caller chooses
    // the error, so each statement reports the problem in its own terms. The chunk must not be
    // null; callers with an optional one test it first.
    if (!p_chunk->GetObject(x_context, r_object, t_part, true) || r_object == nullptr)
    {
        x_context.Throw(p_error);
        return false;
    }
    return true;
}
} // namespace

// ---- import.

ZVImport::~ZVImport()
{
    delete m_snapshot;
    delete m_path;
    delete m_mask;
    delete m_container;
}

ZVParseStatus ZVImport::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtStatementEnd(x_point))
        return ZVCommandFail(x_point, kZVParseErrorImportNothing);
    if (!TakeFormat(x_point, m_format))
        return ZVCommandFail(x_point, kZVParseErrorImportFormat);
    if (m_format == kFormatSnapshot)
    {
        // The snapshot form is the snapshot statement's, from here to the end of the line.
        m_snapshot = new (std::nothrow) ZVSnapshotImport();
        return m_snapshot != nullptr ? m_snapshot->Parse(x_point) : kZVParseStatusError;
    }
    if (!ZVCommandTakeWord(x_point, "from"))
        return ZVCommandFail(x_point, kZVParseErrorImportFrom);
    // The result is ignored because "file" is optional: both "from file x" and "from x" are
    // accepted.
    ZVCommandTakeWord(x_point, "file");
    if (!ParseExpression(x_point, m_path))
        return ZVCommandFail(x_point, kZVParseErrorImportPath);
    // The mask is optional, but after "with" both the word "mask" and a path are required.
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "mask"))
            return ZVCommandFail(x_point, kZVParseErrorImportMask);
        if (!ParseExpression(x_point, m_mask))
            return ZVCommandFail(x_point, kZVParseErrorImportMaskPath);
    }
    // Without "in" or "into" the chunk parser is not called and m_container stays null. With
    // either word, a chunk that does not parse is an error.
    if ((ZVCommandTakeWord(x_point, "in") || ZVCommandTakeWord(x_point, "into")) &&
        !ZVCommandParseChunk(x_point, false, m_container))
        return ZVCommandFail(x_point, kZVParseErrorImportContainer);
    return kZVParseStatusNormal;
}

// Chooses the service by format id: snapshot, stack, clip or EPS, then the image formats. The
// branches before the image one evaluate just the path; the mask and the container matter only for
// images.
void ZVImport::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_snapshot != nullptr)
    {
        m_snapshot->Exec(x_context);
        return;
    }
    if (m_format == kFormatStack)
    {
        // A stack file of the classic Mac stack program becomes a new open stack.
        ZVAutoRelease<ZVStringRef> t_path;
        if (x_context.EvalExprAsString(m_path, kZVExecErrorImportPath, t_path.Out()))
            ZVInterfaceExecImportHyperCardStack(x_context, t_path.Get());
        return;
    }
    // The range runs from 13 to 15, so it also covers "wave" (14), which has no named constant.
    if (m_format == kFormatAudioClip || m_format == kFormatVideoClip || m_format == kFormatEps ||
        (m_format >= kFormatAiff && m_format <= kFormatMuLaw))
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (!x_context.EvalExprAsString(m_path, kZVExecErrorImportPath, t_path.Out()))
            return;
        // The sound file words read as audio clips: the clip tells the file's kind by its header.
        if (m_format == kFormatVideoClip)
            ZVInterfaceExecImportVideoClip(x_context, t_path.Get());
        else if (m_format == kFormatEps)
            ZVInterfaceExecImportEps(x_context, t_path.Get());
        else
            ZVInterfaceExecImportAudioClip(x_context, t_path.Get());
        return;
    }
    if (!IsImageFormat(m_format))
    {
        // "display" names no file kind import reads.
        ZVFunctionNeedsSubsystem(x_context, "import from a display", "a display reader");
        return;
    }
    ZVAutoRelease<ZVStringRef> t_path, t_mask;
    // Path and mask are evaluated in turn and the first failure stops the import before the
    // container is looked up.
    if (!x_context.EvalExprAsString(m_path, kZVExecErrorImportPath, t_path.Out()) ||
        !x_context.EvalOptionalExprAsString(m_mask, kZVExecErrorImportPath, t_mask.Out()))
        return;
    // Stays null when no container was given, and is passed on as null.
    ZVObject *t_container = nullptr;
    if (m_container != nullptr && !ResolveObject(x_context, m_container, kZVExecErrorImportContainer, t_container))
        return;
    // The mask is passed as null when the statement had no mask clause.
    ZVInterfaceExecImportImage(x_context, t_path.Get(), m_mask != nullptr ? t_mask.Get() : nullptr, t_container);
}

// ---- export.

ZVExport::~ZVExport()
{
    delete m_snapshot;
    delete m_source;
    delete m_metadata;
    delete m_path;
    delete m_mask;
    delete m_destination;
    delete m_palette;
}

ZVParseStatus ZVExport::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (ZVCommandAtStatementEnd(x_point))
        return ZVCommandFail(x_point, kZVParseErrorExportNothing);
    // The source is a format word or an object chunk. The word is tried first, and when it matches
    // m_source stays null, so Exec passes no image object to the export service.
    if (!TakeFormat(x_point, m_source_format) && !ZVCommandParseChunk(x_point, false, m_source))
        return ZVCommandFail(x_point, kZVParseErrorExportSource);
    if (m_source_format == kFormatSnapshot)
    {
        // As with import, the nested statement parses the rest of the line and is owned by this
        // one.
        m_snapshot = new (std::nothrow) ZVSnapshotExport();
        return m_snapshot != nullptr ? m_snapshot->Parse(x_point) : kZVParseStatusError;
    }
    if (ZVCommandTakeWord(x_point, "with"))
    {
        if (!ZVCommandTakeWord(x_point, "metadata") ||
            ZVScriptPointParseExpression(x_point, true, false, m_metadata) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorExportMetadata);
    }
    if (!ZVCommandTakeWord(x_point, "to"))
        return ZVCommandFail(x_point, kZVParseErrorExportTo);
    // Decides where the picture goes: "file" sets m_path, and otherwise a container is parsed into
    // m_destination. After a successful parse exactly one of the two is set, and Exec depends on
    // that.
    if (ZVCommandTakeWord(x_point, "file"))
    {
        if (ZVScriptPointParseExpression(x_point, true, false, m_path) != kZVParseStatusNormal)
            return ZVCommandFail(x_point, kZVParseErrorExportFormat);
        // A "with" here may open a mask clause. The copy looks one word further: if "standard",
        // "optimized" or "palette" follows, the "with" is left unread; otherwise it is taken and
        // "mask" must come next.
        ZVScriptPoint t_probe = x_point;
        if (ZVCommandTakeWord(t_probe, "with") && !ZVCommandTakeWord(t_probe, "standard") &&
            !ZVCommandTakeWord(t_probe, "optimized") && !ZVCommandTakeWord(t_probe, "palette"))
        {
            ZVCommandTakeWord(x_point, "with");
            if (!ZVCommandTakeWord(x_point, "mask"))
                return ZVCommandFail(x_point, kZVParseErrorExportMask);
            if (ZVScriptPointParseExpression(x_point, true, false, m_mask) != kZVParseStatusNormal)
                return ZVCommandFail(x_point, kZVParseErrorExportMaskPath);
        }
    }
    else if (!ZVCommandParseChunk(x_point, true, m_destination))
        return ZVCommandFail(x_point, kZVParseErrorExportContainer);
    // Without an "as" clause the format is the source word read at the start.
    m_format = m_source_format;
    if (ZVCommandTakeWord(x_point, "as"))
    {
        // The word must be a known format and also an image one, so "as png" passes and "as wave"
        // is refused.
        if (!TakeFormat(x_point, m_format) || !IsImageFormat(m_format))
            return ZVCommandFail(x_point, kZVParseErrorExportSource);
        if (m_format == kFormatRaw)
        {
            uint32_t t_order;
            // "raw" may be followed by a channel order. In "as raw rgba" the copy finds id 20,
            // which lies within 18 to 21, so the real point takes the word and the format becomes
            // 20. In "as raw bmp" the id is 27, so the word stays unread and the format stays 17.
            ZVScriptPoint t_probe = x_point;
            if (TakeFormat(t_probe, t_order) && t_order >= 18 && t_order <= 21)
            {
                TakeFormat(x_point, m_format);
            }
        }
        if (ZVCommandTakeWord(x_point, "with"))
        {
            if (ZVCommandTakeWord(x_point, "standard"))
                m_palette_kind = 1;
            else if (ZVCommandTakeWord(x_point, "optimized"))
            {
                m_palette_kind = 2;
                // An expression may stand between "optimized" and "palette". The copy checks
                // whether "palette" comes at once; if so there is no expression and m_palette
                // stays null. The word itself is taken further down.
                ZVScriptPoint t_probe = x_point;
                if (!ZVCommandTakeWord(t_probe, "palette") &&
                    ZVScriptPointParseExpression(x_point, true, false, m_palette) != kZVParseStatusNormal)
                    return ZVCommandFail(x_point, kZVParseErrorExportPalette);
            }
            else if (ZVCommandTakeWord(x_point, "palette"))
            {
                m_palette_kind = 3;
                if (ZVScriptPointParseExpression(x_point, true, false, m_palette) != kZVParseStatusNormal)
                    return ZVCommandFail(x_point, kZVParseErrorExportPalette);
            }
            else
                return ZVCommandFail(x_point, kZVParseErrorExportPalette);
            if (!ZVCommandTakeWord(x_point, "palette"))
                return ZVCommandFail(x_point, kZVParseErrorExportPalette);
        }
    }
    // A plain raw export without a palette is ARGB.
    if (m_format == kFormatRaw && m_palette_kind == 0)
        m_format = 18;
    return kZVParseStatusNormal;
}

void ZVExport::Exec(ZVExecContext &x_context)
{
    // The statement's position is put in the context before anything is evaluated.
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_snapshot != nullptr)
    {
        m_snapshot->Exec(x_context);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_path, t_mask;
    // Both are optional, so an absent path or mask is not an error here. The null tests on the
    // fields in the export call tell absent from given.
    if (!x_context.EvalOptionalExprAsString(m_path, kZVExecErrorExportPath, t_path.Out()) ||
        !x_context.EvalOptionalExprAsString(m_mask, kZVExecErrorExportPath, t_mask.Out()))
        return;
    ZVImageMetadata t_metadata;
    // The metadata must evaluate to an array. Of its keys only "density" is read, and a missing
    // key or a value that is not a number leaves the flag unset without stopping the export.
    if (m_metadata != nullptr)
    {
        ZVAutoRelease<ZVArrayRef> t_array;
        if (!x_context.EvalExprAsArray(m_metadata, kZVExecErrorExportNoImage, t_array.Out()))
            return;
        ZVAutoRelease<ZVNameRef> t_key;
        ZVValueRef t_value = nullptr;
        ZVAutoRelease<ZVNumberRef> t_number;
        // The length is that of the word without its terminator: "density" has 7 characters.
        if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("density"), 7, t_key.Out()) &&
            ZVArrayFetchValue(t_array.Get(), false, t_key.Get(), t_value) &&
            x_context.ConvertToNumber(t_value, t_number.Out()))
        {
            t_metadata.flags |= kZVImageMetadataHasDensity;
            t_metadata.density = ZVNumberFetchAsReal(t_number.Get());
        }
    }
    ZVImagePaletteSettings t_palette;
    // Called for all palette kinds, including 0 for none. The settings reach the export service
    // only when a palette clause was given.
    if (!ZVInterfaceEvalExportPalette(x_context, m_palette_kind, m_palette, t_palette))
        return;
    // Remains null when the statement named a format in place of an object.
    ZVObject *t_image = nullptr;
    if (m_source != nullptr && !ResolveObject(x_context, m_source, kZVExecErrorExportNoImage, t_image))
        return;
    ZVAutoRelease<ZVDataRef> t_data;
    // Absent parts are passed as null. The path and the data output exclude each other: with a
    // file the service gets the path and no place for data, and without one it gets the reverse.
    ZVInterfaceExecExportImage(x_context, t_image, m_format, m_palette_kind != 0 ? &t_palette : nullptr,
                               m_metadata != nullptr ? &t_metadata : nullptr, m_path != nullptr ? t_path.Get() : nullptr,
                               m_mask != nullptr ? t_mask.Get() : nullptr, m_path != nullptr ? nullptr : &t_data.Out());
    // A file export is finished at this point. Past this test m_path is null, so m_destination was
    // set by Parse and can be used without a null test.
    if (x_context.HasError() || m_path != nullptr)
        return;
    // The encoded picture is stored in the container only now, so a failed export leaves the
    // container as it was.
    if (!m_destination->Set(x_context, 7, t_data.Get(), true))
        x_context.Throw(kZVExecErrorExportEncoding);
}

// ---- flip.

ZVFlip::~ZVFlip()
{
    delete m_image;
}

ZVParseStatus ZVFlip::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    // Shared by the two places where a direction may stand. "left" and "right" mean horizontal,
    // "up" and "down" vertical; false means that none of the six words came next, and then
    // m_horizontal is unchanged.
    auto t_direction = [&]() {
        if (ZVCommandTakeWord(x_point, "horizontal") || ZVCommandTakeWord(x_point, "left") ||
            ZVCommandTakeWord(x_point, "right"))
            m_horizontal = true;
        else if (ZVCommandTakeWord(x_point, "vertical") || ZVCommandTakeWord(x_point, "up") ||
                 ZVCommandTakeWord(x_point, "down"))
            m_horizontal = false;
        else
            return false;
        return true;
    };
    // A direction straight after the command means that no image was named. Trying it first keeps
    // such a word from being parsed as an object.
    if (t_direction())
        return kZVParseStatusNormal;
    if (!ZVCommandParseChunk(x_point, false, m_image))
        return ZVCommandFail(x_point, kZVParseErrorFlipImage);
    // Once an image has been read, a direction must follow.
    if (!t_direction())
        return ZVCommandFail(x_point, kZVParseErrorFlipDirection);
    return kZVParseStatusNormal;
}

void ZVFlip::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    if (m_image == nullptr)
    {
        // The selection of the image being painted on.
        ZVInterfaceExecFlipSelection(x_context, m_horizontal);
        return;
    }
    // Reached only with a named image; one that cannot be resolved raises flip's own error and
    // nothing is flipped.
    ZVObject *t_image = nullptr;
    if (!ResolveObject(x_context, m_image, kZVExecErrorFlipNoImage, t_image))
        return;
    ZVInterfaceExecFlipImage(x_context, t_image, m_horizontal);
}

// ---- rotate.

ZVRotate::~ZVRotate()
{
    delete m_image;
    delete m_angle;
}

ZVParseStatus ZVRotate::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    bool t_failed;
    // Both tests are needed: no image at all is accepted, while an image that was begun but did
    // not parse is an error.
    if (TakeOptionalImage(x_point, m_image, t_failed) && t_failed)
        return ZVCommandFail(x_point, kZVParseErrorRotateImage);
    // The word is optional, so "rotate image 1 by 90" and "rotate image 1 90" reach the angle in
    // the same way.
    ZVCommandTakeWord(x_point, "by");
    if (!ParseExpression(x_point, m_angle))
        return ZVCommandFail(x_point, kZVParseErrorRotateAngle);
    return kZVParseStatusNormal;
}

void ZVRotate::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    int32_t t_angle;
    if (m_image == nullptr)
    {
        // The selection form evaluates just the angle; if that fails, nothing is rotated.
        if (x_context.EvalExprAsInt(m_angle, kZVExecErrorRotateAngle, t_angle))
            ZVInterfaceExecRotateSelection(x_context, t_angle);
        return;
    }
    ZVObject *t_image = nullptr;
    // The image is resolved before the angle is evaluated. If it is not found, the angle
    // expression does not run and only the image error is thrown.
    if (!ResolveObject(x_context, m_image, kZVExecErrorRotateNotImage, t_image) ||
        !x_context.EvalExprAsInt(m_angle, kZVExecErrorRotateAngle, t_angle))
        return;
    ZVInterfaceExecRotateImage(x_context, t_image, t_angle);
}

// ---- crop.

ZVCrop::~ZVCrop()
{
    delete m_image;
    delete m_rect;
}

ZVParseStatus ZVCrop::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    bool t_failed;
    if (TakeOptionalImage(x_point, m_image, t_failed) && t_failed)
        return ZVCommandFail(x_point, kZVParseErrorCropImage);
    // Optional, like "by" in rotate.
    ZVCommandTakeWord(x_point, "to");
    // The rectangle is required by the grammar even when no image was named.
    if (!ParseExpression(x_point, m_rect))
        return ZVCommandFail(x_point, kZVParseErrorCropRectangle);
    return kZVParseStatusNormal;
}

void ZVCrop::Exec(ZVExecContext &x_context)
{
    x_context.SetLineAndColumn(m_line, m_column);
    // Without an image the rectangle is not even evaluated: there is nothing to crop.
    if (m_image == nullptr)
        return;
    ZVObject *t_image = nullptr;
    ZVRectangle t_rect;
    // The object comes first and the rectangle second; a failure of either ends the statement
    // before the image is touched.
    if (!ResolveObject(x_context, m_image, kZVExecErrorCropNotImage, t_image) ||
        !x_context.EvalExprAsRectangle(m_rect, kZVExecErrorCropRectangle, t_rect))
        return;
    ZVInterfaceExecCrop(x_context, t_image, t_rect);
}
