// The importer of stacks of the classic Mac stack program: a bare data fork, a MacBinary file or a BinHex
// 4.0 text. Reading (this file's source) turns the blocks of the data fork and the resources of the
// resource fork into plain records; hypercard_bitmap.* decodes the pictures, icons and cursors, and
// hypercard_conversion.cpp builds the engine's stack from the records. All data is big-endian; every size,
// count and offset read from the file is checked against the bytes that are there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/engine_utilities.h"
#include "engine/stacks/hypercard_bitmap.h"
#include "foundation/value.h"

class ZVStack;
class ZVSystemFileHandle;

// A button or field of a card or background.
struct ZVHyperCardPart
{
    uint16_t id = 0;
    uint8_t type = 0; // 1 button, 2 field
    // The flag byte at 5 in the high half, the one at 14 in the low half.
    uint16_t flags = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t style = 0;
    uint16_t label_width = 0;
    uint16_t icon = 0; // the chosen item of a popup
    uint8_t align = 0;
    uint16_t font_id = 0;
    uint16_t text_size = 0;
    uint16_t text_style = 0; // the file's style word
    uint16_t line_height = 0;
    std::string name;   // bytes as stored
    std::string script; // converted
};

// A style run of a field's text: from the offset to the next run's.
struct ZVHyperCardStyleRun
{
    uint16_t offset = 0;
    uint16_t style = 0;
};

// The text of a field, or the hilite of a button, for one card (0: the background's own).
struct ZVHyperCardContent
{
    int16_t part = 0; // negative: a part of the card itself
    uint32_t card_id = 0;
    std::string text; // converted
    std::vector<ZVHyperCardStyleRun> runs;
};

// A card or a background.
struct ZVHyperCardCard
{
    uint32_t id = 0;
    uint32_t bitmap_id = 0;
    uint8_t flags = 0; // 0x08 dontSearch, 0x20 hide picture, 0x40 cantDelete
    uint32_t background_id = 0;
    std::vector<ZVHyperCardPart> parts;
    std::vector<ZVHyperCardContent> contents;
    std::string name;
    std::string script;
    bool marked = false;
};

// The style table entry: font id 0xFFFF and size 0xFFFF mean "not set".
struct ZVHyperCardStyle
{
    uint16_t number = 0;
    uint16_t font_id = 0xFFFF;
    uint16_t text_style = 0xFFFF; // converted to the engine's style
    uint16_t text_size = 0xFFFF;
};

struct ZVHyperCardFont
{
    uint16_t id = 0;
    std::string name;
};

// A sampled sound, converted to signed 8-bit mono.
struct ZVHyperCardSound
{
    uint16_t id = 0;
    std::string name;
    uint32_t rate = 0;
    std::vector<int8_t> samples;
};

// Everything one import reads.
struct ZVHyperCardImporter
{
    std::string name; // the path, or the Mac file name of a container
    uint32_t format = 2;
    uint16_t card_width = 512;
    uint16_t card_height = 342;
    std::string script;
    std::vector<ZVHyperCardFont> fonts;
    std::vector<ZVHyperCardStyle> styles;
    uint32_t page_entry_size = 0;
    // The page ids in the order the LIST block gives them: the card order follows it.
    std::vector<uint32_t> page_order;
    std::vector<std::vector<uint8_t>> pages;
    std::vector<ZVHyperCardCard> backgrounds;
    std::vector<ZVHyperCardCard> cards;
    std::vector<ZVHyperCardBitmap> bitmaps;
    std::vector<ZVHyperCardBitmap> icons;
    std::vector<ZVHyperCardBitmap> cursors;
    std::vector<ZVHyperCardSound> sounds;
    // The highest block or sound id seen; every new object takes the next.
    uint32_t id_counter = 0;
    int32_t icon_x = 0, icon_y = 0;
    int32_t cursor_x = 0, cursor_y = 0;

    // The cards in the order the page blocks give (each marked as its entry says), or in file order when
    // there is no page block.
    std::vector<const ZVHyperCardCard *> CardOrder() const;
    const ZVHyperCardCard *FindBackground(uint32_t p_id) const;
    // The style number's font name (empty when none), size (0xFFFF none) and engine style (0x55 plain).
    void LookupStyle(uint16_t p_number, std::string &r_font, uint16_t &r_size, uint16_t &r_style) const;
    // The font id's name, empty when the table has none.
    std::string FontName(uint16_t p_id) const;
};

// The import's result codes: 0 a stack, 2 not such a stack or damaged.
constexpr ZVIOStatus kZVHyperCardNotAStack = kZVIOStatusError;

// Reads a stack of the format and builds an engine stack from it (the importer seam's body): 0 with the
// stack, 2 when the file is no such stack or is damaged; nothing is built then.
ZVIOStatus ZVHyperCardImport(ZVStringRef p_path, ZVSystemFileHandle *p_stream, ZVStack *&r_stack);

// Reads a whole file's bytes (any of the three containers) into the importer; false (nothing usable) when
// it is no such stack or is damaged. The path names the stack unless the container holds a name.
bool ZVHyperCardParse(const uint8_t *p_bytes, size_t p_size, const std::string &p_path, ZVHyperCardImporter &r_importer);

// Builds the engine stack (not yet among the main stacks); null when memory runs out.
ZVStack *ZVHyperCardBuildStack(ZVHyperCardImporter &x_importer);

// ---- The import log ("hcImportStat").

ZVStringRef ZVHyperCardGetImportLog();
void ZVHyperCardSetImportLog(ZVStringRef p_text);
// Appends a formatted line, after a line feed when the log is not empty.
void ZVHyperCardReportError(const char *p_format, ...) __attribute__((format(printf, 1, 2)));

// Text of the file: content text has carriage returns turned into line feeds and Mac characters into
// native ones; script text also turns the not-equal, less-or-equal, greater-or-equal and continuation
// characters into "<>", "<=", ">=" and a backslash. Names are kept byte for byte.
std::string ZVHyperCardConvertText(const uint8_t *p_bytes, size_t p_count, bool p_script);
// The file's style word as an engine text style: 0xFFFF is plain (0x55).
uint16_t ZVHyperCardConvertStyle(uint16_t p_word);

// The engine icon id for a button's icon id: 0 none, an imported icon's id kept, a built-in icon mapped,
// anything else 330.
uint32_t ZVHyperCardMapIcon(const ZVHyperCardImporter &p_importer, uint32_t p_icon);

// Installs the importer as the importer seam's body.
void ZVHyperCardInstallImporter();
