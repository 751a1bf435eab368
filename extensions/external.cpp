#include "extensions/external.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "extensions/described_external.h"
#include "extensions/external_library_check.h"
#include "extensions/xtable_external.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/system_library.h"

namespace
{

ZVExternal *s_externals = nullptr;

// A trial of loading and greeting the library, in a child process (see ZVExternalLibraryTrial).
struct Trial
{
    ZVStringRef path;
    ZVExternalEntryKind kind;
};

ZVExternal *MakeExternal(ZVExternalEntryKind p_kind)
{
    if (p_kind == kZVExternalEntryDescribed)
        return new (std::nothrow) ZVDescribedExternal();
    return new (std::nothrow) ZVXtableExternal();
}

bool ExistsAsFile(const std::string &p_path)
{
    struct stat t_stat;
    return stat(p_path.c_str(), &t_stat) == 0 && S_ISREG(t_stat.st_mode);
}

// The file the path names: as given, with ".so", then relative to the current folder.
bool ResolveFile(ZVStringRef p_path, std::string &r_file)
{
    char *t_bytes = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToSysString(p_path, t_bytes, t_count))
        return false;
    std::string t_path(t_bytes, t_count);
    ZVMemoryDeallocate(t_bytes);
    for (const std::string &t_candidate : {t_path, t_path + ".so", "./" + t_path, "./" + t_path + ".so"})
        if (ExistsAsFile(t_candidate))
        {
            r_file = t_candidate;
            return true;
        }
    return false;
}

bool SetReason(ZVStringRef &r_reason, const std::string &p_text)
{
    ZVValueRelease(r_reason);
    r_reason = nullptr;
    return ZVStringCreateWithCString(p_text.c_str(), r_reason);
}

} // namespace

ZVExternal::~ZVExternal()
{
    ZVValueRelease(m_library);
}

void *ZVExternal::LookupSymbol(const char *p_name) const
{
    ZVStringRef t_name = nullptr;
    if (!ZVStringCreateWithCString(p_name, t_name))
        return nullptr;
    void *t_address = ZVSLibraryLookupSymbol(m_library, t_name);
    ZVValueRelease(t_name);
    return t_address;
}

ZVExternal *ZVExternal::Load(ZVStringRef p_path, ZVStringRef &r_reason)
{
    r_reason = nullptr;
    std::string t_file;
    if (!ResolveFile(p_path, t_file))
    {
        SetReason(r_reason, "no such library");
        return nullptr;
    }
    ZVStringRef t_file_string = nullptr;
    if (!ZVStringCreateWithCString(t_file.c_str(), t_file_string))
        return nullptr;

    // A library already loaded is not checked again: the loader knows each by its full path.
    ZVExternal *t_external = nullptr;
    ZVCustomValueRef t_loaded = nullptr;
    char t_real[PATH_MAX];
    ZVStringRef t_resolved = nullptr;
    if (realpath(t_file.c_str(), t_real) != nullptr && ZVStringCreateWithCString(t_real, t_resolved))
        for (ZVExternal *t_entry = s_externals; t_entry != nullptr && t_external == nullptr; t_entry = t_entry->m_next)
        {
            ZVStringRef t_path = nullptr;
            if (ZVSLibraryCopyPath(t_entry->m_library, t_path) &&
                ZVStringIsEqualTo(t_path, t_resolved, kZVStringOptionExact))
                t_external = t_entry;
            ZVValueRelease(t_path);
        }
    ZVValueRelease(t_resolved);

    if (t_external == nullptr)
    {
        std::string t_why;
        ZVExternalEntryKind t_kind = kZVExternalEntryNone;
        if (!ZVExternalLibraryReadEntryKind(t_file, t_kind, t_why))
        {
            ZVValueRelease(t_file_string);
            SetReason(r_reason, t_why);
            return nullptr;
        }
        if (t_kind == kZVExternalEntryNone)
        {
            ZVValueRelease(t_file_string);
            SetReason(r_reason, "the library exports neither ZVExternalDescribe nor getXtable");
            return nullptr;
        }
        // Loaded and greeted in a child first: a library that crashes or hangs there never reaches us.
        Trial t_trial = {t_file_string, t_kind};
        auto t_attempt = [](void *p_context) -> bool {
            Trial *t_context = static_cast<Trial *>(p_context);
            ZVCustomValueRef t_library = nullptr;
            if (!ZVSLibraryCreateWithPath(t_context->path, t_library))
                return false;
            ZVExternal *t_probe = MakeExternal(t_context->kind);
            if (t_probe == nullptr)
                return false;
            t_probe->m_library = t_library;
            return t_probe->Prepare() && t_probe->Initialize();
        };
        if (!ZVExternalLibraryTrial(t_attempt, &t_trial, 10.0, t_why))
        {
            ZVValueRelease(t_file_string);
            SetReason(r_reason, t_why);
            return nullptr;
        }
        if (!ZVSLibraryCreateWithPath(t_file_string, t_loaded))
        {
            ZVValueRelease(t_file_string);
            SetReason(r_reason, "the library could not be loaded");
            return nullptr;
        }
        t_external = MakeExternal(t_kind);
        if (t_external == nullptr)
        {
            ZVValueRelease(t_loaded);
            ZVValueRelease(t_file_string);
            return nullptr;
        }
        t_external->m_library = t_loaded;
        t_external->m_next = s_externals;
        s_externals = t_external;
        t_external->m_prepare_failed = !t_external->Prepare();
    }
    ZVValueRelease(t_file_string);

    // A failed Prepare is not retried: the external stays listed, unused.
    if (t_external->m_prepare_failed)
    {
        SetReason(r_reason, "the library's handshake failed");
        return nullptr;
    }
    if (t_external->m_use_count == 0 && !t_external->Initialize())
    {
        SetReason(r_reason, "the library refused its initialisation");
        return nullptr;
    }
    t_external->m_use_count++;
    return t_external;
}

void ZVExternal::Release(ZVExternal *p_external)
{
    if (p_external == nullptr || p_external->m_use_count <= 0)
        return;
    if (--p_external->m_use_count == 0)
        p_external->Finalize();
}

void ZVExternal::ShutDown()
{
    while (s_externals != nullptr)
    {
        ZVExternal *t_external = s_externals;
        s_externals = t_external->m_next;
        if (t_external->m_use_count > 0)
        {
            t_external->m_use_count = 0;
            t_external->Finalize();
        }
        delete t_external;
    }
}
