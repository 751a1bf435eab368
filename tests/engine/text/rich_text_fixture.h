// Helpers of the rich text format tests: rings built from htmlText or RTF without a field, described as
// text, and the run style at a position.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/text/field_html.h"
#include "engine/text/field_rtf.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_export_style.h"
#include "foundation/name.h"
#include "tests/engine/text/text_fixture.h"

namespace rich_text_test
{
// Deletes the ring when the scope ends.
class Ring
{
  public:
    // The ring belongs to this object from here on. Pointers got from Get or At are good only
    // until Reset or the end of the scope.
    explicit Ring(ZVParagraph *p_ring = nullptr) : m_ring(p_ring) {}
    ~Ring() { ZVParagraphListDelete(m_ring); }
    // A copy would delete the same ring a second time.
    Ring(const Ring &) = delete;
    Ring &operator=(const Ring &) = delete;
    ZVParagraph *Get() const { return m_ring; }
    void Reset(ZVParagraph *p_ring)
    {
        // The old ring is deleted before the new one is stored, so p_ring must not be the ring
        // already held.
        ZVParagraphListDelete(m_ring);
        m_ring = p_ring;
    }
    // Counts from 0 and wraps around: in a ring of two paragraphs, index 2 is the first again.
    // Compare with Count where that matters.
    ZVParagraph *At(uint32_t p_index) const
    {
        ZVParagraph *t_paragraph = m_ring;
        for (uint32_t i = 0; i < p_index; i++)
            t_paragraph = t_paragraph->NextParagraph();
        return t_paragraph;
    }
    uint32_t Count() const { return ZVParagraphListGetCount(m_ring); }

  private:
    ZVParagraph *m_ring;
};

// The caller owns the ring returned, usually by handing it to a Ring or a styled text holder.
inline ZVParagraph *FromHTML(const std::string &p_html, bool p_utf8 = false)
{
    return ZVFieldImportHTMLBytes(nullptr, p_html.data(), uint32_t(p_html.size()), p_utf8);
}

inline ZVParagraph *FromRTF(const std::string &p_rtf)
{
    ZVAutoRelease<ZVStringRef> t_rtf;
    // EXPECT records a failure and goes on, since gtest's ASSERT macros work only in functions
    // returning void.
    EXPECT_TRUE(ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(p_rtf.data()),
                                              uint32_t(p_rtf.size()), t_rtf.Out()));
    return ZVFieldImportRTF(nullptr, t_rtf.Get());
}

inline std::string Native(ZVStringRef p_string)
{
    uint32_t t_length = 0;
    const char_t *t_bytes = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    // Copies the bytes by their length, so the result outlives p_string and may hold zero bytes.
    return t_bytes != nullptr ? std::string(reinterpret_cast<const char *>(t_bytes), t_length) : std::string();
}

// The default end lies beyond the text, so without a range the whole ring is exported.
inline std::string ToHTML(ZVParagraph *p_ring, int32_t p_start = 0, int32_t p_end = INT32_MAX)
{
    ZVAutoRelease<ZVStringRef> t_html;
    EXPECT_TRUE(ZVFieldExportHTML(nullptr, p_ring, p_start, p_end, false, t_html.Out()));
    return Native(t_html.Get());
}

inline std::string ToRTF(ZVParagraph *p_ring, int32_t p_start = 0, int32_t p_end = INT32_MAX)
{
    ZVAutoRelease<ZVStringRef> t_rtf;
    EXPECT_TRUE(ZVFieldExportRTF(nullptr, p_ring, p_start, p_end, t_rtf.Out()));
    return Native(t_rtf.Get());
}

// Paragraph texts (UTF-8) joined by "|"; a list paragraph adds "{style/depth}" with the depth from 1.
inline std::string Describe(ZVParagraph *p_ring)
{
    std::string t_text;
    ZVParagraph *t_paragraph = p_ring;
    // The body runs before the ring is compared, so p_ring must not be null. Paragraphs "one" and
    // "two", the second in list style 1 at stored depth 0, give "one|two{1/1}".
    do
    {
        if (t_paragraph != p_ring)
            t_text += "|";
        t_text += text_test::Utf8(t_paragraph->GetText());
        if (t_paragraph->GetListStyle() != 0)
            t_text += "{" + std::to_string(t_paragraph->GetListStyle()) + "/" +
                      std::to_string(t_paragraph->GetListDepth() + 1) + "}";
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_ring);
    return t_text;
}

// The attributes of the run holding a code unit of a paragraph.
inline ZVFieldRunStyle StyleAt(ZVParagraph *p_paragraph, int32_t p_index)
{
    ZVFieldRunStyle t_style;
    ZVBlock *t_run = p_paragraph->RunAt(p_index, false, false);
    // Without a run at the index the style stays as it was constructed.
    if (t_run != nullptr)
        t_run->ExportStyle(t_style);
    return t_style;
}

inline std::string Text(ZVStringRef p_string)
{
    return text_test::Utf8(p_string);
}

inline std::string FontName(const ZVFieldRunStyle &p_style)
{
    // A run without a font of its own gives an empty string.
    return p_style.text_font != nullptr ? text_test::Utf8(ZVNameGetString(p_style.text_font)) : "";
}
} // namespace rich_text_test
