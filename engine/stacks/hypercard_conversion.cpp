// Builds the engine's stack from the records of an import: one stack, its cards, a shared background group
// per background, buttons and fields with their per-card text and hilites, the pictures, the icons and
// cursors in groups of their own, and the sounds as audio clips. Objects are copies of the engine's
// templates; their properties are set through the property tables, as a script would set them.
#include <cstdio>

#include "engine/controls/button.h"
#include "engine/controls/group.h"
#include "engine/media/audio_clip.h"
#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/chunk_type.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/property_id.h"
#include "engine/stacks/card.h"
#include "engine/stacks/hypercard_importer.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// The property ids the conversion sets (the ids of their keywords).
enum : uint32_t
{
    kPropAltId = 225,
    kPropShowBorder = 227,
    kPropHilite = 470,
    kPropForeColor = 239,
    kPropRect = 264,
    kPropOpaque = 263,
    kPropShadow = 266,
    kPropThreeD = 268,
    kPropVisible = 273,
    kPropDisabled = 261,
    kPropTextAlign = 297,
    kPropTextHeight = 299,
    kPropCantDelete = 315,
    kPropScript = 319,
    kPropStyle = 460,
    kPropTraversalOn = 461,
    kPropAutoHilite = 464,
    kPropArmBorder = 465,
    kPropHiliteBorder = 467,
    kPropHiliteFill = 468,
    kPropIcon = 474,
    kPropSharedHilite = 477,
    kPropShowIcon = 479,
    kPropShowName = 480,
    kPropMenuHistory = 482,
    kPropMenuMode = 484,
    kPropDefault = 496,
    kPropLabelWidth = 498,
    kPropFamily = 499,
    kPropMargins = 491,
    kPropAutoTab = 550,
    kPropDontSearch = 551,
    kPropDontWrap = 552,
    kPropFixedLineHeight = 553,
    kPropLockText = 556,
    kPropSharedText = 557,
    kPropShowLines = 558,
    kPropVScrollbar = 567,
    kPropListBehavior = 571,
    kPropText = 572,
    kPropMultipleHilites = 582,
};

// The converted style that counts as plain. ApplyFontRule compares with it, and BuildParagraphs
// sets no style on a run that has it.
constexpr uint16_t kPlainStyle = 0x55;
// Tested in the record's raw text_style, not in the converted style; a part with this bit gets
// white text.
constexpr uint16_t kOutlineBit = 0x800;
// Set on the group of each background and on the icon and cursor groups.
constexpr uint32_t kGroupFlagShared = 0x40000000;

// The length is passed along, so the bytes need no closing zero. The caller owns the new string,
// and the callers here hold it in a ZVAutoRelease.
bool MakeString(const std::string &p_bytes, ZVStringRef &r_string)
{
    return ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes.data()), uint32_t(p_bytes.size()),
                                         r_string);
}

// The way by which the helpers below set a property: the value goes in as text. When the string
// can't be made, the property silently keeps its old value.
void Set(ZVObject *p_object, uint32_t p_property, const std::string &p_value)
{
    ZVAutoRelease<ZVStringRef> t_value;
    if (MakeString(p_value, t_value.Out()))
        p_object->SetStringPropQuiet(p_property, t_value.Get());
}

void SetBool(ZVObject *p_object, uint32_t p_property, bool p_value)
{
    Set(p_object, p_property, p_value ? "true" : "false");
}

void SetNumber(ZVObject *p_object, uint32_t p_property, int64_t p_value)
{
    Set(p_object, p_property, std::to_string(p_value));
}

// An empty name leaves the object with the name it already has, and so does a failure to make the
// string or the name.
void SetName(ZVObject *p_object, const std::string &p_name)
{
    if (p_name.empty())
        return;
    ZVAutoRelease<ZVStringRef> t_string;
    ZVAutoRelease<ZVNameRef> t_name;
    if (MakeString(p_name, t_string.Out()) && ZVNameCreate(t_string.Get(), t_name.Out()))
        p_object->SetName(t_name.Get());
}

void SetScript(ZVObject *p_object, const std::string &p_script)
{
    if (!p_script.empty())
        Set(p_object, kPropScript, p_script);
}

// Right and bottom are the edges just past the last pixel, as left plus width gives them.
void SetRect(ZVObject *p_object, int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom)
{
    // Four 32-bit numbers of up to 11 characters, three commas and the closing zero need 48 bytes
    // at most.
    char t_rect[64];
    snprintf(t_rect, sizeof(t_rect), "%d,%d,%d,%d", p_left, p_top, p_right, p_bottom);
    Set(p_object, kPropRect, t_rect);
}

// Name, size and style are set in one call, so when the name can't be made none of the three
// changes.
void SetFont(ZVObject *p_object, const std::string &p_font, uint16_t p_size, uint16_t p_style)
{
    ZVAutoRelease<ZVStringRef> t_string;
    ZVAutoRelease<ZVNameRef> t_name;
    if (MakeString(p_font, t_string.Out()) && ZVNameCreate(t_string.Get(), t_name.Out()))
        ZVObjectSetFontAttributes(p_object, t_name.Get(), p_size, p_style);
}

// The font of a button or field: the font table's name with the size and style, else helvetica unless the
// part keeps the default 12-point plain text.
void ApplyFontRule(ZVObject *p_object, const ZVHyperCardImporter &p_importer, const ZVHyperCardPart &p_part)
{
    // An id without a font name leaves a plain 12-point part untouched, while the same id at 14
    // points gives helvetica 14.
    std::string t_font = p_importer.FontName(p_part.font_id);
    uint16_t t_style = ZVHyperCardConvertStyle(p_part.text_style);
    if (!t_font.empty())
        SetFont(p_object, t_font, p_part.text_size, t_style);
    else if (!(p_part.text_size == 12 && t_style == kPlainStyle))
        SetFont(p_object, "helvetica", p_part.text_size, t_style);
}

// 1 is centre and 255, which is -1 as a signed byte, is right; all other values fall back to left.
void ApplyAlignment(ZVObject *p_object, uint8_t p_align)
{
    Set(p_object, kPropTextAlign, p_align == 1 ? "center" : p_align == 255 ? "right" : "left");
}

void ApplyPartRect(ZVObject *p_object, const ZVHyperCardPart &p_part)
{
    // The record's right and bottom are one less than the engine's edges: a part recorded from 10
    // to 19 gets the edges 10 and 20.
    SetRect(p_object, p_part.left, p_part.top, p_part.right + 1, p_part.bottom + 1);
}

// The 12 rows of the built-in icon table that the format's description gives; the others of its 192 map to
// the default icon, 330.
struct IconPair
{
    // From is the icon number in a button's record, to is the engine icon shown for it.
    uint32_t from, to;
};
constexpr IconPair kIconMap[] = {
    {1000, 344}, {1001, 344}, {1002, 379}, {1003, 379}, {1004, 342}, {1005, 343},
    {1006, 359}, {1007, 335}, {1008, 336}, {1019, 359}, {2002, 361}, {24694, 330},
};
constexpr uint32_t kDefaultIcon = 330;

// Carries the state of one conversion. It uses the importer up as it goes: planes are moved out of
// the bitmaps, background pictures are erased from the list and id_counter rises, so an importer
// can be built from only once.
struct Builder
{
    ZVHyperCardImporter &importer;
    ZVStack *stack;

    // Counts up before handing out. Backgrounds, cards and pictures keep the ids of their records,
    // so id_counter has to start at or above all of those, or a new part could share an id with
    // one of them.
    uint32_t NextId() { return ++importer.id_counter; }

    void SetId(ZVObject *p_object, uint32_t p_id) { SetNumber(p_object, kZVPropertyIdId, p_id); }

    ZVImage *MakeImage(ZVHyperCardBitmap &x_bitmap, ZVObject *p_owner);
    ZVControl *ConvertButton(const ZVHyperCardPart &p_part, ZVObject *p_owner,
                             const std::vector<const ZVHyperCardContent *> &p_contents);
    ZVControl *ConvertField(const ZVHyperCardPart &p_part, ZVObject *p_owner,
                            const std::vector<const ZVHyperCardContent *> &p_contents);
    ZVControl *ConvertPart(const ZVHyperCardPart &p_part, ZVObject *p_owner,
                           const std::vector<const ZVHyperCardContent *> &p_contents)
    {
        // Type 1 is a button; whatever else a record holds is treated as a field.
        return p_part.type == 1 ? ConvertButton(p_part, p_owner, p_contents)
                                : ConvertField(p_part, p_owner, p_contents);
    }
    ZVGroup *ConvertBackground(const ZVHyperCardCard &p_background);
    ZVCard *ConvertCard(const ZVHyperCardCard &p_card);
    void BuildParagraphs(ZVField *p_field, const ZVHyperCardContent &p_content);
    void AddResourceGroup(const char *p_name, std::vector<ZVHyperCardBitmap> &x_bitmaps);

    // The contents that belong to the part: of a card's own part (negative ids) or of a background part.
    static std::vector<const ZVHyperCardContent *> ContentsOf(const ZVHyperCardCard &p_holder,
                                                              const ZVHyperCardPart &p_part, bool p_card_part)
    {
        // The pointers lead into the holder's own list, so that list must not change while they
        // are in use.
        std::vector<const ZVHyperCardContent *> t_contents;
        for (const ZVHyperCardContent &t_content : p_holder.contents)
        {
            // On a card, content for part -3 belongs to the card's own part 3, while content for
            // part 3 belongs to part 3 of its background. Widening first keeps the negation of the
            // lowest 16-bit value in range.
            int32_t t_id = p_card_part ? -int32_t(t_content.part) : t_content.part;
            if (t_id == int32_t(p_part.id))
                t_contents.push_back(&t_content);
        }
        return t_contents;
    }
    // The part of the holder with the id; a field before a button of the same id.
    static const ZVHyperCardPart *FindPart(const ZVHyperCardCard &p_holder, uint16_t p_id)
    {
        // The first button is only remembered, since a field with the same id may still follow; a
        // field ends the search at once. Null when nothing matches.
        const ZVHyperCardPart *t_button = nullptr;
        for (const ZVHyperCardPart &t_part : p_holder.parts)
            if (t_part.id == p_id)
            {
                if (t_part.type == 2)
                    return &t_part;
                if (t_button == nullptr)
                    t_button = &t_part;
            }
        return t_button;
    }
};

// Merges the planes, turns them into 32-bit pixels and wraps these in an image object, which is
// added to the group or stack that owns it. The planes are moved out of x_bitmap, so a second call
// for the same record finds no image and returns null. The id, name, rectangles and hot spot stay
// in the record.
ZVImage *Builder::MakeImage(ZVHyperCardBitmap &x_bitmap, ZVObject *p_owner)
{
    if (x_bitmap.image.empty())
        return nullptr;
    // With a mask, both planes go into their common bounding rectangle.
    ZVHyperCardRect t_bounds = x_bitmap.image_rect;
    std::vector<uint8_t> t_image = std::move(x_bitmap.image);
    std::vector<uint8_t> t_mask;
    if (!x_bitmap.mask.empty())
    {
        const ZVHyperCardRect &a = x_bitmap.image_rect;
        const ZVHyperCardRect &b = x_bitmap.mask_rect;
        // An image from 0 to 64 and a mask from 32 to 128 share bounds from 0 to 128.
        int32_t t_left = std::min(a.left, b.left), t_top = std::min(a.top, b.top);
        int32_t t_right = std::max(a.left + a.width, b.left + b.width);
        int32_t t_bottom = std::max(a.top + a.height, b.top + b.height);
        t_bounds = {t_left, t_top, t_right - t_left, t_bottom - t_top};
        // Each rectangle may be within the limit while the two lie far apart, so the union is
        // checked again before its planes are allocated.
        if (t_bounds.width > kZVHyperCardMaxPlaneSide || t_bounds.height > kZVHyperCardMaxPlaneSide)
            return nullptr;
        size_t t_row = ZVHyperCardRowBytes(t_bounds.width);
        auto t_place = [&](std::vector<uint8_t> &x_plane, const ZVHyperCardRect &p_rect) {
            // A plane that already fills the bounds is kept as it is. Cursors take this way out,
            // since their image and mask share one rectangle.
            if (p_rect.left == t_bounds.left && p_rect.top == t_bounds.top && p_rect.width == t_bounds.width &&
                p_rect.height == t_bounds.height)
                return;
            std::vector<uint8_t> t_placed(t_row * size_t(t_bounds.height), 0);
            size_t t_source_row = ZVHyperCardRowBytes(p_rect.width);
            // Planes are shifted by whole bytes, not bits. That works because ReadRect puts the
            // left edges on multiples of 32: an offset of 32 pixels is 4 bytes.
            size_t t_dy = size_t(p_rect.top - t_bounds.top), t_dx = size_t(p_rect.left - t_bounds.left) / 8;
            // Rows that the source plane doesn't fully hold are skipped and stay 0 in the placed
            // plane.
            for (size_t y = 0; y < size_t(p_rect.height); y++)
                for (size_t x = 0; x < t_source_row && t_dx + x < t_row; x++)
                    if ((y + 1) * t_source_row <= x_plane.size())
                        t_placed[(t_dy + y) * t_row + t_dx + x] = x_plane[y * t_source_row + x];
            x_plane.swap(t_placed);
        };
        t_mask = std::move(x_bitmap.mask);
        t_place(t_image, a);
        t_place(t_mask, b);
    }
    size_t t_row = ZVHyperCardRowBytes(t_bounds.width);
    // The pixel loop indexes the image by the bounds alone, so a plane that is too short is turned
    // away here.
    if (t_image.size() < t_row * size_t(t_bounds.height))
        return nullptr;

    // This function owns the bitmap from here on and frees it on the failure path as well as after
    // the image has been set from it.
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(uint32_t(t_bounds.width), uint32_t(t_bounds.height), t_bitmap))
        return nullptr;
    for (int32_t y = 0; y < t_bounds.height; y++)
    {
        uint32_t *t_pixels = t_bitmap->Row(uint32_t(y));
        for (int32_t x = 0; x < t_bounds.width; x++)
        {
            // Pixel 10 is in byte 1 of its row, under the bit 0x80 >> 2 = 0x20.
            size_t t_byte = size_t(y) * t_row + size_t(x) / 8;
            uint8_t t_bit = uint8_t(0x80 >> (x & 7));
            bool t_black = (t_image[t_byte] & t_bit) != 0;
            // Without a mask only the black pixels are opaque; with one, white shows where the mask is set.
            bool t_opaque = t_mask.empty() ? t_black : ((t_mask[t_byte] | t_image[t_byte]) & t_bit) != 0;
            // Alpha is the top byte: 0 is fully transparent, the other two values are opaque black
            // and opaque white.
            t_pixels[x] = !t_opaque ? 0u : t_black ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    ZVImageBitmapCheckTransparency(t_bitmap);

    ZVImage *t_image_object = ZVImageCast(ZVTemplateCopyControl(kZVChunkTypeImage));
    if (t_image_object == nullptr)
    {
        ZVImageBitmapDestroy(t_bitmap);
        return nullptr;
    }
    t_image_object->SetOwner(p_owner);
    // Background pictures, icons and cursors arrive with a group as owner, card pictures with the
    // stack.
    if (ZVGroup *t_group = ZVGroupCast(p_owner))
        t_group->AppendControl(t_image_object);
    else
        stack->AppendControl(t_image_object);
    // The picture keeps its record's id, because ConvertCard looks for it by bitmap_id.
    SetId(t_image_object, x_bitmap.id);
    SetRect(t_image_object, t_bounds.left, t_bounds.top, t_bounds.left + t_bounds.width,
            t_bounds.top + t_bounds.height);
    t_image_object->SetFromBitmap(t_bitmap, false);
    ZVImageBitmapDestroy(t_bitmap);
    if (!x_bitmap.visible)
        SetBool(t_image_object, kPropVisible, false);
    SetName(t_image_object, x_bitmap.name);
    // The arguments are horizontal first, whereas the record holds the vertical value first.
    // Records other than cursors pass their default of 1, 1.
    t_image_object->SetHotSpot(x_bitmap.hot_h, x_bitmap.hot_v);
    return t_image_object;
}

// Clears the template's looks, then applies flags, style, text, icon and font in that order, as
// later steps overwrite earlier ones. The button comes back with an owner but in no list and
// without its new id; ConvertBackground and ConvertCard see to both.
ZVControl *Builder::ConvertButton(const ZVHyperCardPart &p_part, ZVObject *p_owner,
                                  const std::vector<const ZVHyperCardContent *> &p_contents)
{
    ZVButton *t_button = ZVButtonCast(ZVTemplateCopyControl(kZVChunkTypeButton));
    if (t_button == nullptr)
        return nullptr;
    t_button->SetOwner(p_owner);
    // The flag word is split into its high and low byte. 0x8021, for example, hides the button
    // (0x80 in the first), puts it in family 1, turns on its own hiliting (0x20) and, with 0x10
    // clear, shares its hilite.
    const uint8_t t_first = uint8_t(p_part.flags >> 8);
    const uint8_t t_second = uint8_t(p_part.flags);
    const uint32_t t_family = t_second & 0x0F;
    // The bit has the reverse sense: set means that each card has a hilite of its own.
    const bool t_shared = (t_second & 0x10) == 0;

    SetName(t_button, p_part.name);
    SetScript(t_button, p_part.script);
    // The template's looks are replaced by the record's.
    for (uint32_t t_property : {kPropShowBorder, kPropOpaque, kPropShadow, kPropThreeD, kPropTraversalOn,
                                kPropAutoHilite, kPropShowIcon, kPropShowName, kPropArmBorder, kPropHiliteFill,
                                kPropHiliteBorder})
        SetBool(t_button, t_property, false);
    SetNumber(t_button, kPropFamily, t_family);
    SetBool(t_button, kPropSharedHilite, t_shared);
    SetBool(t_button, kPropShowName, (t_second & 0x80) != 0);
    // A member of a family hilites itself even when its own flag is off.
    SetBool(t_button, kPropAutoHilite, (t_second & 0x20) != 0 || t_family != 0);
    if (t_first & 0x80)
        SetBool(t_button, kPropVisible, false);
    if (t_first & 0x01)
        SetBool(t_button, kPropDisabled, true);

    // Checkboxes, radio buttons and menus turn both off: they take neither the record's alignment
    // nor an icon.
    bool t_align = true, t_icon = true;
    auto t_on = [&](std::initializer_list<uint32_t> p_properties) {
        for (uint32_t t_property : p_properties)
            SetBool(t_button, t_property, true);
    };
    // The style setter adds its own preset looks (a rectangle is bordered and opaque); the record's style
    // gives exactly the looks of its row, so the preset's are taken off again first.
    auto t_style = [&](const char *p_style) {
        // The style has to be set before the looks are cleared, and t_on has to run after both, or
        // the preset would win over the record.
        Set(t_button, kPropStyle, p_style);
        for (uint32_t t_property :
             {kPropShowBorder, kPropOpaque, kPropShadow, kPropArmBorder, kPropHiliteFill, kPropHiliteBorder})
            SetBool(t_button, t_property, false);
    };
    // A number without a case, such as 7, keeps the template's style with the looks cleared above.
    switch (p_part.style)
    {
    case 0:
        t_style("rectangle");
        t_on({kPropThreeD});
        break;
    case 1:
        t_style("rectangle");
        t_on({kPropThreeD, kPropOpaque, kPropHiliteFill});
        break;
    case 2:
        t_style("rectangle");
        t_on({kPropThreeD, kPropOpaque, kPropShowBorder, kPropArmBorder, kPropHiliteFill, kPropHiliteBorder});
        break;
    case 3:
        t_style("roundrect");
        t_on({kPropOpaque, kPropShowBorder, kPropHiliteFill});
        break;
    case 4:
        t_style("rectangle");
        t_on({kPropOpaque, kPropShowBorder, kPropShadow, kPropHiliteFill, kPropHiliteBorder});
        break;
    case 5:
    case 6:
        t_style(p_part.style == 5 ? "checkbox" : "radiobutton");
        t_on({kPropThreeD});
        t_align = t_icon = false;
        break;
    case 8:
    case 9:
        t_style("standard");
        t_on({kPropThreeD, kPropOpaque, kPropShowBorder, kPropArmBorder, kPropHiliteFill, kPropHiliteBorder});
        // Styles 8 and 9 look the same; 9 is also the default button.
        if (p_part.style == 9)
            t_on({kPropDefault});
        break;
    case 10:
        t_style("oval");
        t_on({kPropHiliteFill});
        break;
    case 11:
        t_style("menu");
        Set(t_button, kPropMenuMode, "option");
        t_on({kPropThreeD, kPropOpaque, kPropShowBorder, kPropArmBorder});
        Set(t_button, kPropTextAlign, "center");
        t_align = t_icon = false;
        break;
    default:
        break;
    }
    ApplyPartRect(t_button, p_part);
    if (t_align)
        ApplyAlignment(t_button, p_part.align);

    // The text of a shared or background content is the button's text; other contents are per-card hilites.
    for (const ZVHyperCardContent *t_content : p_contents)
    {
        // Content with card_id 0 is the button's text even when the hilite isn't shared. Otherwise
        // the text is a flag: a leading 1 means hilited, and anything else, empty text included,
        // means not hilited.
        if (t_shared || t_content->card_id == 0)
            Set(t_button, kPropText, t_content->text);
        else
            t_button->SetCardHilite(t_content->card_id, !t_content->text.empty() && t_content->text[0] == '1');
    }
    // For a menu the record's icon number is the chosen item, not an icon, which is why t_icon is
    // off for this style. The text was set in the loop above, before ApplyMenuText runs.
    if (p_part.style == 11)
    {
        SetNumber(t_button, kPropMenuHistory, p_part.icon);
        SetNumber(t_button, kPropLabelWidth, p_part.label_width);
        t_button->ApplyMenuText();
    }

    // 0 means no icon; any other number in the record gives some icon, if only the default one.
    uint32_t t_engine_icon = t_icon ? ZVHyperCardMapIcon(importer, p_part.icon) : 0;
    if (t_engine_icon != 0)
    {
        // With an icon the font, size and style of the record are passed over in favour of a fixed
        // 9-point label.
        SetNumber(t_button, kPropIcon, t_engine_icon);
        SetBool(t_button, kPropShowIcon, true);
        SetFont(t_button, "textfont", 9, kPlainStyle);
        SetNumber(t_button, kPropTextHeight, 12);
    }
    else
    {
        // Line height is four thirds of the size in whole numbers: 12 gives 16 and 10 gives 13.
        // The 9 and 12 of the icon label keep the same ratio.
        SetNumber(t_button, kPropTextHeight, p_part.text_size * 4 / 3);
        ApplyFontRule(t_button, importer, p_part);
    }
    // 0xFFFF has every bit set, the outline bit too, so it must be ruled out before the bit is
    // tested.
    if (p_part.text_style != 0xFFFF && (p_part.text_style & kOutlineBit) != 0)
        Set(t_button, kPropForeColor, "255,255,255");
    // A shared hilite is kept under card id 0, which stands for all cards.
    if (t_shared)
        t_button->SetCardHilite(0, (t_second & 0x40) != 0);
    // The record's part id is kept as the alternate id, since the control itself gets a fresh id.
    // ConvertCard finds background controls by it.
    SetNumber(t_button, kPropAltId, p_part.id);
    return t_button;
}

// Splits the text at line feeds into a ring of paragraphs and each paragraph into runs of one
// style, then makes the ring the field's text for the content's card. Text already there for that
// card is replaced.
void Builder::BuildParagraphs(ZVField *p_field, const ZVHyperCardContent &p_content)
{
    ZVCardContent *t_record = p_field->FindCardContent(p_content.card_id, true);
    if (t_record == nullptr)
        return;
    // Each style run covers its offset up to the next run's offset; a paragraph's line feed counts as one
    // character.
    struct Span
    {
        // Offsets count from the start of the whole text, not of a paragraph; start is included
        // and end is not.
        size_t start, end;
        uint16_t style;
    };
    std::vector<Span> t_spans;
    for (size_t i = 0; i < p_content.runs.size(); i++)
    {
        // With 10 characters and runs at 0 and 4, the spans are 0 to 4 and 4 to 10.
        size_t t_end = i + 1 < p_content.runs.size() ? p_content.runs[i + 1].offset : p_content.text.size();
        t_spans.push_back({p_content.runs[i].offset, t_end, p_content.runs[i].style});
    }
    // The head of the ring, filled in by AppendTo; it is still null after the loop only if not
    // even the first paragraph could be made.
    ZVParagraph *t_ring = nullptr;
    size_t t_start = 0;
    // The body runs at least once, so empty text gives one empty paragraph, and a closing line
    // feed gives an empty one at the end.
    for (;;)
    {
        size_t t_break = p_content.text.find('\n', t_start);
        size_t t_end = t_break == std::string::npos ? p_content.text.size() : t_break;
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        // When memory runs out, the paragraphs made so far still become the text.
        if (t_paragraph == nullptr)
            break;
        t_paragraph->SetOwner(p_field);
        t_paragraph->AppendTo(t_ring);
        // The runs of the paragraph: the stretches between style-run boundaries.
        size_t t_at = t_start;
        // The second half of the condition lets an empty paragraph in once, so that it too gets a
        // run and the style at its position.
        while (t_at < t_end || (t_at == t_start && t_at == t_end))
        {
            // Finds the span that covers t_at and the nearest place where the style may change.
            // For "Hello world" with runs at 0 and 6, the first pass stops at 6 and yields "Hello
            // ", the second yields "world".
            const Span *t_span = nullptr;
            size_t t_stop = t_end;
            for (const Span &t_candidate : t_spans)
            {
                if (t_candidate.start <= t_at && t_at < t_candidate.end)
                    t_span = &t_candidate;
                if (t_candidate.start > t_at && t_candidate.start < t_stop)
                    t_stop = t_candidate.start;
            }
            // A covering span ends after t_at, and so do the other candidates for t_stop, so a
            // paragraph that isn't empty moves forward on every pass.
            if (t_span != nullptr && t_span->end < t_stop)
                t_stop = t_span->end;
            ZVAutoRelease<ZVStringRef> t_text;
            if (!MakeString(p_content.text.substr(t_at, t_stop - t_at), t_text.Out()))
                break;
            ZVBlock *t_run = t_paragraph->AppendRun(t_text.Get());
            // Text before the first style run has no span and keeps the field's own font, size and
            // style.
            if (t_run != nullptr && t_span != nullptr)
            {
                std::string t_font;
                uint16_t t_size, t_style;
                importer.LookupStyle(t_span->style, t_font, t_size, t_style);
                ZVAutoRelease<ZVStringRef> t_font_string;
                ZVAutoRelease<ZVNameRef> t_font_name;
                if (!t_font.empty() && MakeString(t_font, t_font_string.Out()) &&
                    ZVNameCreate(t_font_string.Get(), t_font_name.Out()))
                    t_run->SetTextFontName(t_font_name.Get());
                // 0xFFFF means that the style gives no size. As with an empty font name or a plain
                // style, the run is then left without that attribute and follows the field.
                if (t_size != 0xFFFF)
                    t_run->SetTextSize(&t_size);
                if (t_style != kPlainStyle)
                    t_run->SetTextStyle(t_style);
            }
            // Only an empty paragraph gets here with no progress; without this exit its loop
            // condition would stay true for ever.
            if (t_stop == t_at)
                break;
            t_at = t_stop;
        }
        if (t_break == std::string::npos)
            break;
        // Steps over the line feed, which is in no paragraph but still counts in the span offsets.
        t_start = t_break + 1;
    }
    // Nothing was built, so the text that the record already has stays in place.
    if (t_ring == nullptr)
        return;
    // A damaged card may give one field two contents: the later one is the text, and the earlier one's
    // paragraphs are freed here, since the record only takes a ring and keeps no other.
    ZVParagraph *t_earlier = t_record->TakeParagraphs();
    ZVParagraphListDelete(t_earlier);
    t_record->SetParagraphs(t_ring);
}

// Follows the same plan as ConvertButton and also leaves adding the field to its owner, and its
// new id, to the caller. The flags are handled before the style, because style 7 overrides one of
// them.
ZVControl *Builder::ConvertField(const ZVHyperCardPart &p_part, ZVObject *p_owner,
                                 const std::vector<const ZVHyperCardContent *> &p_contents)
{
    ZVField *t_field = ZVFieldCast(ZVTemplateCopyControl(kZVChunkTypeField));
    if (t_field == nullptr)
        return nullptr;
    t_field->SetOwner(p_owner);
    const uint8_t t_first = uint8_t(p_part.flags >> 8);
    const uint8_t t_second = uint8_t(p_part.flags);
    SetName(t_field, p_part.name);
    SetScript(t_field, p_part.script);
    ApplyPartRect(t_field, p_part);
    for (uint32_t t_property : {kPropShowBorder, kPropOpaque, kPropShadow, kPropAutoTab, kPropDontSearch,
                                kPropDontWrap, kPropLockText, kPropShowLines, kPropSharedText})
        SetBool(t_field, t_property, false);
    SetNumber(t_field, kPropMargins, (t_second & 0x20) ? 14 : 8);

    // Such a field becomes a list. It keeps traversalOn even when its text is locked, which is why
    // the lock below asks for this value.
    const bool t_auto_select = (t_second & 0x80) != 0;
    if (t_second & 0x10)
        SetBool(t_field, kPropMultipleHilites, true);
    if (t_auto_select)
    {
        SetBool(t_field, kPropListBehavior, true);
        SetBool(t_field, kPropTraversalOn, true);
    }
    if (t_second & 0x40)
        SetBool(t_field, kPropShowLines, true);
    if (t_first & 0x01)
    {
        SetBool(t_field, kPropLockText, true);
        if (!t_auto_select)
            SetBool(t_field, kPropTraversalOn, false);
    }
    if (t_first & 0x02)
        SetBool(t_field, kPropAutoTab, true);
    // The bit switches fixed line height off; when it is clear, the template's value stands.
    if (t_first & 0x04)
        SetBool(t_field, kPropFixedLineHeight, false);
    // Shared text is locked as well, whether or not the lock bit 0x01 is set.
    if (t_first & 0x08)
    {
        SetBool(t_field, kPropSharedText, true);
        SetBool(t_field, kPropLockText, true);
    }
    if (t_first & 0x10)
        SetBool(t_field, kPropDontSearch, true);
    if (t_first & 0x20)
        SetBool(t_field, kPropDontWrap, true);
    if (t_first & 0x80)
        SetBool(t_field, kPropVisible, false);
    ApplyAlignment(t_field, p_part.align);

    // Styles 0, 1, 2 and 4 build up from bare to shadowed; 7 is the scrolling field. Other numbers
    // keep the looks as they were cleared above.
    switch (p_part.style)
    {
    case 0:
        SetBool(t_field, kPropThreeD, true);
        break;
    case 1:
        SetBool(t_field, kPropThreeD, true);
        SetBool(t_field, kPropOpaque, true);
        break;
    case 2:
        SetBool(t_field, kPropThreeD, true);
        SetBool(t_field, kPropOpaque, true);
        SetBool(t_field, kPropShowBorder, true);
        break;
    case 4:
        SetBool(t_field, kPropOpaque, true);
        SetBool(t_field, kPropShowBorder, true);
        SetBool(t_field, kPropShadow, true);
        break;
    case 7:
        SetBool(t_field, kPropThreeD, true);
        SetBool(t_field, kPropOpaque, true);
        SetBool(t_field, kPropShowBorder, true);
        // Takes back the lines that flag 0x40 may have turned on, so this has to come after the
        // flags.
        SetBool(t_field, kPropShowLines, false);
        SetBool(t_field, kPropVScrollbar, true);
        break;
    default:
        break;
    }
    ApplyFontRule(t_field, importer, p_part);
    // Fields carry their line height in the record, where buttons derive it from the text size.
    SetNumber(t_field, kPropTextHeight, p_part.line_height);
    if (p_part.text_style != 0xFFFF && (p_part.text_style & kOutlineBit) != 0)
        Set(t_field, kPropForeColor, "255,255,255");
    // The contents are taken in the record's order, so of two for the same card the later one
    // remains.
    for (const ZVHyperCardContent *t_content : p_contents)
        BuildParagraphs(t_field, *t_content);
    SetNumber(t_field, kPropAltId, p_part.id);
    return t_field;
}

// Makes the group that the cards of a background share. It keeps the record's id, by which
// ConvertCard finds it again, so the backgrounds have to be converted before any card.
ZVGroup *Builder::ConvertBackground(const ZVHyperCardCard &p_background)
{
    ZVGroup *t_group = ZVTemplateCopyGroup();
    if (t_group == nullptr)
        return nullptr;
    t_group->SetOwner(stack);
    stack->AppendControl(t_group);
    // The flag is a negative one: clearing it makes the group a background.
    t_group->SetFlag(kZVGroupFlagNotABackground, false);
    t_group->SetFlag(kGroupFlagShared, true);
    SetId(t_group, p_background.id);
    SetName(t_group, p_background.name);
    SetRect(t_group, 0, 0, importer.card_width, importer.card_height);
    SetScript(t_group, p_background.script);
    t_group->SetFlag(kZVGroupFlagDontSearch, (p_background.flags & 0x08) != 0);
    t_group->SetFlag(kZVGroupFlagCantDelete, (p_background.flags & 0x40) != 0);
    // A bitmap_id of 0 means that there is no picture; an id that isn't in the list leaves the
    // background without one.
    if (p_background.bitmap_id != 0)
        for (size_t i = 0; i < importer.bitmaps.size(); i++)
            if (importer.bitmaps[i].id == p_background.bitmap_id)
            {
                // The background takes its picture out of the stack's list.
                ZVHyperCardBitmap t_bitmap = std::move(importer.bitmaps[i]);
                // Erasing it keeps ZVHyperCardBuildStack from making the picture a second time for
                // the cards. It also shifts the list under the index, so the loop is left straight
                // afterwards.
                importer.bitmaps.erase(importer.bitmaps.begin() + ptrdiff_t(i));
                // A set bit 0x20 hides the picture. MakeImage reads this field, so it has to be
                // set before the call.
                t_bitmap.visible = (p_background.flags & 0x20) == 0;
                // The picture joins the group ahead of the parts and so comes before them in layer
                // order.
                MakeImage(t_bitmap, t_group);
                break;
            }
    for (const ZVHyperCardPart &t_part : p_background.parts)
    {
        ZVControl *t_control = ConvertPart(t_part, t_group, ContentsOf(p_background, t_part, false));
        if (t_control == nullptr)
            continue;
        // Only a control that could be made takes an id; a part that fails is left out and the
        // others still follow.
        t_group->AppendControl(t_control);
        SetId(t_control, NextId());
    }
    return t_group;
}

// Adds one card to the end of the stack. The background group and the card's picture must already
// be in the stack, because the card only refers to them; its own parts are made here.
ZVCard *Builder::ConvertCard(const ZVHyperCardCard &p_card)
{
    ZVCard *t_card = ZVTemplateCopyCard(stack);
    if (t_card == nullptr)
        return nullptr;
    // Cards join the list as they are read: the messages of a new card wait for the stack to open.
    t_card->SetOwner(stack);
    // A reference to the stack's own pointer, so that appending the first card can also set the
    // head of the list.
    ZVCard *&t_head = stack->GetCardsHead();
    t_card->AppendTo(t_head);
    SetId(t_card, p_card.id);
    SetName(t_card, p_card.name);
    SetScript(t_card, p_card.script);
    if (p_card.flags & 0x08)
        SetBool(t_card, kPropDontSearch, true);
    if (p_card.flags & 0x40)
        SetBool(t_card, kPropCantDelete, true);
    if (p_card.marked)
        t_card->SetMarked(true);

    // The card's background, then its picture, then its own parts, in layer order.
    const ZVHyperCardCard *t_background = importer.FindBackground(p_card.background_id);
    // The card gets a reference to the shared group, not a copy. If the group couldn't be made,
    // the card goes on without a background.
    if (t_background != nullptr)
        if (ZVObject *t_group = stack->FindControlById(kZVChunkTypeGroup, t_background->id, false))
            t_card->AddObjectRef(t_group);
    if (p_card.bitmap_id != 0)
        if (ZVObject *t_image = stack->FindControlById(kZVChunkTypeImage, p_card.bitmap_id, false))
        {
            // Bit 0x20 hides the picture, as it does for a background, but here the image already
            // exists and its property is changed.
            SetBool(t_image, kPropVisible, (p_card.flags & 0x20) == 0);
            t_card->AddObjectRef(t_image);
        }
    // Contents of background parts for this card.
    if (t_background != nullptr)
        for (const ZVHyperCardContent &t_content : p_card.contents)
        {
            // Negative numbers are the card's own parts, whose contents ConvertPart receives
            // further down.
            if (t_content.part < 0)
                continue;
            const ZVHyperCardPart *t_part = FindPart(*t_background, uint16_t(t_content.part));
            if (t_part == nullptr)
                continue;
            ZVObject *t_object = nullptr;
            ZVGroup *t_group = ZVGroupCast(stack->FindControlById(kZVChunkTypeGroup, t_background->id, false));
            for (ZVControl *t_child = t_group != nullptr ? t_group->GetControlsHead() : nullptr; t_child != nullptr;)
            {
                // Both tests are needed: a button and a field of one background may carry the same
                // part id, and FindPart has chosen between them by type.
                if (t_child->GetAltId() == t_part->id &&
                    t_child->GetType() == (t_part->type == 2 ? kZVChunkTypeField : kZVChunkTypeButton))
                {
                    t_object = t_child;
                    break;
                }
                // The controls form a ring, so the walk ends when it is back at the head.
                t_child = static_cast<ZVControl *>(t_child->Next());
                if (t_child == t_group->GetControlsHead())
                    break;
            }
            if (ZVField *t_field = ZVFieldCast(t_object))
                BuildParagraphs(t_field, t_content);
            else if (ZVButton *t_button = ZVButtonCast(t_object))
            {
                // A shared hilite is the same on all cards, so one card's content must not change
                // it.
                if (t_button->GetFlag(kZVButtonFlagSharedHilite))
                    continue;
                t_button->SetCardHilite(t_content.card_id, !t_content.text.empty() && t_content.text[0] == '1');
            }
        }
    // The card's own parts come last and so lie above the background and the picture.
    for (const ZVHyperCardPart &t_part : p_card.parts)
    {
        ZVControl *t_control = ConvertPart(t_part, t_card, ContentsOf(p_card, t_part, true));
        if (t_control == nullptr)
            continue;
        t_card->AddControl(t_control);
        SetId(t_control, NextId());
    }
    return t_card;
}

// Gathers the icons or the cursors in one named background group that the conversion places on no
// card. An empty list makes no group and uses no id.
void Builder::AddResourceGroup(const char *p_name, std::vector<ZVHyperCardBitmap> &x_bitmaps)
{
    if (x_bitmaps.empty())
        return;
    ZVGroup *t_group = ZVTemplateCopyGroup();
    if (t_group == nullptr)
        return;
    t_group->SetOwner(stack);
    stack->AppendControl(t_group);
    t_group->SetFlag(kZVGroupFlagNotABackground, false);
    t_group->SetFlag(kGroupFlagShared, true);
    SetId(t_group, NextId());
    SetName(t_group, p_name);
    // Each image keeps its resource id, so an icon number that ZVHyperCardMapIcon returns
    // unchanged leads to the image made here.
    for (ZVHyperCardBitmap &t_bitmap : x_bitmaps)
        MakeImage(t_bitmap, t_group);
}

} // namespace

// The stack's own icons come first, then the table, then the default. 1002 stays 1002 if the stack
// brings that icon and becomes 379 otherwise; a number found in neither place becomes 330, and 0
// stays 0 for no icon.
uint32_t ZVHyperCardMapIcon(const ZVHyperCardImporter &p_importer, uint32_t p_icon)
{
    if (p_icon == 0)
        return 0;
    for (const ZVHyperCardBitmap &t_icon : p_importer.icons)
        if (t_icon.id == p_icon)
            return p_icon;
    for (const IconPair &t_pair : kIconMap)
        if (t_pair.from == p_icon)
            return t_pair.to;
    return kDefaultIcon;
}

// Runs the whole conversion in an order that later steps depend on: backgrounds take their
// pictures, the remaining pictures go to the stack, and the cards then refer to both. Returns null
// only when no stack can be made; an object that fails later is left out.
ZVStack *ZVHyperCardBuildStack(ZVHyperCardImporter &x_importer)
{
    ZVStack *t_template = ZVEngineGetTemplateStack();
    ZVStack *t_stack = nullptr;
    // With a template stack the new one is a clone of it; otherwise a fresh stack is created.
    if (t_template != nullptr)
        t_stack = ZVStackClone(*t_template);
    else if (!ZVStackSecurityCreateStack(t_stack))
        t_stack = nullptr;
    if (t_stack == nullptr)
        return nullptr;
    Builder t_builder{x_importer, t_stack};

    t_stack->SetFlag(kZVStackFlagDynamicPaths | kZVStackFlagHCAddressing | kZVStackFlagHCStack, true);
    size_t t_slash = x_importer.name.rfind('/');
    // Only the part after the last slash is used: "disk/My Stack" becomes "My Stack".
    SetName(t_stack, t_slash == std::string::npos ? x_importer.name : x_importer.name.substr(t_slash + 1));
    SetScript(t_stack, x_importer.script);
    t_stack->SetRect({0, 0, x_importer.card_width, x_importer.card_height});
    // Helvetica 12 plain is the stack's own font; a part with no font name, size 12 and plain
    // style sets none of its own. 16 is again four thirds of 12.
    SetFont(t_stack, "helvetica", 12, kPlainStyle);
    SetNumber(t_stack, kPropTextHeight, 16);

    // Backgrounds come first, so that each card finds its own.
    for (const ZVHyperCardCard &t_background : x_importer.backgrounds)
        t_builder.ConvertBackground(t_background);
    // The pictures that remain are the cards': each card then places its own.
    for (ZVHyperCardBitmap &t_bitmap : x_importer.bitmaps)
        t_builder.MakeImage(t_bitmap, t_stack);
    // ConvertCard appends, so the cards end up in the order that CardOrder gives.
    for (const ZVHyperCardCard *t_card : x_importer.CardOrder())
        t_builder.ConvertCard(*t_card);
    // The icons are turned into images after the buttons. That is in time, as ZVHyperCardMapIcon
    // needs only the ids in the importer's list.
    t_builder.AddResourceGroup("HC Icons", x_importer.icons);
    t_builder.AddResourceGroup("HC cursors", x_importer.cursors);
    for (const ZVHyperCardSound &t_sound : x_importer.sounds)
    {
        ZVAudioClip *t_clip = new (std::nothrow) ZVAudioClip();
        // A clip that can't be allocated costs only that one sound.
        if (t_clip == nullptr)
            continue;
        SetName(t_clip, t_sound.name);
        // The clip takes a 16-bit rate, so a higher one is held at the maximum rather than
        // wrapped: 70000 becomes 65535 and not 4464.
        uint16_t t_rate = t_sound.rate > 0xFFFF ? 0xFFFF : uint16_t(t_sound.rate);
        t_clip->SetSound(reinterpret_cast<const uint8_t *>(t_sound.samples.data()), uint32_t(t_sound.samples.size()),
                         0, 1, 1, t_rate);
        t_stack->AppendAudioClip(t_clip);
    }
    // The stack hands out ids after the highest one the import used.
    if (t_stack->GetId() < x_importer.id_counter)
        SetNumber(t_stack, kZVPropertyIdId, x_importer.id_counter);
    // An import in which no card was made still ends up with a card in the stack.
    if (t_stack->GetCardsHead() == nullptr)
        t_stack->EnsureCard();
    return t_stack;
}
