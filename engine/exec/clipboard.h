// A clipboard as the engine sees it: the system clipboard or the drag board, each over its store
// (ZVClipboardStore). Typed adds put every form other programs read (text as UTF-16 and native, styled
// text as RTF, HTML and text, images with their kind, file lists with their text); typed copies take the
// best form there and convert it. Styled text goes through the engine's template field.
#pragma once

#include <cstdint>

#include "engine/exec/raw_clipboard.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVParagraph;

class ZVClipboard
{
  public:
    ZVClipboard(ZVClipboardStore &(*p_store)(), bool p_drag_board) : m_store(p_store), m_drag_board(p_drag_board) {}

    ZVClipboardStore &Store() const { return m_store(); }
    bool IsDragBoard() const { return m_drag_board; }
    // No item and no private data.
    bool IsEmpty() const;
    // Drops the contents, private data included.
    void Clear();

    // ---- Adding: each answers whether every form it stores was stored.
    bool AddText(ZVStringRef p_text);
    bool AddRTFText(ZVDataRef p_rtf);
    bool AddHTMLText(ZVStringRef p_html);
    bool AddStyledTextArray(ZVExecContext &x_context, ZVArrayRef p_array);
    // The engine's styled-text pickle (a pickled ZVStyledText) with its RTF, HTML and text; false, with
    // nothing stored, for data that is no such pickle.
    bool AddStyledText(ZVDataRef p_pickle);
    // Whether the data reads as a styled-text pickle.
    static bool IsStyledTextPickle(ZVDataRef p_data);
    bool AddRTF(ZVDataRef p_rtf);
    bool AddHTML(ZVStringRef p_html);
    // A kind stored as given (PNG, GIF, JPEG, metafiles, objects).
    bool AddKind(uint32_t p_kind, ZVDataRef p_data);
    bool AddBMP(ZVDataRef p_bmp);
    // PNG, GIF, JPEG or BMP by the data's first bytes; false for anything else.
    bool AddImage(ZVDataRef p_data);
    bool AddFileList(ZVStringRef p_paths);
    void SetPrivateData(ZVValueRef p_value);

    // ---- Testing.
    bool Has(uint32_t p_kind) const;
    bool HasText() const;
    bool HasStyledTextOrConvertible() const;
    bool HasTextOrConvertible() const;
    bool HasBitmap() const;
    bool HasImage() const;
    bool HasFileList() const;
    bool HasPrivateData() const { return Store().private_data != nullptr; }

    // ---- Copying: a new reference for the caller; false when the form is not there or cannot be made.
    bool CopyKind(uint32_t p_kind, ZVDataRef &r_data) const;
    bool CopyAsText(ZVStringRef &r_text) const;
    bool CopyAsFileList(ZVStringRef &r_paths) const;
    bool CopyAsHTML(ZVStringRef &r_html) const;
    bool CopyAsBMP(ZVDataRef &r_bmp) const;
    bool CopyAsImage(ZVDataRef &r_data) const;
    bool CopyAsRTFText(ZVDataRef &r_rtf) const;
    bool CopyAsHTMLText(ZVStringRef &r_html) const;
    bool CopyAsStyledTextArray(ZVExecContext &x_context, ZVArrayRef &r_array) const;
    // The styled-text pickle: as stored, else made from the RTF, the HTML or the text there.
    bool CopyAsStyledText(ZVDataRef &r_pickle) const;
    bool CopyPrivateData(ZVValueRef &r_value) const;

  private:
    bool AddTextToItem(ZVStringRef p_text);
    // The styled forms of a paragraph list (taken and deleted): the pickle (made from the paragraphs when
    // not given), RTF, HTML, then its text.
    bool AddParagraphs(ZVParagraph *p_paragraphs, ZVDataRef p_pickle = nullptr);
    // The contents as paragraphs of the template field (the caller deletes them); null when none.
    ZVParagraph *CopyAsParagraphs() const;
    bool AddTyped(uint32_t p_kind, ZVDataRef p_data);

    ZVClipboardStore &(*m_store)();
    bool m_drag_board;
};

ZVClipboard &ZVClipboardGetSystem();
ZVClipboard &ZVClipboardGetDragBoard();
