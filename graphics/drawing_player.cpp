// Compiled vector drawings: the header, the two read positions (code bytes, float operands) and the
// opcodes, each turned into the context operation it names.
#include "graphics/drawing_player.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Plays a compiled drawing by checking its header and then interpreting code bytes, which draw
// their numbers from a separate array of floats and turn into calls on the context. One player
// object holds both read positions and a status. A reader that fails stores its reason there, and
// the main loop stops before the next opcode. The header has to be parsed before the run, since it
// sets the arrays and their bounds. The entry point maps the source rectangle onto the destination
// and brackets the run with saves and restores. What was painted before a failure is not taken
// back.
constexpr uint8_t kMaxDrawingOpcode = 20;
constexpr uint8_t kMaxPathOpcode = 13;
constexpr uint8_t kPathProgramOpcode = 20;
constexpr float kMaxOperand = 8388608.0f;

// Which kind of curve the stored control point came from. A smooth segment mirrors that point only
// after a curve of its own degree, so cubic and quadratic have to be told apart. Path opcodes 5
// and 6 both record the cubic value, 7 and 8 both the quadratic one.
enum LastSegment
{
    kLastNone = 0,
    kLastCubic = 5,
    kLastQuadratic = 7,
};

// Least significant byte first, put together byte by byte, so neither the address's alignment nor
// the processor's byte order matters: 10 01 00 00 in hex reads as 0x110, or 272. Each byte is
// widened before its shift, because a set top bit moved up by 24 would not fit a signed int. The
// caller must know that four bytes are there.
uint32_t ReadU32(const uint8_t *p_bytes)
{
    return uint32_t(p_bytes[0]) | uint32_t(p_bytes[1]) << 8 | uint32_t(p_bytes[2]) << 16 | uint32_t(p_bytes[3]) << 24;
}

// Copies the bits instead of casting the pointer, which the language's aliasing rules forbid. NaN
// and infinity come through unchanged, so the range checks are left to the callers.
float ReadF32(const uint8_t *p_bytes)
{
    uint32_t t_bits = ReadU32(p_bytes);
    float t_value;
    std::memcpy(&t_value, &t_bits, 4);
    return t_value;
}

// One play of one drawing. The read positions only move forward and are never rewound. The
// context, the paint and the data are borrowed without a reference or a copy, so they must outlive
// the object.
class Player
{
  public:
    Player(ZVGContextRef p_context, ZVGPaintRef p_paint) : m_context(p_context), m_paint(p_paint) {}

    // Step 1 of a play: the header into the state; the status says whether it is sound.
    void ParseHeader(const uint8_t *p_data, size_t p_length);
    void Run();
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    ZVGDrawingStatus GetStatus() const { return m_status; }

  private:
    // Returns false in all cases, so that a reader can record its reason and leave in one
    // statement.
    bool Fail(ZVGDrawingStatus p_status)
    {
        m_status = p_status;
        return false;
    }
    bool ReadByte(uint8_t &r_byte);
    bool ReadFloat(float &r_value);
    // The order of the operands is the order of these calls: && reads x before y and leaves y
    // unread when x fails.
    bool ReadPoint(ZVGPoint &r_point) { return ReadFloat(r_point.x) && ReadFloat(r_point.y); }
    bool ReadRectangle(ZVGRectangle &r_rect)
    {
        return ReadFloat(r_rect.x) && ReadFloat(r_rect.y) && ReadFloat(r_rect.width) && ReadFloat(r_rect.height);
    }
    bool ReadTransform(ZVGAffineTransform &r_transform);
    bool ReadSmallByte(uint8_t p_max, ZVGDrawingStatus p_failure, uint8_t &r_value);
    bool ReadCount(uint32_t &r_count);
    // Reserves p_count floats, failing with status 6 before any is read when fewer remain.
    bool CheckFloatsLeft(uint64_t p_count);
    bool ReadFloats(uint32_t p_count, std::vector<float> &r_floats);
    bool ReadFloatList(std::vector<float> &r_floats);
    bool ReadPointList(std::vector<ZVGPoint> &r_points);
    bool ReadGradient(uint8_t p_kind, ZVGPaintRef &r_paint);
    bool ReadPaint(bool p_fill);
    bool DrawingOpcode(uint8_t p_opcode);
    bool PathProgram();
    bool PathOpcode(uint8_t p_opcode, bool &r_ended);

    ZVGContextRef m_context;
    ZVGPaintRef m_paint;
    ZVGDrawingStatus m_status = kZVGDrawingStatusDone;
    float m_width = 0, m_height = 0;
    const uint8_t *m_operands = nullptr;
    // Counted in floats, not bytes, whereas the code length and position below are in bytes.
    uint32_t m_operand_count = 0, m_operand_position = 0;
    const uint8_t *m_code = nullptr;
    uint32_t m_code_length = 0, m_code_position = 0;
    // The pen of the current path program. The last control point means something only while
    // m_last names a curve.
    ZVGPoint m_subpath_start{0, 0}, m_current{0, 0}, m_last_control{0, 0};
    LastSegment m_last = kLastNone;
};

// The layout is three magic bytes, a version byte, width, height, operand count, the operands, a
// four-byte code length and the code. Two operands and three code bytes make 16 + 8 + 4 + 3 = 31
// bytes, and any other length is refused.
void Player::ParseHeader(const uint8_t *p_data, size_t p_length)
{
    // The size is read ahead of the structure check, so it is there even for data refused below.
    // With fewer than 12 bytes it stays 0 by 0.
    if (p_length >= 12)
    {
        m_width = ReadF32(p_data + 4);
        m_height = ReadF32(p_data + 8);
    }
    // The structure first: every array inside the data and nothing after the code.
    bool t_sound = p_length >= 16;
    // 64 bits wide, because four times a 32-bit count may not fit in 32 bits, and a wrapped sum
    // could pass the length check.
    uint64_t t_after_operands = 0;
    if (t_sound)
    {
        m_operand_count = ReadU32(p_data + 12);
        t_after_operands = 16 + 4 * uint64_t(m_operand_count);
        t_sound = t_after_operands + 4 <= p_length;
    }
    if (t_sound)
    {
        m_code_length = ReadU32(p_data + t_after_operands);
        t_sound = t_after_operands + 4 + m_code_length == p_length;
    }
    if (!t_sound)
    {
        // With both counts at zero the array pointers stay null and no read can reach them.
        m_operand_count = m_code_length = 0;
        m_status = kZVGDrawingStatusMalformedHeader;
        return;
    }
    m_operands = p_data + 16;
    m_code = p_data + t_after_operands + 4;
    // The tests run from the structure to the magic, the version, the width and the height, and
    // the first that fails gives the status. The bytes compared here are known to exist, since a
    // sound structure has at least 20.
    if (std::memcmp(p_data, "QVD", 3) != 0)
        m_status = kZVGDrawingStatusBadMagic;
    else if (p_data[3] != 0)
        m_status = kZVGDrawingStatusBadVersion;
    // A width that is not a finite number scales by nothing sound: as a negative one.
    else if (!(m_width >= 0) || std::isinf(m_width))
        m_status = kZVGDrawingStatusNegativeWidth;
    else if (!(m_height >= 0) || std::isinf(m_height))
        m_status = kZVGDrawingStatusNegativeHeight;
}

bool Player::ReadByte(uint8_t &r_byte)
{
    if (m_code_position >= m_code_length)
        return Fail(kZVGDrawingStatusCodeEnded);
    r_byte = m_code[m_code_position++];
    return true;
}

bool Player::ReadFloat(float &r_value)
{
    if (m_operand_position >= m_operand_count)
        return Fail(kZVGDrawingStatusOperandsExhausted);
    // The position is widened before it is scaled to bytes, so a high index does not wrap at 32
    // bits where size_t is larger.
    r_value = ReadF32(m_operands + 4 * size_t(m_operand_position++));
    // The renderer keeps coordinates in 24.8 fixed point: a number past that range (or not a number) draws
    // nothing sound, and a path of such a size takes the stroker unbounded time.
    if (!(std::fabs(r_value) <= kMaxOperand))
        return Fail(kZVGDrawingStatusBadNumber);
    return true;
}

// The kind comes from the code bytes and the numbers from the operands. Kind 0 is the identity and
// uses up no operand, while kind 1 takes six, in the order a, b, c, d, tx, ty.
bool Player::ReadTransform(ZVGAffineTransform &r_transform)
{
    uint8_t t_kind;
    if (!ReadByte(t_kind))
        return false;
    if (t_kind == 0)
    {
        r_transform = {1, 0, 0, 1, 0, 0};
        return true;
    }
    if (t_kind != 1)
        return Fail(kZVGDrawingStatusBadTransform);
    return ReadFloat(r_transform.a) && ReadFloat(r_transform.b) && ReadFloat(r_transform.c) &&
           ReadFloat(r_transform.d) && ReadFloat(r_transform.tx) && ReadFloat(r_transform.ty);
}

// The limit is inclusive, and the caller names the status for a value above it. Callers rely on
// this check when they cast the byte to an enum.
bool Player::ReadSmallByte(uint8_t p_max, ZVGDrawingStatus p_failure, uint8_t &r_value)
{
    if (!ReadByte(r_value))
        return false;
    if (r_value > p_max)
        return Fail(p_failure);
    return true;
}

// Big-endian groups of the low seven bits; bit 6 of a byte says another follows. A count too large for
// the operands is refused by the reader of its floats, so the value only saturates here.
bool Player::ReadCount(uint32_t &r_count)
{
    uint64_t t_value = 0;
    uint8_t t_byte;
    do
    {
        if (!ReadByte(t_byte))
            return false;
        t_value = (t_value << 8) | (t_byte & 0x7F);
        if (t_value > UINT32_MAX)
            t_value = UINT32_MAX;
    } while ((t_byte & 0x40) != 0);
    r_count = uint32_t(t_value);
    return true;
}

bool Player::CheckFloatsLeft(uint64_t p_count)
{
    // Only compares, without moving the position. The subtraction cannot wrap, as ReadFloat never
    // lets the position pass the count. Callers check before they resize, so a huge count in a
    // short drawing is refused before memory is asked for.
    if (p_count > m_operand_count - m_operand_position)
        return Fail(kZVGDrawingStatusOperandsExhausted);
    return true;
}

bool Player::ReadFloats(uint32_t p_count, std::vector<float> &r_floats)
{
    if (!CheckFloatsLeft(p_count))
        return false;
    r_floats.resize(p_count);
    for (uint32_t i = 0; i < p_count; i++)
        ReadFloat(r_floats[i]);
    return true;
}

bool Player::ReadFloatList(std::vector<float> &r_floats)
{
    uint32_t t_count;
    return ReadCount(t_count) && ReadFloats(t_count, r_floats);
}

bool Player::ReadPointList(std::vector<ZVGPoint> &r_points)
{
    uint32_t t_count;
    if (!ReadCount(t_count))
        return false;
    // The count is of floats, not points: 6 means three points, and an odd count would leave an x
    // without its y.
    if ((t_count & 1) != 0)
        return Fail(kZVGDrawingStatusOddPointList);
    if (!CheckFloatsLeft(t_count))
        return false;
    r_points.resize(t_count / 2);
    for (ZVGPoint &t_point : r_points)
        ReadPoint(t_point);
    return true;
}

// Paint kinds 2-4: the tile mode, the transform placing the unit frame, the stops and, for the conical
// kind, its end. Null when the library cannot make the paint: the setting is then left as it was.
bool Player::ReadGradient(uint8_t p_kind, ZVGPaintRef &r_paint)
{
    r_paint = nullptr;
    uint8_t t_tile_mode;
    ZVGAffineTransform t_transform;
    uint32_t t_count;
    std::vector<float> t_colors, t_offsets;
    // Each stop takes five floats, with all the colours ahead of all the offsets: three stops are
    // 12 colour values and then 3 offsets. The 64-bit product is checked first, and once it
    // passes, 4 * t_count is known to fit in 32 bits as well.
    if (!ReadSmallByte(2, kZVGDrawingStatusBadTileMode, t_tile_mode) || !ReadTransform(t_transform) ||
        !ReadCount(t_count) || !CheckFloatsLeft(5 * uint64_t(t_count)) || !ReadFloats(4 * t_count, t_colors) ||
        !ReadFloats(t_count, t_offsets))
        return false;
    ZVGPoint t_end{0, 0};
    float t_end_radius = 0;
    // Read before the stops are created, so that a failure here has nothing to release.
    if (p_kind == 4 && (!ReadPoint(t_end) || !ReadFloat(t_end_radius)))
        return false;
    ZVGGradientStopsRef t_stops = nullptr;
    // Still a success for the reader: the operands of this paint are used up by now, so the next
    // opcode finds its own in place.
    if (!ZVGGradientStopsCreateWithRGBA(t_offsets.data(), t_colors.data(), t_count, t_stops))
        return true;
    ZVGGradientTileMode t_mode = ZVGGradientTileMode(t_tile_mode);
    if (p_kind == 2)
        ZVGLinearGradientPaintCreate(0, 0, 1, 0, t_stops, t_mode, t_transform, r_paint);
    else if (p_kind == 3)
        ZVGRadialGradientPaintCreate(0, 0, 1, t_stops, t_mode, t_transform, r_paint);
    else
        ZVGConicalGradientPaintCreate(0, 0, 1, t_end.x, t_end.y, t_end_radius, t_stops, t_mode, t_transform, r_paint);
    // Gives up the reference from the create call, whether or not a paint came of it.
    ZVGGradientStopsRelease(t_stops);
    return true;
}

// True means that the data could be read, not that the setting changed. Kind 0 is no paint, 1 a
// solid colour, 2 to 4 gradients and 5 the paint the caller passed in.
bool Player::ReadPaint(bool p_fill)
{
    uint8_t t_kind;
    if (!ReadSmallByte(5, kZVGDrawingStatusBadPaint, t_kind))
        return false;
    switch (t_kind)
    {
    case 1: {
        float t_rgba[4];
        if (!ReadFloat(t_rgba[0]) || !ReadFloat(t_rgba[1]) || !ReadFloat(t_rgba[2]) || !ReadFloat(t_rgba[3]))
            return false;
        if (p_fill)
            ZVGContextSetFillRGBAColor(m_context, t_rgba[0], t_rgba[1], t_rgba[2], t_rgba[3]);
        else
            ZVGContextSetStrokeRGBAColor(m_context, t_rgba[0], t_rgba[1], t_rgba[2], t_rgba[3]);
        return true;
    }
    case 2:
    case 3:
    case 4: {
        ZVGPaintRef t_paint;
        if (!ReadGradient(t_kind, t_paint))
            return false;
        if (t_paint == nullptr)
            return true;
        if (p_fill)
            ZVGContextSetFillPaint(m_context, t_paint);
        else
            ZVGContextSetStrokePaint(m_context, t_paint);
        // This reference came from ReadGradient. The caller's paint in kind 5 is not released,
        // since the player took no reference to it.
        ZVGPaintRelease(t_paint);
        return true;
    }
    case 5:
        // When the caller gave no paint, this kind falls through and switches the fill or stroke
        // off.
        if (m_paint != nullptr)
        {
            if (p_fill)
                ZVGContextSetFillPaint(m_context, m_paint);
            else
                ZVGContextSetStrokePaint(m_context, m_paint);
            return true;
        }
        [[fallthrough]];
    default:
        if (p_fill)
            ZVGContextSetFillNone(m_context);
        else
            ZVGContextSetStrokeNone(m_context);
        return true;
    }
}

// Opcodes 1 to 12 change a setting and return. Opcodes 13 to 19 add a shape and break out to the
// shared painting call at the end, so a new shape opcode must break as well. Opcode 20 returns
// directly, because a path program paints for itself.
bool Player::DrawingOpcode(uint8_t p_opcode)
{
    float t_value;
    uint8_t t_byte;
    ZVGRectangle t_rect;
    ZVGPoint t_first, t_second;
    switch (p_opcode)
    {
    case 1: {
        ZVGAffineTransform t_transform;
        if (!ReadTransform(t_transform))
            return false;
        ZVGContextSetTransform(m_context, t_transform);
        return true;
    }
    case 2:
        return ReadPaint(true);
    case 3:
        if (!ReadFloat(t_value))
            return false;
        ZVGContextSetFillOpacity(m_context, t_value);
        return true;
    case 4:
        if (!ReadSmallByte(1, kZVGDrawingStatusBadFlag, t_byte))
            return false;
        ZVGContextSetFillRule(m_context, t_byte == 0 ? kZVGFillRuleNonZero : kZVGFillRuleEvenOdd);
        return true;
    case 5:
        return ReadPaint(false);
    case 6:
        if (!ReadFloat(t_value))
            return false;
        ZVGContextSetStrokeOpacity(m_context, t_value);
        return true;
    case 7:
        if (!ReadFloat(t_value))
            return false;
        ZVGContextSetStrokeWidth(m_context, t_value);
        return true;
    case 8:
        if (!ReadSmallByte(2, kZVGDrawingStatusBadJoin, t_byte))
            return false;
        // The cast stays within 0 to 2, as larger bytes were refused above; the cap style below
        // relies on the same check.
        ZVGContextSetStrokeJoinStyle(m_context, ZVGJoinStyle(t_byte));
        return true;
    case 9:
        if (!ReadSmallByte(2, kZVGDrawingStatusBadCap, t_byte))
            return false;
        ZVGContextSetStrokeCapStyle(m_context, ZVGCapStyle(t_byte));
        return true;
    case 10: {
        std::vector<float> t_lengths;
        if (!ReadFloatList(t_lengths))
            return false;
        // An empty list is passed on as a count of 0.
        ZVGContextSetStrokeDashArray(m_context, t_lengths.data(), uint32_t(t_lengths.size()));
        return true;
    }
    case 11:
        if (!ReadFloat(t_value))
            return false;
        ZVGContextSetStrokeDashPhase(m_context, t_value);
        return true;
    case 12:
        if (!ReadFloat(t_value))
            return false;
        ZVGContextSetStrokeMiterLimit(m_context, t_value);
        return true;
    case 13:
        if (!ReadRectangle(t_rect))
            return false;
        ZVGContextAddRectangle(m_context, t_rect);
        break;
    case 14:
        if (!ReadRectangle(t_rect) || !ReadPoint(t_first))
            return false;
        ZVGContextAddRoundedRectangle(m_context, t_rect, t_first.x, t_first.y);
        break;
    case 15:
        if (!ReadPoint(t_first) || !ReadFloat(t_value))
            return false;
        // One radius serves both axes, so operands 10, 10, 4 give a circle of radius 4 around (10,
        // 10). Opcode 16 reads a radius for each axis.
        ZVGContextAddEllipse(m_context, t_first, {t_value, t_value}, 0);
        break;
    case 16:
        if (!ReadPoint(t_first) || !ReadPoint(t_second))
            return false;
        ZVGContextAddEllipse(m_context, t_first, {t_second.x, t_second.y}, 0);
        break;
    case 17:
        if (!ReadPoint(t_first) || !ReadPoint(t_second))
            return false;
        ZVGContextAddLine(m_context, t_first, t_second);
        break;
    case 18:
    case 19: {
        std::vector<ZVGPoint> t_points;
        if (!ReadPointList(t_points))
            return false;
        if (p_opcode == 18)
            ZVGContextAddPolyline(m_context, t_points.data(), uint32_t(t_points.size()));
        else
            ZVGContextAddPolygon(m_context, t_points.data(), uint32_t(t_points.size()));
        break;
    }
    case kPathProgramOpcode:
        return PathProgram();
    default:
        return Fail(kZVGDrawingStatusBadOpcode);
    }
    ZVGContextFillAndStroke(m_context);
    return true;
}

// A second interpreter over the same code bytes and operands, which runs until path opcode 0
// paints the path and hands control back. The numbers mean other things here: 5 is a cubic curve
// in a path program but the stroke paint outside it.
bool Player::PathProgram()
{
    ZVGContextBeginPath(m_context);
    // Forgets the pen of the program before, or a smooth curve at the start of this one could
    // mirror a control point of the earlier path.
    m_subpath_start = m_current = {0, 0};
    m_last = kLastNone;
    for (;;)
    {
        uint8_t t_opcode;
        bool t_ended = false;
        if (!ReadByte(t_opcode) || !PathOpcode(t_opcode, t_ended))
        {
            // A path cut short would stay pending on the context and make the next path program (or the
            // caller's next path) fail the context: drop it unpainted. The restores undo the paint change.
            ZVGContextSetFillNone(m_context);
            ZVGContextSetStrokeNone(m_context);
            ZVGContextFillAndStroke(m_context);
            return false;
        }
        if (t_ended)
            return true;
    }
}

// The return value says whether the opcode could be carried out, and r_ended, set by opcode 0
// alone, says that the path is finished. Each drawing opcode must leave m_current at its end
// point, because opcodes 3, 4, 6 and 8 work out their points from it.
bool Player::PathOpcode(uint8_t p_opcode, bool &r_ended)
{
    ZVGPoint t_point, t_control, t_control2;
    float t_value;
    switch (p_opcode)
    {
    case 0:
        ZVGContextFillAndStroke(m_context);
        r_ended = true;
        return true;
    case 1:
        if (!ReadPoint(t_point))
            return false;
        ZVGContextMoveTo(m_context, t_point);
        // The start is remembered too, as closing the subpath brings the pen back to it.
        m_subpath_start = m_current = t_point;
        m_last = kLastNone;
        return true;
    case 2:
    case 3:
    case 4:
        if (p_opcode == 2 && !ReadPoint(t_point))
            return false;
        if (p_opcode != 2)
        {
            if (!ReadFloat(t_value))
                return false;
            // Only one coordinate is stored and the other is kept from the pen. From (10, 20), the
            // operand 35 leads to (35, 20) under opcode 3 and to (10, 35) under opcode 4.
            t_point = p_opcode == 3 ? ZVGPoint{t_value, m_current.y} : ZVGPoint{m_current.x, t_value};
        }
        ZVGContextLineTo(m_context, t_point);
        m_current = t_point;
        m_last = kLastNone;
        return true;
    case 5:
    case 6:
        if (p_opcode == 5 && !ReadPoint(t_control))
            return false;
        // Opcode 6 leaves out the first control point, which becomes the last one mirrored through
        // the pen, so the curves join smoothly. With the pen at (10, 10) and the last control at
        // (8, 6) it is (12, 14). After anything but a cubic it is the pen itself.
        if (p_opcode == 6)
            t_control = m_last == kLastCubic
                            ? ZVGPoint{2 * m_current.x - m_last_control.x, 2 * m_current.y - m_last_control.y}
                            : m_current;
        if (!ReadPoint(t_control2) || !ReadPoint(t_point))
            return false;
        ZVGContextCubicTo(m_context, t_control, t_control2, t_point);
        // The second control point is the one kept, since it sets the direction in which the curve
        // arrives at its end.
        m_last_control = t_control2;
        m_current = t_point;
        m_last = kLastCubic;
        return true;
    case 7:
    case 8:
        if (p_opcode == 7 && !ReadPoint(t_control))
            return false;
        if (p_opcode == 8)
            t_control = m_last == kLastQuadratic
                            ? ZVGPoint{2 * m_current.x - m_last_control.x, 2 * m_current.y - m_last_control.y}
                            : m_current;
        if (!ReadPoint(t_point))
            return false;
        ZVGContextQuadraticTo(m_context, t_control, t_point);
        // A mirrored control point is stored as well, so a run of opcode 8 mirrors each from the
        // one before. From pen (20, 0) and control (10, 10) comes (30, -10), and if that curve
        // ends at (40, 0), the next control is (50, 10).
        m_last_control = t_control;
        m_current = t_point;
        m_last = kLastQuadratic;
        return true;
    case 9:
    case 10:
    case 11:
    case 12: {
        float t_rx, t_ry, t_rotation;
        if (!ReadFloat(t_rx) || !ReadFloat(t_ry) || !ReadFloat(t_rotation) || !ReadPoint(t_point))
            return false;
        // The four opcodes spell out the two flags: 9 sets neither, 10 the first, 11 the second
        // and 12 both.
        ZVGContextArcTo(m_context, {t_rx, t_ry}, t_rotation, p_opcode == 10 || p_opcode == 12,
                        p_opcode == 11 || p_opcode == 12, t_point);
        m_current = t_point;
        // An arc leaves no control point to mirror, so a smooth curve after it starts with its
        // control at the pen.
        m_last = kLastNone;
        return true;
    }
    case 13:
        ZVGContextCloseSubpath(m_context);
        // A following horizontal or vertical line takes its kept coordinate from the start of the
        // subpath, not from the last point drawn.
        m_current = m_subpath_start;
        return true;
    default:
        return Fail(kZVGDrawingStatusBadPathOpcode);
    }
}

// An unsound header has already set the status, so the loop is not entered and nothing is drawn.
// The result of DrawingOpcode can be ignored because a failure also shows in the status.
void Player::Run()
{
    while (m_status == kZVGDrawingStatusDone)
    {
        uint8_t t_opcode;
        // Running out of code is a failure with its own status; a drawing finishes as done only
        // through opcode 0.
        if (!ReadByte(t_opcode))
            return;
        if (t_opcode == 0)
            return;
        if (t_opcode > kMaxDrawingOpcode)
        {
            Fail(kZVGDrawingStatusBadOpcode);
            return;
        }
        DrawingOpcode(t_opcode);
    }
}
} // namespace

ZVGDrawingStatus ZVGContextPlayDrawingWithStatus(ZVGContextRef p_context, const void *p_data, size_t p_length,
                                                 const ZVGRectangle &p_source, const ZVGRectangle &p_destination,
                                                 ZVGPaintRef p_paint)
{
    Player t_player(p_context, p_paint);
    // Null data counts as zero bytes, which the parser refuses as a malformed header without
    // reading any.
    t_player.ParseHeader(static_cast<const uint8_t *>(p_data), p_data == nullptr ? 0 : p_length);
    // A drawing without width or height paints nothing, yet its header status is still reported:
    // done when the header is sound. Data too short to hold a size also leaves here.
    if (t_player.GetWidth() == 0 || t_player.GetHeight() == 0)
        return t_player.GetStatus();
    // A source with no area (or not a number) maps the drawing nowhere: nothing to set up.
    if (!(p_source.width != 0 && p_source.height != 0 && std::isfinite(p_destination.width / p_source.width) &&
          std::isfinite(p_destination.height / p_source.height)))
        return t_player.GetStatus();
    ZVGContextSave(p_context);
    // A point is moved by the source origin, scaled, and then moved to the destination. For source
    // {10, 0, 20, 20} and destination {100, 50, 40, 40} the scale is 2, and (15, 5) lands on (110,
    // 60).
    ZVGContextTranslate(p_context, p_destination.x, p_destination.y);
    ZVGContextScale(p_context, p_destination.width / p_source.width, p_destination.height / p_source.height);
    ZVGContextTranslate(p_context, -p_source.x, -p_source.y);
    ZVGContextSetShouldAntialias(p_context, true);
    // The drawing's own settings go on this inner level, above the mapping. No opcode saves or
    // restores, and Run returns here after a failure too, so the two restores below match the two
    // saves.
    ZVGContextSave(p_context);
    t_player.Run();
    ZVGContextRestore(p_context);
    ZVGContextRestore(p_context);
    return t_player.GetStatus();
}

void ZVGContextPlayDrawing(ZVGContextRef p_context, const void *p_data, size_t p_length, const ZVGRectangle &p_source,
                           const ZVGRectangle &p_destination, ZVGPaintRef p_paint)
{
    // The status is dropped, so the caller cannot tell a drawing that stopped partway from a
    // complete one.
    ZVGContextPlayDrawingWithStatus(p_context, p_data, p_length, p_source, p_destination, p_paint);
}
