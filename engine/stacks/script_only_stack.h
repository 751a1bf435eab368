// Script-only stack files: a text file whose first line names the stack (and optionally a stack whose
// script serves as its behavior) and whose remaining lines are the stack's script.
//
//   [byte-order mark] script "<name>" [with behavior "<stack name>"] LF
//   <script>
//
// The mark selects the encoding (none: native text); line endings are normalised to line feeds when read
// and the style found is kept in the stack, so that a save writes the same style again. The writer always
// puts the UTF-8 mark first.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/string.h"

class ZVStack;
class ZVSystemFileHandle;

// Reads p_byte_count bytes (the whole file) and parses them. Status 2 only when the bytes cannot be read;
// status 0 with r_stack null when the text is no script-only stack. A stack read is owned by p_parent,
// else the home stack, else the dispatcher, has p_path as its file name and is not visible.
ZVIOStatus ZVScriptOnlyStackRead(ZVStringRef p_path, ZVSystemFileHandle *p_handle, uint32_t p_byte_count,
                                 ZVStack *p_parent, ZVStack *&r_stack);

// Detects the byte-order mark of the text's first bytes: the encoding of the rest and the mark's length.
ZVStringEncoding ZVScriptOnlyStackDetectEncoding(const byte_t *p_bytes, uint32_t p_length,
                                                 uint32_t &r_mark_length);

// A new stack from the bytes (after the mark) in the encoding, or null when they are no script-only stack.
ZVStack *ZVScriptOnlyStackParse(const byte_t *p_bytes, uint32_t p_length, ZVStringEncoding p_encoding);

// The header and the script as the writer puts them (line feeds, before conversion to the stack's line
// ending style). A double quote or a line break in a name is written as a string expression that reads
// back to the same name. False with an error pending when a behavior cannot be written.
bool ZVScriptOnlyStackFormat(ZVStack *p_stack, ZVStringRef &r_text);
