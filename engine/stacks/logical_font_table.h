// The logical font table: every distinct font (name, size, style, unicode flag) of the stack file or pickle
// being read or written, stored once; object records refer to fonts by their 16-bit index in it.
//
// One engine-wide table, alive for a single load, save or pickle (main thread only): built or read at the
// start, consulted by the object records, cleared at the end.
//
// Stored form: count u16, then per entry size u16, style u16 and the name string (new form from 7000, else
// a native legacy string with a 2-byte length). The unicode flag travels in the name: "<font>,unicode".
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "foundation/value.h"

class ZVObject;

// The entries start with room for this many and double when full.
constexpr uint32_t kZVLogicalFontTableInitialCapacity = 32;

struct ZVLogicalFontEntry
{
    ZVNameRef name;
    uint16_t size;
    uint16_t style;
    bool unicode;
};

// Releases every name and frees the entries.
void ZVLogicalFontTableClear();
// Clears the table, then adds the font of the object and of everything it contains. False when memory runs
// out (the table is left cleared).
bool ZVLogicalFontTableBuild(ZVObject *p_object);
// The same for a save in a file of the version: where the runs were sampled, the records of the rings
// of paragraphs are also written ahead (engine/text/prepared_paragraph_records.h). Version 0 writes none.
bool ZVLogicalFontTableBuildForSave(ZVObject *p_object, uint32_t p_version);
// From how many rings of paragraphs (fields' texts) a build samples their runs first, on the host's helper
// threads too (2); tests set it to build one table both ways.
void ZVLogicalFontTableSetSampledFrom(uint32_t p_rings);
// The index of the matching entry; with p_add a missing one is appended, without it a miss gives count - 1
// (writers build the table from the same objects first, so their finds always hit). A failed append gives
// the count before it.
uint32_t ZVLogicalFontTableFind(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode, bool p_add);
// The index of the first matching entry; false when none matches.
bool ZVLogicalFontTableFindEntry(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                                 uint16_t &r_index);
// The entry of an index (borrowed name); an index out of range gives the default font: "Helvetica",
// style 85, size 14, not Unicode.
void ZVLogicalFontTableLookup(uint32_t p_index, ZVLogicalFontEntry &r_entry);
// The same entry where it lies, valid until the table changes (readers of many runs look up every one).
const ZVLogicalFontEntry &ZVLogicalFontTableEntryAt(uint32_t p_index);
// The entries where they lie, valid until the table changes: a reader of many runs indexes them itself and
// asks ZVLogicalFontTableEntryAt only for an index past the count.
struct ZVLogicalFontTableView
{
    const ZVLogicalFontEntry *entries;
    uint32_t count;
    const ZVLogicalFontEntry &At(uint32_t p_index) const
    {
        return p_index < count ? entries[p_index] : ZVLogicalFontTableEntryAt(p_index);
    }
};
ZVLogicalFontTableView ZVLogicalFontTableGetView();
// Finds or adds the entry and gives its index; false when memory runs out or the 16-bit indices are used up.
bool ZVLogicalFontTableAdd(ZVNameRef p_name, uint16_t p_size, uint16_t p_style, bool p_unicode,
                           uint16_t &r_index);
uint32_t ZVLogicalFontTableGetCount();
uint32_t ZVLogicalFontTableGetCapacity();

// The stored form. Reading replaces the table; a count beyond what the stream can hold fails before
// anything is allocated.
ZVIOStatus ZVLogicalFontTableRead(ZVStreamRef p_stream, uint32_t p_version);
ZVIOStatus ZVLogicalFontTableWrite(ZVStreamRef p_stream, uint32_t p_version);
