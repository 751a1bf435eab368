// The engine's byte streams at the system layer: files, pipes, the standard streams, memory buffers,
// memory-mapped files and streams read through callbacks. Every handle is destroyed by its Close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/value.h"
#include "platform/io_status.h"

// The end-of-file status of the stream readers (0 and 2 are kept with the other statuses).
constexpr ZVIOStatus kZVIOStatusEndOfFile = 3;

// Seek origins.
constexpr int kZVSeekFromStart = 1;
constexpr int kZVSeekFromCurrent = 0;
constexpr int kZVSeekFromEnd = -1;

class ZVSystemFileHandle
{
  public:
    // Closes the stream and destroys the handle.
    virtual void Close() = 0;
    // The last read reached the end.
    virtual bool IsExhausted() = 0;
    virtual bool Read(void *p_buffer, size_t p_length, size_t &r_count) = 0;
    virtual bool Write(const void *p_bytes, size_t p_length) = 0;
    virtual bool Seek(int64_t p_offset, int p_whence) = 0;
    // The stream ends at the current position.
    virtual bool Truncate() = 0;
    virtual bool Sync() = 0;
    virtual bool Flush() = 0;
    virtual bool PutBack(char p_char) = 0;
    virtual uint64_t Tell() = 0;
    // The descriptor (as an integer in the pointer) or the memory buffer.
    virtual void *GetFilePointer() = 0;
    virtual uint64_t GetFileSize() = 0;
    // Hands the buffer (from the ZVMemory calls) to the caller and empties the handle.
    virtual bool TakeBuffer(void *&r_bytes, size_t &r_length) = 0;

  protected:
    ZVSystemFileHandle() = default;
    virtual ~ZVSystemFileHandle() = default;
};

// A read-only view (capacity 0, the bytes are not owned) or a growable buffer that the handle owns.
class ZVMemoryFileHandle : public ZVSystemFileHandle
{
  public:
    ZVMemoryFileHandle() = default;
    ZVMemoryFileHandle(const void *p_bytes, size_t p_length);

    void Close() override;
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void *p_buffer, size_t p_length, size_t &r_count) override;
    bool Write(const void *p_bytes, size_t p_length) override;
    bool Seek(int64_t p_offset, int p_whence) override;
    bool Truncate() override;
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char p_char) override;
    uint64_t Tell() override { return m_position; }
    void *GetFilePointer() override { return m_buffer; }
    uint64_t GetFileSize() override { return m_length; }
    bool TakeBuffer(void *&r_bytes, size_t &r_length) override;

    size_t GetCapacity() const { return m_capacity; }

    // The capacity a buffer grows to from a needed size; false when no size_t can hold it.
    static bool GrowCapacity(size_t p_needed, size_t &r_capacity);

  protected:
    byte_t *m_buffer = nullptr;
    size_t m_position = 0;
    size_t m_length = 0;
    size_t m_capacity = 0;
    bool m_exhausted = false;
};

// A read-only view over a whole file mapped into memory. The file's descriptor stays open beside it for
// long reads (see Read).
class ZVPosixMappedFileHandle : public ZVMemoryFileHandle
{
  public:
    ZVPosixMappedFileHandle(void *p_mapping, size_t p_length, int p_fd);
    void Close() override;
    bool Read(void *p_buffer, size_t p_length, size_t &r_count) override;

  private:
    void *m_mapping;
    size_t m_mapping_length;
    int m_fd;
};

// The callbacks of a stream whose reading is done by its owner.
struct ZVSystemFileCallbacks
{
    ZVIOStatus (*read)(void *p_context, void *p_buffer, size_t p_length, size_t &r_count);
    uint64_t (*tell)(void *p_context);
    ZVIOStatus (*seek_set)(void *p_context, int64_t p_offset);
    ZVIOStatus (*seek_current)(void *p_context, int64_t p_offset);
};

class ZVCustomFileHandle : public ZVSystemFileHandle
{
  public:
    ZVCustomFileHandle(const ZVSystemFileCallbacks *p_callbacks, void *p_context);

    void Close() override;
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void *p_buffer, size_t p_length, size_t &r_count) override;
    bool Write(const void *, size_t) override { return false; }
    bool Seek(int64_t p_offset, int p_whence) override;
    bool Truncate() override { return false; }
    bool Sync() override { return true; }
    bool Flush() override { return true; }
    bool PutBack(char) override { return false; }
    uint64_t Tell() override;
    void *GetFilePointer() override { return nullptr; }
    uint64_t GetFileSize() override { return 0; }
    bool TakeBuffer(void *&, size_t &) override { return false; }

  private:
    void *m_context;
    const ZVSystemFileCallbacks *m_callbacks;
    bool m_exhausted = false;
};

// A descriptor: a file, a device, a pipe end or a standard stream. Pipes are read without waiting for
// more than they hold.
class ZVPosixFileHandle : public ZVSystemFileHandle
{
  public:
    // A standard stream's descriptor stays open when the handle is closed.
    ZVPosixFileHandle(int p_fd, bool p_is_pipe, bool p_is_stdin = false, bool p_is_standard_stream = false);

    void Close() override;
    bool IsExhausted() override { return m_exhausted; }
    bool Read(void *p_buffer, size_t p_length, size_t &r_count) override;
    bool Write(const void *p_bytes, size_t p_length) override;
    bool Seek(int64_t p_offset, int p_whence) override;
    bool Truncate() override;
    bool Sync() override;
    bool Flush() override;
    bool PutBack(char p_char) override;
    uint64_t Tell() override;
    void *GetFilePointer() override;
    uint64_t GetFileSize() override;
    bool TakeBuffer(void *&, size_t &) override { return false; }

    int GetDescriptor() const { return m_fd; }
    bool IsPipe() const { return m_is_pipe; }
    // The bytes a pipe holds now; false when the descriptor cannot tell.
    bool GetAvailable(size_t &r_count);

  private:
    bool ReadPipe(byte_t *p_buffer, size_t p_length, size_t &r_count);
    bool ReadFile(byte_t *p_buffer, size_t p_length, size_t &r_count);

    int m_fd;
    int32_t m_put_back = -1;
    bool m_is_pipe;
    bool m_is_stdin;
    bool m_is_standard_stream;
    bool m_exhausted = false;
};

// ---- Creation.

// A view over bytes the caller keeps alive; nothing is copied or freed.
ZVSystemFileHandle *ZVSystemOpenMemory(const void *p_bytes, size_t p_length);
ZVSystemFileHandle *ZVSystemOpenMemoryForWrite();
ZVSystemFileHandle *ZVSystemOpenCustom(const ZVSystemFileCallbacks *p_callbacks, void *p_context);
