/*
 * Answers two questions about a library file without loading it into the calling process. One
 * function reads the ELF bytes into memory and walks the dynamic symbols to see which known entry
 * point is exported, checking each table's bounds before copying entries out. The other forks a
 * child, runs the caller's function there and polls until it ends or its time is up. The two share
 * no state, and failures come back as false with a reason text.
 */
#include "extensions/external_library_check.h"

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace
{

bool ReadWhole(const std::string &p_path, std::vector<unsigned char> &r_bytes, std::string &r_reason)
{
    int t_fd = open(p_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (t_fd < 0)
    {
        r_reason = std::string("cannot open the library: ") + strerror(errno);
        return false;
    }
    struct stat t_stat;
    // Externals are small; a file past 256 MB is not read into memory to look for two names.
    if (fstat(t_fd, &t_stat) != 0 || !S_ISREG(t_stat.st_mode) || t_stat.st_size > (off_t(256) << 20))
    {
        close(t_fd);
        r_reason = "the library is not a regular file of a sensible size";
        return false;
    }
    r_bytes.resize(size_t(t_stat.st_size));
    size_t t_done = 0;
    while (t_done < r_bytes.size())
    {
        // A read may deliver less than asked, so the loop resumes at t_done. An interrupted read
        // is repeated, while end of file before the expected size counts as a failure.
        ssize_t t_read = read(t_fd, r_bytes.data() + t_done, r_bytes.size() - t_done);
        if (t_read <= 0)
        {
            if (t_read < 0 && errno == EINTR)
                continue;
            close(t_fd);
            r_reason = "cannot read the library";
            return false;
        }
        t_done += size_t(t_read);
    }
    close(t_fd);
    return true;
}

// Whether [offset, offset + size) lies within the file.
bool Within(const std::vector<unsigned char> &p_bytes, uint64_t p_offset, uint64_t p_size)
{
    // Subtracting instead of adding keeps huge offsets from wrapping round. With 100 bytes, offset
    // 90 and size 20, the second test is 20 <= 10 and fails.
    return p_offset <= p_bytes.size() && p_size <= p_bytes.size() - p_offset;
}

} // namespace

bool ZVExternalLibraryReadEntryKind(const std::string &p_path, ZVExternalEntryKind &r_kind, std::string &r_reason)
{
    std::vector<unsigned char> t_bytes;
    if (!ReadWhole(p_path, t_bytes, r_reason))
        return false;
    Elf64_Ehdr t_header;
    if (!Within(t_bytes, 0, sizeof(t_header)) || memcmp(t_bytes.data(), ELFMAG, SELFMAG) != 0)
    {
        r_reason = "the file is not a shared library";
        return false;
    }
    memcpy(&t_header, t_bytes.data(), sizeof(t_header));
    if (t_header.e_ident[EI_CLASS] != ELFCLASS64 || t_header.e_ident[EI_DATA] != ELFDATA2LSB ||
        t_header.e_machine != EM_X86_64 || t_header.e_type != ET_DYN)
    {
        r_reason = "the file is not a shared library of this machine";
        return false;
    }
    // t_section steps by sizeof(Elf64_Shdr), so a different entry size is refused. The product is
    // taken in 64 bits, and the whole table is checked once here.
    if (t_header.e_shentsize != sizeof(Elf64_Shdr) || t_header.e_shnum == 0 ||
        !Within(t_bytes, t_header.e_shoff, uint64_t(t_header.e_shnum) * sizeof(Elf64_Shdr)))
    {
        r_reason = "the library's section table is damaged";
        return false;
    }
    // Does no bounds check of its own: the index must be below e_shnum. Copying the entry out
    // avoids reading a struct at an unaligned address.
    auto t_section = [&](uint32_t p_index) {
        Elf64_Shdr t_entry;
        memcpy(&t_entry, t_bytes.data() + t_header.e_shoff + uint64_t(p_index) * sizeof(Elf64_Shdr), sizeof(t_entry));
        return t_entry;
    };
    bool t_described = false, t_classic = false;
    for (uint32_t i = 0; i < t_header.e_shnum; i++)
    {
        Elf64_Shdr t_symbols = t_section(i);
        if (t_symbols.sh_type != SHT_DYNSYM)
            continue;
        if (t_symbols.sh_link >= t_header.e_shnum || t_symbols.sh_entsize != sizeof(Elf64_Sym) ||
            !Within(t_bytes, t_symbols.sh_offset, t_symbols.sh_size))
        {
            r_reason = "the library's symbol table is damaged";
            return false;
        }
        Elf64_Shdr t_names = t_section(t_symbols.sh_link);
        if (!Within(t_bytes, t_names.sh_offset, t_names.sh_size))
        {
            r_reason = "the library's symbol names are damaged";
            return false;
        }
        const char *t_text = reinterpret_cast<const char *>(t_bytes.data() + t_names.sh_offset);
        for (uint64_t n = 0; n < t_symbols.sh_size / sizeof(Elf64_Sym); n++)
        {
            Elf64_Sym t_symbol;
            memcpy(&t_symbol, t_bytes.data() + t_symbols.sh_offset + n * sizeof(Elf64_Sym), sizeof(t_symbol));
            unsigned t_bind = ELF64_ST_BIND(t_symbol.st_info);
            // An undefined symbol is one the library imports, so merely calling getXtable does not
            // count as exporting it. Local symbols and non-functions are passed over too.
            if (t_symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(t_symbol.st_info) != STT_FUNC ||
                (t_bind != STB_GLOBAL && t_bind != STB_WEAK) || t_symbol.st_name >= t_names.sh_size)
                continue;
            const char *t_name = t_text + t_symbol.st_name;
            size_t t_room = size_t(t_names.sh_size - t_symbol.st_name);
            // Without a terminator before the end of the name table, strcmp could run past the
            // buffer, so such a symbol is skipped.
            if (strnlen(t_name, t_room) == t_room)
                continue;
            t_described = t_described || strcmp(t_name, "ZVExternalDescribe") == 0;
            t_classic = t_classic || strcmp(t_name, "getXtable") == 0;
        }
    }
    // Finding neither name is still a successful read: the caller has to look at r_kind as well as
    // the return value.
    r_kind = t_described ? kZVExternalEntryDescribed : t_classic ? kZVExternalEntryClassic : kZVExternalEntryNone;
    return true;
}

bool ZVExternalLibraryTrial(bool (*p_trial)(void *p_context), void *p_context, double p_seconds,
                            std::string &r_reason)
{
    // The child works on a copy of the parent's memory, so what p_trial changes in ordinary memory
    // is not seen by the parent; the exit status carries the answer back.
    pid_t t_child = fork();
    if (t_child < 0)
    {
        r_reason = std::string("cannot start the trial load: ") + strerror(errno);
        return false;
    }
    if (t_child == 0)
    {
        // The child only loads and greets the library; whatever it leaves behind goes with it. A crash
        // there ends it by its signal, whatever handlers the parent installed.
        for (int t_signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            signal(t_signal, SIG_DFL);
        // _exit leaves out the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed a second time.
        _exit(p_trial(p_context) ? 0 : 3);
    }
    struct timespec t_start;
    clock_gettime(CLOCK_MONOTONIC, &t_start);
    int t_status = 0;
    for (;;)
    {
        pid_t t_done = waitpid(t_child, &t_status, WNOHANG);
        if (t_done == t_child)
            break;
        if (t_done < 0 && errno != EINTR)
        {
            r_reason = "the trial load was lost";
            return false;
        }
        struct timespec t_now;
        clock_gettime(CLOCK_MONOTONIC, &t_now);
        // The nanosecond part may be negative and still sums correctly: from 1.9 s to 3.1 s gives
        // 2 - 0.8 = 1.2 s.
        if (double(t_now.tv_sec - t_start.tv_sec) + double(t_now.tv_nsec - t_start.tv_nsec) / 1e9 > p_seconds)
        {
            kill(t_child, SIGKILL);
            waitpid(t_child, &t_status, 0);
            r_reason = "the library did not finish loading in time";
            return false;
        }
        usleep(2000);
    }
    if (WIFSIGNALED(t_status))
    {
        r_reason = std::string("the library crashed while loading (") + strsignal(WTERMSIG(t_status)) + ")";
        return false;
    }
    if (!WIFEXITED(t_status) || WEXITSTATUS(t_status) != 0)
    {
        r_reason = "the library refused to load";
        return false;
    }
    return true;
}
