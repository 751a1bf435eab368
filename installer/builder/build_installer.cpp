// quorvane-build-installer: makes an installer from a copy of the engine, a project stack, optional
// auxiliary stacks, a start-up script and a payload (a folder or a ZIP archive). The capsule goes into the
// ".project" section (or beside the program, with --beside), the payload ZIP into ".payload".
//
//   quorvane-build-installer --engine ENGINE --project STACK --output INSTALLER
//       [--auxiliary STACK]... [--startup SCRIPT] [--payload FOLDER|ZIP] [--store] [--level N] [--beside]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/memory.h"
#include "installer/builder/payload_zip_writer.h"
#include "engine/stacks/stack_file.h"
#include "installer/elf_sections.h"
#include "installer/payload_archive.h"
#include "installer/project_capsule.h"

namespace
{

struct Options
{
    std::string engine;
    std::string project;
    std::vector<std::string> auxiliaries;
    std::string startup;
    std::string payload;
    std::string output;
    int level = 9;
    bool store = false;
    bool beside = false;
};

int Usage(const char *p_problem)
{
    fprintf(stderr, "quorvane-build-installer: %s\n", p_problem);
    fprintf(stderr, "usage: quorvane-build-installer --engine ENGINE --project STACK --output INSTALLER\n"
                    "         [--auxiliary STACK]... [--startup SCRIPT] [--payload FOLDER|ZIP]\n"
                    "         [--store] [--level 0-9] [--beside]\n");
    return 2;
}

// In one read of the file's size: an engine is a large file, and reading it a character at a time took
// most of a build.
bool ReadWholeFile(const std::string &p_path, std::vector<uint8_t> &r_bytes)
{
    std::ifstream t_file(p_path, std::ios::binary | std::ios::ate);
    if (!t_file)
        return false;
    std::streamoff t_size = t_file.tellg();
    if (t_size < 0 || !t_file.seekg(0))
        return false;
    r_bytes.resize(size_t(t_size));
    return t_size == 0 || t_file.read(reinterpret_cast<char *>(r_bytes.data()), t_size).good();
}

// Written beside the target, then renamed over it, so that a failed build leaves no half-written file.
bool WriteWholeFile(const std::string &p_path, const uint8_t *p_bytes, size_t p_length, bool p_executable)
{
    namespace fs = std::filesystem;
    std::string t_temporary = p_path + ".part";
    {
        std::ofstream t_file(t_temporary, std::ios::binary | std::ios::trunc);
        if (!t_file || !t_file.write(reinterpret_cast<const char *>(p_bytes), std::streamsize(p_length)) ||
            !t_file.flush())
        {
            std::error_code t_ignored;
            fs::remove(t_temporary, t_ignored);
            return false;
        }
    }
    std::error_code t_error;
    if (p_executable)
        fs::permissions(t_temporary,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        t_error);
    if (!t_error)
        fs::rename(t_temporary, p_path, t_error);
    if (t_error)
    {
        std::error_code t_ignored;
        fs::remove(t_temporary, t_ignored);
        return false;
    }
    return true;
}

// A script-only stack file begins with the word "script" (after an optional UTF-8 byte-order mark and
// white space); anything else is taken for a binary stack file.
bool IsScriptOnlyStack(const std::vector<uint8_t> &p_bytes)
{
    size_t i = 0;
    if (p_bytes.size() >= 3 && p_bytes[0] == 0xEF && p_bytes[1] == 0xBB && p_bytes[2] == 0xBF)
        i = 3;
    while (i < p_bytes.size() && (p_bytes[i] == ' ' || p_bytes[i] == '\t' || p_bytes[i] == '\r' || p_bytes[i] == '\n'))
        i++;
    return p_bytes.size() - i >= 6 && strncasecmp(reinterpret_cast<const char *>(p_bytes.data() + i), "script", 6) == 0;
}

// Why the bytes are no stack file, or null when they are one as far as its first line shows: a script-only
// stack's first line is `script "name"`, a binary stack file starts with its version header (or the old
// shell-script header). An installer made of anything else could only fail when it starts.
const char *WhyNoStack(const std::vector<uint8_t> &p_bytes)
{
    if (IsScriptOnlyStack(p_bytes))
    {
        size_t i = 0;
        if (p_bytes.size() >= 3 && p_bytes[0] == 0xEF && p_bytes[1] == 0xBB && p_bytes[2] == 0xBF)
            i = 3;
        while (p_bytes[i] != 's' && p_bytes[i] != 'S')
            i++;
        i += 6;
        size_t t_gap = 0;
        while (i < p_bytes.size() && (p_bytes[i] == ' ' || p_bytes[i] == '\t'))
            i++, t_gap++;
        if (t_gap == 0 || i == p_bytes.size() || p_bytes[i] == '\n' || p_bytes[i] == '\r')
            return "its first line is \"script\" without the stack's name (script \"name\")";
        return nullptr;
    }
    char t_header[8] = {};
    uint32_t t_version;
    if (p_bytes.size() >= 8)
        memcpy(t_header, p_bytes.data(), 8);
    if (p_bytes.size() >= 8 && ZVStackFileParseVersion(t_header, t_version))
        return nullptr;
    if (p_bytes.size() >= 2 && p_bytes[0] == '#' && p_bytes[1] == '!')
        return nullptr;
    if (p_bytes.empty())
        return "it is empty";
    return "it neither begins with a line script \"name\" nor with a binary stack file header";
}

bool AddFileSection(ZVCapsuleWriter *p_writer, const std::string &p_path, uint32_t p_binary_kind,
                    uint32_t p_script_kind)
{
    std::vector<uint8_t> t_bytes;
    if (!ReadWholeFile(p_path, t_bytes))
    {
        fprintf(stderr, "quorvane-build-installer: cannot read %s\n", p_path.c_str());
        return false;
    }
    if (t_bytes.size() > UINT32_MAX)
    {
        fprintf(stderr, "quorvane-build-installer: %s is too large\n", p_path.c_str());
        return false;
    }
    if (const char *t_reason = WhyNoStack(t_bytes))
    {
        fprintf(stderr, "quorvane-build-installer: %s is not a stack: %s\n", p_path.c_str(), t_reason);
        return false;
    }
    uint32_t t_kind = IsScriptOnlyStack(t_bytes) ? p_script_kind : p_binary_kind;
    return ZVCapsuleWriterAddSection(p_writer, t_kind, t_bytes.data(), uint32_t(t_bytes.size()));
}

bool MakeCapsule(const Options &p_options, std::vector<uint8_t> &r_capsule)
{
    ZVCapsuleWriter *t_writer;
    if (!ZVCapsuleWriterCreate(p_options.level, t_writer))
        return false;
    bool t_ok = AddFileSection(t_writer, p_options.project, kZVCapsuleSectionProjectStack,
                               kZVCapsuleSectionProjectScriptStack);
    for (const std::string &t_auxiliary : p_options.auxiliaries)
        t_ok = t_ok && AddFileSection(t_writer, t_auxiliary, kZVCapsuleSectionAuxiliaryStack,
                                      kZVCapsuleSectionAuxiliaryScriptStack);
    if (t_ok && !p_options.startup.empty())
    {
        std::vector<uint8_t> t_script;
        t_ok = ReadWholeFile(p_options.startup, t_script);
        if (!t_ok)
            fprintf(stderr, "quorvane-build-installer: cannot read %s\n", p_options.startup.c_str());
        // The section's length counts the terminating zero.
        t_script.push_back(0);
        t_ok = t_ok && t_script.size() <= UINT32_MAX &&
               ZVCapsuleWriterAddSection(t_writer, kZVCapsuleSectionStartupScript, t_script.data(),
                                         uint32_t(t_script.size()));
    }
    t_ok = t_ok && ZVCapsuleWriterAddChecksum(t_writer) &&
           ZVCapsuleWriterAddSection(t_writer, kZVCapsuleSectionEnd, nullptr, 0);
    uint8_t *t_bytes = nullptr;
    uint32_t t_length = 0;
    t_ok = t_ok && ZVCapsuleWriterFinish(t_writer, t_bytes, t_length);
    ZVCapsuleWriterDestroy(t_writer);
    if (t_ok)
        r_capsule.assign(t_bytes, t_bytes + t_length);
    ZVMemoryDeallocate(t_bytes);
    return t_ok;
}

bool MakePayload(const Options &p_options, std::vector<uint8_t> &r_archive)
{
    std::string t_error;
    if (std::filesystem::is_directory(p_options.payload))
    {
        ZVZipWriter t_writer(p_options.level);
        if (!ZVZipWriterAddFolder(t_writer, p_options.payload,
                                  p_options.store ? ZVZipMethodChoice::kStored : ZVZipMethodChoice::kSmallest,
                                  t_error) ||
            !t_writer.Finish(r_archive, t_error))
        {
            fprintf(stderr, "quorvane-build-installer: %s\n", t_error.c_str());
            return false;
        }
        return true;
    }
    if (!ReadWholeFile(p_options.payload, r_archive))
    {
        fprintf(stderr, "quorvane-build-installer: cannot read %s\n", p_options.payload.c_str());
        return false;
    }
    // A given archive goes in as it is, so it is read now as the installer will read it.
    ZVPayloadArchive *t_archive = nullptr;
    if (r_archive.size() > UINT32_MAX || !ZVPayloadZipOpen(r_archive.data(), uint32_t(r_archive.size()), t_archive))
    {
        if (r_archive.size() <= UINT32_MAX && ZVPayloadZipGetLastError() == kZVPayloadZipErrorZip64)
            fprintf(stderr,
                    "quorvane-build-installer: %s is a ZIP64 archive; a payload must be a classic ZIP archive "
                    "(at most 65535 entries, sizes and offsets below 4 GiB)\n",
                    p_options.payload.c_str());
        else
            fprintf(stderr, "quorvane-build-installer: %s is not a ZIP archive the installer can read (reader error %u)\n",
                    p_options.payload.c_str(), unsigned(ZVPayloadZipGetLastError()));
        return false;
    }
    ZVPayloadZipClose(t_archive);
    return true;
}

// The section contents: the size word (counting itself) and the bytes.
std::vector<uint8_t> WithSizeWord(const std::vector<uint8_t> &p_bytes)
{
    uint32_t t_size = uint32_t(p_bytes.size() + 4);
    std::vector<uint8_t> t_section(t_size);
    for (int i = 0; i < 4; i++)
        t_section[size_t(i)] = uint8_t(t_size >> (8 * i));
    if (!p_bytes.empty())
        memcpy(t_section.data() + 4, p_bytes.data(), p_bytes.size());
    return t_section;
}

int Build(const Options &p_options)
{
    std::vector<uint8_t> t_engine;
    if (!ReadWholeFile(p_options.engine, t_engine))
    {
        fprintf(stderr, "quorvane-build-installer: cannot read the engine %s\n", p_options.engine.c_str());
        return 1;
    }
    std::vector<uint8_t> t_capsule;
    if (!MakeCapsule(p_options, t_capsule))
    {
        fprintf(stderr, "quorvane-build-installer: could not make the capsule\n");
        return 1;
    }
    // Both sizes must stay positive as signed words: a negative size word means "beside the program".
    if (t_capsule.size() > 0x7FFFFFFBu)
    {
        fprintf(stderr, "quorvane-build-installer: the capsule is too large\n");
        return 1;
    }

    std::vector<uint8_t> t_project;
    if (p_options.beside)
    {
        std::string t_dat = p_options.output + ".dat";
        if (!WriteWholeFile(t_dat, t_capsule.data(), t_capsule.size(), false))
        {
            fprintf(stderr, "quorvane-build-installer: cannot write %s\n", t_dat.c_str());
            return 1;
        }
        t_project = {0xFF, 0xFF, 0xFF, 0xFF};
    }
    else
        t_project = WithSizeWord(t_capsule);

    std::vector<uint8_t> t_payload;
    // The capsule is mapped with the program, so that a start reads it without opening its own file.
    ZVElfNewSection t_sections[2] = {{".project", t_project.data(), t_project.size(), true}, {nullptr, nullptr, 0}};
    size_t t_count = 1;
    if (!p_options.payload.empty())
    {
        std::vector<uint8_t> t_archive;
        if (!MakePayload(p_options, t_archive))
            return 1;
        if (t_archive.size() > 0x7FFFFFFBu)
        {
            fprintf(stderr, "quorvane-build-installer: the payload is too large\n");
            return 1;
        }
        t_payload = WithSizeWord(t_archive);
        t_sections[t_count++] = {".payload", t_payload.data(), t_payload.size()};
    }

    uint8_t *t_output = nullptr;
    size_t t_output_size = 0;
    if (!ZVElfAddSections(t_engine.data(), t_engine.size(), t_sections, t_count, t_output, t_output_size))
    {
        fprintf(stderr, "quorvane-build-installer: %s is not an engine this builder can extend\n",
                p_options.engine.c_str());
        return 1;
    }
    bool t_written = WriteWholeFile(p_options.output, t_output, t_output_size, true);
    ZVMemoryDeallocate(t_output);
    if (!t_written)
    {
        fprintf(stderr, "quorvane-build-installer: cannot write %s\n", p_options.output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options t_options;
    for (int i = 1; i < argc; i++)
    {
        std::string t_argument = argv[i];
        bool t_has_value = i + 1 < argc;
        auto t_value = [&]() { return std::string(argv[++i]); };
        if (t_argument == "--store")
            t_options.store = true;
        else if (t_argument == "--beside")
            t_options.beside = true;
        else if (!t_has_value)
            return Usage(std::string("missing value for ").append(t_argument).c_str());
        else if (t_argument == "--engine")
            t_options.engine = t_value();
        else if (t_argument == "--project")
            t_options.project = t_value();
        else if (t_argument == "--auxiliary")
            t_options.auxiliaries.push_back(t_value());
        else if (t_argument == "--startup")
            t_options.startup = t_value();
        else if (t_argument == "--payload")
            t_options.payload = t_value();
        else if (t_argument == "--output" || t_argument == "-o")
            t_options.output = t_value();
        else if (t_argument == "--level")
        {
            std::string t_text = t_value();
            char *t_end = nullptr;
            long t_level = strtol(t_text.c_str(), &t_end, 10);
            if (t_end == t_text.c_str() || *t_end != '\0' || t_level < 0 || t_level > 9)
                return Usage("the level is a number from 0 to 9");
            t_options.level = int(t_level);
        }
        else
            return Usage(std::string("unknown option ").append(t_argument).c_str());
    }
    if (t_options.engine.empty() || t_options.project.empty() || t_options.output.empty())
        return Usage("--engine, --project and --output are required");

    if (!ZVFoundationInitialize())
        return 1;
    int t_status = Build(t_options);
    ZVFoundationFinalize();
    return t_status;
}
