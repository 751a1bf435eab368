#!/usr/bin/env python3
"""Generates the built-in shim table and the embedded built-in modules.

    generate.py TABLE BUILTIN_DIR ASSEMBLER OUT_DIR

Writes OUT_DIR/shim_table.cpp (the shims and their table), OUT_DIR/builtin_modules.cpp (each module's
compiled bytes, one registrar per module and the function that runs them) and OUT_DIR/src/<module>.src
(the source each module was assembled from), and OUT_DIR/host_shims.cpp: the shims of the rows whose
function is marked "@", which live in the engine above this layer. Their entries in the table reach them
through a slot the engine fills at start-up (ZVScriptInstallHostShims); until then a call through one
fails with an error naming the function.
"""
import importlib.util
import os
import re
import sys

C_TYPES = {
    "integer": ("int32_t", True), "uint32": ("uint32_t", True), "real": ("double", True),
    "cbool": ("bool", True), "pointer": ("void *", True),
    "number": ("ZVNumberRef", False), "string": ("ZVStringRef", False), "boolean": ("ZVBooleanRef", False),
    "list": ("ZVProperListRef", False), "array": ("ZVArrayRef", False), "data": ("ZVDataRef", False),
    "name": ("ZVNameRef", False), "any": ("ZVValueRef", False), "stream": ("ZVStreamRef", False),
    "javaobject": ("ZVCustomValueRef", False),
    "canvasfloat": ("float", True),
}
# Types that a module's own "type NAME" rows make (custom values such as the canvas's) travel as values.
CUSTOM_TYPES = set()


def c_type(text):
    words = text.split()
    if words and words[0].lower() == "optional":
        words = words[1:]
    key = words[0].lower()
    if key in CUSTOM_TYPES and key not in C_TYPES:
        return ("ZVValueRef", False)
    if key not in C_TYPES:
        raise SystemExit("shims.tbl: no C form for type %s" % text)
    return C_TYPES[key]


def parse_signature(sig):
    m = re.fullmatch(r"\((.*)\)\s+returns\s+(.+)", sig.strip())
    if not m:
        raise SystemExit("shims.tbl: bad signature %s" % sig)
    params = []
    if m.group(1).strip():
        for p in m.group(1).split(","):
            mode, name, _as, *typ = p.split()
            params.append((mode, name, " ".join(typ)))
    return params, m.group(2).strip()


def shim_body(index, function, params, returns):
    args = []
    for k, (mode, _name, typ) in enumerate(params):
        ctype, _foreign = c_type(typ)
        if mode == "in":
            args.append("*static_cast<%s *>(a[%d])" % (ctype, k))
        else:
            args.append("*static_cast<%s *>(*static_cast<void **>(a[%d]))" % (ctype, k))
    call = "%s(%s)" % (function, ", ".join(args))
    if returns.lower() == "nothing":
        body = "    %s;" % call
    else:
        ctype, _ = c_type(returns)
        body = "    *static_cast<%s *>(r) = %s;" % (ctype, call)
    unused = "    (void)r;\n" if returns.lower() == "nothing" else ""
    unused += "    (void)a;\n" if not params else ""
    return "void Shim%d(void *r, void **a)\n{\n%s%s\n}\n" % (index, unused, body)


def main(argv):
    table, folder, assembler_path, out = argv[1:5]
    spec = importlib.util.spec_from_file_location("quorvane_asm", assembler_path)
    asm = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(asm)

    rows = []
    for raw in open(table, encoding="utf-8"):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split("|")]
        if len(parts) != 4:
            raise SystemExit("shims.tbl: four columns expected: %s" % line)
        rows.append(parts)

    # An "init" row names a module's initialiser and finaliser; it takes no entry of the table.
    lifecycle = {}
    for module, handler, _signature, function in rows:
        if handler == "init":
            lifecycle[module] = function.split()
    rows = [row for row in rows if row[1] != "init"]
    for _module, handler, _signature, _function in rows:
        if handler.startswith("type "):
            CUSTOM_TYPES.add(handler[5:].strip().lower())

    modules = {}
    order = []
    shims = []
    host_shims = []
    for index, (module, handler, signature, function) in enumerate(rows):
        hosted = function.startswith("@")
        if hosted:
            function = function[1:]
        if module not in modules:
            modules[module] = []
            order.append(module)
        if handler.startswith("type "):
            name = handler[5:].strip()
            modules[module].append('public type %s is foreign "%d"' % (name, index))
            body = ("void Shim%d(void *r, void **)\n{\n    *static_cast<ZVTypeInfoRef *>(r) = "
                    "ZVValueRetain(%s);\n}\n" % (index, function))
            if hosted:
                slot = len(host_shims)
                host_shims.append((index, slot, body.replace("void Shim%d(" % index, "void HostShim%d(" % index, 1)))
                shims.append("void Shim%d(void *r, void **a)\n{\n    ZVScriptCallHostShim(%d, \"%s\", r, a);\n}\n"
                             % (index, slot, function))
            else:
                shims.append(body)
        else:
            params, returns = parse_signature(signature)
            modules[module].append('public foreign handler %s%s binds to "%d"' % (handler, signature, index))
            if hosted:
                slot = len(host_shims)
                host_shims.append(shim_body(index, function, params, returns).replace(
                    "void Shim%d(" % index, "void HostShim%d(" % index, 1))
                shims.append("void Shim%d(void *r, void **a)\n{\n    ZVScriptCallHostShim(%d, \"%s\", r, a);\n}\n"
                             % (index, slot, function))
                host_shims[-1] = (index, slot, host_shims[-1])
            else:
                shims.append(shim_body(index, function, params, returns))

    for entry in sorted(os.listdir(folder)):
        if entry.endswith(".src"):
            name = entry[:-4]
            if name not in modules:
                modules[name] = []
                order.append(name)

    os.makedirs(os.path.join(out, "src"), exist_ok=True)
    compiled = []
    for name in order:
        # The module's own source adds to the rows; its use and import lines go first, as the rows may name
        # what they bring in.
        head, tail = [], []
        # A source may say which kind of module it is ("widget module NAME"); the kind's header replaces
        # the plain one.
        header = "module %s" % name
        extra = os.path.join(folder, name + ".src")
        if os.path.exists(extra):
            for l in open(extra, encoding="utf-8"):
                if l.rstrip("\n") in ("widget module %s" % name, "library module %s" % name):
                    header = l.rstrip("\n")
                    continue
                (head if l.startswith(("use ", "import ")) else tail).append(l.rstrip("\n"))
        lines = [header] + head + modules[name] + tail
        text = "\n".join(lines) + "\n"
        source_name = name + ".src"
        with open(os.path.join(out, "src", source_name), "w", encoding="utf-8") as f:
            f.write(text)
        try:
            data = asm.Assembler(source_name).assemble(text)
        except asm.AsmError as error:
            raise SystemExit("quorvane-asm: %s" % error)
        compiled.append((name, data))

    with open(os.path.join(out, "shim_table.cpp.new"), "w") as f:
        f.write("// Generated from modules/builtin/shims.tbl by modules/builtin/generate.py; do not edit.\n")
        f.write('#include "foundation/foreign.h"\n#include "foundation/bridge.h"\n#include "foundation/stream.h"\n#include "foundation/typeinfo.h"\n')
        f.write('#include "modules/builtin_table.h"\n#include "modules/canvas/canvas.h"\n#include "modules/standard/standard.h"\n\nnamespace\n{\n\n')
        f.write("\n".join(shims))
        f.write("\n} // namespace\n\n")
        # Filled by code when a built-in module is first read, not written as a table of pointers: the
        # loader would relocate every entry at every start.
        f.write("ZVScriptBuiltinShim g_zv_script_builtin_shims[%d] = {};\n" % max(1, len(rows)))
        f.write("const uint32_t kZVScriptBuiltinShimCount = %d;\n" % len(rows))
        f.write("\nvoid ZVScriptFillBuiltinShims()\n{\n")
        for index in range(len(rows)):
            f.write("    g_zv_script_builtin_shims[%d] = Shim%d;\n" % (index, index))
        f.write("}\n")
        f.write("const uint32_t kZVScriptHostShimCount = %d;\n" % len(host_shims))
        f.write("ZVScriptBuiltinShim g_zv_script_host_shims[%d] = {};\n" % max(1, len(host_shims)))
    os.replace(os.path.join(out, "shim_table.cpp.new"), os.path.join(out, "shim_table.cpp"))

    with open(os.path.join(out, "host_shims.cpp.new"), "w") as f:
        f.write("// Generated from modules/builtin/shims.tbl by modules/builtin/generate.py; do not edit.\n")
        f.write('#include "engine/exec/canvas_images.h"\n#include "engine/exec/engine_module.h"\n#include "engine/exec/popup_widgets.h"\n#include "engine/exec/widget_module.h"\n')
        f.write('#include "modules/builtin_table.h"\n\nnamespace\n{\n\n')
        f.write("\n".join(body for _index, _slot, body in host_shims))
        f.write("\n} // namespace\n\nvoid ZVScriptInstallHostShims()\n{\n")
        for index, slot, _body in host_shims:
            f.write("    ZVScriptSetHostShim(%d, HostShim%d);\n" % (slot, index))
        f.write("}\n")
    os.replace(os.path.join(out, "host_shims.cpp.new"), os.path.join(out, "host_shims.cpp"))

    with open(os.path.join(out, "builtin_modules.cpp.new"), "w") as f:
        f.write("// Generated by modules/builtin/generate.py from modules/builtin; do not edit.\n")
        f.write('#include "modules/builtin_table.h"\n#include "modules/canvas/canvas.h"\n#include "modules/standard/standard.h"\n\nnamespace\n{\n\n')
        for k, (name, data) in enumerate(compiled):
            f.write("// %s\nconst unsigned char kModule%d[] = {" % (name, k))
            for j, b in enumerate(data):
                f.write(("\n    " if j % 16 == 0 else " ") + "%d," % b)
            f.write("\n};\n")
            init, fini = lifecycle.get(name, ("nullptr", "nullptr"))
            f.write("ZVScriptBuiltinModuleRecord kRecord%d = {nullptr, nullptr, kModule%d, sizeof(kModule%d), "
                    "%s, %s, g_zv_script_builtin_shims, kZVScriptBuiltinShimCount};\n" % (k, k, k, init, fini))
            f.write("void Register%d()\n{\n    ZVScriptRegisterBuiltinModule(&kRecord%d);\n}\n\n" % (k, k))
        f.write("} // namespace\n\n")
        f.write("const char *const kZVScriptBuiltinModuleNames[] = {\n")
        for name, _ in compiled:
            f.write('    "%s",\n' % name)
        f.write("};\nconst uint32_t kZVScriptBuiltinModuleNameCount = %d;\n\n" % len(compiled))
        f.write("void ZVScriptRegisterBuiltinModules()\n{\n")
        for k in range(len(compiled)):
            f.write("    Register%d();\n" % k)
        f.write("}\n")
    os.replace(os.path.join(out, "builtin_modules.cpp.new"), os.path.join(out, "builtin_modules.cpp"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
