// Loading and saving a binary stack file of 10,000 cards carrying 50,000 custom properties (five per card),
// beside a plain copy of the same file, in the same run: `cp` in a child process (whose start-up is most of
// its time at this size) and the same bytes read and written in this process, which is the copy to beat.
// Every write goes to a new file, as the save's temporary file is: rewriting the same file in place would
// make each pass wait for the disk to finish the pass before it, on both sides.
// Two save comparisons: the serialiser writing to an open file beside the copy, neither synced; and the
// whole safe save (temporary file, sync, backup link, rename) beside a copy that is as safe (new file,
// sync, rename over the target), the sync counted on both sides.
// The benchmark library prints the MB/s of each side, by wall-clock time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/objects/custom_properties.h"
#include "engine/objects/deleted_object_pool.h"
#include "engine/objects/engine_globals.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_file.h"
#include "engine/stacks/stack_security.h"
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

struct StackFile
{
    fs::path folder;
    fs::path file;
    std::string path;
    uintmax_t size = 0;
    ZVStack *stack = nullptr;
    bool ready = false;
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

ZVStack *MakeStack()
{
    ZVStack *t_stack = nullptr;
    if (!ZVStackSecurityCreateStack(t_stack))
        return nullptr;
    t_stack->SetNameFromCString("Bench");
    for (uint32_t i = 0; i < kCardCount; i++)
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
            std::string t_value = "value " + std::to_string(i * kPropertiesPerCard + j) + " of the card";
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

// Made once per run; every side works on the same file.
StackFile &GetStackFile()
{
    static StackFile s_file;
    if (!s_file.folder.empty())
        return s_file;
    s_file.folder = fs::temp_directory_path() / ("stack_file_bench_" + std::to_string(getpid()));
    fs::create_directories(s_file.folder);
    s_file.file = s_file.folder / "bench.sov";
    s_file.path = s_file.file.string();
    std::atexit([] {
        delete s_file.stack;
        fs::remove_all(s_file.folder);
    });
    if (!StartEngine())
        return s_file;
    s_file.stack = MakeStack();
    s_file.ready = s_file.stack != nullptr && SaveTo(s_file.stack, s_file.path) == kZVIOStatusNormal;
    if (s_file.ready)
        s_file.size = fs::file_size(s_file.file);
    return s_file;
}

bool Copy(const StackFile &p_file)
{
    std::string t_command = "cp '" + p_file.path + "' '" + p_file.path + ".copy'";
    unlink((p_file.path + ".copy").c_str());
    return std::system(t_command.c_str()) == 0;
}

// Reads the whole file and writes it to a new one, as a program copying it would; a safe copy syncs it
// and then gives it the target's name.
bool CopyInProcess(const StackFile &p_file, bool p_safe = false)
{
    FILE *t_in = std::fopen(p_file.path.c_str(), "rb");
    if (t_in == nullptr)
        return false;
    std::string t_bytes(p_file.size, '\0');
    bool t_ok = std::fread(t_bytes.data(), 1, t_bytes.size(), t_in) == t_bytes.size();
    std::fclose(t_in);
    std::string t_temporary = p_file.path + (p_safe ? ".copy~tmp" : ".copy");
    unlink(t_temporary.c_str());
    FILE *t_out = t_ok ? std::fopen(t_temporary.c_str(), "wb") : nullptr;
    if (t_out == nullptr)
        return false;
    t_ok = std::fwrite(t_bytes.data(), 1, t_bytes.size(), t_out) == t_bytes.size();
    if (p_safe)
        t_ok = t_ok && std::fflush(t_out) == 0 && fsync(fileno(t_out)) == 0;
    t_ok = std::fclose(t_out) == 0 && t_ok;
    return t_ok && (!p_safe || std::rename(t_temporary.c_str(), (p_file.path + ".copy").c_str()) == 0);
}

void Load_Ours(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    if (!t_file.ready)
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    for (auto _ : p_state)
    {
        ZVStack *t_stack = LoadFrom(t_file.path);
        if (t_stack == nullptr)
        {
            p_state.SkipWithError("the stack did not load");
            break;
        }
        p_state.PauseTiming();
        delete t_stack;
        p_state.ResumeTiming();
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

void Save_Ours(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    if (!t_file.ready)
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    std::string t_target = t_file.path + ".saved";
    for (auto _ : p_state)
        if (SaveTo(t_file.stack, t_target) != kZVIOStatusNormal)
        {
            p_state.SkipWithError("the stack did not save");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

// The save command's whole path, over the file saved by the pass before.
void SafeSave_Ours(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    ZVAutoRelease<ZVStringRef> t_target;
    if (!t_file.ready || !ZVStringCreateWithCString((t_file.path + ".saved").c_str(), t_target.Out()))
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    for (auto _ : p_state)
        if (g_dispatcher->SaveBinaryStack(t_file.stack, t_target.Get(), 7000) != kZVIOStatusNormal)
        {
            p_state.SkipWithError("the stack did not save");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

void SafeCopyInProcess_Baseline(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    if (!t_file.ready)
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    for (auto _ : p_state)
        if (!CopyInProcess(t_file, true))
        {
            p_state.SkipWithError("the copy failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

void Copy_Baseline(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    if (!t_file.ready)
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    for (auto _ : p_state)
        if (!Copy(t_file))
        {
            p_state.SkipWithError("cp failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

void CopyInProcess_Baseline(benchmark::State &p_state)
{
    StackFile &t_file = GetStackFile();
    if (!t_file.ready)
    {
        p_state.SkipWithError("the stack file could not be made");
        return;
    }
    for (auto _ : p_state)
        if (!CopyInProcess(t_file))
        {
            p_state.SkipWithError("the copy failed");
            break;
        }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(t_file.size));
}

BENCHMARK(Load_Ours)->Name("stack load 10000 cards 50000 properties vs cp/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Copy_Baseline)->Name("stack load 10000 cards 50000 properties vs cp/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Save_Ours)->Name("stack save 10000 cards 50000 properties vs cp/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Copy_Baseline)->Name("stack save 10000 cards 50000 properties vs cp/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(Load_Ours)->Name("stack load 10000 cards 50000 properties vs copy in process/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CopyInProcess_Baseline)->Name("stack load 10000 cards 50000 properties vs copy in process/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Save_Ours)->Name("stack save 10000 cards 50000 properties vs copy in process/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(CopyInProcess_Baseline)->Name("stack save 10000 cards 50000 properties vs copy in process/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(SafeSave_Ours)->Name("stack safe save 10000 cards 50000 properties vs synced copy in process/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SafeCopyInProcess_Baseline)
    ->Name("stack safe save 10000 cards 50000 properties vs synced copy in process/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
