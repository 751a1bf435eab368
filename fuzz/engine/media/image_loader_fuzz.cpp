// The image decoders on arbitrary bytes: whatever the format detection picks (GIF, PNG, JPEG, BMP, netpbm,
// XBM, XPM, or an X Window Dump for anything unrecognised) is asked for its header and its frames, and the
// one-shot decoder runs on the same bytes. A stage either answers or fails; frames that come back have the
// header's size. Data that begins with the vector-drawing magic is also played into a small context, after
// which no path may be left pending on it while it is still sound. Overruns and leaks are the sanitizers' to find.
//
// With IMAGE_FUZZ_SEED_DIR set, start-up first writes seed files there: a small picture exported as PNG,
// GIF, JPEG, BMP, P6 and a P4 mask, with and without transparency, and small XBM, XPM, XWD and RLE8 BMP
// texts, and two compiled vector drawings; and hostile files the decoders once spent far too much on (an RLE
// bitmap of line ends for the pixel cap, XPM rows longer than a line buffer, one huge GIF image on a tiny
// screen, more GIF frames than the cap allows, a JPEG of 501 scans).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/image_bitmap.h"
#include "engine/media/image_codecs.h"
#include "engine/media/image_compressed_data.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_loader.h"
#include "engine/stacks/object_class_seams.h"
#include "foundation/foundation.h"
#include "foundation/string.h"
#include "graphics/context_private.h"
#include "graphics/drawing_player.h"
#include "graphics/graphics.h"
#include "tests/engine/media/progressive_jpeg.h"
#include "tests/graphics/drawing_writer.h"

namespace
{
void WriteSeed(const std::string &p_path, const std::vector<uint8_t> &p_bytes)
{
    FILE *t_file = fopen(p_path.c_str(), "wb");
    if (t_file == nullptr)
        return;
    fwrite(p_bytes.data(), 1, p_bytes.size(), t_file);
    fclose(t_file);
}

void WriteHostileSeeds(const std::string &p_folder)
{
    // 65535 x 2048 in RLE8 with two colours: 2,048 line ends and the end of the bitmap.
    std::vector<uint8_t> t_bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 8,
                                  0,   0,   1, 0, 8, 0, 1, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 2, 0,
                                  0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    for (int i = 0; i < 2048; i++)
        t_bmp.insert(t_bmp.end(), {0, 0});
    t_bmp.insert(t_bmp.end(), {0, 1});
    WriteSeed(p_folder + "/bmp-rle8-line-ends", t_bmp);

    // Rows of 3,000 characters.
    std::string t_xpm = "/* XPM */\nstatic char *a[] = {\n\"1500 2 2 2\",\n\"aa c #FF0000\",\n\"bb c blue\",\n";
    for (const char *t_code : {"aa", "bb"})
    {
        t_xpm += "\"";
        for (int i = 0; i < 1500; i++)
            t_xpm += t_code;
        t_xpm += "\",\n";
    }
    t_xpm += "};\n";
    WriteSeed(p_folder + "/xpm-long-rows", std::vector<uint8_t>(t_xpm.begin(), t_xpm.end()));

    // One 65535 x 32767 image on a 1 x 1 screen.
    WriteSeed(p_folder + "/gif-huge-image", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255,
                                             255, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 2, 2, 0x44, 0x01, 0,
                                             0x3B});

    // 600 images of 16 x 16 on a screen of 512 x 512: more frames (each a copy of the screen) than the cap
    // allows.
    ZVImageBitmap *t_bitmap = nullptr;
    std::vector<uint8_t> t_gif;
    if (ZVImageBitmapCreate(16, 16, t_bitmap))
    {
        ZVImageBitmapFill(t_bitmap, 0xFF0000FFu);
        if (ZVImageExportGIF(t_bitmap, false, t_gif) && t_gif.size() > 14)
        {
            t_gif[6] = t_gif[8] = 0;
            t_gif[7] = t_gif[9] = 2;
            // The image starts after the screen descriptor and its colour table; the trailer ends the file.
            size_t t_image = 13 + ((t_gif[10] & 0x80) != 0 ? 3u << ((t_gif[10] & 7) + 1) : 0);
            std::vector<uint8_t> t_many(t_gif.begin(), t_gif.begin() + long(t_image));
            for (int i = 0; i < 600; i++)
                t_many.insert(t_many.end(), t_gif.begin() + long(t_image), t_gif.end() - 1);
            t_many.push_back(0x3B);
            WriteSeed(p_folder + "/gif-many-frames", t_many);
        }
        ZVImageBitmapDestroy(t_bitmap);
    }

    WriteSeed(p_folder + "/jpeg-501-scans", ProgressiveJPEGWithScans(501));
}

void WriteSeeds(const std::string &p_folder)
{
    WriteHostileSeeds(p_folder);
    for (bool t_transparent : {false, true})
    {
        ZVImageBitmap *t_bitmap = nullptr;
        if (!ZVImageBitmapCreate(7, 5, t_bitmap))
            return;
        for (uint32_t i = 0; i < 35; i++)
            t_bitmap->Row(i / 7)[i % 7] =
                (t_transparent && i % 4 == 0 ? 0x00000000u : 0xFF000000u) | (i % 5) * 0x332211u;
        ZVImageBitmapCheckTransparency(t_bitmap);
        std::string t_suffix = t_transparent ? "-alpha" : "";
        std::vector<uint8_t> t_bytes;
        ZVImageMetadata t_metadata;
        t_metadata.flags = kZVImageMetadataHasDensity;
        t_metadata.density = 144.0;
        if (ZVImageExportPNG(t_bitmap, &t_metadata, t_bytes))
            WriteSeed(p_folder + "/png" + t_suffix, t_bytes);
        t_bytes.clear();
        if (ZVImageExportGIF(t_bitmap, t_transparent, t_bytes))
            WriteSeed(p_folder + "/gif" + t_suffix, t_bytes);
        t_bytes.clear();
        if (!t_transparent && ZVImageExportJPEG(t_bitmap, &t_metadata, 75, t_bytes))
            WriteSeed(p_folder + "/jpeg", t_bytes);
        for (int t_form = 0; t_form < 3; t_form++)
        {
            t_bytes.clear();
            bool t_ok = t_form == 0   ? ZVImageExportBMP(t_bitmap, t_bytes)
                        : t_form == 1 ? ZVImageExportPPM(t_bitmap, t_bytes)
                                      : ZVImageExportPBMMask(t_bitmap, t_bytes);
            if (t_ok)
                WriteSeed(p_folder + (t_form == 0 ? "/bmp" : t_form == 1 ? "/ppm" : "/pbm") + t_suffix, t_bytes);
        }
        ZVImageBitmapDestroy(t_bitmap);
    }
    auto t_text = [&](const char *p_name, const std::string &p_text) {
        WriteSeed(p_folder + "/" + p_name, std::vector<uint8_t>(p_text.begin(), p_text.end()));
    };
    t_text("xbm", "#define a_width 9\n#define a_height 2\n#define a_x_hot 1\nstatic char a_bits[] = {\n"
                  "0x01,0x00,0xff,0x01};\n");
    t_text("xpm", "/* XPM */\nstatic char *a[] = {\n\"3 2 3 1\",\n\"a c None\",\n\"b c #FF0000\",\n"
                  "\"c s x c light blue\",\n\"abc\",\n\"cba\"\n};\n");
    t_text("pgm-plain", "P2\n# c\n3 2\n1000\n0 500 1000\n1 2 3\n");
    std::vector<uint8_t> t_xwd;
    const uint32_t t_words[25] = {104, 7, 2, 8, 3, 2, 0, 0, 8, 0, 8, 8, 4, 3, 0, 0, 0, 8, 2, 2, 3, 2, 0, 0, 0};
    for (uint32_t t_word : t_words)
        for (int s = 24; s >= 0; s -= 8)
            t_xwd.push_back(uint8_t(t_word >> s));
    for (char c : std::string("win", 4))
        t_xwd.push_back(c);
    for (int i = 0; i < 2; i++)
        for (int b = 0; b < 12; b++)
            t_xwd.push_back(uint8_t(b == 3 ? i : b * 20 + i));
    for (uint8_t c : {0, 1, 0, 0, 1, 0, 1, 0})
        t_xwd.push_back(c);
    WriteSeed(p_folder + "/xwd", t_xwd);
    // A 4 × 2 RLE8 bitmap of two colours with a delta.
    std::vector<uint8_t> t_rle = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0,
                                  0,   0,   1, 0, 8, 0, 1, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  2,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 255, 255, 255, 0, 4, 1, 0, 0, 0, 2, 1, 1,
                                  2,   0,   0, 1};
    WriteSeed(p_folder + "/bmp-rle8", t_rle);
    // Shapes, paints and a path program with every segment kind.
    graphics_test::Drawing d;
    d.width = 32;
    d.height = 32;
    d.Op({2, 1}).F({1, 0, 0, 1}).Op({14}).F({1, 1, 14, 14, 3, 3});
    d.Op({2, 3, 1, 1}).F({6, 0, 0, 6, 8, 8}).Op({2}).F({1, 1, 0, 1, 0, 0.5f, 0, 1, 0, 1}).Op({16}).F({24, 8, 7, 5});
    d.Op({5, 4, 0, 0, 1}).F({0, 0, 1, 1, 0, 24, 8, 0.5f}).Op({7}).F({1.5f}).Op({9, 1, 8, 2, 10, 2}).F({2, 1.5f});
    d.Op({19, 6}).F({8, 17, 10, 30, 2, 22}).Op({1, 1}).F({1, 0, 0, 1, 16, 16});
    d.Op({20, 1, 5, 6, 7, 8, 3, 4, 9, 12, 13, 0, 0});
    d.F({2, 12, 5, 2, 10, 2, 12, 8, 14, 14, 10, 14, 3, 3, 1, 1, 2, 3, 2, 2, 6, 6, 0, 4, 4, 4, 4, 0, 8, 8});
    WriteSeed(p_folder + "/drawing", d.Bytes());
    graphics_test::Drawing t_lines;
    t_lines.Op({17, 18, 4, 15, 0}).F({0, 0, 9, 9, 1, 1, 5, 5, 3, 3, 2});
    WriteSeed(p_folder + "/drawing-lines", t_lines.Bytes());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!ZVFoundationInitialize())
        abort();
    ZVObjectClassesInstallSeams();
    if (!ZVGraphicsInitialize())
        abort();
    if (const char *t_folder = getenv("IMAGE_FUZZ_SEED_DIR"))
        WriteSeeds(t_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size)
{
    ZVImageLoader *t_loader = nullptr;
    if (ZVImageCreateLoader(p_data, p_size, t_loader))
    {
        uint32_t t_width = 0, t_height = 0, t_count = 0;
        int32_t t_x = 0, t_y = 0;
        ZVStringRef t_name = nullptr;
        ZVImageMetadata t_metadata;
        bool t_header = t_loader->GetGeometry(t_width, t_height);
        t_loader->GetHotSpot(t_x, t_y);
        if (t_loader->GetName(t_name))
            ZVValueRelease(t_name);
        t_loader->GetMetadata(t_metadata);
        t_loader->GetFrameCount(t_count);
        ZVImageFrame *t_frames = nullptr;
        if (t_loader->TakeFrames(t_frames, t_count))
        {
            // Every frame is a whole bitmap of the header's size.
            for (uint32_t i = 0; i < t_count; i++)
                if (!t_header || t_frames[i].bitmap == nullptr || t_frames[i].bitmap->width != t_width ||
                    t_frames[i].bitmap->height != t_height)
                    abort();
            ZVImageFramesFree(t_frames, t_count);
        }
        delete t_loader;
    }

    int32_t t_x = 0, t_y = 0;
    ZVStringRef t_name = nullptr;
    ZVImageCompressedData *t_record = nullptr;
    ZVImageBitmap *t_bitmap = nullptr;
    if (ZVImageDecode(p_data, p_size, t_x, t_y, t_name, t_record, t_bitmap))
    {
        if ((t_record == nullptr) == (t_bitmap == nullptr))
            abort();
        if (t_record != nullptr)
            ZVImageCompressedDataFree(t_record);
        if (t_bitmap != nullptr)
            ZVImageBitmapDestroy(t_bitmap);
        if (t_name != nullptr)
            ZVValueRelease(t_name);
    }
    if (p_size >= 3 && p_data[0] == 'Q' && p_data[1] == 'V' && p_data[2] == 'D')
    {
        ZVGContextRef t_context = nullptr;
        if (ZVGContextCreate(32, 32, true, t_context))
        {
            ZVGContextPlayDrawing(t_context, p_data, p_size, {0, 0, 32, 32}, {0, 0, 32, 32}, kZVGDefaultPaint);
            // A context that failed ignores everything, its pending path included.
            if (ZVGContextIsValid(t_context) && t_context->path != nullptr)
                abort();
            ZVGContextRelease(t_context);
        }
    }
    return 0;
}
