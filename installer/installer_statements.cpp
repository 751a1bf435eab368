#include "installer/installer_statements.h"

#include <new>

#include "engine/commands/command_parsing.h"
#include "engine/objects/object.h"
#include "engine/objects/object_handle.h"
#include "engine/objects/property_table.h"
#include "engine/script/container.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/expression.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/list.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "installer/payload_archive.h"
#include "installer/payload_patch.h"
#include "installer/replacing_file.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// Parse and execution error numbers of the operands.
constexpr uint16_t kParseErrorPayloadEntry = 301;
constexpr uint32_t kExecErrorPayloadEntry = 465;
constexpr uint32_t kExecErrorPatchEntry = 858;
constexpr uint32_t kExecErrorPatchBase = 859;
constexpr uint32_t kExecErrorPatchFile = 827;
constexpr uint32_t kExecErrorModulePath = 828;
constexpr uint32_t kExecErrorKeyPath = 830;
constexpr uint32_t kExecErrorFilePath = 829;

// "to" (class 26, id 11), "into" and "onto" (class 23, id 7) of the factor table.
constexpr uint32_t kToId = 11;
constexpr uint32_t kIntoOntoId = 7;

// The names of a payload list are joined by this character, which no entry name holds.
constexpr char_t kPayloadListDelimiter = 4;

template <typename T> ZVStatement *Make()
{
    return new (std::nothrow) T;
}

ZVParseStatus FailParse(ZVScriptPoint &x_point, uint16_t p_error)
{
    g_parse_errors.AddAtPoint(p_error, x_point);
    return kZVParseStatusError;
}

bool ParseRequired(ZVScriptPoint &x_point, ZVExpression *&r_expression)
{
    return ZVScriptPointParseExpression(x_point, false, true, r_expression) == kZVParseStatusNormal;
}

// The end of the command (the line, the script or an "else"), left where it is.
bool AtLineEnd(ZVScriptPoint &x_point)
{
    if (ZVCommandAtEnd(x_point))
        return true;
    x_point.Backup();
    return false;
}

// A script path as the host's file calls take it: resolved against the current folder, UTF-8.
bool NativeFilePath(ZVStringRef p_path, char *&r_native)
{
    ZVAutoRelease<ZVStringRef> t_resolved, t_native;
    return ZVSystemResolvePath(p_path, t_resolved.Out()) && ZVSystemPathToNative(t_resolved.Get(), t_native.Out()) &&
           ZVStringConvertToUTF8String(t_native.Get(), r_native);
}

bool NoPayload(ZVExecContext &x_context)
{
    if (ZVPayloadIsOpen())
        return false;
    x_context.SetResultNativeString("payload not open");
    return true;
}

// Holds the archive in use for the length of an extraction, so that a script run meanwhile cannot close
// it under the inflater.
class PayloadUse
{
  public:
    PayloadUse() { ZVPayloadBeginUse(); }
    ~PayloadUse() { ZVPayloadEndUse(); }
    PayloadUse(const PayloadUse &) = delete;
    PayloadUse &operator=(const PayloadUse &) = delete;
};

struct ExtractContext
{
    ZVExecContext *context;
    ZVObjectHandle receiver;
    ZVStringRef entry;
    ZVSystemFileHandle *output;
    ZVContainer *it;
};

bool ZVPayloadExtractProgress(void *p_context, const uint8_t *p_bytes, uint32_t p_count, uint32_t p_offset,
                              uint32_t p_total)
{
    ExtractContext &t_extract = *static_cast<ExtractContext *>(p_context);
    if (t_extract.output != nullptr)
    {
        if (p_count != 0 && ZVSystemWrite(p_bytes, 1, p_count, t_extract.output) != kZVIOStatusNormal)
            return false;
    }
    else
    {
        // Byte for byte: each byte becomes the native character of that code.
        ZVAutoRelease<ZVStringRef> t_chunk;
        if (!ZVStringCreateWithNativeChars((const char_t *)p_bytes, p_count, t_chunk.Out()) ||
            !t_extract.it->SetValue(*t_extract.context, t_chunk.Get(), kZVVariableModeAppend))
            return false;
    }
    ZVObject *t_receiver = t_extract.receiver.Get();
    if (t_receiver != nullptr)
    {
        ZVAutoRelease<ZVNumberRef> t_done, t_total;
        if (ZVNumberCreateWithReal(double(p_offset) + p_count, t_done.Out()) &&
            ZVNumberCreateWithReal(double(p_total), t_total.Out()))
            t_receiver->MessageWithThreeValues(ZVNAME("payloadProgress"), t_extract.entry, t_done.Get(),
                                               t_total.Get());
    }
    return true;
}

bool AppendName(void *p_list, ZVStringRef p_name)
{
    return ZVListAppend(static_cast<ZVListRef>(p_list), p_name);
}

struct TaskListContext
{
    ZVStringRef module;
    ZVListRef lines;
    bool found;
};

bool MatchModule(void *p_context, ZVStringRef p_module_path)
{
    TaskListContext &t_tasks = *static_cast<TaskListContext *>(p_context);
    if (!ZVStringIsEqualTo(p_module_path, t_tasks.module, kZVStringOptionCaselessNormalised))
        return true;
    t_tasks.found = true;
    return false;
}

bool ListProcessIfItHasModule(void *p_context, uint32_t p_pid, ZVStringRef p_executable, ZVStringRef p_description)
{
    TaskListContext &t_tasks = *static_cast<TaskListContext *>(p_context);
    t_tasks.found = false;
    ZVInstallerEnumerateProcessModules(p_pid, MatchModule, &t_tasks);
    if (t_tasks.found)
        return ZVListAppendFormat(t_tasks.lines, "%@,%@", p_executable, p_description);
    return true;
}

} // namespace

const ZVInternalVerb ZVInstallerInternalStatements[] = {
    {"payload", "open", Make<ZVInternalPayloadOpen>},
    {"payload", "close", Make<ZVInternalPayloadClose>},
    {"payload", "list", Make<ZVInternalPayloadList>},
    {"payload", "describe", Make<ZVInternalPayloadDescribe>},
    {"payload", "extract", Make<ZVInternalPayloadExtract>},
    {"payload", "patch", Make<ZVInternalPayloadPatch>},
    {"listTasksWithModule", nullptr, Make<ZVInternalListTasksWithModule>},
    {"canDeleteKey", nullptr, Make<ZVInternalCanDeleteKey>},
    {"canDeleteFile", nullptr, Make<ZVInternalCanDeleteFile>},
    {"bounce", nullptr, Make<ZVInternalBounce>},
    {"bounceCancel", nullptr, Make<ZVInternalBounceCancel>},
    {"showBalloon", nullptr, Make<ZVInternalShowBalloon>},
    {nullptr, nullptr, nullptr},
};

const ZVInternalVerb *ZVModeInternalVerbTable(uint32_t &r_count)
{
    r_count = sizeof(ZVInstallerInternalStatements) / sizeof(ZVInstallerInternalStatements[0]) - 1;
    return ZVInstallerInternalStatements;
}

// ---- payload open [file]

ZVInternalPayloadOpen::~ZVInternalPayloadOpen()
{
    delete m_file;
}

ZVParseStatus ZVInternalPayloadOpen::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (AtLineEnd(x_point))
        return kZVParseStatusNormal;
    return ZVScriptPointParseExpression(x_point, false, true, m_file);
}

void ZVInternalPayloadOpen::Exec(ZVExecContext &x_context)
{
    if (ZVPayloadIsOpen())
        return;
    char *t_native = nullptr;
    ZVPayloadOpenStatus t_status;
    if (m_file != nullptr)
    {
        ZVAutoRelease<ZVStringRef> t_file;
        if (!x_context.EvalExprAsString(m_file, 0, t_file.Out()))
            return;
        // A path that cannot be made native cannot be opened.
        t_status = NativeFilePath(t_file.Get(), t_native) ? ZVPayloadOpen(t_native) : kZVPayloadOpenFileFailed;
        ZVMemoryDeallocate(t_native);
    }
    else
        t_status = ZVPayloadOpen(nullptr);

    switch (t_status)
    {
        case kZVPayloadOpenOk: x_context.ClearResult(); break;
        case kZVPayloadOpenFileFailed: x_context.SetResultNativeString("could not load paylod from file"); break;
        case kZVPayloadOpenNoSection: x_context.SetResultNativeString("could not find payload"); break;
        case kZVPayloadOpenBadArchive:
            // A ZIP64 archive is a valid archive this reader cannot take: say so, or it reads as damage.
            x_context.SetResultNativeString(ZVPayloadZipGetLastError() == kZVPayloadZipErrorZip64
                                                ? "could not open payload: ZIP64 archives are not supported"
                                                : "could not open payload");
            break;
    }
}

// ---- payload close

void ZVInternalPayloadClose::Exec(ZVExecContext &x_context)
{
    if (!ZVPayloadClose())
        x_context.SetResultNativeString("payload in use");
}

// ---- payload list

void ZVInternalPayloadList::Exec(ZVExecContext &x_context)
{
    if (NoPayload(x_context))
        return;
    ZVListRef t_list;
    if (!ZVListCreateMutable(kPayloadListDelimiter, t_list))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVAutoRelease<ZVStringRef> t_names;
    if (!ZVPayloadZipForEachName(ZVPayloadGetArchive(), AppendName, t_list) ||
        !ZVListCopyAsStringAndRelease(t_list, t_names.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetIt(t_names.Get());
}

// ---- payload describe entry

ZVInternalPayloadDescribe::~ZVInternalPayloadDescribe()
{
    delete m_entry;
}

ZVParseStatus ZVInternalPayloadDescribe::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseRequired(x_point, m_entry))
        return FailParse(x_point, kParseErrorPayloadEntry);
    return kZVParseStatusNormal;
}

void ZVInternalPayloadDescribe::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_entry;
    if (!x_context.EvalExprAsString(m_entry, kExecErrorPayloadEntry, t_entry.Out()) || NoPayload(x_context))
        return;
    ZVPayloadEntryInfo t_info;
    if (!ZVPayloadZipFindEntry(ZVPayloadGetArchive(), t_entry.Get(), t_info))
    {
        x_context.SetResultNativeString("describe failed");
        return;
    }
    ZVAutoRelease<ZVStringRef> t_description;
    if (!ZVStringFormat(t_description.Out(), ",%u,%u,,%u,", t_info.crc, t_info.uncompressed_size,
                        t_info.compressed_size))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.ClearResult();
    x_context.SetIt(t_description.Get());
}

// ---- payload extract entry [to file]

// When the target is a folder joined with the entry's name, the folders that the name gives (the named
// ones; "." and empty segments add none) lie inside the script's folder, and the archive must not reach
// through a link among them: those are opened without following links. Another target is wholly the
// script's choice.
static uint32_t EntryFoldersInTarget(ZVStringRef p_entry, ZVStringRef p_target)
{
    uint32_t t_entry_length = ZVStringGetLength(p_entry), t_target_length = ZVStringGetLength(p_target);
    if (t_entry_length > t_target_length)
        return 0;
    uint32_t t_start = t_target_length - t_entry_length;
    for (uint32_t i = 0; i < t_entry_length; i++)
        if (ZVStringGetCharAtIndex(p_target, t_start + i) != ZVStringGetCharAtIndex(p_entry, i))
            return 0;
    if (t_start != 0 && ZVStringGetCharAtIndex(p_target, t_start - 1) != '/')
        return 0;
    uint32_t t_folders = 0, t_segment = 0;
    bool t_dot = false;
    for (uint32_t i = 0; i < t_entry_length; i++)
    {
        unichar_t t_char = ZVStringGetCharAtIndex(p_entry, i);
        if (t_char == '/')
        {
            if (t_segment != 0 && !(t_segment == 1 && t_dot))
                t_folders++;
            t_segment = 0;
            continue;
        }
        t_dot = t_segment == 0 && t_char == '.';
        t_segment++;
    }
    return t_folders;
}

ZVInternalPayloadExtract::~ZVInternalPayloadExtract()
{
    delete m_entry;
    delete m_file;
}

ZVParseStatus ZVInternalPayloadExtract::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseRequired(x_point, m_entry))
        return FailParse(x_point, kParseErrorPayloadEntry);
    if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassTo, kToId) == kZVParseStatusNormal &&
        !ParseRequired(x_point, m_file))
        return FailParse(x_point, kParseErrorPayloadEntry);
    return kZVParseStatusNormal;
}

void ZVInternalPayloadExtract::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_entry, t_file;
    if (!x_context.EvalExprAsString(m_entry, kExecErrorPayloadEntry, t_entry.Out()))
        return;
    if (m_file != nullptr ? !x_context.EvalExprAsString(m_file, kExecErrorPayloadEntry, t_file.Out())
                          : !ZVStringCopy(kZVEmptyString, t_file.Out()))
        return;
    if (NoPayload(x_context))
        return;

    ExtractContext t_extract;
    t_extract.context = &x_context;
    t_extract.receiver = ZVObjectHandle(ZVEngineGetTargetObject());
    t_extract.entry = t_entry.Get();
    t_extract.output = nullptr;

    ZVContainer t_it;
    ZVVarRef *t_it_ref = x_context.GetItReference();
    if (t_it_ref == nullptr || !t_it_ref->EvalContainer(x_context, t_it))
        return;
    t_extract.it = &t_it;

    bool t_to_file = !ZVStringIsEmpty(t_file.Get());
    // A name that climbs out of a folder would, joined to that folder by the script, write outside it.
    if (t_to_file && !ZVPayloadZipIsSafeEntryName(t_entry.Get()))
    {
        ZVPayloadZipSetLastError(kZVPayloadZipErrorUnsafeName);
        x_context.SetResultNativeString("extract failed");
        return;
    }
    ZVReplacingFile t_output;
    bool t_opened = t_to_file && t_output.Open(t_file.Get(), EntryFoldersInTarget(t_entry.Get(), t_file.Get()));
    t_it.Clear();
    if (t_to_file && !t_opened)
    {
        x_context.SetResultNativeString("could not open file");
        return;
    }
    t_extract.output = t_output.GetHandle();

    bool t_extracted;
    {
        PayloadUse t_use;
        t_extracted = ZVPayloadZipExtract(ZVPayloadGetArchive(), t_entry.Get(), ZVPayloadExtractProgress, &t_extract);
    }
    if (t_extracted && (!t_to_file || t_output.Commit()))
        x_context.ClearResult();
    else
        x_context.SetResultNativeString("extract failed");
}

// ---- payload patch entry to base into|onto file

ZVInternalPayloadPatch::~ZVInternalPayloadPatch()
{
    delete m_patch;
    delete m_base;
    delete m_file;
}

ZVParseStatus ZVInternalPayloadPatch::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    if (!ParseRequired(x_point, m_patch) ||
        x_point.Skip(kZVTokenTableFactors, kZVTokenClassTo, kToId) != kZVParseStatusNormal ||
        !ParseRequired(x_point, m_base) ||
        x_point.Skip(kZVTokenTableFactors, kZVTokenClassPreposition, kIntoOntoId) != kZVParseStatusNormal ||
        !ParseRequired(x_point, m_file))
        return kZVParseStatusError;
    return kZVParseStatusNormal;
}

void ZVInternalPayloadPatch::Exec(ZVExecContext &x_context)
{
    // Every operand is evaluated even after one fails; any failure ends as "patch failed".
    ZVAutoRelease<ZVStringRef> t_patch_name, t_base_name, t_file;
    bool t_evaluated = x_context.EvalExprAsString(m_patch, kExecErrorPatchEntry, t_patch_name.Out());
    t_evaluated = x_context.EvalExprAsString(m_base, kExecErrorPatchBase, t_base_name.Out()) && t_evaluated;
    t_evaluated = x_context.EvalExprAsString(m_file, kExecErrorPatchFile, t_file.Out()) && t_evaluated;
    if (NoPayload(x_context))
        return;

    void *t_patch = nullptr, *t_base = nullptr;
    uint32_t t_patch_size = 0, t_base_size = 0;
    ZVReplacingFile t_output;
    bool t_success = false;
    if (t_evaluated)
    {
        PayloadUse t_use;
        if (ZVPayloadZipExtractToMemory(ZVPayloadGetArchive(), t_patch_name.Get(), t_patch, t_patch_size) &&
            ZVPayloadZipExtractToMemory(ZVPayloadGetArchive(), t_base_name.Get(), t_base, t_base_size) &&
            t_output.Open(t_file.Get()))
        {
            ZVPatchMemoryReader t_patch_reader(static_cast<const uint8_t *>(t_patch), t_patch_size);
            ZVPatchMemoryReader t_base_reader(static_cast<const uint8_t *>(t_base), t_base_size);
            ZVPatchFileWriter t_writer(t_output.GetHandle());
            t_success = ZVBinaryPatchApply(t_patch_reader, t_base_reader, t_writer) && t_output.Commit();
        }
    }
    ZVMemoryDeallocate(t_patch);
    ZVMemoryDeallocate(t_base);
    if (!t_success)
        x_context.SetResultNativeString("patch failed");
}

// ---- listTasksWithModule module

ZVInternalListTasksWithModule::~ZVInternalListTasksWithModule()
{
    delete m_module;
}

ZVParseStatus ZVInternalListTasksWithModule::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return ParseRequired(x_point, m_module) ? kZVParseStatusNormal : kZVParseStatusError;
}

void ZVInternalListTasksWithModule::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_module;
    if (!x_context.EvalExprAsString(m_module, kExecErrorModulePath, t_module.Out()))
        return;
    TaskListContext t_tasks;
    t_tasks.module = t_module.Get();
    t_tasks.found = false;
    if (!ZVListCreateMutable('\n', t_tasks.lines))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    ZVInstallerEnumerateProcesses(ListProcessIfItHasModule, &t_tasks);
    ZVAutoRelease<ZVStringRef> t_lines;
    if (!ZVListCopyAsStringAndRelease(t_tasks.lines, t_lines.Out()))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    x_context.SetResult(t_lines.Get());
}

// ---- canDeleteKey key, canDeleteFile path

ZVInternalCanDeleteKey::~ZVInternalCanDeleteKey()
{
    delete m_key;
}

ZVParseStatus ZVInternalCanDeleteKey::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return ParseRequired(x_point, m_key) ? kZVParseStatusNormal : kZVParseStatusError;
}

void ZVInternalCanDeleteKey::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_key;
    if (!x_context.EvalExprAsString(m_key, kExecErrorKeyPath, t_key.Out()))
        return;
    x_context.SetResultBoolean(ZVInstallerCanDeleteRegistryKey(t_key.Get()));
}

ZVInternalCanDeleteFile::~ZVInternalCanDeleteFile()
{
    delete m_path;
}

ZVParseStatus ZVInternalCanDeleteFile::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return ParseRequired(x_point, m_path) ? kZVParseStatusNormal : kZVParseStatusError;
}

void ZVInternalCanDeleteFile::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_path;
    if (!x_context.EvalExprAsString(m_path, kExecErrorFilePath, t_path.Out()))
        return;
    x_context.SetResultBoolean(ZVInstallerCanDeleteFile(t_path.Get()));
}

// ---- bounce, bounceCancel: nothing to do on this host

void ZVInternalBounce::Exec(ZVExecContext &) {}

void ZVInternalBounceCancel::Exec(ZVExecContext &) {}

// ---- showBalloon title text

ZVInternalShowBalloon::~ZVInternalShowBalloon()
{
    delete m_title;
    delete m_text;
}

ZVParseStatus ZVInternalShowBalloon::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    return ParseRequired(x_point, m_title) && ParseRequired(x_point, m_text) ? kZVParseStatusNormal
                                                                            : kZVParseStatusError;
}

void ZVInternalShowBalloon::Exec(ZVExecContext &x_context)
{
    ZVAutoRelease<ZVStringRef> t_title, t_text;
    if (!x_context.EvalOptionalExprAsString(m_title, 0, t_title.Out()) ||
        !x_context.EvalOptionalExprAsString(m_text, 0, t_text.Out()))
        return;
    ZVInstallerShowBalloon(t_title.Get(), t_text.Get());
}
