// Loading and saving binary stack files beside a plain copy of the same file, in the same run, for two shapes
// of about 2 MB each at 1x: 10,000 cards carrying 50,000 custom properties (five per card), where the cost
// is per object, and an ordinary stack of 100 cards whose fields hold styled text, four of them with a
// picture, where it is per byte. At 4x and 16x each stack has four and sixteen times the cards. The copy is
// `cp` in a child process (whose start-up is most of its time at 1x) and the same bytes read and written in
// this process, which is the copy to beat.
// Every write goes to a new file, as the save's temporary file is: rewriting the same file in place would
// make each pass wait for the disk to finish the pass before it, on both sides.
// Two save comparisons: the serialiser writing to an open file beside the copy, neither synced; and the
// whole safe save (temporary file, sync, backup link, rename) beside a copy that is as safe (new file,
// sync, rename over the target), the sync counted on both sides. In both, each pass makes one save and one
// copy and times its own side, so that the two meet the same machine.
// Each pass deletes the file of the pass before. Unsynced, that file has no blocks yet and only its pages
// go. Synced, its blocks go too, and on this machine's file system that waits for the disk to discard them
// (about 1.3 ms for 2 MB, against 0.2 ms of processor time): the synced copy waits in its rename. The safe
// save drops the old file's last name just as soon but leaves freeing its blocks to a thread of the host's,
// so its time has no such wait and the copy's does.
// The benchmark library prints the MB/s of each side, by wall-clock time, and the processor time beside it;
// a load also prints the bytes of the heap that the loaded stack holds ("held").
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "engine/media/image.h"
#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/media/image_compressed_data.h"
#include "bench/support/bench_scales.h"
#include "engine/objects/custom_properties.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
#include "engine/text/field.h"
#include "engine/text/field_html.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "engine/program/program.h"
#include "engine/stacks/dispatcher.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "platform/system_interface.h"

namespace
{
namespace fs = std::filesystem;

constexpr uint32_t kCardCount = 10000;
constexpr uint32_t kPropertiesPerCard = 5;
constexpr uint32_t kTextCardCount = 100;
constexpr uint32_t kParagraphsPerField = 80;
// Every this many cards of styled text, one has a picture.
constexpr uint32_t kPictureEvery = 25;
constexpr uint32_t kPictureSide = 200;

struct StackFile
{
    // The cards it holds: the shape's unit times the scale.
    uint32_t cards = 0;
    fs::path folder;
    fs::path file;
    std::string path;
    uintmax_t size = 0;
    ZVStack *stack = nullptr;
    bool ready = false;
    // What a loaded stack holds of the heap; below zero until measured (see HeldBytes).
    double held = -1;
};

bool StartEngine()
{
    static bool s_started = [] {
        if (!ZVSystemInitialize())
            return false;
        ZVEngineSetGlobalDefaults();
        if (!ZVDeletedObjectsInitialize())
            return false;
        if (g_engine.screen == nullptr)
            g_engine.screen = new ZVScreen();
        ZVEngineSetNoUserInterface(true);
        ZVStackSecurityInitialize();
        return ZVDispatcherInitialize();
    }();
    return s_started;
}

ZVStack *MakePropertiesStack(uint32_t p_cards)
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack))
        return nullptr;
    t_stack->SetNameFromCString("Bench");
    for (uint32_t i = 0; i < p_cards; i++)
    {
        ZVCard *t_card = new ZVCard();
        std::string t_name = "card " + std::to_string(i);
        t_card->SetNameFromCString(t_name.c_str());
        t_stack->AppendCard(t_card);
        ZVCustomPropertySet *t_set = nullptr;
        ZVArrayRef t_array = nullptr;
        if (!ZVObjectEnsureCustomPropertySet(t_card, kZVEmptyName, false, t_set) || !ZVArrayCreateMutable(t_array))
            return t_stack;
        for (uint32_t j = 0; j < kPropertiesPerCard; j++)
        {
            std::string t_key = "prop" + std::to_string(j);
            // The texts of the first 10,000 cards again past them, so that every card's work is the same at
            // each scale: past "value 99999", a text would outgrow what a string keeps inside itself.
            std::string t_value =
                "value " + std::to_string((i % kCardCount) * kPropertiesPerCard + j) + " of the card";
            ZVNameRef t_key_name = nullptr;
            ZVStringRef t_text = nullptr;
            if (ZVNameCreateWithNativeChars(t_key.c_str(), uint32_t(t_key.size()), t_key_name) &&
                ZVStringCreateWithCString(t_value.c_str(), t_text))
                ZVArrayStoreValue(t_array, false, t_key_name, t_text);
            if (t_key_name != nullptr)
                ZVValueRelease(t_key_name);
            if (t_text != nullptr)
                ZVValueRelease(t_text);
        }
        ZVCustomPropertySetSetArray(t_set, t_array);
        ZVValueRelease(t_array);
    }
    return t_stack;
}

// A field's page: paragraphs of runs in five styles (plain, bold, coloured, linked, italic), about 100
// characters each.
std::string FieldHTML(uint32_t p_card)
{
    std::string t_html;
    for (uint32_t i = 0; i < kParagraphsPerField; i++)
    {
        t_html += "<p>Card " + std::to_string(p_card) + ", paragraph " + std::to_string(i) + ": the quick brown fox ";
        t_html += "<b>jumps over </b><font color=\"#FF0000\">the lazy dog </font><a href=\"http://example.com/";
        t_html += std::to_string(i % 20) + "\">and runs </a><i>far away into the trees beyond the river.</i></p>";
    }
    return t_html;
}

// A picture of smooth gradients with fine noise, as PNG data (which an image keeps as it is given).
std::vector<uint8_t> PicturePNG(uint32_t p_seed)
{
    std::vector<uint8_t> t_bytes;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(kPictureSide, kPictureSide, t_bitmap))
        return t_bytes;
    uint32_t t_state = 12345 + p_seed;
    for (uint32_t y = 0; y < kPictureSide; y++)
        for (uint32_t x = 0; x < kPictureSide; x++)
        {
            t_state = t_state * 1103515245 + 12345;
            uint32_t t_noise = (t_state >> 16) & 63;
            t_bitmap->Row(y)[x] = 0xFF000000u | ((x + t_noise) & 0xFF) << 16 | ((y + t_noise) & 0xFF) << 8 |
                                  ((x + y + t_noise + p_seed * 40) & 0xFF);
        }
    if (!ZVImageExportPNG(t_bitmap, nullptr, t_bytes))
        t_bytes.clear();
    ZVImageBitmapDestroy(t_bitmap);
    return t_bytes;
}

ZVStack *MakeTextStack(uint32_t p_cards)
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack))
        return nullptr;
    t_stack->SetNameFromCString("Text Bench");
    t_stack->SetRect({0, 0, 800, 600});
    for (uint32_t i = 0; i < p_cards; i++)
    {
        ZVCard *t_card = new ZVCard();
        t_card->SetNameFromCString(("page " + std::to_string(i)).c_str());
        t_stack->AppendCard(t_card);
        t_card->SetSize(800, 600);
        ZVField *t_field = new ZVField();
        t_field->SetNameFromCString("Body");
        t_field->SetOwner(t_card);
        t_field->Attach(1, false);
        t_field->SetRect({10, 10, 780, 400});
        std::string t_html = FieldHTML(i);
        ZVParagraph *t_ring = ZVFieldImportHTMLBytes(t_field, t_html.data(), uint32_t(t_html.size()), false);
        if (t_ring == nullptr || !t_field->SetParagraphs(t_ring, t_card->GetId(), false))
            return t_stack;
        if (i % kPictureEvery == 0)
        {
            std::vector<uint8_t> t_png = PicturePNG(i);
            ZVImage *t_image = new ZVImage();
            t_image->SetNameFromCString("Picture");
            t_image->SetOwner(t_card);
            t_image->Attach(1, false);
            t_image->SetRect({10, 420, uint16_t(kPictureSide), uint16_t(kPictureSide)});
            // Stored as the PNG data itself, as setting an image's text to such data stores it.
            ZVImageCompressedData *t_record = nullptr;
            bool t_stored = !t_png.empty() && ZVImageCompressedDataCreate(kZVImageCompressionPNG, t_record) &&
                            ZVImageCopyBlock(t_png.data(), uint32_t(t_png.size()), t_record->data);
            if (t_stored)
            {
                t_record->size = uint32_t(t_png.size());
                t_stored = t_image->SetRepFromCompressed(t_record);
            }
            if (t_record != nullptr)
                ZVImageCompressedDataFree(t_record);
            if (!t_stored)
                return t_stack;
        }
    }
    return t_stack;
}

ZVIOStatus SaveTo(ZVStack *p_stack, const std::string &p_path)
{
    unlink(p_path.c_str());
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringCreateWithCString(p_path.c_str(), t_path.Out()))
        return kZVIOStatusError;
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(t_path.Get(), kZVSystemOpenWrite, false, false, 0);
    if (t_handle == nullptr)
        return kZVIOStatusError;
    ZVAutoRelease<ZVStringRef> t_message;
    ZVIOStatus t_status = ZVStackFileWriteBinaryStackToHandle(t_handle, p_stack, 7000, t_message.Out());
    ZVSystemClose(t_handle);
    return t_status;
}

ZVStack *LoadFrom(const std::string &p_path)
{
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringCreateWithCString(p_path.c_str(), t_path.Out()))
        return nullptr;
    ZVSystemFileHandle *t_handle = ZVSystemOpenFile(t_path.Get(), kZVSystemOpenRead, false, false, 0);
    if (t_handle == nullptr)
        return nullptr;
    ZVStack *t_stack = nullptr;
    ZVAutoRelease<ZVStringRef> t_message;
    ZVStackFileLoadBinaryStackFromHandle(t_path.Get(), t_path.Get(), t_handle, nullptr, t_stack, t_message.Out());
    ZVSystemClose(t_handle);
    return t_stack;
}

enum Shape
{
    kShapeProperties,
    kShapeText,
};

// Made once per run, shape and scale (the place of one of kBenchScales, of the shape's unit of cards);
// every side works on the same file.
StackFile &GetStackFile(Shape p_shape, size_t p_scale_index)
{
    static StackFile s_files[2][kBenchScaleCount];
    StackFile &t_file = s_files[p_shape][p_scale_index];
    if (!t_file.folder.empty())
        return t_file;
    t_file.cards = (p_shape == kShapeText ? kTextCardCount : kCardCount) * kBenchScales[p_scale_index];
    t_file.folder = fs::temp_directory_path() / ("stack_file_bench_" + std::to_string(getpid()) +
                                                 (p_shape == kShapeText ? "_text_" : "_") +
                                                 std::to_string(kBenchScales[p_scale_index]));
    fs::create_directories(t_file.folder);
    t_file.file = t_file.folder / "bench.sov";
    t_file.path = t_file.file.string();
    static bool s_cleanup = std::atexit([] {
                                for (auto &t_shape : s_files)
                                    for (StackFile &t_each : t_shape)
                                    {
                                        delete t_each.stack;
                                        if (!t_each.folder.empty())
                                            fs::remove_all(t_each.folder);
                                    }
                            }) == 0;
    (void)s_cleanup;
    if (!StartEngine())
        return t_file;
    t_file.stack = p_shape == kShapeText ? MakeTextStack(t_file.cards) : MakePropertiesStack(t_file.cards);
    t_file.ready = t_file.stack != nullptr && SaveTo(t_file.stack, t_file.path) == kZVIOStatusNormal;
    if (t_file.ready)
        t_file.size = fs::file_size(t_file.file);
    return t_file;
}

bool Copy(const StackFile &p_file)
{
    std::string t_command = "cp '" + p_file.path + "' '" + p_file.path + ".copy'";
    unlink((p_file.path + ".copy").c_str());
    return std::system(t_command.c_str()) == 0;
}

// Reads the whole file and writes it to a new one, as a program copying it would; a safe copy syncs it
// and then gives it the target's name.
// The buffer is made once and starts on a page, as a copying program's buffer does. Where it starts
// decides the copy's time: the kernel moves the bytes between it and the file's pages with a string move,
// which on this machine's processors runs about eight times slower when the destination lies 1 to 31
// bytes past the source modulo a page. The C library maps a buffer this large on its own, a header's
// width (16 bytes) past a page, which is just such a place for the read: the copy took 1.3 ms instead of
// 0.56 ms, unless what the process had done before had raised the library's threshold for mapping, so that
// the buffer came from its heap at some other place. The save's own buffer starts on a page too, so both
// sides have the kernel do the same work.
bool CopyInProcess(const StackFile &p_file, bool p_safe = false)
{
    FILE *t_in = std::fopen(p_file.path.c_str(), "rb");
    if (t_in == nullptr)
        return false;
    constexpr size_t kPage = 4096;
    static char *s_buffer = nullptr;
    static size_t s_capacity = 0;
    if (s_capacity < p_file.size)
    {
        std::free(s_buffer);
        s_capacity = (p_file.size + kPage - 1) / kPage * kPage;
        s_buffer = static_cast<char *>(std::aligned_alloc(kPage, s_capacity));
        if (s_buffer == nullptr)
            s_capacity = 0;
    }
    if (s_buffer == nullptr)
    {
        std::fclose(t_in);
        return false;
    }
    bool t_ok = std::fread(s_buffer, 1, p_file.size, t_in) == p_file.size;
    std::fclose(t_in);
    std::string t_temporary = p_file.path + (p_safe ? ".copy~tmp" : ".copy");
    unlink(t_temporary.c_str());
    FILE *t_out = t_ok ? std::fopen(t_temporary.c_str(), "wb") : nullptr;
    if (t_out == nullptr)
        return false;
    t_ok = std::fwrite(s_buffer, 1, p_file.size, t_out) == p_file.size;
    if (p_safe)
        t_ok = t_ok && std::fflush(t_out) == 0 && fsync(fileno(t_out)) == 0;
    t_ok = std::fclose(t_out) == 0 && t_ok;
    return t_ok && (!p_safe || std::rename(t_temporary.c_str(), (p_file.path + ".copy").c_str()) == 0);
}

// The file of the shape at the benchmark's scale, its argument.
StackFile *ReadyFile(benchmark::State &p_state, Shape p_shape)
{
    StackFile &t_file = GetStackFile(p_shape, BenchScaleIndex(p_state));
    if (t_file.ready)
        return &t_file;
    p_state.SkipWithError("the stack file could not be made");
    return nullptr;
}

// The heap's bytes in use, in blocks of its own and mapped.
size_t HeapBytesInUse()
{
    struct mallinfo2 t_info = mallinfo2();
    return t_info.uordblks + t_info.hblkhd;
}

// What a loaded stack holds of the heap, measured at the first load of the file in the process: later
// loads take the records of the values released before them again, which the heap no longer counts.
double HeldBytes(StackFile &x_file)
{
    if (x_file.held < 0)
    {
        size_t t_before = HeapBytesInUse();
        ZVStack *t_stack = LoadFrom(x_file.path);
        size_t t_after = HeapBytesInUse();
        x_file.held = t_stack != nullptr && t_after > t_before ? double(t_after - t_before) : 0;
        delete t_stack;
    }
    return x_file.held;
}

// A load of the file at every pass, timed with p_use of the stack after it when one is given (which fails
// the benchmark when it answers false); the stack is deleted untimed.
// Loads and copies run apart, not a pass of each in turn as the save comparisons below: right after a load
// and the deletion of its stack, the copy found its buffer and the file's pages gone from the cache and
// took twice its time (1.1-1.2 ms against 0.5), a peer slowed by the engine's own work.
void LoadPasses(benchmark::State &p_state, const StackFile &p_file, bool (*p_use)(ZVStack *, const StackFile &))
{
    for (auto _ : p_state)
    {
        ZVStack *t_stack = LoadFrom(p_file.path);
        if (t_stack == nullptr)
        {
            p_state.SkipWithError("the stack did not load");
            break;
        }
        if (p_use != nullptr && !p_use(t_stack, p_file))
        {
            p_state.SkipWithError("the loaded stack is not the one saved");
            delete t_stack;
            break;
        }
        p_state.PauseTiming();
        delete t_stack;
        p_state.ResumeTiming();
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(p_file.size));
}

void Load_Ours(benchmark::State &p_state, Shape p_shape)
{
    StackFile *t_file = ReadyFile(p_state, p_shape);
    if (t_file == nullptr)
        return;
    p_state.counters["held"] = benchmark::Counter(HeldBytes(*t_file), benchmark::Counter::kDefaults,
                                                  benchmark::Counter::kIs1024);
    LoadPasses(p_state, *t_file, nullptr);
}

// A read of every card's property set: what a script that looks through the cards after opening the stack
// waits for. A load that deferred making the arrays to their first use would show here what it saved.
bool ReadEveryCardsProperties(ZVStack *p_stack, const StackFile &p_file)
{
    uint32_t t_entries = 0;
    ZVCard *t_first = p_stack->GetCards();
    ZVCard *t_card = t_first;
    do
    {
        ZVCustomPropertySet *t_set = nullptr;
        if (ZVObjectFindCustomPropertySet(t_card, kZVEmptyName, false, t_set))
            t_entries += ZVArrayGetCount(t_set->GetArray());
        t_card = static_cast<ZVCard *>(t_card->Next());
    } while (t_card != t_first);
    return t_entries == p_file.cards * kPropertiesPerCard;
}

void LoadAndReadProperties_Ours(benchmark::State &p_state, Shape p_shape)
{
    if (StackFile *t_file = ReadyFile(p_state, p_shape))
        LoadPasses(p_state, *t_file, ReadEveryCardsProperties);
}

// The serialiser's save to an open file beside a copy of the same bytes, neither synced. A side measured in
// runs of its own met whatever load the machine had during them: the save, which follows the pointers of
// thousands of objects, loses far more to other programs' use of the shared cache than the copy, which
// streams, so the two drifted apart by the minute. So every pass of either benchmark makes one save and one
// copy, in that order, and times only its own side, as the safe saves below do: both meet the same machine,
// the same disk and the same state of the caches. Each side still writes a new file at every pass (the save
// to the ".saved" file, the copy to the ".copy" one), its file of the pass before deleted first.
void SaveBesideCopy(benchmark::State &p_state, Shape p_shape, bool p_time_ours, bool (*p_copy)(const StackFile &))
{
    StackFile *t_file = ReadyFile(p_state, p_shape);
    if (t_file == nullptr)
        return;
    std::string t_target = t_file->path + ".saved";
    for (auto _ : p_state)
    {
        if (!p_time_ours)
            p_state.PauseTiming();
        if (SaveTo(t_file->stack, t_target) != kZVIOStatusNormal)
        {
            p_state.SkipWithError("the stack did not save");
            break;
        }
        if (p_time_ours)
            p_state.PauseTiming();
        else
            p_state.ResumeTiming();
        if (!p_copy(*t_file))
        {
            p_state.SkipWithError("the copy failed");
            break;
        }
        if (p_time_ours)
            p_state.ResumeTiming();
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file->size));
}

bool CopyInProcessUnsynced(const StackFile &p_file)
{
    return CopyInProcess(p_file);
}

void SaveBesideCp_Ours(benchmark::State &p_state, Shape p_shape)
{
    SaveBesideCopy(p_state, p_shape, true, Copy);
}

void SaveBesideCp_Baseline(benchmark::State &p_state, Shape p_shape)
{
    SaveBesideCopy(p_state, p_shape, false, Copy);
}

void SaveBesideCopyInProcess_Ours(benchmark::State &p_state, Shape p_shape)
{
    SaveBesideCopy(p_state, p_shape, true, CopyInProcessUnsynced);
}

void SaveBesideCopyInProcess_Baseline(benchmark::State &p_state, Shape p_shape)
{
    SaveBesideCopy(p_state, p_shape, false, CopyInProcessUnsynced);
}

// Whether a descriptor of this process still holds the file that had this name: the host's thread that
// frees the blocks of the file a safe save replaced has not closed it yet.
bool StillHeld(const std::string &p_path)
{
    bool t_held = false;
    std::error_code t_error;
    for (const fs::directory_entry &t_entry : fs::directory_iterator("/proc/self/fd", t_error))
    {
        std::string t_target = fs::read_symlink(t_entry.path(), t_error).string();
        t_held = t_held || t_target == p_path + " (deleted)";
    }
    return t_held;
}

// The save command's whole path, over the file saved by the pass before, beside the synced copy. Both wait
// for the disk, which other programs on the machine share, so that a side measured on its own drifted with
// whatever else was writing (a run of copies once took five times as long as the next). So every pass of
// either benchmark makes one safe save and one synced copy, in that order, and times only its own side:
// both meet the same disk. Before the copy, untimed, the save's freeing of the file it replaced is let
// finish, as it would while its user went on working: otherwise the copy would wait for that discard.
void SafeSaveBesideSyncedCopy(benchmark::State &p_state, Shape p_shape, bool p_time_ours)
{
    StackFile *t_file = ReadyFile(p_state, p_shape);
    ZVAutoRelease<ZVStringRef> t_target;
    std::string t_backup = t_file != nullptr ? t_file->path + ".saved~" : "";
    if (t_file == nullptr || !ZVStringCreateWithCString((t_file->path + ".saved").c_str(), t_target.Out()))
        return;
    for (auto _ : p_state)
    {
        if (!p_time_ours)
            p_state.PauseTiming();
        if (g_dispatcher->SaveBinaryStack(t_file->stack, t_target.Get(), 7000) != kZVIOStatusNormal)
        {
            p_state.SkipWithError("the stack did not save");
            break;
        }
        if (p_time_ours)
            p_state.PauseTiming();
        for (int i = 0; i < 10000 && StillHeld(t_backup); i++)
            usleep(100);
        if (!p_time_ours)
            p_state.ResumeTiming();
        if (!CopyInProcess(*t_file, true))
        {
            p_state.SkipWithError("the copy failed");
            break;
        }
        if (p_time_ours)
            p_state.ResumeTiming();
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file->size));
}

void SafeSave_Ours(benchmark::State &p_state, Shape p_shape)
{
    SafeSaveBesideSyncedCopy(p_state, p_shape, true);
}

void SafeCopyInProcess_Baseline(benchmark::State &p_state, Shape p_shape)
{
    SafeSaveBesideSyncedCopy(p_state, p_shape, false);
}

void Copy_Baseline(benchmark::State &p_state, Shape p_shape)
{
    StackFile *t_file = ReadyFile(p_state, p_shape);
    if (t_file == nullptr)
        return;
    for (auto _ : p_state)
        if (!Copy(*t_file))
        {
            p_state.SkipWithError("cp failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file->size));
}

void CopyInProcess_Baseline(benchmark::State &p_state, Shape p_shape)
{
    StackFile *t_file = ReadyFile(p_state, p_shape);
    if (t_file == nullptr)
        return;
    for (auto _ : p_state)
        if (!CopyInProcess(*t_file))
        {
            p_state.SkipWithError("the copy failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file->size));
}

// The loads are timed apart from their peer (see LoadPasses), so a spell of the machine's other work met
// one side alone: a whole run once had the load of 10,000 cards take 2.3 ms where the same load, a
// comparison before, took 1.2 ms. They run in rounds instead, the two sides in turn, and each side's
// middle round is compared (bench_main.cpp).
constexpr int kLoadRounds = 5;
constexpr double kLoadRoundSeconds = 0.3;

// Each shape's comparisons at each scale, named "stack <what> <shape> vs <peer> at <scale>x/ours" and
// ".../baseline", a scale's after the one below it, so that a smaller scale's runs meet only the stacks of
// the scales below it in memory.
void RegisterShape(Shape p_shape, const std::string &p_shape_name)
{
    using Run = void (*)(benchmark::State &, Shape);
    for (int t_scale : kBenchScales)
    {
        std::string t_at = BenchAtScale(t_scale);
        // A comparison of one benchmark a side, or of p_rounds a side in turn, each of kLoadRoundSeconds.
        auto t_add = [&](const std::string &p_what, Run p_ours, Run p_baseline, int p_rounds = 1) {
            for (int i = 1; i <= p_rounds; i++)
                for (auto [t_side, t_run] : {std::pair{"/ours", p_ours}, std::pair{"/baseline", p_baseline}})
                {
                    std::string t_name = p_what + t_at + t_side;
                    if (p_rounds > 1)
                        t_name += "/round:" + std::to_string(i);
                    benchmark::internal::Benchmark *t_benchmark =
                        benchmark::RegisterBenchmark(t_name.c_str(), t_run, p_shape)
                            ->Arg(t_scale)
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime();
                    if (p_rounds > 1)
                        t_benchmark->MinTime(kLoadRoundSeconds);
                }
        };
        t_add("stack load " + p_shape_name + " vs cp", Load_Ours, Copy_Baseline, kLoadRounds);
        t_add("stack save " + p_shape_name + " vs cp", SaveBesideCp_Ours, SaveBesideCp_Baseline);
        t_add("stack load " + p_shape_name + " vs copy in process", Load_Ours, CopyInProcess_Baseline, kLoadRounds);
        t_add("stack save " + p_shape_name + " vs copy in process", SaveBesideCopyInProcess_Ours,
              SaveBesideCopyInProcess_Baseline);
        t_add("stack safe save " + p_shape_name + " vs synced copy in process", SafeSave_Ours,
              SafeCopyInProcess_Baseline);
        if (p_shape == kShapeProperties)
            t_add("stack load " + p_shape_name + " and a read of every card's properties vs copy in process",
                  LoadAndReadProperties_Ours, CopyInProcess_Baseline, kLoadRounds);
    }
}

const bool s_registered = [] {
    // A name says what the stack holds at 1x, of which a comparison at 4x loads four times as much.
    RegisterShape(kShapeProperties, "10000 cards 50000 properties");
    RegisterShape(kShapeText, "100 cards of styled text and 4 pictures");
    return true;
}();

} // namespace
