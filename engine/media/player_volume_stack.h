// The volume popup of a player's controller bar as a window of its own, for a program with a user
// interface: a small stack ("Player Volume") made once and kept by the dispatcher, opened as the active
// popup just above the player's volume button. It draws a vertical slider (track, level and knob) at the
// player's loudness; a press on its track sets the loudness there, the knob drags, a press elsewhere or
// Escape closes it. Without a user interface the player draws the same slider inside itself instead.
#pragma once

#include "engine/objects/object_handle.h"
#include "engine/stacks/stack.h"

class ZVPlayer;

class ZVPlayerVolumeStack : public ZVStack
{
  public:
    ZVPlayerVolumeStack();
    ~ZVPlayerVolumeStack() override;

    // The popup of the engine, made on first use (null when it cannot be made).
    static ZVPlayerVolumeStack *Get();
    // The popup when it was made, else null.
    static ZVPlayerVolumeStack *Find();
    // Whether players show the popup as a window: only when the program has a user interface.
    static bool IsWindowed();

    void OpenFor(ZVPlayer *p_player);
    // The player it serves while open (null once that player is gone).
    ZVPlayer *GetPlayer();

    void Close() override;
    bool KeyDown(ZVStringRef p_text, uint32_t p_key) override;
    bool MouseMove(int32_t p_x, int32_t p_y) override;
    bool MouseDown(uint32_t p_button) override;
    bool MouseUp(uint32_t p_button) override;

    // The slider's parts in the popup's own coordinates: 3 the track, 4 the knob, 16 the level, 2 the
    // popup; the part under a point (0 outside the popup).
    ZVRectangle GetPartRect(uint32_t p_part);
    uint32_t HitPart(int32_t p_x, int32_t p_y);
    void DrawSlider(class ZVContext *p_context);

  private:
    void SetLoudnessFromY(int32_t p_y);

    ZVObjectHandle m_player;
    ZVRectangle m_rect = {0, 0, 0, 0};
    uint32_t m_pressed_part = 0;
    // Whether a press came since the popup opened (the release of the opening press does not count).
    bool m_pressed_since_open = false;
    int32_t m_mouse_x = -1, m_mouse_y = -1;
};
