// The volume popup of a player's controller bar as a window of its own ("Player Volume"), opened just
// above the player's volume button. It draws a vertical slider (track, level and knob) at the player's
// loudness; a press on its track sets the loudness there, the knob drags, a press elsewhere or Escape
// closes it. Without a user interface the player draws the same slider inside itself instead.
#pragma once

#include "engine/media/player.h"
#include "engine/media/player_popup_stack.h"

class ZVPlayerVolumeStack : public ZVPlayerPopupOf<ZVPlayerVolumeStack>
{
  public:
    static constexpr const char *kName = "Player Volume";

    // The slider's parts in the popup's own coordinates: 3 the track, 4 the knob, 16 the level, 2 the
    // popup; a press finds the knob first, then the track, then the popup (the level is drawn only).
    static constexpr uint32_t kHitOrder[] = {kZVPlayerPartVolumeKnob, kZVPlayerPartVolumeTrack, kZVPlayerPartVolumeArea};

    ZVPlayerVolumeStack();

    void OpenFor(ZVPlayer *p_player);

    ZVRectangle GetPartRect(uint32_t p_part);
    // A press on the knob starts a drag; one elsewhere sets the loudness there.
    bool PressPart(uint32_t p_part);
    void DrawPopup(ZVContext *p_context) override;

  protected:
    void Dragged(int32_t p_x, int32_t p_y) override;

  private:
    void SetLoudnessFromY(int32_t p_y);
};
