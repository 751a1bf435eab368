#include "installer/installer_startup.h"

#include <cstdio>
#include <cstring>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/stack_list.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/handler_list.h"
#include "engine/script/variable.h"
#include "engine/stacks/card.h"
#include "engine/stacks/dispatcher.h"
#include "engine/stacks/script_only_stack.h"
#include "engine/stacks/stack.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/string_format.h"
#include "installer/elf_sections.h"
#include "installer/project_capsule.h"
#include "engine/runtime/main_loop.h"
#include "engine/program/program.h"
#include "platform/system_file_handle.h"
#include "engine/runtime/system_front_end.h"

namespace
{

// Every failure of a section is reported through the result variable and stops the read.
bool Fail(const char *p_message)
{
    ZVVariable *t_result = ZVExecGetResultVariable();
    if (t_result != nullptr)
        t_result->SetNativeCharsFromString(p_message);
    return false;
}

// Reads exactly p_count bytes.
bool ReadExactly(ZVSystemFileHandle *p_stream, void *p_buffer, size_t p_count)
{
    size_t t_read = 0;
    return p_stream->Read(p_buffer, p_count, t_read) && t_read == p_count;
}

// The project stack becomes the default stack (and the stack that takes over when the default one goes).
void MakeProjectStackDefault(ZVObject *p_stack)
{
    ZVEngineSetDefaultStack(p_stack);
}

// Writes a heading and then each "number,line,column[,hint]" line of the list to standard error, the line
// field less p_line_offset (the lines the wrapping around a message script added before it).
void WriteErrorLines(const char *p_heading, const ZVErrorList &p_errors, uint32_t p_line_offset)
{
    ZVAutoRelease<ZVStringRef> t_text;
    char *t_bytes = nullptr;
    if (!p_errors.CopyAsString(t_text.Out()) || !ZVStringConvertToUTF8String(t_text.Get(), t_bytes))
        t_bytes = nullptr;
    fprintf(stderr, "%s\n", p_heading);
    for (const char *t_line = t_bytes; t_line != nullptr && *t_line != '\0';)
    {
        const char *t_end = strchr(t_line, '\n');
        uint32_t t_length = uint32_t(t_end != nullptr ? t_end - t_line : strlen(t_line));
        unsigned t_number = 0, t_row = 0;
        int t_used = 0;
        if (p_line_offset != 0 && sscanf(t_line, "%u,%u%n", &t_number, &t_row, &t_used) == 2 && t_used > 0 &&
            uint32_t(t_used) <= t_length && t_row > p_line_offset)
            fprintf(stderr, "%u,%u%.*s\n", t_number, t_row - p_line_offset, int(t_length - uint32_t(t_used)),
                    t_line + t_used);
        else
            fprintf(stderr, "%.*s\n", int(t_length), t_line);
        t_line = t_end != nullptr ? t_end + 1 : t_line + t_length;
    }
    fflush(stderr);
    ZVMemoryDeallocate(t_bytes);
}

bool ReadStartupScript(ZVInstallerStartupContext &x_context, uint32_t p_length, ZVSystemFileHandle *p_stream)
{
    // The script runs as a handler of the project stack: there must be one by now.
    if (x_context.project_stack == nullptr)
        return Fail("startup script before project stack");
    // The buffer grows with what actually arrives, so a length the data does not back allocates nothing.
    uint8_t *t_text = nullptr;
    size_t t_capacity = 0;
    size_t t_used = 0;
    bool t_ok = true;
    while (t_ok && t_used < p_length)
    {
        size_t t_step = p_length - t_used;
        if (t_step > 65536)
            t_step = 65536;
        if (t_used + t_step > t_capacity)
        {
            size_t t_new_capacity = t_capacity * 2 > t_used + t_step ? t_capacity * 2 : t_used + t_step;
            if (t_new_capacity > p_length)
                t_new_capacity = p_length;
            uint8_t *t_new;
            if (!ZVMemoryReallocate(t_text, t_new_capacity, t_new))
                t_ok = false;
            else
            {
                t_text = t_new;
                t_capacity = t_new_capacity;
            }
        }
        t_ok = t_ok && ReadExactly(p_stream, t_text + t_used, t_step);
        t_used += t_step;
    }
    if (!t_ok)
    {
        ZVMemoryDeallocate(t_text);
        return Fail("failed to read startup script");
    }
    const void *t_zero = t_used == 0 ? nullptr : memchr(t_text, 0, t_used);
    size_t t_length = t_zero == nullptr ? t_used : size_t(static_cast<const uint8_t *>(t_zero) - t_text);
    ZVAutoRelease<ZVStringRef> t_script;
    bool t_made = ZVStringCreateWithBytes(t_text, uint32_t(t_length), kZVStringEncodingNative, false, t_script.Out());
    ZVMemoryDeallocate(t_text);
    if (!t_made)
        return Fail("failed to read startup script");
    g_exec_errors.Clear();
    if (x_context.project_stack->ExecuteMessageScript(t_script, nullptr) || ZVEngineGetQuit())
        return true;
    // With a user interface the script's own errors are its business: it ran, and the read goes on.
    // Without one nobody would ever see them and the installer would sit with nothing to do.
    if (!ZVEngineHasNoUserInterface())
        return true;
    if (g_exec_errors.IsEmpty())
    {
        // The run parses with its errors suppressed: parse again to have them.
        ZVAutoRelease<ZVStringRef> t_wrapped;
        ZVScriptHandlerList t_list;
        g_parse_errors.Clear();
        if (ZVStringFormat(t_wrapped.Out(), "on message\n%@\nend message\n", t_script.Get()))
            t_list.ParseString(x_context.project_stack, t_wrapped.Get());
        WriteErrorLines("startup script: Script parsing error", g_parse_errors, 1);
        g_parse_errors.Clear();
    }
    else
        WriteErrorLines("startup script: Script execution error", g_exec_errors, 1);
    g_exec_errors.Clear();
    return Fail("startup script failed");
}

bool SkipBytes(ZVSystemFileHandle *p_stream, uint32_t p_length)
{
    uint8_t t_scratch[4096];
    while (p_length > 0)
    {
        uint32_t t_step = p_length > sizeof(t_scratch) ? uint32_t(sizeof(t_scratch)) : p_length;
        if (!ReadExactly(p_stream, t_scratch, t_step))
            return false;
        p_length -= t_step;
    }
    return true;
}

// The first pass over the capsule: only the checksum and the end are looked at (the reader skips what a
// callback leaves unread), so a capsule that fails anywhere fails before any of it is used.
// The checksum section: the digest of everything before it in the capsule.
bool CheckChecksum(ZVSystemFileHandle *p_stream, const uint8_t *p_digest)
{
    uint8_t t_checksum[kZVCapsuleDigestSize];
    if (!ReadExactly(p_stream, t_checksum, sizeof(t_checksum)))
        return Fail("failed to read project checksum");
    if (memcmp(t_checksum, p_digest, sizeof(t_checksum)) != 0)
        return Fail("project checksum mismatch");
    return true;
}

struct VerifyContext
{
    bool end_seen = false;
};

bool VerifySection(void *p_context, const uint8_t *p_digest, uint32_t p_kind, uint32_t, ZVSystemFileHandle *p_stream)
{
    VerifyContext &t_context = *static_cast<VerifyContext *>(p_context);
    if (t_context.end_seen)
        return Fail("unexpected data encountered");
    switch (p_kind)
    {
        case kZVCapsuleSectionEnd:
            t_context.end_seen = true;
            return true;
        case kZVCapsuleSectionChecksum:
            return CheckChecksum(p_stream, p_digest);
        case kZVCapsuleSectionPrologue:
        case kZVCapsuleSectionProjectStack:
        case kZVCapsuleSectionProjectScriptStack:
        case kZVCapsuleSectionAuxiliaryStack:
        case kZVCapsuleSectionAuxiliaryScriptStack:
        case kZVCapsuleSectionStartupScript:
        case kZVCapsuleSectionBannerStack:
            return true;
        default:
            return Fail("unrecognized section encountered");
    }
}

bool FillReader(ZVCapsuleReader *p_reader, bool p_beside, ZVStringRef p_path, const uint8_t *p_section, uint32_t p_word)
{
    if (p_beside)
        return ZVCapsuleReaderFillFromFile(p_reader, p_path, 0, true);
    return ZVCapsuleReaderFillFromMemory(p_reader, p_section + 4, p_word - 4, true);
}

// "startUp" as the engine sends it at start-up, for a run without a user interface: an error that ends it
// is written out with its lines and fails the start-up, where the engine would otherwise wait for events
// that can never come. Sent as a script sends, so that the error lines are left for this report.
bool SendStartUpWithoutUserInterface()
{
    ZVEngineRelaunchCheck();
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetTopStack());
    if (t_stack == nullptr)
        t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    if (t_stack == nullptr)
        return true;
    ZVCard *t_card = t_stack->GetCurrentCard();
    if (t_card == nullptr)
    {
        t_stack->EnsureCard();
        t_card = t_stack->GetCurrentCard();
    }
    if (t_card == nullptr)
        return true;
    g_exec_errors.Clear();
    t_stack->SetState(kZVStackStateStartingUp, true);
    ZVExecStatus t_status = t_card->Message(ZVNAME("startUp"), nullptr, true, true);
    t_stack->SetState(kZVStackStateStartingUp, false);
    if (ZVEngineGetQuit())
        return true;
    if (t_status == kZVExecStatusError)
    {
        WriteErrorLines("startUp: Script execution error", g_exec_errors, 0);
        g_exec_errors.Clear();
        return Fail("startUp failed");
    }
    if (t_status != kZVExecStatusNotHandled)
        return true;
    // Nobody handled it because the script that would have does not parse: its errors were never shown.
    ZVObject *t_path[2] = {t_card, t_stack};
    for (ZVObject *t_object : t_path)
    {
        if ((t_object->GetHandlerFlags() & kZVHandlerFlagParseFailed) == 0)
            continue;
        g_parse_errors.Clear();
        t_object->ParseScript(false, true);
        ZVAutoRelease<ZVStringRef> t_name;
        char *t_text = nullptr;
        uint32_t t_length = 0;
        if (!t_object->GetNames(kZVObjectNameFormName, t_name.Out()) ||
            !ZVStringConvertToSysString(t_name.Get(), t_text, t_length))
            t_text = nullptr;
        fprintf(stderr, "startUp: not handled: the script of %s does not parse\n", t_text != nullptr ? t_text : "");
        ZVMemoryDeallocate(t_text);
        WriteErrorLines("Script parsing error", g_parse_errors, 0);
        g_parse_errors.Clear();
        return Fail("startUp failed");
    }
    return true;
}

} // namespace

const uint8_t *ZVInstallerFindSectionWithSize(const char *p_name, uint64_t &r_size)
{
    return ZVElfFindProgramSection(p_name, r_size);
}

const uint8_t *ZVInstallerFindSection(const char *p_name)
{
    uint64_t t_size;
    return ZVElfFindProgramSection(p_name, t_size);
}

bool ZVInstallerCapsuleSection(void *p_context, const uint8_t *p_digest, uint32_t p_kind, uint32_t p_length,
                               ZVSystemFileHandle *p_stream)
{
    ZVInstallerStartupContext &t_context = *static_cast<ZVInstallerStartupContext *>(p_context);
    if (t_context.end_seen)
        return Fail("unexpected data encountered");
    switch (p_kind)
    {
        case kZVCapsuleSectionEnd:
            t_context.end_seen = true;
            return true;

        case kZVCapsuleSectionPrologue:
        {
            uint8_t t_prologue[8];
            if (!ReadExactly(p_stream, t_prologue, sizeof(t_prologue)))
                return Fail("failed to read project prologue");
            return true;
        }

        case kZVCapsuleSectionChecksum:
            return CheckChecksum(p_stream, p_digest);

        case kZVCapsuleSectionProjectStack:
        case kZVCapsuleSectionProjectScriptStack:
        {
            ZVStack *t_stack = nullptr;
            ZVIOStatus t_status =
                g_dispatcher == nullptr ? kZVIOStatusError
                : p_kind == kZVCapsuleSectionProjectStack
                    ? g_dispatcher->LoadCapsuleStack(p_stream, t_stack)
                    : g_dispatcher->LoadCapsuleScriptOnlyStack(p_stream, p_length, t_stack);
            if (t_status != kZVIOStatusNormal || t_stack == nullptr)
                return Fail("failed to read project stack");
            t_context.project_stack = t_stack;
            MakeProjectStackDefault(t_stack);
            return true;
        }

        case kZVCapsuleSectionAuxiliaryStack:
        case kZVCapsuleSectionAuxiliaryScriptStack:
        {
            ZVStack *t_stack = nullptr;
            ZVIOStatus t_status = kZVIOStatusError;
            if (g_dispatcher != nullptr && p_kind == kZVCapsuleSectionAuxiliaryStack)
            {
                ZVAutoRelease<ZVStringRef> t_error;
                t_status = g_dispatcher->LoadBinaryStack(kZVEmptyString, kZVEmptyString, p_stream, nullptr, t_stack,
                                                         t_error.Out());
            }
            else if (g_dispatcher != nullptr)
                t_status = ZVScriptOnlyStackRead(kZVEmptyString, p_stream, p_length, nullptr, t_stack);
            if (t_status != kZVIOStatusNormal || t_stack == nullptr ||
                g_dispatcher->AddLoadedStack(kZVEmptyString, t_stack) != kZVIOStatusNormal)
                return Fail("failed to read auxillary stack");
            return true;
        }

        case kZVCapsuleSectionStartupScript:
            return ReadStartupScript(t_context, p_length, p_stream);

        case kZVCapsuleSectionBannerStack:
            if (!SkipBytes(p_stream, p_length))
                return Fail("failed to read banner stack");
            return true;

        default:
            return Fail("unrecognized section encountered");
    }
}

int32_t ZVInstallerStartup()
{
    ZVStringRef t_engine_path = ZVEngineGetPath();
    // The project stack needs the dispatcher to belong to (made once; nothing else may have made it yet).
    if (!ZVDispatcherInitialize())
        return 2;
    {
        ZVAutoRelease<ZVStringRef> t_start_folder;
        char *t_current = ZVSystemGetCurrentFolderCString();
        if (t_current != nullptr)
            ZVStringCreateWithCString(t_current, t_start_folder.Out());
        ZVMemoryDeallocate(t_current);
        ZVAutoRelease<ZVStringRef> t_engine_folder;
        uint32_t t_slash;
        if (t_engine_path != nullptr &&
            ZVStringLastIndexOfChar(t_engine_path, '/', UINT32_MAX, kZVStringOptionExact, t_slash))
            ZVStringCopySubstring(t_engine_path, ZVRangeMake(0, t_slash), t_engine_folder.Out());
        else
            t_engine_folder.Reset(ZVValueRetain(kZVEmptyString));
        g_dispatcher->SetFolders(t_start_folder, t_engine_folder);
    }

    // The capsule the builder mapped with the program, else the section read through the program's file.
    uint64_t t_section_size = 0;
    const uint8_t *t_section = nullptr;
    ZVElfLoadedStatus t_loaded = ZVElfFindLoadedSection(t_section, t_section_size);
    if (t_loaded == kZVElfLoadedNone)
        t_section = ZVInstallerFindSectionWithSize(".project", t_section_size);
    else if (t_loaded == kZVElfLoadedDamaged)
        t_section = nullptr;
    uint32_t t_word = 0;
    if (t_section != nullptr && t_section_size >= 4)
        t_word = uint32_t(t_section[0]) | uint32_t(t_section[1]) << 8 | uint32_t(t_section[2]) << 16 |
                 uint32_t(t_section[3]) << 24;
    bool t_beside = t_section != nullptr && int32_t(t_word) < 0;
    // A size word that claims more than the section holds would read past it.
    if (t_section == nullptr || t_word <= kZVCapsuleMinimumSizeWord || (!t_beside && t_word > t_section_size))
    {
        Fail("installer corrupted");
        return 2;
    }

    // The whole capsule is checked before anything in it is used: a damaged tail must not let the
    // start-up script run (and extract) before the damage is found.
    ZVAutoRelease<ZVStringRef> t_path;
    if (t_beside &&
        !ZVStringFormat(t_path.Out(), "%@.dat", t_engine_path != nullptr ? t_engine_path : kZVEmptyString))
        return 2;
    {
        VerifyContext t_verify;
        ZVCapsuleReader *t_verifier;
        if (!ZVCapsuleReaderCreate(VerifySection, &t_verify, t_verifier))
            return 2;
        bool t_sound = FillReader(t_verifier, t_beside, t_path, t_section, t_word) && ZVCapsuleReaderProcess(t_verifier);
        ZVCapsuleReaderDestroy(t_verifier);
        if (!t_sound)
            return 2;
    }

    ZVInstallerStartupContext t_context;
    ZVCapsuleReader *t_reader;
    if (!ZVCapsuleReaderCreate(ZVInstallerCapsuleSection, &t_context, t_reader))
        return 2;
    if (!FillReader(t_reader, t_beside, t_path, t_section, t_word) || !ZVCapsuleReaderProcess(t_reader) ||
        t_context.project_stack == nullptr)
    {
        ZVCapsuleReaderDestroy(t_reader);
        return 2;
    }
    ZVStack *t_project = static_cast<ZVStack *>(t_context.project_stack);
    MakeProjectStackDefault(t_project);
    ZVCapsuleReaderDestroy(t_reader);

    t_project->ResolveAfterLoad(false);
    g_dispatcher->ResolveAllParentScripts();
    if (!ZVEngineHasNoUserInterface())
        ZVEngineStartUpMessage(true);
    else if (!SendStartUpWithoutUserInterface())
        return 2;
    if (!ZVEngineGetQuit())
        t_project->Open();
    return 0;
}
