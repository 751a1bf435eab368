// The system, file and stream modules: thin layers over the system layer, which raises its own errors.
#include "foundation/error.h"
#include "foundation/data.h"
#include "foundation/proper_list.h"
#include "foundation/stream.h"
#include "foundation/string.h"
#include "foundation/system.h"
#include "foundation/system_command_line.h"
#include "foundation/system_error.h"
#include "foundation/system_file.h"
#include "foundation/system_stream.h"
#include "modules/standard/standard.h"

namespace
{

// Swaps a new value into a result slot: the value held there is released, then the slot takes over
// the caller's reference to p_value without a further retain. Callers therefore pass a reference
// they own, either one a system call has just handed out or a shared constant retained first.
// Where the system call can fail, this runs only after it succeeds, so a failure leaves the
// earlier result in place.
template <typename T> void Deliver(T p_value, T &r_result)
{
    ZVValueRelease(r_result);
    r_result = p_value;
}

} // namespace

// The host this program runs on.
void ZVSystemExecGetOperatingSystem(ZVStringRef &r_name)
{
#if defined(__linux__)
    // The literal is shared, so it is retained to give Deliver a reference to hand over; otherwise
    // releasing the result later would drop a reference that was never taken.
    Deliver(ZVValueRetain(ZVSTR("linux")), r_name);
#elif defined(__APPLE__)
    Deliver(ZVValueRetain(ZVSTR("mac")), r_name);
#elif defined(_WIN32)
    Deliver(ZVValueRetain(ZVSTR("windows")), r_name);
#else
    Deliver(ZVValueRetain(ZVSTR("unknown")), r_name);
#endif
}

void ZVSystemExecGetArchitecture(ZVStringRef &r_name)
{
    ZVStringRef t_name = nullptr;
    if (ZVSInfoGetArchitecture(t_name))
        Deliver(t_name, r_name);
}

void ZVSystemExecGetCommandName(ZVStringRef &r_name)
{
    ZVStringRef t_name = nullptr;
    // The call can succeed and still leave the name null, so null is turned into an empty string
    // and the result slot is given a real string.
    if (ZVSCommandLineGetName(t_name))
        Deliver(t_name != nullptr ? t_name : ZVValueRetain(ZVSTR("")), r_name);
}

void ZVSystemExecGetCommandArguments(ZVProperListRef &r_arguments)
{
    ZVProperListRef t_arguments = nullptr;
    // As with the command name, null after success becomes the shared empty list, retained so that
    // it is owned like a new one.
    if (ZVSCommandLineGetArguments(t_arguments))
        Deliver(t_arguments != nullptr ? t_arguments : ZVValueRetain(kZVEmptyProperList), r_arguments);
}

void ZVSystemEvalErrorCode(uint32_t &r_code)
{
    r_code = ZVSErrorGetCode();
}

void ZVSystemEvalErrorDescription(ZVStringRef &r_description)
{
    ZVStringRef t_description = nullptr;
    // The code is fetched at this moment, so the description belongs to the error current now, not
    // to a code the script read earlier.
    if (ZVSErrorGetDescription(ZVSErrorGetCode(), t_description))
        Deliver(t_description, r_description);
}

void ZVFileExecGetContents(ZVStringRef p_path, ZVDataRef &r_data)
{
    ZVDataRef t_data = nullptr;
    if (ZVSFileGetContents(p_path, t_data))
        Deliver(t_data, r_data);
}

void ZVFileExecSetContents(ZVDataRef p_data, ZVStringRef p_path)
{
    // The path comes first here, the reverse of this function's own parameter order.
    ZVSFileSetContents(p_path, p_data);
}

void ZVFileExecDeleteFile(ZVStringRef p_path)
{
    ZVSFileDelete(p_path);
}

void ZVFileExecCreateDirectory(ZVStringRef p_path)
{
    ZVSFileCreateDirectory(p_path);
}

void ZVFileExecDeleteDirectory(ZVStringRef p_path)
{
    ZVSFileDeleteDirectory(p_path);
}

void ZVFileExecGetDirectoryEntries(ZVStringRef p_path, ZVProperListRef &r_entries)
{
    ZVProperListRef t_entries = nullptr;
    if (ZVSFileGetDirectoryEntries(p_path, t_entries))
        Deliver(t_entries, r_entries);
}

// The standard input stream is read through stdio callbacks that also offer writing; it is never written.
void ZVStreamExecWriteToStream(ZVDataRef p_data, ZVStreamRef p_stream)
{
    ZVStreamRef t_input = nullptr;
    // Standard input is recognised by pointer identity, and the comparison is made before the
    // reference just obtained is given back.
    bool t_is_input = ZVSStreamGetStandardInput(t_input) && t_input == p_stream;
    ZVValueRelease(t_input);
    if (!ZVStreamIsWritable(p_stream) || t_is_input)
    {
        ZVErrorThrowGeneric(ZVSTR("stream is not writable"));
        return;
    }
    ZVStreamWrite(p_stream, ZVDataGetBytePtr(p_data), ZVDataGetLength(p_data));
}

void ZVStreamExecGetStandardOutput(ZVStreamRef &r_stream)
{
    ZVStreamRef t_stream = nullptr;
    if (ZVSStreamGetStandardOutput(t_stream))
        Deliver(t_stream, r_stream);
}

void ZVStreamExecGetStandardInput(ZVStreamRef &r_stream)
{
    ZVStreamRef t_stream = nullptr;
    if (ZVSStreamGetStandardInput(t_stream))
        Deliver(t_stream, r_stream);
}

void ZVStreamExecGetStandardError(ZVStreamRef &r_stream)
{
    ZVStreamRef t_stream = nullptr;
    if (ZVSStreamGetStandardError(t_stream))
        Deliver(t_stream, r_stream);
}
