// The rate popup of a player's controller bar as a window of its own ("Player Rate"), opened by Shift on a
// step button over the two step buttons. It draws a horizontal slider from -3 to 3 with its thumb at the
// player's playRate; a press on its track sets the rate there, the thumb drags, and a release after a
// change of the rate sends "playRateChanged". A press outside it or Escape closes it. Without a user
// interface the player draws the same slider inside itself instead.
#pragma once

#include "engine/media/player.h"
#include "engine/media/player_popup_stack.h"

class ZVPlayerRateStack : public ZVPlayerPopupOf<ZVPlayerRateStack>
{
  public:
    static constexpr const char *kName = "Player Rate";

    // The slider's parts in the popup's own coordinates, front-most first: 7 the thumb, 5 the track, 6 the
    // popup.
    static constexpr uint32_t kHitOrder[] = {kZVPlayerPartRateThumb, kZVPlayerPartRateTrack, kZVPlayerPartRatePopup};

    ZVPlayerRateStack();

    void OpenFor(ZVPlayer *p_player);

    ZVRectangle GetPartRect(uint32_t p_part);
    // A press on the thumb starts a drag; one elsewhere sets the rate there. False once the player is gone.
    bool PressPart(uint32_t p_part);
    void DrawPopup(ZVContext *p_context) override;

  protected:
    void Dragged(int32_t p_x, int32_t p_y) override;
    void Released() override;

  private:
    void SetRateFromX(int32_t p_x);
};
