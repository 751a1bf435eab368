// The image control (type 54): a control that shows one shared image representation in its rectangle.
// The representation comes from a referenced file, from data stored in the stack file, or from data set by
// a script; the image keeps its hot spot, angle, frame, repeat count, resize quality, centre rectangle and
// the list of objects that show it elsewhere (button icons, images in field text).
//
// The paint tools edit an image through its editable representation (image_mutable_rep.h), made on the
// first paint action and committed back to stored data when the image is saved, copied, closed or asked
// for its stored data, or pressed with an object tool. Drawing and the data properties read the current
// frame as drawn at the rectangle's size (angle, flips and resize quality applied).
//
// Stack-file record (tag 14), after the tag (integers big-endian):
//   object part, whose colour table carries the palette of the stored data while the image's own colours
//     and patterns travel in its extended data
//   [file name]            flag 0x10000: new-form string from 7000, else legacy with a 2-byte count
//   [image data]           flag 0x10000 clear and a representation: [repeat count i16 when flag 0x100000 and
//                          one block] then one block (size u32, bytes) or one plane per palette colour (size
//                          u32, bytes); mask size u32 and bytes; [width u16, height u16 when flag 0x800000]
//   hot spot x i16, y i16
//   [angle u16]            flag 0x4000000
//   custom property sets
// Extended data: resize quality u8, then a tagged block (bit 4 own colours and patterns, bit 8 the centre
// rectangle), then the object's.
#pragma once

#include <cstdint>

#include "engine/controls/control.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_rep.h"
#include "engine/objects/object_kind.h"
#include "foundation/string.h"
#include "graphics/geometry.h"

class ZVWindowShape;

// Image flags (the object flag word).
constexpr uint32_t kZVImageFlagDontDither = 0x4000;
constexpr uint32_t kZVImageFlagNoPalette = 0x8000;
constexpr uint32_t kZVImageFlagFileReference = 0x10000;
constexpr uint32_t kZVImageFlagCompressionMask = 0x460000;
constexpr uint32_t kZVImageFlagOldPalette = 0x80000;
constexpr uint32_t kZVImageFlagRepeatCount = 0x100000;
constexpr uint32_t kZVImageFlagPalindromeFrames = 0x200000;
constexpr uint32_t kZVImageFlagDataSize = 0x800000;
constexpr uint32_t kZVImageFlagAlwaysBuffer = 0x1000000;
constexpr uint32_t kZVImageFlagConstantMask = 0x2000000;
constexpr uint32_t kZVImageFlagAngle = 0x4000000;

// Image state bits.
constexpr uint32_t kZVImageStateMagnify = 0x4000;
constexpr uint32_t kZVImageStateMagnifierDrag = 0x10000;
constexpr uint32_t kZVImageStateCropResize = 0x400000;
constexpr uint32_t kZVImageStateBackwards = 0x1000000;
constexpr uint32_t kZVImageStateAnimate = 0x2000000;

// The centre rectangle's left when there is none.
constexpr int16_t kZVImageNoCenterRect = -32768;

// Execution errors.
constexpr uint32_t kZVExecErrorImageBusy = 895;

// The image property table (parent: the control table).
extern const ZVPropertyTable kZVImagePropertyTable;
extern const ZVExecEnumTypeInfo kZVInterfaceImageResizeQualityTypeInfo;
extern const ZVExecEnumTypeInfo kZVInterfaceImagePaintCompressionTypeInfo;

class ZVImage : public ZVControl
{
    ZV_OBJECT_KIND(kZVChunkTypeImage, "image", &kZVImagePropertyTable, &ZVObjectVisitor::OnImage)

  public:
    ZVImage();
    // The control part, the representation shared, the hot spot, file name, angle, repeat count, resize
    // quality and centre rectangle; frame 0, no referrers.
    ZVImage(const ZVImage &p_source);
    ~ZVImage() override;

    void Open() override;
    void Close() override;
    void SetRect(const ZVRectangle &p_rect) override;
    // An animated image shown again goes on from its current frame.
    void SetVisible(ZVExecContext &x_context, bool p_visible) override;
    void Draw(ZVContext *p_context, const ZVRectangle &p_dirty, bool p_isolated, bool p_sprite) override;
    // What an image whose file could not be read shows instead (image_drawing.cpp).
    void DrawPlaceholder(ZVContext *p_context, const ZVRectangle &p_rect);
    ZVControl *Clone(bool p_attach, uint32_t p_placement, bool p_invisible) override;

    // ---- The mouse (image_mouse.cpp): under the pointer and image tools the image is selected, moved and
    // resized as every control is; under the browse tool the scripts hear it; under a paint tool the
    // presses go to the editable representation, made on the first one.
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;
    bool DoubleDown(uint32_t p_button) override;
    bool DoubleUp(uint32_t p_button) override;
    // Paint steps (undo kind 8) swap the edited bitmap with its copy; other kinds are the control's.
    void Undo(ZVUndoRecord *p_record) override;
    void FreeUndo(ZVUndoRecord *p_record) override;
    // "internal": an animation's next frame, or the marching ants of a paint selection; "internal2": the
    // magnifier's timer.
    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;

    // ---- Paint editing (image_paint.cpp).

    // The representation is the editable one.
    bool IsEditing() const;
    // Makes the image editable from its pixels as drawn (or cleared ones of its size); refused for an image
    // showing a file, one of several frames (the others would be lost) or one of no size.
    bool BeginEditing();
    // The edited pixels (a floating selection dropped in first) become the stored data again.
    void CommitEditing();
    // The selection commands: false when the image cannot be edited.
    bool FlipSelection(bool p_horizontal);
    bool RotateSelection(int32_t p_angle);
    bool SelectAllPixels();
    // The clipboard's forms of the selection: its pixels (the whole picture without one) as PNG data, an
    // image not being edited giving its stored data; clearing the selected pixels (a floating selection's
    // own; nothing without a selection); and image data whose first frame floats in the middle of the selection (or of the picture).
    bool CopySelectionData(ZVDataRef &r_data);
    bool DeleteSelection();
    bool PasteImageData(const uint8_t *p_bytes, size_t p_length);

    // ---- Records (image_record.cpp).

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_part, bool p_force_extended, uint32_t p_version) override;
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version) override;
    ZVIOStatus SaveExtended(ZVObjectOutputStream &x_stream, uint32_t p_parts, uint32_t p_version) override;
    ZVIOStatus LoadExtended(ZVObjectInputStream &x_stream, uint32_t p_version, uint32_t p_length) override;

    // ---- Content.

    ZVImageRep *GetRep() const { return m_rep; }
    // Takes a reference on the new one; the frame is clamped and the referrers told.
    void SetRep(ZVImageRep *p_rep);
    // By the record's compression: resident, encoded or vector. False for any other compression.
    bool SetRepFromCompressed(const ZVImageCompressedData *p_record);
    // The same, an encoded file's bytes taken from the record rather than copied (a reader's record).
    bool SetRepFromCompressedTaking(ZVImageCompressedData *x_record);
    bool SetRepFromEncoded(const uint8_t *p_bytes, uint32_t p_length);

    // Stored by the paintCompression rules (dithered unless dontDither); with p_resize the rectangle takes
    // the size unless lockLocation.
    bool SetFromBitmap(const ZVImageBitmap *p_bitmap, bool p_resize);
    // Looks the file up and attaches what was found; the name is kept in any case. True when found.
    bool SetFileNameInternal(ZVStringRef p_name);
    void OpenRep();
    void CloseRep();
    // After new content: the rectangle follows the natural size about its centre unless lockLocation.
    void Reopen();
    bool IsBusy() const { return m_rep != nullptr && m_rep->IsBusy(); }
    void GetNaturalSize(uint32_t &r_width, uint32_t &r_height);
    // A bitmap the caller owns: frame `current frame` of the representation at its own size.
    bool CopyBitmap(ZVImageBitmap *&r_bitmap);
    // The same frame as it is drawn at a size (the data properties, export and drawing use the
    // rectangle's). Unturned: flipped, then resampled at the resize quality by the engine's own resamplers
    // (nearest, bilinear, cubic). Turned: drawn through the whole transform by the graphics library with
    // the quality's filter. A vector drawing is played at the size.
    bool CopyBitmapAtSize(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);
    // A vector representation played at the size, turned and flipped as drawn (image_vector.cpp).
    bool RenderVectorAtSize(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap);
    // The map from the content's pixels (p_width × p_height) to a target as the image is drawn: turned
    // anticlockwise by the angle about the centre into the rotated bounds, mirrored by the flips, then
    // stretched from those bounds to the target (image_transform.cpp).
    ZVGAffineTransform GetTransformAtSize(uint32_t p_width, uint32_t p_height, uint32_t p_target_width,
                                          uint32_t p_target_height) const;
    // The stored bytes of an encoded or vector representation, else the bitmap as PNG; false for a
    // referenced file.
    bool GetEncodedData(ZVDataRef &r_data);
    // The current frame as a packed device-independent bitmap (a drag image), in the keyed 40-byte form
    // unless p_keep_alpha; false when the frame cannot be locked (image_window_shape.cpp).
    bool CopyAsDIB(ZVDataRef &r_data, bool p_keep_alpha = kZVImagePackedDIBKeepsAlpha);
    // The current frame at the stack's scale as a window shape: an alpha plane when some pixel is partly
    // transparent, else a region of the pixels that are not fully transparent when some are; null for an
    // opaque frame, no content or a shape that cannot be made (the window then keeps its rectangle). The
    // caller owns it.
    ZVWindowShape *CreateWindowShape(float p_scale);
    // The stored data size in bytes (the size property).
    uint32_t GetStoredSize() const;
    // The stored bytes (the text property): empty for a referenced file or no representation.
    bool CopyStoredData(ZVDataRef &r_data) const;
    // The same bytes where the representation keeps them, lent until it changes.
    void GetStoredBytes(const uint8_t *&r_bytes, uint32_t &r_length) const;

    // ---- Import and editing (image_editing.cpp).

    // Fills the image from a file's bytes and an optional netpbm mask (black pixels become transparent):
    // stored formats stay encoded, the others are decoded and kept by the paintCompression rules; the
    // rectangle takes the size unless lockLocation; an image without a name takes the file's name (or the
    // name the file carries). Status 0, or 2 when the data does not decode.
    ZVIOStatus Import(ZVStringRef p_path, const uint8_t *p_bytes, size_t p_length, const uint8_t *p_mask,
                      size_t p_mask_length);
    // The engine's own images (GIF data): an encoded representation, compression gif and id 1; without data
    // the representation goes and the flag and id are still set.
    void SetBuiltInData(const uint8_t *p_bytes, uint32_t p_length);
    // An image showing a file is mirrored as it is drawn; any other has its pixels mirrored.
    bool Flip(bool p_horizontal);
    // The pixels turned anticlockwise by the angle (degrees) into the rotated bounds, the rectangle resized
    // about its centre. False for an image showing a file or one without content.
    bool RotateContent(int32_t p_angle);
    // The part of the image inside the rectangle (card coordinates) becomes the image, whose rectangle
    // becomes that rectangle; parts outside the old image are transparent. False for a file reference.
    bool Crop(const ZVRectangle &p_rect);
    bool GetFlipHorizontal() const { return (m_flips & 1) != 0; }
    bool GetFlipVertical() const { return (m_flips & 2) != 0; }

    // ---- Frames.

    uint32_t GetFrameCount() const;
    // Clamped to the frames; a still image stays at 0.
    void ShowFrame(int32_t p_index);
    // One animation step.
    void AdvanceFrame();
    // The image's current frame was drawn, by itself or (p_elsewhere) by an object showing it: a draw
    // starts an animation's timer (see image_drawing.cpp for when).
    void NoteFrameDrawn(bool p_elsewhere);
    // The animation's timer ("internal" to an image not being painted on): one step, then the next one
    // after the new frame's duration, until the repeats run out.
    void AnimationTimer();

    // ---- Referrers.

    void AddReference(ZVObject *p_object);
    void NotifyReferrers(bool p_destroying);
    uint32_t GetReferrerCount() const { return uint32_t(m_referrers_count); }

    // ---- Fields.

    ZVStringRef GetFileName() const { return m_file_name; }
    int16_t GetXHot() const { return m_xhot; }
    int16_t GetYHot() const { return m_yhot; }
    void SetHotSpot(int16_t p_x, int16_t p_y)
    {
        m_xhot = p_x;
        m_yhot = p_y;
    }
    uint16_t GetAngle() const { return m_angle; }
    void SetAngle(int32_t p_angle);
    uint16_t GetCurrentFrame() const { return m_current_frame; }
    int16_t GetRepeatCount() const { return m_repeat_count; }
    void SetRepeatCount(int32_t p_count);
    uint8_t GetResizeQuality() const { return m_resize_quality; }
    void SetResizeQuality(uint8_t p_quality) { m_resize_quality = p_quality; }
    const ZVRectangle &GetCenterRect() const { return m_center_rect; }
    void SetCenterRect(const ZVRectangle *p_rect);

  private:
    // Installs a representation made from the record and the record's flags.
    void TakeCompressedRep(ZVImageRep *p_rep, const ZVImageCompressedData *p_record);
    // "internal" after the current frame's duration.
    void PostAnimationStep();
    // Whether an object that still exists shows the image; the entries of deleted ones go.
    bool HasLiveReferrers();
    // Releases the representation and everything tied to it.
    void DropRep();
    // Resizes about the centre to the size unless lockLocation; true when the rectangle changed.
    bool TakeSizeAboutCentre(uint32_t p_width, uint32_t p_height);

    struct Referrer
    {
        ZVObjectHandle object;
        Referrer *next;
    };

    ZVImageRep *m_rep = nullptr;
    uint32_t m_rep_open_count = 0;
    ZVRectangle m_center_rect{kZVImageNoCenterRect, kZVImageNoCenterRect, 65535, 65535};
    uint8_t m_flips = 0;
    Referrer *m_referrers = nullptr;
    size_t m_referrers_count = 0;
    int16_t m_xhot = 1;
    int16_t m_yhot = 1;
    uint16_t m_angle = 0;
    uint16_t m_current_frame = 0;
    int16_t m_repeat_count = 0;
    int16_t m_repeats_left = 0;
    uint8_t m_resize_quality = 0;
    // A step of the animation is pending: a draw starts none meanwhile.
    bool m_animation_scheduled = false;
    ZVStringRef m_file_name = nullptr;
};

// The image behind an object pointer; null for anything else.
ZVImage *ZVImageCast(ZVObject *p_object);

// ---- For the other classes and the commands.

// An image's encoded bytes; false when it has none.
bool ZVImageGetEncodedData(ZVObject *p_image, ZVDataRef &r_data);
