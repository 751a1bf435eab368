#include "engine/exec/exec_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/script/secure_mode.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_utilities.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "foundation/error.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"
#include "platform/open_processes.h"
#include "platform/parallel_reads.h"
#include "platform/parallel_tasks.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// Execution errors.
constexpr uint32_t kZVExecErrorBinaryNotNumber = 222;
constexpr uint32_t kZVExecErrorReadAborted = 470;
constexpr uint32_t kZVExecErrorSeekFailed = 522;
constexpr uint32_t kZVExecErrorSeekNotOpen = 523;

// The IO status of a read beside the system's: the time-out ran out.
constexpr ZVIOStatus kZVIOStatusTimedOut = 4;

// The slice of a wait for more data.
constexpr double kZVReadWaitSlice = 0.25;
constexpr uint32_t kZVNoProcess = UINT32_MAX;

std::vector<ZVOpenFileEntry> s_open_files;

void ReleaseEntry(ZVOpenFileEntry &x_entry)
{
    ZVSystemFileHandle *t_input = x_entry.input;
    ZVSystemFileHandle *t_output = x_entry.output;
    // Update mode shares one handle between the two slots.
    if (t_input != nullptr)
        ZVSystemClose(t_input);
    if (t_output != nullptr && t_output != x_entry.input)
        ZVSystemClose(t_output);
    ZVValueRelease(x_entry.name);
    x_entry = ZVOpenFileEntry{};
}

bool FindEntry(ZVNameRef p_name, uint32_t &r_index)
{
    for (uint32_t i = uint32_t(s_open_files.size()); i > 0; i--)
        if (ZVNameIsEqualTo(s_open_files[i - 1].name, p_name, kZVStringOptionExact))
        {
            r_index = i - 1;
            return true;
        }
    return false;
}

bool IsUTF16(uint32_t p_encoding)
{
    return p_encoding >= kZVFileTextEncodingUTF16 && p_encoding <= kZVFileTextEncodingUTF16BE;
}
// Native text, the open command's text and binary files read one byte per character.
bool IsByteEncoding(uint32_t p_encoding)
{
    return p_encoding <= kZVFileTextEncodingNative || p_encoding == kZVFileTextEncodingBinary;
}
bool IsBigEndian(uint32_t p_encoding)
{
    return p_encoding == kZVFileTextEncodingUTF16BE || p_encoding == kZVFileTextEncodingUTF32BE;
}

bool IsBinaryNumberUnit(uint32_t p_unit)
{
    switch (p_unit)
    {
    case kZVFileUnitInt1:
    case kZVFileUnitInt2:
    case kZVFileUnitInt4:
    case kZVFileUnitInt8:
    case kZVFileUnitUInt1:
    case kZVFileUnitUInt2:
    case kZVFileUnitUInt4:
    case kZVFileUnitUInt8:
    case kZVFileUnitReal4:
    case kZVFileUnitReal8:
        return true;
    default:
        return false;
    }
}

// Bytes per unit of the fixed-size reads. int8 and uint8 are stored in 4 bytes: files written by earlier
// engines hold them so.
uint32_t UnitSize(uint32_t p_unit)
{
    switch (p_unit)
    {
    case kZVFileUnitInt2:
    case kZVFileUnitUInt2:
        return 2;
    case kZVFileUnitInt4:
    case kZVFileUnitUInt4:
    case kZVFileUnitInt8:
    case kZVFileUnitUInt8:
    case kZVFileUnitReal4:
        return 4;
    case kZVFileUnitReal8:
        return 8;
    default:
        return 1;
    }
}

bool IsSpace(codepoint_t p_codepoint)
{
    return p_codepoint == ' ' || p_codepoint == '\t' || p_codepoint == '\n' || p_codepoint == '\r' ||
           p_codepoint == '\f' || p_codepoint == '\v';
}

void AppendCodepoint(std::vector<unichar_t> &x_text, codepoint_t p_codepoint)
{
    if (p_codepoint >= 0x10000)
    {
        p_codepoint -= 0x10000;
        x_text.push_back(unichar_t(0xD800 + (p_codepoint >> 10)));
        x_text.push_back(unichar_t(0xDC00 + (p_codepoint & 0x3FF)));
    }
    else
        x_text.push_back(unichar_t(p_codepoint));
}

// CR LF and lone CR become LF.
void NormalizeLineEndings(std::vector<unichar_t> &x_text)
{
    size_t t_out = 0;
    for (size_t i = 0; i < x_text.size(); i++)
    {
        unichar_t t_char = x_text[i];
        if (t_char == '\r')
        {
            if (i + 1 < x_text.size() && x_text[i + 1] == '\n')
                i++;
            t_char = '\n';
        }
        x_text[t_out++] = t_char;
    }
    x_text.resize(t_out);
}

// Makes each CR LF and each lone CR of a piece of native text one line feed, in place, and answers the
// piece's new length. A return that ends the piece is a line feed already, and x_after_return says so: a line
// feed that begins the next piece belongs to it.
size_t ConvertReturns(byte_t *x_piece, size_t p_count, bool &x_after_return)
{
    size_t t_in = 0;
    if (x_after_return && p_count != 0)
    {
        x_after_return = false;
        if (x_piece[0] == '\n')
            t_in = 1;
    }
    size_t t_out = 0;
    while (t_in < p_count)
    {
        const void *t_found = memchr(x_piece + t_in, '\r', p_count - t_in);
        size_t t_run = (t_found == nullptr ? p_count : size_t(static_cast<const byte_t *>(t_found) - x_piece)) - t_in;
        // Nothing moves until a byte has gone.
        if (t_out != t_in)
            memmove(x_piece + t_out, x_piece + t_in, t_run);
        t_out += t_run;
        t_in += t_run;
        if (t_found == nullptr)
            break;
        x_piece[t_out++] = '\n';
        t_in += 1;
        if (t_in == p_count)
            x_after_return = true;
        else if (x_piece[t_in] == '\n')
            t_in += 1;
    }
    return t_out;
}

// Whether a long piece of text holds a return, looked for in parts at once by the host's helper threads: a
// piece read whole in parallel (see platform/parallel_reads.h) is no longer in any processor's cache, and
// one processor looking through it waits on memory.
struct ReturnSearch
{
    static constexpr uint32_t kParts = 16;
    const byte_t *bytes;
    size_t count;
    bool found[kParts];
};

bool HoldsReturnInParallel(const byte_t *p_bytes, size_t p_count)
{
    ReturnSearch t_search{p_bytes, p_count, {}};
    ZVParallelTasksRun(ReturnSearch::kParts, [](void *p_context, uint32_t p_index) {
        ReturnSearch &t_each = *static_cast<ReturnSearch *>(p_context);
        size_t t_part = (t_each.count + ReturnSearch::kParts - 1) / ReturnSearch::kParts;
        size_t t_start = std::min(t_each.count, size_t(p_index) * t_part);
        size_t t_length = std::min(t_part, t_each.count - t_start);
        t_each.found[p_index] = memchr(t_each.bytes + t_start, '\r', t_length) != nullptr;
    }, &t_search);
    for (bool t_found : t_search.found)
        if (t_found)
            return true;
    return false;
}

// The byte reader behind every read: it waits for more data from pipes and devices in slices without
// dispatching script messages, and keeps what a read took too far (one byte that broke a UTF-8 sequence, one
// code point that began the next character) so that the read can hand it back to the stream when it ends.
class FileReader
{
  public:
    FileReader(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding, double p_timeout,
               bool p_may_wait, uint32_t p_process)
        : m_context(x_context), m_handle(p_handle), m_encoding(p_encoding), m_timeout(p_timeout),
          m_may_wait(p_may_wait), m_process(p_process)
    {
    }

    ZVIOStatus GetStatus() const { return m_status; }
    // The bytes the stream still holds by its size, when it knows one (0 otherwise): room to read them into.
    size_t GetRemainingHint() const
    {
        uint64_t t_size = m_handle->GetFileSize(), t_at = m_handle->Tell();
        return t_size > t_at && t_size - t_at < (uint64_t(1) << 31) ? size_t(t_size - t_at) : 0;
    }
    bool AtEnd() const { return m_status != kZVIOStatusNormal; }
    uint32_t GetEncoding() const { return m_encoding; }

    // Up to p_count bytes; fewer only when the stream ended, timed out or failed (see the status), or, for a
    // look ahead, when nothing is there yet.
    size_t Read(byte_t *p_buffer, size_t p_count)
    {
        bool t_look_ahead = m_look_ahead;
        m_look_ahead = false;
        size_t t_done = 0;
        if (p_count != 0 && m_pushed >= 0)
        {
            p_buffer[t_done++] = byte_t(m_pushed);
            m_pushed = -1;
        }
        while (t_done < p_count && m_status == kZVIOStatusNormal)
        {
            size_t t_read = 0;
            ZVIOStatus t_io = ZVSystemReadUpTo(p_buffer + t_done, p_count - t_done, m_handle, t_read);
            t_done += t_read;
            if (t_done == p_count)
                break;
            bool t_exhausted = m_handle->IsExhausted() || t_io == kZVIOStatusEndOfFile;
            if (t_io == kZVIOStatusError && !t_exhausted && !m_may_wait)
            {
                m_status = kZVIOStatusError;
                break;
            }
            if (t_read != 0)
                continue;
            // Looking ahead never ends a read nor waits: the caller already has what it asked for.
            if (t_look_ahead && t_done == 0)
                break;
            if (m_process != kZVNoProcess)
                ZVSystemCheckProcesses();
            // A stream that hung up or hit its end holds nothing more, whatever its writer is doing.
            if (t_exhausted || !m_may_wait || ProcessEnded())
            {
                m_status = kZVIOStatusEndOfFile;
                break;
            }
            m_timeout -= kZVReadWaitSlice;
            if (m_timeout < 0)
            {
                m_status = kZVIOStatusTimedOut;
                break;
            }
            bool t_aborted = false;
            if (g_engine.screen != nullptr)
                t_aborted = g_engine.screen->Wait(kZVReadWaitSlice, false, false);
            else
                ZVSystemSleep(kZVReadWaitSlice);
            if (t_aborted)
            {
                m_context.Throw(kZVExecErrorReadAborted);
                m_status = kZVIOStatusError;
                break;
            }
        }
        return t_done;
    }

    // The next code point by the file's encoding; false at the end. A look ahead answers false at once
    // when nothing more is there yet.
    bool NextCodepoint(codepoint_t &r_codepoint, uint32_t &r_byte_count, bool p_look_ahead = false)
    {
        if (m_has_pending)
        {
            m_has_pending = false;
            r_codepoint = m_pending;
            r_byte_count = m_pending_bytes;
            m_first_byte = m_pending_first;
            return true;
        }
        m_look_ahead = p_look_ahead;
        bool t_ok = DecodeCodepoint(r_codepoint, r_byte_count);
        m_look_ahead = false;
        return t_ok;
    }

    // Keeps the code point just read for the next NextCodepoint.
    void Unread(codepoint_t p_codepoint, uint32_t p_byte_count)
    {
        m_has_pending = true;
        m_pending = p_codepoint;
        m_pending_bytes = p_byte_count;
        m_pending_first = m_first_byte;
    }

    // Hands what was taken too far back to the stream: by seeking where the stream can, else by putting
    // back a single byte. Several bytes from a pipe cannot go back and are dropped.
    void Finish()
    {
        uint32_t t_bytes = (m_has_pending ? m_pending_bytes : 0) + (m_pushed >= 0 ? 1 : 0);
        if (t_bytes == 0)
            return;
        int t_single = m_pushed >= 0 ? m_pushed : m_pending_first;
        m_has_pending = false;
        m_pushed = -1;
        if (m_handle->Seek(-int64_t(t_bytes), kZVSeekFromCurrent))
            return;
        if (t_bytes == 1)
            m_handle->PutBack(char(t_single));
    }

  private:
    bool ProcessEnded() const
    {
        if (m_process == kZVNoProcess || m_process >= ZVOpenProcessesGetCount())
            return false;
        return ZVOpenProcessesGet(m_process).pid == 0;
    }

    bool DecodeCodepoint(codepoint_t &r_codepoint, uint32_t &r_byte_count)
    {
        if (IsByteEncoding(m_encoding))
        {
            byte_t t_byte;
            if (Read(&t_byte, 1) != 1)
                return false;
            m_first_byte = t_byte;
            r_byte_count = 1;
            // Windows-1252 to Unicode through the foundation's code page.
            unichar_t t_char = t_byte;
            ZVAutoRelease<ZVStringRef> t_string;
            if (t_byte >= 0x80 && ZVStringCreateWithNativeChars((const char_t *)&t_byte, 1, t_string.Out()))
                t_char = ZVStringGetCharAtIndex(t_string.Get(), 0);
            r_codepoint = t_char;
            return true;
        }
        if (m_encoding == kZVFileTextEncodingUTF8)
            return DecodeUTF8(r_codepoint, r_byte_count);
        if (IsUTF16(m_encoding))
        {
            uint32_t t_unit;
            if (!ReadUnit(2, t_unit))
                return false;
            r_byte_count = 2;
            if (t_unit >= 0xD800 && t_unit < 0xDC00)
            {
                uint32_t t_low;
                if (!ReadUnit(2, t_low))
                {
                    r_codepoint = 0xFFFD;
                    return true;
                }
                r_byte_count = 4;
                r_codepoint = t_low >= 0xDC00 && t_low < 0xE000 ? 0x10000 + ((t_unit - 0xD800) << 10) + (t_low - 0xDC00)
                                                               : 0xFFFD;
                return true;
            }
            r_codepoint = t_unit >= 0xDC00 && t_unit < 0xE000 ? 0xFFFD : t_unit;
            return true;
        }
        uint32_t t_unit;
        if (!ReadUnit(4, t_unit))
            return false;
        r_byte_count = 4;
        r_codepoint = t_unit <= 0x10FFFF ? t_unit : 0xFFFD;
        return true;
    }

    bool ReadUnit(uint32_t p_size, uint32_t &r_unit)
    {
        byte_t t_bytes[4];
        if (Read(t_bytes, p_size) != p_size)
            return false;
        // The host-order forms are little-endian on this machine.
        bool t_big = IsBigEndian(m_encoding);
        r_unit = 0;
        for (uint32_t i = 0; i < p_size; i++)
            r_unit = (r_unit << 8) | t_bytes[t_big ? i : p_size - 1 - i];
        return true;
    }

    bool DecodeUTF8(codepoint_t &r_codepoint, uint32_t &r_byte_count)
    {
        byte_t t_lead;
        if (Read(&t_lead, 1) != 1)
            return false;
        r_byte_count = 1;
        m_first_byte = t_lead;
        uint32_t t_length;
        codepoint_t t_codepoint;
        if (t_lead < 0x80)
        {
            r_codepoint = t_lead;
            return true;
        }
        else if (t_lead >= 0xC0 && t_lead <= 0xDF)
            t_length = 2, t_codepoint = t_lead & 0x1F;
        else if (t_lead >= 0xE0 && t_lead <= 0xEF)
            t_length = 3, t_codepoint = t_lead & 0x0F;
        else if (t_lead >= 0xF0 && t_lead <= 0xF7)
            t_length = 4, t_codepoint = t_lead & 0x07;
        else if (t_lead >= 0xF8 && t_lead <= 0xFB)
            t_length = 5, t_codepoint = t_lead & 0x03;
        else if (t_lead >= 0xFC && t_lead <= 0xFD)
            t_length = 6, t_codepoint = t_lead & 0x01;
        else
        {
            r_codepoint = 0xFFFD;
            return true;
        }
        for (uint32_t i = 1; i < t_length; i++)
        {
            byte_t t_next;
            if (Read(&t_next, 1) != 1)
            {
                // Cut off by the end of the stream.
                r_codepoint = 0xFFFD;
                return true;
            }
            if ((t_next & 0xC0) != 0x80)
            {
                // The byte that broke the sequence begins the next code point.
                m_pushed = t_next;
                r_codepoint = 0xFFFD;
                return true;
            }
            r_byte_count++;
            t_codepoint = (t_codepoint << 6) | (t_next & 0x3F);
        }
        r_codepoint = t_codepoint <= 0x10FFFF ? t_codepoint : 0xFFFD;
        return true;
    }

    ZVExecContext &m_context;
    ZVSystemFileHandle *m_handle;
    uint32_t m_encoding;
    double m_timeout;
    bool m_may_wait;
    uint32_t m_process;
    ZVIOStatus m_status = kZVIOStatusNormal;
    bool m_look_ahead = false;
    int m_pushed = -1;
    bool m_has_pending = false;
    codepoint_t m_pending = 0;
    uint32_t m_pending_bytes = 0;
    int m_pending_first = 0;
    int m_first_byte = 0;
};

// The result of a read from its status, as every read sets it.
void SetReadStatus(ZVExecContext &x_context, ZVIOStatus p_status)
{
    switch (p_status)
    {
    case kZVIOStatusError:
        x_context.SetResultNativeString("error reading file");
        break;
    case kZVIOStatusEndOfFile:
        x_context.SetResultNativeString("eof");
        break;
    case kZVIOStatusTimedOut:
        x_context.SetResultNativeString("timed out");
        break;
    default:
        x_context.ClearResult();
        break;
    }
}

// Puts the text or data read into "it" and the read's status into the result.
void FinishRead(ZVExecContext &x_context, ZVIOStatus p_status, bool p_binary, const std::vector<byte_t> &p_bytes,
                std::vector<unichar_t> &x_text, bool p_use_text)
{
    SetReadStatus(x_context, p_status);
    if (p_binary && !p_use_text)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVDataCreateWithBytes(p_bytes.data(), uint32_t(p_bytes.size()), t_data.Out()))
        {
            x_context.SetItToEmpty();
            return;
        }
        x_context.SetIt(t_data.Get());
        return;
    }
    ZVAutoRelease<ZVStringRef> t_string;
    bool t_made;
    if (p_use_text)
    {
        NormalizeLineEndings(x_text);
        t_made = ZVStringCreateWithChars(x_text.data(), uint32_t(x_text.size()), t_string.Out());
    }
    else
    {
        // Native bytes: normalise line endings on the bytes themselves, then make the text; bytes with no
        // CR make it as they are.
        if (memchr(p_bytes.data(), '\r', p_bytes.size()) == nullptr)
            t_made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_bytes.data()),
                                                   uint32_t(p_bytes.size()), t_string.Out());
        else
        {
            std::vector<byte_t> t_chars(p_bytes);
            bool t_after_return = false;
            t_chars.resize(ConvertReturns(t_chars.data(), t_chars.size(), t_after_return));
            t_made = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_chars.data()),
                                                   uint32_t(t_chars.size()), t_string.Out());
        }
    }
    if (!t_made)
    {
        x_context.SetResultNativeString("error normalizing line endings");
        x_context.SetItToEmpty();
        return;
    }
    x_context.SetIt(t_string.Get());
}

// Formats fixed-size binary numbers in host byte order, joined by commas.
bool FormatBinaryNumbers(const std::vector<byte_t> &p_bytes, uint32_t p_unit, std::vector<unichar_t> &r_text)
{
    uint32_t t_size = UnitSize(p_unit);
    char t_buffer[64];
    for (size_t t_at = 0; t_at + t_size <= p_bytes.size(); t_at += t_size)
    {
        const byte_t *t_bytes = p_bytes.data() + t_at;
        int t_length = 0;
        switch (p_unit)
        {
        case kZVFileUnitInt1:
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%d", int(int8_t(t_bytes[0])));
            break;
        case kZVFileUnitUInt1:
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%d", int(t_bytes[0]));
            break;
        case kZVFileUnitInt2:
        {
            int16_t t_value;
            memcpy(&t_value, t_bytes, 2);
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%d", int(t_value));
            break;
        }
        case kZVFileUnitUInt2:
        {
            uint16_t t_value;
            memcpy(&t_value, t_bytes, 2);
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%d", int(t_value));
            break;
        }
        case kZVFileUnitReal4:
        {
            float t_value;
            memcpy(&t_value, t_bytes, 4);
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%f", double(t_value));
            break;
        }
        case kZVFileUnitReal8:
        {
            double t_value;
            memcpy(&t_value, t_bytes, 8);
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%.15g", t_value);
            break;
        }
        default:
        {
            // int4, int8, uint4 and uint8: four bytes, shown as signed 32-bit numbers.
            int32_t t_value;
            memcpy(&t_value, t_bytes, 4);
            t_length = snprintf(t_buffer, sizeof(t_buffer), "%d", int(t_value));
            break;
        }
        }
        if (t_length < 0)
            return false;
        if (!r_text.empty())
            r_text.push_back(',');
        for (int i = 0; i < t_length && i < int(sizeof(t_buffer)); i++)
            r_text.push_back(unichar_t(t_buffer[i]));
    }
    return true;
}

// ---- Until.

// Binary: the terminator's native bytes, compared backwards from the last byte read.
void ReadUntilBytes(FileReader &x_reader, const std::vector<byte_t> &p_terminator, uint32_t p_count,
                    bool p_words, std::vector<byte_t> &r_bytes)
{
    if (p_terminator.empty() && !p_words)
    {
        // Read straight into the result in large blocks: a long file read in small ones spent most of its
        // time in the calls, one system read per block.
        constexpr size_t kBlock = 64 * 1024;
        // Room for the rest of a file at once, so that the bytes are not moved each time the result grows.
        r_bytes.reserve(r_bytes.size() + x_reader.GetRemainingHint() + kBlock);
        while (!x_reader.AtEnd())
        {
            size_t t_size = r_bytes.size();
            r_bytes.resize(t_size + kBlock);
            size_t t_read = x_reader.Read(r_bytes.data() + t_size, kBlock);
            r_bytes.resize(t_size + t_read);
        }
        return;
    }
    uint32_t t_found = 0;
    while (t_found < p_count)
    {
        byte_t t_byte;
        if (x_reader.Read(&t_byte, 1) != 1)
            return;
        r_bytes.push_back(t_byte);
        if (p_words)
        {
            size_t t_size = r_bytes.size();
            if (t_size >= 2 && IsSpace(r_bytes[t_size - 1]) && !IsSpace(r_bytes[t_size - 2]))
                t_found++;
            continue;
        }
        if (r_bytes.size() >= p_terminator.size() &&
            memcmp(r_bytes.data() + r_bytes.size() - p_terminator.size(), p_terminator.data(), p_terminator.size()) ==
                0)
            t_found++;
    }
}

bool EndsWith(const std::vector<unichar_t> &p_text, const std::vector<unichar_t> &p_tail)
{
    return !p_tail.empty() && p_text.size() >= p_tail.size() &&
           memcmp(p_text.data() + p_text.size() - p_tail.size(), p_tail.data(), p_tail.size() * sizeof(unichar_t)) ==
               0;
}

// Text: code points one at a time, matched against the terminator (NFC) from the last one read backwards.
void ReadUntilText(FileReader &x_reader, const std::vector<unichar_t> &p_terminator, uint32_t p_count, bool p_words,
                   std::vector<unichar_t> &r_text)
{
    bool t_lines = p_terminator.size() == 1 && p_terminator[0] == '\n';
    uint32_t t_found = 0;
    bool t_previous_space = true;
    while (t_found < p_count || (p_terminator.empty() && !p_words))
    {
        codepoint_t t_codepoint;
        uint32_t t_bytes;
        if (!x_reader.NextCodepoint(t_codepoint, t_bytes))
            return;
        if (t_lines && t_codepoint == '\r')
        {
            // CR LF and a lone CR both end a line, delivered as one LF.
            codepoint_t t_next;
            uint32_t t_next_bytes;
            if (x_reader.NextCodepoint(t_next, t_next_bytes, true) && t_next != '\n')
                x_reader.Unread(t_next, t_next_bytes);
            t_codepoint = '\n';
        }
        AppendCodepoint(r_text, t_codepoint);
        if (p_words)
        {
            bool t_space = IsSpace(t_codepoint);
            if (t_space && !t_previous_space)
                t_found++;
            t_previous_space = t_space;
            continue;
        }
        if (EndsWith(r_text, p_terminator))
            t_found++;
    }
}

// The NFC units of a terminator.
bool TerminatorText(ZVStringRef p_terminator, std::vector<unichar_t> &r_text)
{
    uint32_t t_length = ZVStringGetLength(p_terminator);
    std::vector<unichar_t> t_raw(t_length);
    ZVStringGetChars(p_terminator, ZVRange{0, t_length}, t_raw.data());
    unichar_t *t_normal = nullptr;
    uint32_t t_normal_length = 0;
    if (!ZVUnicodeNormaliseNFC(t_raw.data(), t_length, t_normal, t_normal_length))
    {
        r_text = t_raw;
        return true;
    }
    r_text.assign(t_normal, t_normal + t_normal_length);
    ZVMemoryDeallocate(t_normal);
    return true;
}

bool IsEndOfTransmission(ZVStringRef p_text)
{
    return p_text != nullptr && ZVStringGetLength(p_text) == 1 && ZVStringGetCharAtIndex(p_text, 0) == 4;
}

void ReadUntilWith(FileReader &x_reader, ZVStringRef p_terminator, uint32_t p_count, bool p_words,
                   std::vector<byte_t> &r_bytes, std::vector<unichar_t> &r_text, bool &r_use_text)
{
    bool t_binary = x_reader.GetEncoding() == kZVFileTextEncodingBinary;
    r_use_text = !IsByteEncoding(x_reader.GetEncoding());
    if (t_binary || !r_use_text)
    {
        std::vector<byte_t> t_terminator;
        if (p_terminator != nullptr && !p_words)
        {
            uint32_t t_length = ZVStringGetLength(p_terminator);
            t_terminator.resize(t_length);
            ZVStringGetNativeChars(p_terminator, ZVRange{0, t_length}, (char_t *)t_terminator.data());
        }
        if (!t_binary && t_terminator.size() == 1 && t_terminator[0] == '\n')
        {
            // Native text reads lines through the code-point reader, which knows CR LF.
            r_use_text = true;
            std::vector<unichar_t> t_line(1, '\n');
            ReadUntilText(x_reader, t_line, p_count, false, r_text);
            return;
        }
        ReadUntilBytes(x_reader, t_terminator, p_count, p_words, r_bytes);
        return;
    }
    std::vector<unichar_t> t_terminator;
    if (p_terminator != nullptr && !p_words)
        TerminatorText(p_terminator, t_terminator);
    ReadUntilText(x_reader, t_terminator, p_count, p_words, r_text);
}

// The rest of a stream read one byte per character: the bytes go into one block, which becomes the text or
// data without another copy. The block is sized from the stream's length where it knows one, exactly, so
// that the value keeps it as it is (and a large block freed by the value of an earlier read of the file,
// which the allocator keeps for a while, fits the next one); a full block grows only once a small read past
// it finds more. Line endings of native text are made line feeds in the block itself, as that never
// lengthens it.
void ReadBytesToEnd(ZVExecContext &x_context, FileReader &x_reader)
{
    constexpr size_t kBlock = 64 * 1024;
    // Text is read in pieces that stay in the processor's second-level cache with the system's copy they
    // come from, and each piece has its returns made line feeds as soon as it is in: a pass over the whole
    // text after the read would fetch it all from memory again (pieces of a megabyte already had half of
    // it sent on to the shared cache). A piece is no smaller than a mapped file's reads that go to the
    // system directly. A text long enough to be read in parallel is read whole, and looked through for
    // returns in parallel.
    constexpr size_t kTextPiece = 256 * 1024;
    // The longest text, with its terminating zero.
    constexpr size_t kMostBytes = size_t(1) << 31;
    const bool t_text = x_reader.GetEncoding() != kZVFileTextEncodingBinary;
    size_t t_hint = x_reader.GetRemainingHint();
    // One byte is always left over, so that the text's terminating zero needs no new block.
    size_t t_capacity = t_hint != 0 ? t_hint + 1 : kBlock;
    size_t t_size = 0;
    bool t_after_return = false;
    byte_t *t_bytes = nullptr;
    bool t_room = ZVMemoryAllocate(t_capacity, t_bytes);
    while (t_room && !x_reader.AtEnd())
    {
        size_t t_read;
        if (t_capacity - t_size <= 1)
        {
            byte_t t_beyond[4096];
            t_read = x_reader.Read(t_beyond, sizeof(t_beyond));
            if (t_read == 0)
                break;
            size_t t_grown = t_capacity * 2;
            byte_t *t_larger;
            t_room = t_grown <= kMostBytes && ZVMemoryReallocate(t_bytes, t_grown, t_larger);
            if (!t_room)
                break;
            t_bytes = t_larger;
            t_capacity = t_grown;
            memcpy(t_bytes + t_size, t_beyond, t_read);
        }
        else
        {
            size_t t_want = t_capacity - 1 - t_size;
            bool t_whole = t_text && ZVParallelReadIsWorthIt(t_want);
            if (t_text && !t_whole && t_want > kTextPiece)
                t_want = kTextPiece;
            t_read = x_reader.Read(t_bytes + t_size, t_want);
            if (t_whole && !t_after_return && !HoldsReturnInParallel(t_bytes + t_size, t_read))
            {
                t_size += t_read;
                continue;
            }
        }
        if (t_text)
            t_read = ConvertReturns(t_bytes + t_size, t_read, t_after_return);
        t_size += t_read;
    }
    x_reader.Finish();
    if (!t_room)
    {
        // More than memory or a text can hold: the read fails with nothing taken.
        ZVMemoryDeallocate(t_bytes);
        ZVErrorReset();
        x_context.Throw(kZVExecErrorOutOfMemory);
        return;
    }
    if (x_context.GetStatus() == kZVExecStatusError)
    {
        ZVMemoryDeallocate(t_bytes);
        return;
    }
    SetReadStatus(x_context, x_reader.GetStatus());
    if (!t_text)
    {
        // Data keeps its block as it is given: the room left over goes first.
        byte_t *t_exact;
        if (t_size != 0)
        {
            if (ZVMemoryReallocate(t_bytes, t_size, t_exact))
                t_bytes = t_exact;
            else
                ZVErrorReset();
        }
        ZVAutoRelease<ZVDataRef> t_data;
        if (!ZVDataCreateWithBytesAndRelease(t_bytes, uint32_t(t_size), t_data.Out()))
        {
            ZVMemoryDeallocate(t_bytes);
            x_context.SetItToEmpty();
            return;
        }
        x_context.SetIt(t_data.Get());
        return;
    }
    ZVAutoRelease<ZVStringRef> t_string;
    if (!ZVStringCreateWithNativeCharsAndRelease(reinterpret_cast<char_t *>(t_bytes), uint32_t(t_size), t_string.Out()))
    {
        ZVMemoryDeallocate(t_bytes);
        x_context.SetResultNativeString("error normalizing line endings");
        x_context.SetItToEmpty();
        return;
    }
    x_context.SetIt(t_string.Get());
}

void DoReadUntil(ZVExecContext &x_context, FileReader &x_reader, ZVStringRef p_terminator, bool p_file)
{
    std::vector<byte_t> t_bytes;
    std::vector<unichar_t> t_text;
    bool t_use_text = false;
    ZVAutoRelease<ZVStringRef> t_end;
    if (p_terminator == nullptr)
    {
        ZVStringCreateWithCString("end", t_end.Out());
        p_terminator = t_end.Get();
    }
    bool t_to_end = IsEndOfTransmission(p_terminator) && (p_file || x_reader.GetEncoding() == kZVFileTextEncodingBinary);
    // An empty terminator is never found: it too reads to the end.
    if ((t_to_end || ZVStringIsEmpty(p_terminator)) && IsByteEncoding(x_reader.GetEncoding()))
    {
        ReadBytesToEnd(x_context, x_reader);
        return;
    }
    if (t_to_end)
        ReadUntilWith(x_reader, nullptr, 1, false, t_bytes, t_text, t_use_text);
    else
        ReadUntilWith(x_reader, p_terminator, 1, false, t_bytes, t_text, t_use_text);
    x_reader.Finish();
    if (x_context.GetStatus() == kZVExecStatusError)
        return;
    FinishRead(x_context, x_reader.GetStatus(), x_reader.GetEncoding() == kZVFileTextEncodingBinary, t_bytes, t_text,
               t_use_text);
}

void DoReadFor(ZVExecContext &x_context, FileReader &x_reader, uint32_t p_count, uint32_t p_unit)
{
    std::vector<byte_t> t_bytes;
    std::vector<unichar_t> t_text;
    bool t_use_text = false;
    uint32_t t_encoding = x_reader.GetEncoding();
    bool t_binary = t_encoding == kZVFileTextEncodingBinary;
    ZVIOStatus t_failure = kZVIOStatusNormal;

    if (p_unit == kZVFileUnitItem || p_unit == kZVFileUnitLine || p_unit == kZVFileUnitWord)
    {
        ZVAutoRelease<ZVStringRef> t_delimiter;
        ZVStringCreateWithCString(p_unit == kZVFileUnitItem ? "," : "\n", t_delimiter.Out());
        if (p_count != 0)
            ReadUntilWith(x_reader, t_delimiter.Get(), p_count, p_unit == kZVFileUnitWord, t_bytes, t_text,
                          t_use_text);
    }
    else if (IsByteEncoding(t_encoding))
    {
        uint64_t t_size = uint64_t(p_count) * UnitSize(p_unit);
        if (t_size > UINT32_MAX)
            t_failure = kZVIOStatusError;
        else
        {
            t_bytes.resize(size_t(t_size));
            t_bytes.resize(x_reader.Read(t_bytes.data(), t_bytes.size()));
            if (IsBinaryNumberUnit(p_unit))
            {
                t_use_text = true;
                if (!FormatBinaryNumbers(t_bytes, p_unit, t_text))
                    t_failure = kZVIOStatusError;
            }
        }
    }
    else if (p_unit == kZVFileUnitCodepoint)
    {
        for (uint32_t i = 0; i < p_count; i++)
        {
            codepoint_t t_codepoint;
            uint32_t t_size;
            if (!x_reader.NextCodepoint(t_codepoint, t_size))
                break;
            AppendCodepoint(t_text, t_codepoint);
        }
        t_use_text = true;
    }
    else if (p_unit == kZVFileUnitCharacter)
    {
        // A character ends where the next code point would start a new grapheme cluster; that code point
        // begins the next character, or goes back to the stream after the last one asked for.
        t_use_text = true;
        uint32_t t_characters = 0;
        codepoint_t t_previous = 0;
        while (true)
        {
            codepoint_t t_codepoint;
            uint32_t t_size;
            if (!x_reader.NextCodepoint(t_codepoint, t_size, t_characters == p_count))
                break;
            if (t_characters != 0 && !ZVUnicodeIsGraphemeBreak(t_previous, t_codepoint))
            {
                AppendCodepoint(t_text, t_codepoint);
                t_previous = t_codepoint;
                continue;
            }
            if (t_characters == p_count)
            {
                x_reader.Unread(t_codepoint, t_size);
                break;
            }
            AppendCodepoint(t_text, t_codepoint);
            t_previous = t_codepoint;
            t_characters++;
        }
    }
    else
        t_failure = kZVIOStatusError;

    x_reader.Finish();
    if (x_context.GetStatus() == kZVExecStatusError)
        return;
    ZVIOStatus t_status = t_failure != kZVIOStatusNormal ? t_failure : x_reader.GetStatus();
    // A read that got all it asked for is complete even when the stream ended just after it.
    FinishRead(x_context, t_status, t_binary, t_bytes, t_text, t_use_text);
}

// The open entry of the name; "file is not open" in the result when there is none.
ZVOpenFileEntry *OpenEntry(ZVExecContext &x_context, ZVNameRef p_name)
{
    uint32_t t_index;
    if (!FindEntry(p_name, t_index))
    {
        x_context.SetResultNativeString("file is not open");
        return nullptr;
    }
    return &s_open_files[t_index];
}

// The entry of a read: it must exist and be open for reading.
bool EntryForRead(ZVExecContext &x_context, ZVNameRef p_name, ZVOpenFileEntry *&r_entry)
{
    ZVOpenFileEntry *t_found = OpenEntry(x_context, p_name);
    if (t_found == nullptr)
        return false;
    ZVOpenFileEntry &t_entry = *t_found;
    if (t_entry.mode == kZVFileOpenModeAppend || t_entry.mode == kZVFileOpenModeWrite || t_entry.input == nullptr)
    {
        x_context.SetResultNativeString("file is not open for read");
        return false;
    }
    r_entry = &t_entry;
    return true;
}

bool EntryForWrite(ZVExecContext &x_context, ZVNameRef p_name, ZVOpenFileEntry *&r_entry)
{
    ZVOpenFileEntry *t_found = OpenEntry(x_context, p_name);
    if (t_found == nullptr)
        return false;
    ZVOpenFileEntry &t_entry = *t_found;
    if (t_entry.mode == kZVFileOpenModeRead || t_entry.mode == kZVFileOpenModeNeither || t_entry.output == nullptr)
    {
        x_context.SetResultNativeString("file is not open for write");
        return false;
    }
    r_entry = &t_entry;
    return true;
}

enum Start
{
    kStartCurrent,
    kStartFromBeginning,
    kStartFromEnd,
};

bool Position(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, Start p_start, int64_t p_offset)
{
    bool t_ok = true;
    if (p_start == kStartFromBeginning)
        t_ok = p_offset >= 0 ? p_handle->Seek(p_offset, kZVSeekFromStart) : p_handle->Seek(p_offset, kZVSeekFromEnd);
    else if (p_start == kStartFromEnd)
        t_ok = p_handle->Seek(-(p_offset < 0 ? -p_offset : p_offset), kZVSeekFromEnd);
    if (!t_ok)
        x_context.SetResultNativeString("error seeking in file");
    return t_ok;
}

void ReadFromFile(ZVExecContext &x_context, ZVNameRef p_name, Start p_start, int64_t p_offset, bool p_for,
                  uint32_t p_count, uint32_t p_unit, ZVStringRef p_terminator, double p_timeout)
{
    ZVOpenFileEntry *t_entry;
    if (!EntryForRead(x_context, p_name, t_entry))
        return;
    if (!Position(x_context, t_entry->input, p_start, p_offset))
        return;
    FileReader t_reader(x_context, t_entry->input, t_entry->encoding, p_timeout, t_entry->driver,
                        kZVNoProcess);
    if (p_for)
        DoReadFor(x_context, t_reader, p_count, p_unit);
    else
        DoReadUntil(x_context, t_reader, p_terminator, true);
}

void OpenFileOrDriver(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding,
                      bool p_driver)
{
    if (!x_context.CheckDiskAccess())
        return;
    ZVOpenFilesCloseByName(p_name);
    ZVStringRef t_path = ZVNameGetString(p_name);

    uint32_t t_system_mode;
    switch (p_mode)
    {
    case kZVFileOpenModeAppend:
        t_system_mode = kZVSystemOpenAppend;
        break;
    case kZVFileOpenModeRead:
        t_system_mode = kZVSystemOpenRead;
        break;
    case kZVFileOpenModeWrite:
        t_system_mode = kZVSystemOpenWrite;
        break;
    case kZVFileOpenModeUpdate:
        t_system_mode = kZVSystemOpenUpdate;
        break;
    default:
        x_context.SetResultNativeString("can't open that file");
        return;
    }

    uint32_t t_encoding = p_encoding;
    uint32_t t_mark_length = 0;
    if (t_encoding == kZVFileTextEncodingText)
    {
        t_encoding = kZVFileTextEncodingNative;
        if (!p_driver)
        {
            ZVSystemFileHandle *t_probe = ZVSystemOpenFile(t_path, kZVSystemOpenRead, false, false, 0);
            if (t_probe != nullptr)
            {
                t_encoding = ZVSystemReadByteOrderMark(t_probe, t_mark_length);
                ZVSystemClose(t_probe);
            }
        }
    }

    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(t_path, t_system_mode, p_mode == kZVFileOpenModeRead, p_driver, 0);
    if (t_handle == nullptr)
    {
        x_context.SetResultNativeString("can't open that file");
        return;
    }
    // A byte-order mark is not text: reads start after it.
    if (t_mark_length != 0 && (p_mode == kZVFileOpenModeRead || p_mode == kZVFileOpenModeUpdate))
        t_handle->Seek(int64_t(t_mark_length), kZVSeekFromStart);

    ZVOpenFileEntry t_entry{};
    t_entry.name = ZVValueRetain(p_name);
    t_entry.mode = p_mode;
    t_entry.encoding = t_encoding;
    bool t_reading = p_mode == kZVFileOpenModeRead || p_mode == kZVFileOpenModeUpdate;
    bool t_writing = p_mode != kZVFileOpenModeRead;
    t_entry.input = t_reading ? t_handle : nullptr;
    t_entry.output = t_writing ? t_handle : nullptr;
    t_entry.driver = p_driver;
    s_open_files.push_back(t_entry);
    x_context.ClearResult();
}

void CloseFileOrDriver(ZVExecContext &x_context, ZVNameRef p_name)
{
    uint32_t t_index;
    if (!FindEntry(p_name, t_index))
    {
        x_context.SetResultNativeString("file is not open");
        return;
    }
    ZVOpenFilesCloseByName(p_name);
    x_context.ClearResult();
}

void WriteToFile(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit, Start p_start,
                 int64_t p_offset)
{
    ZVOpenFileEntry *t_entry;
    if (!EntryForWrite(x_context, p_name, t_entry))
        return;
    // An append handle always writes at the end, wherever it was positioned.
    if (t_entry->mode != kZVFileOpenModeAppend && !Position(x_context, t_entry->output, p_start, p_offset))
        return;
    bool t_written = false;
    if (!ZVFilesWriteData(x_context, t_entry->output, t_entry->encoding, p_data, p_unit, t_written))
        return;
    if (!t_written)
        x_context.SetResultNativeString("error writing file");
    else
        x_context.ClearResult();
}

void WriteToStream(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, ZVStringRef p_data, uint32_t p_unit)
{
    bool t_written = false;
    if (p_handle == nullptr)
    {
        x_context.SetResultNativeString("error writing file");
        return;
    }
    if (!ZVFilesWriteData(x_context, p_handle, kZVFileTextEncodingNative, p_data, p_unit, t_written))
        return;
    p_handle->Flush();
    if (!t_written)
        x_context.SetResultNativeString("error writing file");
    else
        x_context.ClearResult();
}

bool EntryForSeek(ZVExecContext &x_context, ZVNameRef p_name, ZVSystemFileHandle *&r_handle)
{
    uint32_t t_index;
    if (!FindEntry(p_name, t_index))
    {
        x_context.Throw(kZVExecErrorSeekNotOpen, ZVNameGetString(p_name));
        return false;
    }
    ZVOpenFileEntry &t_entry = s_open_files[t_index];
    r_handle = t_entry.input != nullptr ? t_entry.input : t_entry.output;
    return r_handle != nullptr;
}

void SeekResult(ZVExecContext &x_context, bool p_ok)
{
    if (!p_ok)
        x_context.Throw(kZVExecErrorSeekFailed);
}

// One binary number from an item of the comma list.
bool WriteBinaryNumbers(ZVExecContext &x_context, ZVStringRef p_data, uint32_t p_unit, std::vector<byte_t> &r_bytes)
{
    uint32_t t_length = 0;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_data, t_length);
    if (t_chars == nullptr && t_length != 0)
        return false;
    uint32_t t_start = 0;
    while (t_start <= t_length)
    {
        uint32_t t_end = t_start;
        while (t_end < t_length && t_chars[t_end] != ',')
            t_end++;
        double t_number;
        if (!ZVU_parse_real_chars(t_chars + t_start, t_end - t_start, false, t_number))
        {
            ZVAutoRelease<ZVStringRef> t_item;
            ZVStringCreateWithNativeChars(t_chars + t_start, t_end - t_start, t_item.Out());
            x_context.Throw(kZVExecErrorBinaryNotNumber, t_item.Get());
            return false;
        }
        byte_t t_bytes[8];
        uint32_t t_size = UnitSize(p_unit);
        switch (p_unit)
        {
        case kZVFileUnitInt1:
        case kZVFileUnitUInt1:
            t_bytes[0] = byte_t(int64_t(t_number));
            break;
        case kZVFileUnitInt2:
        case kZVFileUnitUInt2:
        {
            uint16_t t_value = uint16_t(int64_t(t_number));
            memcpy(t_bytes, &t_value, 2);
            break;
        }
        case kZVFileUnitReal4:
        {
            float t_value = float(t_number);
            memcpy(t_bytes, &t_value, 4);
            break;
        }
        case kZVFileUnitReal8:
            memcpy(t_bytes, &t_number, 8);
            break;
        default:
        {
            uint32_t t_value = uint32_t(int64_t(t_number));
            memcpy(t_bytes, &t_value, 4);
            break;
        }
        }
        r_bytes.insert(r_bytes.end(), t_bytes, t_bytes + t_size);
        if (t_end == t_length)
            break;
        t_start = t_end + 1;
    }
    return true;
}

} // namespace

// ---- The table.

uint32_t ZVOpenFilesGetCount()
{
    return uint32_t(s_open_files.size());
}

ZVOpenFileEntry &ZVOpenFilesGet(uint32_t p_index)
{
    return s_open_files[p_index];
}

bool ZVOpenFilesFind(ZVNameRef p_name, uint32_t &r_index)
{
    return FindEntry(p_name, r_index);
}

void ZVOpenFilesCloseByName(ZVNameRef p_name)
{
    uint32_t t_index;
    if (!FindEntry(p_name, t_index))
        return;
    ReleaseEntry(s_open_files[t_index]);
    s_open_files.erase(s_open_files.begin() + t_index);
}

void ZVOpenFilesCloseAll()
{
    for (ZVOpenFileEntry &t_entry : s_open_files)
        ReleaseEntry(t_entry);
    s_open_files.clear();
    s_open_files.shrink_to_fit();
}

uint32_t ZVFileTextEncodingToStringEncoding(uint32_t p_encoding)
{
    switch (p_encoding)
    {
    case kZVFileTextEncodingUTF8:
        return kZVStringEncodingUTF8;
    case kZVFileTextEncodingUTF16:
        return kZVStringEncodingUTF16;
    case kZVFileTextEncodingUTF16LE:
        return kZVStringEncodingUTF16LE;
    case kZVFileTextEncodingUTF16BE:
        return kZVStringEncodingUTF16BE;
    case kZVFileTextEncodingUTF32:
        return kZVStringEncodingUTF32;
    case kZVFileTextEncodingUTF32LE:
        return kZVStringEncodingUTF32LE;
    case kZVFileTextEncodingUTF32BE:
        return kZVStringEncodingUTF32BE;
    default:
        return kZVStringEncodingNative;
    }
}

bool ZVFileTextEncodingFromName(ZVStringRef p_name, uint32_t &r_encoding, uint32_t &r_error)
{
    r_error = 0;
    if (ZVStringIsEqualToCString(p_name, "binary", kZVStringOptionCaseless))
    {
        r_encoding = kZVFileTextEncodingBinary;
        return true;
    }
    // "UTF-16LE", "utf_16le" and "utf16le" are one name. A "0" counts only after another digit: a zero that
    // pads a number ("utf-08") is dropped, one inside it ("cp1250"-like names) is kept.
    char t_key[32];
    uint32_t t_key_length = 0;
    uint32_t t_length = ZVStringGetLength(p_name);
    for (uint32_t i = 0; i < t_length && t_key_length + 1 < sizeof(t_key); i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_name, i);
        if (t_char >= 'A' && t_char <= 'Z')
            t_char = unichar_t(t_char - 'A' + 'a');
        bool t_digit = t_char >= '0' && t_char <= '9';
        if (!(t_char >= 'a' && t_char <= 'z') && !t_digit)
            continue;
        if (t_char == '0' && (t_key_length == 0 || !(t_key[t_key_length - 1] >= '0' && t_key[t_key_length - 1] <= '9')))
            continue;
        t_key[t_key_length++] = char(t_char);
    }
    t_key[t_key_length] = '\0';
    static const struct
    {
        const char *name;
        uint32_t encoding;
    } kNames[] = {{"cp1252", 1}, {"native", 1},  {"utf16", 3},   {"utf16be", 5}, {"utf16le", 4},
                  {"utf32", 6},  {"utf32be", 8}, {"utf32le", 7}, {"utf8", 2}};
    for (const auto &t_row : kNames)
        if (strcmp(t_key, t_row.name) == 0)
        {
            r_encoding = t_row.encoding;
            return true;
        }
    static const char *const kRefused[] = {"ascii", "iso88591", "macroman"};
    for (const char *t_refused : kRefused)
        if (strcmp(t_key, t_refused) == 0)
        {
            r_error = 843;
            return false;
        }
    r_error = 842;
    return false;
}

// ---- Open and close.

void ZVFilesExecOpenFile(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding)
{
    OpenFileOrDriver(x_context, p_name, p_mode, p_encoding, false);
}

void ZVFilesExecOpenDriver(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_mode, uint32_t p_encoding)
{
    OpenFileOrDriver(x_context, p_name, p_mode, p_encoding, true);
}

void ZVFilesExecCloseFile(ZVExecContext &x_context, ZVNameRef p_name)
{
    CloseFileOrDriver(x_context, p_name);
}

void ZVFilesExecCloseDriver(ZVExecContext &x_context, ZVNameRef p_name)
{
    CloseFileOrDriver(x_context, p_name);
}

// ---- Reads.

void ZVFilesExecReadFromFileFor(ZVExecContext &x_context, ZVNameRef p_name, uint32_t p_count, uint32_t p_unit,
                                double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartCurrent, 0, true, p_count, p_unit, nullptr, p_timeout);
}

void ZVFilesExecReadFromFileUntil(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_terminator,
                                  double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartCurrent, 0, false, 0, 0, p_terminator, p_timeout);
}

void ZVFilesExecReadFromFileAtFor(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_at, uint32_t p_count,
                                  uint32_t p_unit, double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartFromBeginning, p_at, true, p_count, p_unit, nullptr, p_timeout);
}

void ZVFilesExecReadFromFileAtUntil(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_at,
                                    ZVStringRef p_terminator, double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartFromBeginning, p_at, false, 0, 0, p_terminator, p_timeout);
}

void ZVFilesExecReadFromFileAtEndFor(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_back, uint32_t p_count,
                                     uint32_t p_unit, double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartFromEnd, p_back, true, p_count, p_unit, nullptr, p_timeout);
}

void ZVFilesExecReadFromFileAtEndUntil(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_back,
                                       ZVStringRef p_terminator, double p_timeout)
{
    ReadFromFile(x_context, p_name, kStartFromEnd, p_back, false, 0, 0, p_terminator, p_timeout);
}

void ZVFilesExecReadFromStdinFor(ZVExecContext &x_context, uint32_t p_count, uint32_t p_unit, double p_timeout)
{
    ZVSystemFileHandle *t_input = ZVSystemGetStdInput();
    if (t_input == nullptr || (!ZVEngineHasNoUserInterface() && ZVSystemIsInteractiveConsole(0)))
    {
        x_context.SetResultNativeString("eof");
        x_context.SetItToEmpty();
        return;
    }
    FileReader t_reader(x_context, t_input, kZVFileTextEncodingNative, p_timeout, true, kZVNoProcess);
    DoReadFor(x_context, t_reader, p_count, p_unit);
}

void ZVFilesExecReadFromStdinUntil(ZVExecContext &x_context, ZVStringRef p_terminator, double p_timeout)
{
    ZVSystemFileHandle *t_input = ZVSystemGetStdInput();
    if (t_input == nullptr || (!ZVEngineHasNoUserInterface() && ZVSystemIsInteractiveConsole(0)))
    {
        x_context.SetResultNativeString("eof");
        x_context.SetItToEmpty();
        return;
    }
    FileReader t_reader(x_context, t_input, kZVFileTextEncodingNative, p_timeout, true, kZVNoProcess);
    DoReadUntil(x_context, t_reader, p_terminator, false);
}

void ZVFilesReadFor(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding, uint32_t p_count,
                    uint32_t p_unit, double p_timeout, bool p_may_wait, uint32_t p_process_index)
{
    FileReader t_reader(x_context, p_handle, p_encoding, p_timeout, p_may_wait, p_process_index);
    DoReadFor(x_context, t_reader, p_count, p_unit);
}

void ZVFilesReadUntil(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding,
                      ZVStringRef p_terminator, double p_timeout, bool p_may_wait, uint32_t p_process_index)
{
    FileReader t_reader(x_context, p_handle, p_encoding, p_timeout, p_may_wait, p_process_index);
    DoReadUntil(x_context, t_reader, p_terminator, false);
}

// ---- Writes.

bool ZVFilesWriteData(ZVExecContext &x_context, ZVSystemFileHandle *p_handle, uint32_t p_encoding,
                      ZVStringRef p_data, uint32_t p_unit, bool &r_written)
{
    r_written = false;
    if (IsBinaryNumberUnit(p_unit))
    {
        std::vector<byte_t> t_bytes;
        if (!WriteBinaryNumbers(x_context, p_data, p_unit, t_bytes))
            return false;
        r_written = ZVSystemWrite(t_bytes.data(), 1, t_bytes.size(), p_handle) == kZVIOStatusNormal;
        return true;
    }
    // Line feeds are this host's native line ending, so text needs no translation on the way out.
    uint32_t t_string_encoding = ZVFileTextEncodingToStringEncoding(p_encoding);
    byte_t *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (t_string_encoding == kZVStringEncodingNative && ZVStringIsNative(p_data) && !ZVStringIsMutable(p_data) &&
        ZVStringGetLength(p_data) != 0)
    {
        // Native text that cannot change is written from where it is, without a copy.
        uint32_t t_length = 0;
        const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_data, t_length);
        r_written = t_chars != nullptr && ZVSystemWrite(t_chars, 1, t_length, p_handle) == kZVIOStatusNormal;
        return true;
    }
    if (t_string_encoding == kZVStringEncodingNative)
    {
        char_t *t_chars = nullptr;
        if (!ZVStringConvertToNative(p_data, t_chars, t_count))
            return true;
        t_bytes = (byte_t *)t_chars;
    }
    else if (!ZVStringConvertToBytes(p_data, ZVStringEncoding(t_string_encoding), false, t_bytes, t_count))
        return true;
    r_written = ZVSystemWrite(t_bytes, 1, t_count, p_handle) == kZVIOStatusNormal;
    ZVMemoryDeallocate(t_bytes);
    return true;
}

void ZVFilesExecWriteToFile(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit)
{
    WriteToFile(x_context, p_name, p_data, p_unit, kStartCurrent, 0);
}

void ZVFilesExecWriteToFileAt(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit,
                              int64_t p_at)
{
    WriteToFile(x_context, p_name, p_data, p_unit, kStartFromBeginning, p_at);
}

void ZVFilesExecWriteToFileAtEnd(ZVExecContext &x_context, ZVNameRef p_name, ZVStringRef p_data, uint32_t p_unit)
{
    WriteToFile(x_context, p_name, p_data, p_unit, kStartFromEnd, 0);
}

void ZVFilesExecWriteToStdout(ZVExecContext &x_context, ZVStringRef p_data, uint32_t p_unit)
{
    WriteToStream(x_context, ZVSystemGetStdOutput(), p_data, p_unit);
}

void ZVFilesExecWriteToStderr(ZVExecContext &x_context, ZVStringRef p_data, uint32_t p_unit)
{
    WriteToStream(x_context, ZVSystemGetStdError(), p_data, p_unit);
}

// ---- Seeks.

void ZVFilesExecSeekToEnd(ZVExecContext &x_context, ZVNameRef p_name)
{
    ZVSystemFileHandle *t_handle;
    if (EntryForSeek(x_context, p_name, t_handle))
        SeekResult(x_context, t_handle->Seek(0, kZVSeekFromEnd));
}

void ZVFilesExecSeekTo(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_position)
{
    ZVSystemFileHandle *t_handle;
    if (EntryForSeek(x_context, p_name, t_handle))
        SeekResult(x_context, p_position >= 0 ? t_handle->Seek(p_position, kZVSeekFromStart)
                                              : t_handle->Seek(p_position, kZVSeekFromEnd));
}

void ZVFilesExecSeekRelative(ZVExecContext &x_context, ZVNameRef p_name, int64_t p_offset)
{
    ZVSystemFileHandle *t_handle;
    if (EntryForSeek(x_context, p_name, t_handle))
        SeekResult(x_context, t_handle->Seek(p_offset, kZVSeekFromCurrent));
}
