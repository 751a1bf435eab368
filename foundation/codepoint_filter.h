// Codepoint filters: chains that yield the codepoints of a text one at a time, transformed (simple case
// folding, NFC), so that comparisons, searches and hashes apply an option without making a folded or
// normalised copy of either text. A chain is a source at the upstream end and zero or more filters on top;
// callers read from the top element.
#pragma once

#include "foundation/string.h"
#include "foundation/value.h"

class ZVCodepointFilter
{
  public:
    ZVCodepointFilter() = default;
    ZVCodepointFilter(const ZVCodepointFilter &) = delete;
    ZVCodepointFilter &operator=(const ZVCodepointFilter &) = delete;
    // Unlinks the element from its neighbours.
    virtual ~ZVCodepointFilter();

    // The current codepoint, not consuming it; a source past its end gives 0xFFFF (UTF-16) or 0 (native).
    virtual codepoint_t GetCodepoint() = 0;
    virtual void Advance() = 0;
    virtual bool HasData() = 0;
    // Remembers the current position; GetMarkedLength is then the number of source code units up to and
    // including the codepoint that was current (counted from the end for a reverse chain).
    virtual void MarkText() = 0;
    virtual uint32_t GetMarkedLength() = 0;
    // The number of source code units consumed by the codepoints advanced past (from the end in reverse).
    virtual uint32_t GetPosition() = 0;

    // Sources refuse a source of their own.
    virtual bool AttachNext(ZVCodepointFilter *p_next);
    virtual bool AttachSource(ZVCodepointFilter *p_source);

  protected:
    ZVCodepointFilter *m_upstream = nullptr;
    ZVCodepointFilter *m_downstream = nullptr;
};

class ZVUTF16Source : public ZVCodepointFilter
{
  public:
    ZVUTF16Source(const unichar_t *p_text, uint32_t p_length, bool p_reverse);
    codepoint_t GetCodepoint() override;
    void Advance() override;
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;
    uint32_t GetPosition() override;
    bool AttachSource(ZVCodepointFilter *p_source) override;

  private:
    uint32_t UnitsAt(uint32_t p_position) const;

    const unichar_t *m_text;
    uint32_t m_length;
    uint32_t m_position = 0;
    int64_t m_marked_position = -1;
    bool m_reverse;
    bool m_is_pair = false;
};

class ZVNativeSource : public ZVCodepointFilter
{
  public:
    ZVNativeSource(const char_t *p_text, uint32_t p_length, bool p_reverse);
    codepoint_t GetCodepoint() override;
    void Advance() override;
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;
    uint32_t GetPosition() override;
    bool AttachSource(ZVCodepointFilter *p_source) override;

  private:
    const byte_t *m_text;
    uint32_t m_length;
    uint32_t m_position = 0;
    int64_t m_marked_position = -1;
    bool m_reverse;
};

// Simple case folding of the upstream codepoint; everything else passes through.
class ZVFoldFilter : public ZVCodepointFilter
{
  public:
    codepoint_t GetCodepoint() override;
    void Advance() override;
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;
    uint32_t GetPosition() override;
};

// Serves the upstream text in NFC, one grapheme's run (a base and the marks that belong to it) at a time.
class ZVNormaliseFilter : public ZVCodepointFilter
{
  public:
    explicit ZVNormaliseFilter(bool p_reverse) : m_reverse(p_reverse) {}
    codepoint_t GetCodepoint() override;
    void Advance() override;
    bool HasData() override;
    void MarkText() override;
    uint32_t GetMarkedLength() override;
    uint32_t GetPosition() override;

  private:
    static constexpr uint32_t kRawLimit = 256;
    // NFC can lengthen a run (a few characters decompose without recomposing), by at most three times.
    static constexpr uint32_t kBufferSize = kRawLimit * 3;

    bool Refill();
    uint32_t CurrentUnits() const;
    uint32_t PositionAfter(uint32_t p_served) const;

    unichar_t m_buffer[kBufferSize];
    uint32_t m_count = 0;
    uint32_t m_served = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    uint32_t m_marked_length = 0;
    bool m_reverse;
};

// The chain for one text under one option: a native or UTF-16 source, a fold filter for options 2 and 3,
// a normalising filter for options 1 and 3 over UTF-16 text (native text is in NFC already). Everything
// lives inside the chain object, so building one allocates nothing.
class ZVCodepointFilterChain
{
  public:
    ZVCodepointFilterChain(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options,
                           bool p_reverse = false);
    // Over a string's own storage (an indirect string's referenced text).
    ZVCodepointFilterChain(ZVStringRef p_string, ZVRange p_range, ZVStringOptions p_options,
                           bool p_reverse = false);
    // Over the bytes of a data value, read as native text.
    ZVCodepointFilterChain(ZVDataRef p_data, ZVStringOptions p_options, bool p_reverse = false);
    ~ZVCodepointFilterChain();
    ZVCodepointFilterChain(const ZVCodepointFilterChain &) = delete;
    ZVCodepointFilterChain &operator=(const ZVCodepointFilterChain &) = delete;

    ZVCodepointFilter *operator->() const { return m_top; }
    ZVCodepointFilter *Top() const { return m_top; }

  private:
    void Build(const void *p_text, uint32_t p_length, bool p_native, ZVStringOptions p_options, bool p_reverse);

    union {
        ZVUTF16Source m_utf16;
        ZVNativeSource m_native;
    };
    bool m_is_native = false;
    bool m_has_fold = false;
    bool m_has_normalise = false;
    union {
        ZVFoldFilter m_fold;
    };
    union {
        ZVNormaliseFilter m_normalise;
    };
    ZVCodepointFilter *m_top = nullptr;
};
