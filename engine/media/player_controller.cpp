// The player's controller bar: the bottom 26 pixels of the border-inset rectangle, holding the volume
// button, the play button, the time well with its bands, markers and thumb, and the two step buttons. Its
// geometry, hit testing, drawing and mouse handling. Times are 64-bit products before their divisions; a
// division by a duration of 0 takes the stated fallback instead.
//
// With a user interface the two popups are windows of their own (player_volume_stack.h and
// player_rate_stack.h). Without one, while shown, they are drawn inside the player: the volume slider above
// the volume button, where its hit areas (the volume area, track and knob) already are, and the rate
// slider (opened by Shift on a step button) over the two step buttons, taking the presses there, a press
// outside it closing it.
#include "engine/media/player.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/control_drawing.h"
#include "engine/media/platform_player.h"
#include "engine/media/player_rate_stack.h"
#include "engine/media/player_volume_stack.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/input_services.h"
#include "engine/objects/modifier_keys.h"
#include "engine/objects/object_appearance.h"
#include "graphics/layer_effects.h"

namespace
{
constexpr int32_t kButton = 26;
constexpr int32_t kThumbWidth = 13;
constexpr int32_t kVolumeAreaHeight = 78;
constexpr uint16_t kControllerGrey = 0x2222;

// Positions saturate to the signed 16-bit range and sizes to 0..65535 instead of wrapping, so
// callers may compute in 64 bits without checks. A negative width or height becomes 0, which
// Inside treats as an empty part that cannot be hit.
ZVRectangle Rect(int64_t p_x, int64_t p_y, int64_t p_width, int64_t p_height)
{
    auto t_clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); };
    auto t_clampu = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 65535)); };
    return ZVRectangle{t_clamp16(p_x), t_clamp16(p_y), t_clampu(p_width), t_clampu(p_height)};
}

// The right and bottom edges are exclusive, so neighbouring buttons never both claim a pixel: with
// x 0 and width 26, the columns 0 to 25 are inside and 26 belongs to the next part.
bool Inside(const ZVRectangle &p_rect, int32_t p_x, int32_t p_y)
{
    return p_rect.width != 0 && p_rect.height != 0 && p_x >= p_rect.x && p_y >= p_rect.y &&
           p_x < p_rect.x + p_rect.width && p_y < p_rect.y + p_rect.height;
}

// p × span / d, or the fallback when d is 0.
int64_t Scale(uint64_t p_value, int64_t p_span, uint64_t p_duration, int64_t p_fallback)
{
    // The quotient is truncated and a negative span counts as 0. For example 2500 of 10000 over a
    // span of 187 gives 46. The result is not capped at the span, so a caller that needs that caps
    // the value first, as the thumb does.
    if (p_duration == 0)
        return p_fallback;
    return int64_t(p_value * uint64_t(std::max<int64_t>(p_span, 0)) / p_duration);
}

// Maps 0..1 to a 16-bit channel, rounded to the nearest value: 0.219608 becomes 14392, which is
// 0x3838.
ZVColor Grey(double p_level)
{
    uint16_t t_channel = uint16_t(p_level * 65535.0 + 0.5);
    return ZVColor{t_channel, t_channel, t_channel};
}

// Turns fractions of a rectangle into a pixel position, adding 0.5 before the truncating cast. In
// a 26-pixel button at x 0, the fraction 0.28 gives 7.28 + 0.5, so pixel 7. Glyphs given this way
// scale with their part.
ZVPoint At(const ZVRectangle &p_rect, double p_fx, double p_fy)
{
    return ZVPoint{int16_t(p_rect.x + p_fx * p_rect.width + 0.5), int16_t(p_rect.y + p_fy * p_rect.height + 0.5)};
}

// The buffer holds 8 points and the count is not checked, so a shape passed here must have at most
// 8. The largest used below, the speaker, has 6.
void FillShape(ZVContext *p_context, const ZVRectangle &p_rect, std::initializer_list<std::pair<double, double>> p_points)
{
    ZVPoint t_points[8];
    uint16_t t_count = 0;
    for (const auto &t_point : p_points)
        t_points[t_count++] = At(p_rect, t_point.first, t_point.second);
    p_context->FillPolygon(t_points, t_count);
}

// Draws one upright bar of a button glyph, with its left edge at the given fraction. In a 26-pixel
// button it is 4 wide and 10 high and starts 8 pixels down.
void FillBar(ZVContext *p_context, const ZVRectangle &p_rect, double p_fx)
{
    p_context->FillRect(Rect(int64_t(p_rect.x + p_fx * p_rect.width + 0.5), int64_t(p_rect.y + 0.3 * p_rect.height + 0.5),
                             int64_t(0.15 * p_rect.width + 0.5), int64_t(0.4 * p_rect.height + 0.5)),
                        false);
}

// The thumb gradient: grey, white, grey, running up through the centre.
void SetThumbGradient(ZVContext *p_context, int16_t p_x, int16_t p_bottom, int16_t p_top)
{
    // The gradient structure refers to these arrays by pointer. Being static, they remain valid
    // after this function returns, while the gradient may still be set on the context.
    static const uint16_t kOffsets[] = {0, 32768, 65535};
    static const uint32_t kColors[] = {0xFFB7B7B7, 0xFFFFFFFF, 0xFFB7B7B7};
    ZVContextGradient t_gradient;
    t_gradient.kind = 3;
    t_gradient.from = ZVPoint{p_x, p_bottom};
    t_gradient.to = ZVPoint{p_x, p_top};
    // The third point lies at right angles to the from-to line and at the same distance. With a
    // bottom of 18 and a top of 7 it is 11 pixels to the left of the first point.
    t_gradient.via = ZVPoint{int16_t(p_x + (p_top - p_bottom)), p_bottom};
    t_gradient.count = 3;
    t_gradient.offsets = kOffsets;
    t_gradient.colors = kColors;
    p_context->SetGradient(&t_gradient);
}

// A layer whose only effect is an inner shadow of the colour (alpha highest) at the offset.
bool BeginInnerShadow(ZVContext *p_context, const ZVRectangle &p_rect, uint32_t p_color, float p_dx, float p_dy)
{
    ZVGLayerEffects t_effects;
    t_effects.has_inner_shadow = true;
    t_effects.inner_shadow.color = p_color;
    t_effects.inner_shadow.blend_mode = ZVGBlendMode(0);
    t_effects.inner_shadow.size = 0;
    t_effects.inner_shadow.spread = 0;
    t_effects.inner_shadow.x_offset = p_dx;
    t_effects.inner_shadow.y_offset = p_dy;
    // The caller must keep this result: drawing continues either way, but End is called only when
    // a layer was really begun.
    return p_context->BeginWithEffects(t_effects, p_rect);
}
} // namespace

ZVRectangle ZVPlayer::GetControllerRect() const
{
    // Without a border, a player at y 10 with height 200 gets its bar at y 184, ending at 210. The
    // position is measured up from the bottom edge, so in a player shorter than the bar, the bar
    // starts above the player's top.
    ZVRectangle t_rect = m_rect;
    if (GetFlag(kZVObjectFlagShowBorder))
        t_rect = ZVU_reduce_rect(t_rect, GetBorderWidth());
    return Rect(t_rect.x, int64_t(t_rect.y) + t_rect.height - kZVPlayerControllerHeight, t_rect.width,
                kZVPlayerControllerHeight);
}

// Nothing here is cached: each rectangle is worked out from the bar and the current loudness,
// times and flags, so drawing and hit testing agree. Parts build on one another, the knob on the
// track, the track on the volume area, and the time parts on the well. A part that does not fit or
// does not apply comes back with width 0, which callers test for.
ZVRectangle ZVPlayer::GetPartRect(uint32_t p_part, const ZVRectangle &p_bar)
{
    const int64_t x = p_bar.x, y = p_bar.y, w = p_bar.width;
    switch (p_part)
    {
    case kZVPlayerPartVolumeButton:
        return Rect(x, y, kButton, kButton);
    case kZVPlayerPartVolumeArea:
        return Rect(x, y - kVolumeAreaHeight, kButton, kVolumeAreaHeight);
    case kZVPlayerPartVolumeTrack:
    {
        ZVRectangle v = GetPartRect(kZVPlayerPartVolumeArea, p_bar);
        // The margin that centres the 6-pixel track also insets it at top and bottom. For the 26
        // by 78 area it is 10, which leaves a track 58 high.
        int64_t m = (int64_t(v.width) - 6) / 2;
        return Rect(v.x + m, v.y + m, 6, int64_t(v.height) - 2 * m);
    }
    case kZVPlayerPartVolumeKnob:
    {
        ZVRectangle t = GetPartRect(kZVPlayerPartVolumeTrack, p_bar);
        // The knob is 13 high, so it travels the track height less 13, here 45. Loudness 100 puts
        // it at the track's top, 0 puts it 45 lower, and 50 puts it 23 lower because 22.5 is
        // truncated to 22 before the subtraction.
        int64_t t_span = int64_t(t.height) - 13;
        return Rect(x + 6, t.y + t.height - 13 - t_span * m_play_loudness / 100, 13, 13);
    }
    case kZVPlayerPartPlay:
        return Rect(x + kButton, y, kButton, kButton);
    case kZVPlayerPartStepBack:
        // The step buttons appear once the bar is 156 wide, six button widths. Below that both are
        // empty and the well takes their space.
        return w >= 156 ? Rect(x + w - 52, y, kButton, kButton) : ZVRectangle{0, 0, 0, 0};
    case kZVPlayerPartStepForward:
        return w >= 156 ? Rect(x + w - 26, y, kButton, kButton) : ZVRectangle{0, 0, 0, 0};
    case kZVPlayerPartWell:
        // The well starts after the volume and play buttons and is dropped when less than one
        // button width would remain. A bar of 155 gives a well of 103, while a bar of 156 gives
        // 52, because the step buttons then appear.
        if (w < 78)
            return ZVRectangle{0, 0, 0, 0};
        return Rect(x + 52, y, w < 156 ? w - 52 : w - 104, kButton);
    default:
        break;
    }
    ZVRectangle W = GetPartRect(kZVPlayerPartWell, p_bar);
    if (W.width == 0)
        return ZVRectangle{0, 0, 0, 0};
    uint64_t D = GetDuration();
    // Times are mapped over the well width less one thumb width, since the rectangles are placed
    // by their left edge. A well of 200 gives a span of 187.
    int64_t t_span = int64_t(W.width) - kThumbWidth;
    switch (p_part)
    {
    case kZVPlayerPartThumb:
        if (m_platform_player == nullptr)
            return ZVRectangle{0, 0, 0, 0};
        // The time is capped at the duration so the thumb cannot run past the span. At 5000 of
        // 10000 in a well of 200 the offset is 93, plus the fixed 2, so the thumb starts 95 pixels
        // into the well.
        return Rect(W.x + 2 + Scale(std::min(GetCurrentTime(), D), t_span, D, 0), W.y, kThumbWidth, W.height);
    case kZVPlayerPartStartMarker:
        return Rect(W.x + Scale(m_start_time, t_span, D, 0), W.y, kThumbWidth, W.height);
    case kZVPlayerPartEndMarker:
        // With a duration of 0 this marker falls back to the full span while the start marker
        // falls back to 0, so the two stand at opposite ends and do not overlap at the left.
        return Rect(W.x + Scale(m_end_time, t_span, D, t_span), W.y, kThumbWidth, W.height);
    case kZVPlayerPartSelectionBand:
    {
        int64_t a = Scale(m_start_time, t_span, D, 0), b = Scale(m_end_time, t_span, D, t_span);
        // Half a marker width is added so that the band runs from the middle of one marker to the
        // middle of the other. If the end lies before the start, Rect turns the negative width
        // into 0.
        return Rect(W.x + kThumbWidth / 2 + a, W.y, b - a, W.height);
    }
    case kZVPlayerPartVolumeLevel:
    {
        ZVRectangle t3 = GetPartRect(kZVPlayerPartVolumeTrack, p_bar);
        ZVRectangle t4 = GetPartRect(kZVPlayerPartVolumeKnob, p_bar);
        // The filled length follows the knob: it is 58 at loudness 100 and 13 at loudness 0, for
        // the 58-pixel track.
        return Rect(t3.x, t4.y + 2, t3.width, int64_t(t3.y) + t3.height - t4.y);
    }
    case kZVPlayerPartPlayedBand:
    {
        // The band is measured over the whole movie unless a non-empty selection is shown, in
        // which case it covers only the part of the selection already played.
        uint64_t lo = 0, hi = D;
        if (GetFlag(kZVPlayerFlagShowSelection) && m_start_time != m_end_time)
        {
            lo = m_start_time;
            hi = m_end_time;
        }
        uint64_t c = GetCurrentTime();
        // A current time of 0 counts as the band's start, which gives an empty band even when the
        // start lies after the end.
        if (c == 0)
            c = lo;
        // std::clamp requires its lower bound not to exceed the upper one, and the selection ends
        // may be reversed, hence min and max. With a selection of 2000 to 6000 of 10000, a time of
        // 4000 and a span of 187, the band runs from offset 37 to 74.
        c = std::clamp(c, std::min(lo, hi), std::max(lo, hi));
        int64_t a = Scale(lo, t_span, D, 0), b = Scale(c, t_span, D, 0);
        return Rect(W.x + kThumbWidth / 2 + a, W.y, b - a, W.height);
    }
    case kZVPlayerPartLoadedBand:
    {
        // Stays 0 without a movie, so the loaded band is then empty.
        uint64_t t_loaded = 0;
        if (HasMovie())
            m_platform_player->GetProperty(kZVPlatformPropertyLoadedTime, kZVPlatformPropertyTypeUInt64, &t_loaded);
        return Rect(W.x + kThumbWidth / 2, W.y, Scale(t_loaded, t_span, D, 0), W.height);
    }
    default:
        return ZVRectangle{0, 0, 0, 0};
    }
}

uint32_t ZVPlayer::HitPart(int32_t p_x, int32_t p_y)
{
    ZVRectangle B = GetControllerRect();
    ZVRectangle T = GetPartRect(kZVPlayerPartThumb, B);
    // Where the thumb covers a marker, only its core takes the thumb.
    ZVRectangle t_core = Rect(T.x, T.y + 7, 8, 11);
    // The thumb comes before the markers in the order below, so a marker under it could not be
    // grabbed without this test. With the thumb at x 100 and a marker at x 98, a press at x 104
    // takes the marker 3 pixels down and the thumb 10 pixels down. If both markers lie there, the
    // start marker wins.
    if (Inside(T, p_x, p_y))
        for (uint32_t t_marker : {kZVPlayerPartStartMarker, kZVPlayerPartEndMarker})
            if (Inside(GetPartRect(t_marker, B), p_x, p_y))
                return Inside(t_core, p_x, p_y) ? uint32_t(kZVPlayerPartThumb) : t_marker;
    // The order matters where parts overlap: the thumb and markers lie within the well, the knob
    // over the track, and the track within the volume area. The smaller part must come first or
    // the larger one would hide it.
    static const uint32_t kOrder[] = {kZVPlayerPartPlay,      kZVPlayerPartVolumeButton, kZVPlayerPartStepBack,
                                      kZVPlayerPartStepForward, kZVPlayerPartThumb,      kZVPlayerPartStartMarker,
                                      kZVPlayerPartEndMarker, kZVPlayerPartWell,         kZVPlayerPartVolumeKnob,
                                      kZVPlayerPartVolumeTrack, kZVPlayerPartVolumeArea};
    for (uint32_t t_part : kOrder)
        if (Inside(GetPartRect(t_part, B), p_x, p_y))
            return t_part;
    return kZVPlayerPartNone;
}

// ---- Drawing.

void ZVPlayer::DrawController(ZVContext *p_context)
{
    ZVRectangle B = GetControllerRect();
    // One pixel more than the bar at the left and top. RedrawController invalidates the same
    // rectangle, so the two must be changed together.
    ZVRectangle t_back = Rect(int64_t(B.x) - 1, int64_t(B.y) - 1, int64_t(B.width) + 1, 27);
    p_context->Save();
    p_context->ClipToRect(t_back);
    p_context->SetForeground(ZVColor{kControllerGrey, kControllerGrey, kControllerGrey});
    p_context->FillRect(t_back, false);

    // Colour 1 the back colour (else white), 2 the hilite colour (else the engine's), 0 the fore colour
    // (else the selection handles' colour).
    auto t_colour = [&](uint32_t p_index, const ZVColor &p_default) {
        // The slot is written by the lookup and read only when the lookup succeeds; otherwise the
        // default is returned.
        uint32_t t_slot;
        return ZVObjectGetColorSlot(this, p_index, t_slot) ? GetColors()[t_slot] : p_default;
    };
    ZVColor t_light = t_colour(kZVObjectColorBack, ZVColor{65535, 65535, 65535});
    ZVColor t_hilite = t_colour(kZVObjectColorHilite, g_engine.hilite_color);
    ZVColor t_mark = t_colour(kZVObjectColorFore, g_engine.selection_handle_color);
    // A selection whose ends are equal counts as none, so neither its band nor its markers are
    // drawn.
    bool t_show_selection = GetFlag(kZVPlayerFlagShowSelection) && m_start_time != m_end_time;

    ZVRectangle t_rect = GetPartRect(kZVPlayerPartVolumeButton, B);
    // The highlight goes down before the speaker shape, which would otherwise be painted over.
    if ((m_controller_state & kZVPlayerControllerVolumeShown) != 0)
    {
        p_context->SetForeground(t_hilite);
        p_context->FillRect(t_rect, false);
    }
    p_context->SetForeground(t_light);
    FillShape(p_context, t_rect, {{0.28, 0.4}, {0.28, 0.6}, {0.4, 0.6}, {0.5, 0.7}, {0.5, 0.3}, {0.4, 0.4}});
    uint32_t t_loudness = GetLoudness();
    // The sound waves: one line per step of loudness passed.
    static const struct
    {
        // The comparison is strict: loudness 30 shows no wave, 31 shows one and 96 shows all
        // three. Each wave is centred vertically by mirroring its top fraction, so 0.4 runs down
        // to 0.6, which is 6 pixels in a 26-pixel button.
        uint32_t level;
        double x, top;
    } kWaves[] = {{30, 0.6, 0.4}, {60, 0.7, 0.35}, {95, 0.8, 0.3}};
    for (const auto &t_wave : kWaves)
        if (t_loudness > t_wave.level)
        {
            ZVPoint t_top = At(t_rect, t_wave.x, t_wave.top), t_bottom = At(t_rect, t_wave.x, 1.0 - t_wave.top);
            p_context->FillRect(Rect(t_top.x - 1, t_top.y, std::max<int64_t>(1, t_rect.width / 20), t_bottom.y - t_top.y),
                                false);
        }

    t_rect = GetPartRect(kZVPlayerPartPlay, B);
    // The glyph shows what a press will do: a triangle while paused, two bars while playing.
    if (IsPaused())
        FillShape(p_context, t_rect, {{0.35, 0.3}, {0.35, 0.7}, {0.68, 0.5}});
    else
    {
        FillBar(p_context, t_rect, 0.3);
        FillBar(p_context, t_rect, 0.55);
    }

    ZVRectangle W = GetPartRect(kZVPlayerPartWell, B);
    if (W.width != 0)
    {
        // The track is 5 high and starts 10 down in the well. The bands drawn later are 3 high and
        // start 11 down, so a pixel of track shows above and below them.
        ZVRectangle t_track = Rect(W.x + 4, W.y + 10, int64_t(W.width) - 10, 5);
        bool t_layer = BeginInnerShadow(p_context, t_track, 0x38383838, 0, -1);
        p_context->SetForeground(ZVColor{0, 0, 0});
        p_context->FillRoundRect(t_track, 10, false);
        p_context->SetForeground(Grey(0.219608));
        p_context->FillRoundRect(Rect(W.x + 5, W.y + 13, int64_t(W.width) - 12, 2), 10, false);
        if (t_layer)
            p_context->End();

        // The bands are layered by drawing order: loaded first, then the selection, then the
        // played band, with the markers and the thumb on top. Reordering them would hide the
        // smaller bands.
        ZVRectangle R = GetPartRect(kZVPlayerPartLoadedBand, B);
        p_context->SetForeground(Grey(0.241245));
        p_context->FillRoundRect(Rect(int64_t(R.x) - 1, R.y + 11, R.width, 3), 30, false);
        if (t_show_selection)
        {
            R = GetPartRect(kZVPlayerPartSelectionBand, B);
            p_context->SetForeground(t_mark);
            p_context->FillRect(Rect(R.x, R.y + 11, R.width, 3), false);
        }
    }

    for (uint32_t t_part : {kZVPlayerPartStepForward, kZVPlayerPartStepBack})
    {
        t_rect = GetPartRect(t_part, B);
        // An empty rectangle means the bar is too narrow for step buttons.
        if (t_rect.width == 0)
            continue;
        // The bit is set by a press on the button and cleared on release, so the highlight lasts
        // as long as the button is held, even when the pointer slides off it.
        uint8_t t_bit = t_part == kZVPlayerPartStepForward ? kZVPlayerControllerStepForward : kZVPlayerControllerStepBack;
        if ((m_controller_state & t_bit) != 0)
        {
            p_context->SetForeground(t_hilite);
            p_context->FillRect(t_rect, false);
        }
        p_context->SetForeground(t_light);
        if (t_part == kZVPlayerPartStepForward)
        {
            FillBar(p_context, t_rect, 0.3);
            FillShape(p_context, t_rect, {{0.55, 0.3}, {0.55, 0.7}, {0.75, 0.5}});
        }
        else
        {
            FillShape(p_context, t_rect, {{0.2, 0.5}, {0.4, 0.3}, {0.4, 0.7}});
            FillBar(p_context, t_rect, 0.5);
        }
    }

    if (W.width != 0)
    {
        ZVRectangle R = GetPartRect(kZVPlayerPartPlayedBand, B);
        p_context->SetForeground(t_hilite);
        p_context->FillRoundRect(Rect(int64_t(R.x) - 1, R.y + 11, R.width, 3), 30, false);
        if (t_show_selection)
        {
            p_context->SetForeground(t_light);
            // Each marker is two small pointers in the same rectangle, one pointing down from the
            // top and one pointing up from the bottom, leaving the track between them visible.
            for (uint32_t t_part : {kZVPlayerPartStartMarker, kZVPlayerPartEndMarker})
            {
                ZVRectangle M = GetPartRect(t_part, B);
                FillShape(p_context, M, {{0.3, 0.05}, {0.7, 0.05}, {0.7, 0.1}, {0.5, 0.25}, {0.3, 0.1}});
                FillShape(p_context, M, {{0.3, 0.93}, {0.7, 0.93}, {0.7, 0.88}, {0.5, 0.73}, {0.3, 0.88}});
            }
        }
        ZVRectangle T = GetPartRect(kZVPlayerPartThumb, B);
        if (T.width != 0)
        {
            // The gradient is set inside its own Save and Restore pair to keep it from colouring
            // later fills.
            p_context->Save();
            SetThumbGradient(p_context, int16_t(T.x + 4), int16_t(T.y + 18), int16_t(T.y + 7));
            // The ellipse centred at (T.x + 4, T.y + 12.5), radii 9.6 and 8.8.
            p_context->FillArc(Rect(int64_t(T.x + 4 - 9.6 + 0.5), int64_t(T.y + 12.5 - 8.8 + 0.5), 19, 18), 0, 360, false);
            p_context->Restore();
        }
    }
    p_context->Restore();

    // Drawn after the Restore above because the slider stands above the bar, where the bar's clip
    // would cut it off.
    if ((m_controller_state & kZVPlayerControllerVolumeShown) != 0 && !ZVPlayerVolumeStack::IsWindowed())
        DrawVolumeSlider(p_context, B);
    if ((m_controller_state & kZVPlayerControllerRateShown) != 0 && !ZVPlayerPopupStack::IsWindowed())
        ZVPlayerDrawRateSlider(p_context, GetRatePopupRect(B), m_play_rate, GetHiliteColor());
}

// The rate popup P, over the two step buttons: a track from -3 to 3 across it, and a thumb at the rate.
ZVRectangle ZVPlayerRatePartRect(uint32_t p_part, const ZVRectangle &P, double p_rate)
{
    // For the usual popup of 52 by 26 the track is 42 by 6, placed 5 in and 10 down.
    ZVRectangle T5 = Rect(int64_t(P.x) + 5, int64_t(P.y) + 10, int64_t(P.width) - 10, int64_t(P.height) - 20);
    switch (p_part)
    {
    case kZVPlayerPartRatePopup:
        return P;
    case kZVPlayerPartRateTrack:
        return T5;
    case kZVPlayerPartRateThumb:
    {
        double t_rate = std::clamp(p_rate, -3.0, 3.0);
        int32_t d = T5.width / 2;
        // The first half centres the thumb for rate 0 and the second moves it in proportion to the
        // rate. With a 42-pixel track and a height of 26 this is 15 + 18 × rate / 3: 15 at rate 0,
        // 33 at 3 and -3 at -3, so the thumb overhangs the track slightly at both ends.
        int64_t t_offset = int64_t(d - P.height / 4 + (d - P.height / 8) * t_rate / 3);
        return Rect(T5.x + t_offset, int64_t(P.y) + P.height / 4, P.height / 2, P.height / 2);
    }
    default:
        return ZVRectangle{0, 0, 0, 0};
    }
}

bool ZVPlayerRateAtX(int32_t p_x, const ZVRectangle &P, double &r_rate)
{
    // Half the track width in pixels. A popup of 11 pixels or less has none, so the function
    // returns false without touching the rate, which also avoids dividing by 0.
    int32_t d = (P.width - 10) / 2;
    if (d <= 0)
        return false;
    // Distance from the track's middle, scaled so that each end is a rate of 3. In a popup 52 wide
    // the middle is at x + 26, and a press at x + 33 gives 7 × 3 / 21 = 1. Positions beyond the
    // ends are held at -3 or 3.
    r_rate = std::clamp(double(p_x - d - (P.x + 5)) * 3 / d, -3.0, 3.0);
    return true;
}

void ZVPlayerDrawRateSlider(ZVContext *p_context, const ZVRectangle &P, double p_rate, const ZVColor &p_hilite)
{
    ZVRectangle T5 = ZVPlayerRatePartRect(kZVPlayerPartRateTrack, P, p_rate);
    ZVRectangle K7 = ZVPlayerRatePartRect(kZVPlayerPartRateThumb, P, p_rate);
    p_context->Save();
    p_context->ClipToRect(P);
    p_context->SetForeground(p_hilite);
    p_context->FillRect(P, false);
    // The inner shadow's distance is a fifth of the track, at least 1, at the angle 4.10152.
    double t_distance = std::max(1, T5.width / 5);
    // Adding 0.5 and taking the floor rounds negative values to the nearest whole pixel too, where
    // a plain cast would not. A 42-pixel track has a distance of 8, giving the offset (-5, -7).
    bool t_layer = BeginInnerShadow(p_context, T5, 0x38000000, float(std::floor(t_distance * std::cos(4.10152) + 0.5)),
                                    float(std::floor(t_distance * std::sin(4.10152) + 0.5)));
    p_context->SetForeground(ZVColor{0, 0, 0});
    p_context->FillRoundRect(T5, 30, false);
    p_context->SetForeground(Grey(0.219608));
    p_context->FillRoundRect(Rect(int64_t(T5.x) + 1, int64_t(T5.y) + T5.height - 2, int64_t(T5.width) - 2, 2), 10, false);
    if (t_layer)
        p_context->End();
    SetThumbGradient(p_context, int16_t(K7.x + K7.width / 2), int16_t(K7.y + K7.height), K7.y);
    // The disc is 1.4 times the thumb's rectangle: for 13 pixels it is 18 across and starts 3 to
    // the left. The clip to the popup keeps this overhang from spilling outside.
    p_context->FillArc(Rect(K7.x + K7.width / 2 - int64_t(0.7 * K7.width), K7.y + K7.height / 2 - int64_t(0.7 * K7.height),
                            int64_t(1.4 * K7.width), int64_t(1.4 * K7.height)),
                       0, 360, false);
    p_context->Restore();
}

ZVRectangle ZVPlayer::GetRatePopupRect(const ZVRectangle &p_bar)
{
    // These are the same last 52 pixels the step buttons take in GetPartRect, so the popup covers
    // them exactly when they are present.
    return Rect(int64_t(p_bar.x) + p_bar.width - 2 * kButton, p_bar.y, 2 * kButton, kButton);
}

uint32_t ZVPlayer::HitRatePart(int32_t p_x, int32_t p_y, const ZVRectangle &p_bar)
{
    ZVRectangle P = GetRatePopupRect(p_bar);
    // The smallest part is tested first, since the thumb overlaps the track and both lie within
    // the popup.
    for (uint32_t t_part : {kZVPlayerPartRateThumb, kZVPlayerPartRateTrack, kZVPlayerPartRatePopup})
        if (Inside(ZVPlayerRatePartRect(t_part, P, m_play_rate), p_x, p_y))
            return t_part;
    return kZVPlayerPartNone;
}

ZVColor ZVPlayer::GetHiliteColor()
{
    uint32_t t_slot;
    return ZVObjectGetColorSlot(this, kZVObjectColorHilite, t_slot) ? GetColors()[t_slot] : g_engine.hilite_color;
}

// Only notes that the rate changed; the message waits for EndRateChange on release, so a drag
// through many rates sends one message rather than one for each move.
void ZVPlayer::SetRateFromPopup(double p_rate)
{
    if (p_rate != m_play_rate)
        m_rate_changed = true;
    m_play_rate = p_rate;
    ApplyPlayRate();
    RedrawIfVisible();
}

void ZVPlayer::EndRateChange()
{
    // One message for each press in the rate popup that changed the rate.
    if (!m_rate_changed)
        return;
    // Cleared before the message goes out, so that a script reaching this method again through its
    // handler does not send a second one.
    m_rate_changed = false;
    SendAtOnce("playRateChanged");
}

// The volume popup's slider, shown over the movie above the volume button.
void ZVPlayer::DrawVolumeSlider(ZVContext *p_context, const ZVRectangle &p_bar)
{
    // The part rectangles depend on the current loudness, so the slider is drawn from the same
    // geometry that HitPart tests.
    ZVPlayerDrawVolumeSlider(p_context, GetPartRect(kZVPlayerPartVolumeArea, p_bar),
                             GetPartRect(kZVPlayerPartVolumeTrack, p_bar), GetPartRect(kZVPlayerPartVolumeKnob, p_bar),
                             GetPartRect(kZVPlayerPartVolumeLevel, p_bar), GetHiliteColor());
}

void ZVPlayerDrawVolumeSlider(ZVContext *p_context, const ZVRectangle &V, const ZVRectangle &T3, const ZVRectangle &K4,
                              const ZVRectangle &L, const ZVColor &p_hilite)
{
    p_context->Save();
    p_context->ClipToRect(V);
    p_context->SetForeground(ZVColor{kControllerGrey, kControllerGrey, kControllerGrey});
    p_context->FillRect(V, false);
    bool t_layer = BeginInnerShadow(p_context, T3, 0x38000000, -1, -1);
    p_context->SetForeground(ZVColor{0, 0, 0});
    p_context->FillRoundRect(T3, 30, false);
    p_context->SetForeground(Grey(0.219608));
    p_context->FillRoundRect(Rect(T3.x + 3, T3.y + 1, 2, int64_t(T3.height) - 2), 10, false);
    if (t_layer)
        p_context->End();
    p_context->SetForeground(p_hilite);
    // The level is one pixel narrower than the track on each side, 4 of its 6 pixels. It is drawn
    // after the track and before the knob, which covers its top.
    p_context->FillRoundRect(Rect(L.x + 1, L.y, int64_t(L.width) - 2, L.height), 30, false);
    SetThumbGradient(p_context, int16_t(K4.x + K4.width / 2), int16_t(K4.y + K4.height), K4.y);
    p_context->FillArc(Rect(K4.x + K4.width / 2 - int64_t(0.7 * K4.width), K4.y + K4.height / 2 - int64_t(0.7 * K4.height),
                            int64_t(1.4 * K4.width), int64_t(1.4 * K4.height)),
                       0, 360, false);
    p_context->Restore();
}

void ZVPlayer::RedrawController()
{
    if (!GetFlag(kZVPlayerFlagShowController) || !IsOpen())
        return;
    // This covers the bar but not the slider above it, which is why changes of loudness and of the
    // volume popup use RedrawIfVisible instead.
    ZVRectangle B = GetControllerRect();
    RedrawRect(Rect(int64_t(B.x) - 1, int64_t(B.y) - 1, int64_t(B.width) + 1, 27));
}

// ---- The mouse.

uint64_t ZVPlayer::TimeAtWellX(int32_t p_x, const ZVRectangle &p_well)
{
    if (p_well.width == 0)
        return 0;
    // The position is held within the well, with the right edge included so that the full duration
    // can be reached. In a well of 200 at x 52 with a duration of 10000, x 152 gives 5000; a drag
    // beyond either side gives 0 or 10000.
    int64_t t_x = std::clamp<int64_t>(p_x, p_well.x, int64_t(p_well.x) + p_well.width) - p_well.x;
    return uint64_t(t_x) * GetDuration() / p_well.width;
}

void ZVPlayer::SetLoudnessFromY(int32_t p_y, const ZVRectangle &p_bar)
{
    ZVRectangle t3 = GetPartRect(kZVPlayerPartVolumeTrack, p_bar);
    if (t3.height == 0)
        return;
    // Measured up from the track's bottom: 29 pixels up a track of 58 gives 50. A pointer above or
    // below the track is brought back to 100 or 0 by the clamp.
    int64_t t_loudness = (int64_t(t3.y) + t3.height - p_y) * 100 / t3.height;
    m_play_loudness = uint16_t(std::clamp<int64_t>(t_loudness, 0, 100));
    SyncLoudness();
    RedrawIfVisible();
}

// Takes the position from m_last_mouse, which must be current before the call. The open rate popup
// is served first, then Shift presses, then the plain action of the part. m_pressed_part is set
// just for presses that a later move or release must follow up.
void ZVPlayer::ControllerMouseDown(bool p_shift)
{
    if (!GetFlag(kZVPlayerFlagShowController))
        return;
    m_controller_state |= kZVPlayerControllerPressed;
    ZVPoint p = m_last_mouse;
    uint32_t t_part = HitPart(p.x, p.y);
    ZVRectangle B = GetControllerRect();
    if ((m_controller_state & kZVPlayerControllerRateShown) != 0)
    {
        // The open rate popup takes every press: on it the rate follows, elsewhere it closes.
        BeginRateChange();
        double t_rate;
        switch (HitRatePart(p.x, p.y, B))
        {
        case kZVPlayerPartRateThumb:
            // A press on the thumb leaves the rate alone; it changes once the pointer moves.
            m_pressed_part = kZVPlayerPartRateThumb;
            break;
        case kZVPlayerPartRateTrack:
        case kZVPlayerPartRatePopup:
            // The rate jumps to the pressed position at once. ControllerMouseMove has no case for
            // this part, so dragging on does nothing more, but the release still sends the message
            // through EndRateChange.
            m_pressed_part = kZVPlayerPartRatePopup;
            if (ZVPlayerRateAtX(p.x, GetRatePopupRect(B), t_rate))
                SetRateFromPopup(t_rate);
            break;
        default:
            // The press that closes the popup is used up by it: the return below keeps the part
            // underneath from acting.
            m_controller_state &= uint8_t(~kZVPlayerControllerRateShown);
            RedrawIfVisible();
            break;
        }
        return;
    }
    // The range test relies on the numeric order of the part constants. When the Shift handler
    // returns false, the press goes on as a plain one.
    if (p_shift && t_part >= kZVPlayerPartPlay && t_part <= kZVPlayerPartWell && ControllerShiftMouseDown(t_part, B))
        return;
    switch (t_part)
    {
    case kZVPlayerPartVolumeButton:
        m_controller_state ^= kZVPlayerControllerVolumeShown;
        // With a user interface the slider is a popup window of its own.
        if (ZVPlayerVolumeStack::IsWindowed())
        {
            ZVPlayerVolumeStack *t_popup = ZVPlayerVolumeStack::Get();
            if ((m_controller_state & kZVPlayerControllerVolumeShown) != 0 && t_popup != nullptr)
                t_popup->OpenFor(this);
            else if (t_popup != nullptr && t_popup->IsOpen())
                t_popup->Close();
        }
        RedrawIfVisible();
        break;
    case kZVPlayerPartVolumeArea:
    case kZVPlayerPartVolumeTrack:
        // The area above the button belongs to the movie while the slider is hidden, so a press
        // there must not change the loudness.
        if ((m_controller_state & kZVPlayerControllerVolumeShown) != 0)
            SetLoudnessFromY(p.y, B);
        break;
    case kZVPlayerPartPlay:
        // Starting or resuming playback goes back to normal speed, while pausing leaves the rate
        // as it was.
        if (!IsPrepared() || IsPaused())
            m_play_rate = 1.0;
        if (IsPrepared())
            SetPaused(!IsPaused());
        else
            Play();
        RedrawController();
        break;
    case kZVPlayerPartStepBack:
    case kZVPlayerPartStepForward:
    {
        if (m_platform_player == nullptr)
            break;
        bool t_back = t_part == kZVPlayerPartStepBack;
        // Saved before anything alters it, since holding the button drives the platform rate
        // directly; ControllerMouseUp puts it back.
        m_platform_player->GetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &m_saved_rate);
        uint32_t t_modifiers = g_zv_input_services->get_modifier_state();
        // With Control the movie is set to run at single speed in the button's direction.
        // m_pressed_part is not set, so the release neither restores the saved rate nor scans.
        if (HasMovie() && (t_modifiers & kZVModifierControl) != 0)
        {
            double t_rate = t_back ? -1.0 : 1.0;
            m_platform_player->SetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &t_rate);
            break;
        }
        if (HasMovie() && (t_modifiers & kZVModifierOption) != 0)
        {
            SetCurrentTime(t_back ? 0 : GetDuration(), true);
            break;
        }
        m_controller_state |= t_back ? kZVPlayerControllerStepBack : kZVPlayerControllerStepForward;
        // The paused state must be recorded before the step and the pause below, because
        // ControllerMouseUp returns the player to it.
        bool t_paused = IsPaused();
        ChangeBits(m_controller_state, kZVPlayerControllerWasPaused, t_paused);
        if (t_back)
            StepBackward();
        else
            StepForward();
        // Playback stops after the single step, so a short click moves one step. If the button
        // stays down, ControllerHeldScan takes over the rate.
        if (!t_paused)
            SetPaused(true);
        m_pressed_part = t_part;
        RedrawController();
        break;
    }
    case kZVPlayerPartWell:
    {
        // A plain press in the well collapses the selection to its start before seeking.
        m_end_time = m_start_time;
        SyncSelection(true);
        uint64_t t_time = TimeAtWellX(p.x, GetPartRect(kZVPlayerPartWell, B));
        // While playing within the selection, a press left of its start seeks to the start rather
        // than outside it.
        if (!IsPaused() && GetFlag(kZVPlayerFlagPlaySelection) && t_time < m_start_time)
            t_time = m_start_time;
        SetCurrentTime(t_time, true);
        RedrawIfVisible();
        break;
    }
    case kZVPlayerPartVolumeKnob:
    case kZVPlayerPartThumb:
    case kZVPlayerPartStartMarker:
    case kZVPlayerPartEndMarker:
        // These parts do nothing on the press itself; recording the part lets ControllerMouseMove
        // act on it.
        m_pressed_part = t_part;
        break;
    default:
        break;
    }
}

// Returns true when the press was used up. False sends it back to ControllerMouseDown, for
// instance Shift on the play button or the well while no selection is shown.
bool ZVPlayer::ControllerShiftMouseDown(uint32_t p_part, const ZVRectangle &p_bar)
{
    bool t_selection = GetFlag(kZVPlayerFlagShowSelection);
    if (p_part == kZVPlayerPartPlay && t_selection)
    {
        RecordSelection();
        return true;
    }
    if (p_part == kZVPlayerPartStepBack || p_part == kZVPlayerPartStepForward)
    {
        m_controller_state |= kZVPlayerControllerRateShown;
        // With a user interface the rate slider is a popup window of its own.
        if (ZVPlayerPopupStack::IsWindowed())
        {
            // If no popup can be had, the bit is taken back; left set, it would make the next
            // press go to a slider nobody sees.
            if (ZVPlayerRateStack *t_popup = ZVPlayerRateStack::Get())
                t_popup->OpenFor(this);
            else
                m_controller_state &= uint8_t(~kZVPlayerControllerRateShown);
        }
        RedrawIfVisible();
        return true;
    }
    if ((p_part == kZVPlayerPartThumb || p_part == kZVPlayerPartWell) && t_selection)
    {
        uint64_t t_now = GetCurrentTime();
        // An unset end counts like equal ends: there is no selection yet, so both ends start from
        // the current time and one is then moved.
        bool t_equal = m_start_time == kZVPlayerTimeUnset || m_end_time == kZVPlayerTimeUnset || m_start_time == m_end_time;
        if (t_equal)
            m_start_time = m_end_time = t_now;
        ZVRectangle W = GetPartRect(kZVPlayerPartWell, p_bar);
        uint64_t t_time = TimeAtWellX(m_last_mouse.x, W);
        bool t_take_end;
        if (p_part == kZVPlayerPartThumb)
        {
            ZVRectangle T = GetPartRect(kZVPlayerPartThumb, p_bar);
            // On the thumb the half pressed decides the end: from 6 pixels in, the end marker is
            // taken, otherwise the start marker. Neither time moves until the pointer does.
            t_take_end = m_last_mouse.x >= T.x + T.width / 2;
        }
        else
        {
            // In the well the nearer end moves to the press. With a selection of 2000 to 6000 the
            // middle is 4000, so a press at 4500 moves the end and one at 3000 moves the start.
            t_take_end = t_time > m_start_time + (m_end_time - m_start_time) / 2;
            if (t_take_end)
                m_end_time = t_time;
            else
                m_start_time = t_time;
        }
        if (t_equal)
        {
            if (t_take_end)
                m_start_time = t_now;
            else
                m_end_time = t_now;
        }
        // The press continues as a marker drag, so ControllerMouseMove and ControllerMouseUp need
        // no Shift case of their own.
        m_pressed_part = t_take_end ? kZVPlayerPartEndMarker : kZVPlayerPartStartMarker;
        if (HasMovie())
            SyncSelection(true);
        RedrawController();
        return true;
    }
    return false;
}

void ZVPlayer::RecordSelection()
{
    m_controller_state |= kZVPlayerControllerRecording;
    if (m_start_time == kZVPlayerTimeUnset || m_end_time == kZVPlayerTimeUnset || m_start_time == m_end_time)
        m_start_time = m_end_time = GetCurrentTime();
    // Without a file there is nothing to play, but the recording bit and the selection times set
    // above remain.
    if (m_file_name == nullptr || ZVStringIsEmpty(m_file_name))
        return;
    if (!IsPrepared() || IsPaused())
        m_play_rate = 1.0;
    if (IsPrepared())
        SetPaused(!IsPaused());
    else
        Play();
    RedrawController();
    // Tested after the toggle: when this call has just paused the player, the selection ends at
    // the current time.
    if (IsPaused())
        m_end_time = GetCurrentTime();
    SyncSelection(true);
}

void ZVPlayer::ControllerMouseMove(int32_t p_x, int32_t p_y)
{
    // What follows depends on the part recorded at the press and not on what is under the pointer,
    // so a drag carries on when the pointer leaves its part or the bar.
    if (!GetState(kZVControlStatePressed))
        return;
    ZVRectangle B = GetControllerRect();
    ZVRectangle W = GetPartRect(kZVPlayerPartWell, B);
    switch (m_pressed_part)
    {
    case kZVPlayerPartVolumeKnob:
        SetLoudnessFromY(p_y, B);
        break;
    case kZVPlayerPartRateThumb:
    {
        double t_rate;
        if (ZVPlayerRateAtX(p_x, GetRatePopupRect(B), t_rate))
            SetRateFromPopup(t_rate);
        break;
    }
    case kZVPlayerPartStepBack:
    case kZVPlayerPartStepForward:
        // Sliding off the held button clears the bit, which makes ControllerHeldScan stop the
        // movie at rate 0; sliding back on resumes the scan.
        ChangeBits(m_controller_state, kZVPlayerControllerPressed, Inside(GetPartRect(m_pressed_part, B), p_x, p_y));
        break;
    case kZVPlayerPartThumb:
        SetCurrentTime(TimeAtWellX(p_x, W), true);
        RedrawIfVisible();
        break;
    case kZVPlayerPartStartMarker:
        // The start cannot pass the end or the duration: dragged to 7000 with the end at 6000, it
        // stays at 6000.
        m_start_time = std::min({TimeAtWellX(p_x, W), m_end_time, GetDuration()});
        SyncSelection(true);
        break;
    case kZVPlayerPartEndMarker:
        // The end is held between the start and the duration, so the markers can meet but a drag
        // does not cross them.
        m_end_time = std::min(std::max(TimeAtWellX(p_x, W), m_start_time), GetDuration());
        SyncSelection(true);
        break;
    default:
        break;
    }
}

void ZVPlayer::ControllerHeldScan()
{
    if ((m_pressed_part != kZVPlayerPartStepBack && m_pressed_part != kZVPlayerPartStepForward) || !HasMovie())
        return;
    // Holding a step button runs the movie at double speed in its direction. The rate goes
    // straight to the platform player and m_play_rate is untouched.
    double t_rate = (m_controller_state & kZVPlayerControllerPressed) == 0 ? 0.0
                    : m_pressed_part == kZVPlayerPartStepBack               ? -2.0
                                                                            : 2.0;
    m_platform_player->SetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &t_rate);
}

void ZVPlayer::ControllerMouseUp()
{
    if ((m_pressed_part == kZVPlayerPartStepBack || m_pressed_part == kZVPlayerPartStepForward) &&
        m_platform_player != nullptr)
    {
        // Undoes what the press did: the rate from before it, the highlight, and whether the
        // player was paused. The modifier shortcuts never reach this, as they set no pressed part.
        m_platform_player->SetProperty(kZVPlatformPropertyPlayRate, kZVPlatformPropertyTypeDouble, &m_saved_rate);
        m_controller_state &= uint8_t(~(m_pressed_part == kZVPlayerPartStepBack ? kZVPlayerControllerStepBack
                                                                                  : kZVPlayerControllerStepForward));
        SetPaused((m_controller_state & kZVPlayerControllerWasPaused) != 0);
        RedrawIfVisible();
    }
    else if (m_pressed_part == kZVPlayerPartStartMarker || m_pressed_part == kZVPlayerPartEndMarker)
    {
        SyncSelection(true);
        RedrawController();
    }
    // The part is kept in a local and the member cleared before EndRateChange, so a handler run by
    // its message finds no press still in progress there.
    uint32_t t_released = m_pressed_part;
    m_pressed_part = kZVPlayerPartNone;
    if (t_released == kZVPlayerPartRateThumb || t_released == kZVPlayerPartRatePopup)
        EndRateChange();
    m_controller_state &= uint8_t(~kZVPlayerControllerPressed);
}
