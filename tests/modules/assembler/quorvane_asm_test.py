#!/usr/bin/env python3
"""The disassembler on damaged module files: each ends with one line naming the file and the byte offset,
and a non-zero status, never a traceback."""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ASSEMBLER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "modules", "assembler",
                         "quorvane_asm.py")
sys.path.insert(0, os.path.dirname(ASSEMBLER))
import quorvane_asm  # noqa: E402

# Something of every part of the record: dependencies, constants, types of each kind, imports, exports,
# every kind of definition the text form has, handlers with jumps, and positions.
SOURCE = """library module test.damage
use com.quorvane.arithmetic
import handler IntegerPlusInteger from com.quorvane.arithmetic
public type Count is Integer
type Maybe is optional Count
type Native is foreign "ZVStringTypeInfo"
handler type Step(in n as Integer) returns Integer
record type Pair
  left as Integer
  right as String
end type
public constant Limit is 40
constant Greeting is "hello"
constant Ratio is 2.5
public variable total as Integer
foreign handler strlen(in s as Native) returns Integer binds to "c:strlen"
public handler twice(in n as Integer, out r as Integer) returns Integer
  local k as Integer
  .line 3
  assign k, 0
top:
  invoke IntegerPlusInteger, x, k, 1, k
  invoke IntegerIsLessThanInteger, x, k, 2, more
  jumpiftrue more, top
  invoke IntegerPlusInteger, x, n, n, r
  store r, total
  fetch f, Limit
  list l, n, r
  array a, "key", n
  reset l
  return r
end handler
import handler IntegerIsLessThanInteger from com.quorvane.arithmetic
group both is twice, twice
"""


def run_main(path):
    """Runs the disassembler's main in-process: its status, what it printed to standard error, and the
    exception that escaped it, if one did."""
    err = io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
        try:
            status = quorvane_asm.main(["quorvane-asm", "-d", path])
        except BaseException as error:  # a traceback in the command's hands
            return None, err.getvalue(), error
    return status, err.getvalue(), None


class DamagedModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qvasm_")
        cls.module = quorvane_asm.Assembler("damage.src").assemble(SOURCE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assertOneLineError(self, path, status, err, escaped, at_most=None):
        self.assertIsNone(escaped, "%s: %r escaped" % (path, escaped))
        self.assertEqual(status, 1, path)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertTrue(err.startswith("quorvane-asm: %s: offset " % path), err)
        offset = int(err.split("offset ")[1].split(":")[0])
        if at_most is not None:
            self.assertLessEqual(offset, at_most, err)

    def test_the_intact_module_prints_back(self):
        status, err, escaped = run_main(self.write("intact.qvm", self.module))
        self.assertEqual((status, err, escaped), (0, "", None))

    def test_every_truncation_fails_at_or_before_its_end(self):
        for length in range(len(self.module)):
            path = self.write("cut.qvm", self.module[:length])
            status, err, escaped = run_main(path)
            with self.subTest(length=length):
                self.assertOneLineError(path, status, err, escaped, at_most=length)

    def test_every_damaged_byte_prints_or_fails_with_one_line(self):
        # A damaged byte may still leave a readable module (a different name, constant or register); what
        # is not readable must be reported, never crash.
        failures = 0
        for offset in range(len(self.module)):
            original = self.module[offset]
            for replacement in {0x00, 0xFF, 0x7F, 0x80, original ^ 0x01, original ^ 0x40}:
                if replacement == original:
                    continue
                data = bytearray(self.module)
                data[offset] = replacement
                path = self.write("bent.qvm", bytes(data))
                status, err, escaped = run_main(path)
                if status == 0 and escaped is None:
                    self.assertEqual(err, "")
                    continue
                failures += 1
                with self.subTest(offset=offset, replacement=replacement):
                    self.assertOneLineError(path, status, err, escaped)
        # The sweep reaches the error paths, not only readable variants.
        self.assertGreater(failures, len(self.module))

    def test_the_command_names_the_file_and_offset(self):
        cases = [
            ("two bytes", self.module[:2], "offset 0: module ends early"),
            ("not a module", b"XV\x02\x00" + self.module[4:], "offset 0: not a module"),
            ("a constant of an unknown kind",
             self.module.replace(b"\x0d\x05hello", b"\x3f\x05hello"), "constant tag 63 has no text form"),
        ]
        for what, data, expected in cases:
            path = self.write("case.qvm", data)
            result = subprocess.run([sys.executable, ASSEMBLER, "-d", path], capture_output=True, text=True)
            with self.subTest(what):
                self.assertEqual(result.returncode, 1)
                self.assertNotIn("Traceback", result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn("quorvane-asm: %s: " % path, result.stderr)
                self.assertIn(expected, result.stderr)
        missing = os.path.join(self.folder, "missing.qvm")
        result = subprocess.run([sys.executable, ASSEMBLER, "-d", missing], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "quorvane-asm: %s: cannot read (No such file or directory)\n" % missing)


if __name__ == "__main__":
    unittest.main()
