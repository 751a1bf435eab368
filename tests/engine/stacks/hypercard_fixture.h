// A generator of small stacks of the classic Mac stack program, in the three containers: a data fork
// with two cards, a background, a button, a styled field and a picture; a resource fork with an icon, a
// cursor and a sound.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hypercard_fixture
{

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &x_bytes, size_t p_at, uint16_t p_value)
{
    if (x_bytes.size() < p_at + 2)
        x_bytes.resize(p_at + 2);
    x_bytes[p_at] = uint8_t(p_value >> 8);
    x_bytes[p_at + 1] = uint8_t(p_value);
}

inline void Put32(Bytes &x_bytes, size_t p_at, uint32_t p_value)
{
    Put16(x_bytes, p_at, uint16_t(p_value >> 16));
    Put16(x_bytes, p_at + 2, uint16_t(p_value));
}

inline void PutText(Bytes &x_bytes, size_t p_at, const std::string &p_text)
{
    if (x_bytes.size() < p_at + p_text.size())
        x_bytes.resize(p_at + p_text.size());
    memcpy(x_bytes.data() + p_at, p_text.data(), p_text.size());
}

// A block: size, type, id, then the body; padded to an even length.
inline Bytes Block(const char *p_type, uint32_t p_id, Bytes p_body)
{
    if (p_body.size() < 12)
        p_body.resize(12);
    if (p_body.size() & 1)
        p_body.push_back(0);
    Put32(p_body, 0, uint32_t(p_body.size()));
    PutText(p_body, 4, p_type);
    Put32(p_body, 8, p_id);
    return p_body;
}

// A part record of a card or background (format 2).
inline Bytes Part(uint16_t p_id, uint8_t p_type, uint8_t p_first, uint8_t p_second, uint8_t p_style, const std::string &p_name,
           const std::string &p_script)
{
    Bytes t_part(30, 0);
    Put16(t_part, 2, p_id);
    t_part[4] = p_type;
    t_part[5] = p_first;
    Put16(t_part, 6, 10);  // top
    Put16(t_part, 8, 20);  // left
    Put16(t_part, 10, 40); // bottom
    Put16(t_part, 12, 120);
    t_part[14] = p_second;
    t_part[15] = p_style;
    t_part[21] = 1;          // centred
    Put16(t_part, 22, 2002); // font id
    Put16(t_part, 24, 14);
    Put16(t_part, 26, 0x0100); // bold
    Put16(t_part, 28, 18);
    PutText(t_part, 30, p_name);
    t_part.push_back(0);
    t_part.push_back(0); // the byte between the name and the script
    PutText(t_part, t_part.size(), p_script);
    t_part.push_back(0);
    if (t_part.size() & 1)
        t_part.push_back(0);
    Put16(t_part, 0, uint16_t(t_part.size()));
    return t_part;
}

// A format-2 content record with style runs.
inline Bytes Content(int16_t p_part, const std::string &p_text, const std::vector<std::pair<uint16_t, uint16_t>> &p_runs)
{
    Bytes t_record(4, 0);
    Put16(t_record, 0, uint16_t(p_part));
    if (!p_runs.empty())
    {
        uint16_t t_formatting = uint16_t(2 + 4 * p_runs.size());
        Put16(t_record, 4, uint16_t(0x8000 | t_formatting));
        for (size_t i = 0; i < p_runs.size(); i++)
        {
            Put16(t_record, 6 + 4 * i, p_runs[i].first);
            Put16(t_record, 8 + 4 * i, p_runs[i].second);
        }
    }
    else
        t_record.push_back(0); // no formatting: one byte before the text
    PutText(t_record, t_record.size(), p_text);
    uint16_t t_length = uint16_t(t_record.size() - 4);
    Put16(t_record, 2, t_length);
    if (t_record.size() & 1)
        t_record.push_back(0);
    return t_record;
}

inline Bytes CardBody(bool p_card, uint32_t p_bitmap, uint8_t p_flags, uint32_t p_background, const std::vector<Bytes> &p_parts,
               const std::vector<Bytes> &p_contents, const std::string &p_name, const std::string &p_script)
{
    Bytes t_body(p_card ? 54 : 50, 0);
    Put32(t_body, 16, p_bitmap);
    t_body[20] = p_flags;
    if (p_card)
        Put32(t_body, 36, p_background);
    Put16(t_body, p_card ? 40 : 36, uint16_t(p_parts.size()));
    Put16(t_body, p_card ? 48 : 44, uint16_t(p_contents.size()));
    for (const Bytes &t_part : p_parts)
        t_body.insert(t_body.end(), t_part.begin(), t_part.end());
    for (const Bytes &t_content : p_contents)
        t_body.insert(t_body.end(), t_content.begin(), t_content.end());
    PutText(t_body, t_body.size(), p_name);
    t_body.push_back(0);
    PutText(t_body, t_body.size(), p_script);
    t_body.push_back(0);
    return t_body;
}

// A picture of 32 x 2 pixels: a black first row (0x82 writes a row of 0xFF), a second row of zero bytes.
inline Bytes BitmapBlock(uint32_t p_id)
{
    Bytes t_body(64, 0);
    Put16(t_body, 40, 5); // image top, left, bottom, right
    Put16(t_body, 42, 0);
    Put16(t_body, 44, 7);
    Put16(t_body, 46, 32);
    Put32(t_body, 56, 0); // no mask
    t_body.push_back(0x82);
    t_body.push_back(0x81);
    return Block("BMAP", p_id, t_body);
}

// The data fork of a small stack: two cards (listed in the page in the opposite order to the file), one
// background with a button, a card field with two style runs, a card picture. A test may give the first
// card other contents for its field (part -2).
inline Bytes DataFork(const std::vector<Bytes> &p_first_card_contents = {Content(-2, "ab\rcd", {{0, 0}, {3, 7}})})
{
    Bytes t_stak(2048, 0);
    t_stak[108] = 2;
    Put16(t_stak, 440, 300); // card height
    Put16(t_stak, 442, 400); // width
    // "on mouseUp\r  if 1 ≠ 2 then ¬\r" in the Mac character set.
    PutText(t_stak, 1536, std::string("on mouseUp\r  if 1 \xAD 2 then \xC2\r") + "end mouseUp");
    Bytes t_fork = Block("STAK", 0xFFFFFFFF, t_stak);

    // Two pages, the LIST naming the second first: the card order is the LIST's.
    Bytes t_list(48 + 12, 0);
    Put32(t_list, 16, 2);
    Put16(t_list, 28, 8);
    Put32(t_list, 48, 14);
    Put16(t_list, 52, 1);
    Put32(t_list, 54, 11);
    Put16(t_list, 58, 1);
    Bytes t_page(24 + 8 * 2, 0);
    Put32(t_page, 24, 100);
    t_page[24 + 4] = 0x10; // marked
    Bytes t_page2(24 + 8 * 2, 0);
    Put32(t_page2, 24, 200);
    // The zero entry that ends the page.
    Bytes t_font(24, 0);
    Put16(t_font, 18, 1);
    Put16(t_font, 24, 2002);
    PutText(t_font, 26, "Charcoal");
    t_font.push_back(0);
    Bytes t_style(26, 0);
    Put16(t_style, 18, 1);
    t_style.resize(26 + 24, 0);
    Put16(t_style, 26, 7);        // style number
    Put16(t_style, 26 + 10, 2002); // font
    Put16(t_style, 26 + 12, 0x0200); // italic
    Put16(t_style, 26 + 14, 24);

    Bytes t_background = CardBody(false, 0, 0x08, 0, {Part(1, 1, 0, 0x20, 3, "Go", "on mouseUp\rgo next\rend mouseUp")},
                                  {Content(1, "label", {})}, "Main", "");
    Bytes t_card1 = CardBody(true, 300, 0x40, 50, {Part(2, 2, 0x01, 0x40, 7, "Notes", "")},
                             p_first_card_contents, "First", "on openCard\rend openCard");
    Bytes t_card2 = CardBody(true, 0, 0, 50, {}, {}, "Second", "");

    for (const Bytes &t_block :
         {Block("LIST", 10, t_list), Block("PAGE", 11, t_page), Block("PAGE", 14, t_page2), Block("FTBL", 12, t_font), Block("STBL", 13, t_style),
          Block("BKGD", 50, t_background), Block("CARD", 100, t_card1), Block("CARD", 200, t_card2),
          BitmapBlock(300), Block("FREE", 0, {}), Block("TAIL", 0xFFFFFFFF, {})})
        t_fork.insert(t_fork.end(), t_block.begin(), t_block.end());
    return t_fork;
}

// A resource fork with one ICON, one CURS and one snd resource (format 1, 4 samples at 11025 Hz, base
// note 60).
inline Bytes ResourceFork()
{
    struct Resource
    {
        const char *type;
        uint16_t id;
        std::string name;
        Bytes data;
    };
    Bytes t_icon(128, 0);
    t_icon[0] = 0x80;
    Bytes t_cursor(68, 0);
    t_cursor[0] = 0xC0;
    t_cursor[32] = 0xE0;
    Put16(t_cursor, 64, 3);
    Put16(t_cursor, 66, 4);
    Bytes t_sound(20 + 22 + 4, 0);
    Put16(t_sound, 0, 1);
    Put32(t_sound, 16, 20); // the header at 20
    Put32(t_sound, 20 + 4, 4);
    Put16(t_sound, 20 + 8, 11025);
    t_sound[20 + 20] = 0;  // encoding
    t_sound[20 + 21] = 60; // base note
    t_sound[20 + 22] = 128;
    t_sound[20 + 23] = 255;
    t_sound[20 + 24] = 0;
    t_sound[20 + 25] = 130;
    const Resource kResources[] = {
        {"ICON", 2001, "star", t_icon}, {"CURS", 128, "", t_cursor}, {"snd ", 9000, "boing", t_sound}};

    Bytes t_data;
    std::vector<uint32_t> t_offsets;
    for (const Resource &t_resource : kResources)
    {
        t_offsets.push_back(uint32_t(t_data.size()));
        Bytes t_length(4);
        Put32(t_length, 0, uint32_t(t_resource.data.size()));
        t_data.insert(t_data.end(), t_length.begin(), t_length.end());
        t_data.insert(t_data.end(), t_resource.data.begin(), t_resource.data.end());
    }
    // The map: header, type list (three types of one resource each), references, names.
    Bytes t_map(30, 0);
    Put16(t_map, 28, 2);
    for (size_t i = 0; i < 3; i++)
    {
        size_t t_at = t_map.size();
        t_map.resize(t_at + 8, 0);
        PutText(t_map, t_at, kResources[i].type);
        Put16(t_map, t_at + 4, 0);
    }
    Bytes t_names;
    for (size_t i = 0; i < 3; i++)
    {
        size_t t_at = t_map.size();
        t_map.resize(t_at + 12, 0);
        Put16(t_map, t_at, kResources[i].id);
        if (kResources[i].name.empty())
            Put16(t_map, t_at + 2, 0xFFFF);
        else
        {
            Put16(t_map, t_at + 2, uint16_t(t_names.size()));
            t_names.push_back(uint8_t(kResources[i].name.size()));
            PutText(t_names, t_names.size(), kResources[i].name);
        }
        Put32(t_map, t_at + 4, t_offsets[i]);
    }
    Put16(t_map, 26, uint16_t(t_map.size()));
    t_map.insert(t_map.end(), t_names.begin(), t_names.end());

    Bytes t_fork(256, 0);
    Put32(t_fork, 0, 256);
    Put32(t_fork, 8, uint32_t(t_data.size()));
    t_fork.insert(t_fork.end(), t_data.begin(), t_data.end());
    t_fork.insert(t_fork.end(), t_map.begin(), t_map.end());
    return t_fork;
}

inline Bytes MacBinary(const Bytes &p_data, const Bytes &p_resources)
{
    Bytes t_file(128, 0);
    t_file[1] = 7;
    PutText(t_file, 2, "Fixture");
    PutText(t_file, 65, "STAKWILD");
    Put32(t_file, 83, uint32_t(p_data.size()));
    Put32(t_file, 87, uint32_t(p_resources.size()));
    t_file.insert(t_file.end(), p_data.begin(), p_data.end());
    t_file.resize(128 + (p_data.size() + 127) / 128 * 128, 0);
    t_file.insert(t_file.end(), p_resources.begin(), p_resources.end());
    return t_file;
}

// BinHex 4.0: header, data fork, two check bytes, resource fork, two check bytes; runs of a byte repeated
// more than three times as X 0x90 n; 0x90 itself as 0x90 0x00; six bits a character, 64 to a line.
inline std::string BinHex(const Bytes &p_data, const Bytes &p_resources)
{
    Bytes t_plain;
    std::string t_name = "Fixture";
    t_plain.push_back(uint8_t(t_name.size()));
    PutText(t_plain, t_plain.size(), t_name);
    t_plain.push_back(0);
    PutText(t_plain, t_plain.size(), "STAKWILD");
    t_plain.resize(t_plain.size() + 2, 0); // flags
    Bytes t_lengths(8);
    Put32(t_lengths, 0, uint32_t(p_data.size()));
    Put32(t_lengths, 4, uint32_t(p_resources.size()));
    t_plain.insert(t_plain.end(), t_lengths.begin(), t_lengths.end());
    t_plain.resize(t_plain.size() + 2, 0); // header check
    t_plain.insert(t_plain.end(), p_data.begin(), p_data.end());
    t_plain.resize(t_plain.size() + 2, 0);
    t_plain.insert(t_plain.end(), p_resources.begin(), p_resources.end());
    t_plain.resize(t_plain.size() + 2, 0);

    Bytes t_packed;
    for (size_t i = 0; i < t_plain.size();)
    {
        size_t t_run = 1;
        while (i + t_run < t_plain.size() && t_plain[i + t_run] == t_plain[i] && t_run < 255)
            t_run++;
        uint8_t b = t_plain[i];
        if (b == 0x90)
        {
            t_packed.push_back(0x90);
            t_packed.push_back(0);
            i++;
            continue;
        }
        t_packed.push_back(b);
        if (t_run > 3)
        {
            t_packed.push_back(0x90);
            t_packed.push_back(uint8_t(t_run));
            i += t_run;
        }
        else
            i++;
    }
    static const char kAlphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    std::string t_text = "(This file must be converted with BinHex 4.0)\r:";
    size_t t_column = 1;
    for (size_t i = 0; i < t_packed.size(); i += 3)
    {
        uint32_t t_group = uint32_t(t_packed[i]) << 16;
        size_t t_have = t_packed.size() - i;
        if (t_have > 1)
            t_group |= uint32_t(t_packed[i + 1]) << 8;
        if (t_have > 2)
            t_group |= t_packed[i + 2];
        size_t t_characters = t_have >= 3 ? 4 : t_have + 1;
        for (size_t k = 0; k < t_characters; k++)
        {
            t_text += kAlphabet[(t_group >> (18 - 6 * k)) & 63];
            if (++t_column == 64)
            {
                t_text += '\r';
                t_column = 0;
            }
        }
    }
    return t_text + ":\r";
}

// A format-1 data fork: one card with a NUL-terminated field text, its flags at 16; the stack block's card
// size is not read.
inline Bytes FormatOneFork()
{
    Bytes t_stak(2048, 0);
    t_stak[108] = 1;
    Put16(t_stak, 440, 300);
    Put16(t_stak, 442, 400);
    Bytes t_fork = Block("STAK", 0xFFFFFFFF, t_stak);
    Bytes t_background(46, 0);
    PutText(t_background, 46, std::string("Old\0\0", 5));
    Bytes t_card(50, 0);
    t_card[16] = 0x48; // cantDelete, dontSearch
    Put32(t_card, 32, 7);
    Put16(t_card, 36, 1);
    Put16(t_card, 44, 1);
    Bytes t_part = Part(3, 2, 0, 0, 2, "Old field", "");
    t_card.insert(t_card.end(), t_part.begin(), t_part.end());
    Put16(t_card, t_card.size(), uint16_t(-3));
    PutText(t_card, t_card.size(), std::string("one\rtwo\0Card\0\0", 14));
    for (const Bytes &t_block : {Block("BKGD", 7, t_background), Block("CARD", 8, t_card), Block("TAIL", 0xFFFFFFFF, {})})
        t_fork.insert(t_fork.end(), t_block.begin(), t_block.end());
    return t_fork;
}

} // namespace hypercard_fixture
