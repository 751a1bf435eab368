// The attribute setters of runs that the text-range properties, the style import and the format importers
// share, so that text built from any source obeys the same rules.

#include "engine/objects/object.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/object_properties_private.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_run.h"
#include "engine/text/text_run_images.h"
#include "foundation/name.h"
#include "foundation/string.h"

// Interned copy of a string; false when memory runs out.
static bool s_intern(ZVStringRef p_text, ZVStringRef &r_interned)
{
    ZVValueRef t_unique;
    if (!ZVValueInter(p_text, t_unique))
        return false;
    // Interning a string yields a string, so the cast holds. The caller receives the reference and
    // must release it.
    r_interned = static_cast<ZVStringRef>(t_unique);
    return true;
}

// Turns the string into a name and leaves storage and flag to SetTextFontName. Null and empty both
// mean that the run has no font of its own.
bool ZVBlock::SetTextFont(ZVStringRef p_font)
{
    if (p_font == nullptr || ZVStringIsEmpty(p_font))
        return SetTextFontName(nullptr);
    ZVNameRef t_name;
    if (!ZVNameCreate(p_font, t_name))
        return false;
    bool t_ok = SetTextFontName(t_name);
    // SetTextFontName retained the name for the run, so the reference made here is released
    // whether or not it succeeded.
    ZVValueRelease(t_name);
    return t_ok;
}

bool ZVBlock::SetTextFontName(ZVNameRef p_font)
{
    if (p_font == nullptr || ZVNameIsEmpty(p_font))
    {
        // OwnAttributes can succeed with m_attrs still null, hence the test below; clearing does
        // not demand a record. The setting path uses EnsureAttributes instead and then writes
        // through m_attrs untested.
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
        {
            ZVValueRelease(m_attrs->text_font);
            m_attrs->text_font = nullptr;
        }
        m_flags &= ~kZVBlockFlagTextFont;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    // Retain comes before release: if p_font is the name already held, releasing first could drop
    // its last reference.
    ZVValueRetain(p_font);
    ZVValueRelease(m_attrs->text_font);
    m_attrs->text_font = p_font;
    m_flags |= kZVBlockFlagTextFont;
    return true;
}

// The flag, not the number, tells whether the run has its own size: a pointer to 0 stores 0 with
// the bit set, while null stores 0 with the bit clear.
bool ZVBlock::SetTextSize(const uint16_t *p_size)
{
    if (p_size == nullptr)
    {
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
            m_attrs->text_size = 0;
        m_flags &= ~kZVBlockFlagTextSize;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->text_size = *p_size;
    m_flags |= kZVBlockFlagTextSize;
    return true;
}

// Here 0 itself means no own style, so it clears the bit; SetStyleKind can store a 0 with the bit
// set.
bool ZVBlock::SetTextStyle(ZVTextStyle p_style)
{
    if (p_style == 0)
    {
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
            m_attrs->text_style = 0;
        m_flags &= ~kZVBlockFlagTextStyle;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->text_style = p_style;
    m_flags |= kZVBlockFlagTextStyle;
    return true;
}

// Passed by pointer because 0 is a shift a run can hold as its own; only null removes it.
bool ZVBlock::SetTextShiftValue(const int16_t *p_shift)
{
    if (p_shift == nullptr)
    {
        if (!OwnAttributes())
            return false;
        if (m_attrs != nullptr)
            m_attrs->text_shift = 0;
        m_flags &= ~kZVBlockFlagTextShift;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->text_shift = *p_shift;
    m_flags |= kZVBlockFlagTextShift;
    return true;
}

// The shared body of linkText and metadata: the old string goes, an empty one clears the bit.
static bool s_set_string(ZVBlock *p_run, ZVStringRef p_text, ZVStringRef &x_slot, uint32_t p_bit, uint32_t &x_flags)
{
    ZVValueRelease(x_slot);
    x_slot = nullptr;
    if (p_text == nullptr || ZVStringIsEmpty(p_text))
    {
        x_flags &= ~p_bit;
        return true;
    }
    ZVStringRef t_interned;
    if (!s_intern(p_text, t_interned))
    {
        // The old string is already gone, so a failure leaves the slot null and the bit clear, not
        // the earlier value.
        x_flags &= ~p_bit;
        return false;
    }
    // The slot takes over the reference from s_intern without another retain; the release at the
    // top of the next call balances it.
    x_slot = t_interned;
    x_flags |= p_bit;
    (void)p_run;
    return true;
}

bool ZVBlock::SetLinkText(ZVStringRef p_text)
{
    // With no attributes there is no string to release, so clearing need not create a record.
    if ((p_text == nullptr || ZVStringIsEmpty(p_text)) && m_attrs == nullptr)
    {
        m_flags &= ~kZVBlockFlagLinkText;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    return s_set_string(this, p_text, m_attrs->link_text, kZVBlockFlagLinkText, m_flags);
}

bool ZVBlock::SetMetadata(ZVStringRef p_text)
{
    if ((p_text == nullptr || ZVStringIsEmpty(p_text)) && m_attrs == nullptr)
    {
        m_flags &= ~kZVBlockFlagMetadata;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    return s_set_string(this, p_text, m_attrs->metadata, kZVBlockFlagMetadata, m_flags);
}

bool ZVBlock::SetImageSource(ZVStringRef p_text)
{
    if (m_attrs != nullptr && HasImage())
    {
        // The image is closed only while the run is open. Closing may delete a picture loaded from
        // a file or URL, so the pointer is dropped straight after.
        if (m_open_count != 0 && m_attrs->image != nullptr)
            ZVBlockCloseImage(m_attrs->image);
        m_attrs->image = nullptr;
    }
    if ((p_text == nullptr || ZVStringIsEmpty(p_text)) && m_attrs == nullptr)
    {
        m_flags &= ~kZVBlockFlagImageSource;
        return true;
    }
    if (!EnsureAttributes())
        return false;
    m_attrs->image = nullptr;
    bool t_ok = s_set_string(this, p_text, m_attrs->image_source, kZVBlockFlagImageSource, m_flags);
    // The old source is gone even when storing the new one failed, so the width is reset in both
    // cases.
    m_width = 0;
    // A run that is not open only stores the source and resolves no image here.
    if (t_ok && m_open_count != 0)
        ResolveImage();
    return t_ok;
}

void ZVBlock::SetVisited(bool p_visited)
{
    if (p_visited)
        m_flags |= kZVBlockFlagVisited;
    else
        m_flags &= ~kZVBlockFlagVisited;
}

void ZVBlock::SetFlagged(bool p_flagged)
{
    if (p_flagged)
        m_flags |= kZVBlockFlagFlagged;
    else
        m_flags &= ~kZVBlockFlagFlagged;
}

bool ZVBlock::SetStyleKind(uint32_t p_kind, bool p_on)
{
    ZVTextStyle t_style;
    if (!GetTextStyle(t_style))
    {
        // An own style replaces the whole style word, so the change starts from the field's
        // effective style. If the field is bold, turning italic on must give bold italic, not
        // italic alone. The constant serves when no field is found.
        ZVObject *t_field = m_paragraph != nullptr ? ZVFieldAsObject(m_paragraph->GetOwner()) : nullptr;
        t_style = t_field != nullptr ? ZVObjectGetEffectiveTextStyle(t_field) : ZVTextStyle(0x55);
    }
    t_style = ZVObjectTextStyleSetKind(t_style, p_kind, p_on);
    if (!EnsureAttributes())
        return false;
    // A style word of 0 would read as no style; the run keeps an own style even when every kind is off.
    m_attrs->text_style = t_style;
    m_flags |= kZVBlockFlagTextStyle;
    return true;
}
