#!/usr/bin/env python3
"""Fails when an object file of the project's own libraries defines a weak symbol of its own making.

The compiler makes inline functions, templates and inline variables weak too, but always each in a section
of its own (".text._Z...", a COMDAT group); a symbol declared weak by hand sits in a plain ".text" or
".data". Those are the ones the linker would choose between, which no code of ours may leave to it.

  check_no_weak.py BUILD_DIR [FOLDER ...]   folders of the build tree to scan (default: every one)
"""
import os
import subprocess
import sys

PLAIN_SECTIONS = {".text", ".data", ".rodata", ".bss", ".data.rel.ro", ".data.rel", ".data.rel.ro.local",
                  ".rodata.str1.1", ".rodata.str1.8", ".tbss", ".tdata"}


def weak_symbols(path):
    out = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        # "0000000000000000  w    F .text	0000000000000010 ZVFoo()"
        parts = line.split(None, 5)
        if len(parts) < 6 or " w " not in line[:25]:
            continue
        fields = line[17:].split()
        section = next((f for f in fields if f.startswith(".")), None)
        if section in PLAIN_SECTIONS:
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
