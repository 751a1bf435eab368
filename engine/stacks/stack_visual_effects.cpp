#include "engine/stacks/stack_visual_effects.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "engine/media/audio_clip.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_bitmap_operations.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_appearance.h"
#include "engine/objects/redraw.h"
#include "engine/runtime/screen.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/visual_effect.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

// What a stack keeps for its effects. Stacks rarely play effects, so the few that do are kept in a short
// list here rather than in every stack; an entry whose stack is gone is dropped at the next look-up.
struct EffectState
{
    ZVObjectHandle stack;
    // The picture of the whole card before the change; the start of the next effect.
    ZVImageBitmap *snapshot = nullptr;
    bool has_rect = false;
    ZVRectangle rect{};
    // The card's picture as displayed while effects play.
    ZVImageBitmap *frame = nullptr;
};

// A list, so that an entry stays put while scripts run between frames and add others.
std::list<EffectState> s_states;

void Free(EffectState &x_state)
{
    ZVImageBitmapDestroy(x_state.snapshot);
    ZVImageBitmapDestroy(x_state.frame);
    x_state.snapshot = x_state.frame = nullptr;
}

EffectState *Find(ZVObject *p_stack, bool p_create)
{
    for (auto t_entry = s_states.begin(); t_entry != s_states.end();)
    {
        if (!t_entry->stack.IsValid())
        {
            Free(*t_entry);
            t_entry = s_states.erase(t_entry);
            continue;
        }
        if (t_entry->stack.Get() == p_stack)
            return &*t_entry;
        ++t_entry;
    }
    if (!p_create)
        return nullptr;
    s_states.push_back(EffectState{});
    s_states.back().stack = ZVObjectHandle(p_stack);
    return &s_states.back();
}

ZVImageBitmap *SnapshotCard(ZVCard *p_card)
{
    return ZVObjectSnapshot(p_card, nullptr, nullptr, 1.0, true);
}

// The end picture of a request, the size of the frame: a colour, the card, or the card inverted.
ZVImageBitmap *RenderTarget(ZVCard *p_card, uint32_t p_image, uint32_t p_width, uint32_t p_height)
{
    uint32_t t_fill = 0;
    switch (p_image)
    {
    case kZVVisualEffectToBlack:
        t_fill = 0xFF000000;
        break;
    case kZVVisualEffectToGray:
        t_fill = 0xFF808080;
        break;
    case kZVVisualEffectToWhite:
        t_fill = 0xFFFFFFFF;
        break;
    default:
        break;
    }
    ZVImageBitmap *t_image = nullptr;
    if (t_fill != 0)
    {
        if (!ZVImageBitmapCreate(p_width, p_height, t_image))
            return nullptr;
        ZVImageBitmapFill(t_image, t_fill);
        return t_image;
    }
    t_image = SnapshotCard(p_card);
    if (t_image == nullptr || t_image->width != p_width || t_image->height != p_height)
    {
        ZVImageBitmapDestroy(t_image);
        return nullptr;
    }
    if (p_image == kZVVisualEffectToInverse)
        for (uint32_t y = 0; y < t_image->height; y++)
        {
            uint32_t *t_row = t_image->Row(y);
            for (uint32_t x = 0; x < t_image->width; x++)
                t_row[x] = (t_row[x] & 0xFF000000) | (~t_row[x] & 0x00FFFFFF);
        }
    return t_image;
}

// The part of an image under the effect rectangle, which is what the renderers draw from.
ZVImageBitmap *Crop(const ZVImageBitmap *p_image, const ZVRectangle &p_rect)
{
    ZVImageBitmap *t_crop = nullptr;
    if (p_image == nullptr || !ZVImageBitmapCreate(p_rect.width, p_rect.height, t_crop))
        return nullptr;
    ZVImageBitmapCopyArea(p_image, p_rect.x, p_rect.y, p_rect.width, p_rect.height, t_crop, 0, 0);
    return t_crop;
}

void PlaySound(ZVStack *p_stack, const std::string &p_sound)
{
    if (p_sound.empty())
        return;
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(p_sound.c_str(), t_name.Out()))
        return;
    ZVObject *t_clip = p_stack->GetAVClip(kZVChunkTermExpression, t_name.Get(), kZVChunkTypeAudioClip);
    if (t_clip == nullptr)
        return;
    ZVAudioClipStopPlaying();
    ZVAudioClipSetPlaying(static_cast<ZVAudioClip *>(t_clip));
    ZVAudioClipPollPlaying();
    if (ZVAudioClipGetPlaying() == t_clip && g_engine.screen != nullptr)
        g_engine.screen->DelayMessage(t_clip, ZVNAME("internal"), 250);
}

bool Wait(double p_seconds, bool p_any_event)
{
    if (g_engine.screen == nullptr)
        return false;
    return g_engine.screen->Wait(p_seconds, true, p_any_event);
}

} // namespace

void ZVStackSnapshotForEffects(ZVObject *p_stack, const ZVRectangle *p_rect)
{
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    if (t_stack == nullptr || t_stack->GetCurrentCard() == nullptr)
        return;
    EffectState *t_state = Find(p_stack, true);
    if (t_state->snapshot != nullptr)
        return;
    // Mid-effect the screen shows the frame, not the card.
    t_state->snapshot = t_state->frame != nullptr ? nullptr : SnapshotCard(t_stack->GetCurrentCard());
    if (t_state->frame != nullptr)
        ZVImageBitmapCopy(t_state->frame, t_state->snapshot);
    t_state->has_rect = p_rect != nullptr;
    if (p_rect != nullptr)
        t_state->rect = *p_rect;
}

bool ZVStackHasEffectSnapshot(ZVObject *p_stack)
{
    EffectState *t_state = Find(p_stack, false);
    return t_state != nullptr && t_state->snapshot != nullptr;
}

bool ZVStackPlayVisualEffects(ZVObject *p_stack)
{
    std::vector<ZVVisualEffectSpec> t_queue;
    ZVRedrawTakeVisualEffectQueue(t_queue);
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    EffectState *t_state = Find(p_stack, false);
    if (t_queue.empty() || t_stack == nullptr || !t_stack->IsOpen() || t_stack->GetCurrentCard() == nullptr ||
        t_state == nullptr || t_state->snapshot == nullptr || t_state->frame != nullptr)
    {
        if (t_state != nullptr && t_state->frame == nullptr)
            Free(*t_state);
        return false;
    }
    ZVObjectHandle t_self(p_stack);
    ZVImageBitmap *t_start_whole = t_state->snapshot;
    t_state->snapshot = nullptr;
    const uint32_t t_width = t_start_whole->width, t_height = t_start_whole->height;

    // The effect rectangle in the picture's pixels: the rectangle asked for, relative to the card, within it.
    ZVRectangle t_card_rect = t_stack->GetCurrentCard()->GetRect();
    int32_t t_left = 0, t_top = 0, t_right = int32_t(t_width), t_bottom = int32_t(t_height);
    if (t_state->has_rect)
    {
        t_left = std::max(t_left, t_state->rect.x - t_card_rect.x);
        t_top = std::max(t_top, t_state->rect.y - t_card_rect.y);
        t_right = std::min(t_right, t_state->rect.x - t_card_rect.x + t_state->rect.width);
        t_bottom = std::min(t_bottom, t_state->rect.y - t_card_rect.y + t_state->rect.height);
    }
    t_state->has_rect = false;
    if (t_right <= t_left || t_bottom <= t_top)
    {
        ZVImageBitmapDestroy(t_start_whole);
        return false;
    }
    ZVRectangle D = {int16_t(t_left), int16_t(t_top), uint16_t(t_right - t_left), uint16_t(t_bottom - t_top)};

    // The displayed picture starts as the old one; the frames are painted into it.
    t_state->frame = t_start_whole;
    ZVImageBitmap *t_start = Crop(t_start_whole, D);
    ZVRedrawLockScreen();
    bool t_aborted = false;
    for (size_t i = 0; i < t_queue.size() && t_start != nullptr; i++)
    {
        const ZVVisualEffectSpec &t_request = t_queue[i];
        uint32_t t_duration = ZVVisualEffectDuration(t_request.effect, t_request.speed, g_engine.effect_rate);
        ZVImageBitmap *t_end = nullptr;
        if (t_request.effect != kZVVisualEffectPlain)
        {
            ZVImageBitmap *t_target = RenderTarget(t_stack->GetCurrentCard(), t_request.image, t_width, t_height);
            t_end = Crop(t_target, D);
            ZVImageBitmapDestroy(t_target);
        }
        ZVVisualEffectFrame t_frame = {t_start, t_end, t_request.effect, t_request.direction, D, 0, t_duration};
        ZVVisualEffectDrawStart(t_state->frame, t_frame);

        PlaySound(t_stack, t_request.sound);
        if (Wait(g_engine.sync_rate / 1000.0, true))
        {
            t_aborted = true;
            ZVImageBitmapDestroy(t_end);
            break;
        }
        // An effect whose end picture could not be made shows nothing but its start.
        if (t_request.effect != kZVVisualEffectPlain && t_end != nullptr)
        {
            double t_start_time = 0;
            uint32_t E = 0;
            for (bool t_first = true;; t_first = false)
            {
                t_frame.elapsed = E;
                if (t_self.IsValid())
                {
                    ZVVisualEffectDrawFrame(t_state->frame, t_frame);
                    // A window shows each frame as it is painted (the screen stays locked meanwhile).
                    if (t_stack->HasWindow() && g_engine.screen != nullptr)
                        g_engine.screen->InvalidateStackWindow(t_stack->GetWindow(), D);
                }
                if (t_first)
                    t_start_time = ZVSystemGetTime();
                if (E == t_duration || !t_self.IsValid())
                    break;
                double t_now = ZVSystemGetTime();
                uint32_t L = uint32_t(std::max(0.0, std::ceil((t_now - t_start_time) * 1000)));
                E = std::min(t_duration, L == E ? L + 1 : L);
                double t_wait = t_start_time + E / 1000.0 - ZVSystemGetTime();
                if (t_aborted || Wait(std::max(0.0, t_wait), false))
                {
                    t_aborted = true;
                    E = t_duration;
                }
                // The object that the waits ran scripts for may be gone; the stack's own state goes with it.
                if (!t_self.IsValid())
                    break;
            }
        }
        ZVImageBitmapDestroy(t_start);
        t_start = nullptr;
        if (!t_self.IsValid())
        {
            ZVImageBitmapDestroy(t_end);
            break;
        }
        // A plain effect leaves the picture as it was; the next one starts from it.
        t_start = t_end != nullptr ? t_end : Crop(t_state->frame, D);
    }
    ZVImageBitmapDestroy(t_start);
    ZVRedrawUnlockScreen();
    if (!t_self.IsValid())
        return t_aborted;
    t_state = Find(p_stack, false);
    if (t_state != nullptr)
    {
        // The snapshot taken again for a later effect is what the screen shows now.
        ZVImageBitmapDestroy(t_state->frame);
        t_state->frame = nullptr;
    }
    t_stack->DirtyAll();
    return t_aborted;
}

ZVImageBitmap *ZVStackCopyEffectFrame(ZVObject *p_stack, const ZVRectangle *p_area)
{
    EffectState *t_state = Find(p_stack, false);
    if (t_state == nullptr || t_state->frame == nullptr)
        return nullptr;
    ZVRectangle t_whole = {0, 0, uint16_t(t_state->frame->width), uint16_t(t_state->frame->height)};
    if (p_area == nullptr)
        return Crop(t_state->frame, t_whole);
    ZVStack *t_stack = ZVStackFromObject(p_stack);
    ZVRectangle t_card = t_stack != nullptr && t_stack->GetCurrentCard() != nullptr
                             ? t_stack->GetCurrentCard()->GetRect()
                             : ZVRectangle{};
    ZVRectangle t_area = *p_area;
    t_area.x = int16_t(t_area.x - t_card.x);
    t_area.y = int16_t(t_area.y - t_card.y);
    return Crop(t_state->frame, t_area);
}
