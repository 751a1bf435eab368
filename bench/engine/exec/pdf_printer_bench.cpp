// Printing 100 cards of 200 controls (the drawing benchmarks' card) to a PDF file through the engine's
// printer (the marks recorded, converted and written by the PDF printing module), beside cairo drawing the
// same rectangles, frames and labels straight onto the pages of a PDF surface, in the same run.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/engine/drawing/card_of_controls.h"
#include "engine/exec/pdf_printer.h"
#include "engine/exec/printer.h"
#include "engine/script/exec_context.h"
#include "foundation/string.h"

namespace
{

constexpr int kCards = 100;

struct PrintScene
{
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    bool ready = false;
    std::string file;
};

PrintScene &GetPrintScene()
{
    static PrintScene s_scene;
    static bool s_made = false;
    if (s_made)
        return s_scene;
    s_made = true;
    if (!CardOfControlsMake("PrintBench", s_scene.stack, s_scene.card))
        return s_scene;
    // The module is beside the program.
    ZVCustomPrinterSetModuleFolder(std::filesystem::path(QV_PROGRAM_PATH).parent_path().c_str());
    s_scene.file = std::filesystem::temp_directory_path() / ("qv_print_bench_" + std::to_string(getpid()) + ".pdf");
    s_scene.ready = true;
    return s_scene;
}

void PrintCardsToPdf_Ours(benchmark::State &p_state)
{
    PrintScene &t_scene = GetPrintScene();
    if (!t_scene.ready)
    {
        p_state.SkipWithError("the card could not be made");
        return;
    }
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    for (auto _ : p_state)
    {
        ZVAutoRelease<ZVStringRef> t_pdf, t_file;
        ZVStringCreateWithCString("pdf", t_pdf.Out());
        ZVStringCreateWithCString(t_scene.file.c_str(), t_file.Out());
        ZVCustomPrinterFailure t_failure;
        ZVCustomPrinter *t_printer = ZVCustomPrinterCreateFor(t_pdf.Get(), t_file.Get(), nullptr, t_failure);
        if (t_printer == nullptr)
        {
            p_state.SkipWithError("no PDF printer: sovpdfprinter.so is not beside the program");
            return;
        }
        // One card a page, as big as the card.
        t_printer->Settings().paper_width = kCardOfControlsWidth;
        t_printer->Settings().paper_height = kCardOfControlsHeight;
        for (int32_t &t_margin : t_printer->Settings().margins)
            t_margin = 0;
        t_printer->Open(t_context);
        for (int i = 0; i < kCards; i++)
            t_printer->PrintCard(t_context, t_scene.card, nullptr);
        t_printer->Close(t_context);
        bool t_ok = t_printer->GetStatus() == kZVPrinterJobOk;
        t_printer->Finalize();
        delete t_printer;
        if (!t_ok)
        {
            p_state.SkipWithError("the job failed");
            return;
        }
    }
    std::filesystem::remove(t_scene.file);
}
BENCHMARK(PrintCardsToPdf_Ours)->Name("PrintCardsToPdf/ours")->Unit(benchmark::kMillisecond);

void PrintCardsToPdf_Baseline(benchmark::State &p_state)
{
    PrintScene &t_scene = GetPrintScene();
    for (auto _ : p_state)
    {
        cairo_surface_t *t_surface =
            cairo_pdf_surface_create(t_scene.file.c_str(), kCardOfControlsWidth, kCardOfControlsHeight);
        cairo_t *t_cr = cairo_create(t_surface);
        for (int i = 0; i < kCards; i++)
        {
            CardOfControlsDrawWithCairo(t_cr);
            cairo_show_page(t_cr);
        }
        cairo_destroy(t_cr);
        cairo_surface_finish(t_surface);
        cairo_surface_destroy(t_surface);
    }
    std::filesystem::remove(t_scene.file);
}
BENCHMARK(PrintCardsToPdf_Baseline)->Name("PrintCardsToPdf/baseline")->Unit(benchmark::kMillisecond);

} // namespace
