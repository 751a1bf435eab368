// The recorded command line. Plain process-wide variables: the program records them during its start-up,
// on the main thread.
#include "foundation/system_command_line.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/memory.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "foundation/system_private.h"

namespace
{
// Keeps three process-wide slots, each null until something is recorded and otherwise owning one
// reference. Capture and the setters fill them through Replace, the getters turn a null slot into
// the shared empty value, and ZVSCommandLineClear returns them to null. No lock guards the slots.
ZVStringRef s_name = nullptr;
ZVProperListRef s_arguments = nullptr;
ZVStringRef s_filename = nullptr;

// The new value is retained before the old one is released, so storing the value a slot already
// holds cannot drop its last reference in between. A null value empties the slot.
template <typename T> void Replace(T &x_slot, T p_value)
{
    if (p_value != nullptr)
        ZVValueRetain(p_value);
    ZVValueRelease(x_slot);
    x_slot = p_value;
}

bool StringFromUtf8(const char *p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(strlen(p_text)),
                                   kZVStringEncodingUTF8, false, r_string);
}
} // namespace

// ZVSInitialize calls this when it really starts the layer, so whatever was recorded before that
// start is lost. The slots go back to null because a later Replace would otherwise release the
// same references again.
void ZVSCommandLineClear()
{
    ZVValueRelease(s_arguments);
    ZVValueRelease(s_name);
    ZVValueRelease(s_filename);
    s_arguments = nullptr;
    s_name = nullptr;
    s_filename = nullptr;
}

bool ZVSCommandLineCapture(uint32_t p_count, const char *const *p_arguments)
{
    ZVAutoRelease<ZVStringRef> t_name;
    // With a count of 0 the vector is not read at all.
    if (p_count == 0)
        t_name.Reset(ZVValueRetain(kZVEmptyString));
    else if (!StringFromUtf8(p_arguments[0], t_name.Out()))
        return false;
    // The name is recorded at once, even when the arguments then fail.
    Replace(s_name, t_name.Get());

    if (p_count < 2)
    {
        Replace(s_arguments, kZVEmptyProperList);
        return true;
    }
    // The list is built aside and recorded only once complete. For "prog", "a", "b" the name is
    // "prog" and the list holds "a" and "b".
    ZVAutoRelease<ZVProperListRef> t_list;
    if (!ZVProperListCreateMutable(t_list.Out()))
        return false;
    for (uint32_t i = 1; i < p_count; i++)
    {
        ZVAutoRelease<ZVStringRef> t_argument;
        if (!StringFromUtf8(p_arguments[i], t_argument.Out()) ||
            !ZVProperListPushElementOntoBack(t_list, t_argument))
            return false;
    }
    ZVAutoRelease<ZVProperListRef> t_arguments;
    if (!ZVProperListCopy(t_list, t_arguments.Out()))
        return false;
    Replace(s_arguments, t_arguments.Get());
    return true;
}

bool ZVSCommandLineCaptureProcess()
{
    // The arguments lie one after another in /proc/self/cmdline, each ended by a NUL.
    int t_fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (t_fd < 0)
        return false;
    char *t_text = nullptr;
    size_t t_length = 0, t_capacity = 0;
    bool t_success = true;
    for (;;)
    {
        // The buffer must grow before the read: a full one would ask for 0 bytes, and the 0 that
        // comes back would pass for the end of the text.
        if (t_length == t_capacity)
        {
            t_capacity = t_capacity == 0 ? 4096 : t_capacity * 2;
            // One spare byte for the terminator of an argument the system left unterminated.
            if (!ZVMemoryReallocate(t_text, t_capacity + 1, t_text))
            {
                t_success = false;
                break;
            }
        }
        ssize_t t_count = read(t_fd, t_text + t_length, t_capacity - t_length);
        if (t_count < 0 && errno == EINTR)
            continue;
        if (t_count < 0)
            t_success = false;
        if (t_count <= 0)
            break;
        t_length += size_t(t_count);
    }
    close(t_fd);
    if (!t_success)
    {
        ZVMemoryDeallocate(t_text);
        return false;
    }
    // Lets strlen stop inside the buffer when the last argument has no NUL. The extra byte is
    // never counted, since both walks stop at t_length: "ab\0c\0" has length 5, starts arguments
    // at 0 and 3, and ends at 5. An empty argument still counts, as its NUL moves the walk on by
    // one.
    t_text[t_length] = '\0';

    uint32_t t_count = 0;
    for (size_t i = 0; i < t_length; i += strlen(t_text + i) + 1)
        t_count++;
    const char **t_arguments;
    if (!ZVMemoryNewArray(t_count, t_arguments))
    {
        ZVMemoryDeallocate(t_text);
        return false;
    }
    uint32_t t_index = 0;
    // The entries point into t_text, so the text has to outlive the capture below.
    for (size_t i = 0; i < t_length; i += strlen(t_text + i) + 1)
        t_arguments[t_index++] = t_text + i;
    t_success = ZVSCommandLineCapture(t_count, t_arguments);
    ZVMemoryDeleteArray(t_arguments);
    ZVMemoryDeallocate(t_text);
    return t_success;
}

bool ZVSCommandLineSetName(ZVStringRef p_name)
{
    Replace(s_name, p_name);
    return true;
}

bool ZVSCommandLineGetName(ZVStringRef &r_name)
{
    if (s_name == nullptr)
    {
        r_name = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return ZVStringCopy(s_name, r_name);
}

bool ZVSCommandLineSetArguments(ZVProperListRef p_arguments)
{
    Replace(s_arguments, p_arguments);
    return true;
}

bool ZVSCommandLineGetArguments(ZVProperListRef &r_arguments)
{
    if (s_arguments == nullptr)
    {
        r_arguments = ZVValueRetain(kZVEmptyProperList);
        return true;
    }
    return ZVProperListCopy(s_arguments, r_arguments);
}

// The capture calls leave this slot alone; only this setter records a file path.
bool ZVSCommandLineSetFilename(ZVStringRef p_filename)
{
    Replace(s_filename, p_filename);
    return true;
}

bool ZVSCommandLineGetFilename(ZVStringRef &r_filename)
{
    if (s_filename == nullptr)
    {
        r_filename = ZVValueRetain(kZVEmptyString);
        return true;
    }
    return ZVStringCopy(s_filename, r_filename);
}
