#!/usr/bin/env python3
"""Fails when a source includes a header of a layer above its own.

The layers, bottom first: each may include its own headers and those of the layers it names. Tests,
benchmarks, fuzz targets and the programs may include anything.
"""
import os
import re
import sys

# layer: (folders, layers it may include besides itself)
LAYERS = {
    "foundation": (["foundation"], []),
    "platform": (["platform"], ["foundation"]),
    "graphics": (["graphics"], ["foundation"]),
    "modules": (["modules"], ["foundation", "graphics"]),
    "core": (["engine/objects", "engine/script", "engine/runtime", "engine/drawing"], ["foundation", "platform", "graphics", "modules"]),
    "classes": (["engine/stacks", "engine/controls", "engine/text", "engine/media"],
                ["foundation", "platform", "graphics", "modules", "core"]),
    "exec": (["engine/commands", "engine/exec"], ["foundation", "platform", "graphics", "modules", "core", "classes"]),
    "program": (["engine/program"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec"]),
    "installer": (["installer"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
    "desktop": (["desktop"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
    "media_host": (["media_host"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
    "printing": (["printing"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
    "extensions": (["extensions"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
    "browser": (["browser"], ["foundation", "platform", "graphics", "modules", "core", "classes", "exec", "program"]),
}
# Programs sit on top of everything.
PROGRAMS = ["engine/program/main.cpp", "installer/builder/"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Upward includes that are known and waiting for their move; any other fails.
KNOWN = set()


def layer_of(path):
    best = None
    for name, (folders, _) in LAYERS.items():
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best[1]):
                    best = (name, folder)
    return best[0] if best else None


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = []
    for name, (folders, below) in LAYERS.items():
        allowed = set(below) | {name}
        for folder in folders:
            for root, _, files in os.walk(os.path.join(top, folder)):
                for f in sorted(files):
                    if not f.endswith((".h", ".cpp", ".inc")):
                        continue
                    path = os.path.relpath(os.path.join(root, f), top)
                    if layer_of(path) != name or any(path.startswith(p) for p in PROGRAMS):
                        continue
                    with open(os.path.join(top, path), errors="replace") as fh:
                        for number, line in enumerate(fh, 1):
                            m = INCLUDE.match(line)
                            if not m:
                                continue
                            target = layer_of(m.group(1))
                            if target is not None and target not in allowed and (path, m.group(1)) not in KNOWN:
                                faults.append(f"{path}:{number}: the {name} layer includes {m.group(1)} "
                                              f"of the {target} layer above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} upward includes")
        return 1
    print("layers: no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
