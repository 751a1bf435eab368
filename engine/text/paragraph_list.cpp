// Rings of paragraphs: one card's text.

#include <new>

#include "engine/text/paragraph.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

// Builds, copies, joins, counts and frees circular lists of paragraphs, each reached through a
// head pointer that is null for an empty ring. The two builders grow the new ring in a local head
// and hand it out only when complete; on failure they free it and leave the caller's result
// untouched.
void ZVParagraphListDelete(ZVParagraph *&x_head)
{
    while (x_head != nullptr)
    {
        ZVParagraph *t_paragraph = x_head;
        // The loop ends only because unlinking moves x_head on, and to null after the last
        // paragraph.
        t_paragraph->RemoveFrom(x_head);
        delete t_paragraph;
    }
}

bool ZVParagraphListCopy(const ZVParagraph *p_head, ZVField *p_owner, ZVParagraph *&r_copy)
{
    ZVParagraph *t_copy = nullptr;
    if (p_head != nullptr)
    {
        const ZVParagraph *t_paragraph = p_head;
        do
        {
            ZVParagraph *t_new = new (std::nothrow) ZVParagraph(*t_paragraph);
            // A constructor cannot return failure, so a missing text or a different length is
            // taken as a failed copy.
            if (t_new == nullptr || t_new->GetText() == nullptr ||
                t_new->GetLength() != t_paragraph->GetLength())
            {
                delete t_new;
                ZVParagraphListDelete(t_copy);
                return false;
            }
            t_new->SetOwner(p_owner);
            t_new->AppendTo(t_copy);
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != p_head);
    }
    r_copy = t_copy;
    return true;
}

bool ZVParagraphListCreateWithText(ZVStringRef p_text, ZVField *p_owner, ZVParagraph *&r_head)
{
    ZVParagraph *t_head = nullptr;
    uint32_t t_length = p_text != nullptr ? ZVStringGetLength(p_text) : 0;
    uint32_t t_start = 0;
    // The pass at i == t_length closes the last paragraph, so empty or null text gives one empty
    // paragraph and "a\n" gives "a" and an empty one.
    for (uint32_t i = 0;; i++)
    {
        unichar_t t_char = i < t_length ? ZVStringGetCharAtIndex(p_text, i) : 0;
        bool t_end = i >= t_length;
        if (!t_end && t_char != 0x0A && t_char != 0x0D && t_char != 0x2029)
            continue;
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        ZVStringRef t_line = nullptr;
        bool t_ok = t_paragraph != nullptr && t_paragraph->GetText() != nullptr &&
                    ZVStringCopySubstring(p_text != nullptr ? p_text : kZVEmptyString,
                                          ZVRangeMake(t_start, i - t_start), t_line) &&
                    t_paragraph->SetText(t_line);
        // Released before the test so that success and failure both drop this reference.
        ZVValueRelease(t_line);
        if (!t_ok)
        {
            delete t_paragraph;
            ZVParagraphListDelete(t_head);
            return false;
        }
        t_paragraph->SetOwner(p_owner);
        t_paragraph->AppendTo(t_head);
        if (t_end)
            break;
        // CR LF is one break: in "a\r\nb" the CR at 1 moves i to 2, so the next paragraph starts
        // at 3.
        if (t_char == 0x0D && i + 1 < t_length && ZVStringGetCharAtIndex(p_text, i + 1) == 0x0A)
            i++;
        t_start = i + 1;
    }
    r_head = t_head;
    return true;
}

bool ZVParagraphListCopyText(const ZVParagraph *p_head, ZVStringRef &r_text)
{
    ZVStringRef t_text;
    if (!ZVStringCreateMutable(0, t_text))
        return false;
    if (p_head != nullptr)
    {
        const ZVParagraph *t_paragraph = p_head;
        do
        {
            // The separator goes before each paragraph but the first, so none trails; CR and
            // U+2029 breaks split earlier come back as line feeds.
            if ((t_paragraph != p_head && !ZVStringAppendChar(t_text, '\n')) ||
                !ZVStringAppend(t_text, t_paragraph->GetText()))
            {
                ZVValueRelease(t_text);
                return false;
            }
            t_paragraph = t_paragraph->NextParagraph();
        } while (t_paragraph != p_head);
    }
    r_text = t_text;
    return true;
}

uint32_t ZVParagraphListGetCount(const ZVParagraph *p_head)
{
    if (p_head == nullptr)
        return 0;
    uint32_t t_count = 0;
    const ZVParagraph *t_paragraph = p_head;
    // The walk starts at the paragraph that ends it, so the test must follow the step.
    do
    {
        t_count++;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_head);
    return t_count;
}

void ZVParagraphListSetOwner(ZVParagraph *p_head, ZVField *p_owner)
{
    if (p_head == nullptr)
        return;
    ZVParagraph *t_paragraph = p_head;
    do
    {
        t_paragraph->SetOwner(p_owner);
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != p_head);
}
