// Printing 100 cards of 200 controls (the drawing benchmarks' card) to a PDF file through the engine's
// printer (the marks recorded, converted and written by the PDF printing module), beside cairo drawing the
// same rectangles, frames and labels straight onto the pages of a PDF surface, in the same run.
//
// And printing the drawing gallery's cards (one per kind of control and look, made by its script) eight
// times over, beside cairo drawing the same marks into a PDF surface: the marks the engine gave the module
// are taped once, and the baseline plays the tape into a fresh module device, so that it is the module's
// cairo calls alone (text laid out and shown, paths filled and stroked, images painted) without the cards'
// drawing, the recording or the conversion.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/engine/drawing/card_of_controls.h"
#include "engine/exec/pdf_printer.h"
#include "engine/exec/custom_printing_device.h"
#include "engine/exec/printer.h"
#include "engine/objects/engine_globals.h"
#include "engine/script/exec_context.h"
#include "engine/script/message_path.h"
#include "engine/script/recursion.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/name_constants.h"
#include "engine/stacks/object_templates.h"
#include "foundation/string.h"

namespace
{

// Two pairs of benchmarks time an engine job against a baseline that writes the same pages to the
// same path. Each pair takes its card or stack from a scene built once, on the first call, before
// the timed loop starts, and kept for the rest of the process. The gallery scene asks for the card
// scene first, because that one brings the engine up. While it is built, a TapeDevice stands
// between the engine's printer and the PDF module and stores each page, group and mark call as a
// closure. The gallery baseline later runs those closures against a new module device in each
// iteration.
constexpr int kCards = 100;

// The ready flag turns true only after both the card and the file name are in place, so a user of
// the card has to look at it first.
struct PrintScene
{
    ZVStack *stack = nullptr;
    ZVCard *card = nullptr;
    bool ready = false;
    std::string file;
};

// s_made is set before the work, not after it, so a failed setup is remembered: later calls get
// the same scene with ready false and do not try to make the card again.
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
    // The process id in the name keeps two runs on one machine from writing the same file.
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
        // Declared inside the loop, so that both strings are released at the end of each
        // iteration, or on an early return.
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
        // The settings are changed before Open, so the job starts with its paper size and margins
        // already in place.
        t_printer->Settings().paper_height = kCardOfControlsHeight;
        // The paper is exactly the size of the card, so any margin would leave less room than the
        // card takes.
        for (int32_t &t_margin : t_printer->Settings().margins)
            t_margin = 0;
        t_printer->Open(t_context);
        for (int i = 0; i < kCards; i++)
            t_printer->PrintCard(t_context, t_scene.card, nullptr);
        t_printer->Close(t_context);
        // The status has to be read here, after Close has ended the job and before the printer is
        // finalized and deleted.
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
        // Cairo measures PDF pages in points, so one unit of the card becomes one point on the
        // page.
        cairo_surface_t *t_surface =
            cairo_pdf_surface_create(t_scene.file.c_str(), kCardOfControlsWidth, kCardOfControlsHeight);
        cairo_t *t_cr = cairo_create(t_surface);
        for (int i = 0; i < kCards; i++)
        {
            CardOfControlsDrawWithCairo(t_cr);
            // Emits the page and leaves a blank one for the next card; without it all 100 cards
            // would be drawn over each other on a single page.
            cairo_show_page(t_cr);
        }
        cairo_destroy(t_cr);
        // Finishing the surface completes the file, and it happens inside the loop so that the
        // baseline pays for its output as the engine's job does in Close.
        cairo_surface_finish(t_surface);
        cairo_surface_destroy(t_surface);
    }
    std::filesystem::remove(t_scene.file);
}
BENCHMARK(PrintCardsToPdf_Baseline)->Name("PrintCardsToPdf/baseline")->Unit(benchmark::kMillisecond);

// ---- The gallery.

constexpr int kGalleryRounds = 8;

// A module device that keeps a copy of every call it passes on, to be played again into another device.
class TapeDevice final : public ZVCustomPrintingDevice
{
  public:
    using Call = std::function<bool(ZVCustomPrintingDevice &)>;

    // The tape passes calls to the device it is given until Destroy, and does not delete it in any
    // other way.
    explicit TapeDevice(ZVCustomPrintingDevice *p_real) : m_real(p_real) {}

    // Plays the tape into the device, the document going to the file; false when a call fails.
    bool Play(ZVCustomPrintingDevice &p_device, const std::string &p_file) const
    {
        // The tape holds no document calls, so the player opens its own document here and can name
        // another file than the one used while recording.
        ZVPdfDocument t_document = {"Gallery", p_file.c_str(), 0, nullptr, nullptr};
        if (!p_device.BeginDocument(t_document))
            return false;
        // The calls run in the order they were recorded, which keeps each mark between its own
        // page's begin and end. The first failure stops the play with the document still open; the
        // caller then destroys the device.
        for (const Call &t_call : m_calls)
            if (!t_call(p_device))
                return false;
        return p_device.EndDocument();
    }
    // Zero means that the engine's job reached the module with no page or mark at all, which
    // GetGalleryScene treats as a failed job.
    size_t Length() const { return m_calls.size(); }

    // Ends the real device but not the tape object. Afterwards m_real is null, so only Play and
    // Length may still be used: they work on m_calls and the device passed in, while the
    // forwarding methods need m_real.
    void Destroy() override
    {
        if (m_real != nullptr)
            m_real->Destroy();
        m_real = nullptr;
    }
    // Questions go straight to the module and are not taped. The engine gets the module's own
    // answers while recording, and the tape holds just the calls that followed from them.
    bool CanFillGradient(uint32_t p_kind) override { return m_real->CanFillGradient(p_kind); }
    bool CanBeginGroup(uint32_t p_mode, double p_opacity) override { return m_real->CanBeginGroup(p_mode, p_opacity); }
    bool HasError() override { return m_real->HasError(); }
    const char *GetErrorText() override { return m_real->GetErrorText(); }
    // The document's beginning and end are the player's own (it names its file).
    bool BeginDocument(const ZVPdfDocument &p_document) override { return m_real->BeginDocument(p_document); }
    void CancelDocument() override { m_real->CancelDocument(); }
    bool EndDocument() override { return m_real->EndDocument(); }
    bool BeginPage(const ZVPdfPage &p_page) override
    {
        // The page is captured by value, because the reference belongs to the caller and the
        // closure runs again long after this call has returned.
        return Keep([p_page](ZVCustomPrintingDevice &d) { return d.BeginPage(p_page); });
    }
    bool EndPage() override
    {
        return Keep([](ZVCustomPrintingDevice &d) { return d.EndPage(); });
    }
    bool BeginGroup(const ZVPdfGroup &p_group) override
    {
        return Keep([p_group](ZVCustomPrintingDevice &d) { return d.BeginGroup(p_group); });
    }
    bool EndGroup() override
    {
        return Keep([](ZVCustomPrintingDevice &d) { return d.EndGroup(); });
    }
    bool FillPath(const ZVPdfPath &p_path, bool p_even_odd, const ZVPdfPaint &p_paint, const ZVPdfTransform &p_transform,
                  const ZVPdfRect &p_clip) override
    {
        // The copies sit behind shared pointers because std::function copies its closure, here
        // into Keep's argument and again into the vector. The copied closures then share one set
        // of buffers instead of duplicating the path and the paint.
        auto t_path = std::make_shared<PathCopy>(p_path);
        auto t_paint = std::make_shared<PaintCopy>(p_paint);
        return Keep([=](ZVCustomPrintingDevice &d) {
            return d.FillPath(t_path->Get(), p_even_odd, t_paint->Get(), p_transform, p_clip);
        });
    }
    bool StrokePath(const ZVPdfPath &p_path, const ZVPdfStroke &p_stroke, const ZVPdfPaint &p_paint,
                    const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        auto t_path = std::make_shared<PathCopy>(p_path);
        auto t_paint = std::make_shared<PaintCopy>(p_paint);
        // The count is used only when there is an array: a null pointer with any dash_count gives
        // an empty range, so nothing is read through it.
        std::vector<double> t_dashes(p_stroke.dashes, p_stroke.dashes + (p_stroke.dashes != nullptr ? p_stroke.dash_count : 0));
        return Keep([=](ZVCustomPrintingDevice &d) {
            // The captured stroke still carries the caller's old dash pointer and is constant
            // inside the closure, so each play works on a fresh copy of it.
            ZVPdfStroke t_stroke = p_stroke;
            // The pointer is taken at play time, not at capture, because copying the closure also
            // copies the vector and so moves its data to another address.
            t_stroke.dashes = t_dashes.empty() ? nullptr : t_dashes.data();
            return d.StrokePath(t_path->Get(), t_stroke, t_paint->Get(), p_transform, p_clip);
        });
    }
    bool DrawImage(const ZVPdfImage &p_image, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        auto t_image = std::make_shared<ImageCopy>(p_image);
        return Keep([=](ZVCustomPrintingDevice &d) { return d.DrawImage(t_image->image, p_transform, p_clip); });
    }
    bool DrawText(const char *p_text, uint32_t p_length, const ZVPdfFont &p_font, bool p_right_to_left,
                  const ZVPdfPaint &p_paint, const ZVPdfTransform &p_transform, const ZVPdfRect &p_clip) override
    {
        // The text is copied by its length, so it needs no terminator and may hold zero bytes.
        std::string t_text(p_text, p_length), t_family(p_font.family != nullptr ? p_font.family : "");
        // Keeps a null family apart from an empty one, since both become an empty string in
        // t_family, and the replay has to pass the same one the engine gave.
        bool t_has_family = p_font.family != nullptr;
        auto t_paint = std::make_shared<PaintCopy>(p_paint);
        return Keep([=](ZVCustomPrintingDevice &d) {
            ZVPdfFont t_font = p_font;
            t_font.family = t_has_family ? t_family.c_str() : nullptr;
            return d.DrawText(t_text.data(), uint32_t(t_text.size()), t_font, p_right_to_left, t_paint->Get(),
                              p_transform, p_clip);
        });
    }
    // Here and in AddLink and AddBookmark the text must be a terminated, non-null string, because
    // a std::string is built straight from it.
    bool AddAnchor(double p_x, double p_y, const char *p_name) override
    {
        std::string t_name = p_name;
        return Keep([=](ZVCustomPrintingDevice &d) { return d.AddAnchor(p_x, p_y, t_name.c_str()); });
    }
    bool AddLink(const ZVPdfRect &p_area, const char *p_target, uint32_t p_type) override
    {
        std::string t_target = p_target;
        return Keep([=](ZVCustomPrintingDevice &d) { return d.AddLink(p_area, t_target.c_str(), p_type); });
    }
    bool AddBookmark(double p_x, double p_y, const char *p_title, uint32_t p_depth, bool p_closed) override
    {
        std::string t_title = p_title;
        return Keep([=](ZVCustomPrintingDevice &d) { return d.AddBookmark(p_x, p_y, t_title.c_str(), p_depth, p_closed); });
    }

  private:
    // Owns a path's two arrays. The path carries no counts, so both lengths are found by walking
    // the commands to the end mark.
    struct PathCopy
    {
        std::vector<uint32_t> commands;
        std::vector<double> points;
        explicit PathCopy(const ZVPdfPath &p_path)
        {
            size_t t_points = 0;
            for (const uint32_t *c = p_path.commands; *c != kZVPdfPathEnd; c++)
            {
                commands.push_back(*c);
                // A cubic takes three points, a quadratic two, a close none and any other command
                // one. A one-point command, a cubic and a close thus give 1 + 3 + 0 = 4 points,
                // which is 8 doubles to copy below.
                t_points += *c == kZVPdfPathCubic ? 3 : *c == kZVPdfPathQuadratic ? 2 : *c == kZVPdfPathClose ? 0 : 1;
            }
            // The loop stops before the end mark, so it is put back here; a reader of the copy has
            // no other way to know where the commands stop.
            commands.push_back(kZVPdfPathEnd);
            points.assign(p_path.points, p_path.points + 2 * t_points);
        }
        // The result points into this object's vectors and is good only while the PathCopy lives,
        // which the closure's shared pointer sees to.
        ZVPdfPath Get() const { return ZVPdfPath{commands.data(), points.data()}; }
    };
    // The image's pixel pointer leads into the object's own vector. A plain copy of an ImageCopy
    // would still point at the first one's pixels, so it is made once with make_shared and only
    // the pointer is passed around.
    struct ImageCopy
    {
        std::vector<uint8_t> pixels;
        ZVPdfImage image;
        explicit ImageCopy(const ZVPdfImage &p_image) : image(p_image)
        {
            const uint8_t *t_pixels = static_cast<const uint8_t *>(p_image.pixels);
            // Whole rows are copied, padding included: a stride of 400 bytes and a height of 100
            // give 40,000 bytes. The stride is widened before the multiplication so that a large
            // image does not overflow a narrower type.
            pixels.assign(t_pixels, t_pixels + size_t(p_image.stride) * p_image.height);
            image.pixels = pixels.data();
        }
    };
    // The paint member keeps the caller's stops and pattern pointers, which may be stale by the
    // time of a replay. Get has to be used in its place, as it swaps in the owned copies.
    struct PaintCopy
    {
        ZVPdfPaint paint;
        std::vector<ZVPdfGradientStop> stops;
        std::shared_ptr<ImageCopy> pattern;
        explicit PaintCopy(const ZVPdfPaint &p_paint) : paint(p_paint)
        {
            if (p_paint.stops != nullptr)
                stops.assign(p_paint.stops, p_paint.stops + p_paint.stop_count);
            if (p_paint.pattern != nullptr)
                pattern = std::make_shared<ImageCopy>(*p_paint.pattern);
        }
        ZVPdfPaint Get() const
        {
            ZVPdfPaint t_paint = paint;
            // A paint that came without stops is given back with a null pointer, as the engine
            // passed it.
            t_paint.stops = stops.empty() ? nullptr : stops.data();
            t_paint.pattern = pattern != nullptr ? &pattern->image : nullptr;
            return t_paint;
        }
    };

    // The closure takes its device as an argument, which is what lets the same call run on the
    // real module now and on another device later. It is stored before it runs, so a call the
    // module refuses is on the tape too, and the engine sees the module's own result.
    bool Keep(Call p_call)
    {
        m_calls.push_back(p_call);
        return p_call(*m_real);
    }

    ZVCustomPrintingDevice *m_real;
    std::vector<Call> m_calls;
};

// An empty why means that the scene can be used. Otherwise it holds the message for the skipped
// benchmark, and stack and tape may be null.
struct GalleryScene
{
    ZVStack *stack = nullptr;
    std::string why;
    std::string file;
    TapeDevice *tape = nullptr;
};

// The printer of a job, to a PDF file through the device given.
ZVCustomPrinter *MakeGalleryPrinter(ZVCustomPrintingDevice *p_device, const GalleryScene &p_scene)
{
    ZVCustomPrinter *t_printer = new ZVCustomPrinter(p_device, nullptr);
    t_printer->Initialize();
    ZVPrinterSettings &s = t_printer->Settings();
    s.output_kind = 2;
    ZVStringCreateWithCString(p_scene.file.c_str(), s.output_location);
    // One card a page, as big as the card.
    s.paper_width = p_scene.stack->GetRect().width;
    s.paper_height = p_scene.stack->GetRect().height;
    for (int32_t &t_margin : s.margins)
        t_margin = 0;
    return t_printer;
}

// Prints every card of the gallery, the rounds over; false when the job failed.
bool PrintGallery(ZVCustomPrinter *p_printer, ZVStack *p_stack)
{
    ZVExecContext t_context(nullptr, nullptr, nullptr);
    p_printer->Open(t_context);
    // All the rounds go into one job, between a single Open and Close. The tape therefore already
    // holds all eight, and the baseline plays it once per iteration.
    for (int i = 0; i < kGalleryRounds; i++)
        p_printer->PrintAllCards(t_context, p_stack, false, nullptr);
    p_printer->Close(t_context);
    // The printer is still alive here; the caller has to finalize and delete it whatever the
    // result.
    return p_printer->GetStatus() == kZVPrinterJobOk;
}

// Runs the gallery's script to get the stack, then prints that stack once through the tape. Each
// step that fails leaves its reason in why and returns early, and as s_made is already set, the
// failure holds for both gallery benchmarks.
GalleryScene &GetGalleryScene()
{
    static GalleryScene s_scene;
    static bool s_made = false;
    if (s_made)
        return s_scene;
    s_made = true;
    // The engine as the drawing benchmarks start it, with the script engine's stacks over it.
    if (!GetPrintScene().ready)
    {
        s_scene.why = "the engine did not start";
        return s_scene;
    }
    ZVRecursionRecordStackBase();
    if (!ZVNameConstantTableCreate() || !ZVDispatcherInitialize())
    {
        s_scene.why = "the dispatcher did not start";
        return s_scene;
    }
    ZVEngineCreateTemplates();
    // The gallery's script writes its pictures where it runs: a folder of its own.
    std::filesystem::path t_folder =
        std::filesystem::temp_directory_path() / ("qv_gallery_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(t_folder);
    // The working directory belongs to the whole process, so it is remembered here and put back
    // once the script has run, whether it succeeded or not.
    std::filesystem::path t_back = std::filesystem::current_path();
    std::filesystem::current_path(t_folder);
    ZVStack *t_loaded = nullptr;
    ZVAutoRelease<ZVStringRef> t_path;
    std::string t_source = std::string(QV_DRAWING_GALLERY_DIR) + "/card_gallery.sov";
    // The chain stops at the first failure: the file is loaded only if its path string was made,
    // and a normal status still counts as failure without a stack.
    bool t_ok = ZVStringCreateWithCString(t_source.c_str(), t_path.Out()) &&
                g_dispatcher->LoadStackFile(t_path.Get(), t_loaded) == kZVIOStatusNormal && t_loaded != nullptr;
    if (t_ok)
    {
        ZVEngineSetDefaultStack(t_loaded);
        // Takes what is written to the message path's error stream while the script runs; a file
        // from tmpfile is deleted when it is closed.
        FILE *t_stream = std::tmpfile();
        ZVMessagePathSetErrorStream(t_stream);
        t_ok = ZVObjectMessage(t_loaded, ZVNAME("test"), nullptr, true, true, false) == kZVExecStatusNormal;
        // The stream is taken away from the message path before it is closed, so that no later
        // message is written to a closed file.
        ZVMessagePathSetErrorStream(nullptr);
        if (t_stream != nullptr)
            std::fclose(t_stream);
    }
    // The process leaves the folder before it is removed, so it never stands in a deleted
    // directory.
    std::filesystem::current_path(t_back);
    std::filesystem::remove_all(t_folder);
    // The result is read back from the default stack and not from t_loaded, because the script can
    // put the stack it makes there in place of the one set above.
    ZVObject *t_gallery = ZVEngineGetDefaultStack();
    s_scene.stack = t_ok && t_gallery != nullptr ? dynamic_cast<ZVStack *>(t_gallery) : nullptr;
    if (s_scene.stack == nullptr)
    {
        s_scene.why = "the gallery's script did not make its stack";
        return s_scene;
    }
    s_scene.file = std::filesystem::temp_directory_path() / ("qv_gallery_bench_" + std::to_string(getpid()) + ".pdf");
    // The tape: one job through the engine, its module calls kept.
    ZVCustomPrinterFailure t_failure;
    ZVCustomPrintingDevice *t_module = ZVCustomPrinterCreateModuleDevice(t_failure);
    if (t_module == nullptr)
    {
        s_scene.why = "no PDF printer: sovpdfprinter.so is not beside the program";
        return s_scene;
    }
    // The tape is kept for the life of the process, since the baseline plays it long after the
    // printer used for recording is gone.
    s_scene.tape = new TapeDevice(t_module);
    ZVCustomPrinter *t_printer = MakeGalleryPrinter(s_scene.tape, s_scene);
    t_ok = PrintGallery(t_printer, s_scene.stack);
    // The printer's end destroys the module device behind the tape; the tape stays.
    t_printer->Finalize();
    delete t_printer;
    // A job can end well without one taped call, and playing such a tape would time an empty
    // document, so that counts as a failure too.
    if (!t_ok || s_scene.tape->Length() == 0)
        s_scene.why = "the gallery's job failed";
    return s_scene;
}

void PrintGalleryToPdf_Ours(benchmark::State &p_state)
{
    GalleryScene &t_scene = GetGalleryScene();
    if (!t_scene.why.empty())
    {
        p_state.SkipWithError(t_scene.why.c_str());
        return;
    }
    for (auto _ : p_state)
    {
        ZVCustomPrinterFailure t_failure;
        // The module device is made inside the timed loop here and in the baseline, so its cost
        // falls on both sides alike.
        ZVCustomPrintingDevice *t_module = ZVCustomPrinterCreateModuleDevice(t_failure);
        ZVCustomPrinter *t_printer = MakeGalleryPrinter(t_module, t_scene);
        bool t_ok = PrintGallery(t_printer, t_scene.stack);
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
BENCHMARK(PrintGalleryToPdf_Ours)->Name("PrintGalleryToPdf/ours")->Unit(benchmark::kMillisecond);

void PrintGalleryToPdf_Baseline(benchmark::State &p_state)
{
    GalleryScene &t_scene = GetGalleryScene();
    if (!t_scene.why.empty())
    {
        p_state.SkipWithError(t_scene.why.c_str());
        return;
    }
    for (auto _ : p_state)
    {
        ZVCustomPrinterFailure t_failure;
        ZVCustomPrintingDevice *t_module = ZVCustomPrinterCreateModuleDevice(t_failure);
        bool t_ok = t_module != nullptr && t_scene.tape->Play(*t_module, t_scene.file);
        // No printer owns the device here, so it is destroyed by hand, also after a failed play
        // and before the benchmark is skipped.
        if (t_module != nullptr)
            t_module->Destroy();
        if (!t_ok)
        {
            p_state.SkipWithError("the tape did not play");
            return;
        }
    }
    std::filesystem::remove(t_scene.file);
}
BENCHMARK(PrintGalleryToPdf_Baseline)->Name("PrintGalleryToPdf/baseline")->Unit(benchmark::kMillisecond);

} // namespace
