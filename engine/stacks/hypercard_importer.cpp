/*
 * Reads a HyperCard stack held whole in memory, either as a bare data fork or inside a BinHex or
 * MacBinary container, and turns it into an engine stack. ZVHyperCardImport loads the bytes,
 * ZVHyperCardParse finds the forks, and WalkBlocks and ReadResourceFork fill one
 * ZVHyperCardImporter that ZVHyperCardBuildStack then consumes. The stack block must come before
 * the other data blocks, because it sets the format that decides their field offsets. Messages
 * gather in a global log that ZVHyperCardImport clears first, and whose growth decides whether a
 * status stack is shown.
 */
#include "engine/stacks/hypercard_importer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/objects/importer_services.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/interface_settings.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_format.h"

namespace
{

// The largest file read whole: the format's own limit is far below it.
constexpr uint64_t kMaxFileSize = 512u * 1024 * 1024;
// The block header: size, type, (most blocks) id.
constexpr size_t kBlockHeader = 8;

// Reads a big-endian 16-bit value with no bounds check, so the caller must already know that two
// bytes are there. Bytes 01 56 give 342.
uint16_t U16(const uint8_t *p_at)
{
    return uint16_t(p_at[0] << 8 | p_at[1]);
}

uint32_t U32(const uint8_t *p_at)
{
    // The first byte is widened before the shift because a uint8_t promotes to signed int, where a
    // top byte of 0x80 or more moved up by 24 bits would not fit.
    return uint32_t(p_at[0]) << 24 | uint32_t(p_at[1]) << 16 | uint32_t(p_at[2]) << 8 | p_at[3];
}

// Compares exactly four bytes and minds case, so p_type must hold four characters, padding
// included, as in "snd ". Neither side needs a NUL within those four.
bool TypeIs(const uint8_t *p_at, const char *p_type)
{
    return memcmp(p_at, p_type, 4) == 0;
}

// A bounded view of a block or record: every read checks the offset against the size, so a damaged file
// fails instead of reading past its bytes.
struct View
{
    // Borrowed and never freed here: the buffer must outlive the view and every sub-view cut from
    // it.
    const uint8_t *bytes = nullptr;
    size_t size = 0;

    // Written as a subtraction so that a huge offset or count cannot wrap round. With size 100,
    // offset 98 and count 4, the test is 4 <= 2 and fails. The offset test runs first and keeps
    // size - p_offset from going below zero. An empty range at the very end passes.
    bool Has(size_t p_offset, size_t p_count) const { return p_offset <= size && p_count <= size - p_offset; }
    // Like the wider readers below, leaves r_value untouched on failure, so callers either test
    // the result or set a default beforehand.
    bool U8(size_t p_offset, uint8_t &r_value) const
    {
        if (!Has(p_offset, 1))
            return false;
        r_value = bytes[p_offset];
        return true;
    }
    bool U16At(size_t p_offset, uint16_t &r_value) const
    {
        if (!Has(p_offset, 2))
            return false;
        r_value = U16(bytes + p_offset);
        return true;
    }
    bool U32At(size_t p_offset, uint32_t &r_value) const
    {
        if (!Has(p_offset, 4))
            return false;
        r_value = U32(bytes + p_offset);
        return true;
    }
    // A NUL-terminated text from the offset; the offset moves past the NUL. False when no NUL ends it.
    bool CString(size_t &x_offset, const uint8_t *&r_text, size_t &r_count) const
    {
        // An offset equal to size passes this test, but the search then covers no bytes and finds
        // no NUL, so the call still fails. On any failure x_offset stays where it was.
        if (x_offset > size)
            return false;
        const void *t_nul = memchr(bytes + x_offset, 0, size - x_offset);
        if (t_nul == nullptr)
            return false;
        r_text = bytes + x_offset;
        r_count = size_t(static_cast<const uint8_t *>(t_nul) - r_text);
        x_offset += r_count + 1;
        return true;
    }
};

// Copies the bytes unconverted, unlike ZVHyperCardConvertText. Names go through here and keep the
// file's own character codes.
std::string Raw(const uint8_t *p_text, size_t p_count)
{
    return std::string(reinterpret_cast<const char *>(p_text), p_count);
}

// Keeps id_counter at the highest id met so far. Cards, backgrounds, bitmaps and sounds raise it,
// while parts, icons and cursors do not.
void RaiseCounter(ZVHyperCardImporter &x_importer, uint32_t p_id)
{
    if (p_id > x_importer.id_counter)
        x_importer.id_counter = p_id;
}

// ---- Blocks.

bool ReadStackBlock(const View &p_block, ZVHyperCardImporter &x_importer)
{
    // Offsets in the block readers count from the start of the block, its size and type words
    // included. Format bytes 0 and 1 both become format 1, 2 stays 2, and anything higher fails
    // the import.
    uint8_t t_format;
    if (!p_block.U8(108, t_format) || t_format > 2)
        return false;
    x_importer.format = t_format == 2 ? 2 : 1;
    // Both start at zero and the read results are ignored on purpose: a block too short to hold a
    // card size falls into the 512 by 342 default below, as do format 1 and a zero in either
    // dimension.
    uint16_t t_height = 0, t_width = 0;
    p_block.U16At(440, t_height);
    p_block.U16At(442, t_width);
    if (x_importer.format == 1 || t_height == 0 || t_width == 0)
    {
        t_width = 512;
        t_height = 342;
    }
    x_importer.card_width = t_width;
    x_importer.card_height = t_height;
    // The script is optional. When the block ends before this offset, or no NUL closes the text,
    // the script stays empty and the block still succeeds.
    size_t t_offset = 1536;
    const uint8_t *t_script;
    size_t t_count;
    if (p_block.CString(t_offset, t_script, t_count))
        x_importer.script = ZVHyperCardConvertText(t_script, t_count, true);
    return true;
}

bool ReadStyleTable(const View &p_block, ZVHyperCardImporter &x_importer)
{
    uint16_t t_count;
    if (!p_block.U16At(18, t_count))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        // Entries are 24 bytes long from offset 26, so entry 2 starts at 26 + 48 = 74. One
        // truncated entry fails the whole table, and with it the import.
        size_t t_at = 26 + size_t(i) * 24;
        ZVHyperCardStyle t_style;
        uint16_t t_word;
        if (!p_block.U16At(t_at, t_style.number) || !p_block.U16At(t_at + 10, t_style.font_id) ||
            !p_block.U16At(t_at + 12, t_word) || !p_block.U16At(t_at + 14, t_style.text_size))
            return false;
        // The style word is converted here, once, so LookupStyle can hand out text_style as it
        // stands. A part's own text_style is kept raw by ReadPart.
        t_style.text_style = ZVHyperCardConvertStyle(t_word);
        x_importer.styles.push_back(t_style);
    }
    return true;
}

bool ReadFontTable(const View &p_block, ZVHyperCardImporter &x_importer)
{
    uint16_t t_count;
    if (!p_block.U16At(18, t_count))
        return false;
    size_t t_at = 24;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVHyperCardFont t_font;
        // Remembered so that the padding can be worked out from the entry's own length. A
        // six-letter name takes 2 + 6 + 1 = 9 bytes, which is odd, so the next entry starts 10
        // bytes on.
        size_t t_start = t_at;
        const uint8_t *t_name;
        size_t t_length;
        if (!p_block.U16At(t_at, t_font.id))
            return false;
        t_at += 2;
        if (!p_block.CString(t_at, t_name, t_length))
            return false;
        t_font.name = Raw(t_name, t_length);
        // Entries are padded to an even length.
        if ((t_at - t_start) & 1)
            t_at++;
        x_importer.fonts.push_back(std::move(t_font));
    }
    return true;
}

// Decodes one part record. p_record must be cut to the record's own size, because a name or script
// search then cannot run into the next record. The fixed fields and the name are required, the
// script is not.
bool ReadPart(const View &p_record, ZVHyperCardPart &r_part)
{
    uint8_t t_first, t_second, t_align;
    uint16_t t_top, t_left, t_bottom, t_right;
    if (!p_record.U16At(2, r_part.id) || !p_record.U8(4, r_part.type) || !p_record.U8(5, t_first) ||
        !p_record.U16At(6, t_top) || !p_record.U16At(8, t_left) || !p_record.U16At(10, t_bottom) ||
        !p_record.U16At(12, t_right) || !p_record.U8(14, t_second) || !p_record.U8(15, r_part.style) ||
        !p_record.U16At(16, r_part.label_width) || !p_record.U16At(18, r_part.icon) || !p_record.U8(21, t_align) ||
        !p_record.U16At(22, r_part.font_id) || !p_record.U16At(24, r_part.text_size) ||
        !p_record.U16At(26, r_part.text_style) || !p_record.U16At(28, r_part.line_height))
        return false;
    // Two flag bytes that lie apart in the record are joined, the one at 5 on top: 0x80 and 0x03
    // give 0x8003.
    r_part.flags = uint16_t(t_first << 8 | t_second);
    // Coordinates are signed, so a part may lie partly off the card: 0xFFF6 becomes -10.
    r_part.top = int16_t(t_top);
    r_part.left = int16_t(t_left);
    r_part.bottom = int16_t(t_bottom);
    r_part.right = int16_t(t_right);
    r_part.align = t_align;
    size_t t_at = 30;
    const uint8_t *t_text;
    size_t t_count;
    if (!p_record.CString(t_at, t_text, t_count))
        return false;
    r_part.name = Raw(t_text, t_count);
    // One further byte sits between the name and the script.
    t_at += 1;
    if (t_at < p_record.size && p_record.CString(t_at, t_text, t_count))
        r_part.script = ZVHyperCardConvertText(t_text, t_count, true);
    return true;
}

// A content record at x_at; x_at moves to the next record. False when the record is damaged.
bool ReadContent(const View &p_block, uint32_t p_format, size_t &x_at, ZVHyperCardContent &r_content)
{
    // The part number is read as signed, so 0xFFFF becomes -1. It stands first in both formats,
    // and only what follows it differs.
    uint16_t t_part;
    if (!p_block.U16At(x_at, t_part))
        return false;
    r_content.part = int16_t(t_part);
    if (p_format == 1)
    {
        // Format 1 has no length and no style runs: the text follows at once and ends at its NUL,
        // so the next record begins on the very next byte, without padding.
        size_t t_at = x_at + 2;
        const uint8_t *t_text;
        size_t t_count;
        if (!p_block.CString(t_at, t_text, t_count))
            return false;
        r_content.text = ZVHyperCardConvertText(t_text, t_count, false);
        x_at = t_at;
        return true;
    }
    uint16_t t_length;
    if (!p_block.U16At(x_at + 2, t_length) || !p_block.Has(x_at + 4, t_length))
        return false;
    // Cutting the body to t_length keeps the style runs and text inside this record, whatever its
    // own counts say.
    View t_body{p_block.bytes + x_at + 4, t_length};
    // Stays 0 when the body is empty, since the read then fails. The record is then taken as plain
    // and its text is left empty.
    uint8_t t_marker = 0;
    t_body.U8(0, t_marker);
    if (t_marker & 0x80)
    {
        // With the top bit set, the low 15 bits give the size of the formatting data, this word
        // included. 0x800A means 10 bytes: the word itself, (10 - 2) / 4 = 2 runs at offsets 2 and
        // 6, and the text from byte 10. The check below keeps the text length from going negative.
        uint16_t t_word;
        if (!t_body.U16At(0, t_word))
            return false;
        uint32_t t_formatting = t_word & 0x7FFF;
        if (t_formatting < 2 || t_formatting > t_length)
            return false;
        for (uint32_t i = 0; i < (t_formatting - 2) / 4; i++)
        {
            ZVHyperCardStyleRun t_run;
            if (!t_body.U16At(2 + i * 4, t_run.offset) || !t_body.U16At(4 + i * 4, t_run.style))
                return false;
            r_content.runs.push_back(t_run);
        }
        r_content.text = ZVHyperCardConvertText(t_body.bytes + t_formatting, t_length - t_formatting, false);
    }
    else if (t_length > 0)
        r_content.text = ZVHyperCardConvertText(t_body.bytes + 1, t_length - 1, false);
    // A text ends in a NUL that the length counts.
    if (!r_content.text.empty() && r_content.text.back() == '\0')
        r_content.text.pop_back();
    // Records start on even distances from each other: a length of 7 moves on by 4 + 7 + 1 = 12
    // bytes, a length of 8 by 12 as well.
    x_at += 4 + t_length + (t_length & 1);
    return true;
}

// A CARD or BKGD block.
bool ReadCardBlock(const View &p_block, bool p_card, ZVHyperCardImporter &x_importer)
{
    // Format 2 puts the fields after the id four bytes later than format 1, hence the paired
    // offsets. ReadStackBlock must have set the format by now.
    const bool t_two = x_importer.format == 2;
    ZVHyperCardCard t_card;
    uint16_t t_part_count, t_content_count;
    // Format-1 files keep the flags at 16, right after the bitmap id (as format 2 keeps them after its own).
    if (!p_block.U32At(8, t_card.id) || !p_block.U32At(t_two ? 16 : 12, t_card.bitmap_id) ||
        !p_block.U8(t_two ? 20 : 16, t_card.flags))
        return false;
    size_t t_parts;
    // A card names its background before the part count, while a background has no such field.
    // That moves its counts and its part list four bytes forward.
    if (p_card)
    {
        if (!p_block.U32At(t_two ? 36 : 32, t_card.background_id) || !p_block.U16At(t_two ? 40 : 36, t_part_count) ||
            !p_block.U16At(t_two ? 48 : 44, t_content_count))
            return false;
        t_parts = t_two ? 54 : 50;
    }
    else
    {
        if (!p_block.U16At(t_two ? 36 : 32, t_part_count) || !p_block.U16At(t_two ? 44 : 40, t_content_count))
            return false;
        t_parts = t_two ? 50 : 46;
    }
    RaiseCounter(x_importer, t_card.id);

    // One cursor runs through parts, then contents, then name and script, with no offsets stored
    // for the later sections. Each step must therefore land exactly on the next. In a format 2
    // card, parts of 60 and 44 bytes go from 54 to 114 to 158, where the contents begin.
    size_t t_at = t_parts;
    for (uint32_t i = 0; i < t_part_count; i++)
    {
        uint16_t t_size;
        // A record smaller than its own header would never move the walk on.
        if (!p_block.U16At(t_at, t_size) || t_size < 30 || !p_block.Has(t_at, t_size))
            return false;
        View t_record{p_block.bytes + t_at, t_size};
        uint8_t t_type;
        // Cannot fail, as t_size is at least 30 by now. A record of an unknown type is logged and
        // left out, but its size is still added so that the later records stay in step.
        t_record.U8(4, t_type);
        if (t_type != 1 && t_type != 2)
        {
            if (p_card)
                ZVHyperCardReportError("Error: Unknown object type %x", t_type);
            else
                ZVHyperCardReportError("Error: bad object type %x", t_type);
        }
        else
        {
            ZVHyperCardPart t_part;
            if (!ReadPart(t_record, t_part))
                return false;
            t_card.parts.push_back(std::move(t_part));
        }
        t_at += t_size;
    }
    for (uint32_t i = 0; i < t_content_count; i++)
    {
        ZVHyperCardContent t_content;
        if (!ReadContent(p_block, x_importer.format, t_at, t_content))
            return false;
        // Zero marks a content that belongs to the background itself and not to one card.
        t_content.card_id = p_card ? t_card.id : 0;
        t_card.contents.push_back(std::move(t_content));
    }
    const uint8_t *t_text;
    size_t t_count;
    // Name and script are both optional, and the script is looked for only after a name, since it
    // starts right behind the name's NUL. A block that ends early still yields its card.
    if (p_block.CString(t_at, t_text, t_count))
    {
        t_card.name = Raw(t_text, t_count);
        if (p_block.CString(t_at, t_text, t_count))
            t_card.script = ZVHyperCardConvertText(t_text, t_count, true);
    }
    (p_card ? x_importer.cards : x_importer.backgrounds).push_back(std::move(t_card));
    return true;
}

// ---- The resource fork.

bool ReadSound(ZVHyperCardSound &r_sound, const View &p_data)
{
    // The sound header's offset lies at a place that depends on the resource format: in the long
    // at 16 for format 1, at 10 otherwise. Only the low 16 bits are used.
    uint16_t t_format;
    if (!p_data.U16At(0, t_format))
        return false;
    uint32_t t_word;
    size_t t_header;
    if (t_format == 1)
    {
        if (!p_data.U32At(16, t_word))
            return false;
        t_header = t_word & 0xFFFF;
    }
    else
    {
        if (!p_data.U32At(10, t_word))
            return false;
        t_header = t_word & 0xFFFF;
    }
    uint8_t t_encoding, t_base;
    uint16_t t_rate;
    uint32_t t_count;
    // Only encoding 0, one unsigned byte per sample, is accepted. The rate read at 8 is just the
    // upper half of a 16.16 fixed-point value, so fractions of a hertz are dropped.
    if (!p_data.U8(t_header + 20, t_encoding) || t_encoding != 0 || !p_data.U16At(t_header + 8, t_rate) ||
        !p_data.U8(t_header + 21, t_base) || !p_data.U32At(t_header + 4, t_count))
        return false;
    // The samples must be there: the header's count is not trusted.
    if (!p_data.Has(t_header + 22, t_count))
        return false;
    // Rescales the rate from the sound's base note to note 60, one semitone (the twelfth root of
    // two) per step. A base note of 72 divides twelve times, which halves the rate, and one of 48
    // doubles it. A base note of 60 leaves it alone.
    double t_converted = double(t_rate);
    for (int i = 60; i < int(t_base); i++)
        t_converted /= 1.05946309434;
    for (int i = int(t_base); i < 60; i++)
        t_converted *= 1.05946309434;
    r_sound.rate = uint32_t(t_converted);
    r_sound.samples.resize(t_count);
    // Samples go from unsigned, centred on 128, to signed, centred on 0: 128 becomes 0, 0 becomes
    // -128 and 255 becomes 127.
    for (uint32_t i = 0; i < t_count; i++)
        r_sound.samples[i] = int8_t(int(p_data.bytes[t_header + 22 + i]) - 128);
    return true;
}

bool ReadResourceFork(const View &p_fork, ZVHyperCardImporter &x_importer)
{
    uint32_t t_data_offset, t_data_length;
    if (!p_fork.U32At(0, t_data_offset) || !p_fork.U32At(8, t_data_length))
        return false;
    // Added in 64 bits, as two 32-bit values could wrap and pass. The view of the map below relies
    // on this check, because it subtracts both values from the fork's size.
    if (uint64_t(t_data_offset) + t_data_length > p_fork.size)
        return false;
    // The map is taken to start where the resource data ends.
    View t_map{p_fork.bytes + t_data_offset + t_data_length, p_fork.size - t_data_offset - t_data_length};
    uint16_t t_names, t_types_less_one;
    if (!t_map.U16At(26, t_names) || !t_map.U16At(28, t_types_less_one))
        return false;
    // The map stores the number of types less one, so a map without types holds 0xFFFF. Adding one
    // in 32 bits would make that 65536, which is why it is set to zero by hand.
    uint32_t t_types = uint32_t(t_types_less_one) + 1;
    if (t_types_less_one == 0xFFFF)
        t_types = 0;
    x_importer.icon_x = x_importer.icon_y = 0;
    x_importer.cursor_x = x_importer.cursor_y = 0;
    // The reference entries begin after the type list: with three types, at 30 + 24 = 54. The
    // cursor is not reset per type but runs on through all of them, so it relies on the reference
    // lists lying back to back in type order.
    size_t t_reference = 30 + size_t(t_types) * 8;
    for (uint32_t t = 0; t < t_types; t++)
    {
        size_t t_entry = 30 + size_t(t) * 8;
        uint16_t t_count_less_one;
        if (!t_map.Has(t_entry, 8) || !t_map.U16At(t_entry + 4, t_count_less_one))
            return false;
        const uint8_t *t_type = t_map.bytes + t_entry;
        // The count is also stored less one, hence the <=. The 32-bit r lets the loop end even
        // when the stored count is 0xFFFF, and the step in the loop header moves t_reference on
        // after a continue too.
        for (uint32_t r = 0; r <= t_count_less_one; r++, t_reference += 12)
        {
            uint16_t t_id, t_name_offset;
            uint32_t t_attributes_offset;
            if (!t_map.U16At(t_reference, t_id) || !t_map.U16At(t_reference + 2, t_name_offset) ||
                !t_map.U32At(t_reference + 4, t_attributes_offset))
                return false;
            // A resource need not have a name: offset 0xFFFF means none, and a name outside the
            // map is treated the same way.
            std::string t_name;
            uint8_t t_name_length;
            if (t_name_offset != 0xFFFF && t_map.U8(size_t(t_names) + t_name_offset, t_name_length) &&
                t_map.Has(size_t(t_names) + t_name_offset + 1, t_name_length))
                t_name = Raw(t_map.bytes + t_names + t_name_offset + 1, t_name_length);
            // The top byte of the word holds attributes, the other three the offset into the data
            // area. With the data at 256, the word 0x20000150 points to 256 + 336 = 592: the
            // length is read there and the content starts at 596.
            uint64_t t_at = uint64_t(t_data_offset) + (t_attributes_offset & 0xFFFFFF);
            uint32_t t_length;
            if (!p_fork.U32At(size_t(t_at), t_length) || !p_fork.Has(size_t(t_at) + 4, t_length))
            {
                // The type is four bytes without a NUL, so the precision in %4.4s is what stops
                // the print from running on. An unreadable resource costs only itself, not the
                // import.
                ZVHyperCardReportError("Not converting %4.4s id %5d \"%s\"", reinterpret_cast<const char *>(t_type),
                                       t_id, t_name.c_str());
                continue;
            }
            View t_data{p_fork.bytes + t_at + 4, t_length};
            ZVHyperCardBitmap t_bitmap;
            if (TypeIs(t_type, "ICON") && ZVHyperCardReadIcon(t_bitmap, t_id, t_name, t_data.bytes, t_data.size,
                                                              x_importer.icon_x, x_importer.icon_y))
                x_importer.icons.push_back(std::move(t_bitmap));
            else if (TypeIs(t_type, "CURS") && ZVHyperCardReadCursor(t_bitmap, t_id, t_name, t_data.bytes,
                                                                     t_data.size, x_importer.cursor_x,
                                                                     x_importer.cursor_y))
                x_importer.cursors.push_back(std::move(t_bitmap));
            else if (TypeIs(t_type, "snd "))
            {
                // Raised before decoding, so the id counts even if the sound cannot be read.
                RaiseCounter(x_importer, t_id);
                ZVHyperCardSound t_sound;
                t_sound.id = t_id;
                t_sound.name = t_name;
                if (ReadSound(t_sound, t_data))
                    x_importer.sounds.push_back(std::move(t_sound));
            }
            else
                ZVHyperCardReportError("Not converting %4.4s id %5d \"%s\"", reinterpret_cast<const char *>(t_type),
                                       t_id, t_name.c_str());
        }
    }
    return true;
}

// ---- The data fork.

// Walks the blocks of the data fork; the resource fork (when any) follows the TAIL block's fork.
bool WalkBlocks(const View &p_fork, bool p_lenient, ZVHyperCardImporter &x_importer)
{
    size_t t_at = 0;
    bool t_stack = false;
    while (p_fork.Has(t_at, kBlockHeader))
    {
        uint32_t t_size = U32(p_fork.bytes + t_at);
        const uint8_t *t_type = p_fork.bytes + t_at + 4;
        // The old file header block carries no size of its own.
        if (t_type[0] == 0xFF && t_type[1] == 0xFF && t_type[2] == 0x53 && t_type[3] == 0x54)
            t_size = 512;
        // The top byte of the size word carries flags in some files: the size is the rest.
        t_size &= 0x00FFFFFF;
        // Tested before the size checks, so the size word of the closing block does not matter.
        if (TypeIs(t_type, "TAIL"))
            return t_stack;
        // A size below the header's 8 bytes could leave the walk standing still, and one past the
        // end would give the block readers bytes they do not have.
        if (t_size < kBlockHeader || !p_fork.Has(t_at, t_size))
            return false;
        View t_block{p_fork.bytes + t_at, t_size};
        bool t_ok = true;
        // Sets both flags at once: a stack block that fails ends the import, and one that succeeds
        // opens the way for the other block types.
        if (TypeIs(t_type, "STAK"))
            t_ok = t_stack = ReadStackBlock(t_block, x_importer);
        else if (!t_stack)
            // Every other block is read in the stack block's format.
            return false;
        else if (TypeIs(t_type, "STBL"))
            t_ok = ReadStyleTable(t_block, x_importer);
        else if (TypeIs(t_type, "FTBL"))
            t_ok = ReadFontTable(t_block, x_importer);
        else if (TypeIs(t_type, "LIST"))
        {
            uint16_t t_entry;
            t_ok = t_block.U16At(x_importer.format == 1 ? 24 : 28, t_entry);
            x_importer.page_entry_size = t_entry;
            // The page table: a count at 16, then {page id, card count} entries of six bytes.
            uint32_t t_pages = 0;
            // The loop below is bounded by the block as well as by this count, so an overlarge
            // count just stops at the last whole entry. Only the page ids are kept, and CardOrder
            // uses them to sort the raw PAGE blocks.
            t_block.U32At(16, t_pages);
            const size_t t_table = x_importer.format == 1 ? 44 : 48;
            for (uint32_t i = 0; i < t_pages && t_block.Has(t_table + size_t(i) * 6, 6); i++)
                x_importer.page_order.push_back(U32(t_block.bytes + t_table + size_t(i) * 6));
        }
        else if (TypeIs(t_type, "PAGE"))
            x_importer.pages.emplace_back(t_block.bytes, t_block.bytes + t_block.size);
        else if (TypeIs(t_type, "BKGD") || TypeIs(t_type, "CARD"))
            t_ok = ReadCardBlock(t_block, TypeIs(t_type, "CARD"), x_importer);
        else if (TypeIs(t_type, "BMAP"))
        {
            ZVHyperCardBitmap t_bitmap;
            t_ok = ZVHyperCardReadBitmapBlock(t_block.bytes, t_block.size, x_importer.format, t_bitmap);
            if (t_ok)
            {
                RaiseCounter(x_importer, t_bitmap.id);
                x_importer.bitmaps.push_back(std::move(t_bitmap));
            }
        }
        else if (TypeIs(t_type, "FREE") || TypeIs(t_type, "PRFT") || TypeIs(t_type, "PRNT") ||
                 TypeIs(t_type, "PRST") || TypeIs(t_type, "MAST"))
        {
        }
        else
        {
            // The type is printed as hex, so "ABCD" appears as 41424344. A lenient walk then skips
            // the block by its size, and a strict one gives up.
            ZVHyperCardReportError("Error: unknown section type -> %x", U32(t_type));
            if (!p_lenient)
                return false;
        }
        if (!t_ok)
            return false;
        t_at += t_size;
    }
    // The data ended before its TAIL block.
    return false;
}

// The BinHex 4.0 text from after the "(This file ... BinHex ...)" line: the 6-bit characters decoded, then
// the run-length scheme undone. False when the text holds a character outside the alphabet.
bool DecodeBinHex(const uint8_t *p_text, size_t p_size, std::vector<uint8_t> &r_bytes)
{
    static const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    // Maps each byte to its 6-bit value, with -1 for characters outside the alphabet. The values
    // reach only 63, so int8_t has room for both.
    int8_t t_values[256];
    memset(t_values, -1, sizeof(t_values));
    for (int i = 0; i < 64; i++)
        t_values[uint8_t(kAlphabet[i])] = int8_t(i);
    std::vector<uint8_t> t_packed;
    uint32_t t_bits = 0;
    int t_count = 0;
    size_t i = 0;
    for (; i < p_size; i++)
    {
        uint8_t c = p_text[i];
        // Line breaks and blanks may fall anywhere, even inside a group of four, and do not
        // disturb the bit count.
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == ':')
            break;
        if (t_values[c] < 0)
            return false;
        // Four characters of 6 bits make three bytes. Values 1, 2, 3, 4 give the bits 000001
        // 000010 000011 000100, which is 04 20 C4.
        t_bits = (t_bits << 6) | uint32_t(t_values[c]);
        if (++t_count == 4)
        {
            t_packed.push_back(uint8_t(t_bits >> 16));
            t_packed.push_back(uint8_t(t_bits >> 8));
            t_packed.push_back(uint8_t(t_bits));
            t_bits = 0;
            t_count = 0;
        }
    }
    // A last group of two or three characters still gives its whole bytes.
    if (t_count == 2)
        t_packed.push_back(uint8_t(t_bits >> 4));
    else if (t_count == 3)
    {
        // Three characters hold 18 bits: two whole bytes and 2 spare bits that are dropped. Two
        // characters hold 12 bits, one byte and 4 spare. A single leftover character gives
        // nothing.
        t_packed.push_back(uint8_t(t_bits >> 10));
        t_packed.push_back(uint8_t(t_bits >> 2));
    }
    r_bytes.clear();
    r_bytes.reserve(t_packed.size());
    // 0x90 is the repeat marker, and a zero after it stands for the byte 0x90 itself. 41 90 04 42
    // becomes 41 41 41 41 42, while 41 90 00 becomes 41 90. A marker with no count after it ends
    // the output.
    for (size_t k = 0; k < t_packed.size(); k++)
    {
        uint8_t b = t_packed[k];
        if (b != 0x90)
        {
            r_bytes.push_back(b);
            continue;
        }
        if (k + 1 >= t_packed.size())
            break;
        uint8_t n = t_packed[++k];
        if (n == 0)
            r_bytes.push_back(0x90);
        else if (!r_bytes.empty())
        {
            // "X 0x90 n" is n copies of X in all; X is already out once.
            uint8_t t_repeated = r_bytes.back();
            // A few packed bytes can unfold into many, so the limit on the file's size is applied
            // to the unpacked bytes as well.
            if (r_bytes.size() + n > kMaxFileSize)
                return false;
            r_bytes.insert(r_bytes.end(), size_t(n > 1 ? n - 1 : 0), t_repeated);
        }
    }
    return true;
}

// Reads the data fork first and the resource fork only if there is one. Either failing fails the
// whole parse.
bool ParseForks(const View &p_data, const View &p_resources, bool p_lenient, ZVHyperCardImporter &x_importer)
{
    if (!WalkBlocks(p_data, p_lenient, x_importer))
        return false;
    if (p_resources.size != 0 && !ReadResourceFork(p_resources, x_importer))
        return false;
    return true;
}

} // namespace

// ---- The import log.

// The log is the engine's global "hcImportStat", reset with the other interface settings.
ZVStringRef ZVHyperCardGetImportLog()
{
    // The result is borrowed from the global and must not be released. It is good only until the
    // log is next set or added to.
    ZVStringRef t_log = g_interface_settings.hc_import_stat;
    return t_log != nullptr ? t_log : kZVEmptyString;
}

void ZVHyperCardSetImportLog(ZVStringRef p_text)
{
    // The copy is made before the old log is released, so passing the current log is fine and a
    // failed copy leaves the old one in place. Null clears the log.
    ZVStringRef t_copy = nullptr;
    if (p_text != nullptr && !ZVStringCopy(p_text, t_copy))
        return;
    ZVValueRelease(g_interface_settings.hc_import_stat);
    g_interface_settings.hc_import_stat = t_copy;
}

void ZVHyperCardReportError(const char *p_format, ...)
{
    // A longer message is cut to 511 characters plus the NUL, as a long path might need.
    char t_line[512];
    va_list t_args;
    va_start(t_args, p_format);
    vsnprintf(t_line, sizeof(t_line), p_format, t_args);
    va_end(t_args);
    ZVStringRef t_log = nullptr;
    ZVStringRef t_old = ZVHyperCardGetImportLog();
    // The new log is built from the old one, so the old may be released only afterwards. A newline
    // goes between entries but not before the first. If formatting fails, the message is lost and
    // the earlier log stays.
    if (!ZVStringFormat(t_log, ZVStringIsEmpty(t_old) ? "%@%s" : "%@\n%s", t_old, t_line))
        return;
    ZVValueRelease(g_interface_settings.hc_import_stat);
    g_interface_settings.hc_import_stat = t_log;
}

// ---- Text.

std::string ZVHyperCardConvertText(const uint8_t *p_bytes, size_t p_count, bool p_script)
{
    // In scripts, four Mac characters become plain operators: 173 (not equal) to "<>", 178 to
    // "<=", 179 to ">=" and 194, the line continuation, to a backslash. The result can thus be
    // longer than p_count, which is only a first reservation. In other text these bytes go through
    // the character table like the rest.
    std::string t_text;
    t_text.reserve(p_count);
    for (size_t i = 0; i < p_count; i++)
    {
        uint8_t b = p_bytes[i];
        if (b == 13)
            t_text += '\n';
        else if (p_script && b == 173)
            t_text += "<>";
        else if (p_script && b == 178)
            t_text += "<=";
        else if (p_script && b == 179)
            t_text += ">=";
        else if (p_script && b == 194)
            t_text += '\\';
        else
            t_text += char(ZVMacCharTable[b]);
    }
    return t_text;
}

uint16_t ZVHyperCardConvertStyle(uint16_t p_word)
{
    // 0xFFFF means no style is given and must be caught first, since every bit test below would
    // match it. The result is the same 0x55 that a word of 0 gives.
    if (p_word == 0xFFFF)
        return 0x55;
    // Bits are added to a base of 0x55, or 0x57 when 0x100 is set. For example, 0x0300 gives 0x57
    // with 0x100 added, which is 0x157.
    uint16_t t_style = uint16_t((p_word & 0x100) != 0 ? 7 : 5) | 0x50;
    if (p_word & 0x200)
        t_style |= 0x100;
    if (p_word & 0x400)
        t_style |= 0x1000;
    if (p_word & 0x8000)
        t_style |= 0x4000;
    return t_style;
}

// ---- The importer's lookups.

std::vector<const ZVHyperCardCard *> ZVHyperCardImporter::CardOrder() const
{
    // The pointers lead into the cards vector, so they hold only while cards is neither changed
    // nor moved. Without pages, the cards come in file order and their marks are left alone.
    std::vector<const ZVHyperCardCard *> t_order;
    if (pages.empty())
    {
        for (const ZVHyperCardCard &t_card : cards)
            t_order.push_back(&t_card);
        return t_order;
    }
    // An entry is at least its id and flag byte.
    size_t t_entry = page_entry_size < 5 ? 5 : page_entry_size;
    // The pages in the LIST block's order (those it does not name after them, in file order).
    std::vector<const std::vector<uint8_t> *> t_pages;
    // A page's own id lies at byte 8 of its block, hence the 12-byte minimum. An id in the list
    // with no matching page is passed over.
    for (uint32_t t_id : page_order)
        for (const std::vector<uint8_t> &t_page : pages)
            if (t_page.size() >= 12 && U32(t_page.data() + 8) == t_id)
            {
                t_pages.push_back(&t_page);
                break;
            }
    for (const std::vector<uint8_t> &t_page : pages)
        if (std::find(t_pages.begin(), t_pages.end(), &t_page) == t_pages.end())
            t_pages.push_back(&t_page);
    for (const std::vector<uint8_t> *t_page_pointer : t_pages)
    {
        const std::vector<uint8_t> &t_page = *t_page_pointer;
        View t_view{t_page.data(), t_page.size()};
        for (size_t t_at = 24; t_view.Has(t_at, 5); t_at += t_entry)
        {
            // An id of zero ends the page early. An id that matches no card is skipped, and a card
            // that no page names does not appear in the order when pages exist.
            uint32_t t_id = U32(t_page.data() + t_at);
            if (t_id == 0)
                break;
            bool t_marked = (t_page[t_at + 4] & 0x10) != 0;
            for (const ZVHyperCardCard &t_card : cards)
                if (t_card.id == t_id)
                {
                    // The mark is known only from the page entry, so it is stored on the card here
                    // although the method is const. That is defined only if the importer object
                    // itself was not declared const, as holds for the one in ZVHyperCardImport.
                    const_cast<ZVHyperCardCard &>(t_card).marked = t_marked;
                    t_order.push_back(&t_card);
                    break;
                }
        }
    }
    return t_order;
}

const ZVHyperCardCard *ZVHyperCardImporter::FindBackground(uint32_t p_id) const
{
    // Searches in file order and returns a pointer into backgrounds, valid until that vector
    // changes, or null when no id matches.
    for (const ZVHyperCardCard &t_background : backgrounds)
        if (t_background.id == p_id)
            return &t_background;
    return nullptr;
}

std::string ZVHyperCardImporter::FontName(uint16_t p_id) const
{
    // The first font with the id wins. An unknown id gives an empty name, which cannot be told
    // from a font whose name is empty.
    for (const ZVHyperCardFont &t_font : fonts)
        if (t_font.id == p_id)
            return t_font.name;
    return std::string();
}

void ZVHyperCardImporter::LookupStyle(uint16_t p_number, std::string &r_font, uint16_t &r_size,
                                      uint16_t &r_style) const
{
    // The outputs are set to their "not given" values first, so an unknown style number yields an
    // empty font, size 0xFFFF and style 0x55. A font id of 0xFFFF likewise leaves the font empty.
    r_font.clear();
    r_size = 0xFFFF;
    r_style = 0x55;
    for (const ZVHyperCardStyle &t_style : styles)
        if (t_style.number == p_number)
        {
            if (t_style.font_id != 0xFFFF)
                r_font = FontName(t_style.font_id);
            r_size = t_style.text_size;
            r_style = t_style.text_style;
            return;
        }
}

// ---- Containers.

bool ZVHyperCardParse(const uint8_t *p_bytes, size_t p_size, const std::string &p_path, ZVHyperCardImporter &r_importer)
{
    // Starts afresh, so nothing from an earlier parse remains. The path serves as the name unless
    // a container below supplies its own.
    r_importer = ZVHyperCardImporter();
    r_importer.name = p_path;
    ZVHyperCardResetPatterns();
    View t_file{p_bytes, p_size};
    // A bare data fork starts with its stack block.
    if (t_file.Has(4, 4) && TypeIs(p_bytes + 4, "STAK"))
        return ParseForks(t_file, View(), true, r_importer);

    // The container's header lies in the first 2,048 bytes (a short BinHex text may have fewer).
    size_t t_head = p_size < 2048 ? p_size : 2048;
    // The fixed offsets read below, up to byte 90, rely on at least 128 bytes being there.
    if (t_head < 128)
        return false;
    // A MacBinary header has zeros at these three places, so a nonzero byte in any of them sends
    // the file down the BinHex path.
    if (p_bytes[0] != 0 || p_bytes[74] != 0 || p_bytes[82] != 0)
    {
        // BinHex: the text after the first ':' that follows the word "BinHex".
        static const char kWord[] = "BinHex";
        const uint8_t *t_word = nullptr;
        for (size_t i = 0; i + 6 <= t_head; i++)
            if (memcmp(p_bytes + i, kWord, 6) == 0)
            {
                t_word = p_bytes + i;
                break;
            }
        if (t_word == nullptr)
            return false;
        size_t t_at = size_t(t_word - p_bytes);
        // The search for the colon may go past the first 2,048 bytes. A zero byte before it means
        // the file is not text, so the search gives up.
        while (t_at < p_size && p_bytes[t_at] != ':')
        {
            if (p_bytes[t_at] == 0)
                return false;
            t_at++;
        }
        if (t_at >= p_size)
            return false;
        // Owns the bytes that the views below point into, so it has to live until ParseForks
        // returns.
        std::vector<uint8_t> t_decoded;
        if (!DecodeBinHex(p_bytes + t_at + 1, p_size - t_at - 1, t_decoded))
            return false;
        View t_binhex{t_decoded.data(), t_decoded.size()};
        uint8_t t_name_length;
        uint32_t t_data_length, t_resource_length;
        // After the name come a byte, then type, creator, flags and the two lengths. With a 5-byte
        // name, the type lies at 7, the data length at 17, the resource length at 21 and the data
        // fork at 27. Offsets are widened to size_t before adding.
        if (!t_binhex.U8(0, t_name_length) || !t_binhex.Has(1, t_name_length) ||
            !t_binhex.Has(size_t(t_name_length) + 2, 4) || !TypeIs(t_decoded.data() + t_name_length + 2, "STAK") ||
            !t_binhex.U32At(size_t(t_name_length) + 12, t_data_length) ||
            !t_binhex.U32At(size_t(t_name_length) + 16, t_resource_length))
            return false;
        r_importer.name = Raw(t_decoded.data() + 1, t_name_length);
        size_t t_data = size_t(t_name_length) + 22;
        if (!t_binhex.Has(t_data, t_data_length))
            return false;
        View t_fork{t_decoded.data() + t_data, t_data_length};
        View t_resources;
        // The resource fork follows the data fork's two check bytes.
        size_t t_resource_at = t_data + t_data_length + 2;
        if (t_resource_length != 0)
        {
            if (!t_binhex.Has(t_resource_at, t_resource_length))
                return false;
            t_resources = View{t_decoded.data() + t_resource_at, t_resource_length};
        }
        // BinHex files are walked strictly, so an unknown block type ends the import. The other
        // two containers only log it.
        return ParseForks(t_fork, t_resources, false, r_importer);
    }

    // MacBinary: a 128-byte header, the data fork, then the resource fork at the next 128-byte boundary.
    if (!TypeIs(p_bytes + 65, "STAK"))
        return false;
    const void *t_nul = memchr(p_bytes + 2, 0, 63);
    // The name field holds at most 63 bytes from offset 2, which is the length used when no NUL is
    // found.
    size_t t_name_length = t_nul != nullptr ? size_t(static_cast<const uint8_t *>(t_nul) - (p_bytes + 2)) : 63;
    // The first byte of the name field counts the name; a name without its NUL ends at the count.
    if (p_bytes[1] != 0 && p_bytes[1] < t_name_length)
        t_name_length = p_bytes[1];
    uint32_t t_data_length = U32(p_bytes + 83);
    uint32_t t_resource_length = U32(p_bytes + 87);
    if (!t_file.Has(128, t_data_length))
        return false;
    r_importer.name = Raw(p_bytes + 2, t_name_length);
    View t_fork{p_bytes + 128, t_data_length};
    View t_resources;
    if (t_resource_length != 0)
    {
        // Rounds the data length up to whole 128-byte units after the header. 1000 bytes give 1127
        // / 128 = 8 units, so the resource fork starts at 128 + 1024 = 1152. A length of exactly
        // 1024 needs no padding and gives 1152 too. The 64-bit sum cannot wrap for lengths near 4
        // GB.
        uint64_t t_resource_at = 128 + ((uint64_t(t_data_length) + 127) / 128) * 128;
        if (t_resource_at > p_size || !t_file.Has(size_t(t_resource_at), t_resource_length))
            return false;
        t_resources = View{p_bytes + t_resource_at, t_resource_length};
    }
    return ParseForks(t_fork, t_resources, true, r_importer);
}

ZVIOStatus ZVHyperCardImport(ZVStringRef p_path, ZVSystemFileHandle *p_stream, ZVStack *&r_stack)
{
    // Every failure below returns the same status with r_stack null, so a caller learns only that
    // the file could not be imported as a stack. The stream is read but not closed here.
    r_stack = nullptr;
    ZVHyperCardSetImportLog(kZVEmptyString);
    char_t *t_native = nullptr;
    uint32_t t_native_length = 0;
    if (p_path == nullptr || !ZVStringConvertToNative(p_path, t_native, t_native_length))
        return kZVHyperCardNotAStack;
    std::string t_path(reinterpret_cast<const char *>(t_native), t_native_length);
    // The path has been copied into t_path, so the native buffer can go before any later return.
    ZVMemoryDeallocate(t_native);
    ZVHyperCardReportError("Loading stack %s...", t_path.c_str());
    // Taken after the "Loading stack" line, so the log grows past this length only if something
    // was reported during the import itself.
    const uint32_t t_log_start = ZVStringGetLength(ZVHyperCardGetImportLog());

    if (p_stream == nullptr || ZVSystemSeekSet(p_stream, 0) != kZVIOStatusNormal)
        return kZVHyperCardNotAStack;
    // Less than 8 bytes cannot hold even one block header, and the upper limit is checked before
    // the buffer is allocated.
    uint64_t t_size = ZVSystemFileSize(p_stream);
    if (t_size < 8 || t_size > kMaxFileSize)
        return kZVHyperCardNotAStack;
    std::vector<uint8_t> t_bytes;
    t_bytes.resize(static_cast<size_t>(t_size));
    if (ZVSystemRead(t_bytes.data(), t_bytes.size(), p_stream) != kZVIOStatusNormal)
        return kZVHyperCardNotAStack;

    ZVHyperCardImporter t_importer;
    if (!ZVHyperCardParse(t_bytes.data(), t_bytes.size(), t_path, t_importer))
        return kZVHyperCardNotAStack;
    r_stack = ZVHyperCardBuildStack(t_importer);
    if (r_stack == nullptr)
        return kZVHyperCardNotAStack;
    // What the import could not convert is shown in the user's own status stack, when there is one.
    if (!g_engine.lock_error_dialogs && ZVStringGetLength(ZVHyperCardGetImportLog()) > t_log_start &&
        g_dispatcher != nullptr)
        if (ZVStack *t_status = g_dispatcher->FindStackByName(kZVNameHyperCardImportStatus))
        {
            ZVObject *t_default = ZVEngineGetDefaultStack();
            // The status window is placed by the default stack's rectangle, or by the new stack's
            // when there is none. The new stack is opened first, and only on this path. Otherwise
            // it is returned unopened.
            ZVRectangle t_rect = t_default != nullptr ? t_default->GetRect() : r_stack->GetRect();
            r_stack->Open();
            t_status->OpenInMode(t_rect, kZVWindowModeModeless, nullptr, 0, 0);
        }
    return kZVIOStatusNormal;
}

void ZVHyperCardInstallImporter()
{
    // Static storage keeps the service table alive for the whole run, beyond this call.
    static constexpr ZVImporterServices kServices = {ZVHyperCardImport};
    g_zv_importer_services.Install(kServices);
}
