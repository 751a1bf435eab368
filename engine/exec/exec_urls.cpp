#include "engine/exec/exec_urls.h"

#include "engine/exec/exec_folders.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/engine_services.h"
#include "engine/objects/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/marked_text.h"
#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "engine/runtime/system_front_end.h"
#include "engine/script/message_path.h"
#include "engine/script/variable.h"
#include "engine/objects/object_hooks.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/exec/network_names.h"
#include "engine/script/secure_mode.h"
#include "foundation/memory.h"
#include "platform/posix_sockets.h"
#include "platform/script_environment.h"

bool ZVNetworkGetUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVValueRef &r_value)
{
    r_value = nullptr;
    if (!ZVU_get_url(&x_context, p_url, r_value))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    if (x_context.HasError())
    {
        ZVValueRelease(r_value);
        r_value = nullptr;
        return false;
    }
    return true;
}

// The new contents when a text chunk of the old ones was named: the old contents as text with the value
// put into, before or after the marked range.
static bool PutIntoChunk(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition,
                         const ZVMarkedText &p_mark, ZVValueRef &r_contents)
{
    ZVAutoRelease<ZVStringRef> t_old;
    ZVAutoRelease<ZVStringRef> t_value;
    ZVAutoRelease<ZVStringRef> t_new;
    if (!x_context.ConvertToString(p_mark.text != nullptr ? p_mark.text : kZVEmptyString, t_old.Out()) ||
        !x_context.ConvertToString(p_value, t_value.Out()) || !ZVStringMutableCopy(t_old.Get(), t_new.Out()))
        return false;
    uint32_t t_length = ZVStringGetLength(t_new.Get());
    uint32_t t_start = p_mark.start < t_length ? p_mark.start : t_length;
    uint32_t t_finish = p_mark.finish < t_length ? p_mark.finish : t_length;
    bool t_ok;
    if (p_preposition == kZVChunkPrepositionBefore)
        t_ok = ZVStringInsert(t_new.Get(), t_start, t_value.Get());
    else if (p_preposition == kZVChunkPrepositionAfter)
        t_ok = ZVStringInsert(t_new.Get(), t_finish, t_value.Get());
    else if (t_finish < t_start)
        t_ok = ZVStringInsert(t_new.Get(), t_start, t_value.Get());
    else
        t_ok = ZVStringReplace(t_new.Get(), ZVRangeMakeFromBounds(t_start, t_finish), t_value.Get());
    if (!t_ok)
        return false;
    r_contents = t_new.Take();
    return true;
}

// The new contents of a put before or after the whole URL: text when both are text, else binary data.
static bool JoinWhole(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition, ZVValueRef p_old,
                      ZVValueRef &r_contents)
{
    bool t_before = p_preposition == kZVChunkPrepositionBefore;
    if (ZVValueGetTypeCode(p_old) != kZVValueTypeCodeData && ZVValueGetTypeCode(p_value) != kZVValueTypeCodeData)
    {
        ZVAutoRelease<ZVStringRef> t_old;
        ZVAutoRelease<ZVStringRef> t_value;
        ZVAutoRelease<ZVStringRef> t_new;
        if (!x_context.ConvertToString(p_old, t_old.Out()) || !x_context.ConvertToString(p_value, t_value.Out()) ||
            !ZVStringMutableCopy(t_old.Get(), t_new.Out()))
            return false;
        if (!(t_before ? ZVStringPrepend(t_new.Get(), t_value.Get()) : ZVStringAppend(t_new.Get(), t_value.Get())))
            return false;
        r_contents = t_new.Take();
        return true;
    }
    ZVAutoRelease<ZVDataRef> t_old;
    ZVAutoRelease<ZVDataRef> t_value;
    ZVAutoRelease<ZVDataRef> t_new;
    if (!x_context.ConvertToData(p_old, t_old.Out()) || !x_context.ConvertToData(p_value, t_value.Out()) ||
        !ZVDataMutableCopy(t_old.Get(), t_new.Out()))
        return false;
    if (!(t_before ? ZVDataPrepend(t_new.Get(), t_value.Get()) : ZVDataAppend(t_new.Get(), t_value.Get())))
        return false;
    r_contents = t_new.Take();
    return true;
}

bool ZVNetworkPutIntoUrl(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition, ZVStringRef p_url,
                         ZVChunkType p_chunk_type, const ZVMarkedText &p_mark)
{
    ZVAutoRelease<ZVValueRef> t_contents;
    bool t_ok;
    if (p_chunk_type != kZVChunkTypeNone)
        t_ok = PutIntoChunk(x_context, p_value, p_preposition, p_mark, t_contents.Out());
    else if (p_preposition == kZVChunkPrepositionInto)
    {
        t_contents.Reset(ZVValueRetain(p_value));
        t_ok = true;
    }
    else if (p_mark.text != nullptr)
        // The chunk machinery has just read the contents: a second read could differ (or run a getURL
        // handler twice).
        t_ok = JoinWhole(x_context, p_value, p_preposition, p_mark.text, t_contents.Out());
    else
    {
        ZVAutoRelease<ZVValueRef> t_old;
        t_ok = ZVNetworkGetUrl(x_context, p_url, t_old.Out()) &&
               JoinWhole(x_context, p_value, p_preposition, t_old.Get(), t_contents.Out());
    }
    if (!t_ok)
    {
        ZVErrorReset();
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    x_context.ClearResult();
    if (!ZVU_put_url(&x_context, t_contents.Get(), p_url))
    {
        ZVErrorReset();
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return !x_context.HasError();
}

void ZVNetworkExecDeleteUrl(ZVExecContext &x_context, ZVStringRef p_url)
{
    uint32_t t_offset;
    ZVUrlKind t_kind = ZVU_url_kind(p_url, true, t_offset);
    if (t_kind == kZVUrlKindFile || t_kind == kZVUrlKindBinaryFile)
    {
        ZVAutoRelease<ZVStringRef> t_path;
        if (!ZVStringCopySubstring(p_url, ZVRangeMake(t_offset, UINT32_MAX), t_path.Out()))
        {
            ZVErrorReset();
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        ZVFilesExecDeleteFile(x_context, t_path.Get());
        return;
    }
    if (t_kind == kZVUrlKindResourceFile)
    {
        // Deleting a resource fork writes it empty, which this host answers "not supported".
        ZVAutoRelease<ZVStringRef> t_path;
        if (x_context.CheckDiskAccess() &&
            ZVStringCopySubstring(p_url, ZVRangeMake(t_offset, UINT32_MAX), t_path.Out()))
            ZVSystemSaveResFile(t_path.Get(), kZVEmptyString);
        ZVErrorReset();
        return;
    }
    if (t_kind == kZVUrlKindInvalid)
    {
        ZVAutoRelease<ZVStringRef> t_text;
        if (ZVStringFormat(t_text.Out(), "invalid URL: %@", p_url))
            x_context.SetResult(t_text.Get());
        ZVErrorReset();
        return;
    }
    ZVObject *t_object = x_context.GetObject();
    if (t_object == nullptr)
        return;
    bool t_was_locked = g_engine.lock_messages;
    g_engine.lock_messages = false;
    ZVExecStatus t_status = t_object->MessageWithValue(ZVNAME("deleteURL"), p_url);
    g_engine.lock_messages = t_was_locked;
    if (t_status == kZVExecStatusError)
        x_context.SetStatus(kZVExecStatusError);
}

// ---- Messages to a script library: post, the URL status and the URL cache are kept by whatever library
// implements the network protocols; the engine only hands them on.

namespace
{

// Sends the message to the object of the running handler with its message lock lifted; false after an
// error status. r_status: how the message path answered (not handled when there was no object).
bool SendUrlMessage(ZVExecContext &x_context, const char *p_message, ZVValueRef p_first, ZVValueRef p_second,
                    ZVExecStatus &r_status)
{
    r_status = kZVExecStatusNotHandled;
    ZVObject *t_object = x_context.GetObject();
    if (t_object == nullptr)
        return true;
    bool t_was_locked = g_engine.lock_messages;
    g_engine.lock_messages = false;
    ZVAutoRelease<ZVNameRef> t_name;
    ZVExecStatus t_status = kZVExecStatusError;
    // Sent as a script sends a message, so that what the handler returns is the result here.
    ZVValueRef t_values[2] = {p_first, p_second};
    uint32_t t_count = p_first == nullptr ? 0 : p_second == nullptr ? 1 : 2;
    ZVParameter *t_parameters = nullptr;
    if (ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(p_message), uint32_t(strlen(p_message)),
                                    t_name.Out()) &&
        (t_count == 0 || ZVParameterChainCreateWithValues(t_values, t_count, t_parameters)))
    {
        t_status = ZVObjectMessage(t_object, t_name.Get(), t_parameters, true, true, false);
        ZVParameterChainDelete(t_parameters);
    }
    g_engine.lock_messages = t_was_locked;
    r_status = t_status;
    if (t_status == kZVExecStatusError)
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    return true;
}

bool SendUrlMessage(ZVExecContext &x_context, const char *p_message, ZVValueRef p_first, ZVValueRef p_second)
{
    ZVExecStatus t_status;
    return SendUrlMessage(x_context, p_message, p_first, p_second, t_status);
}

bool CheckScriptedUrl(ZVExecContext &x_context, ZVStringRef p_url)
{
    uint32_t t_offset;
    if (ZVU_url_kind(p_url, true, t_offset) != kZVUrlKindInvalid)
        return true;
    ZVAutoRelease<ZVStringRef> t_text;
    if (ZVStringFormat(t_text.Out(), "invalid URL: %@", p_url))
        x_context.SetResult(t_text.Get());
    ZVErrorReset();
    return false;
}

// The result variable's value as text: what the library's handler answered.
void ResultAsText(ZVExecContext &x_context, ZVStringRef &r_text)
{
    ZVAutoRelease<ZVValueRef> t_result;
    ZVVariable *t_variable = ZVExecGetResultVariable();
    if (t_variable == nullptr || !t_variable->CopyValueRef(t_result.Out()) ||
        !x_context.ConvertToString(t_result.Get(), r_text))
    {
        r_text = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

} // namespace

void ZVNetworkExecPostUrl(ZVExecContext &x_context, ZVValueRef p_data, ZVStringRef p_url)
{
    if (!CheckScriptedUrl(x_context, p_url))
        return;
    if (!SendUrlMessage(x_context, "postURL", p_data, p_url))
        return;
    ZVVariable *t_response = ZVEngineGetUrlResultVariable();
    ZVAutoRelease<ZVValueRef> t_value;
    if (t_response != nullptr && t_response->CopyValueRef(t_value.Out()))
        x_context.SetIt(t_value.Get());
    else
        x_context.SetItToEmpty();
}

void ZVNetworkExecLoadUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_message)
{
    if (CheckScriptedUrl(x_context, p_url))
        SendUrlMessage(x_context, "loadURL", p_url, p_message);
}

void ZVNetworkExecUnloadUrl(ZVExecContext &x_context, ZVStringRef p_url)
{
    if (CheckScriptedUrl(x_context, p_url))
        SendUrlMessage(x_context, "unloadURL", p_url, nullptr);
}

void ZVNetworkEvalCachedUrls(ZVExecContext &x_context, ZVStringRef &r_urls)
{
    r_urls = nullptr;
    x_context.ClearResult();
    if (SendUrlMessage(x_context, "getCachedURLs", nullptr, nullptr))
        ResultAsText(x_context, r_urls);
}

void ZVNetworkEvalUrlStatus(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef &r_status)
{
    r_status = nullptr;
    x_context.ClearResult();
    if (!CheckScriptedUrl(x_context, p_url))
    {
        r_status = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (SendUrlMessage(x_context, "getURLStatus", p_url, nullptr))
        ResultAsText(x_context, r_status);
}

// ---- Proxy auto-configuration: a PAC script kept in a JavaScript environment, which must define
// __FindProxyForURL; the host gives it __dnsResolve and __myIpAddress (a caller's script maps the usual PAC
// names onto them).

namespace
{

std::unique_ptr<ZVScriptEnvironment> s_proxy_environment;

// A proxy script is a few comparisons; one that takes longer than this is taken to run for ever (the
// engine would wait for it), and is ended.
constexpr double kProxyScriptTimeLimit = 2;

// After a failed step: when the environment was ended (a script past the time limit), the reason goes to
// the result and the environment is discarded, so that later look-ups answer empty at once.
void CheckProxyEnvironment(ZVExecContext &x_context)
{
    if (s_proxy_environment == nullptr || s_proxy_environment->GetFailure().empty())
        return;
    std::string t_text = "proxy auto-configuration: " + s_proxy_environment->GetFailure();
    s_proxy_environment.reset();
    x_context.SetResultNativeString(t_text.c_str());
}

// The host's first IPv4 address, resolved here and now; no answer for any other argument count, a name
// that does not resolve, or when secure mode keeps scripts off the network (a look-up asks the network).
bool DnsResolve(void *, const std::vector<std::string> &p_arguments, std::string &r_answer)
{
    if (p_arguments.size() != 1 || !ZVSecureModeCanAccessNetwork())
        return false;
    std::vector<uint32_t> t_addresses;
    bool t_aborted = false;
    if (!ZVNetworkLookupNameSync(p_arguments[0], t_addresses, t_aborted) || t_addresses.empty())
        return false;
    char t_dotted[16];
    ZVSocketFormatAddress(t_addresses[0], t_dotted);
    r_answer = t_dotted;
    return true;
}

// The address of the first adapter that is up and not a loopback one, or empty.
bool MyIpAddress(void *, const std::vector<std::string> &p_arguments, std::string &r_answer)
{
    if (!p_arguments.empty())
        return false;
    uint32_t t_address;
    char t_dotted[16] = "";
    if (ZVSocketFindExternalAddress(t_address))
        ZVSocketFormatAddress(t_address, t_dotted);
    r_answer = t_dotted;
    return true;
}

bool ToUtf8(ZVStringRef p_text, std::string &r_text)
{
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_text, t_text))
        return false;
    r_text = t_text;
    ZVMemoryDeallocate(t_text);
    return true;
}

} // namespace

void ZVNetworkEvalHttpProxyForUrl(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_host,
                                  ZVStringRef &r_proxy)
{
    r_proxy = nullptr;
    std::vector<std::string> t_arguments(2);
    std::string t_answer;
    if (s_proxy_environment == nullptr || !ToUtf8(p_url, t_arguments[0]) || !ToUtf8(p_host, t_arguments[1]) ||
        !s_proxy_environment->Call("__FindProxyForURL", t_arguments, t_answer))
    {
        t_answer.clear();
        CheckProxyEnvironment(x_context);
    }
    if (!ZVStringCreateWithBytes(reinterpret_cast<const byte_t *>(t_answer.data()), uint32_t(t_answer.size()),
                                 kZVStringEncodingUTF8, false, r_proxy))
    {
        r_proxy = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVNetworkEvalHttpProxyForUrlWithPac(ZVExecContext &x_context, ZVStringRef p_url, ZVStringRef p_host,
                                         ZVStringRef p_script, ZVStringRef &r_proxy)
{
    s_proxy_environment.reset();
    std::string t_script;
    if (p_script != nullptr && !ZVStringIsEmpty(p_script) && ToUtf8(p_script, t_script))
    {
        // Any step that fails leaves no environment: proxy look-ups then answer empty.
        const char *t_error = nullptr;
        std::string t_ignored;
        if (ZVScriptEnvironmentCreate("javascript", s_proxy_environment, t_error))
        {
            s_proxy_environment->SetTimeLimit(kProxyScriptTimeLimit);
            if (!s_proxy_environment->Define("__dnsResolve", DnsResolve, nullptr) ||
                !s_proxy_environment->Define("__myIpAddress", MyIpAddress, nullptr) ||
                !s_proxy_environment->Run(t_script, t_ignored))
            {
                CheckProxyEnvironment(x_context);
                s_proxy_environment.reset();
            }
        }
    }
    if (s_proxy_environment == nullptr)
    {
        // The reason a script was ended stays in the result.
        r_proxy = ZVValueRetain(kZVEmptyString);
        return;
    }
    ZVNetworkEvalHttpProxyForUrl(x_context, p_url, p_host, r_proxy);
}

// A URL of the network schemes exists when the library reads it as "get url" does and reports no failure:
// its getURL handler ran (no handler means no library to ask) and left the result empty, the way failures
// are reported. The contents may be empty. The resource fork scheme has nothing here.
void ZVNetworkEvalThereIsAUrl(ZVExecContext &x_context, ZVStringRef p_url, bool &r_result)
{
    r_result = false;
    uint32_t t_offset;
    if (ZVU_url_kind(p_url, true, t_offset) != kZVUrlKindScripted)
        return;
    x_context.ClearResult();
    ZVExecStatus t_status;
    if (!SendUrlMessage(x_context, "getURL", p_url, nullptr, t_status) || t_status != kZVExecStatusNormal)
        return;
    ZVVariable *t_result = ZVExecGetResultVariable();
    r_result = t_result == nullptr || t_result->IsEmpty();
}
