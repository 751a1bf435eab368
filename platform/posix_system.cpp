#include "platform/posix_system.h"
#include "platform/parallel_tasks.h"
#include "platform/queued_transfers.h"

#include <iconv.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/list.h"
#include "foundation/string_format.h"
#include "foundation/system.h"
#include "foundation/system_locale.h"
#include "platform/posix_private.h"
#include "platform/script_environment.h"
#include "platform/system_file_handle.h"

static ZVSystemInterface *s_interface = nullptr;
static ZVSystemFileHandle *s_std_handles[3] = {nullptr, nullptr, nullptr};

ZVSystemInterface *ZVSystemGetInterface()
{
    // Made on first use, so that the front end works in programs and tests that never ran the start-up.
    if (s_interface == nullptr)
        s_interface = new (std::nothrow) ZVPosixSystem();
    return s_interface;
}

ZVSystemInterface *ZVSystemExchangeInterface(ZVSystemInterface *p_interface)
{
    ZVSystemInterface *t_old = ZVSystemGetInterface();
    s_interface = p_interface;
    return t_old;
}

ZVSystemFileHandle *ZVSystemGetStdInput()
{
    return s_std_handles[0];
}

ZVSystemFileHandle *ZVSystemGetStdOutput()
{
    return s_std_handles[1];
}

ZVSystemFileHandle *ZVSystemGetStdError()
{
    return s_std_handles[2];
}

void ZVSystemSetStdHandles(ZVSystemFileHandle *p_input, ZVSystemFileHandle *p_output, ZVSystemFileHandle *p_error)
{
    s_std_handles[0] = p_input;
    s_std_handles[1] = p_output;
    s_std_handles[2] = p_error;
}

bool ZVSystemHostInitialize()
{
    if (ZVSystemGetInterface() == nullptr || !s_interface->Initialize())
        return false;
    s_interface->SetErrno(errno);
    return true;
}

void ZVSystemFinalize()
{
    ZVQueuedTransfersFinalize();
    ZVParallelTasksFinalize();
    if (s_interface != nullptr)
        s_interface->Finalize();
}

bool ZVPosixStringFromCString(const char *p_text, ZVStringRef &r_string)
{
    if (p_text == nullptr || *p_text == '\0')
    {
        r_string = ZVValueRetain(kZVEmptyString);
        return true;
    }
    size_t t_length = strlen(p_text);
    if (t_length > UINT32_MAX)
        return false;
    if (ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(p_text), uint32_t(t_length),
                                kZVStringEncodingUTF8, false, r_string))
        return true;
    return ZVStringCreateWithNativeChars(p_text, uint32_t(t_length), r_string);
}

// ---- Set-up.

void *ZVPosixSystem::QueryService(uint32_t)
{
    // Neither resource forks and inter-application events nor the registry exist here.
    return nullptr;
}

bool ZVPosixSystem::Initialize()
{
    // A second start-up (after a finalise, or in tests) keeps the streams it already has.
    if (s_std_handles[0] == nullptr && s_std_handles[1] == nullptr && s_std_handles[2] == nullptr)
        ZVSystemSetStdHandles(OpenStdStream(kZVSystemStdInput), OpenStdStream(kZVSystemStdOutput),
                              OpenStdStream(kZVSystemStdError));

    // Character classes follow the user's locale, taken where first needed; numbers keep the "C" form
    // scripts rely on.
    ZVSLocaleFollowUser();

    ResetTimeBase();

    // Writes to a child that has gone must fail, not end the engine; so must a write past the file-size
    // limit (EFBIG), which a save then reports as a full disk.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGFPE, SIG_IGN);
    return true;
}

void ZVPosixSystem::Finalize()
{
    for (ZVSystemFileHandle *&t_handle : s_std_handles)
    {
        if (t_handle != nullptr)
            t_handle->Close();
        t_handle = nullptr;
    }
}

void ZVPosixSystem::Debug(ZVStringRef p_text)
{
    ZVPosixCString t_text(p_text);
    if (t_text.IsValid())
        fprintf(stderr, "%s\n", t_text.Get());
}

void ZVPosixSystem::Alert(ZVStringRef p_title, ZVStringRef p_message)
{
    // No windows of our own: the message goes where a console user sees it.
    ZVPosixCString t_title(p_title), t_message(p_message);
    fprintf(stderr, "%s: %s\n", t_title.IsValid() ? t_title.Get() : "", t_message.IsValid() ? t_message.Get() : "");
}

// ---- Host.

bool ZVPosixSystem::GetVersion(ZVStringRef &r_version)
{
    utsname t_name;
    if (uname(&t_name) != 0)
        return ZVStringCreateWithCString("unknown", r_version);
    return ZVStringFormat(r_version, "%s %s", t_name.sysname, t_name.release);
}

bool ZVPosixSystem::GetProcessor(ZVStringRef &r_processor)
{
    return ZVSInfoGetArchitecture(r_processor);
}

bool ZVPosixSystem::GetAddress(ZVStringRef p_program, ZVStringRef &r_address)
{
    char t_host[65];
    if (gethostname(t_host, sizeof(t_host)) != 0)
        return ZVStringCreateWithCString("unknown", r_address);
    t_host[64] = '\0';
    return ZVStringFormat(r_address, "%s:%@", t_host, p_program != nullptr ? p_program : kZVEmptyString);
}

uint32_t ZVPosixSystem::GetProcessId()
{
    return uint32_t(getpid());
}

uint32_t ZVPosixSystem::GetSystemError()
{
    return uint32_t(errno);
}

int ZVPosixSystem::GetErrno()
{
    return m_errno;
}

void ZVPosixSystem::SetErrno(int p_errno)
{
    m_errno = p_errno;
}

bool ZVPosixSystem::IsInteractiveConsole(int p_fd)
{
    return isatty(p_fd) == 1;
}

bool ZVPosixSystem::GetDNSServers(ZVListRef &r_list)
{
    ZVListRef t_list;
    if (!ZVListCreateMutable('\n', t_list))
        return false;
    FILE *t_file = fopen("/etc/resolv.conf", "r");
    if (t_file != nullptr)
    {
        char t_line[512];
        while (fgets(t_line, sizeof(t_line), t_file) != nullptr)
        {
            char t_address[256];
            if (sscanf(t_line, " nameserver %255s", t_address) == 1)
                ZVListAppendFormat(t_list, "%s", t_address);
        }
        fclose(t_file);
    }
    return ZVListCopyAndRelease(t_list, r_list);
}

// The script runs in an environment of its own (a child process with a time limit); what it leaves in
// its global "result" is the answer, as text.
void ZVPosixSystem::DoAlternateLanguage(ZVStringRef p_script, ZVStringRef p_language, const char *&r_result)
{
    static std::string s_answer;
    ZVPosixCString t_script(p_script), t_language(p_language);
    std::unique_ptr<ZVScriptEnvironment> t_environment;
    const char *t_error = nullptr;
    if (t_script.Get() == nullptr || t_language.Get() == nullptr ||
        !ZVScriptEnvironmentCreate(t_language.Get(), t_environment, t_error))
    {
        r_result = "alternate language not found";
        return;
    }
    std::string t_last;
    if (!t_environment->Run(t_script.Get(), t_last))
    {
        r_result = "execution error";
        return;
    }
    if (!t_environment->Run("typeof result === 'undefined' ? '' : String(result)", s_answer))
        s_answer.clear();
    r_result = s_answer.c_str();
}

// The languages an environment can be made for: JavaScript, when its library loads (tried once: an
// environment is a process of its own).
bool ZVPosixSystem::GetAlternateLanguages(ZVListRef &r_list)
{
    static const bool s_javascript = [] {
        std::unique_ptr<ZVScriptEnvironment> t_environment;
        const char *t_error = nullptr;
        return ZVScriptEnvironmentCreate("javascript", t_environment, t_error);
    }();
    ZVListRef t_list = nullptr;
    if (!ZVListCreateMutable(char_t(10), t_list))
        return false;
    if (s_javascript && !ZVListAppendFormat(t_list, "javascript"))
    {
        ZVValueRelease(t_list);
        return false;
    }
    return ZVListCopyAndRelease(t_list, r_list);
}

// ---- Environment.

bool ZVPosixSystem::GetEnv(ZVStringRef p_name, ZVStringRef &r_value)
{
    ZVPosixCString t_name(p_name);
    if (!t_name.IsValid())
        return false;
    const char *t_value = getenv(t_name.Get());
    if (t_value == nullptr)
        return false;
    return ZVPosixStringFromCString(t_value, r_value);
}

bool ZVPosixSystem::SetEnv(ZVStringRef p_name, ZVStringRef p_value)
{
    ZVPosixCString t_name(p_name);
    if (!t_name.IsValid())
        return false;
    if (p_value == nullptr)
        return unsetenv(t_name.Get()) == 0;
    ZVPosixCString t_value(p_value);
    return t_value.IsValid() && setenv(t_name.Get(), t_value.Get(), 1) == 0;
}

// ---- Code pages.

// Engine character sets (the language numbers) and the language ids whose code pages they use, in search
// order. Vietnamese and Lithuanian have ids of their own here: without them they would fall to the Western
// code page and lose every letter that makes them what they are.
static const struct
{
    uint32_t charset;
    uint32_t language_id;
} kZVCharsetLanguages[] = {
    {0, 1033}, {1, 1033}, {2, 1041}, {3, 1028}, {5, 1025},  {7, 1049},  {8, 1055},  {9, 1026},  {11, 1045},
    {10, 1058}, {6, 1037}, {12, 1032}, {4, 1042}, {14, 1054}, {13, 2052}, {17, 1024}, {15, 1066}, {16, 1063},
};

// The ANSI code page of each language id above.
static const struct
{
    uint32_t language_id;
    uint32_t code_page;
} kZVLanguageCodePages[] = {
    {1024, 1252}, {1025, 1256}, {1026, 1251}, {1028, 950},  {1032, 1253}, {1033, 1252}, {1037, 1255},
    {1041, 932},  {1042, 949},  {1045, 1250}, {1049, 1251}, {1054, 874},  {1055, 1254}, {1058, 1251},
    {1063, 1257}, {1066, 1258}, {2052, 936},
};

uint32_t ZVPosixSystem::LanguageIdFromCharset(uint32_t p_charset)
{
    for (const auto &t_entry : kZVCharsetLanguages)
        if (t_entry.charset == p_charset)
            return t_entry.language_id;
    return 0;
}

uint32_t ZVPosixSystem::CharsetFromLanguageId(uint32_t p_language_id)
{
    for (const auto &t_entry : kZVCharsetLanguages)
        if (t_entry.language_id == p_language_id)
            return t_entry.charset;
    return 0;
}

uint32_t ZVPosixSystem::CodePageOfCharset(uint32_t p_charset)
{
    uint32_t t_language = LanguageIdFromCharset(p_charset);
    for (const auto &t_entry : kZVLanguageCodePages)
        if (t_entry.language_id == t_language)
            return t_entry.code_page;
    // Language id 0 stands for the user's default, which on this host is the native (Western) set.
    return 1252;
}

void ZVPosixSystem::CodePageName(uint32_t p_code_page, char *r_name)
{
    switch (p_code_page)
    {
        case 65001: strcpy(r_name, "UTF-8"); return;
        case 1200: strcpy(r_name, "UTF-16LE"); return;
        case 1201: strcpy(r_name, "UTF-16BE"); return;
        case 20127: strcpy(r_name, "ASCII"); return;
        case 10000: strcpy(r_name, "MACINTOSH"); return;
        case 20932: strcpy(r_name, "EUC-JP"); return;
        case 51949: strcpy(r_name, "EUC-KR"); return;
        case 54936: strcpy(r_name, "GB18030"); return;
        case 65000: strcpy(r_name, "UTF-7"); return;
        default: break;
    }
    if (p_code_page >= 28591 && p_code_page <= 28606)
    {
        snprintf(r_name, 32, "ISO-8859-%u", p_code_page - 28590);
        return;
    }
    snprintf(r_name, 32, "CP%u", p_code_page);
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
static const char *const kZVHostUTF16 = "UTF-16LE";
#else
static const char *const kZVHostUTF16 = "UTF-16BE";
#endif

// What an input sequence the converter cannot take becomes: nothing (the conversion fails), or one
// substitute in the output while the input moves on by one character.
struct ZVCodePageSubstitute
{
    const char *bytes; // null: fail instead
    size_t length;
    bool utf16_input; // a character is one unit, or a surrogate pair
};

// Converts the whole input with iconv into r_output. False when there is no converter for the pair, or when
// an input sequence is invalid and there is no substitute.
static bool s_iconv_convert(const char *p_from, const char *p_to, const void *p_input, size_t p_length,
                            const ZVCodePageSubstitute &p_substitute, std::vector<char> &r_output)
{
    iconv_t t_conversion = iconv_open(p_to, p_from);
    if (t_conversion == iconv_t(-1))
        return false;
    char *t_in = static_cast<char *>(const_cast<void *>(p_input));
    size_t t_in_left = p_length;
    size_t t_used = 0;
    bool t_ok = true;
    r_output.resize(p_length * 2 + 16);
    while (t_in_left != 0)
    {
        char *t_out = r_output.data() + t_used;
        size_t t_out_left = r_output.size() - t_used;
        size_t t_result = iconv(t_conversion, &t_in, &t_in_left, &t_out, &t_out_left);
        t_used = size_t(t_out - r_output.data());
        if (t_result != size_t(-1))
            break;
        if (errno == E2BIG || r_output.size() - t_used < p_substitute.length)
        {
            r_output.resize(r_output.size() * 2);
            continue;
        }
        // EILSEQ (a sequence the target cannot take, or invalid input) or EINVAL (input cut short).
        if (p_substitute.bytes == nullptr)
        {
            t_ok = false;
            break;
        }
        memcpy(r_output.data() + t_used, p_substitute.bytes, p_substitute.length);
        t_used += p_substitute.length;
        size_t t_skip = 1;
        if (p_substitute.utf16_input)
        {
            t_skip = 2;
            uint16_t t_units[2] = {0, 0};
            memcpy(t_units, t_in, t_in_left >= 4 ? 4 : (t_in_left >= 2 ? 2 : 0));
            if (t_in_left >= 4 && t_units[0] >= 0xD800 && t_units[0] <= 0xDBFF && t_units[1] >= 0xDC00 &&
                t_units[1] <= 0xDFFF)
                t_skip = 4;
        }
        if (t_skip > t_in_left)
            t_skip = t_in_left;
        t_in += t_skip;
        t_in_left -= t_skip;
        iconv(t_conversion, nullptr, nullptr, nullptr, nullptr);
    }
    // Stateful targets may need to return to their initial shift state.
    for (;;)
    {
        char *t_out = r_output.data() + t_used;
        size_t t_out_left = r_output.size() - t_used;
        size_t t_result = iconv(t_conversion, nullptr, nullptr, &t_out, &t_out_left);
        t_used = size_t(t_out - r_output.data());
        if (t_result == size_t(-1) && errno == E2BIG)
        {
            r_output.resize(r_output.size() * 2);
            continue;
        }
        break;
    }
    r_output.resize(t_used);
    iconv_close(t_conversion);
    return t_ok;
}

uint32_t ZVPosixSystem::TextConvert(const void *p_input, uint32_t p_input_length, void *p_output,
                                    uint32_t p_output_capacity, uint32_t p_direction, uint32_t p_charset)
{
    if (p_input_length == 0)
        return 0;
    char t_name[32];
    CodePageName(CodePageOfCharset(p_charset), t_name);
    // A character the code page lacks becomes "?", as does a byte sequence that is not valid in it: the
    // conversion goes on rather than losing the whole text.
    static const char kQuestion8 = '?';
    static const uint16_t kQuestion16 = '?';
    std::vector<char> t_output;
    bool t_ok = p_direction == 17
                    ? s_iconv_convert(kZVHostUTF16, t_name, p_input, p_input_length,
                                      {&kQuestion8, 1, true}, t_output)
                    : s_iconv_convert(t_name, kZVHostUTF16, p_input, p_input_length,
                                      {reinterpret_cast<const char *>(&kQuestion16), 2, false}, t_output);
    if (!t_ok || t_output.size() > UINT32_MAX)
        return 0;
    if (p_output == nullptr || p_output_capacity == 0)
        return uint32_t(t_output.size());
    if (t_output.size() > p_output_capacity)
        return 0;
    memcpy(p_output, t_output.data(), t_output.size());
    return uint32_t(t_output.size());
}

bool ZVPosixSystem::TextConvertToUnicode(uint32_t p_code_page, const void *p_input, uint32_t p_input_length,
                                         void *p_output, uint32_t p_output_capacity, uint32_t &r_size)
{
    r_size = 0;
    if (p_input_length == 0)
        return true;
    uint32_t t_code_page;
    if (p_code_page < 65536)
    {
        // Legacy engine numbers: below 1024 there is nothing to convert with, which is a failure (an empty
        // answer would pass for an empty text).
        if (p_code_page < 1024)
            return false;
        t_code_page = p_code_page + 8976;
    }
    else
        t_code_page = p_code_page - 65536;
    char t_name[32];
    CodePageName(t_code_page, t_name);
    std::vector<char> t_output;
    if (!s_iconv_convert(t_name, kZVHostUTF16, p_input, p_input_length, {nullptr, 0, false}, t_output) ||
        t_output.size() > UINT32_MAX)
        return false;
    r_size = uint32_t(t_output.size());
    if (t_output.size() > p_output_capacity || (p_output == nullptr && !t_output.empty()))
        return false;
    if (!t_output.empty())
        memcpy(p_output, t_output.data(), t_output.size());
    return true;
}
