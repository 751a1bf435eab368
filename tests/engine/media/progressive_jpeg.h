// A progressive JPEG made to have too many scans, for the image tests and the image loader's fuzz seeds:
// a 16 x 16 picture in libjpeg's usual progressive scans, its last scan repeated until the file has the
// scans asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// r_own_scans, when given, receives the scans libjpeg itself wrote.
inline std::vector<uint8_t> ProgressiveJPEGWithScans(uint32_t p_scans, uint32_t *r_own_scans = nullptr)
{
    jpeg_compress_struct t_info;
    jpeg_error_mgr t_error;
    t_info.err = jpeg_std_error(&t_error);
    jpeg_create_compress(&t_info);
    unsigned char *t_buffer = nullptr;
    unsigned long t_size = 0;
    jpeg_mem_dest(&t_info, &t_buffer, &t_size);
    t_info.image_width = 16;
    t_info.image_height = 16;
    t_info.input_components = 3;
    t_info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&t_info);
    jpeg_simple_progression(&t_info);
    jpeg_start_compress(&t_info, TRUE);
    std::vector<JSAMPLE> t_row(16 * 3);
    while (t_info.next_scanline < 16)
    {
        for (size_t i = 0; i < t_row.size(); i++)
            t_row[i] = JSAMPLE(i * 5 + t_info.next_scanline * 9);
        JSAMPROW t_rows[1] = {t_row.data()};
        jpeg_write_scanlines(&t_info, t_rows, 1);
    }
    jpeg_finish_compress(&t_info);
    jpeg_destroy_compress(&t_info);
    std::vector<uint8_t> t_file(t_buffer, t_buffer + t_size);
    std::free(t_buffer);
    // The scans are the start-of-scan markers (FF DA; no FF DA appears inside coded data, where FF is
    // always followed by 00); the last runs from its marker to the end-of-image marker.
    std::vector<size_t> t_starts;
    for (size_t i = 0; i + 1 < t_file.size(); i++)
        if (t_file[i] == 0xFF && t_file[i + 1] == 0xDA)
            t_starts.push_back(i);
    if (r_own_scans != nullptr)
        *r_own_scans = uint32_t(t_starts.size());
    if (t_starts.empty())
        return t_file;
    std::vector<uint8_t> t_last(t_file.begin() + long(t_starts.back()), t_file.end() - 2);
    std::vector<uint8_t> t_out(t_file.begin(), t_file.end() - 2);
    for (uint32_t i = uint32_t(t_starts.size()); i < p_scans; i++)
        t_out.insert(t_out.end(), t_last.begin(), t_last.end());
    t_out.insert(t_out.end(), {0xFF, 0xD9});
    return t_out;
}
