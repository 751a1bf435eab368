// The card the drawing benchmarks redraw: 200 controls (100 labelled buttons, 100 filled rectangle
// graphics) in a grid of 10 columns and 20 rows on an 800 by 600 card, and the same rectangles and labels
// drawn by cairo straight onto a context, for the baselines. At a scale of 4 or 16 the card is that many
// such tiles, two or four a side, so that each control covers as many pixels as at 1.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "engine/controls/button.h"
#include "engine/controls/graphic.h"
#include "engine/media/image_bitmap.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/runtime/command_line.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/stacks/card.h"
#include "engine/stacks/card_drawing.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"

constexpr int kCardOfControlsWidth = 800, kCardOfControlsHeight = 600;
constexpr int kCardOfControlsCount = 200;

// The tiles a side of the card at a scale of 1, 4 or 16.
inline int CardOfControlsSide(int p_scale)
{
    return p_scale >= 16 ? 4 : p_scale >= 4 ? 2 : 1;
}

// The place of control i on a card of p_side tiles a side.
inline void CardOfControlsPlace(int i, int p_side, int &x, int &y, int &w, int &h)
{
    int t_tile = i / kCardOfControlsCount, t_at = i % kCardOfControlsCount;
    x = (t_tile % p_side) * kCardOfControlsWidth + 4 + (t_at % 10) * 79;
    y = (t_tile / p_side) * kCardOfControlsHeight + 4 + (t_at / 10) * 29;
    w = 75;
    h = 25;
}

// A stack of that name with the card at the scale open on it; false when the engine or the stack cannot be
// made.
inline bool CardOfControlsMake(const char *p_name, ZVStack *&r_stack, ZVCard *&r_card, int p_scale = 1)
{
    const int t_side = CardOfControlsSide(p_scale);
    const int t_width = kCardOfControlsWidth * t_side, t_height = kCardOfControlsHeight * t_side;
    if (!ZVSystemInitialize())
        return false;
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
        return false;
    if (g_engine.screen == nullptr)
        g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
    ZVStackSecurityInitialize();
    if (!ZVStackSecurityCreateStack(r_stack))
        return false;
    r_stack->SetNameFromCString(p_name);
    r_stack->SetRect({0, 0, uint16_t(t_width), uint16_t(t_height)});
    r_card = new ZVCard();
    r_stack->AppendCard(r_card);
    r_stack->SetCurrentCardField(r_card);
    r_card->SetSize(t_width, t_height);
    for (int i = 0; i < kCardOfControlsCount * t_side * t_side; i++)
    {
        int x, y, w, h;
        CardOfControlsPlace(i, t_side, x, y, w, h);
        ZVControl *t_control;
        if (i % 2 == 0)
        {
            ZVButton *t_button = new ZVButton();
            // Each tile's labels are the first tile's, so that every tile draws the same glyphs.
            t_button->SetNameFromCString(("Button " + std::to_string(i % kCardOfControlsCount)).c_str());
            t_control = t_button;
        }
        else
        {
            ZVGraphic *t_graphic = new ZVGraphic();
            t_graphic->SetFlag(kZVGraphicFlagFilled, true);
            t_control = t_graphic;
        }
        t_control->SetOwner(r_card);
        t_control->Attach(1, false);
        t_control->SetRect({int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
    }
    r_card->Open();
    return true;
}

// The family the engine draws the card's labels in (its default text font), which fontconfig matches for
// the baselines as for the engine, so that both draw the same glyphs.
constexpr const char *kCardOfControlsLabelFamily = "Helvetica";

// The card's background, rectangles, frames and labels straight onto the context, the labels in the
// engine's label family by name or in the face given, at the scale.
inline void CardOfControlsDrawWithCairo(cairo_t *p_cr, cairo_font_face_t *p_face = nullptr, int p_scale = 1)
{
    const int t_side = CardOfControlsSide(p_scale);
    cairo_set_source_rgb(p_cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
    cairo_paint(p_cr);
    if (p_face != nullptr)
        cairo_set_font_face(p_cr, p_face);
    else
        cairo_select_font_face(p_cr, kCardOfControlsLabelFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(p_cr, 14);
    for (int i = 0; i < kCardOfControlsCount * t_side * t_side; i++)
    {
        int x, y, w, h;
        CardOfControlsPlace(i, t_side, x, y, w, h);
        cairo_rectangle(p_cr, x, y, w, h);
        cairo_set_source_rgb(p_cr, 220 / 255.0, 220 / 255.0, 220 / 255.0);
        cairo_fill(p_cr);
        cairo_rectangle(p_cr, x + 0.5, y + 0.5, w - 1, h - 1);
        cairo_set_source_rgb(p_cr, 0, 0, 0);
        cairo_set_line_width(p_cr, 1);
        cairo_stroke(p_cr);
        if (i % 2 == 0)
        {
            std::string t_label = "Button " + std::to_string(i % kCardOfControlsCount);
            cairo_move_to(p_cr, x + 8, y + 17);
            cairo_show_text(p_cr, t_label.c_str());
        }
    }
}

// A benchmark's timed loop over a card: each iteration renders the whole card into a new picture
// (p_before, when given, runs first in each, untimed).
inline void CardOfControlsRenderEachIteration(benchmark::State &p_state, ZVCard *p_card, int p_width, int p_height,
                                              void (*p_before)() = nullptr)
{
    ZVRectangle t_rect = {0, 0, uint16_t(p_width), uint16_t(p_height)};
    for (auto _ : p_state)
    {
        if (p_before != nullptr)
        {
            p_state.PauseTiming();
            p_before();
            p_state.ResumeTiming();
        }
        ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(p_card, t_rect, uint32_t(p_width), uint32_t(p_height), true);
        if (t_bitmap == nullptr)
        {
            p_state.SkipWithError("no bitmap");
            break;
        }
        benchmark::DoNotOptimize(t_bitmap->pixels);
        ZVImageBitmapDestroy(t_bitmap);
    }
}
