/*
 * Parses and evaluates script functions that reach beyond the script's own values: folder and file
 * listings, registry queries, message digests and UUIDs. The factory makes a node from an id,
 * Parse stores its argument expressions, and Eval evaluates them, checks options and calls a body
 * that does the work. A null expression stands for an omitted argument and often selects another
 * form of the call. String results pass through one helper that stores them only when no error is
 * set and releases them in either case.
 */
#include "engine/exec/functions/system_functions.h"

#include <new>

#include "engine/exec/exec_digests.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function_bodies.h"
#include "engine/script/script_point.h"
#include "foundation/name.h"
#include "foundation/error.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

// The error ids raised here.
constexpr uint32_t kZVExecErrorQueryRegistryKey = 468;
constexpr uint32_t kZVParseErrorUuidArguments = 524;
constexpr uint32_t kZVExecErrorQueryRegistryType = 677;
constexpr uint32_t kZVExecErrorUuidType = 783;
constexpr uint32_t kZVExecErrorUuidArgumentCount = 784;
constexpr uint32_t kZVExecErrorUuidUnknownType = 785;
constexpr uint32_t kZVExecErrorUuidNamespace = 786;
constexpr uint32_t kZVExecErrorUuidName = 788;
constexpr uint32_t kZVExecErrorMessageDigestType = 901;
constexpr uint32_t kZVExecErrorMessageDigestData = 902;

namespace
{

// Stores a string result when the body left the status normal; releases it either way.
void StoreString(ZVExecContext &x_context, ZVStringRef p_result, ZVExecValue &r_value)
{
    // A null result without an error leaves r_value as it was. The helper uses up the caller's
    // reference, so p_result must not be used after the call.
    if (!x_context.HasError() && p_result != nullptr)
        r_value = ZVExecValueMakeString(p_result);
    ZVValueRelease(p_result);
}

} // namespace

// ---- folders and files.

ZVFuncFolders::~ZVFuncFolders()
{
    delete m_folder;
    delete m_option;
}

// Serves both functions; m_files picks the parse code here and the error codes in Eval. Both
// arguments may be left out.
ZVParseStatus ZVFuncFolders::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    ZVExpression *t_slots[2];
    ZVParseStatus t_status =
        ParseForm(x_point, p_the, kZVFunctionFormNoneToTwo, m_files ? 575 : 576, false, t_slots, 2);
    m_folder = t_slots[0];
    m_option = t_slots[1];
    return t_status;
}

void ZVFuncFolders::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    // An omitted folder leaves t_folder unset, and the body receives it that way, not as an empty
    // string.
    ZVAutoRelease<ZVStringRef> t_folder, t_option;
    if (m_folder != nullptr && !x_context.EvalExprAsString(m_folder, m_files ? 892 : 893, t_folder.Out()))
        return;
    // One code covers both an option that fails to evaluate and one that is not recognised.
    uint32_t t_option_code = m_files ? 905 : 906;
    if (m_option != nullptr && !x_context.EvalExprAsString(m_option, t_option_code, t_option.Out()))
        return;
    bool t_detailed = false, t_utf8 = false;
    // An empty option counts as none, so it gives the plain listing and not an error.
    if (t_option.Get() != nullptr && !ZVStringIsEmpty(t_option.Get()))
    {
        // Case is ignored, so "Detailed" is accepted. "detailed-utf8" turns on both flags, since
        // it is a variant of the detailed listing; another word, such as "long", raises the option
        // error.
        if (ZVStringIsEqualToCString(t_option.Get(), "detailed", kZVStringOptionCaseless))
            t_detailed = true;
        else if (ZVStringIsEqualToCString(t_option.Get(), "detailed-utf8", kZVStringOptionCaseless))
            t_detailed = t_utf8 = true;
        else
        {
            x_context.Throw(t_option_code);
            return;
        }
    }
    ZVStringRef t_result = nullptr;
    ZVFilesEvalFolders(x_context, t_folder.Get(), m_files, t_detailed, t_utf8, t_result);
    StoreString(x_context, t_result, r_value);
}

// ---- queryregistry.

ZVFuncQueryRegistry::~ZVFuncQueryRegistry()
{
    delete m_key;
    delete m_type;
}

ZVParseStatus ZVFuncQueryRegistry::Parse(ZVScriptPoint &x_point, bool p_the)
{
    SkipKeyword(x_point);
    ZVExpression *t_slots[2];
    ZVParseStatus t_status = ParseForm(x_point, p_the, kZVFunctionFormOneOrTwo, 303, false, t_slots, 2);
    m_key = t_slots[0];
    m_type = t_slots[1];
    return t_status;
}

// The second argument is an output: it names a container that receives the value's type, while the
// function's result is the value itself.
void ZVFuncQueryRegistry::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVStringRef> t_key;
    if (!x_context.EvalExprAsString(m_key, kZVExecErrorQueryRegistryKey, t_key.Out()))
        return;
    ZVStringRef t_result = nullptr;
    if (m_type == nullptr)
    {
        ZVFilesEvalQueryRegistry(x_context, t_key.Get(), t_result);
        StoreString(x_context, t_result, r_value);
        return;
    }
    // The container is resolved before the query, so an argument that cannot be stored into fails
    // before the registry is read.
    ZVContainer t_container;
    if (!m_type->EvalContainer(x_context, t_container))
    {
        x_context.Throw(kZVExecErrorQueryRegistryType);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_type;
    ZVFilesEvalQueryRegistryWithType(x_context, t_key.Get(), t_type.Out(), t_result);
    // The type is stored only when the body supplied one without an error; otherwise the container
    // keeps its content.
    if (!x_context.HasError() && t_type.Get() != nullptr)
        t_container.SetValue(x_context, t_type.Get(), kZVVariableModeReplace);
    StoreString(x_context, t_result, r_value);
}

// ---- messagedigest.

ZVFuncMessageDigest::~ZVFuncMessageDigest()
{
    delete m_data;
    delete m_type;
}

// The flag for "the" is ignored and false is passed on. Both arguments are required, so Eval uses
// them without testing for null.
ZVParseStatus ZVFuncMessageDigest::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    ZVExpression *t_slots[2];
    ZVParseStatus t_status = ParseForm(x_point, false, kZVFunctionFormTwo, 578, false, t_slots, 2);
    m_data = t_slots[0];
    m_type = t_slots[1];
    return t_status;
}

void ZVFuncMessageDigest::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVAutoRelease<ZVNameRef> t_type;
    ZVAutoRelease<ZVDataRef> t_data;
    // The digest type is evaluated before the data, although it is the second argument: when both
    // are bad, 901 is raised and the data is never evaluated.
    if (!x_context.EvalExprAsName(m_type, kZVExecErrorMessageDigestType, t_type.Out()) || !x_context.EvalExprAsData(m_data, kZVExecErrorMessageDigestData, t_data.Out()))
        return;
    ZVDataRef t_digest = nullptr;
    ZVSecurityEvalMessageDigest(x_context, t_data.Get(), t_type.Get(), t_digest);
    // The digest is returned as data, not as text; its reference is released below on both
    // outcomes.
    if (!x_context.HasError() && t_digest != nullptr)
        r_value = ZVExecValueMakeValueRef(t_digest);
    ZVValueRelease(t_digest);
}

// ---- uuid.

ZVFuncUuid::~ZVFuncUuid()
{
    for (ZVExpression *t_slot : m_slots)
        delete t_slot;
}

ZVParseStatus ZVFuncUuid::Parse(ZVScriptPoint &x_point, bool)
{
    SkipKeyword(x_point);
    ZVExpression *t_arguments[kZVMaxArguments] = {};
    uint32_t t_count = 0;
    // Accepts 0, 1 or 3 arguments, as in uuid(), uuid("random") and uuid("md5", namespace, name).
    // Whether the count suits the type is known only in Eval, because the type is an expression.
    if (ParseArgumentList(x_point, t_arguments, t_count) != kZVParseStatusNormal || t_count == 2 || t_count > 3)
    {
        // The arguments have not been moved to m_slots yet, so the destructor would not reach them
        // and they must be deleted here.
        DeleteArguments(t_arguments, t_count);
        AddParseError(x_point, kZVParseErrorUuidArguments, false);
        return kZVParseStatusError;
    }
    for (uint32_t i = 0; i < t_count; i++)
    {
        // Ownership passes to the node. The slots fill from 0 upwards, so an empty first slot
        // means a call without arguments.
        t_arguments[i]->SetParent(this);
        m_slots[i] = t_arguments[i];
    }
    return kZVParseStatusNormal;
}

void ZVFuncUuid::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVStringRef t_result = nullptr;
    // A call without arguments gives a random UUID, the same as the type "random".
    if (m_slots[0] == nullptr)
    {
        ZVEngineEvalRandomUuid(x_context, t_result);
        StoreString(x_context, t_result, r_value);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_type;
    if (!x_context.EvalExprAsString(m_slots[0], kZVExecErrorUuidType, t_type.Out()))
        return;
    // The type is compared without regard to case and checked before the other arguments are
    // evaluated, so an unknown type raises 785 whatever follows it.
    bool t_random = ZVStringIsEqualToCString(t_type.Get(), "random", kZVStringOptionCaseless);
    bool t_md5 = ZVStringIsEqualToCString(t_type.Get(), "md5", kZVStringOptionCaseless);
    bool t_sha1 = ZVStringIsEqualToCString(t_type.Get(), "sha1", kZVStringOptionCaseless);
    if (!t_random && !t_md5 && !t_sha1)
    {
        x_context.Throw(kZVExecErrorUuidUnknownType);
        return;
    }
    if (t_random)
    {
        // uuid("random", a, b) gets past Parse with three arguments and is turned down here, with
        // a and b never evaluated.
        if (m_slots[1] != nullptr)
        {
            x_context.Throw(kZVExecErrorUuidArgumentCount);
            return;
        }
        ZVEngineEvalRandomUuid(x_context, t_result);
        StoreString(x_context, t_result, r_value);
        return;
    }
    // uuid("md5") gets past Parse with one argument, but the named kinds need both a namespace and
    // a name.
    if (m_slots[1] == nullptr || m_slots[2] == nullptr)
    {
        x_context.Throw(kZVExecErrorUuidArgumentCount);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_namespace, t_name;
    if (!x_context.EvalExprAsString(m_slots[1], kZVExecErrorUuidNamespace, t_namespace.Out()) ||
        !x_context.EvalExprAsString(m_slots[2], kZVExecErrorUuidName, t_name.Out()))
        return;
    // The type check above leaves only sha1 for the else branch; a new type would need a branch of
    // its own here.
    if (t_md5)
        ZVEngineEvalMd5Uuid(x_context, t_namespace.Get(), t_name.Get(), t_result);
    else
        ZVEngineEvalSha1Uuid(x_context, t_namespace.Get(), t_name.Get(), t_result);
    StoreString(x_context, t_result, r_value);
}

// The caller owns the node. Null means either an id not listed or a failed allocation, as nothrow
// is used.
ZVExpression *ZVSystemFunctionCreate(uint32_t p_id)
{
    switch (p_id)
    {
    // The flag separates the two functions of the shared class: false lists folders, true lists
    // files.
    case 54:
        return new (std::nothrow) ZVFuncFolders(false);
    case 70:
        return new (std::nothrow) ZVFuncFolders(true);
    case 174:
        return new (std::nothrow) ZVFuncQueryRegistry();
    case 267:
        return new (std::nothrow) ZVFuncMessageDigest();
    case 270:
        return new (std::nothrow) ZVFuncUuid();
    default:
        return nullptr;
    }
}
