// The line reading of XBM (XPM reads its lines whole, in place): one call takes at most p_size − 1 bytes
// and stops after the first line feed that follows other text, so a long line arrives in pieces and an
// empty line is joined to the next. False at the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/media/image_byte_reader.h"

inline bool ZVImageReadLine(ZVImageByteReader &x_reader, char *r_line, size_t p_size)
{
    if (x_reader.Remaining() == 0)
        return false;
    size_t t_length = 0;
    while (t_length + 1 < p_size && x_reader.Remaining() > 0)
    {
        char t_char = char(*x_reader.Here());
        x_reader.Skip(1);
        r_line[t_length++] = t_char;
        if (t_char == '\n' && t_length > 1)
            break;
    }
    r_line[t_length] = '\0';
    return true;
}

// "#define NAME VALUE": the name (cut before a known suffix, up to 127 characters), the suffix code
// (1 _width, 2 _height, 3 _x_hot, 4 _y_hot, 5 _format, 6 _ncolors, 7 _chars_per_pixel, 0 none) and the
// decimal value.
bool ZVXBMParseDefine(const char *p_line, char (&r_name)[128], uint32_t &r_code, uint32_t &r_value);
