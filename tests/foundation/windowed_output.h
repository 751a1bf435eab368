// A stream whose owner lends a write window of a chosen size, as a stack file's writer lends its buffer, for
// tests of the writers that put bytes straight into such a window.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/stream.h"
#include "foundation/stream_window.h"
#include "foundation/value.h"

// Called only for what does not fit the window; the bytes come out in order either way.
class WindowedOutput
{
  public:
    explicit WindowedOutput(size_t p_window) : m_window(p_window)
    {
        static const ZVStreamCallbacks s_callbacks = {nullptr, nullptr, nullptr, nullptr, nullptr, Write,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr};
        EXPECT_TRUE(ZVStreamCreate(&s_callbacks, sizeof(WindowedOutput *), m_stream));
        *static_cast<WindowedOutput **>(ZVStreamGetExtraBytesPtr(m_stream)) = this;
        Lend();
    }
    ~WindowedOutput() { ZVValueRelease(m_stream); }
    ZVStreamRef Get() const { return m_stream; }
    std::vector<uint8_t> Take()
    {
        Lend();
        return m_written;
    }

  private:
    // Takes back what was copied into the window and lends it whole again.
    void Lend()
    {
        if (uint8_t *t_cursor = ZVStreamGetWriteWindow(m_stream); t_cursor != nullptr)
        {
            // A writer never moves the cursor past the window's end, whatever room the buffer has beyond it.
            EXPECT_LE(t_cursor, m_buffer + m_window) << "the cursor passed the window's end";
            m_written.insert(m_written.end(), m_buffer, t_cursor);
        }
        ZVStreamSetWriteWindow(m_stream, m_window != 0 ? m_buffer : nullptr, m_buffer + m_window);
    }
    static bool Write(ZVStreamRef p_stream, const void *p_bytes, size_t p_count)
    {
        WindowedOutput &t_self = **static_cast<WindowedOutput **>(ZVStreamGetExtraBytesPtr(p_stream));
        t_self.Lend();
        const uint8_t *t_bytes = static_cast<const uint8_t *>(p_bytes);
        t_self.m_written.insert(t_self.m_written.end(), t_bytes, t_bytes + p_count);
        return true;
    }

    ZVStreamRef m_stream = nullptr;
    size_t m_window;
    uint8_t m_buffer[2048];
    std::vector<uint8_t> m_written;
};

