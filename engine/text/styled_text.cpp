/*
 * Keeps a circular list of paragraphs under a single owner and carries it through visiting, saving
 * and loading. Visiting and saving walk the ring once from its first paragraph and stop at the
 * first failure. Loading gathers a new ring on the side and installs it through SetParagraphs,
 * which deletes the one it replaces. TakeParagraphs is the way out: after it the destructor has
 * nothing of that ring left to delete.
 */
#include "engine/text/styled_text.h"

#include <new>

#include "engine/objects/io_try.h"
#include "engine/objects/object_stream.h"
#include "engine/objects/object_visitor.h"
#include "engine/text/field.h"
#include "engine/text/paragraph.h"

ZVStyledText::~ZVStyledText()
{
    ZVParagraphListDelete(m_paragraphs);
}

bool ZVStyledText::VisitSelf(ZVObjectVisitor *p_visitor)
{
    return p_visitor->OnStyledText(this);
}

// The link to the next paragraph is read after the visit, so a visitor must not delete the
// paragraph it is given. An empty holder counts as a success.
bool ZVStyledText::VisitChildren(ZVVisitStyle, uint32_t, ZVObjectVisitor *p_visitor)
{
    if (m_paragraphs == nullptr)
        return true;
    ZVParagraph *t_paragraph = m_paragraphs;
    do
    {
        if (!t_paragraph->Visit(0, p_visitor))
            return false;
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != m_paragraphs);
    return true;
}

void ZVStyledText::SetParagraphs(ZVParagraph *p_ring)
{
    // The holder owns what it holds: a ring it no longer holds would be lost.
    if (m_paragraphs != p_ring)
        ZVParagraphListDelete(m_paragraphs);
    m_paragraphs = p_ring;
}

ZVParagraph *ZVStyledText::TakeParagraphs(ZVObject *p_owner)
{
    ZVParagraph *t_ring = m_paragraphs;
    // Cleared so that the ring has one owner from here on: the caller must now delete it or pass
    // it on.
    m_paragraphs = nullptr;
    ZVParagraphListSetOwner(t_ring, p_owner != nullptr ? ZVFieldCast(p_owner) : nullptr);
    return t_ring;
}

// An empty holder writes the tag alone. A failure part way leaves what was already written in the
// stream.
ZVIOStatus ZVStyledText::Save(ZVStreamRef p_stream, uint32_t p_version)
{
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStyledTextTag));
    if (m_paragraphs == nullptr)
        return kZVIOStatusNormal;
    ZVParagraph *t_paragraph = m_paragraphs;
    do
    {
        ZV_TRY(t_paragraph->Save(p_stream, p_version));
        t_paragraph = t_paragraph->NextParagraph();
    } while (t_paragraph != m_paragraphs);
    return kZVIOStatusNormal;
}

ZVIOStatus ZVStyledText::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    ZVField *t_owner = GetOwner() != nullptr ? ZVFieldCast(GetOwner()) : nullptr;
    ZVParagraph *t_ring = nullptr;
    for (;;)
    {
        uint8_t t_tag;
        // The end of the data ends the list, as another tag does.
        if (ZVIOReadUInt8(p_stream, t_tag) != kZVIOStatusNormal)
            break;
        if (t_tag != kZVParagraphTag && t_tag != kZVParagraphTagWithAttributes)
        {
            // The tag belongs to whatever follows the list, so it is put back for the next reader.
            ZVIOStatus t_status = ZVIOUnreadByte(p_stream);
            if (t_status != kZVIOStatusNormal)
            {
                ZVParagraphListDelete(t_ring);
                return t_status;
            }
            break;
        }
        ZVParagraph *t_paragraph = new (std::nothrow) ZVParagraph();
        if (t_paragraph == nullptr)
        {
            ZVParagraphListDelete(t_ring);
            return kZVIOStatusError;
        }
        t_paragraph->SetOwner(t_owner);
        ZVIOStatus t_status = t_paragraph->Load(p_stream, p_version, t_tag == kZVParagraphTagWithAttributes);
        if (t_status != kZVIOStatusNormal)
        {
            // This paragraph is not linked into the ring yet, so deleting the ring would not free
            // it.
            delete t_paragraph;
            ZVParagraphListDelete(t_ring);
            return t_status;
        }
        t_paragraph->AppendTo(t_ring);
    }
    // Reached only when every record was read whole. With no records the ring is null, and the
    // holder becomes empty.
    SetParagraphs(t_ring);
    return kZVIOStatusNormal;
}
