#include "engine/objects/engine_services.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/objects/control_services.h"
#include "engine/objects/handler_generation.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/extension_services.h"
#include "engine/objects/input_services.h"
#include "engine/objects/library_mapping_services.h"
#include "engine/objects/listener_services.h"
#include "engine/objects/menu_services.h"
#include "engine/objects/object.h"
#include "engine/objects/object_hooks.h"
#include "engine/objects/paint_services.h"
#include "engine/objects/redraw.h"
#include "engine/objects/stack_object_services.h"
#include "engine/objects/stack_services.h"
#include "engine/runtime/screen.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/exec_context.h"
#include "engine/script/parameter.h"
#include "engine/script/variable.h"
#include "foundation/error.h"
#include "foundation/filter.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/system_file.h"
#include "foundation/system_library.h"

// ---- Paths.

typedef std::u16string PathText;

static PathText PathTextFromString(ZVStringRef p_string)
{
    PathText t_text(ZVStringGetLength(p_string), u'\0');
    if (!t_text.empty())
        ZVStringGetChars(p_string, ZVRangeMake(0, uint32_t(t_text.size())), t_text.data());
    return t_text;
}

static bool PathTextToString(const PathText &p_text, ZVStringRef &r_string)
{
    return ZVStringCreateWithChars(p_text.data(), uint32_t(p_text.size()), r_string);
}

static bool CopySubstring(ZVStringRef p_string, uint32_t p_start, uint32_t p_end, ZVStringRef *r_part)
{
    if (r_part == nullptr)
        return true;
    return ZVStringCopySubstring(p_string, ZVRangeMake(p_start, p_end - p_start), *r_part);
}

bool ZVU_path_begins_with_slash(ZVStringRef p_path)
{
    return ZVStringGetLength(p_path) >= 1 && ZVStringGetCharAtIndex(p_path, 0) == '/';
}

bool ZVU_path_has_drive(ZVStringRef p_path)
{
    return ZVStringGetLength(p_path) >= 2 && ZVStringGetCharAtIndex(p_path, 1) == ':';
}

bool ZVU_path_is_absolute(ZVStringRef p_path)
{
    return ZVU_path_begins_with_slash(p_path) || ZVU_path_has_drive(p_path);
}

bool ZVU_path_ends_with_separator(ZVStringRef p_path)
{
    uint32_t t_length = ZVStringGetLength(p_path);
    if (t_length == 0)
        return false;
    return ZVStringGetCharAtIndex(p_path, t_length - 1) == '/' ||
           (t_length == 2 && ZVStringGetCharAtIndex(p_path, 1) == ':');
}

bool ZVU_path_join(ZVStringRef p_base, ZVStringRef p_relative, ZVStringRef &r_path)
{
    if (ZVStringIsEmpty(p_relative))
        return ZVStringCopy(p_base, r_path);
    if (ZVStringIsEmpty(p_base))
        return ZVStringCopy(p_relative, r_path);
    uint32_t t_skip = 0;
    uint32_t t_length = ZVStringGetLength(p_relative);
    while (t_skip < t_length && ZVStringGetCharAtIndex(p_relative, t_skip) == '/')
        t_skip++;
    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringMutableCopy(p_base, t_path.Out()))
        return false;
    if (!ZVU_path_ends_with_separator(p_base) && !ZVStringAppendChar(t_path, '/'))
        return false;
    if (!ZVStringAppendSubstring(t_path, p_relative, ZVRangeMake(t_skip, t_length - t_skip)))
        return false;
    return ZVStringCopy(t_path, r_path);
}

bool ZVU_resolve_resource_path(ZVStringRef p_file, ZVStringRef &r_path)
{
    ZVAutoRelease<ZVStringRef> t_folder;
    if (!g_zv_extension_services->get_current_resource_path(t_folder.Out()))
        return false;
    return ZVU_path_join(t_folder, p_file, r_path);
}

static bool IsDotDotSegment(const PathText &p_text, size_t p_start, size_t p_end)
{
    return p_end - p_start == 2 && p_text[p_start] == '.' && p_text[p_start + 1] == '.';
}

bool ZVU_fix_path(ZVStringRef p_path, ZVStringRef &r_path)
{
    PathText t = PathTextFromString(p_path);
    auto at = [&t](size_t i) -> char16_t { return i < t.size() ? t[i] : u'\0'; };
    size_t i = 0;
    while (i < t.size())
    {
        if (t[i] != '/')
        {
            i++;
            continue;
        }
        if (at(i + 1) == '.' && at(i + 2) == '/')
        {
            t.erase(i + 1, 2);
            continue;
        }
        if (at(i + 1) == '.' && at(i + 2) == '.' && at(i + 3) == '/')
        {
            if (i == 0)
            {
                t.erase(0, 3);
                continue;
            }
            size_t t_slash = t.rfind(u'/', i - 1);
            size_t t_segment = t_slash == PathText::npos ? 0 : t_slash + 1;
            if (IsDotDotSegment(t, t_segment, i))
            {
                i++;
                continue;
            }
            if (t_slash == PathText::npos)
            {
                // The first segment of a relative path goes with the "/../" after it.
                t.erase(0, i + 4);
                i = 0;
            }
            else
            {
                t.erase(t_slash, i + 3 - t_slash);
                i = t_slash;
            }
            continue;
        }
        // A network share keeps its leading "//".
        if (at(i + 1) == '/' && i != 0)
        {
            t.erase(i + 1, 1);
            continue;
        }
        i++;
    }
    return PathTextToString(t, r_path);
}

// Shared by both splitters: the last "/" ends the folder, which keeps no trailing "/" while it is longer
// than p_min_folder.
static bool SplitAt(ZVStringRef p_path, uint32_t p_min_folder, ZVStringRef *r_folder, ZVStringRef *r_leaf)
{
    uint32_t t_length = ZVStringGetLength(p_path);
    uint32_t t_last;
    if (!ZVStringLastIndexOfChar(p_path, '/', t_length, kZVStringOptionExact, t_last))
    {
        return CopySubstring(p_path, 0, 0, r_folder) && CopySubstring(p_path, 0, t_length, r_leaf);
    }
    uint32_t t_folder_end = t_last + 1;
    uint32_t t_min = p_min_folder < 1 ? 1 : p_min_folder;
    while (t_folder_end > t_min && ZVStringGetCharAtIndex(p_path, t_folder_end - 1) == '/')
        t_folder_end--;
    return CopySubstring(p_path, 0, t_folder_end, r_folder) && CopySubstring(p_path, t_last + 1, t_length, r_leaf);
}

bool ZVU_split_path(ZVStringRef p_path, ZVStringRef *r_folder, ZVStringRef *r_leaf)
{
    return SplitAt(p_path, 1, r_folder, r_leaf);
}

bool ZVU_split_path_native(ZVStringRef p_path, ZVStringRef *r_folder, ZVStringRef *r_leaf)
{
    uint32_t t_length = ZVStringGetLength(p_path);
    if (t_length >= 2 && ZVStringGetCharAtIndex(p_path, 0) == '/' && ZVStringGetCharAtIndex(p_path, 1) == '/')
    {
        // "//server/share": a server without a share is the whole prefix.
        uint32_t t_prefix_end = t_length;
        uint32_t t_server_end;
        if (ZVStringFirstIndexOfChar(p_path, '/', 2, kZVStringOptionExact, t_server_end))
        {
            uint32_t t_share_end;
            if (ZVStringFirstIndexOfChar(p_path, '/', t_server_end + 1, kZVStringOptionExact, t_share_end))
                t_prefix_end = t_share_end;
        }
        uint32_t t_last;
        ZVStringLastIndexOfChar(p_path, '/', t_length, kZVStringOptionExact, t_last);
        if (t_last < t_prefix_end)
            return CopySubstring(p_path, 0, t_prefix_end, r_folder) &&
                   CopySubstring(p_path, t_prefix_end, t_length, r_leaf);
        return SplitAt(p_path, t_prefix_end, r_folder, r_leaf);
    }
    if (ZVU_path_has_drive(p_path))
    {
        uint32_t t_first;
        if (!ZVStringFirstIndexOfChar(p_path, '/', 0, kZVStringOptionExact, t_first))
            return CopySubstring(p_path, 0, 2, r_folder) && CopySubstring(p_path, 2, t_length, r_leaf);
        return SplitAt(p_path, 3, r_folder, r_leaf);
    }
    return SplitAt(p_path, 1, r_folder, r_leaf);
}

bool ZVU_swap_path_separators(ZVStringRef p_path, ZVStringRef &r_path)
{
    PathText t_text = PathTextFromString(p_path);
    for (char16_t &c : t_text)
        c = c == '/' ? u'\\' : c == '\\' ? u'/' : c;
    return PathTextToString(t_text, r_path);
}

void ZVU_swap_path_separators_cstring(char *x_path)
{
    for (; *x_path != '\0'; x_path++)
        *x_path = *x_path == '/' ? '\\' : *x_path == '\\' ? '/' : *x_path;
}

// ---- URLs.

bool ZVU_is_internet_url(ZVStringRef p_string)
{
    return ZVStringBeginsWithCString(p_string, "http://", kZVStringOptionCaseless) ||
           ZVStringBeginsWithCString(p_string, "https://", kZVStringOptionCaseless) ||
           ZVStringBeginsWithCString(p_string, "ftp://", kZVStringOptionCaseless);
}

static bool IsAsciiLetter(char_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ZVU_is_url(ZVStringRef p_string)
{
    uint32_t t_length;
    const char_t *t_chars = ZVStringGetNativeCharPtrAndLength(p_string, t_length);
    if (t_chars == nullptr || t_length == 0 || !IsAsciiLetter(t_chars[0]))
        return false;
    uint32_t i = 1;
    while (i < t_length && (IsAsciiLetter(t_chars[i]) || (t_chars[i] >= '0' && t_chars[i] <= '9') ||
                            t_chars[i] == '+' || t_chars[i] == '-' || t_chars[i] == '.'))
        i++;
    if (i == t_length)
        return true;
    return t_chars[i] == ':' && i >= 2 && i + 1 < t_length;
}

struct UrlPrefix
{
    const char *prefix;
    uint32_t length;
    ZVUrlKind kind;
};

static const UrlPrefix kUrlPrefixes[] = {
    {"file:", 5, kZVUrlKindFile},
    {"binfile:", 8, kZVUrlKindBinaryFile},
    {"resfile:", 8, kZVUrlKindResourceFile},
};

ZVUrlKind ZVU_url_kind(ZVStringRef p_url, bool p_reading, uint32_t &r_path_offset)
{
    r_path_offset = 0;
    uint32_t t_length = ZVStringGetLength(p_url);
    for (const UrlPrefix &t_prefix : kUrlPrefixes)
        if (ZVStringBeginsWithCString(p_url, t_prefix.prefix, kZVStringOptionCaseless) &&
            (!p_reading || t_length > t_prefix.length))
        {
            r_path_offset = t_prefix.length;
            return t_prefix.kind;
        }
    return ZVU_is_url(p_url) ? kZVUrlKindScripted : kZVUrlKindInvalid;
}

static void SetInvalidUrlResult(ZVExecContext *p_context, ZVStringRef p_url)
{
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_context != nullptr && ZVStringFormat(t_text.Out(), "invalid URL: %@", p_url))
        p_context->SetResult(t_text.Get());
    ZVErrorReset();
}

// Sends a URL message to the context's object. Handlers that implement the network schemes run even
// while scripts hold messages locked: the lock is lifted for the send only. It goes as a script sends a
// message, so that what the handler returns stays the caller's result (an engine message would clear it).
static void SendUrlMessage(ZVExecContext *p_context, ZVNameRef p_message, ZVValueRef p_first, ZVValueRef p_second)
{
    ZVObject *t_object = ZVExecContextGetObject(p_context);
    if (t_object == nullptr)
        return;
    ZVValueRef t_values[2] = {p_first != nullptr ? p_first : ZVValueRef(kZVEmptyString),
                              p_second != nullptr ? p_second : ZVValueRef(kZVEmptyString)};
    ZVParameter *t_parameters = nullptr;
    if (!ZVParameterChainCreateWithValues(t_values, p_second == nullptr ? 1 : 2, t_parameters))
    {
        p_context->SetStatus(kZVExecStatusError);
        return;
    }
    bool t_was_locked = g_engine.lock_messages;
    g_engine.lock_messages = false;
    ZVExecStatus t_status = t_object->Message(p_message, t_parameters, true, true, false);
    g_engine.lock_messages = t_was_locked;
    ZVParameterChainDelete(t_parameters);
    if (t_status == kZVExecStatusError)
        p_context->SetStatus(kZVExecStatusError);
}

bool ZVU_get_url(ZVExecContext *p_context, ZVStringRef p_url, ZVValueRef &r_value)
{
    r_value = nullptr;
    uint32_t t_offset;
    ZVUrlKind t_kind = ZVU_url_kind(p_url, true, t_offset);
    switch (t_kind)
    {
    case kZVUrlKindFile:
    case kZVUrlKindBinaryFile:
    case kZVUrlKindResourceFile:
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (!ZVStringCopySubstring(p_url, ZVRangeMake(t_offset, UINT32_MAX), t_path.Out()))
            return false;
        // The loaders put their failure into the result and leave the value missing.
        if (t_kind == kZVUrlKindFile)
        {
            ZVStringRef t_text = nullptr;
            if (ZVSystemLoadTextFile(t_path, t_text))
                r_value = t_text;
        }
        else if (t_kind == kZVUrlKindBinaryFile)
        {
            ZVDataRef t_data = nullptr;
            if (ZVSystemLoadBinaryFile(t_path, t_data))
                r_value = t_data;
        }
        else
        {
            ZVStringRef t_data = nullptr;
            ZVSystemLoadResFile(t_path, t_data);
            r_value = t_data;
        }
        break;
    }
    case kZVUrlKindScripted:
    {
        SendUrlMessage(p_context, ZVNAME("getURL"), p_url, nullptr);
        ZVVariable *t_response = ZVEngineGetUrlResultVariable();
        if (t_response != nullptr && !t_response->CopyValueRef(r_value))
            r_value = nullptr;
        break;
    }
    case kZVUrlKindInvalid:
        SetInvalidUrlResult(p_context, p_url);
        break;
    }
    ZVErrorReset();
    if (r_value == nullptr)
        r_value = ZVValueRetain(kZVEmptyString);
    return true;
}

bool ZVU_put_url(ZVExecContext *p_context, ZVValueRef p_value, ZVStringRef p_url)
{
    uint32_t t_offset;
    ZVUrlKind t_kind = ZVU_url_kind(p_url, false, t_offset);
    if (t_kind == kZVUrlKindScripted)
    {
        SendUrlMessage(p_context, ZVNAME("putURL"), p_value, p_url);
        return true;
    }
    if (t_kind == kZVUrlKindInvalid)
    {
        SetInvalidUrlResult(p_context, p_url);
        return true;
    }

    ZVAutoRelease<ZVStringRef> t_path;
    if (!ZVStringCopySubstring(p_url, ZVRangeMake(t_offset, UINT32_MAX), t_path.Out()))
        return false;
    if (t_kind == kZVUrlKindBinaryFile)
    {
        ZVAutoRelease<ZVDataRef> t_data;
        if (p_context == nullptr || !p_context->ConvertToData(p_value, t_data.Out()))
            return false;
        ZVSystemSaveBinaryFile(t_path, t_data);
        return true;
    }
    ZVAutoRelease<ZVStringRef> t_text;
    if (p_context == nullptr || !p_context->ConvertToString(p_value, t_text.Out()))
        return false;
    // The savers put their failure ("can't open file", "not supported") into the result.
    if (t_kind == kZVUrlKindFile)
        ZVSystemSaveTextFile(t_path, t_text);
    else
        ZVSystemSaveResFile(t_path, t_text);
    ZVErrorReset();
    return true;
}

// ---- Libraries.

ZVCustomValueRef ZVU_library_load(ZVStringRef p_path)
{
    ZVAutoRelease<ZVStringRef> t_path(ZVValueRetain(p_path));
    if (ZVStringBeginsWithCString(p_path, "./", kZVStringOptionExact))
    {
        ZVAutoRelease<ZVStringRef> t_name;
        ZVAutoRelease<ZVStringRef> t_mapped;
        if (!ZVStringCopySubstring(p_path, ZVRangeMake(2, UINT32_MAX), t_name.Out()))
        {
            ZVErrorReset();
            return nullptr;
        }
        if (g_zv_library_mapping_services->get_library_mapping(t_name, t_mapped.Out()) && !ZVStringIsEmpty(t_mapped))
            t_path.Reset(t_mapped.Take());
        if (ZVStringBeginsWithCString(t_path, "./", kZVStringOptionExact))
        {
            ZVAutoRelease<ZVStringRef> t_folder;
            ZVAutoRelease<ZVStringRef> t_joined;
            if (g_zv_library_mapping_services->get_engine_folder(t_folder.Out()) &&
                ZVStringFormat(t_joined.Out(), "%@/%@", t_folder.Get(), t_path.Get()))
                t_path.Reset(t_joined.Take());
        }
    }

    ZVStringRef t_leaf = nullptr;
    bool t_has_extension = false;
    if (ZVU_split_path(t_path, nullptr, &t_leaf))
    {
        uint32_t t_dot;
        t_has_extension = ZVStringFirstIndexOfChar(t_leaf, '.', 0, kZVStringOptionExact, t_dot);
        ZVValueRelease(t_leaf);
    }
    if (!t_has_extension)
    {
        ZVAutoRelease<ZVStringRef> t_full;
        if (ZVStringFormat(t_full.Out(), "%@.%s", t_path.Get(), "so"))
            t_path.Reset(t_full.Take());
    }

    ZVCustomValueRef t_library = nullptr;
    if (!ZVSLibraryCreateWithPath(t_path, t_library))
    {
        // A library that is not there is an answer, not an error of the caller's.
        ZVErrorReset();
        return nullptr;
    }
    return t_library;
}

ZVCustomValueRef ZVU_library_load_cstring(const char *p_name)
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(p_name, t_name.Out()))
    {
        ZVErrorReset();
        return nullptr;
    }
    ZVCustomValueRef t_library = ZVU_library_load(t_name);
    if (t_library != nullptr)
        return t_library;
    ZVAutoRelease<ZVStringRef> t_local;
    if (!ZVStringFormat(t_local.Out(), "./%@", t_name.Get()))
    {
        ZVErrorReset();
        return nullptr;
    }
    return ZVU_library_load(t_local);
}

void ZVU_library_unload(ZVCustomValueRef p_library)
{
    if (p_library != nullptr)
        ZVValueRelease(p_library);
}

void *ZVU_library_lookup_symbol(ZVCustomValueRef p_library, ZVStringRef p_name)
{
    return ZVSLibraryLookupSymbol(p_library, p_name);
}

void *ZVU_library_lookup(ZVCustomValueRef p_library, const char *p_name)
{
    ZVAutoRelease<ZVStringRef> t_name;
    if (!ZVStringCreateWithCString(p_name, t_name.Out()))
    {
        ZVErrorReset();
        return nullptr;
    }
    return ZVSLibraryLookupSymbol(p_library, t_name);
}

char *ZVU_library_copy_path_utf8(ZVCustomValueRef p_library)
{
    ZVAutoRelease<ZVStringRef> t_path;
    char *t_utf8 = nullptr;
    if (!ZVSLibraryCopyNativePath(p_library, t_path.Out()) || !ZVStringConvertToUTF8String(t_path, t_utf8))
    {
        ZVErrorReset();
        return nullptr;
    }
    return t_utf8;
}

// ---- Object names.

static const char *const kObjectTypeNames[] = {
    "stack",  "",        "audioclip", "videoclip", "background",   "card",   "",      "group", "",      "button",
    "",       "scrollbar", "player",  "image",     "graphic",      "EPS",    "magnifier", "colorPalette", "widget",
    "field",
};

const char *ZVU_object_type_name(uint32_t p_type)
{
    if (p_type < kZVChunkTypeStack || p_type > kZVChunkTypeField)
        return "";
    return kObjectTypeNames[p_type - kZVChunkTypeStack];
}

bool ZVU_match_object_name(ZVStringRef p_written, uint32_t p_type, ZVNameRef p_name)
{
    if (p_name == nullptr || ZVNameIsEmpty(p_name) || ZVStringIsEmpty(p_written))
        return false;
    ZVStringRef t_name = ZVNameGetString(p_name);
    if (ZVStringIsEqualTo(p_written, t_name, kZVStringOptionCaseless))
        return true;

    uint32_t t_quote;
    if (!ZVStringFirstIndexOfChar(p_written, '"', 0, kZVStringOptionExact, t_quote))
        return false;
    uint32_t t_name_length = ZVStringGetLength(t_name);
    uint32_t t_closing = t_quote + 1 + t_name_length;
    if (t_closing >= ZVStringGetLength(p_written) || ZVStringGetCharAtIndex(p_written, t_closing) != '"')
        return false;
    if (!ZVStringSubstringIsEqualTo(p_written, ZVRangeMake(t_quote + 1, t_name_length), t_name,
                                    kZVStringOptionCaseless))
        return false;

    const char *t_type = ZVU_object_type_name(p_type);
    return strlen(t_type) <= t_quote && ZVStringBeginsWithCString(p_written, t_type, kZVStringOptionCaseless);
}

// ---- Script rings.

static ZVScriptRingNode *s_front_scripts = nullptr;
static ZVScriptRingNode *s_back_scripts = nullptr;
// Front-script sends running now; the purge waits for them to end.
static uint32_t s_front_sends = 0;

ZVScriptRingNode *&ZVU_script_ring_head(ZVScriptRing p_ring)
{
    return p_ring == kZVScriptRingFront ? s_front_scripts : s_back_scripts;
}

static ZVScriptRingNode *FindLiveNode(ZVScriptRingNode *p_head, ZVObject *p_object)
{
    if (p_head == nullptr)
        return nullptr;
    ZVScriptRingNode *t_node = p_head;
    do
    {
        if (!t_node->IsRemoved() && t_node->GetObject() == p_object)
            return t_node;
        t_node = t_node->NextNode();
    } while (t_node != p_head);
    return nullptr;
}

bool ZVU_script_ring_insert(ZVScriptRing p_ring, ZVObject *p_object)
{
    ZVScriptRingNode *&t_head = ZVU_script_ring_head(p_ring);
    ZVScriptRingNode *t_new = new (std::nothrow) ZVScriptRingNode(p_object);
    if (t_new == nullptr)
        return ZVErrorThrowOutOfMemory();
    ZVU_script_ring_remove(p_ring, p_object);
    t_new->InsertAtFront(t_head);
    ZVHandlerGenerationBump();
    return true;
}

bool ZVU_script_ring_remove(ZVScriptRing p_ring, ZVObject *p_object)
{
    ZVScriptRingNode *t_node = FindLiveNode(ZVU_script_ring_head(p_ring), p_object);
    if (t_node == nullptr)
        return false;
    t_node->MarkRemoved();
    return true;
}

void ZVU_script_rings_remove_object(ZVObject *p_object)
{
    ZVU_script_ring_remove(kZVScriptRingFront, p_object);
    ZVU_script_ring_remove(kZVScriptRingBack, p_object);
}

bool ZVU_script_ring_contains(ZVScriptRing p_ring, ZVObject *p_object)
{
    return FindLiveNode(ZVU_script_ring_head(p_ring), p_object) != nullptr;
}

bool ZVU_script_ring_remove_first_flagged(ZVScriptRingNode *&x_ring)
{
    if (x_ring == nullptr)
        return false;
    ZVScriptRingNode *t_node = x_ring;
    do
    {
        if (t_node->IsRemoved())
        {
            t_node->RemoveFrom(x_ring);
            delete t_node;
            return true;
        }
        t_node = t_node->NextNode();
    } while (t_node != x_ring);
    return false;
}

void ZVU_script_rings_purge()
{
    if (s_front_sends != 0)
        return;
    while (ZVU_script_ring_remove_first_flagged(s_back_scripts))
        ;
    while (ZVU_script_ring_remove_first_flagged(s_front_scripts))
        ;
}

void ZVU_script_rings_clear()
{
    for (ZVScriptRingNode **t_ring : {&s_front_scripts, &s_back_scripts})
        while (*t_ring != nullptr)
        {
            ZVScriptRingNode *t_node = *t_ring;
            t_node->RemoveFrom(*t_ring);
            delete t_node;
        }
}

ZVExecStatus ZVU_send_to_front_scripts(ZVNameRef p_message, ZVParameter *p_parameters, uint32_t p_flags)
{
    if (s_front_scripts == nullptr)
        return kZVExecStatusNotHandled;
    s_front_sends += 1;
    bool t_passed = false;
    ZVExecStatus t_result = kZVExecStatusNotHandled;
    // Scripts inserted during the walk go in before the head and end it: they see the next message.
    ZVScriptRingNode *t_node = s_front_scripts;
    do
    {
        if (!t_node->IsRemoved())
        {
            bool t_old_dynamic = g_engine.dynamic_path;
            g_engine.dynamic_path = g_engine.dynamic_card.IsValid();
            ZVExecStatus t_status = t_node->GetObject()->Handle(p_flags, p_message, p_parameters, nullptr);
            g_engine.dynamic_path = t_old_dynamic;
            if (t_status == kZVExecStatusPass)
                t_passed = true;
            else if (t_status != kZVExecStatusNotHandled)
            {
                t_result = t_status;
                break;
            }
        }
        t_node = t_node->NextNode();
    } while (t_node != s_front_scripts);
    s_front_sends -= 1;
    if (t_result != kZVExecStatusNotHandled)
        return t_result;
    return t_passed ? kZVExecStatusPass : kZVExecStatusNotHandled;
}

// ---- Tools.

static const char *const kToolNames[] = {
    "undefined", "browse",  "brush",   "bucket",          "button",            "curve",     "dropper",
    "eraser",    "field",   "graphic", "help",            "image",             "lasso",     "line",
    "oval",      "pencil",  "pointer", "polygon",         "rectangle",         "regular polygon",
    "rounded rectangle",    "scrollbar", "player",        "browser",           "select",    "spray",
    "text",
};
constexpr uint32_t kToolCount = sizeof(kToolNames) / sizeof(kToolNames[0]);

const char *ZVU_tool_name(uint32_t p_tool)
{
    return p_tool < kToolCount ? kToolNames[p_tool] : nullptr;
}

bool ZVU_tool_from_name(ZVStringRef p_name, uint32_t &r_tool)
{
    uint32_t t_length = ZVStringGetLength(p_name);
    if (t_length < 3)
        return false;
    // A whole tool name first, alone or before a word ("browser tool"); the longest one wins, so that the
    // tools whose names share their first letters can all be chosen by name.
    uint32_t t_best_length = 0;
    for (uint32_t t_tool = 1; t_tool < kToolCount; t_tool++)
    {
        uint32_t t_tool_length = uint32_t(strlen(kToolNames[t_tool]));
        if (t_tool_length <= t_best_length || t_tool_length > t_length ||
            !ZVStringBeginsWithCString(p_name, kToolNames[t_tool], kZVStringOptionExact))
            continue;
        if (t_tool_length == t_length || ZVStringGetCharAtIndex(p_name, t_tool_length) == ' ')
        {
            r_tool = t_tool;
            t_best_length = t_tool_length;
        }
    }
    if (t_best_length != 0)
        return true;
    for (uint32_t t_tool = 0; t_tool < kToolCount; t_tool++)
        if (ZVStringSubstringIsEqualToNativeChars(p_name, ZVRangeMake(0, 3), kToolNames[t_tool], 3,
                                                  kZVStringOptionExact))
        {
            r_tool = t_tool;
            return true;
        }
    return false;
}

bool ZVU_choose_tool(ZVExecContext *p_context, ZVStringRef p_name, uint32_t p_tool)
{
    g_engine.old_tool = g_engine.tool;

    uint32_t t_tool = p_tool;
    if (t_tool == 0 && (p_name == nullptr || !ZVU_tool_from_name(p_name, t_tool)))
    {
        ZVExecContextThrowError(p_context, kZVExecErrorBadTool);
        return false;
    }
    if (t_tool >= kToolCount)
    {
        ZVExecContextThrowError(p_context, kZVExecErrorBadTool);
        return false;
    }
    if (t_tool == g_engine.tool)
        return true;

    ZVObject *t_image = g_engine.active_image.Get();
    if (t_image != nullptr)
        g_zv_paint_services->end_editing(t_image);
    g_engine.tool = t_tool;
    ZVUndoListClear();
    if (t_tool != kZVToolPointer)
        ZVSelectedListClear(true);
    t_image = g_engine.active_image.Get();
    if (t_image != nullptr && t_tool != kZVToolSelect)
        g_zv_paint_services->drop_selection(t_image);
    g_engine.active_image.Release();

    ZVObject *t_focused = g_zv_input_services->get_focused_stack();
    if (t_focused != nullptr && g_zv_stack_object_services->stack_get_current_tool(t_focused) != kZVToolBrowse)
        g_zv_stack_services->kill_focus(t_focused);

    ZVObject *t_object = ZVExecContextGetObject(p_context);
    if (t_object != nullptr)
    {
        ZVObjectHandle t_stack = t_object->GetStack();
        if (t_stack.IsValid())
            g_zv_stack_object_services->stack_reset_cursor(t_stack.Get(), true);
    }

    // Idle time comes back for the scripts of every open stack once browsing again.
    if (t_tool == kZVToolBrowse && g_engine.screen != nullptr)
        for (uint32_t i = 0; i < ZVStackListCountOpen(); i++)
            g_engine.screen->DelayMessage(ZVStackListGetOpen(i), ZVNAME("idle"), g_engine.idle_rate);

    ZVObject *t_menu_stack = g_zv_menu_services->get_menu_bar_stack();
    if (t_menu_stack != nullptr)
        g_zv_stack_object_services->stack_update_menu_bar(t_menu_stack);
    for (uint32_t i = 0; i < ZVStackListCountOpen(); i++)
        ZVStackListGetOpen(i)->ToolChanged(t_tool);
    g_zv_control_services->player_sync_native_visibility();
    for (uint32_t i = 0; i < ZVStackListCountOpen(); i++)
        g_zv_listener_services->stack_notify(ZVStackListGetOpen(i), 3);

    if (t_object != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_name;
        if (ZVStringCreateWithCString(kToolNames[t_tool], t_name.Out()))
            t_object->MessageWithValue(ZVNAME("newTool"), t_name);
        else
            ZVErrorReset();
    }
    return true;
}

// ---- Busy cursor.

static void SetWatchCursor(ZVObject *p_stack, bool p_on, bool p_flag)
{
    if (g_engine.lock_cursor)
        return;
    g_engine.watch_cursor = p_on;
    ZVObject *t_stack = p_stack;
    if (t_stack == nullptr)
        t_stack = g_zv_input_services->get_mouse_stack();
    if (t_stack == nullptr)
        t_stack = ZVEngineGetDefaultStack();
    if (t_stack != nullptr)
        g_zv_stack_object_services->stack_reset_cursor(t_stack, p_flag);
}

void ZVU_watch_cursor_on(ZVObject *p_stack, bool p_flag)
{
    SetWatchCursor(p_stack, true, p_flag);
}

void ZVU_watch_cursor_off(ZVObject *p_stack, bool p_flag)
{
    SetWatchCursor(p_stack, false, p_flag);
}

// ---- Stacks.

ZVRectangle ZVU_stack_rect_to_window(ZVObject *p_stack, const ZVRectangle &p_rect)
{
    return g_zv_stack_services->stack_to_window_rect(p_stack, p_rect);
}

// ---- Forwarders kept for older callers.

bool ZVU_base64_encode(ZVDataRef p_data, ZVStringRef &r_string)
{
    return ZVFiltersBase64Encode(p_data, r_string);
}

bool ZVU_base64_decode(ZVStringRef p_string, ZVDataRef &r_data)
{
    return ZVFiltersBase64Decode(p_string, r_data);
}

bool ZVU_url_encode(ZVStringRef p_string, ZVStringRef &r_string)
{
    return ZVFiltersUrlEncode(p_string, r_string);
}

bool ZVU_url_decode(ZVStringRef p_string, ZVStringRef &r_string)
{
    return ZVFiltersUrlDecode(p_string, r_string);
}

// ---- Parameters.

void ZVU_parameter_init(ZVParameter &x_parameter)
{
    x_parameter.SetExpression(nullptr);
    x_parameter.SetNext(nullptr);
    x_parameter.ClearValue();
}
