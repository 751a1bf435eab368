// Path values: one immutable graphics path each. Makers build shapes, operations on an in-out variable copy
// the path and apply one change, and the path data of the vector-graphics syntax is read and written here.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/hash.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/string_format.h"
#include "modules/canvas/canvas_private.h"

namespace
{

// Gives back the path reference that the payload holds. It pairs with the one RetainPayload takes,
// so the two must stay in step or paths leak or are freed early.
void Destroy(ZVValueRef p_value)
{
    ZVGPathRelease(ZVCanvasPayload<ZVCanvasPathPayload>(p_value).path);
}

// Tests identity first, which spares a walk over both paths when the two references are the same
// value; otherwise the graphics library compares the paths themselves.
bool Equal(ZVValueRef p_value, ZVValueRef p_other)
{
    return p_value == p_other || ZVGPathIsEqualTo(ZVCanvasPayload<ZVCanvasPathPayload>(p_value).path,
                                                  ZVCanvasPayload<ZVCanvasPathPayload>(p_other).path);
}

// Takes a double, so the float coordinates handed in by HashInstruction are widened first and the
// hash covers the eight bytes of the widened number.
uint32_t HashDouble(double p_value)
{
    return ZVHashBytes(&p_value, sizeof(p_value));
}

// Iteration callback: p_context is the running hash that Hash owns, and true asks for the next
// instruction. Pieces are folded in with XOR, which ignores order, so the points (1, 2) and (2, 1)
// contribute the same bits. A matching hash is therefore no proof of equality, and Equal has to
// decide.
bool HashInstruction(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t p_count)
{
    uint32_t &x_hash = *static_cast<uint32_t *>(p_context);
    x_hash ^= ZVHashBytes(&p_instruction, sizeof(p_instruction));
    for (uint32_t i = 0; i < p_count; i++)
        x_hash ^= HashDouble(p_points[i].x) ^ HashDouble(p_points[i].y);
    return true;
}

// Walks the whole path on each call and keeps no cached result, so the cost grows with the number
// of instructions.
uint32_t Hash(ZVValueRef p_value)
{
    uint32_t t_hash = 0;
    ZVGPathIterate(ZVCanvasPayload<ZVCanvasPathPayload>(p_value).path, HashInstruction, &t_hash);
    return t_hash;
}

// Passed to ZVCanvasMakeInterned so that a value made from a payload can hold its own reference to
// the path, apart from the one its creator releases.
void RetainPayload(void *p_payload)
{
    ZVGPathRetain(static_cast<ZVCanvasPathPayload *>(p_payload)->path);
}

// Makes a value of a path that was built (taken over); no value and no error when the path became invalid.
void GiveBuilt(ZVGPathRef p_path, ZVValueRef &r_path)
{
    ZVValueRef t_value = nullptr;
    // Validity is tested here first because ZVCanvasPathCreateWithZVGPath raises an error for an
    // invalid path, and makers are meant to end quietly in that case.
    if (ZVGPathIsValid(p_path) && ZVCanvasPathCreateWithZVGPath(p_path, t_value))
        ZVCanvasGive(t_value, r_path);
    // Runs on success as well: the value was built on its own copy, so the reference taken over
    // from the caller is still held here.
    ZVGPathRelease(p_path);
}

// A copy of the variable's path changed by the function, stored back while it stays valid.
template <typename F> void Change(ZVValueRef &x_path, F p_change)
{
    ZVGPathRef t_copy = nullptr;
    // Working on a copy keeps other holders of the old value unaffected, since a path value may be
    // shared by several variables.
    ZVGPathMutableCopy(ZVCanvasPathGetZVGPath(x_path), t_copy);
    if (t_copy == nullptr)
        return;
    p_change(t_copy);
    ZVValueRef t_value = nullptr;
    // When the change spoils the copy, the variable keeps its old path and no error is raised
    // here. The store comes last, so p_change may still read the old path through a borrowed
    // reference.
    if (ZVGPathIsValid(t_copy) && ZVCanvasPathCreateWithZVGPath(t_copy, t_value))
        ZVCanvasStore(t_value, x_path);
    ZVGPathRelease(t_copy);
}

// Shared frame of the makers: creates an empty mutable path, lets p_build fill it at once, and
// hands it to GiveBuilt, which releases it. The builder runs before Make returns, so lambdas may
// capture the caller's locals by reference. If no path can be created, r_path is left as it was.
template <typename F> void Make(ZVValueRef &r_path, F p_build)
{
    ZVGPathRef t_path = nullptr;
    if (!ZVGPathCreateMutable(t_path))
        return;
    p_build(t_path);
    GiveBuilt(t_path, r_path);
}

// Reads the payload as a point without checking the type, so p_point must already be a point
// value. ZVCanvasPathMakeWithPoints tests each list element before calling this.
ZVGPoint PointOf(ZVValueRef p_point)
{
    ZVGPoint t_point;
    ZVCanvasPointToZVGPoint(p_point, t_point);
    return t_point;
}

ZVGRectangle RectOf(ZVValueRef p_rect)
{
    ZVGRectangle t_rect;
    ZVCanvasRectangleGetZVGRectangle(p_rect, t_rect);
    return t_rect;
}

// Reads exactly two numbers, width radius then height radius, and narrows them to float. On false
// r_radii is not written, so callers must return without using it.
bool RadiiOf(ZVProperListRef p_list, ZVGSize &r_radii)
{
    double t_radii[2];
    if (!ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorRadiiListFormat, t_radii))
        return false;
    r_radii = {float(t_radii[0]), float(t_radii[1])};
    return true;
}

// Picks which library call MakeArc uses; centre, radii and angles are handled alike for the three
// shapes.
enum ArcShape
{
    kArc,
    kSector,
    kSegment
};

// Common body of the six arc, sector and segment makers. The 0 passed after the radii is the
// rotation, so the axes of the ellipse stay upright. The angles go through unconverted.
void MakeArc(ArcShape p_shape, ZVValueRef p_center, ZVGSize p_radii, float p_start, float p_end, ZVValueRef &r_path)
{
    ZVGPoint t_center = PointOf(p_center);
    Make(r_path, [&](ZVGPathRef p_path) {
        if (p_shape == kArc)
            ZVGPathAddArc(p_path, t_center, p_radii, 0, p_start, p_end);
        else if (p_shape == kSector)
            ZVGPathAddSector(p_path, t_center, p_radii, 0, p_start, p_end);
        else
            ZVGPathAddSegment(p_path, t_center, p_radii, 0, p_start, p_end);
    });
}

// ---- The path-data reader.

struct Reader
{
    const char *text;
    uint32_t length;
    uint32_t position;
};

// Lists the four characters by hand instead of calling isspace, so the result doesn't depend on
// the locale.
bool IsSpace(char p_char)
{
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r';
}

void SkipSpace(Reader &x_reader)
{
    while (x_reader.position < x_reader.length && IsSpace(x_reader.text[x_reader.position]))
        x_reader.position++;
}

// The numbers each command letter takes; -1 for a character that is no command.
int NumbersOf(char p_letter)
{
    switch (p_letter)
    {
    case 'M': case 'm': case 'L': case 'l': case 'T': case 't':
        return 2;
    case 'H': case 'h': case 'V': case 'v':
        return 1;
    case 'C': case 'c':
        return 6;
    case 'S': case 's': case 'Q': case 'q':
        return 4;
    case 'A': case 'a':
        return 7;
    case 'Z': case 'z':
        return 0;
    default:
        return -1;
    }
}

// Returns false in each case, so a caller can write "return Fail(...)". The position is reported
// counting from 1: for "M10 x" the reader stands at index 4 when the second number is missing, and
// the error says 5.
bool Fail(const Reader &p_reader, const char *p_reason)
{
    ZVNumberRef t_position = nullptr;
    // If the position number can't be made, the parse error isn't thrown from here, but the read
    // still stops.
    if (!ZVNumberCreateWithUnsignedInteger(p_reader.position + 1, t_position))
        return false;
    ZVCanvasThrowWithInfo(kZVCanvasErrorSVGPathParse, "reason", ZVSTR(p_reason), "position", t_position, nullptr);
    ZVValueRelease(t_position);
    return false;
}

// strtod over a NUL-ended copy of the run of number characters (on the stack when it is short): r_used is
// how many of them it read, 0 when it read none or the value is out of range.
bool ParseDecimal(const char *p_chars, uint32_t p_count, double &r_value, uint32_t &r_used)
{
    char t_stack[64];
    char *t_copy = t_stack;
    // The stack buffer holds 63 characters and the NUL; a run of 64 or more goes to the heap.
    // False from this function means only that this allocation failed, while bad text is signalled
    // by r_used being 0.
    if (p_count >= sizeof(t_stack) && !ZVMemoryAllocate(size_t(p_count) + 1, t_copy))
        return false;
    memcpy(t_copy, p_chars, p_count);
    t_copy[p_count] = '\0';
    char *t_stop = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so a stale ERANGE from
    // earlier would otherwise reject a good number.
    errno = 0;
    r_value = strtod(t_copy, &t_stop);
    r_used = uint32_t(t_stop - t_copy);
    // The path keeps floats: a value past their range is out of range too.
    if (errno == ERANGE || !std::isfinite(r_value) || std::fabs(r_value) > double(FLT_MAX))
        r_used = 0;
    // Only the heap copy is freed. r_used was worked out before this, as t_stop points into the
    // copy.
    if (t_copy != t_stack)
        ZVMemoryDeallocate(t_copy);
    return true;
}

// One number, then white space, at most one comma and white space again. Only the characters of a decimal
// number are offered to strtod (which would also read hexadecimal, infinities and NaNs, none of them path
// data), and a number of any length is read whole before its range is checked.
bool ReadNumber(Reader &x_reader, float &r_number)
{
    // The scan uses local indices and leaves the reader's position alone, so on failure the error
    // reports where the number was expected to start, before any white space skipped here.
    uint32_t t_digits = x_reader.position;
    while (t_digits < x_reader.length && IsSpace(x_reader.text[t_digits]))
        t_digits++;
    uint32_t t_end = t_digits;
    // The NUL test is needed because strchr also finds the terminator of its own string, so a NUL
    // in the text would count as a number character.
    while (t_end < x_reader.length && x_reader.text[t_end] != '\0' &&
           strchr("0123456789+-.eE", x_reader.text[t_end]) != nullptr)
        t_end++;
    double t_value = 0;
    uint32_t t_used = 0;
    if (t_end > t_digits && !ParseDecimal(x_reader.text + t_digits, t_end - t_digits, t_value, t_used))
        return false;
    if (t_used == 0)
        return Fail(x_reader, "Expected number value");
    r_number = float(t_value);
    // Moves on by what strtod read, not by the whole run, so numbers may touch. In "10-5" the run
    // has four characters but strtod stops after "10"; the position advances by 2 and "-5" is read
    // as the next number.
    x_reader.position = t_digits + t_used;
    SkipSpace(x_reader);
    if (x_reader.position < x_reader.length && x_reader.text[x_reader.position] == ',')
    {
        x_reader.position++;
        SkipSpace(x_reader);
    }
    return true;
}

// Tells S whether the previous segment left a cubic control point to reflect.
bool IsCubic(char p_command)
{
    return p_command == 'C' || p_command == 'c' || p_command == 'S' || p_command == 's';
}

// The same test for T, which may reflect only a control point left by Q or another T.
bool IsQuadratic(char p_command)
{
    return p_command == 'Q' || p_command == 'q' || p_command == 'T' || p_command == 't';
}

// r_invalid: the path built so far is no longer valid, which ends the read without an error.
bool ReadPathData(const char *p_text, uint32_t p_length, ZVGPathRef p_path, bool &r_invalid)
{
    Reader t_reader = {p_text, p_length, 0};
    // t_start is where the open subpath began and is where Z returns to. t_last_control is shared
    // by cubic and quadratic segments, so it means something only together with t_previous.
    ZVGPoint t_start = {0, 0}, t_current = {0, 0}, t_last_control = {0, 0};
    char t_previous = 0;
    r_invalid = false;
    SkipSpace(t_reader);
    while (t_reader.position < t_reader.length)
    {
        // Stays 0 when the next character is no command letter; the text is then taken as further
        // numbers for the previous command.
        char t_command = 0;
        char t_next = t_reader.text[t_reader.position];
        if (NumbersOf(t_next) >= 0)
        {
            t_command = t_next;
            t_reader.position++;
        }
        // Zero here means no command has been carried out yet, because each completed pass stores
        // a real letter.
        if (t_previous == 0)
        {
            if (t_command != 'M' && t_command != 'm')
                return Fail(t_reader, "Path must begin with moveto command");
        }
        else if (t_command == 0)
        {
            // Z takes no numbers, so repeating it would consume no text and the loop would not
            // end.
            if (t_previous == 'Z' || t_previous == 'z')
                return Fail(t_reader, "Path command character expected");
            // Extra pairs after a moveto are linetos of the same kind. "m10 10 5 0" moves to (10,
            // 10), then acts as l and draws to (15, 10). Since the inferred letter becomes
            // t_previous, later pairs go on as linetos.
            t_command = t_previous == 'M' ? 'L' : t_previous == 'm' ? 'l' : t_previous;
        }
        SkipSpace(t_reader);
        // Seven is the largest count NumbersOf returns, for A; a command with a larger count would
        // need a larger array.
        float t_n[7] = {};
        int t_count = NumbersOf(t_command);
        for (int i = 0; i < t_count; i++)
            if (!ReadNumber(t_reader, t_n[i]))
                return false;
        bool t_relative = t_command >= 'a' && t_command <= 'z';
        // The offset is fixed once per command, so all points of a relative curve count from the
        // point where the segment starts, not from one another. For absolute letters it is 0 and
        // the same formulas serve both.
        float t_dx = t_relative ? t_current.x : 0, t_dy = t_relative ? t_current.y : 0;
        ZVGPoint t_end = t_current;
        switch (t_command)
        {
        case 'M': case 'm':
            t_end = {t_n[0] + t_dx, t_n[1] + t_dy};
            ZVGPathMoveTo(p_path, t_end);
            // Only a moveto sets the subpath start; the drawing commands leave it for Z.
            t_start = t_end;
            break;
        case 'L': case 'l':
            t_end = {t_n[0] + t_dx, t_n[1] + t_dy};
            ZVGPathLineTo(p_path, t_end);
            break;
        case 'H': case 'h':
            t_end = {t_n[0] + t_dx, t_current.y};
            ZVGPathLineTo(p_path, t_end);
            break;
        case 'V': case 'v':
            t_end = {t_current.x, t_n[0] + t_dy};
            ZVGPathLineTo(p_path, t_end);
            break;
        case 'C': case 'c': {
            ZVGPoint t_c1 = {t_n[0] + t_dx, t_n[1] + t_dy}, t_c2 = {t_n[2] + t_dx, t_n[3] + t_dy};
            t_end = {t_n[4] + t_dx, t_n[5] + t_dy};
            ZVGPathCubicTo(p_path, t_c1, t_c2, t_end);
            // The second control point is kept, as it is the one that gives the tangent at the
            // segment's end for a following S.
            t_last_control = t_c2;
            break;
        }
        case 'S': case 's': {
            // The first control point mirrors the previous one through the current point. With the
            // current point at (10, 10) and the last control at (8, 6) it becomes (12, 14). After
            // anything but a cubic it falls back to the current point.
            ZVGPoint t_c1 = IsCubic(t_previous)
                                ? ZVGPoint{2 * t_current.x - t_last_control.x, 2 * t_current.y - t_last_control.y}
                                : t_current;
            ZVGPoint t_c2 = {t_n[0] + t_dx, t_n[1] + t_dy};
            t_end = {t_n[2] + t_dx, t_n[3] + t_dy};
            ZVGPathCubicTo(p_path, t_c1, t_c2, t_end);
            t_last_control = t_c2;
            break;
        }
        case 'Q': case 'q': {
            ZVGPoint t_c = {t_n[0] + t_dx, t_n[1] + t_dy};
            t_end = {t_n[2] + t_dx, t_n[3] + t_dy};
            ZVGPathQuadraticTo(p_path, t_c, t_end);
            t_last_control = t_c;
            break;
        }
        case 'T': case 't': {
            ZVGPoint t_c = IsQuadratic(t_previous)
                               ? ZVGPoint{2 * t_current.x - t_last_control.x, 2 * t_current.y - t_last_control.y}
                               : t_current;
            t_end = {t_n[0] + t_dx, t_n[1] + t_dy};
            ZVGPathQuadraticTo(p_path, t_c, t_end);
            // Stores the computed control point, so a chain of T commands reflects each time from
            // the one before.
            t_last_control = t_c;
            break;
        }
        case 'A': case 'a':
            // Only the end point takes the relative offset; radii, rotation and the two flags are
            // the same for A and a. Any nonzero number counts as a set flag.
            t_end = {t_n[5] + t_dx, t_n[6] + t_dy};
            ZVGPathArcTo(p_path, {t_n[0], t_n[1]}, t_n[2], t_n[3] != 0, t_n[4] != 0, t_end);
            break;
        default: // Z, z
            ZVGPathCloseSubpath(p_path);
            // After closing, the current point is the subpath's start, so a relative command that
            // follows Z is measured from there.
            t_end = t_start;
            break;
        }
        // Checked after each command so that reading stops at the first one the path doesn't
        // accept. No error is thrown for this, and r_invalid is what tells it apart from a syntax
        // error.
        if (!ZVGPathIsValid(p_path))
        {
            r_invalid = true;
            return false;
        }
        t_current = t_end;
        t_previous = t_command;
        SkipSpace(t_reader);
    }
    return true;
}

// ---- The path-data writer.

struct Writer
{
    ZVStringRef text;
    uint32_t previous;
    bool failed;
};

// Builds the joined string before releasing the old one, because the old text is an input to the
// join. On failure x_writer.text is unchanged and still owned, so the caller can release it once.
bool AppendFormat(Writer &x_writer, const char *p_format, double p_value)
{
    ZVStringRef t_piece = nullptr;
    if (!ZVStringFormat(t_piece, p_format, p_value))
        return false;
    ZVStringRef t_joined = nullptr;
    bool t_made = ZVStringFormat(t_joined, "%@%@", x_writer.text, t_piece);
    ZVValueRelease(t_piece);
    if (!t_made)
        return false;
    ZVValueRelease(x_writer.text);
    x_writer.text = t_joined;
    return true;
}

// Iteration callback that appends one instruction. On failure it sets failed and returns false to
// stop.
bool WriteInstruction(void *p_context, uint32_t p_instruction, const ZVGPoint *p_points, uint32_t p_count)
{
    Writer &x_writer = *static_cast<Writer *>(p_context);
    // The end marker has no letter in path data, so it adds nothing and isn't an error.
    if (p_instruction == kZVGPathInstructionEnd)
        return true;
    const char *t_letter = nullptr;
    switch (p_instruction)
    {
    case kZVGPathInstructionMoveTo: t_letter = "M"; break;
    case kZVGPathInstructionLineTo: t_letter = "L"; break;
    case kZVGPathInstructionCubicTo: t_letter = "C"; break;
    case kZVGPathInstructionQuadraticTo: t_letter = "Q"; break;
    case kZVGPathInstructionCloseSubpath: t_letter = "Z"; break;
    default:
        x_writer.failed = true;
        return false;
    }
    bool t_after_letter = false;
    if (p_instruction != x_writer.previous)
    {
        ZVStringRef t_joined = nullptr;
        if (!ZVStringFormat(t_joined, "%@%s", x_writer.text, t_letter))
        {
            x_writer.failed = true;
            return false;
        }
        ZVValueRelease(x_writer.text);
        x_writer.text = t_joined;
        x_writer.previous = p_instruction;
        t_after_letter = true;
    }
    for (uint32_t i = 0; i < p_count; i++)
    {
        double t_x = p_points[i].x, t_y = p_points[i].y;
        // A blank is written only where two numbers would run together: not right after a letter,
        // and not before a minus sign, which separates by itself. A moveto to (10, -5) thus gets
        // no blank at all, while (10, 5) gets one between its numbers.
        if (!AppendFormat(x_writer, t_x < 0 || t_after_letter ? "%f" : " %f", t_x) ||
            !AppendFormat(x_writer, t_y < 0 ? "%f" : " %f", t_y))
        {
            x_writer.failed = true;
            return false;
        }
        t_after_letter = false;
    }
    return true;
}

} // namespace

// Slots are filled by position. Destroy is needed because the payload owns a path reference; the
// slot where points put Describe is empty for paths.
const ZVCustomTypeCallbacks kZVCanvasPathCallbacks = {0, Destroy, ZVCanvasCopySame, Equal, Hash, nullptr, nullptr,
                                                      nullptr};

// Takes a copy of p_path for the value, so the caller keeps its own reference and must still
// release it, as GiveBuilt and Change do. An invalid path raises an error here, unlike in those
// two.
bool ZVCanvasPathCreateWithZVGPath(ZVGPathRef p_path, ZVValueRef &r_path)
{
    ZVCanvasPathPayload t_payload = {nullptr};
    ZVGPathCopy(p_path, t_payload.path);
    if (t_payload.path == nullptr || !ZVGPathIsValid(t_payload.path))
    {
        ZVGPathRelease(t_payload.path);
        return ZVErrorThrowGeneric(ZVSTR("invalid path"));
    }
    bool t_made = ZVCanvasMakeInterned(kZVCanvasPathTypeInfo, &t_payload, sizeof(t_payload), RetainPayload, r_path);
    // The local reference is dropped whether or not the value was made; a value that was made has
    // its own through RetainPayload.
    ZVGPathRelease(t_payload.path);
    return t_made;
}

// Returns a borrowed reference: it isn't retained, so it must not be released and lasts only as
// long as the value does.
ZVGPathRef ZVCanvasPathGetZVGPath(ZVValueRef p_path)
{
    return ZVCanvasPayload<ZVCanvasPathPayload>(p_path).path;
}

// On success the caller owns r_path; on failure r_path isn't written. False can come without a
// parse error, when the path itself became invalid.
bool ZVCanvasPathReadSVG(ZVStringRef p_text, ZVGPathRef &r_path)
{
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_text, t_chars, t_count))
        return false;
    // The data end at the first NUL.
    uint32_t t_length = 0;
    while (t_length < t_count && t_chars[t_length] != '\0')
        t_length++;
    ZVGPathRef t_path = nullptr;
    bool t_invalid = false;
    bool t_read = ZVGPathCreateMutable(t_path) &&
                  ReadPathData(reinterpret_cast<const char *>(t_chars), t_length, t_path, t_invalid);
    // The text is freed before the outcome is examined, which covers both exits. The path keeps
    // coordinates, not pointers into the text.
    ZVMemoryDeallocate(t_chars);
    if (!t_read)
    {
        ZVGPathRelease(t_path);
        return false;
    }
    r_path = t_path;
    return true;
}

void ZVCanvasPathMakeEmpty(ZVValueRef &r_path)
{
    // The empty path is a shared value, so it is retained first: ZVCanvasGive takes over a
    // reference, and the shared one must survive.
    ZVCanvasGive(ZVValueRetain(ZVCanvasEmptyPath()), r_path);
}

void ZVCanvasPathMakeWithInstructionsAsString(ZVStringRef p_text, ZVValueRef &r_path)
{
    ZVGPathRef t_path = nullptr;
    if (ZVCanvasPathReadSVG(p_text, t_path))
        GiveBuilt(t_path, r_path);
}

void ZVCanvasPathMakeWithRectangle(ZVValueRef p_rect, ZVValueRef &r_path)
{
    ZVGRectangle t_rect = RectOf(p_rect);
    Make(r_path, [&](ZVGPathRef p_path) { ZVGPathAddRectangle(p_path, t_rect); });
}

void ZVCanvasPathMakeWithRoundedRectangle(ZVValueRef p_rect, float p_radius, ZVValueRef &r_path)
{
    ZVCanvasPathMakeWithRoundedRectangleWithRadii(p_rect, p_radius, p_radius, r_path);
}

void ZVCanvasPathMakeWithRoundedRectangleWithRadii(ZVValueRef p_rect, float p_rx, float p_ry, ZVValueRef &r_path)
{
    ZVGRectangle t_rect = RectOf(p_rect);
    Make(r_path, [&](ZVGPathRef p_path) { ZVGPathAddRoundedRectangle(p_path, t_rect, {p_rx, p_ry}); });
}

void ZVCanvasPathMakeWithRoundedRectangleWithRadiiAsList(ZVValueRef p_rect, ZVProperListRef p_radii,
                                                         ZVValueRef &r_path)
{
    ZVGSize t_radii;
    if (RadiiOf(p_radii, t_radii))
        ZVCanvasPathMakeWithRoundedRectangleWithRadii(p_rect, t_radii.width, t_radii.height, r_path);
}

// The trailing 0 is the rotation, so the radii lie along the x and y axes. Circles come through
// here with both radii equal.
void ZVCanvasPathMakeWithEllipse(ZVValueRef p_center, float p_rx, float p_ry, ZVValueRef &r_path)
{
    ZVGPoint t_center = PointOf(p_center);
    Make(r_path, [&](ZVGPathRef p_path) { ZVGPathAddEllipse(p_path, t_center, {p_rx, p_ry}, 0); });
}

void ZVCanvasPathMakeWithEllipseWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, ZVValueRef &r_path)
{
    ZVGSize t_radii;
    if (RadiiOf(p_radii, t_radii))
        ZVCanvasPathMakeWithEllipse(p_center, t_radii.width, t_radii.height, r_path);
}

void ZVCanvasPathMakeWithCircle(ZVValueRef p_center, float p_radius, ZVValueRef &r_path)
{
    ZVCanvasPathMakeWithEllipse(p_center, p_radius, p_radius, r_path);
}

void ZVCanvasPathMakeWithLine(ZVValueRef p_from, ZVValueRef p_to, ZVValueRef &r_path)
{
    ZVGPoint t_from = PointOf(p_from), t_to = PointOf(p_to);
    Make(r_path, [&](ZVGPathRef p_path) { ZVGPathAddLine(p_path, t_from, t_to); });
}

// Builds a polygon when p_close is set, otherwise an open polyline. The points are copied into a
// plain array first, so a wrong element is found before any path exists. An empty list allocates
// nothing and passes a count of 0.
void ZVCanvasPathMakeWithPoints(bool p_close, ZVProperListRef p_points, ZVValueRef &r_path)
{
    uint32_t t_count = ZVProperListGetLength(p_points);
    ZVGPoint *t_points = nullptr;
    if (t_count > 0 && !ZVMemoryNewArray(t_count, t_points))
        return;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVValueRef t_element = ZVProperListFetchElementAtIndex(p_points, i);
        if (!ZVCanvasValueIsOfType(t_element, kZVCanvasPointTypeInfo))
        {
            // The array is freed before the error is thrown, as this exit skips the release at the
            // end.
            ZVMemoryDeleteArray(t_points);
            ZVCanvasThrow(kZVCanvasErrorPathPointListFormat);
            return;
        }
        t_points[i] = PointOf(t_element);
    }
    Make(r_path, [&](ZVGPathRef p_path) {
        if (p_close)
            ZVGPathAddPolygon(p_path, t_points, t_count);
        else
            ZVGPathAddPolyline(p_path, t_points, t_count);
    });
    ZVMemoryDeleteArray(t_points);
}

void ZVCanvasPathMakeWithArcWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                       ZVValueRef &r_path)
{
    MakeArc(kArc, p_center, {p_radius, p_radius}, p_start, p_end, r_path);
}

void ZVCanvasPathMakeWithArcWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start, float p_end,
                                            ZVValueRef &r_path)
{
    ZVGSize t_radii;
    if (RadiiOf(p_radii, t_radii))
        MakeArc(kArc, p_center, t_radii, p_start, p_end, r_path);
}

void ZVCanvasPathMakeWithSectorWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                          ZVValueRef &r_path)
{
    MakeArc(kSector, p_center, {p_radius, p_radius}, p_start, p_end, r_path);
}

void ZVCanvasPathMakeWithSectorWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start,
                                               float p_end, ZVValueRef &r_path)
{
    ZVGSize t_radii;
    if (RadiiOf(p_radii, t_radii))
        MakeArc(kSector, p_center, t_radii, p_start, p_end, r_path);
}

void ZVCanvasPathMakeWithSegmentWithRadius(ZVValueRef p_center, float p_radius, float p_start, float p_end,
                                           ZVValueRef &r_path)
{
    MakeArc(kSegment, p_center, {p_radius, p_radius}, p_start, p_end, r_path);
}

void ZVCanvasPathMakeWithSegmentWithRadiiAsList(ZVValueRef p_center, ZVProperListRef p_radii, float p_start,
                                                float p_end, ZVValueRef &r_path)
{
    ZVGSize t_radii;
    if (RadiiOf(p_radii, t_radii))
        MakeArc(kSegment, p_center, t_radii, p_start, p_end, r_path);
}

// Both ends are included: 1 to 1 gives one subpath. Negative values of p_first must be turned away
// before the casts, because -1 as an unsigned index would be 4294967295. When the library can't
// copy the range, r_path stays as it was.
void ZVCanvasPathGetSubpaths(int32_t p_first, int32_t p_last, ZVValueRef p_path, ZVValueRef &r_path)
{
    // Indices before the first subpath, or a range that runs backwards, hold no subpath.
    if (p_first < 0 || p_last < p_first)
    {
        ZVCanvasPathMakeEmpty(r_path);
        return;
    }
    ZVGPathRef t_copy = nullptr;
    if (ZVGPathCopySubpaths(ZVCanvasPathGetZVGPath(p_path), uint32_t(p_first), uint32_t(p_last), t_copy))
        GiveBuilt(t_copy, r_path);
}

void ZVCanvasPathGetSubpath(int32_t p_index, ZVValueRef p_path, ZVValueRef &r_path)
{
    ZVCanvasPathGetSubpaths(p_index, p_index, p_path, r_path);
}

void ZVCanvasPathGetBoundingBox(ZVValueRef p_path, ZVValueRef &r_rect)
{
    ZVGRectangle t_bounds = {0, 0, 0, 0};
    // Resets the rectangle when no box can be given, in case the call wrote part of it; the caller
    // then gets a rectangle of zeros at the origin.
    if (!ZVGPathGetBoundingBox(ZVCanvasPathGetZVGPath(p_path), t_bounds))
        t_bounds = {0, 0, 0, 0};
    ZVValueRef t_rect = nullptr;
    if (ZVCanvasRectangleCreateWithZVGRectangle(t_bounds, t_rect))
        ZVCanvasGive(t_rect, r_rect);
}

void ZVCanvasPathGetInstructionsAsString(ZVValueRef p_path, ZVStringRef &r_text)
{
    // The starting text is retained because the first append releases whatever the writer holds.
    Writer t_writer = {ZVValueRetain(kZVEmptyString), 0, false};
    ZVGPathIterate(ZVCanvasPathGetZVGPath(p_path), WriteInstruction, &t_writer);
    if (t_writer.failed)
    {
        ZVValueRelease(t_writer.text);
        // A failed string operation may have raised its own error, which is kept. An unsupported
        // instruction only sets the flag, so it needs the general error here.
        if (!ZVErrorIsPending())
            ZVErrorThrowGeneric(ZVSTR("path cannot be written as path data"));
        return;
    }
    // The old text is released after the variable has been given the new one, so r_text doesn't
    // refer to a released string in between.
    ZVValueRef t_old = r_text;
    r_text = t_writer.text;
    ZVValueRelease(t_old);
}

void ZVCanvasPathMoveTo(ZVValueRef p_point, ZVValueRef &x_path)
{
    ZVGPoint t_point = PointOf(p_point);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathMoveTo(p_path, t_point); });
}

void ZVCanvasPathLineTo(ZVValueRef p_point, ZVValueRef &x_path)
{
    ZVGPoint t_point = PointOf(p_point);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathLineTo(p_path, t_point); });
}

// p_control is the control point of a quadratic curve: it pulls the curve towards itself, and the
// curve ends at p_end.
void ZVCanvasPathCurveThroughPoint(ZVValueRef p_control, ZVValueRef p_end, ZVValueRef &x_path)
{
    ZVGPoint t_control = PointOf(p_control), t_end = PointOf(p_end);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathQuadraticTo(p_path, t_control, t_end); });
}

void ZVCanvasPathCurveThroughPoints(ZVValueRef p_control1, ZVValueRef p_control2, ZVValueRef p_end,
                                    ZVValueRef &x_path)
{
    ZVGPoint t_c1 = PointOf(p_control1), t_c2 = PointOf(p_control2), t_end = PointOf(p_end);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathCubicTo(p_path, t_c1, t_c2, t_end); });
}

// The corner is a tangent guide for an arc of p_radius, not an end point as in the elliptic forms.
void ZVCanvasPathArcTo(ZVValueRef p_corner, ZVValueRef p_end, float p_radius, ZVValueRef &x_path)
{
    ZVGPoint t_corner = PointOf(p_corner), t_end = PointOf(p_end);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathArcToTangent(p_path, t_corner, t_end, p_radius); });
}

// Makes the same library call as the A command of the path data, with p_largest and p_clockwise as
// its two flags. A bad radii list returns before the variable is touched.
void ZVCanvasPathEllipticArcToWithFlagsWithRadiiAsList(ZVValueRef p_end, ZVProperListRef p_radii, float p_rotation,
                                                       bool p_largest, bool p_clockwise, ZVValueRef &x_path)
{
    ZVGSize t_radii;
    if (!RadiiOf(p_radii, t_radii))
        return;
    ZVGPoint t_end = PointOf(p_end);
    Change(x_path,
           [&](ZVGPathRef p_path) { ZVGPathArcTo(p_path, t_radii, p_rotation, p_largest, p_clockwise, t_end); });
}

// Takes no flags: the choice among the possible arcs is left to the library's best fit.
void ZVCanvasPathEllipticArcToWithRadiiAsList(ZVValueRef p_end, ZVProperListRef p_radii, float p_rotation,
                                              ZVValueRef &x_path)
{
    ZVGSize t_radii;
    if (!RadiiOf(p_radii, t_radii))
        return;
    ZVGPoint t_end = PointOf(p_end);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathArcToBestFit(p_path, t_radii, p_rotation, t_end); });
}

void ZVCanvasPathClosePath(ZVValueRef &x_path)
{
    Change(x_path, [](ZVGPathRef p_path) { ZVGPathCloseSubpath(p_path); });
}

void ZVCanvasPathAddPath(ZVValueRef p_other, ZVValueRef &x_path)
{
    // Borrowed from p_other. Adding a variable's own path to itself works from the stored path
    // while the copy grows, because the store happens afterwards.
    ZVGPathRef t_other = ZVCanvasPathGetZVGPath(p_other);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathAddPath(p_path, t_other); });
}

void ZVCanvasPathTransform(ZVValueRef p_transform, ZVValueRef &x_path)
{
    ZVGAffineTransform t_m = ZVCanvasTransformGetZVGAffineTransform(p_transform);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathTransform(p_path, t_m); });
}

void ZVCanvasPathScale(float p_sx, float p_sy, ZVValueRef &x_path)
{
    // Scales about the origin, so positions change as well as sizes: with factors of 2 a point at
    // (10, 5) moves to (20, 10).
    ZVGAffineTransform t_m = ZVGAffineTransformMakeScale(p_sx, p_sy);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathTransform(p_path, t_m); });
}

void ZVCanvasPathScaleWithList(ZVProperListRef p_list, ZVValueRef &x_path)
{
    double t_scale[2];
    if (ZVCanvasReadScaleList(p_list, kZVCanvasErrorScaleListFormat, t_scale))
        ZVCanvasPathScale(float(t_scale[0]), float(t_scale[1]), x_path);
}

// The angle is handed over in degrees, with no conversion to radians here.
void ZVCanvasPathRotate(float p_degrees, ZVValueRef &x_path)
{
    ZVGAffineTransform t_m = ZVGAffineTransformMakeRotation(p_degrees);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathTransform(p_path, t_m); });
}

void ZVCanvasPathTranslate(float p_dx, float p_dy, ZVValueRef &x_path)
{
    ZVGAffineTransform t_m = ZVGAffineTransformMakeTranslation(p_dx, p_dy);
    Change(x_path, [&](ZVGPathRef p_path) { ZVGPathTransform(p_path, t_m); });
}

void ZVCanvasPathTranslateWithList(ZVProperListRef p_list, ZVValueRef &x_path)
{
    double t_delta[2];
    if (ZVCanvasReadNumberList(p_list, 2, kZVCanvasErrorTranslationListFormat, t_delta))
        ZVCanvasPathTranslate(float(t_delta[0]), float(t_delta[1]), x_path);
}
