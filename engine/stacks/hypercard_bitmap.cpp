/*
 * Turns compressed 1-bit BMAP planes, and raw icon and cursor resources, into plain planes inside
 * a ZVHyperCardBitmap. ZVHyperCardReadBitmapBlock checks the header's lengths, reads two
 * rectangles and hands first the mask data, then the image data, to ZVHyperCardDecodeBitmap. That
 * decoder appends bytes opcode by opcode, and when a data opcode ends on a row boundary,
 * TransformRow undoes the row's delta against bytes to its left or rows above. The pattern bytes
 * in s_patterns outlive a decode, so bitmaps have to be decoded in order, with
 * ZVHyperCardResetPatterns run before the first one of an import.
 */
#include "engine/stacks/hypercard_bitmap.h"

#include <cstring>

#include "engine/stacks/hypercard_importer.h"

namespace
{

const uint8_t kInitialPatterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// Opcode 0x83 overwrites one slot, and 0x83 and 0x84 draw from the slots. It is a plain static, so
// decodes have to run one at a time.
uint8_t s_patterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Big-endian: the bytes 01 02 give 0x0102. The caller makes sure that both bytes exist.
uint16_t ReadU16(const uint8_t *p_at)
{
    return uint16_t(p_at[0] << 8 | p_at[1]);
}

uint32_t ReadU32(const uint8_t *p_at)
{
    // The top bytes are widened before the shift, because a promoted int shifted by 24 could run
    // into its sign bit.
    return uint32_t(p_at[0]) << 24 | uint32_t(p_at[1]) << 16 | uint32_t(p_at[2]) << 8 | p_at[3];
}

// The running XOR of the bits of a byte (each bit XORed with the result bit to its left), for a byte whose
// left neighbour ended in 0; stride 2 XORs each bit with the result two to its left.
struct RunningXorTables
{
    // For b = 0x10 the single 1 carries on to the right: stride1 gives 0x1F (00011111) and stride2
    // gives 0x15 (00010101).
    uint8_t stride1[256];
    uint8_t stride2[256];
    RunningXorTables()
    {
        for (int b = 0; b < 256; b++)
        {
            uint8_t t_one = 0, t_two = 0;
            int t_previous = 0, t_previous2a = 0, t_previous2b = 0;
            for (int bit = 7; bit >= 0; bit--)
            {
                int t_in = (b >> bit) & 1;
                t_previous ^= t_in;
                t_one |= uint8_t(t_previous << bit);
                // The result two bits to the left: alternate between two chains.
                int t_out = t_in ^ t_previous2a;
                // After this shift t_previous2a holds the result two places left of the next bit,
                // and t_previous2b the one directly left of it.
                t_previous2a = t_previous2b;
                t_previous2b = t_out;
                t_two |= uint8_t(t_out << bit);
            }
            stride1[b] = t_one;
            stride2[b] = t_two;
        }
    }
};

const RunningXorTables &Tables()
{
    static const RunningXorTables s_tables;
    return s_tables;
}

// Running XOR of a row, fed across byte boundaries with the last result bit (or two) of the byte before.
void RunningXorRow(uint8_t *p_row, size_t p_count, bool p_stride2)
{
    const RunningXorTables &t_tables = Tables();
    // Starting from 0 lets the first bit of the row through unchanged. With stride 1 the row 10 00
    // becomes 1F FF: the last bit of 1F is 1, so the next byte is flipped.
    uint8_t t_carry = 0;
    for (size_t i = 0; i < p_count; i++)
    {
        uint8_t t_value;
        if (!p_stride2)
        {
            // A carried 1 flips every result bit of the byte.
            t_value = t_tables.stride1[p_row[i]] ^ (t_carry & 1 ? 0xFF : 0x00);
            t_carry = t_value & 1;
        }
        else
        {
            // The two chains (even and odd bit positions) are each flipped by their own carried bit.
            uint8_t t_flip = 0;
            // Bit 1 of the carry lies two places left of the next byte's bit 7, so it feeds bits
            // 7, 5, 3 and 1; bit 0 feeds the others.
            if (t_carry & 2)
                t_flip |= 0xAA;
            if (t_carry & 1)
                t_flip |= 0x55;
            t_value = t_tables.stride2[p_row[i]] ^ t_flip;
            t_carry = t_value & 3;
        }
        p_row[i] = t_value;
    }
}

// Works in place on a row that has just been filled. Rows above are read as they now stand, after
// their own transform, so rows have to be handled from top to bottom.
void TransformRow(std::vector<uint8_t> &x_plane, size_t p_row_bytes, size_t p_row, uint8_t p_mode)
{
    uint8_t *t_row = x_plane.data() + p_row * p_row_bytes;
    auto t_xor_above = [&](size_t p_distance) {
        // A row with no row that far above it stays as it is: row 0 for distance 1, rows 0 and 1
        // for distance 2.
        if (p_row < p_distance)
            return;
        const uint8_t *t_above = t_row - p_distance * p_row_bytes;
        for (size_t i = 0; i < p_row_bytes; i++)
            t_row[i] ^= t_above[i];
    };
    switch (p_mode)
    {
    case 0x88:
        // Going left to right, each byte is XORed with an already finished one, so changes run on:
        // 01 02 03 04 becomes 01 02 02 06.
        if (p_row != 0)
            for (size_t i = 2; i < p_row_bytes; i++)
                t_row[i] ^= t_row[i - 2];
        break;
    case 0x8A:
        t_xor_above(1);
        break;
    case 0x8B:
        t_xor_above(2);
        break;
    case 0x8C:
        RunningXorRow(t_row, p_row_bytes, false);
        break;
    case 0x8D:
        // The running XOR must come before the row above is mixed in, or bits of that row would be
        // carried along too.
        RunningXorRow(t_row, p_row_bytes, false);
        t_xor_above(1);
        break;
    case 0x8E:
        RunningXorRow(t_row, p_row_bytes, true);
        t_xor_above(2);
        break;
    case 0x8F:
        if (p_row != 0)
            for (size_t i = 1; i < p_row_bytes; i++)
                t_row[i] ^= t_row[i - 1];
        break;
    default:
        break;
    }
}

// A rectangle of the block, widened to whole 32-pixel columns.
ZVHyperCardRect ReadRect(const uint8_t *p_at)
{
    int32_t t_top = int16_t(ReadU16(p_at));
    int32_t t_left = int16_t(ReadU16(p_at + 2));
    int32_t t_bottom = int16_t(ReadU16(p_at + 4));
    int32_t t_right = int16_t(ReadU16(p_at + 6));
    ZVHyperCardRect t_rect;
    // Clearing the low bits rounds down for negative values too, so -5 becomes -32. With left 10
    // and right 70 the rectangle starts at 0 and is 96 wide.
    t_rect.left = t_left & ~31;
    t_rect.width = (t_right - t_rect.left + 31) & ~31;
    t_rect.top = t_top;
    t_rect.height = t_bottom - t_top;
    return t_rect;
}

// The upper bound matters because differences of 16-bit coordinates can exceed 16 bits: -32768 to
// 32767 becomes 65536 wide.
bool HasArea(const ZVHyperCardRect &p_rect)
{
    return p_rect.width > 0 && p_rect.height > 0 && p_rect.width <= kZVHyperCardMaxPlaneSide &&
           p_rect.height <= kZVHyperCardMaxPlaneSide;
}

} // namespace

void ZVHyperCardResetPatterns()
{
    memcpy(s_patterns, kInitialPatterns, sizeof(s_patterns));
}

bool ZVHyperCardDecodeBitmap(const uint8_t *p_data, size_t p_size, int32_t p_width, int32_t p_height,
                             std::vector<uint8_t> &r_plane)
{
    // Cleared before the checks, so a refused size leaves an empty plane, which the record reads
    // as no plane.
    r_plane.clear();
    if (p_width <= 0 || p_height <= 0 || p_width > kZVHyperCardMaxPlaneSide || p_height > kZVHyperCardMaxPlaneSide)
        return false;
    const size_t t_row_bytes = ZVHyperCardRowBytes(p_width);
    // 64 spare rows take the writes of opcodes that run past the last row; nothing writes beyond them.
    const size_t t_rows = size_t(p_height) + 64;
    // Input that ends early leaves the remaining rows at 0, which is white.
    r_plane.assign(t_rows * t_row_bytes, 0);
    uint8_t *t_plane = r_plane.data();
    const size_t t_end = size_t(p_height) * t_row_bytes;
    const size_t t_limit = r_plane.size();

    size_t t_in = 0;
    size_t t_out = 0;
    // The slot restarts at 0 for each plane, although the pattern bytes themselves carry over.
    uint32_t t_pattern = 0;
    // Set by 0xA0 to 0xBF for the row opcode that follows, then put back to 1.
    uint32_t t_repeat = 1;
    // 0x89 stands for no transform; a mode holds until another mode opcode replaces it.
    uint8_t t_mode = 0x89;
    bool t_overflow = false;

    // Every byte of output passes through here, so this one check keeps all opcodes inside the
    // buffer.
    auto t_put = [&](uint8_t p_byte) {
        if (t_out < t_limit)
            t_plane[t_out++] = p_byte;
        else
            t_overflow = true;
    };
    auto t_copy_in = [&](size_t p_count) {
        for (size_t i = 0; i < p_count && t_in < p_size; i++)
            t_put(p_data[t_in++]);
    };
    auto t_row_of = [&](size_t p_offset) { return p_offset / t_row_bytes; };

    while (t_out < t_end && !t_overflow && t_in < p_size)
    {
        uint8_t t_op = p_data[t_in++];
        // One zero before an opcode is skipped. A second zero leaves t_op at 0, which writes
        // nothing but still asks for the row transform.
        if (t_op == 0)
        {
            if (t_in >= p_size)
                break;
            t_op = p_data[t_in++];
        }
        bool t_transform = false;
        if (t_op >= 0x01 && t_op <= 0x7F)
        {
            // The low four bits count zero bytes and the high bits count literal bytes after them:
            // 0x23 writes three zeros, then copies two bytes.
            for (uint32_t i = 0; i < uint32_t(t_op & 0x0F); i++)
                t_put(0);
            t_copy_in(t_op >> 4);
            t_transform = true;
        }
        else if (t_op == 0x00)
            t_transform = true;
        else if (t_op >= 0x80 && t_op <= 0x8F)
        {
            switch (t_op)
            {
            case 0x80:
                // A literal row is stored as it stands, since t_transform remains false for the
                // opcodes of this switch.
                t_copy_in(t_row_bytes);
                break;
            case 0x81:
            case 0x82:
                for (uint32_t r = 0; r < t_repeat; r++)
                    for (size_t i = 0; i < t_row_bytes; i++)
                        t_put(t_op == 0x81 ? 0x00 : 0xFF);
                break;
            case 0x83:
                // The new byte replaces the current slot and is drawn at once by the case below;
                // at the end of the input the old byte is drawn.
                if (t_in < p_size)
                    s_patterns[t_pattern] = p_data[t_in++];
                [[fallthrough]];
            case 0x84:
                for (uint32_t r = 0; r < t_repeat; r++)
                {
                    for (size_t i = 0; i < t_row_bytes; i++)
                        t_put(s_patterns[t_pattern]);
                    // The slot advances per row, so with a repeat of 3 the rows use three
                    // successive slots.
                    t_pattern = (t_pattern + 1) % 8;
                }
                break;
            case 0x85:
            case 0x86:
            {
                // The source moves along with t_out, so repeated rows copy rows written a moment
                // ago: 0x86 repeated goes on alternating the two rows above. Where no such row
                // exists, zeros are written.
                size_t t_distance = (t_op == 0x85 ? 1 : 2) * t_row_bytes;
                for (uint32_t r = 0; r < t_repeat; r++)
                    for (size_t i = 0; i < t_row_bytes; i++)
                        t_put(t_out >= t_distance ? t_plane[t_out - t_distance] : 0);
                break;
            }
            case 0x87:
                ZVHyperCardReportError("Unknown BMAP opcode %x at offset %zu, line %zu", t_op, t_in - 1,
                                       t_row_of(t_out));
                // A break would leave only the switch, so the input is marked as used up to end
                // the loop.
                t_in = p_size;
                continue;
            default:
                t_mode = t_op;
                break;
            }
            t_repeat = 1;
        }
        else if (t_op >= 0x90 && t_op <= 0x9F)
        {
            ZVHyperCardReportError("Unknown BMAP opcode %x at offset %zu, line %zu", t_op, t_in - 1, t_row_of(t_out));
            break;
        }
        else if (t_op >= 0xA0 && t_op <= 0xBF)
            t_repeat = t_op & 0x1F;
        else if (t_op >= 0xC0 && t_op <= 0xDF)
        {
            // 0xC2 copies 16 literal bytes.
            t_copy_in(size_t(t_op & 0x1F) * 8);
            t_transform = true;
        }
        else
        {
            for (size_t i = 0; i < size_t(t_op & 0x1F) * 16; i++)
                t_put(0);
            t_transform = true;
        }
        // The row just finished is the one before t_out: with 8-byte rows and t_out at 16, that is
        // row 1.
        if (t_transform && t_out % t_row_bytes == 0 && t_out != 0 && t_mode != 0x89)
            TransformRow(r_plane, t_row_bytes, t_row_of(t_out) - 1, t_mode);
    }
    if (t_out > t_end || t_overflow)
        ZVHyperCardReportError("Error: ran off end of image at offset %zu line %zu", t_in, t_row_of(t_out));
    // The spare rows are the decoder's own.
    r_plane.resize(t_end);
    return true;
}

bool ZVHyperCardReadBitmapBlock(const uint8_t *p_block, size_t p_size, uint32_t p_format, ZVHyperCardBitmap &r_bitmap)
{
    // In format 1 the header is four bytes shorter, which moves all four offsets.
    const size_t t_mask_rect = p_format == 1 ? 28 : 32;
    const size_t t_image_rect = p_format == 1 ? 36 : 40;
    const size_t t_mask_length = p_format == 1 ? 52 : 56;
    const size_t t_data = p_format == 1 ? 60 : 64;
    // This check covers the fixed-offset header reads below and keeps t_remaining from wrapping.
    if (p_size < t_data)
        return false;
    r_bitmap.id = ReadU32(p_block + 8);
    r_bitmap.mask_rect = ReadRect(p_block + t_mask_rect);
    r_bitmap.image_rect = ReadRect(p_block + t_image_rect);
    uint32_t t_length = ReadU32(p_block + t_mask_length);
    size_t t_remaining = p_size - t_data;
    if (t_length > t_remaining)
        return false;
    const uint8_t *t_mask_data = p_block + t_data;
    // The image data starts t_length bytes in, even when the mask is skipped. A refused decode
    // needs no handling, as its plane stays empty.
    if (t_length != 0 && HasArea(r_bitmap.mask_rect))
        ZVHyperCardDecodeBitmap(t_mask_data, t_length, r_bitmap.mask_rect.width, r_bitmap.mask_rect.height,
                                r_bitmap.mask);
    if (HasArea(r_bitmap.image_rect))
        ZVHyperCardDecodeBitmap(t_mask_data + t_length, t_remaining - t_length, r_bitmap.image_rect.width,
                                r_bitmap.image_rect.height, r_bitmap.image);
    return true;
}

bool ZVHyperCardReadIcon(ZVHyperCardBitmap &r_bitmap, uint16_t p_id, const std::string &p_name, const uint8_t *p_data,
                         size_t p_size, int32_t &x_x, int32_t &x_y)
{
    // 32 rows of four bytes make the 128. A short resource returns before the position moves, so
    // it takes no place in the grid.
    if (p_size < 128)
        return false;
    r_bitmap = ZVHyperCardBitmap();
    r_bitmap.id = p_id;
    r_bitmap.name = p_name;
    r_bitmap.image_rect = {x_x, x_y, 32, 32};
    r_bitmap.image.assign(p_data, p_data + 128);
    x_x += 32;
    // Sixteen icons fill a row; the seventeenth goes to x 0, y 32.
    if (x_x >= 512)
    {
        x_x = 0;
        x_y += 32;
    }
    return true;
}

bool ZVHyperCardReadCursor(ZVHyperCardBitmap &r_bitmap, uint16_t p_id, const std::string &p_name,
                           const uint8_t *p_data, size_t p_size, int32_t &x_x, int32_t &x_y)
{
    // 32 bytes of image, 32 of mask and two 16-bit hot spot values, the vertical one first.
    if (p_size < 68)
        return false;
    r_bitmap = ZVHyperCardBitmap();
    r_bitmap.id = p_id;
    r_bitmap.name = p_name;
    r_bitmap.image_rect = {x_x, x_y, 16, 16};
    r_bitmap.mask_rect = r_bitmap.image_rect;
    // Each two-byte row goes into a row of the standard length (four bytes).
    r_bitmap.image.assign(64, 0);
    r_bitmap.mask.assign(64, 0);
    for (size_t r = 0; r < 16; r++)
    {
        // Row 3 comes from bytes 6 and 7 and lands at 12 and 13; bytes 14 and 15 stay 0 as
        // padding.
        memcpy(&r_bitmap.image[r * 4], p_data + r * 2, 2);
        memcpy(&r_bitmap.mask[r * 4], p_data + 32 + r * 2, 2);
    }
    r_bitmap.hot_v = int16_t(ReadU16(p_data + 64));
    r_bitmap.hot_h = int16_t(ReadU16(p_data + 66));
    x_x += 16;
    if (x_x >= 512)
    {
        x_x = 0;
        x_y += 16;
    }
    return true;
}
