/*
 * Connects the engine's external services to ZVExternalHandlerList. CreateList turns a text of
 * library paths, one per line, into a list, which the engine then holds as an opaque pointer and
 * passes back to Handle, Describe and finally Destroy. Strings cross into std::string as UTF-8
 * through Text. Installing the static service table is what makes these functions reachable.
 */
#include "extensions/external_seams.h"

#include <cstdio>
#include <cstdlib>

#include "engine/objects/external_services.h"
#include "engine/script/script_handler.h"
#include "extensions/external_handler_list.h"
#include "extensions/external_text.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"

namespace
{

// A failed conversion reads as empty text. The result ends at the first NUL, because it is built
// from a C string.
std::string Text(ZVStringRef p_string)
{
    char *t_text = ZVExternalStringCopyText(p_string, true);
    std::string t_result = t_text != nullptr ? t_text : "";
    free(t_text);
    return t_result;
}

bool CreateList(ZVStringRef p_externals, void *&r_list)
{
    r_list = nullptr;
    ZVExternalHandlerList *t_list = new (std::nothrow) ZVExternalHandlerList();
    if (t_list == nullptr)
        return false;
    std::string t_lines = Text(p_externals);
    size_t t_start = 0;
    // Either line-break character ends a piece, so "a\r\nb" gives "a", an empty piece and "b"; the
    // empty one is skipped. The start moves past the size after the last piece, which ends the
    // loop.
    while (t_start <= t_lines.size())
    {
        size_t t_end = t_lines.find_first_of("\r\n", t_start);
        if (t_end == std::string::npos)
            t_end = t_lines.size();
        std::string t_line = t_lines.substr(t_start, t_end - t_start);
        t_start = t_end + 1;
        if (t_line.empty())
            continue;
        ZVStringRef t_path = nullptr, t_reason = nullptr;
        if (ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_line.data()), uint32_t(t_line.size()),
                                    kZVStringEncodingUTF8, false, t_path) &&
            !t_list->AddLibrary(t_path, t_reason))
        {
            // The stack goes on without it; whoever runs the program learns why.
            fprintf(stderr, "external \"%s\" not loaded: %s\n", t_line.c_str(),
                    t_reason != nullptr ? Text(t_reason).c_str() : "out of memory");
            fflush(stderr);
        }
        ZVValueRelease(t_path);
        ZVValueRelease(t_reason);
    }
    // The caller gets a list only when at least one library was loaded; otherwise r_list stays
    // null.
    if (!t_list->HasExternals())
    {
        delete t_list;
        return false;
    }
    r_list = t_list;
    return true;
}

ZVExecStatus Handle(void *p_list, ZVObject *p_object, uint32_t p_kind, ZVNameRef p_name, ZVParameter *p_parameters)
{
    if (p_kind != kZVScriptHandlerKindMessage && p_kind != kZVScriptHandlerKindFunction)
        return kZVExecStatusNotHandled;
    return static_cast<ZVExternalHandlerList *>(p_list)->Handle(
        p_object, p_kind == kZVScriptHandlerKindMessage ? kZVExternalHandlerTypeCommand : kZVExternalHandlerTypeFunction,
        Text(ZVNameGetString(p_name)), p_parameters);
}

bool Describe(void *p_list, ZVExternalListing p_what, ZVStringRef &r_text)
{
    const ZVExternalHandlerList *t_list = static_cast<const ZVExternalHandlerList *>(p_list);
    // Any listing other than packages and commands yields the functions.
    std::string t_text = p_what == kZVExternalListingPackages   ? t_list->ListExternals()
                         : p_what == kZVExternalListingCommands ? t_list->ListHandlers(kZVExternalHandlerTypeCommand)
                                                                : t_list->ListHandlers(kZVExternalHandlerTypeFunction);
    return ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_text.data()), uint32_t(t_text.size()),
                                   kZVStringEncodingUTF8, false, r_text);
}

void Destroy(void *p_list)
{
    delete static_cast<ZVExternalHandlerList *>(p_list);
}

// Entries are matched by position, so their order must follow the fields of ZVExternalServices.
const ZVExternalServices s_services = {CreateList, Handle, Describe, Destroy, ZVExternal::ShutDown};

} // namespace

void ZVExternalsInstallSeams()
{
    g_zv_external_services.Install(s_services);
}
