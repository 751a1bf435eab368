// Binary stack files as a whole: headers, the reader and the writer of a file body.
#include "engine/stacks/stack_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/objects/object_record.h"
#include "engine/objects/recent_card_list.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/script/variable.h"
#include "engine/stacks/dispatcher.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/typed_value.h"
#include "engine/stacks/logical_font_table.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_run.h"
#include "foundation/memory.h"
#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "platform/queued_transfers.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

const char kZVStackFileErrorCorrupted[] = "stack is corrupted, check for ~ backup file";
const char kZVStackFileErrorNewer[] = "stack was produced by a newer version";
const char kZVStackFileErrorTransfer[] = "stack was corrupted by a non-binary file transfer";
const char kZVStackFileErrorCreate[] = "couldn't create stack";
const char kZVStackFileErrorWrite[] = "Error writing stack (disk full?)";
const char kZVStackFileErrorKeptRecords[] =
    "can't save stack: it holds objects this version keeps as read, which need their own format and password";

bool ZVStackFileOpaqueTailTaken = false;
bool ZVStackFileOpaqueTailWritten = false;

// The header of files older than 2700: a shell script line that keeps text tools away, then zeros.
static const char kZVStackFileLegacyText[] = "#!/bin/sh\n# ZoraVelt 2.4 stack\n# The following is not ASCII text,\n"
                                             "# so now would be a good time to q out of more\f\nexec zv $0 \"$@\"\n";
static_assert(sizeof(kZVStackFileLegacyText) - 1 == 130, "the legacy header text is 130 characters");

static char s_legacy_header[kZVStackFileLegacyHeaderSize];

bool ZVStackFileIsChildTag(uint8_t p_tag)
{
    switch (p_tag)
    {
    case kZVStackFileTagCard:
    case kZVStackFileTagGroup:
    case kZVStackFileTagButton:
    case kZVStackFileTagField:
    case kZVStackFileTagPlayer:
    case kZVStackFileTagWidget:
        return true;
    default:
        return p_tag >= kZVStackFileTagImage && p_tag <= kZVStackFileTagVideoClip;
    }
}

bool ZVStackFileIsStackTag(uint8_t p_tag)
{
    return p_tag == kZVStackFileTagStack || p_tag == kZVStackFileTagPasswordStack;
}

bool ZVStackFileIsControlTag(uint8_t p_tag)
{
    switch (p_tag)
    {
    case kZVStackFileTagGroup:
    case kZVStackFileTagButton:
    case kZVStackFileTagField:
    case kZVStackFileTagImage:
    case kZVStackFileTagScrollbar:
    case kZVStackFileTagMagnifier:
    case kZVStackFileTagColorPalette:
    case kZVStackFileTagGraphic:
    case kZVStackFileTagEPS:
    case kZVStackFileTagPlayer:
    case kZVStackFileTagWidget:
        return true;
    default:
        return false;
    }
}

// ---- Headers.

bool ZVStackFileParseVersion(const char p_header[8], uint32_t &r_version)
{
    if (memcmp(p_header, "SOVR", 4) != 0)
        return false;
    uint32_t t_version = 0;
    for (uint32_t i = 4; i < 8; i++)
    {
        char t_char = p_header[i];
        uint32_t t_value;
        if (t_char >= '0' && t_char <= '9')
            t_value = uint32_t(t_char - '0');
        else if (t_char >= 'A' && t_char <= 'Z')
            t_value = uint32_t(t_char - 'A') + 10;
        else if (t_char >= 'a' && t_char <= 'z')
            t_value = uint32_t(t_char - 'a') + 36;
        else
            return false;
        t_version = t_version * 10 + t_value;
    }
    r_version = t_version;
    return true;
}

static void s_set_result(const char *p_text)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result == nullptr)
        return;
    ZVStringRef t_string;
    if (!ZVStringCreateWithCString(p_text, t_string))
        return;
    t_result->SetValue(t_string);
    ZVValueRelease(t_string);
}

ZVIOStatus ZVStackFileReadHeader(ZVStreamRef p_stream, uint32_t &r_version)
{
    char t_header[kZVStackFileLegacyHeaderSize + 1];
    if (!ZVStreamRead(p_stream, t_header, 8))
        return kZVIOStatusError;
    if (ZVStackFileParseVersion(t_header, r_version))
        return kZVIOStatusNormal;
    if (!ZVStreamRead(p_stream, t_header + 8, kZVStackFileLegacyHeaderSize - 8))
        return kZVIOStatusError;
    t_header[kZVStackFileLegacyHeaderSize] = 0;
    const char *t_match = strstr(t_header, "# ZoraVelt ");
    // The version digits must lie inside the header, and a line feed must come before the match: a match
    // at the very start has none, and is no header.
    if (t_match == nullptr || t_match - t_header < 1 ||
        size_t(t_match - t_header) + 14 > kZVStackFileLegacyHeaderSize)
        return kZVIOStatusError;
    size_t k = size_t(t_match - t_header);
    if (t_header[k - 1] != '\n')
        return kZVIOStatusError;
    if (k >= 2 && t_header[k - 2] == '\r')
    {
        s_set_result(kZVStackFileErrorTransfer);
        return kZVIOStatusError;
    }
    char t_major = t_header[k + 11];
    char t_minor = t_header[k + 13];
    if (t_major < '0' || t_major > '9' || t_minor < '0' || t_minor > '9')
        return kZVIOStatusError;
    r_version = uint32_t(10 * (t_major - '0') + (t_minor - '0')) * 100;
    return kZVIOStatusNormal;
}

void ZVStackFileHeaderForVersion(uint32_t p_version, const char *&r_bytes, uint32_t &r_count)
{
    r_count = 8;
    if (p_version >= 8100)
        r_bytes = "SOVR8100";
    else if (p_version >= 8000)
        r_bytes = "SOVR8000";
    else if (p_version >= 7000)
        r_bytes = "SOVR7000";
    else if (p_version >= 5500)
        r_bytes = "SOVR5500";
    else if (p_version >= 2700)
        r_bytes = "SOVR2700";
    else
    {
        if (s_legacy_header[0] == 0)
            memcpy(s_legacy_header, kZVStackFileLegacyText, sizeof(kZVStackFileLegacyText) - 1);
        r_bytes = s_legacy_header;
        r_count = kZVStackFileLegacyHeaderSize;
    }
}

// ---- Reading.

static bool s_message(ZVStringRef &r_message, const char *p_text)
{
    return ZVStringCreateWithCString(p_text, r_message);
}

ZVIOStatus ZVStackFileLoadBinaryStack(ZVStringRef p_path, ZVStringRef, ZVStreamRef p_stream, ZVObject *p_parent,
                                      ZVStack *&r_stack, ZVStringRef &r_message)
{
    r_stack = nullptr;
    r_message = nullptr;
    uint32_t t_version;
    if (ZVStackFileReadHeader(p_stream, t_version) != kZVIOStatusNormal)
    {
        // Damage by a text-mode transfer is a binary stack all the same: no other reader may take it, and
        // its message stays the result.
        ZVVariable *t_result = ZVExecGetResultVariable();
        ZVValueRef t_text = t_result != nullptr ? t_result->GetValueRef() : nullptr;
        if (t_text != nullptr && ZVValueGetTypeCode(t_text) == kZVValueTypeCodeString &&
            ZVStringIsEqualTo(static_cast<ZVStringRef>(t_text), ZVSTR(kZVStackFileErrorTransfer),
                              kZVStringOptionExact))
        {
            s_message(r_message, kZVStackFileErrorTransfer);
            return kZVIOStatusError;
        }
        return kZVIOStatusNormal;
    }
    if (t_version > kZVStackFileNewestVersion)
    {
        s_message(r_message, kZVStackFileErrorNewer);
        return kZVIOStatusError;
    }

    uint8_t t_charset, t_reserved;
    if (ZVIOReadUInt8(p_stream, t_charset) != kZVIOStatusNormal ||
        ZVIOReadUInt8(p_stream, t_reserved) != kZVIOStatusNormal ||
        ZVIOSkipCString(p_stream, 2) != kZVIOStatusNormal)
    {
        s_message(r_message, kZVStackFileErrorCorrupted);
        return kZVIOStatusError;
    }

    ZVStack *t_stack;
    if (!ZVStackSecurityCreateStack(t_stack))
    {
        s_message(r_message, kZVStackFileErrorCreate);
        return kZVIOStatusError;
    }
    ZVObject *t_owner = p_parent != nullptr ? p_parent : ZVDispatcherGetHomeStack();
    if (t_owner == nullptr)
        t_owner = g_dispatcher;
    if (t_owner != nullptr)
        t_stack->SetOwner(t_owner);
    if (p_path != nullptr)
        t_stack->SetFileName(p_path);

    // A file in the Mac character set is translated while it is read; the reader's state is the file's only.
    bool t_charset_before = ZVStackFileCharsetFlag;
    ZVStackFileCharsetFlag = t_charset != 0;
    ZVStackFileOpaqueTailTaken = false;
    ZVDataRef t_key_before = ZVStackSecurityGetKey();
    if (t_key_before != nullptr)
        ZVValueRetain(t_key_before);
    ZVStackSecuritySetKey(nullptr);

    ZVIOBeginNameReuse();
    uint8_t t_tag;
    ZVIOStatus t_status = ZVIOReadUInt8(p_stream, t_tag);
    if (t_status == kZVIOStatusNormal && !ZVStackFileIsStackTag(t_tag))
        t_status = kZVIOStatusError;
    if (t_status == kZVIOStatusNormal)
        t_status = t_stack->LoadRecord(p_stream, t_version, t_tag);
    if (t_status == kZVIOStatusNormal)
    {
        t_stack->MarkSharedGroups();
        t_status = t_stack->LoadSubstacks(p_stream, t_version);
    }
    if (t_status == kZVIOStatusNormal && !ZVStackFileOpaqueTailTaken)
    {
        uint8_t t_end;
        t_status = ZVIOReadUInt8(p_stream, t_end);
        if (t_status == kZVIOStatusNormal && t_end != kZVStackFileTagEnd)
            t_status = kZVIOStatusError;
    }

    ZVIOEndNameReuse();
    ZVStackFileCharsetFlag = t_charset_before;
    ZVStackFileOpaqueTailTaken = false;
    ZVStackSecuritySetKey(t_key_before);
    if (t_key_before != nullptr)
        ZVValueRelease(t_key_before);
    ZVLogicalFontTableClear();

    if (t_status != kZVIOStatusNormal)
    {
        delete t_stack;
        s_message(r_message, kZVStackFileErrorCorrupted);
        return kZVIOStatusError;
    }
    r_stack = t_stack;
    return kZVIOStatusNormal;
}

// ---- Writing.

void ZVStackFileSetWriterMessage(const char *p_message)
{
    s_set_result(p_message);
}

namespace
{
// The version of the kept bytes of the stack or any of its substacks; 0 when none keeps any.
uint32_t s_opaque_tail_version(ZVStack *p_stack)
{
    if (p_stack->HasKeptRecords())
        return p_stack->GetKeptRecordsVersion();
    ZVStack *t_substack = p_stack->GetSubstacks();
    if (t_substack == nullptr)
        return 0;
    do
    {
        if (t_substack->HasKeptRecords())
            return t_substack->GetKeptRecordsVersion();
        t_substack = static_cast<ZVStack *>(t_substack->Next());
    } while (t_substack != p_stack->GetSubstacks());
    return 0;
}
} // namespace

ZVIOStatus ZVStackFileWriteBinaryStack(ZVStreamRef p_stream, ZVStack *p_stack, uint32_t p_version,
                                       ZVStringRef &r_message)
{
    r_message = nullptr;
    // Kept bytes can only go back at the version they were read at.
    uint32_t t_kept = s_opaque_tail_version(p_stack);
    // Anything past the newest format (-1 among them) asks for the newest.
    uint32_t t_version = t_kept != 0 ? t_kept : p_version > kZVStackFileNewestVersion ? kZVStackFileNewestVersion
                                                                                      : p_version;

    const char *t_header;
    uint32_t t_header_size;
    ZVStackFileHeaderForVersion(t_version, t_header, t_header_size);
    ZVStackFileOpaqueTailWritten = false;
    ZVObjectSetSavingOrigin(0, 0);
    s_set_result("");

    ZVIOStatus t_status = ZVIOWriteBytes(p_stream, t_header, 1, t_header_size);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOWriteUInt8(p_stream, 0);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOWriteUInt8(p_stream, 2);
    if (t_status == kZVIOStatusNormal)
        t_status = ZVIOWriteUInt16(p_stream, 0);
    if (t_status == kZVIOStatusNormal)
    {
        ZVDataRef t_key_before = ZVStackSecurityGetKey();
        if (t_key_before != nullptr)
            ZVValueRetain(t_key_before);
        ZVStackSecuritySetKey(nullptr);
        t_status = p_stack->Save(p_stream, 0, false, t_version);
        ZVStackSecuritySetKey(t_key_before);
        if (t_key_before != nullptr)
            ZVValueRelease(t_key_before);
    }
    // The kept bytes end with the file's end byte.
    if (t_status == kZVIOStatusNormal && !ZVStackFileOpaqueTailWritten)
        t_status = ZVIOWriteUInt8(p_stream, kZVStackFileTagEnd);
    ZVStackFileOpaqueTailWritten = false;
    ZVLogicalFontTableClear();
    if (t_status == kZVIOStatusNormal)
        return kZVIOStatusNormal;

    ZVVariable *t_result = ZVExecGetResultVariable();
    ZVValueRef t_text = t_result != nullptr ? t_result->GetValueRef() : nullptr;
    if (t_text != nullptr && ZVValueGetTypeCode(t_text) == kZVValueTypeCodeString &&
        !ZVStringIsEmpty(static_cast<ZVStringRef>(t_text)))
        r_message = static_cast<ZVStringRef>(ZVValueRetain(t_text));
    else
        s_message(r_message, kZVStackFileErrorWrite);
    return kZVIOStatusError;
}

uint32_t ZVStackFileSelectSaveVersion(ZVStack *p_stack, uint32_t p_requested)
{
    uint32_t t_version = (p_requested == UINT32_MAX || int32_t(p_requested) < 0) ? kZVStackFileNewestVersion
                                                                                  : p_requested;
    if (t_version > kZVStackFileVersion7000 && ZVObjectGetTreeMinimumFileVersion(p_stack) <= kZVStackFileVersion7000)
        t_version = kZVStackFileVersion7000;
    t_version = ZVObjectGetTreeFileVersionHolding(p_stack, t_version);
    uint32_t t_kept = s_opaque_tail_version(p_stack);
    return t_kept != 0 ? t_kept : t_version;
}

// ---- Streams over system file handles.

namespace
{
struct ZVHandleStream
{
    ZVSystemFileHandle *handle;

    static ZVSystemFileHandle *Handle(ZVStreamRef p_stream)
    {
        return static_cast<ZVHandleStream *>(ZVStreamGetExtraBytesPtr(p_stream))->handle;
    }
    static bool Available(ZVStreamRef p_stream, size_t &r_count)
    {
        ZVSystemFileHandle *t_handle = Handle(p_stream);
        uint64_t t_size = t_handle->GetFileSize();
        uint64_t t_position = t_handle->Tell();
        r_count = t_position < t_size ? size_t(t_size - t_position) : 0;
        return true;
    }
    static bool Read(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
    {
        return ZVSystemRead(r_buffer, p_count, Handle(p_stream)) == kZVIOStatusNormal;
    }
    static bool Write(ZVStreamRef p_stream, const void *p_buffer, size_t p_count)
    {
        return ZVSystemWrite(p_buffer, 1, p_count, Handle(p_stream)) == kZVIOStatusNormal;
    }
    static bool Skip(ZVStreamRef p_stream, size_t p_count)
    {
        return ZVSystemSeekCurrent(Handle(p_stream), int64_t(p_count)) == kZVIOStatusNormal;
    }
    static bool Tell(ZVStreamRef p_stream, uint64_t &r_position)
    {
        r_position = Handle(p_stream)->Tell();
        return true;
    }
    static bool Seek(ZVStreamRef p_stream, uint64_t p_position)
    {
        return ZVSystemSeekSet(Handle(p_stream), int64_t(p_position)) == kZVIOStatusNormal;
    }
};

const ZVStreamCallbacks kZVHandleStreamCallbacks = {
    nullptr, nullptr, ZVHandleStream::Available, ZVHandleStream::Read, nullptr, ZVHandleStream::Write,
    ZVHandleStream::Skip, nullptr, nullptr, ZVHandleStream::Tell, ZVHandleStream::Seek,
};
} // namespace

bool ZVStackFileCreateStreamForHandle(ZVSystemFileHandle *p_handle, ZVStreamRef &r_stream)
{
    if (!ZVStreamCreate(&kZVHandleStreamCallbacks, sizeof(ZVHandleStream), r_stream))
        return false;
    static_cast<ZVHandleStream *>(ZVStreamGetExtraBytesPtr(r_stream))->handle = p_handle;
    return true;
}

// The file read through one buffer that the record readers' many small reads take from where it lies (the
// stream's read window), refilled when they reach its end; a read larger than the buffer goes straight to
// its destination. Reading the whole file into a block of its size first cost a fresh page for every 4 KB
// of it, made present, filled and given back at each load, which took longer than the reading; a buffer of
// a fixed size stays in the cache. Positions count from where the handle stood, and the stream ends where
// the file ended when the load began.
// A file longer than a buffer is read ahead by the host's transfer thread (platform/queued_transfers.h)
// into a ring of buffers while the records are read from the one before: the kernel's copy of the file,
// an eighth of a load, then overlaps the reading of the records. The buffers hold the file's pieces in
// turn from where the run began; a move out of the piece being read (a step back across its start, or a
// skip past its end) ends the run, and the next refill begins another from there.
// The buffers of the usual size are kept for the next load: made and freed at each, blocks that large made
// the C library merge its free blocks when they were asked for and give the top of the heap back to the
// system when they were freed, so that the objects of the next load faulted in fresh pages again. A load
// that starts while another holds them (none does today) gets buffers of its own.
// The buffers start on a page, as the writer's do (see there): the kernel's copy into them runs several
// times slower on some processors when they lie a few bytes past a page start.
namespace
{
constexpr uint32_t kZVStackFileReadBufferBytes = 64 * 1024;
constexpr uint32_t kZVStackFileReadBufferCount = 8;
static_assert(kZVStackFileReadBufferCount <= kZVQueuedTransfersMaximum);
constexpr uintptr_t kZVStackFilePageBytes = 4096;

// A block of p_capacity bytes and a page less, and the page-aligned start within it.
bool AllocatePageAligned(size_t p_capacity, void *&r_block, uint8_t *&r_start)
{
    if (!ZVMemoryAllocate(p_capacity + kZVStackFilePageBytes - 1, r_block))
        return false;
    uintptr_t t_start = reinterpret_cast<uintptr_t>(r_block);
    r_start = reinterpret_cast<uint8_t *>((t_start + kZVStackFilePageBytes - 1) & ~(kZVStackFilePageBytes - 1));
    return true;
}

// A set of buffers of one size that starts on pages, made one by one as they are needed, for the reader's
// ring and the writer's rotation. The set of the usual size is kept from one load or save to the next (see
// the reasons beside each); a load or save that starts while another holds it gets a set of its own, which
// goes at its end.
template <uint32_t Count> struct ZVKeptPageBuffers
{
    void *blocks[Count];
    uint8_t *bytes[Count];
    bool taken;
};

template <uint32_t Count> struct ZVPageBuffers
{
    void *blocks[Count];
    uint8_t *bytes[Count];
    size_t capacity;
    // Where the set goes back at the end; null for a set of its own.
    ZVKeptPageBuffers<Count> *kept;

    // Takes the kept set when one is given and free, and makes the first buffer if it has none.
    bool Take(ZVKeptPageBuffers<Count> *p_kept, size_t p_capacity)
    {
        *this = ZVPageBuffers{};
        capacity = p_capacity;
        if (p_kept != nullptr && !p_kept->taken)
        {
            std::copy(std::begin(p_kept->blocks), std::end(p_kept->blocks), blocks);
            std::copy(std::begin(p_kept->bytes), std::end(p_kept->bytes), bytes);
            p_kept->taken = true;
            kept = p_kept;
        }
        return MakeUpTo(1);
    }
    // Makes those of the first p_count that are not made yet.
    bool MakeUpTo(uint32_t p_count)
    {
        for (uint32_t i = 0; i < p_count; i++)
            if (blocks[i] == nullptr && !AllocatePageAligned(capacity, blocks[i], bytes[i]))
                return false;
        return true;
    }
    void Give()
    {
        if (kept != nullptr)
        {
            std::copy(std::begin(blocks), std::end(blocks), kept->blocks);
            std::copy(std::begin(bytes), std::end(bytes), kept->bytes);
            kept->taken = false;
            kept = nullptr;
            return;
        }
        for (void *&t_block : blocks)
            if (t_block != nullptr)
                ZVMemoryDeallocate(std::exchange(t_block, nullptr));
    }
};

using ZVReadBuffers = ZVPageBuffers<kZVStackFileReadBufferCount>;
ZVKeptPageBuffers<kZVStackFileReadBufferCount> s_kept_read_buffers = {};

struct ZVHandleInputState
{
    ZVSystemFileHandle *handle;
    uint64_t origin;   // the handle's position at the stream's 0
    uint64_t length;   // the stream's bytes
    ZVReadBuffers *buffers;
    uint8_t *buffer;   // the one the window lies in
    uint32_t capacity; // a buffer's size
    uint32_t filled;   // bytes of the buffer holding the stream's bytes from buffer_start
    uint64_t buffer_start;
    uint64_t handle_at; // where the handle stands, relative to the origin
    uint64_t mark;
    // Reads ahead: whether a run may be begun (a file's descriptor, the ring made, the thread had), whether
    // one is going, where its pieces start, how many were handed over and which one the window lies in.
    bool may_read_ahead;
    bool reading_ahead;
    uint64_t ahead_start;
    uint64_t pieces_put;
    uint64_t piece;
};

ZVHandleInputState &HandleInputState(ZVStreamRef p_stream)
{
    return *static_cast<ZVHandleInputState *>(ZVStreamGetExtraBytesPtr(p_stream));
}

uint64_t HandleInputPosition(ZVStreamRef p_stream, const ZVHandleInputState &p_state)
{
    return p_state.buffer_start + uint64_t(ZVStreamGetReadWindow(p_stream) - p_state.buffer);
}

// Reads count bytes at a position of the stream into the destination, seeking the handle only when it is
// not already there.
bool HandleInputReadAt(ZVHandleInputState &x_state, uint64_t p_position, void *r_bytes, size_t p_count)
{
    if (p_count == 0)
        return true;
    if (x_state.handle_at != p_position)
    {
        if (ZVSystemSeekSet(x_state.handle, int64_t(x_state.origin + p_position)) != kZVIOStatusNormal)
            return false;
        x_state.handle_at = p_position;
    }
    if (ZVSystemRead(r_bytes, p_count, x_state.handle) != kZVIOStatusNormal)
    {
        // Where a failed read leaves the handle is not known.
        x_state.handle_at = UINT64_MAX;
        return false;
    }
    x_state.handle_at += p_count;
    return true;
}

// The bytes of piece p_piece of the run: from its start to the end of the buffer or of the stream.
uint32_t HandleInputPieceLength(const ZVHandleInputState &p_state, uint64_t p_piece)
{
    uint64_t t_start = p_state.ahead_start + p_piece * p_state.capacity;
    return uint32_t(std::min<uint64_t>(p_state.capacity, p_state.length - t_start));
}

// Hands the thread the run's next pieces, as many as the stream has and fit the ring beside the pieces
// from p_first on, each into the buffer in turn.
bool HandleInputPutPieces(ZVHandleInputState &x_state, uint64_t p_first)
{
    ZVQueuedRead t_reads[kZVStackFileReadBufferCount];
    uint32_t t_count = 0;
    while (x_state.pieces_put + t_count - p_first < kZVStackFileReadBufferCount &&
           x_state.ahead_start + (x_state.pieces_put + t_count) * x_state.capacity < x_state.length)
    {
        uint64_t t_piece = x_state.pieces_put + t_count;
        t_reads[t_count++] = ZVQueuedRead{x_state.buffers->bytes[t_piece % kZVStackFileReadBufferCount],
                                          HandleInputPieceLength(x_state, t_piece)};
    }
    if (t_count != 0 && !ZVQueuedTransfersPutReads(t_reads, t_count))
        return false;
    x_state.pieces_put += t_count;
    return true;
}

// Ends the run: the handle stands after the last piece read, or nobody knows where when one failed (a
// piece not read yet is read again by whatever needs it).
void HandleInputEndReadingAhead(ZVHandleInputState &x_state)
{
    if (!x_state.reading_ahead)
        return;
    x_state.reading_ahead = false;
    uint64_t t_end = std::min(x_state.length, x_state.ahead_start + x_state.pieces_put * x_state.capacity);
    x_state.handle_at = ZVQueuedTransfersEnd() ? t_end : UINT64_MAX;
}

// Moves the window to the start of the run's next piece once the thread has read it. The buffers of the
// pieces left (the window no longer lies in them) go back to the thread half a ring at a time, for the
// pieces after those in flight: a sleeping thread woken for each piece cost the reader a call into the
// kernel that took a third of what the reading ahead saved it.
bool HandleInputNextPiece(ZVStreamRef p_stream, ZVHandleInputState &x_state)
{
    uint64_t t_next = x_state.piece + 1;
    if (ZVEngineIsAborting())
        return false;
    if (x_state.pieces_put - t_next <= kZVStackFileReadBufferCount / 2 && !HandleInputPutPieces(x_state, t_next))
        return false;
    if (!ZVQueuedTransfersWait(uint32_t(x_state.pieces_put - t_next - 1)))
        return false;
    x_state.piece = t_next;
    x_state.buffer = x_state.buffers->bytes[t_next % kZVStackFileReadBufferCount];
    x_state.buffer_start = x_state.ahead_start + t_next * x_state.capacity;
    x_state.filled = HandleInputPieceLength(x_state, t_next);
    ZVStreamSetReadWindow(p_stream, x_state.buffer, x_state.buffer + x_state.filled);
    return true;
}

// Begins a run of reads ahead from a position, when more than a buffer is left there, and moves the
// window to its first piece. False when no run could be had (the caller reads on its own) and when the
// first piece could not be read (r_failed).
bool HandleInputBeginReadingAhead(ZVStreamRef p_stream, ZVHandleInputState &x_state, uint64_t p_position,
                                  bool &r_failed)
{
    r_failed = false;
    if (!x_state.may_read_ahead || x_state.length - p_position <= x_state.capacity)
        return false;
    if (x_state.handle_at != p_position)
    {
        if (ZVSystemSeekSet(x_state.handle, int64_t(x_state.origin + p_position)) != kZVIOStatusNormal)
            return false;
        x_state.handle_at = p_position;
    }
    if (!ZVQueuedTransfersBegin(x_state.handle))
    {
        // Another run holds the thread: this load reads on its own.
        x_state.may_read_ahead = false;
        return false;
    }
    x_state.reading_ahead = true;
    x_state.ahead_start = p_position;
    x_state.pieces_put = 0;
    x_state.piece = UINT64_MAX;
    if (HandleInputNextPiece(p_stream, x_state))
        return true;
    HandleInputEndReadingAhead(x_state);
    r_failed = true;
    return false;
}

// Moves to a position no further than the end: within the buffer the window moves; beyond it the buffer
// is emptied (and a run of reads ahead ended), to be refilled from there by the next read.
bool HandleInputMoveTo(ZVStreamRef p_stream, ZVHandleInputState &x_state, uint64_t p_position)
{
    if (p_position > x_state.length)
        return false;
    if (p_position < x_state.buffer_start || p_position - x_state.buffer_start > x_state.filled)
    {
        HandleInputEndReadingAhead(x_state);
        x_state.buffer_start = p_position;
        x_state.filled = 0;
    }
    const uint8_t *t_window = x_state.buffer + (p_position - x_state.buffer_start);
    ZVStreamSetReadWindow(p_stream, t_window, x_state.buffer + x_state.filled);
    return true;
}

bool HandleInputAvailable(ZVStreamRef p_stream, size_t &r_count)
{
    ZVHandleInputState &t_state = HandleInputState(p_stream);
    r_count = size_t(t_state.length - HandleInputPosition(p_stream, t_state));
    return true;
}

bool HandleInputIsFinished(ZVStreamRef p_stream, bool &r_finished)
{
    size_t t_left;
    HandleInputAvailable(p_stream, t_left);
    r_finished = t_left == 0;
    return true;
}

// Copies the rest of a read from the run's next pieces, leaving the window after it.
bool HandleInputReadAhead(ZVStreamRef p_stream, ZVHandleInputState &x_state, uint8_t *r_out, size_t p_count)
{
    while (p_count != 0)
    {
        if (!HandleInputNextPiece(p_stream, x_state))
            return false;
        size_t t_taken = std::min<size_t>(p_count, x_state.filled);
        memcpy(r_out, x_state.buffer, t_taken);
        r_out += t_taken;
        p_count -= t_taken;
        ZVStreamSetReadWindow(p_stream, x_state.buffer + t_taken, x_state.buffer + x_state.filled);
    }
    return true;
}

// The window holds fewer than count bytes (else ZVStreamRead took them): what it holds is copied, and the
// rest taken from the pieces read ahead; or else read past the buffer when it would fill it, or into the
// refilled buffer.
bool HandleInputRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    ZVHandleInputState &t_state = HandleInputState(p_stream);
    uint64_t t_position = HandleInputPosition(p_stream, t_state);
    if (p_count > t_state.length - t_position)
        return false;
    const uint8_t *t_window = ZVStreamGetReadWindow(p_stream);
    size_t t_held = size_t(t_state.buffer + t_state.filled - t_window);
    if (t_held != 0)
        memcpy(r_buffer, t_window, t_held);
    uint8_t *t_out = static_cast<uint8_t *>(r_buffer) + t_held;
    size_t t_rest = p_count - t_held;
    t_position += t_held;
    if (t_state.reading_ahead)
        return HandleInputReadAhead(p_stream, t_state, t_out, t_rest);
    t_state.buffer_start = t_position;
    t_state.filled = 0;
    ZVStreamSetReadWindow(p_stream, t_state.buffer, t_state.buffer);
    if (t_rest >= t_state.capacity)
    {
        if (!HandleInputReadAt(t_state, t_position, t_out, t_rest))
            return false;
        t_state.buffer_start = t_position + t_rest;
        return true;
    }
    bool t_failed;
    if (HandleInputBeginReadingAhead(p_stream, t_state, t_position, t_failed))
    {
        memcpy(t_out, t_state.buffer, t_rest);
        ZVStreamSetReadWindow(p_stream, t_state.buffer + t_rest, t_state.buffer + t_state.filled);
        return true;
    }
    if (t_failed)
        return false;
    uint32_t t_fill = uint32_t(std::min<uint64_t>(t_state.capacity, t_state.length - t_position));
    if (!HandleInputReadAt(t_state, t_position, t_state.buffer, t_fill))
        return false;
    t_state.filled = t_fill;
    memcpy(t_out, t_state.buffer, t_rest);
    ZVStreamSetReadWindow(p_stream, t_state.buffer + t_rest, t_state.buffer + t_fill);
    return true;
}

bool HandleInputSkip(ZVStreamRef p_stream, size_t p_count)
{
    ZVHandleInputState &t_state = HandleInputState(p_stream);
    uint64_t t_position = HandleInputPosition(p_stream, t_state);
    return p_count <= t_state.length - t_position && HandleInputMoveTo(p_stream, t_state, t_position + p_count);
}

bool HandleInputMark(ZVStreamRef p_stream)
{
    ZVHandleInputState &t_state = HandleInputState(p_stream);
    t_state.mark = HandleInputPosition(p_stream, t_state);
    return true;
}

bool HandleInputReset(ZVStreamRef p_stream)
{
    ZVHandleInputState &t_state = HandleInputState(p_stream);
    return HandleInputMoveTo(p_stream, t_state, t_state.mark);
}

bool HandleInputTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    r_position = HandleInputPosition(p_stream, HandleInputState(p_stream));
    return true;
}

bool HandleInputSeek(ZVStreamRef p_stream, uint64_t p_position)
{
    return HandleInputMoveTo(p_stream, HandleInputState(p_stream), p_position);
}

const ZVStreamCallbacks kZVHandleInputStreamCallbacks = {
    nullptr,         HandleInputIsFinished, HandleInputAvailable, HandleInputRead, nullptr,         nullptr,
    HandleInputSkip, HandleInputMark,       HandleInputReset,     HandleInputTell, HandleInputSeek,
};

// Whether the handle's file is read ahead: a descriptor of a file, not a pipe (whose bytes come as they
// are written) nor memory (which is no faster read elsewhere).
bool HandleInputMayReadAhead(ZVSystemFileHandle *p_handle)
{
    ZVPosixFileHandle *t_file = dynamic_cast<ZVPosixFileHandle *>(p_handle);
    return t_file != nullptr && !t_file->IsPipe();
}
} // namespace

ZVIOStatus ZVStackFileLoadBinaryStackFromHandle(ZVStringRef p_path, ZVStringRef p_name, ZVSystemFileHandle *p_handle,
                                                ZVObject *p_parent, ZVStack *&r_stack, ZVStringRef &r_message)
{
    return ZVStackFileLoadBinaryStackFromHandleBuffered(p_path, p_name, p_handle, p_parent,
                                                        kZVStackFileReadBufferBytes, r_stack, r_message);
}

ZVIOStatus ZVStackFileLoadBinaryStackFromHandleBuffered(ZVStringRef p_path, ZVStringRef p_name,
                                                        ZVSystemFileHandle *p_handle, ZVObject *p_parent,
                                                        uint32_t p_buffer_bytes, ZVStack *&r_stack,
                                                        ZVStringRef &r_message)
{
    r_stack = nullptr;
    r_message = nullptr;
    if (p_handle == nullptr || p_buffer_bytes == 0)
        return kZVIOStatusError;
    uint64_t t_start = p_handle->Tell();
    uint64_t t_size = p_handle->GetFileSize();
    if (t_start > t_size || t_size - t_start > UINT32_MAX)
        return kZVIOStatusError;
    uint64_t t_length = t_size - t_start;
    uint32_t t_capacity = p_buffer_bytes;
    ZVReadBuffers t_buffers;
    ZVStreamRef t_stream;
    if (!t_buffers.Take(t_capacity == kZVStackFileReadBufferBytes ? &s_kept_read_buffers : nullptr, t_capacity) ||
        !ZVStreamCreate(&kZVHandleInputStreamCallbacks, sizeof(ZVHandleInputState), t_stream))
    {
        t_buffers.Give();
        return kZVIOStatusError;
    }
    ZVHandleInputState &t_state = HandleInputState(t_stream);
    bool t_may_read_ahead = t_length > t_capacity && HandleInputMayReadAhead(p_handle) &&
                            t_buffers.MakeUpTo(kZVStackFileReadBufferCount);
    t_state = ZVHandleInputState{p_handle, t_start, t_length, &t_buffers, t_buffers.bytes[0], t_capacity, 0, 0, 0, 0,
                                 t_may_read_ahead, false, 0, 0, 0};
    ZVStreamSetReadWindow(t_stream, t_state.buffer, t_state.buffer);
    ZVIOStatus t_status = ZVStackFileLoadBinaryStack(p_path, p_name, t_stream, p_parent, r_stack, r_message);
    // The handle is left where the reader stopped, as if it had read from it directly; the thread is done
    // with it first.
    uint64_t t_used = HandleInputPosition(t_stream, t_state);
    HandleInputEndReadingAhead(t_state);
    ZVValueRelease(t_stream);
    t_buffers.Give();
    ZVSystemSeekSet(p_handle, int64_t(t_start + t_used));
    return t_status;
}

// The body goes to the handle through a buffer. Collecting the whole file in memory first cost its growth
// (each larger block copied, and a page fault for every new 4 KB of it) and gained nothing: a save that
// fails part way abandons its temporary file, whatever reached it. As in memory, a body longer than 32 bits
// can count fails.
//
// What the kernel does with each write depends on its size and place, and the buffer is shaped for that:
// - Only whole buffers are written (a value that does not fit is split across two), so that in a file
//   written from its start, as a save's is, every write but the last covers an aligned run. The page cache
//   gives a write pages as large as its length and alignment allow; writes of a little under 64 KB at odd
//   offsets left small, partly written pages at every seam, which took half as long again as the same
//   bytes in aligned pieces.
// - The buffer is 512 KB: from about that size a write costs the kernel what a single write of the whole
//   file does, and the buffer still sits in the processor's second-level cache while it is copied.
// - It starts on a page. The kernel copies with a string move, which on some processors runs several times
//   slower when the destination lies a few bytes past the source modulo a page; a buffer at the start of
//   a page, written at page multiples of the file, never lies so.
namespace
{
constexpr uint32_t kZVStackFileWriteBufferBytes = 512 * 1024;
// A full buffer is handed to the host's writer thread and the next one filled meanwhile: three in
// rotation, so that the serialiser waits only when the kernel is two buffers behind.
constexpr uint32_t kZVStackFileWriteBufferCount = 3;
// The writer thread's run begins once the first buffer holds this much, so that the thread, woken then,
// is awake when the buffer is full: its wake took 40 us of a 2 MB save's time on this machine, while the
// rest of the buffer is filled in about as long.
constexpr uint32_t kZVStackFileWriteQueueAheadBytes = kZVStackFileWriteBufferBytes / 4;
static_assert(kZVStackFileWriteBufferCount <= kZVQueuedTransfersMaximum);

struct ZVHandleOutputState
{
    ZVSystemFileHandle *handle;
    // The buffers; "buffer" is the one being filled. Only the first is made until a buffer is full.
    ZVPageBuffers<kZVStackFileWriteBufferCount> buffers;
    uint32_t current;
    byte_t *buffer;
    uint32_t length;
    uint64_t total;
    // Set once the handle refused bytes; every later write fails.
    bool failed;
    // The full buffers go to the writer thread; until then, and where it cannot be had, they are written
    // here.
    bool queued;
    // Whether the run was asked for ahead of the first full buffer (see kZVStackFileWriteQueueAheadBytes).
    bool queue_asked;
};

// The buffers are kept for the next save, as the reader's is: made and freed at each, blocks that large are
// mapped fresh and unmapped by the C library, and with the writer thread in the process every unmapping
// also stops the other processors to flush their address caches, which cost more than the overlap saved.
// A save that starts while another holds them (none does today) gets buffers of its own.
ZVKeptPageBuffers<kZVStackFileWriteBufferCount> s_kept_write_buffers = {};

ZVHandleOutputState &HandleOutputState(ZVStreamRef p_stream)
{
    return *static_cast<ZVHandleOutputState *>(ZVStreamGetExtraBytesPtr(p_stream));
}

// Ahead of the first full buffer, or at it: the writer thread's run and the other buffers. A save that
// fits a quarter of a buffer never comes here.
void HandleOutputStartQueue(ZVHandleOutputState &x_state)
{
    x_state.queue_asked = true;
    // The standard input takes no bytes (the system writer answers true for it), so it is not queued.
    if (x_state.handle == ZVSystemGetStdInput())
        return;
    if (!x_state.buffers.MakeUpTo(kZVStackFileWriteBufferCount))
        return;
    x_state.queued = ZVQueuedTransfersBegin(x_state.handle);
}

// Waits for what was handed over and gives the handle back; a refusal there fails the save.
void HandleOutputEndQueue(ZVHandleOutputState &x_state)
{
    if (!x_state.queued)
        return;
    x_state.queued = false;
    if (!ZVQueuedTransfersEnd())
        x_state.failed = true;
}

// Writes the buffer (a full one while the save goes on, hands it over and goes on in the next free one).
bool HandleOutputFlush(ZVHandleOutputState &x_state, bool p_last)
{
    if (!x_state.failed && x_state.length != 0)
    {
        if (!p_last && !x_state.queued)
            HandleOutputStartQueue(x_state);
        if (!x_state.queued)
        {
            if (ZVSystemWrite(x_state.buffer, 1, x_state.length, x_state.handle) != kZVIOStatusNormal)
                x_state.failed = true;
        }
        else if (!ZVQueuedTransfersPutWrite(x_state.buffer, x_state.length))
            x_state.failed = true;
        else if (!p_last)
        {
            // The next buffer in turn was handed over kZVStackFileWriteBufferCount buffers ago.
            x_state.current = (x_state.current + 1) % kZVStackFileWriteBufferCount;
            x_state.buffer = x_state.buffers.bytes[x_state.current];
            if (!ZVQueuedTransfersWait(kZVStackFileWriteBufferCount - 1))
                x_state.failed = true;
        }
    }
    x_state.length = 0;
    if (p_last)
        HandleOutputEndQueue(x_state);
    return !x_state.failed;
}

bool HandleOutputWriteBuffered(ZVHandleOutputState &x_state, const void *p_bytes, size_t p_count)
{
    if (x_state.failed || p_count > UINT32_MAX - x_state.total)
        return false;
    x_state.total += p_count;
    const byte_t *t_bytes = static_cast<const byte_t *>(p_bytes);
    for (;;)
    {
        size_t t_taken = std::min<size_t>(p_count, kZVStackFileWriteBufferBytes - x_state.length);
        memcpy(x_state.buffer + x_state.length, t_bytes, t_taken);
        x_state.length += uint32_t(t_taken);
        t_bytes += t_taken;
        p_count -= t_taken;
        if (p_count == 0)
            return true;
        if (!HandleOutputFlush(x_state, false))
            return false;
    }
}

void HandleOutputDestroy(ZVStreamRef p_stream)
{
    ZVHandleOutputState &t_state = HandleOutputState(p_stream);
    // No buffer goes while the thread may still be writing it.
    HandleOutputEndQueue(t_state);
    t_state.buffers.Give();
}

bool HandleOutputIsFinished(ZVStreamRef, bool &r_finished)
{
    r_finished = false;
    return true;
}

bool HandleOutputGetAvailableForWrite(ZVStreamRef, size_t &r_count)
{
    r_count = UINT32_MAX;
    return true;
}

// Counts what the stream copied into the lent part of the buffer since it was lent.
void HandleOutputTakeWindow(ZVStreamRef p_stream, ZVHandleOutputState &x_state)
{
    byte_t *t_cursor = ZVStreamGetWriteWindow(p_stream);
    if (t_cursor == nullptr)
        return;
    uint32_t t_added = uint32_t(t_cursor - (x_state.buffer + x_state.length));
    x_state.length += t_added;
    x_state.total += t_added;
    ZVStreamSetWriteWindow(p_stream, nullptr, nullptr);
}

// Lends the stream the free part of the buffer, no further than the 32-bit total allows, so that the
// record writers' many small values are copied with no call here.
void HandleOutputLendWindow(ZVStreamRef p_stream, ZVHandleOutputState &x_state)
{
    if (x_state.failed)
        return;
    // Until the run is asked for, the window ends where it will be.
    uint32_t t_end = x_state.queue_asked || x_state.length >= kZVStackFileWriteQueueAheadBytes
                         ? kZVStackFileWriteBufferBytes
                         : kZVStackFileWriteQueueAheadBytes;
    uint64_t t_room = std::min<uint64_t>(t_end - x_state.length, UINT32_MAX - x_state.total);
    byte_t *t_start = x_state.buffer + x_state.length;
    ZVStreamSetWriteWindow(p_stream, t_start, t_start + t_room);
}

bool HandleOutputWrite(ZVStreamRef p_stream, const void *p_bytes, size_t p_count)
{
    ZVHandleOutputState &t_state = HandleOutputState(p_stream);
    HandleOutputTakeWindow(p_stream, t_state);
    if (!t_state.queue_asked && !t_state.failed && t_state.length + p_count >= kZVStackFileWriteQueueAheadBytes)
        HandleOutputStartQueue(t_state);
    bool t_written = HandleOutputWriteBuffered(t_state, p_bytes, p_count);
    HandleOutputLendWindow(p_stream, t_state);
    return t_written;
}

const ZVStreamCallbacks kZVHandleOutputStreamCallbacks = {
    HandleOutputDestroy, HandleOutputIsFinished, nullptr, nullptr, HandleOutputGetAvailableForWrite, HandleOutputWrite,
    nullptr,             nullptr,                nullptr, nullptr, nullptr,
};
} // namespace

ZVIOStatus ZVStackFileWriteBinaryStackToHandle(ZVSystemFileHandle *p_handle, ZVStack *p_stack, uint32_t p_version,
                                               ZVStringRef &r_message)
{
    r_message = nullptr;
    ZVStreamRef t_stream;
    if (p_handle == nullptr ||
        !ZVStreamCreate(&kZVHandleOutputStreamCallbacks, sizeof(ZVHandleOutputState), t_stream))
        return kZVIOStatusError;
    ZVHandleOutputState &t_state = HandleOutputState(t_stream);
    t_state = ZVHandleOutputState{p_handle, {}, 0, nullptr, 0, 0, false, false, false};
    if (!t_state.buffers.Take(&s_kept_write_buffers, kZVStackFileWriteBufferBytes))
    {
        // The stream's end gives the buffers back.
        ZVValueRelease(t_stream);
        return kZVIOStatusError;
    }
    t_state.buffer = t_state.buffers.bytes[0];
    HandleOutputLendWindow(t_stream, t_state);
    // A failed save abandons the file, so values need not be walked before they are written.
    bool t_checked_before = ZVIOSetValuesCheckedAsWritten(true);
    ZVIOStatus t_status = ZVStackFileWriteBinaryStack(t_stream, p_stack, p_version, r_message);
    ZVIOSetValuesCheckedAsWritten(t_checked_before);
    HandleOutputTakeWindow(t_stream, t_state);
    // A failed save writes nothing more, but what was handed over is waited for: the handle is the
    // caller's again when this answers, and a refusal there is the save's error.
    if (t_status == kZVIOStatusNormal)
        HandleOutputFlush(t_state, true);
    else
        HandleOutputEndQueue(t_state);
    if (t_state.failed)
    {
        // What the writer made of the refused bytes, if anything, gives way to what went wrong.
        t_status = kZVIOStatusError;
        if (r_message != nullptr)
            ZVValueRelease(r_message);
        r_message = nullptr;
        ZVStringCreateWithCString(kZVStackFileErrorWrite, r_message);
    }
    ZVValueRelease(t_stream);
    return t_status;
}

// ---- The lowest format.

namespace
{
class ZVMinimumVersionVisitor : public ZVObjectVisitor
{
  public:
    uint32_t m_version = kZVObjectMinimumFileVersion;

    bool Raise(uint32_t p_version)
    {
        if (p_version > m_version)
            m_version = p_version;
        // Nothing can need more than the newest format.
        return m_version < kZVStackFileVersion8100;
    }
    bool OnObject(ZVObject *p_object) override { return Raise(p_object->GetMinimumFileVersion()); }
    bool OnParagraph(ZVParagraph *p_paragraph) override { return Raise(p_paragraph->GetMinimumFileVersion()); }
    bool OnBlock(ZVBlock *p_block) override { return Raise(p_block->GetMinimumFileVersion()); }
};
} // namespace

uint32_t ZVObjectGetTreeMinimumFileVersion(ZVObject *p_object)
{
    ZVMinimumVersionVisitor t_visitor;
    p_object->Visit(kZVVisitStyleDepthFirst, 0, &t_visitor);
    return t_visitor.m_version;
}

namespace
{
class ZVHoldingVersionVisitor : public ZVObjectVisitor
{
  public:
    explicit ZVHoldingVersionVisitor(uint32_t p_version) : m_asked(p_version), m_version(p_version) {}
    uint32_t m_asked;
    uint32_t m_version;

    bool OnParagraph(ZVParagraph *p_paragraph) override
    {
        uint32_t t_version = p_paragraph->GetFileVersionHolding(m_asked);
        if (t_version > m_version)
            m_version = t_version;
        return m_version < kZVStackFileVersion8100;
    }
};
} // namespace

uint32_t ZVObjectGetTreeFileVersionHolding(ZVObject *p_object, uint32_t p_version)
{
    // A paragraph that fits an old record need not fit a newer one (from 7000 native text is counted in
    // UTF-16 bytes), so the walk is repeated at each version it raised to until none is raised.
    for (;;)
    {
        ZVHoldingVersionVisitor t_visitor(p_version);
        p_object->Visit(kZVVisitStyleDepthFirst, 0, &t_visitor);
        if (t_visitor.m_version == p_version)
            return p_version;
        p_version = t_visitor.m_version;
    }
}
