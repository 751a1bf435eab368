#!/usr/bin/env python3
"""quorvane-asm: turns a text module into a compiled module file, and back.

    quorvane-asm SOURCE -o OUTPUT       assemble
    quorvane-asm -d MODULE [-o OUTPUT]  disassemble into the same text form

Declarations read like the runtime's interface listing; a "public" in front exports the definition under
its own name. Type names the module does not define are imported from __builtin__.

    module NAME | library module NAME | widget module NAME
    use MODULE
    import KIND NAME from MODULE              KIND: type constant variable handler property event
    [public] type NAME is TYPE | type NAME is foreign "BINDING"
    [public] record type NAME / FIELD as TYPE ... / end type
    [public] handler type NAME(PARAMETERS) returns TYPE     (also: foreign handler type)
    [public] constant NAME is LITERAL
    [public] variable NAME as TYPE
    [public] foreign handler NAME(PARAMETERS) returns TYPE binds to "BINDING"
    [public] property NAME get DEFINITION [set DEFINITION]
    [public] event NAME(PARAMETERS) returns TYPE
    [public] group NAME is HANDLER, HANDLER ...
    [public] [unsafe] handler NAME(PARAMETERS) returns TYPE
        local NAME as TYPE
        LABEL:
        MNEMONIC OPERANDS
    end handler

PARAMETERS: "MODE NAME as TYPE" separated by commas (MODE in, out or inout); TYPE: a name, "optional TYPE"
or "nothing". Mnemonics: jump L; jumpiffalse R, L; jumpiftrue R, L; assign R, R|LITERAL; return [R];
invoke D, R, R...; invokeindirect R, R, R...; fetch R, D; store R, D; list R, R...; array R, K, V...;
reset R.... "without positions" (after the module line) leaves out the source positions, as a compiler
that records none would. A register is a parameter, a local or any other name (a temporary); a literal where a register
is expected is assigned to a fresh temporary first. ".line N" sets the source line of what follows; every
operation is recorded at its line.
"""
import re
import struct
import sys

OPCODES = {"jump": 0, "jumpiffalse": 1, "jumpiftrue": 2, "assignconstant": 3, "assign": 4, "return": 5,
           "invoke": 6, "invokeindirect": 7, "fetch": 8, "store": 9, "list": 10, "array": 11, "reset": 12}
MNEMONICS = {v: k for k, v in OPCODES.items()}
KINDS = {"external": 1, "type": 2, "constant": 3, "variable": 4, "handler": 5, "foreignhandler": 6,
         "property": 7, "event": 8, "syntax": 9, "group": 10}
KIND_NAMES = {v: k for k, v in KINDS.items()}
MODES = {"in": 0, "out": 1, "inout": 2}
MODE_NAMES = {0: "in", 1: "out", 2: "inout", 3: "variadic"}


class AsmError(Exception):
    pass


# ---- encoding -------------------------------------------------------------------------------------------

def varint(n):
    if n < 0 or n > 0xFFFFFFFF:
        raise AsmError("number out of range: %d" % n)
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def string(s):
    b = s.encode("utf-8")
    return varint(len(b)) + b


def value(v):
    if v is None:
        return b"\x00"
    if v is True:
        return b"\x01"
    if v is False:
        return b"\x02"
    if isinstance(v, int):
        return b"\x06" + varint(v) if v >= 0 else b"\x07" + varint(-v)
    if isinstance(v, float):
        return b"\x0b" + struct.pack(">d", v)
    if isinstance(v, str):
        return b"\x0d" + string(v)
    raise AsmError("constant of unknown kind")


def array(items, encode):
    return varint(len(items)) + b"".join(encode(i) for i in items)


def jump_operand(offset):
    return offset * 2 if offset >= 0 else (-offset) * 2 + 1


def operation(opcode, operands):
    n = len(operands)
    head = bytes([opcode | (n << 4)]) if n < 15 else bytes([opcode | 0xF0, n - 15])
    return head + b"".join(varint(o) for o in operands)


# ---- the module model -----------------------------------------------------------------------------------

class Module:
    def __init__(self):
        self.kind = 0
        self.name = None
        self.dependencies = []      # names
        self.values = []            # (key, value)
        self.types = []             # (tag, fields) ; fields per tag
        self.type_keys = {}
        self.exports = []           # (name, index)
        self.imports = []           # (module index, kind, name)
        self.definitions = []       # (tag, fields)
        self.names = []
        self.bytecode = bytearray()
        self.positions = []         # (address, line)
        self.source = ""
        self.record_positions = True

    def dependency(self, name):
        for i, d in enumerate(self.dependencies):
            if d.lower() == name.lower():
                return i
        self.dependencies.append(name)
        return len(self.dependencies) - 1

    def constant(self, v):
        key = (type(v).__name__, v)
        for i, (k, _) in enumerate(self.values):
            if k == key:
                return i
        self.values.append((key, v))
        return len(self.values) - 1

    def type_index(self, tag, fields):
        key = (tag, repr(fields))
        if key not in self.type_keys:
            self.types.append((tag, fields))
            self.type_keys[key] = len(self.types) - 1
        return self.type_keys[key]

    def find(self, name):
        for i, n in enumerate(self.names):
            if n.lower() == name.lower():
                return i
        return None

    def encode(self):
        out = bytearray(b"QV\x02\x00")
        out += varint(self.kind) + string(self.name)
        out += array(self.dependencies, lambda d: string(d) + varint(0))
        out += array(self.values, lambda kv: value(kv[1]))

        def enc_type(t):
            tag, f = t
            body = varint(tag)
            if tag == 0:
                body += varint(f)
            elif tag == 1:
                body += string(f)
            elif tag == 2:
                body += varint(f)
            elif tag in (3, 5):
                params, ret, pnames = f
                body += array(params, lambda p: varint(p[0]) + varint(p[1])) + varint(ret)
                body += array(pnames, string)
            elif tag == 4:
                body += array(f, lambda fl: string(fl[0]) + varint(fl[1]))
            return body

        out += array(self.types, enc_type)
        out += array(self.exports, lambda e: string(e[0]) + varint(e[1]))
        out += array(self.imports, lambda i: varint(i[0]) + varint(i[1]) + string(i[2]))

        def enc_def(d):
            tag, f = d
            body = varint(tag)
            if tag in (1, 2, 3, 4, 8):
                body += varint(f)
            elif tag == 5:
                t, ltypes, lnames, start, finish, attrs = f
                body += varint(t) + array(ltypes, varint) + array(lnames, string)
                body += varint(start) + varint(finish) + varint(attrs)
            elif tag == 6:
                body += varint(f[0]) + string(f[1])
            elif tag == 7:
                body += varint(f[0]) + varint(f[1])
            elif tag == 10:
                body += array(f, varint)
            return body

        out += array(self.definitions, enc_def)
        out += varint(len(self.bytecode)) + bytes(self.bytecode)
        out += array(self.names, string)
        if self.record_positions:
            out += array([self.source], string)
            out += array(self.positions, lambda p: varint(p[0]) + varint(0) + varint(p[1]))
        else:
            out += varint(0) + varint(0)
        return bytes(out)


# ---- assembling -----------------------------------------------------------------------------------------

TOKEN = re.compile(r'\s*("(?:[^"\\]|\\.)*"|[-+]?\d+\.\d*(?:[eE][-+]?\d+)?|[-+]?\d+|[A-Za-z_.%$][\w.%$]*|\S)')


def tokens(text):
    out = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            break
        out.append(m.group(1))
        pos = m.end()
    return out


def literal(tok):
    if tok.startswith('"'):
        # Escapes are read; any other character, ASCII or not, stands for itself.
        return True, tok[1:-1].encode("latin-1", "backslashreplace").decode("unicode_escape")
    if re.fullmatch(r"[-+]?\d+", tok):
        return True, int(tok)
    if re.fullmatch(r"[-+]?\d+\.\d*(?:[eE][-+]?\d+)?", tok):
        return True, float(tok)
    low = tok.lower()
    if low in ("true", "false"):
        return True, low == "true"
    if low == "null":
        return True, None
    return False, None


class Assembler:
    def __init__(self, source_name):
        self.m = Module()
        self.m.source = source_name
        self.pending = []        # handlers whose code is assembled after all declarations

    def fail(self, line, message):
        raise AsmError("%s:%d: %s" % (self.m.source, line, message))

    def define(self, line, name, tag, fields, public):
        if self.m.find(name) is not None:
            self.fail(line, "%s defined twice" % name)
        self.m.definitions.append([tag, fields])
        self.m.names.append(name)
        index = len(self.m.definitions) - 1
        if public:
            self.m.exports.append((name, index))
        return index

    def builtin_type(self, name):
        dep = self.m.dependency("__builtin__")
        self.m.imports.append((dep, KINDS["type"], name))
        return self.define(0, name, 1, len(self.m.imports) - 1, False)

    def type_ref(self, line, toks, pos):
        """Parses a type at toks[pos]; returns (type index, next position)."""
        if pos >= len(toks):
            self.fail(line, "type expected")
        word = toks[pos]
        if word.lower() == "optional":
            base, pos = self.type_ref(line, toks, pos + 1)
            return self.m.type_index(2, base), pos
        name = "undefined" if word.lower() == "nothing" else word
        index = self.m.find(name)
        if index is None:
            if self.m.name.lower() == "__builtin__":
                self.fail(line, "unknown type %s" % name)
            index = self.builtin_type(name)
        tag = self.m.definitions[index][0]
        if tag not in (1, 2):
            self.fail(line, "%s is not a type" % name)
        if tag == 1 and self.m.imports[self.m.definitions[index][1]][1] != KINDS["type"]:
            self.fail(line, "%s is not a type" % name)
        return self.m.type_index(0, index), pos + 1

    def signature(self, line, toks, pos, tag=3):
        """(PARAMETERS) returns TYPE -> (type index, parameter names, next position)."""
        if pos >= len(toks) or toks[pos] != "(":
            self.fail(line, "( expected")
        pos += 1
        params, names = [], []
        while toks[pos] != ")":
            mode = toks[pos].lower()
            if mode not in MODES:
                self.fail(line, "parameter mode expected")
            pname = toks[pos + 1]
            if toks[pos + 2].lower() != "as":
                self.fail(line, "as expected")
            t, pos = self.type_ref(line, toks, pos + 3)
            params.append((MODES[mode], t))
            names.append(pname)
            if toks[pos] == ",":
                pos += 1
        pos += 1
        if pos >= len(toks) or toks[pos].lower() != "returns":
            self.fail(line, "returns expected")
        ret, pos = self.type_ref(line, toks, pos + 1)
        return self.m.type_index(tag, (tuple(params), ret, tuple(names))), names, pos

    def assemble(self, text):
        lines = text.split("\n")
        i = 0
        header_done = False
        while i < len(lines):
            raw = lines[i]
            line = i + 1
            i += 1
            body = raw.split("--")[0] if not raw.strip().startswith('"') else raw
            body = re.sub(r"\s#.*$|^#.*$", "", body)
            toks = tokens(body)
            if not toks:
                continue
            low = [t.lower() for t in toks]
            if not header_done:
                kind = 0
                if low[0] in ("library", "widget") and len(low) > 1 and low[1] == "module":
                    kind = 2 if low[0] == "library" else 3
                    toks, low = toks[1:], low[1:]
                if low[0] != "module" or len(toks) != 2:
                    self.fail(line, "module declaration expected")
                self.m.kind = kind
                self.m.name = toks[1]
                header_done = True
                continue
            public = low[0] == "public"
            if public:
                toks, low = toks[1:], low[1:]
            head = low[0]
            if head == "without" and low[1:] == ["positions"]:
                self.m.record_positions = False
            elif head == "use":
                self.m.dependency(toks[1])
            elif head == "import":
                kind = low[1]
                if kind not in ("type", "constant", "variable", "handler", "property", "event"):
                    self.fail(line, "unknown import kind")
                if len(low) != 5 or low[3] != "from":
                    self.fail(line, "import KIND NAME from MODULE expected")
                dep = self.m.dependency(toks[4])
                self.m.imports.append((dep, KINDS[kind], toks[2]))
                self.define(line, toks[2], 1, len(self.m.imports) - 1, public)
            elif head == "type":
                name = toks[1]
                if low[2] != "is":
                    self.fail(line, "is expected")
                if low[3] == "foreign":
                    t = self.m.type_index(1, literal(toks[4])[1])
                else:
                    t, _ = self.type_ref(line, toks, 3)
                self.define(line, name, 2, t, public)
            elif head == "record" and low[1] == "type":
                name = toks[2]
                fields = []
                while True:
                    if i >= len(lines):
                        self.fail(line, "end type expected")
                    ftoks = tokens(lines[i])
                    i += 1
                    if not ftoks:
                        continue
                    if [t.lower() for t in ftoks] == ["end", "type"]:
                        break
                    t, _ = self.type_ref(i, ftoks, 2)
                    fields.append((ftoks[0], t))
                self.define(line, name, 2, self.m.type_index(4, tuple(fields)), public)
            elif head == "handler" and low[1] == "type":
                t, _, _ = self.signature(line, toks, 3)
                self.define(line, toks[2], 2, t, public)
            elif head == "foreign" and low[1] == "handler" and low[2] == "type":
                t, _, _ = self.signature(line, toks, 4, tag=5)
                self.define(line, toks[3], 2, t, public)
            elif head == "constant":
                ok, v = literal(toks[3]) if len(toks) > 3 and low[2] == "is" else (False, None)
                if not ok:
                    self.fail(line, "constant NAME is LITERAL expected")
                self.define(line, toks[1], 3, self.m.constant(v), public)
            elif head == "variable":
                t, _ = self.type_ref(line, toks, 3)
                self.define(line, toks[1], 4, t, public)
            elif head == "foreign" and low[1] == "handler":
                t, _, pos = self.signature(line, toks, 3)
                if low[pos:pos + 2] != ["binds", "to"]:
                    self.fail(line, "binds to expected")
                self.define(line, toks[2], 6, [t, literal(toks[pos + 2])[1]], public)
            elif head == "property":
                self.define(line, toks[1], 7, [toks[3] if low[2] == "get" else None,
                                               toks[5] if len(low) > 5 and low[4] == "set" else None], public)
            elif head == "event":
                t, _, _ = self.signature(line, toks, 2)
                self.define(line, toks[1], 8, t, public)
            elif head == "group":
                members = [t for t in toks[3:] if t != ","]
                self.define(line, toks[1], 10, members, public)
            elif head in ("handler", "unsafe"):
                unsafe = head == "unsafe"
                if unsafe:
                    toks, low = toks[1:], low[1:]
                t, names, _ = self.signature(line, toks, 2)
                index = self.define(line, toks[1], 5, [t, [], [], 0, 0, 1 if unsafe else 0], public)
                code = []
                while True:
                    if i >= len(lines):
                        self.fail(line, "end handler expected")
                    ctoks = tokens(re.sub(r"\s#.*$|^\s*#.*$", "", lines[i]))
                    i += 1
                    if [c.lower() for c in ctoks] == ["end", "handler"]:
                        break
                    if ctoks:
                        code.append((i, ctoks))
                self.pending.append((index, names, code))
            else:
                self.fail(line, "unknown declaration")
        if not header_done:
            raise AsmError("%s: empty module" % self.m.source)
        # Properties and groups name definitions that may come later in the file.
        for d in self.m.definitions:
            if d[0] == 7:
                d[1] = [self.resolve_plus_one(g) for g in d[1]]
            elif d[0] == 10:
                d[1] = [self.resolve_definition(0, g) for g in d[1]]
        for index, names, code in self.pending:
            self.handler(index, names, code)
        for d in self.m.definitions:
            if d[0] == 5:
                d[1] = tuple(d[1][:1]) + (tuple(d[1][1]), tuple(d[1][2])) + tuple(d[1][3:])
        return self.m.encode()

    def resolve_definition(self, line, name):
        index = self.m.find(name)
        if index is None:
            self.fail(line, "unknown definition %s" % name)
        return index

    def resolve_plus_one(self, name):
        return 0 if name is None else self.resolve_definition(0, name) + 1

    def handler(self, index, params, code):
        m = self.m
        registers = {p.lower(): n for n, p in enumerate(params)}
        definition = m.definitions[index][1]
        labels = {}
        ops = []   # (line, opcode, operands: list of ('r', n) | ('d', n) | ('c', n) | ('l', name))
        temps = [len(params)]

        # "%N" names temporary N itself (the disassembler writes temporaries so); other temporaries are
        # numbered after the highest such name, in order of first use.
        explicit = [int(t[1:]) for _, toks in code for t in toks if re.fullmatch(r"%\d+", t)]
        local_count = sum(1 for _, toks in code if toks[0].lower() == "local")
        reserved = (max(explicit) + 1) if explicit else 0
        temps[0] = len(params) + reserved

        def reg(line, tok, prelude):
            is_lit, v = literal(tok)
            if is_lit:
                t = self.fresh(registers, temps)
                prelude.append((line, 3, [("r", t), ("c", m.constant(v))]))
                return ("r", t)
            key = tok.lower()
            if re.fullmatch(r"%\d+", key):
                return ("r", len(params) + local_count + int(key[1:]))
            if key not in registers:
                registers[key] = temps[0]
                temps[0] += 1
            return ("r", registers[key])

        def locals_done():
            temps[0] = len(params) + len(definition[1]) + reserved

        line_base = None
        for line, toks in code:
            low = [t.lower() for t in toks]
            if low[0] == "local":
                t, _ = self.type_ref(line, toks, 3)
                registers[low[1]] = len(params) + len(definition[1])
                definition[1].append(t)
                definition[2].append(toks[1])
                locals_done()
                continue
            if low[0] == ".line":
                line_base = (int(toks[1]), line)
                continue
            src_line = line if line_base is None else line_base[0] + (line - line_base[1] - 1)
            if len(toks) == 2 and toks[1] == ":":
                labels[low[0]] = len(ops)
                continue
            mnemonic = low[0]
            if mnemonic not in OPCODES:
                self.fail(line, "unknown operation %s" % toks[0])
            operands = [t for t in toks[1:] if t != ","]
            prelude = []
            opcode = OPCODES[mnemonic]
            out = []
            if opcode == 0:
                out = [("l", operands[0].lower())]
            elif opcode in (1, 2):
                out = [reg(line, operands[0], prelude), ("l", operands[1].lower())]
            elif opcode == 4:
                dst = reg(line, operands[0], prelude)
                is_lit, v = literal(operands[1])
                if is_lit:
                    opcode = 3
                    out = [dst, ("c", m.constant(v))]
                else:
                    out = [dst, reg(line, operands[1], prelude)]
            elif opcode == 6:
                out = [("d", self.resolve_definition(line, operands[0]))]
                out += [reg(line, o, prelude) for o in operands[1:]]
            elif opcode in (8, 9):
                out = [reg(line, operands[0], prelude), ("d", self.resolve_definition(line, operands[1]))]
            else:
                out = [reg(line, o, prelude) for o in operands]
            for p in prelude:
                ops.append((src_line, p[1], p[2]))
            ops.append((src_line, opcode, out))
        if not ops or ops[-1][1] != 5:
            self.fail(code[-1][0] if code else 0, "handler must end with return")
        # Lay the code out; jumps change size with their offsets, so repeat until the addresses settle.
        start = len(m.bytecode)
        sizes = [0] * len(ops)
        for _ in range(10):
            addresses = []
            at = start
            for k in range(len(ops)):
                addresses.append(at)
                at += sizes[k] or 1
            encoded = []
            for k, (line, opcode, operands) in enumerate(ops):
                values = []
                for kind, v in operands:
                    if kind == "l":
                        if v not in labels:
                            self.fail(line, "unknown label %s" % v)
                        target = addresses[labels[v]] if labels[v] < len(ops) else at
                        values.append(jump_operand(target - addresses[k]))
                    else:
                        values.append(v)
                encoded.append(operation(opcode, values))
            new_sizes = [len(e) for e in encoded]
            if new_sizes == sizes:
                break
            sizes = new_sizes
        for k, e in enumerate(encoded):
            m.positions.append((addresses[k], ops[k][0]))
            m.bytecode += e
        definition[3] = start
        definition[4] = len(m.bytecode)

    def fresh(self, registers, temps):
        t = temps[0]
        temps[0] += 1
        registers["%%lit%d" % t] = t
        return t


# ---- disassembling --------------------------------------------------------------------------------------

class Damaged(AsmError):
    """A compiled module that cannot be read: the byte offset in the file where reading found it wrong."""

    def __init__(self, offset, message):
        AsmError.__init__(self, "offset %d: %s" % (offset, message))


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def byte(self):
        if self.pos >= len(self.data):
            raise Damaged(self.pos, "module ends early")
        b = self.data[self.pos]
        self.pos += 1
        return b

    def varint(self):
        start = self.pos
        n, shift = 0, 0
        while True:
            b = self.byte()
            n |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                if n > 0xFFFFFFFF:
                    raise Damaged(start, "number does not fit 32 bits")
                return n
            if shift >= 35:
                raise Damaged(start, "number does not fit 32 bits")

    def bytes(self, n):
        if self.pos + n > len(self.data):
            raise Damaged(self.pos, "module ends early (%d bytes wanted, %d left)" % (n, len(self.data) - self.pos))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def string(self):
        start = self.pos
        raw = self.bytes(self.varint())
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise Damaged(start, "text is not UTF-8")

    def array(self, read):
        return [read() for _ in range(self.varint())]

    def value(self):
        tag = self.byte()
        simple = {0: None, 1: True, 2: False, 3: 0, 4: 1, 5: -1, 8: 0.0, 9: 1.0, 10: -1.0}
        if tag in simple:
            return simple[tag]
        if tag == 6:
            return self.varint()
        if tag == 7:
            return -self.varint()
        if tag == 11:
            return struct.unpack(">d", self.bytes(8))[0]
        if tag in (12, 13):
            return self.string()
        raise Damaged(self.pos - 1, "constant tag %d has no text form" % tag)


def quote(s):
    out = []
    for c in s:
        if c == "\\" or c == '"':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append("\\x%02x" % ord(c))
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def lit_text(v):
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, str):
        return quote(v)
    return repr(v)


def disassemble(data):
    r = Reader(data)
    if r.bytes(4) != b"QV\x02\x00":
        raise Damaged(0, "not a module")
    kind = r.varint()
    name = r.string()
    deps = r.array(lambda: (r.string(), r.varint())[0])
    values = r.array(r.value)

    # Where each type and definition begins in the file, for the errors found after reading.
    type_at, def_at = [], []

    def read_type():
        type_at.append(r.pos)
        tag = r.varint()
        if tag in (0, 2):
            return (tag, r.varint())
        if tag == 1:
            return (tag, r.string())
        if tag in (3, 5):
            params = r.array(lambda: (r.varint(), r.varint()))
            ret = r.varint()
            return (tag, (params, ret, r.array(r.string)))
        if tag == 4:
            return (tag, r.array(lambda: (r.string(), r.varint())))
        raise Damaged(type_at[-1], "unknown type tag %d" % tag)

    types = r.array(read_type)
    exports = r.array(lambda: (r.string(), r.varint()))
    imports = r.array(lambda: (r.varint(), r.varint(), r.string()))

    def read_def():
        def_at.append(r.pos)
        tag = r.varint()
        if tag in (1, 2, 3, 4, 8):
            return (tag, r.varint())
        if tag == 5:
            t = r.varint()
            lt = r.array(r.varint)
            ln = r.array(r.string)
            return (tag, (t, lt, ln, r.varint(), r.varint(), r.varint()))
        if tag == 6:
            return (tag, (r.varint(), r.string()))
        if tag == 7:
            return (tag, (r.varint(), r.varint()))
        if tag == 10:
            return (tag, r.array(r.varint))
        raise Damaged(def_at[-1], "definition tag %d has no text form" % tag)

    defs = r.array(read_def)
    code_size = r.varint()
    code_base = r.pos
    code = r.bytes(code_size)
    names = r.array(r.string)
    sources = r.array(r.string)
    lines = {a: l for a, _f, l in r.array(lambda: (r.varint(), r.varint(), r.varint()))}
    # The record is read; what it says is checked as the text is written, each fault reported at the
    # offset of the type, definition or operation that holds it.
    where = [code_base]
    try:
        return write_text(kind, name, deps, values, types, exports, imports, defs, code, code_base, names,
                          sources, lines, type_at, def_at, where)
    except Damaged:
        raise
    except (IndexError, KeyError, TypeError, ValueError, RecursionError) as error:
        raise Damaged(where[0], "malformed module (%s)" % error.__class__.__name__)


def write_text(kind, name, deps, values, types, exports, imports, defs, code, code_base, names, sources, lines,
               type_at, def_at, where):
    def ref(items, index, what):
        if not 0 <= index < len(items):
            raise Damaged(where[0], "%s %d does not exist" % (what, index))
        return items[index]

    public = {i for _, i in exports}
    dname = lambda i: names[i] if 0 <= i < len(names) else "d%d" % i

    def type_text(t, depth=0):
        tag, f = ref(types, t, "type")
        if depth > 64:
            raise Damaged(type_at[t], "type %d refers to itself" % t)
        if tag == 0:
            n = dname(f)
            return "nothing" if n.lower() == "undefined" else n
        if tag == 2:
            return "optional " + type_text(f, depth + 1)
        return "?"

    def handler_type(t):
        tag, f = ref(types, t, "type")
        if tag not in (3, 5):
            raise Damaged(where[0], "type %d is not a handler type" % t)
        return f

    def sig(t):
        params, ret, pnames = handler_type(t)
        texts = []
        for k, (m, pt) in enumerate(params):
            if m not in MODE_NAMES:
                raise Damaged(type_at[t], "parameter mode %d has no text form" % m)
            texts.append("%s %s as %s" % (MODE_NAMES[m], pnames[k] if k < len(pnames) else "p%d" % k, type_text(pt)))
        return "(%s) returns %s" % (", ".join(texts), type_text(ret))

    def operations(start, finish):
        decoded = []
        at = start

        def code_byte():
            nonlocal at
            if at >= finish:
                raise Damaged(where[0], "operation runs past the handler's end")
            b = code[at]
            at += 1
            return b

        while at < finish:
            op_at = at
            where[0] = code_base + op_at
            b = code_byte()
            opcode, count = b & 15, b >> 4
            if opcode not in MNEMONICS:
                raise Damaged(where[0], "opcode %d does not exist" % opcode)
            if count == 15:
                count = code_byte() + 15
            operands = []
            for _ in range(count):
                v, shift = 0, 0
                while True:
                    c = code_byte()
                    v |= (c & 0x7F) << shift
                    shift += 7
                    if not c & 0x80:
                        break
                    if shift >= 35:
                        raise Damaged(where[0], "operand does not fit 32 bits")
                operands.append(v)
            wanted = {0: 1, 1: 2, 2: 2, 3: 2, 4: 2, 6: 2, 7: 2, 8: 2, 9: 2, 10: 1, 11: 1}.get(opcode, 0)
            if len(operands) < wanted:
                raise Damaged(where[0], "%s has %d operands, fewer than %d" % (MNEMONICS[opcode], len(operands), wanted))
            decoded.append((op_at, opcode, operands))
        return decoded

    out = []
    prefix = {2: "library ", 3: "widget "}.get(kind, "")
    out.append("%smodule %s" % (prefix, name))
    if not sources:
        out.append("without positions")
    for d in deps:
        out.append("use %s" % d)
    for i, (tag, f) in enumerate(defs):
        where[0] = def_at[i]
        pub = "public " if i in public else ""
        n = dname(i)
        if tag == 1:
            dep, k, iname = ref(imports, f, "import")
            dep_name = ref(deps, dep, "dependency")
            if k not in KIND_NAMES:
                raise Damaged(where[0], "definition kind %d does not exist" % k)
            # Types the assembler imports from __builtin__ by itself need no line.
            if dep_name.lower() == "__builtin__" and not pub and k == KINDS["type"]:
                continue
            out.append("%simport %s %s from %s" % (pub, KIND_NAMES[k], iname, dep_name))
        elif tag == 2:
            tt, tf = ref(types, f, "type")
            if tt == 1:
                out.append("%stype %s is foreign %s" % (pub, n, quote(tf)))
            elif tt == 3:
                out.append("%shandler type %s%s" % (pub, n, sig(f)))
            elif tt == 5:
                out.append("%sforeign handler type %s%s" % (pub, n, sig(f)))
            elif tt == 4:
                out.append("%srecord type %s" % (pub, n))
                for fname, ft in tf:
                    out.append("  %s as %s" % (fname, type_text(ft)))
                out.append("end type")
            else:
                out.append("%stype %s is %s" % (pub, n, type_text(f)))
        elif tag == 3:
            out.append("%sconstant %s is %s" % (pub, n, lit_text(ref(values, f, "constant"))))
        elif tag == 4:
            out.append("%svariable %s as %s" % (pub, n, type_text(f)))
        elif tag == 6:
            out.append("%sforeign handler %s%s binds to %s" % (pub, n, sig(f[0]), quote(f[1])))
        elif tag == 7:
            text = "%sproperty %s get %s" % (pub, n, dname(f[0] - 1))
            if f[1]:
                text += " set %s" % dname(f[1] - 1)
            out.append(text)
        elif tag == 8:
            out.append("%sevent %s%s" % (pub, n, sig(f)))
        elif tag == 10:
            out.append("%sgroup %s is %s" % (pub, n, ", ".join(dname(h) for h in f)))
        elif tag == 5:
            t, ltypes, lnames, start, finish, attrs = f
            params, _, pnames = handler_type(t)
            if not start <= finish <= len(code):
                raise Damaged(where[0], "handler code %d to %d lies outside the %d bytes of code"
                              % (start, finish, len(code)))
            regs = {k: (pnames[k] if k < len(pnames) else "p%d" % k) for k in range(len(params))}
            for k, lt in enumerate(ltypes):
                regs[len(params) + k] = lnames[k] if k < len(lnames) else "l%d" % k
            out.append("%s%shandler %s%s" % (pub, "unsafe " if attrs & 1 else "", n, sig(t)))
            for k, lt in enumerate(ltypes):
                out.append("  local %s as %s" % (regs[len(params) + k], type_text(lt)))
            decoded = operations(start, finish)
            starts = {op_at for op_at, _, _ in decoded}
            targets = {}
            for op_at, opcode, operands in decoded:
                if opcode <= 2:
                    where[0] = code_base + op_at
                    off = operands[-1]
                    off = off // 2 if off % 2 == 0 else -(off // 2)
                    if op_at + off not in starts:
                        raise Damaged(where[0], "jump to %d, where no operation begins" % (op_at + off))
                    targets.setdefault(op_at + off, "l%d" % len(targets))
            rname = lambda v: regs.get(v, "%%%d" % (v - len(params) - len(ltypes)))
            for op_at, opcode, operands in decoded:
                where[0] = code_base + op_at
                if op_at in targets:
                    out.append("  %s:" % targets[op_at])
                if op_at in lines:
                    out.append("  .line %d" % lines[op_at])
                mn = MNEMONICS[opcode]
                if opcode <= 2:
                    off = operands[-1]
                    off = off // 2 if off % 2 == 0 else -(off // 2)
                    ops = [rname(o) for o in operands[:-1]] + [targets[op_at + off]]
                elif opcode == 3:
                    mn = "assign"
                    ops = [rname(operands[0]), lit_text(ref(values, operands[1], "constant"))]
                elif opcode == 6:
                    ops = [dname(operands[0])] + [rname(o) for o in operands[1:]]
                elif opcode in (8, 9):
                    ops = [rname(operands[0]), dname(operands[1])]
                else:
                    ops = [rname(o) for o in operands]
                out.append("  %s %s" % (mn, ", ".join(ops)) if ops else "  %s" % mn)
            out.append("end handler")
    return "\n".join(out) + "\n"


def main(argv):
    args = argv[1:]
    output = None
    if "-o" in args:
        k = args.index("-o")
        output = args[k + 1]
        del args[k:k + 2]
    try:
        if args and args[0] == "-d":
            if len(args) != 2:
                sys.stderr.write("usage: quorvane-asm SOURCE -o OUTPUT | quorvane-asm -d MODULE [-o OUTPUT]\n")
                return 2
            try:
                with open(args[1], "rb") as f:
                    data = f.read()
            except OSError as error:
                raise AsmError("%s: cannot read (%s)" % (args[1], error.strerror or error))
            try:
                text = disassemble(data)
            except AsmError as error:
                raise AsmError("%s: %s" % (args[1], error))
            if output:
                with open(output, "w") as f:
                    f.write(text)
            else:
                sys.stdout.write(text)
            return 0
        if len(args) != 1 or output is None:
            sys.stderr.write("usage: quorvane-asm SOURCE -o OUTPUT | quorvane-asm -d MODULE [-o OUTPUT]\n")
            return 2
        with open(args[0], encoding="utf-8") as f:
            text = f.read()
        import os
        data = Assembler(os.path.basename(args[0])).assemble(text)
        tmp = output + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, output)
        return 0
    except (AsmError, IndexError, KeyError) as error:
        sys.stderr.write("quorvane-asm: %s\n" % (error if isinstance(error, AsmError) else "syntax error (%r)" % (error,)))
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
