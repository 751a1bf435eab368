// Styled text outside any field (ZVStyledText): a paragraph list wrapped in an object, so that the object
// stream and the pickles can carry it (the clipboard's own styled-text form). Its record is the tag 25
// followed by each paragraph's record; nothing marks the end, the reader stops at the first other tag.
#pragma once

#include <cstdint>

#include "engine/objects/object.h"
#include "foundation/value.h"

class ZVParagraph;

constexpr uint8_t kZVStyledTextTag = 25;

class ZVStyledText : public ZVObject
{
  public:
    ZVStyledText() = default;
    ZVStyledText(const ZVStyledText &) = delete;
    // Deletes every paragraph it holds.
    ~ZVStyledText() override;

    bool VisitSelf(ZVObjectVisitor *p_visitor) override;
    bool VisitChildren(ZVVisitStyle p_style, uint32_t p_part, ZVObjectVisitor *p_visitor) override;

    // Takes the ring (null for none); the paragraphs held before are deleted, unless they are the same ring.
    void SetParagraphs(ZVParagraph *p_ring);
    // Borrowed; null when empty.
    ZVParagraph *GetParagraphs() const { return m_paragraphs; }
    // Hands the ring over, each paragraph now owned by p_owner (may be null); the holder is left empty.
    ZVParagraph *TakeParagraphs(ZVObject *p_owner);

    // The tag, then every paragraph; the first failing status is answered.
    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version);
    // After the tag: paragraph records up to the first other tag, which is left to be read next. On an
    // error the paragraphs read are dropped and the holder keeps what it had.
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);

  private:
    ZVParagraph *m_paragraphs = nullptr;
};
