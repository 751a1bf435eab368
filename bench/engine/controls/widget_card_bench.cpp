// Redrawing a card of 50 test widgets (the counter of tests/scripts/widgets/modules: a rounded rectangle
// and a bar, painted by its module through the canvas) into an off-screen bitmap, beside the same card with
// the same shapes drawn by the engine's own graphic controls (a filled rounded rectangle and a filled
// rectangle for each), in the same run. Frames per second are the reciprocals of the times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/engine/drawing/card_of_controls.h"
#include "engine/controls/widget.h"
#include "engine/exec/extension_loader.h"
#include "engine/exec/widget_object.h"
#include "engine/media/image_bitmap.h"
#include "engine/stacks/card_drawing.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "modules/builtin_table.h"
#include "modules/script.h"

namespace
{

constexpr int kWidgets = 50;
constexpr int kWidth = 800, kHeight = 600;

// The place of widget i: 5 columns of 10.
void Place(int i, int &x, int &y)
{
    x = 10 + (i % 5) * 156;
    y = 10 + (i / 5) * 58;
}

struct Card
{
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    bool ready = false;
};

bool MakeStack(const char *p_name, Card &x_card)
{
    if (!ZVSystemInitialize())
        return false;
    ZVEngineSetGlobalDefaults();
    if (!ZVDeletedObjectsInitialize())
        return false;
    if (g_engine.screen == nullptr)
        g_engine.screen = new ZVScreen();
    ZVEngineSetNoUserInterface(true);
    ZVStackSecurityInitialize();
    if (!ZVStackSecurityCreateStack(x_card.stack))
        return false;
    x_card.stack->SetNameFromCString(p_name);
    x_card.stack->SetRect({0, 0, kWidth, kHeight});
    x_card.card = new ZVCard();
    x_card.stack->AppendCard(x_card.card);
    x_card.stack->SetCurrentCardField(x_card.card);
    x_card.card->SetSize(kWidth, kHeight);
    return true;
}

// The counter's module, assembled from its source and kept loaded.
bool LoadCounter()
{
    static ZVScriptModuleRef s_module = nullptr;
    if (s_module != nullptr)
        return true;
    std::string t_base = "/tmp/quorvane_bench_counter_" + std::to_string(getpid());
    std::string t_command = std::string(QV_ASSEMBLER) + " " + QV_TEST_WIDGETS_DIR + "/counter.src -o " + t_base + ".qvm";
    if (std::system(t_command.c_str()) != 0)
        return false;
    std::ifstream t_in(t_base + ".qvm", std::ios::binary);
    std::string t_bytes((std::istreambuf_iterator<char>(t_in)), std::istreambuf_iterator<char>());
    std::remove((t_base + ".qvm").c_str());
    ZVWidgetInstallServices();
    ZVScriptInstallHostShims();
    return ZVExtensionEnsureStarted() && ZVScriptCreateModuleFromBytes(t_bytes.data(), t_bytes.size(), s_module) &&
           ZVScriptEnsureModuleIsUsable(s_module);
}

Card &WidgetCard()
{
    static Card s_card;
    static bool s_made = false;
    if (s_made)
        return s_card;
    s_made = true;
    if (!LoadCounter() || !MakeStack("Widgets", s_card))
        return s_card;
    ZVStringRef t_kind = ZVSTR("com.quorvane.tests.counter");
    for (int i = 0; i < kWidgets; i++)
    {
        int x, y;
        Place(i, x, y);
        ZVWidget *t_widget = new ZVWidget();
        t_widget->SetOwner(s_card.card);
        t_widget->Attach(1, false);
        t_widget->SetRect({int16_t(x), int16_t(y), 150, 50});
        t_widget->Bind(t_kind, nullptr);
        if (!t_widget->IsBound())
            return s_card;
    }
    s_card.card->Open();
    s_card.ready = true;
    return s_card;
}

Card &GraphicCard()
{
    static Card s_card;
    static bool s_made = false;
    if (s_made)
        return s_card;
    s_made = true;
    if (!MakeStack("Graphics", s_card))
        return s_card;
    for (int i = 0; i < kWidgets; i++)
    {
        int x, y;
        Place(i, x, y);
        ZVGraphic *t_face = new ZVGraphic();
        t_face->SetStyleBits(kZVGraphicStyleRoundRect);
        t_face->SetFlag(kZVGraphicFlagFilled, true);
        t_face->SetOwner(s_card.card);
        t_face->Attach(1, false);
        t_face->SetRect({int16_t(x), int16_t(y), 150, 50});
        ZVGraphic *t_bar = new ZVGraphic();
        t_bar->SetFlag(kZVGraphicFlagFilled, true);
        t_bar->SetOwner(s_card.card);
        t_bar->Attach(1, false);
        t_bar->SetRect({int16_t(x + 8), int16_t(y + 8), 8, 34});
    }
    s_card.card->Open();
    s_card.ready = true;
    return s_card;
}

// The colour of a pixel inside the first widget's face (away from its bar), as drawn.
uint32_t FacePixel(Card &p_card)
{
    ZVImageBitmap *t_bitmap = ZVCardRenderSnapshot(p_card.card, {0, 0, kWidth, kHeight}, kWidth, kHeight, true);
    if (t_bitmap == nullptr)
        return 0;
    uint32_t t_pixel = t_bitmap->Row(30)[100] & 0xFFFFFF;
    ZVImageBitmapDestroy(t_bitmap);
    return t_pixel;
}

void Render(benchmark::State &p_state, Card &p_card, bool p_widgets)
{
    if (!p_card.ready)
    {
        p_state.SkipWithError("the card could not be made");
        return;
    }
    // The widgets must have painted their faces (0.2, 0.5, 0.9), or the time measures nothing.
    if (p_widgets)
    {
        uint32_t t_face = FacePixel(p_card);
        if (std::abs(int(t_face >> 16) - 0x33) > 1 || std::abs(int((t_face >> 8) & 0xFF) - 0x80) > 1)
        {
            p_state.SkipWithError("the widgets drew no face");
            return;
        }
    }
    CardOfControlsRenderEachIteration(p_state, p_card.card, kWidth, kHeight);
    p_state.counters["fps"] = benchmark::Counter(double(p_state.iterations()), benchmark::Counter::kIsRate);
}

void WidgetCardRedraw_Ours(benchmark::State &p_state)
{
    Render(p_state, WidgetCard(), true);
}

void WidgetCardRedraw_Baseline(benchmark::State &p_state)
{
    Render(p_state, GraphicCard(), false);
}

} // namespace

BENCHMARK(WidgetCardRedraw_Ours)->Name("WidgetCardRedraw/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(WidgetCardRedraw_Baseline)->Name("WidgetCardRedraw/baseline")->Unit(benchmark::kMillisecond);
