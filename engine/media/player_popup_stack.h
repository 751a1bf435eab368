// What the two popups of a player's controller bar share when they are windows of their own (a program
// with a user interface): a small stack made once and kept by the dispatcher, opened as the active popup
// in popup mode at a rectangle given in the player's card, with the player's stack as its parent window.
// It takes every press while open; the release of the press that opened it goes back to the player's
// stack, which saw that press. Its one control covers the card and draws what the popup shows.
#pragma once

#include <new>

#include "engine/objects/object_handle.h"
#include "engine/stacks/stack.h"

class ZVContext;
class ZVPlayer;

class ZVPlayerPopupStack : public ZVStack
{
  public:
    // The popup's size in card pixels and the player's controller bit that says it is shown.
    ZVPlayerPopupStack(int32_t p_width, int32_t p_height, uint8_t p_shown_bit);
    ~ZVPlayerPopupStack() override;

    // Whether players show their popups as windows: only when the program has a user interface.
    static bool IsWindowed();

    // The player it serves (null once that player is gone).
    ZVPlayer *GetPlayer();

    // Closes the window, forgets the active popup and clears the player's bit (the player redrawn).
    void Close() override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseUp(uint32_t p_button) override;

    virtual void DrawPopup(ZVContext *p_context) = 0;

  protected:
    // Opens for the player at the rectangle in its card (the border-inset rectangle's coordinates).
    void OpenAt(ZVPlayer *p_player, const ZVRectangle &p_card_rect);
    // A press began here (the opening press's release is no longer passed back).
    void NotePress() { m_pressed_since_open = true; }
    // The pointer moved while a part was pressed, and the release that ends the press.
    virtual void Dragged(int32_t, int32_t) {}
    virtual void Released() {}
    // Made once: the name, the dispatcher as owner, one of its transient stacks.
    static bool Register(ZVPlayerPopupStack *p_stack, const char *p_name);
    // Whether there is a dispatcher to keep a popup.
    static bool CanRegister();
    // The player's rectangle inside its border, where the controller bar lies.
    static ZVRectangle GetControllerArea(ZVPlayer *p_player);

    ZVRectangle m_rect = {0, 0, 0, 0};
    uint32_t m_pressed_part = 0;
    int32_t m_mouse_x = -1, m_mouse_y = -1;

  private:
    ZVObjectHandle m_player;
    uint8_t m_shown_bit;
    // Whether a press came since the popup opened (the release of the opening press does not count).
    bool m_pressed_since_open = false;
};

// One popup of a kind for the whole engine: T names itself with kName and is made on first use. T lists its
// parts front-most first in kHitOrder, gives each part's rectangle in the popup's own coordinates with
// GetPartRect, and takes a press on a part with PressPart, which answers false when the press did nothing.
template <class T> class ZVPlayerPopupOf : public ZVPlayerPopupStack
{
  public:
    // The front-most part under a point in the popup's own coordinates (0 outside the popup).
    uint32_t HitPart(int32_t p_x, int32_t p_y)
    {
        for (uint32_t t_part : T::kHitOrder)
        {
            ZVRectangle t_rect = static_cast<T *>(this)->GetPartRect(t_part);
            if (p_x >= t_rect.x && p_y >= t_rect.y && p_x < t_rect.x + t_rect.width && p_y < t_rect.y + t_rect.height)
                return t_part;
        }
        return 0;
    }

    bool MouseDown(uint32_t) override
    {
        NotePress();
        // A press outside, or one that did nothing, closes the popup: it takes every press, so staying open
        // would leave the program answering nothing but Escape.
        uint32_t t_part = HitPart(m_mouse_x, m_mouse_y);
        if (t_part == 0 || !static_cast<T *>(this)->PressPart(t_part))
            Close();
        return true;
    }

    // The popup, made on first use (null when it cannot be made).
    static T *Get()
    {
        if (s_instance == nullptr && CanRegister())
        {
            T *t_stack = new (std::nothrow) T();
            if (Register(t_stack, T::kName))
                s_instance = t_stack;
        }
        return Find();
    }
    // The popup when it was made, else null.
    static T *Find() { return static_cast<T *>(s_instance); }

  protected:
    ZVPlayerPopupOf(int32_t p_width, int32_t p_height, uint8_t p_shown_bit)
        : ZVPlayerPopupStack(p_width, p_height, p_shown_bit)
    {
    }
    ~ZVPlayerPopupOf() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

  private:
    // Held as the base: the popup's own part is gone by the time this destructor clears it.
    static inline ZVPlayerPopupStack *s_instance = nullptr;
};
