// The one engine-wide stack that shows tooltips. Controls hand it their tip when the pointer enters them;
// cards feed it the pointer's moves and hide or clear it on presses, keys and leaves. After the tooltip
// delay it opens a small window at the pointer sized to the text, line by line, and closes it again after
// the display time. Its timing goes through the screen's delayed messages ("internal" opens, "internal2"
// closes), so a wait of the engine drives it.
#pragma once

#include <cstdint>

#include "engine/stacks/stack.h"

class ZVCard;
struct ZVFont;

class ZVTooltipStack : public ZVStack
{
  public:
    ZVTooltipStack();
    ~ZVTooltipStack() override;

    // The text of the control the pointer entered: the same text does nothing, an empty one clears.
    void SetTip(ZVStringRef p_text);
    // A move over a card (card coordinates) while no button is pressed.
    void MouseMoved(int32_t p_x, int32_t p_y, ZVCard *p_card);
    // A press or a key: the window closes, the text stays for the next move.
    void Hide();
    // The pointer left the card or no control took it: the window closes and the text goes.
    void Clear();
    void ForgetCard(ZVCard *p_card);
    // Opens the window at the last move when the text, the card and its stack allow it.
    void ShowTip();

    void Timer(ZVNameRef p_name, ZVParameter *p_parameters) override;

    // The open tip as its window shows it, the area of the stack's own coordinates: the back colour, the
    // lines in black at x 4, each h + 3 below the last (h the font's ascent and descent), a 1-pixel
    // border. Null while closed or when memory runs out; the caller destroys it.
    struct ZVImageBitmap *RenderTip(const ZVRectangle &p_area);

    ZVStringRef GetTip() const { return m_tip; }
    bool IsShown() const { return m_shown; }
    // Whether the window is open now.
    bool IsTipOpen() const { return IsOpen() && !GetState(kZVStackStateClosing); }

  private:
    void CloseWindow();
    void CancelTimers();
    void Schedule(ZVNameRef p_name, uint32_t p_delay_ms);

    ZVStringRef m_tip = nullptr;
    int16_t m_x = 0;
    int16_t m_y = 0;
    ZVObjectHandle m_card;
    ZVFont *m_font = nullptr;
    // Set once the window opened for the current text; the display time closing the window leaves it set,
    // so further moves over the same control do not open it again.
    bool m_shown = false;
};

// The engine's tooltip stack, or null when none was made.
ZVTooltipStack *ZVTooltipStackGet();
// The stack the engine keeps through its whole life; null when it cannot be made.
ZVTooltipStack *ZVTooltipStackCreate();
void ZVTooltipStackInstallSeams();
