#!/usr/bin/env python3
"""Fails when an object file of the project's own libraries defines a weak symbol of its own making.

The compiler makes inline functions, templates and inline variables weak too, but always each in a section
of its own (".text._Z...", a COMDAT group); a symbol declared weak by hand sits in a plain ".text" or
".data", or, in a build with a section per function, in a section of its own outside any group. Those are
the ones the linker would choose between, which no code of ours may leave to it.

  check_no_weak.py BUILD_DIR [FOLDER ...]   folders of the build tree to scan (default: every one)
"""
import os
import re
import subprocess
import sys

PLAIN_SECTIONS = {".text", ".data", ".rodata", ".bss", ".data.rel.ro", ".data.rel", ".data.rel.ro.local",
                  ".rodata.str1.1", ".rodata.str1.8", ".tbss", ".tdata"}


PLAIN_PREFIXES = tuple(section + "." for section in (".text", ".data", ".rodata", ".bss", ".tbss", ".tdata"))


def group_sections(path):
    """The names of the object's sections that belong to a COMDAT group (flag G)."""
    out = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        match = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+\S+\s+([A-Za-z]*)", line)
        if match and "G" in match.group(2):
            names.add(match.group(1))
    return names


def hand_made(section, groups):
    return section in PLAIN_SECTIONS or (section.startswith(PLAIN_PREFIXES) and section not in groups)


def weak_symbols(path):
    groups = None
    out = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        # "0000000000000000  w    F .text	0000000000000010 ZVFoo()"
        parts = line.split(None, 5)
        if len(parts) < 6 or " w " not in line[:25]:
            continue
        fields = line[17:].split()
        section = next((f for f in fields if f.startswith(".")), None)
        if section is None:
            continue
        if groups is None and section not in PLAIN_SECTIONS:
            groups = group_sections(path)
        if hand_made(section, groups or set()):
            yield section, line.split("\t", 1)[-1].split(None, 1)[-1]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    folders = sys.argv[2:] or [""]
    faults = []
    for folder in folders:
        for root, _, files in os.walk(os.path.join(build, folder)):
            if "/tests" in root or "/bench" in root or "/_deps" in root:
                continue
            for f in files:
                if f.endswith(".o"):
                    path = os.path.join(root, f)
                    for section, name in weak_symbols(path):
                        faults.append(f"{os.path.relpath(path, build)}: weak {name} in {section}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} weak symbols declared by hand")
        return 1
    print("no weak symbols declared by hand")
    return 0


if __name__ == "__main__":
    sys.exit(main())
