// Streams over the runtime library's buffered streams: the file streams and the three standard streams.
#include "foundation/system_stream.h"

#include <cerrno>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/system_private.h"

// Wraps stdio FILE streams as stream values through a callback table that serves reading, writing,
// telling, seeking and destruction. Each callback reaches its FILE through the extra bytes that
// ZVSStdioStreamCreate fills in, and failures are thrown as one of the two error types declared
// here, so ZVSStreamInitialize has to register those types before a stream can report an error.
// The standard streams go through GetStandardStream, which keeps one cached value per kind in
// static variables until the runtime's stream changes or ZVSStreamFinalize drops it.
ZVTypeInfoRef kZVSStreamIOErrorTypeInfo = nullptr;
ZVTypeInfoRef kZVSStreamEndOfFileErrorTypeInfo = nullptr;

namespace
{
ZVStreamRef s_standard_output = nullptr;
ZVStreamRef s_standard_input = nullptr;
ZVStreamRef s_standard_error = nullptr;

ZVSStdioStreamContents *Contents(ZVStreamRef p_stream)
{
    return static_cast<ZVSStdioStreamContents *>(ZVStreamGetExtraBytesPtr(p_stream));
}

// The message carries a %{description} placeholder; the system's text for the code is passed under
// that key and the number under "error_code", with a null pointer ending the list. If one of these
// values cannot be built, the function returns false before this error is thrown.
bool ThrowStreamError(const char *p_message, int p_code)
{
    ZVAutoRelease<ZVStringRef> t_message, t_description;
    ZVAutoRelease<ZVNumberRef> t_code;
    if (!ZVStringCreateWithCString(p_message, t_message.Out()) ||
        !ZVSErrorCopyMessageForCode(p_code, t_description.Out()) ||
        !ZVNumberCreateWithInteger(int32_t(p_code), t_code.Out()))
        return false;
    return ZVErrorCreateAndThrowWithMessage(kZVSStreamIOErrorTypeInfo, t_message, "description",
                                            t_description.Get(), "error_code", t_code.Get(), nullptr);
}

void StdioDestroy(ZVStreamRef p_stream)
{
    ZVSStdioStreamContents *t_contents = Contents(p_stream);
    // The standard streams are wrapped with owns_file false, so dropping their cached value leaves
    // stdout, stdin and stderr open for other code.
    if (t_contents->file != nullptr && t_contents->owns_file)
        fclose(t_contents->file);
    t_contents->file = nullptr;
}

bool StdioIsFinished(ZVStreamRef p_stream, bool &r_finished)
{
    // stdio sets this flag when a read runs into the end, not when the position reaches it: after
    // reading exactly the last byte the stream still counts as unfinished until another read is
    // tried.
    r_finished = feof(Contents(p_stream)->file) != 0;
    return true;
}

bool StdioRead(ZVStreamRef p_stream, void *r_buffer, size_t p_count)
{
    if (p_count == 0)
        return true;
    FILE *t_file = Contents(p_stream)->file;
    // Collected apart, so that a read that fails half-way leaves the caller's buffer as it was.
    byte_t *t_block;
    if (!ZVMemoryNew(p_count, t_block))
        return false;
    size_t t_done = 0;
    while (t_done < p_count)
    {
        // An interrupted read resumes where it stopped: with 10 bytes wanted and 4 delivered
        // before the interruption, the next pass asks for 6 at t_block + 4.
        size_t t_count = fread(t_block + t_done, 1, p_count - t_done, t_file);
        t_done += t_count;
        if (t_done == p_count)
            break;
        // Too few bytes before the end fails the whole read. The bytes already taken are dropped
        // and not pushed back, so the stream's position has moved even though the caller received
        // nothing.
        if (feof(t_file))
        {
            ZVMemoryDelete(t_block);
            return ZVErrorCreateAndThrow(kZVSStreamEndOfFileErrorTypeInfo, nullptr);
        }
        // errno is saved first, because the calls that follow may overwrite it. The error flag is
        // then cleared so that it does not linger on the FILE into a retry or a later call.
        int t_error = errno;
        clearerr(t_file);
        if (t_error != EINTR)
        {
            ZVMemoryDelete(t_block);
            return ThrowStreamError("Failed to read from stream: %{description}", t_error);
        }
    }
    memcpy(r_buffer, t_block, p_count);
    ZVMemoryDelete(t_block);
    return true;
}

bool StdioWrite(ZVStreamRef p_stream, const void *p_buffer, size_t p_count)
{
    FILE *t_file = Contents(p_stream)->file;
    const byte_t *t_bytes = static_cast<const byte_t *>(p_buffer);
    size_t t_done = 0;
    while (t_done < p_count)
    {
        size_t t_count = fwrite(t_bytes + t_done, 1, p_count - t_done, t_file);
        t_done += t_count;
        if (t_done == p_count)
            break;
        // As in StdioRead, an interruption continues with the unwritten rest. On another error the
        // bytes before t_done have already been handed to stdio and are not taken back.
        int t_error = errno;
        clearerr(t_file);
        if (t_error != EINTR)
            return ThrowStreamError("Failed to write to stream: %{description}", t_error);
    }
    return true;
}

bool StdioTell(ZVStreamRef p_stream, uint64_t &r_position)
{
    off_t t_position = ftello(Contents(p_stream)->file);
    if (t_position < 0)
        return ThrowStreamError("Failed to get position in stream: %{description}", errno);
    r_position = uint64_t(t_position);
    return true;
}

bool StdioSeek(ZVStreamRef p_stream, uint64_t p_position)
{
    // off_t is signed, so a larger position would turn negative in the conversion below; it is
    // refused here as EINVAL.
    if (p_position > uint64_t(INT64_MAX))
        return ThrowStreamError("Failed to seek in stream: %{description}", EINVAL);
    if (fseeko(Contents(p_stream)->file, off_t(p_position), SEEK_SET) != 0)
        return ThrowStreamError("Failed to seek in stream: %{description}", errno);
    return true;
}

// The address of this table also serves as the type tag: ZVSStdioStreamGetFile compares against it
// before reading the extra bytes as ZVSStdioStreamContents.
const ZVStreamCallbacks kStdioStreamCallbacks = {
    StdioDestroy, StdioIsFinished, nullptr, StdioRead, nullptr, StdioWrite, nullptr, nullptr, nullptr,
    StdioTell,    StdioSeek,
};

// The cached value over the runtime's current stream of one kind, remade when the runtime's stream changed.
bool GetStandardStream(FILE *p_current, bool p_is_output, ZVStreamRef &x_cache, ZVStreamRef &r_stream)
{
    if (x_cache == nullptr || ZVSStdioStreamGetFile(x_cache) != p_current)
    {
        // Output goes unbuffered, so that what the engine writes interleaves with what other code writes
        // directly. Input keeps its buffer: dropping it could lose bytes already read ahead from a pipe.
        if (p_is_output)
        {
            fflush(p_current);
            setvbuf(p_current, nullptr, _IONBF, 0);
        }
        // The new wrapper is made before the old one is released, so a failure leaves the cache
        // holding a valid value.
        ZVStreamRef t_stream;
        if (!ZVSStdioStreamCreate(p_current, false, t_stream))
            return false;
        ZVValueRelease(x_cache);
        x_cache = t_stream;
    }
    // The cache keeps its own reference, and the caller has to release the one handed out here.
    r_stream = ZVValueRetain(x_cache);
    return true;
}

void ReleaseCache(ZVStreamRef &x_cache)
{
    ZVValueRelease(x_cache);
    x_cache = nullptr;
}
} // namespace

bool ZVSStdioStreamCreate(FILE *p_file, bool p_owns_file, ZVStreamRef &r_stream)
{
    if (!ZVStreamCreate(&kStdioStreamCallbacks, sizeof(ZVSStdioStreamContents), r_stream))
        return false;
    ZVSStdioStreamContents *t_contents = Contents(r_stream);
    t_contents->file = p_file;
    t_contents->owns_file = p_owns_file;
    return true;
}

FILE *ZVSStdioStreamGetFile(ZVStreamRef p_stream)
{
    if (ZVStreamGetCallbacks(p_stream) != &kStdioStreamCallbacks)
        return nullptr;
    return Contents(p_stream)->file;
}

bool ZVSStreamInitialize()
{
    s_standard_output = s_standard_input = s_standard_error = nullptr;
    return ZVSErrorTypeRegister("com.quorvane.stream.IOError", "stdio", "Stream input/output error: %{description}",
                                kZVSStreamIOErrorTypeInfo) &&
           ZVSErrorTypeRegister("com.quorvane.stream.EndOfFileError", "stdio",
                                "Reached end of file while reading from stream", kZVSStreamEndOfFileErrorTypeInfo);
}

void ZVSStreamFinalize()
{
    // The cached streams go first, while the error types their callbacks throw are still
    // registered.
    ReleaseCache(s_standard_output);
    ReleaseCache(s_standard_input);
    ReleaseCache(s_standard_error);
    ZVSErrorTypeUnregister(kZVSStreamEndOfFileErrorTypeInfo);
    ZVSErrorTypeUnregister(kZVSStreamIOErrorTypeInfo);
}

bool ZVSStreamGetStandardOutput(ZVStreamRef &r_stream)
{
    return GetStandardStream(stdout, true, s_standard_output, r_stream);
}

bool ZVSStreamGetStandardInput(ZVStreamRef &r_stream)
{
    return GetStandardStream(stdin, false, s_standard_input, r_stream);
}

bool ZVSStreamGetStandardError(ZVStreamRef &r_stream)
{
    return GetStandardStream(stderr, true, s_standard_error, r_stream);
}
