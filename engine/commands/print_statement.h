// The print command: cards (one, a number of them, all or the marked ones, a stack's), a page break, and
// the anchors, links and bookmarks of a document, each handed to the printing bodies (exec_printing.h).
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;
class ZVChunk;

// Parse errors of print.
enum : uint16_t
{
    kZVParseErrorPrintCards = 285,
    kZVParseErrorPrintFrom = 286,
    kZVParseErrorPrintInto = 287,
    kZVParseErrorPrintTo = 288,
    kZVParseErrorPrintToPoint = 289,
    kZVParseErrorPrintAnchorName = 486,
    kZVParseErrorPrintAnchorAt = 487,
    kZVParseErrorPrintAnchorPoint = 488,
    kZVParseErrorPrintLinkTo = 489,
    kZVParseErrorPrintLinkTarget = 490,
    kZVParseErrorPrintLinkWithRect = 491,
    kZVParseErrorPrintLinkRect = 492,
    kZVParseErrorPrintBookmarkTitle = 499,
    kZVParseErrorPrintBookmarkLevelWord = 500,
    kZVParseErrorPrintBookmarkLevel = 501,
    kZVParseErrorPrintBookmarkPosition = 502,
    kZVParseErrorPrintUnicode = 503,
    kZVParseErrorPrintBookmarkInitially = 504,
};

// Execution errors of print.
enum : uint32_t
{
    kZVExecErrorPrintAnchorName = 163,
    kZVExecErrorPrintRectPoint = 403,
    kZVExecErrorPrintCount = 404,
    kZVExecErrorPrintInto = 405,
    kZVExecErrorPrintNotCardOrStack = 410,
    kZVExecErrorPrintNoObject = 412,
    kZVExecErrorPrintAnchorPoint = 712,
    kZVExecErrorPrintLinkTarget = 714,
    kZVExecErrorPrintLinkRect = 715,
    kZVExecErrorPrintBookmarkTitle = 724,
    kZVExecErrorPrintBookmarkLevel = 725,
    kZVExecErrorPrintBookmarkPosition = 726,
    kZVExecErrorPrintBookmarkInitially = 727,
};

class ZVPrint : public ZVStatement
{
  public:
    ZVPrint() = default;
    ~ZVPrint() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    enum Kind : uint8_t
    {
        kAllCards,
        kBreak,
        kCardOrStack,
        kMarkedCards,
        kSomeCards,
        kAnchor,
        kLink,
        kBookmark,
        kUnicodeBookmark,
        kLinkToAnchor,
        kLinkToUrl,
    };

    ZVParseStatus ParseAnchor(ZVScriptPoint &x_point);
    ZVParseStatus ParseLink(ZVScriptPoint &x_point);
    ZVParseStatus ParseBookmark(ZVScriptPoint &x_point);
    ZVParseStatus ParseCards(ZVScriptPoint &x_point);
    ZVParseStatus ParseArea(ZVScriptPoint &x_point);
    void ExecAnchor(ZVExecContext &x_context);
    void ExecLink(ZVExecContext &x_context);
    void ExecBookmark(ZVExecContext &x_context);
    void ExecCards(ZVExecContext &x_context);

    Kind m_kind = kCardOrStack;
    // The card or stack printed, or the stack whose cards are (null: the default stack's).
    ZVChunk *m_object = nullptr;
    // The number of cards; the anchor's name, the link's target or the bookmark's title.
    ZVExpression *m_count = nullptr;
    ZVExpression *m_text = nullptr;
    ZVExpression *m_from = nullptr;
    ZVExpression *m_to = nullptr;
    // The page rectangle of a card, or the link's area.
    ZVExpression *m_into = nullptr;
    // The anchor's point or the bookmark's position.
    ZVExpression *m_at = nullptr;
    ZVExpression *m_level = nullptr;
    ZVExpression *m_initially = nullptr;
    bool m_closed = false;
};
