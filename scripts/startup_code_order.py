#!/usr/bin/env python3
"""Writes the linker script that puts the functions a short run executes next to each other.

A script that only prints touched about 240 KB of the engine's code spread over 275 pages of its 7 MB, and
the kernel maps each touched page with its neighbours: 55 faults and some 900 pages mapped, then unmapped
at exit, against a few dozen once the functions sit together. The functions are taken from callgrind runs of
installers (built from the release engine) of short workloads; the script lists each function's section
(the release build compiles with -ffunction-sections), those of the first run first. A function renamed or
added since only falls back to its place among the rest: regenerate after large changes.

  startup_code_order.py OUTPUT.ld CALLGRIND_OUT... [--archive LIBRARY.a ...]
    (valgrind --tool=callgrind --demangle=no --callgrind-out-file=CALLGRIND_OUT INSTALLER -ui 1)
  The runs' functions go in the order given: an installer of an empty project that quits at start-up first
  (the start-up bench's), then the startup workload's, then the other workloads' at 1x.
  A static library compiled without a section per function (ICU's, zlib's) gives the whole code of each of
  its members that holds an executed function.

  With --data-archive (the project's libraries and the static ones), the writable data and zeroed data of
  each member with a function the first run executes go first too: a start wrote into 15 of the 17 pages
  of .data and .bss, each a page fault, though what it used of them would fill 6. So do those members'
  read-only data (constant tables and texts): a start read 15 stretches of the 1.2 MB of .rodata, each a
  page fault however few bytes it read there.
    [--data-archive LIBRARY.a ...]

  With --data-trace, the variables of the project's files (each compiled into a section of its own) that the
  first run touches go first of all, in the order it touched them, and of the rest of those files only their
  texts, constants and jump tables: a file's data mixed the few variables a start uses with buffers and
  tables it never touches, and a start wrote into 14 pages of them. The members of the other libraries go as
  above. (Under valgrind the values' large reserved span cannot be had, so the variables of that span are
  not seen and stay where they are.) A function the compiler found identical to another is found under any
  of its names (it is an alias in the other's section).
    [--data-trace LACKEY_LOG INSTALLER]
    (valgrind --tool=lackey --trace-mem=yes --log-file=LACKEY_LOG INSTALLER -ui 1, the first run's installer)
"""
import bisect
import os
import re
import subprocess
import sys


def executed_functions(path):
    """The mangled names of the program's own functions (not a shared library's) with a cost in one callgrind
    output, in file order."""
    objects, names, order = {}, {}, []
    current_object = None
    for line in open(path, encoding="utf-8", errors="replace"):
        match = re.match(r"(c?)(ob|fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not match:
            continue
        called, kind, ident, text = match.groups()
        table = objects if kind == "ob" else names
        if text is not None:
            table[ident] = text
        if kind == "ob" and not called:
            current_object = objects.get(ident)
        elif kind == "fn" and not called and current_object is not None:
            if ".so" not in os.path.basename(current_object):
                order.append(names[ident])
    return order


def archive_symbols(archive):
    """(member, fields) for each line of the archive's symbol tables."""
    out = subprocess.run(["objdump", "-t", archive], capture_output=True, text=True).stdout
    member = None
    for line in out.splitlines():
        match = re.match(r"^(\S+):\s+file format", line)
        if match:
            member = match.group(1)
        elif member:
            yield member, line.split()


def plain_text_members(archive):
    """{function: member} for the archive's functions that sit in a member's plain .text."""
    members = {}
    for member, fields in archive_symbols(archive):
        # "0000000000000000 g     F .text	0000000000000010 [.hidden] name"
        if ".text" in fields and "F" in fields[1:fields.index(".text")]:
            members.setdefault(fields[-1], member)
    return members


def function_members(archive):
    """{function: [member, ...]} for every function of the archive, in whatever section it sits."""
    members = {}
    for member, fields in archive_symbols(archive):
        sections = [field for field in fields if field.startswith(".text")]
        if sections and "F" in fields[1:fields.index(sections[0])]:
            found = members.setdefault(fields[-1], [])
            if member not in found:
                found.append(member)
    return members


def traced_sections(trace, data_archives):
    """{kind: [section, ...]} of the variables a lackey trace of the program touches, in first-touch order: the
    sections (".bss.NAME", ".data.NAME", ".rodata.NAME"...) the archives hold each touched variable in, for
    the variables that sit in one of their own. The loader relocates .data.rel.ro whole, so none of it."""
    log, program = trace
    held = {}
    for archive in data_archives:
        for _member, fields in archive_symbols(archive):
            # "0000000000000000 l     O .bss.NAME	0000000000000400 NAME"
            if len(fields) >= 5 and "O" in fields[1:-3] and fields[-3].endswith("." + fields[-1]):
                # Files' own variables of one name (in anonymous namespaces) each have a section of that name.
                if fields[-3] not in held.setdefault(fields[-1], []):
                    held[fields[-1]].append(fields[-3])
    symbols = []
    for line in subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "bBdDrRuV" and fields[3] in held:
            symbols.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    symbols.sort()
    starts = [symbol[0] for symbol in symbols]
    entry = int(re.search(r"Entry point address:\s+0x([0-9a-f]+)",
                          subprocess.run(["readelf", "-h", program], capture_output=True, text=True).stdout).group(1), 16)
    # Valgrind loads a position-independent program at a base of its own, below the loader (at 0x4000000):
    # the first instruction run there that stands where the entry point would is the entry point.
    base, order, seen = None, [], set()
    for line in open(log, encoding="utf-8", errors="replace"):
        match = re.match(r"^(I| [LSM])\s+([0-9a-f]+),", line)
        if not match:
            continue
        address = int(match.group(2), 16)
        if base is None:
            if match.group(1) == "I" and (address - entry) % 4096 == 0 and entry < address < 0x4000000:
                base = address - entry
            continue
        if match.group(1) == "I":
            continue
        at = bisect.bisect_right(starts, address - base) - 1
        if at >= 0 and address - base < symbols[at][0] + max(symbols[at][1], 1) and symbols[at][2] not in seen:
            seen.add(symbols[at][2])
            order.append(symbols[at][2])
    if base is None:
        sys.exit(f"{log}: the program's entry point is not in the trace")
    found = {}
    for name in order:
        for section in held[name]:
            kind = "bss" if section.startswith(".bss.") else "rodata" if section.startswith(".rodata.") else \
                "data" if section.startswith(".data.") and not section.startswith(".data.rel.ro") else None
            if kind is not None and section not in found.setdefault(kind, []):
                found[kind].append(section)
    return found


def plain_read_only_sections(data_archives, members):
    """{member: [section, ...]}: the read-only sections of each member that are no variable of their own: its
    texts and constants, and the jump tables of its functions (in sections named after them)."""
    wanted = set(members)
    sections, functions = {}, {}
    for archive in data_archives:
        for member, fields in archive_symbols(archive):
            member = f"*{os.path.basename(archive)}:{member}"
            if member in wanted and len(fields) >= 5 and "F" in fields[1:-3]:
                functions.setdefault(member, set()).add(fields[-1])
        # The sections from the headers: texts to be merged have no symbol of their own.
        member = None
        for line in subprocess.run(["objdump", "-h", archive], capture_output=True, text=True).stdout.splitlines():
            match = re.match(r"^(\S+):\s+file format", line)
            if match:
                member = f"*{os.path.basename(archive)}:{match.group(1)}"
                continue
            fields = line.split()
            if member in wanted and len(fields) >= 7 and fields[0].isdigit() and fields[1].startswith(".rodata"):
                sections.setdefault(member, []).append(fields[1])
    chosen = {}
    for member, found in sections.items():
        for section in found:
            rest = section[len(".rodata."):]
            if section == ".rodata" or ".str" in section or ".cst" in section or \
                    rest.split(".")[0] in functions.get(member, ()):
                chosen.setdefault(member, []).append(section)
    return chosen


def section_names(name):
    """The sections a function's code can sit in: a complete constructor or destructor (C1, D1) is an alias
    of the base one (C2, D2), whose section holds the code."""
    names = [name]
    for complete, base in (("C1E", "C2E"), ("D1E", "D2E"), ("C1I", "C2I"), ("D1I", "D2I")):
        if complete in name:
            names.append(name.replace(complete, base, 1))
    return names


def main():
    arguments = sys.argv[1:]
    archives, data_archives = [], []
    for option, chosen in (("--archive", archives), ("--data-archive", data_archives)):
        while option in arguments:
            at = arguments.index(option)
            chosen.append(arguments[at + 1])
            del arguments[at:at + 2]
    data_trace = None
    if "--data-trace" in arguments:
        at = arguments.index("--data-trace")
        data_trace = tuple(arguments[at + 1:at + 3])
        del arguments[at:at + 3]
    if len(arguments) < 2:
        sys.exit(__doc__)
    output, runs = arguments[0], arguments[1:]
    members = {}
    for archive in archives:
        for function, member in plain_text_members(archive).items():
            members.setdefault(function, f"*{os.path.basename(archive)}:{member}")
    # A function the compiler found identical to another is an alias in that one's section, and a run names
    # it by whichever alias comes first: the sections the archives hold each name in are listed too.
    held_in = {}
    for archive in data_archives:
        for _member, fields in archive_symbols(archive):
            sections = [field for field in fields if field.startswith(".text.")]
            if sections and "F" in fields[1:fields.index(sections[0])]:
                held_in.setdefault(fields[-1], set()).add(sections[0])
    seen, rules = set(), []
    for run in runs:
        for name in executed_functions(run):
            # Only names a section can carry; "0x..." are addresses without a symbol.
            if not re.match(r"^[A-Za-z_][A-Za-z0-9_.$]*$", name):
                continue
            if name in members:
                candidates = [f"{members[name]}(.text)"]
            else:
                candidates = [f"*(.text.{section})" for section in section_names(name)]
                candidates += [f"*({section})" for section in sorted(held_in.get(name, ()))
                               if f"*({section})" not in candidates]
            for rule in candidates:
                if rule not in seen:
                    seen.add(rule)
                    rules.append(rule)
    # The members whose functions the first run executes, in the order it first reached them.
    owners = {}
    for archive in data_archives:
        for function, found in function_members(archive).items():
            owners.setdefault(function, []).extend(f"*{os.path.basename(archive)}:{member}" for member in found)
    data_members = []
    for name in executed_functions(runs[0]) if data_archives else []:
        for section in section_names(name):
            for member in owners.get(section, []):
                if member not in data_members:
                    data_members.append(member)
    # The variables of the project's own files, each in a section of its own, go by the start's trace: only
    # those it touches, in the order it first did.
    traced = traced_sections(data_trace, data_archives) if data_trace else {}
    read_only = plain_read_only_sections(data_archives, data_members) if traced else {}
    with open(output, "w") as out:
        out.write("/* Generated by scripts/startup_code_order.py: the functions short runs execute, together at\n"
                  "   the start of the code, and the data of their files a start uses (see the script). */\n")
        out.write("SECTIONS\n{\n  .text.first_run :\n  {\n")
        for rule in rules:
            out.write(f"    {rule}\n")
        out.write("  }\n}\nINSERT BEFORE .text;\n")
        # The sections by their very names: this script's rules are matched before the default script's, so
        # ".data.*" would take the tables the loader relocates out of the part it then makes read-only.
        # Read-only data by every name a compiler gives it (.rodata, .rodata.str1.1, .rodata.cst8, ...): none of
        # it is relocated, so nothing of it may go into the part the loader makes read-only after relocating.
        # Traced, the variables come by name: of their read-only data the files give only what is no variable.
        kinds = (("data", ".data .data.rel .data.rel.local"), ("bss", ".bss"), ("rodata", ".rodata .rodata.*"))
        for kind, sections in kinds if data_members else ():
            out.write(f"SECTIONS\n{{\n  .{kind}.first_run :\n  {{\n")
            for section in traced.get(kind, []):
                out.write(f"    *({section})\n")
            for member in data_members:
                if kind == "rodata" and traced:
                    if member in read_only:
                        out.write(f"    {member}({' '.join(read_only[member])})\n")
                else:
                    out.write(f"    {member}({sections})\n")
            out.write(f"  }}\n}}\nINSERT BEFORE .{kind};\n")
    print(f"{len(rules)} rules, {len(data_members)} files' data, "
          f"{sum(len(found) for found in traced.values())} variables traced")


if __name__ == "__main__":
    main()
