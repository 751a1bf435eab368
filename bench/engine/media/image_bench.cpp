// Decoding and resizing a 4000 × 3000 picture: the engine's BMP and netpbm decoders and its three resize
// qualities beside ImageMagick's convert doing the same to raw pixels in the same run (the process start
// is part of its time, as it is of any use of the tool), and the engine's PNG and JPEG loaders beside
// libpng and libjpeg called directly. Every side reads the file from disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/media/image_codecs.h"
#include "engine/media/image_formats.h"
#include "engine/media/image_loader.h"
#include "engine/media/image_scale.h"

namespace
{
// Benchmarks come in pairs whose names differ only in the ending, "/ours" or "/baseline". GetFiles
// builds one shared set of pictures on its first call and hands the same set to the later ones.
// Ours takes a file through ReadFile and DecodeOurs, then optionally a resize, while Convert
// starts a process for the same file and LibPNG and LibJPEG decode it in memory. Reading, decoding
// and freeing happen inside the timed loops; making the pictures happens before them.
constexpr uint32_t kWidth = 4000, kHeight = 3000;

// Benchmarks are registered with a pointer to one of these path members, because the paths
// themselves are known only once GetFiles has run.
struct Files
{
    // Stays false on an early return from GetFiles and becomes true only if all four exports
    // succeeded.
    bool ready = false;
    std::string folder, bmp, ppm, png, jpeg;
};

// A photograph-like picture (smooth gradients with fine noise), written once in every format.
const Files &GetFiles()
{
    static Files s_files;
    static bool s_made = false;
    if (s_made)
        return s_files;
    // Set before the work starts, so a failed attempt is not repeated: later calls return the same
    // set with ready still false.
    s_made = true;
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char t_template[] = "/tmp/qv-image-bench-XXXXXX";
    if (mkdtemp(t_template) == nullptr)
        return s_files;
    s_files.folder = t_template;
    ZVImageBitmap *t_bitmap = nullptr;
    if (!ZVImageBitmapCreate(kWidth, kHeight, t_bitmap))
        return s_files;
    // The fixed seed gives the same noise, and so the same picture, on every run; the unsigned
    // arithmetic wraps modulo 2^32.
    uint32_t t_state = 12345;
    for (uint32_t y = 0; y < kHeight; y++)
        for (uint32_t x = 0; x < kWidth; x++)
        {
            t_state = t_state * 1103515245 + 12345;
            // Takes bits 16 to 19, a value from 0 to 15, since the low bits of such a generator
            // repeat after short periods.
            uint32_t t_noise = (t_state >> 16) & 15;
            // The top byte is 0xFF throughout. For x = 2000 the gradient is 2000 * 255 / 4000 =
            // 127, and noise of 15 makes it 142. At x = 3999 it is 254, so noise of 2 gives 256,
            // which the mask wraps to 0 instead of letting it carry into the next channel.
            t_bitmap->Row(y)[x] = 0xFF000000u | ((x * 255 / kWidth + t_noise) & 0xFF) << 16 |
                                  ((y * 255 / kHeight + t_noise) & 0xFF) << 8 | (((x + y) / 30 + t_noise) & 0xFF);
        }
    auto t_write = [&](const std::string &p_name, const std::vector<uint8_t> &p_bytes) {
        std::string t_path = s_files.folder + "/" + p_name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the path is handed out.
        std::ofstream(t_path, std::ios::binary).write(reinterpret_cast<const char *>(p_bytes.data()),
                                                      std::streamsize(p_bytes.size()));
        return t_path;
    };
    std::vector<uint8_t> t_bytes;
    bool t_ok = ZVImageExportBMP(t_bitmap, t_bytes);
    s_files.bmp = t_write("picture.bmp", t_bytes);
    t_bytes.clear();
    // After one failure the remaining exporters are short-circuited and t_ok stays false.
    t_ok = t_ok && ZVImageExportPPM(t_bitmap, t_bytes);
    s_files.ppm = t_write("picture.ppm", t_bytes);
    t_bytes.clear();
    t_ok = t_ok && ZVImageExportPNG(t_bitmap, nullptr, t_bytes);
    s_files.png = t_write("picture.png", t_bytes);
    t_bytes.clear();
    t_ok = t_ok && ZVImageExportJPEG(t_bitmap, nullptr, 90, t_bytes);
    s_files.jpeg = t_write("picture.jpg", t_bytes);
    ZVImageBitmapDestroy(t_bitmap);
    s_files.ready = t_ok;
    return s_files;
}

std::vector<uint8_t> ReadFile(const std::string &p_path)
{
    // Opening at the end makes tellg return the file's size; the seek back to 0 is then needed
    // before reading.
    std::ifstream t_file(p_path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> t_bytes(size_t(t_file.tellg()));
    t_file.seekg(0);
    t_file.read(reinterpret_cast<char *>(t_bytes.data()), std::streamsize(t_bytes.size()));
    return t_bytes;
}

// Returns the first frame's bitmap, which the caller must destroy, or nullptr if decoding fails or
// yields no frames.
ZVImageBitmap *DecodeOurs(const std::string &p_path)
{
    std::vector<uint8_t> t_bytes = ReadFile(p_path);
    ZVImageFrame *t_frames = nullptr;
    uint32_t t_count = 0;
    if (!ZVImageDecodeFrames(t_bytes.data(), t_bytes.size(), t_frames, t_count) || t_count == 0)
        return nullptr;
    ZVImageBitmap *t_bitmap = t_frames[0].bitmap;
    // Detaches the bitmap from its frame, so freeing the frames cannot reach the one being
    // returned.
    t_frames[0].bitmap = nullptr;
    ZVImageFramesFree(t_frames, t_count);
    return t_bitmap;
}

// A negative p_quality means decode only; otherwise the value is the resize quality, and the
// picture is also scaled to 2000 × 1500.
void Ours(benchmark::State &p_state, const std::string Files::*p_file, int p_quality)
{
    const Files &t_files = GetFiles();
    if (!t_files.ready)
    {
        p_state.SkipWithError("the picture files could not be made");
        return;
    }
    for (auto _ : p_state)
    {
        ZVImageBitmap *t_bitmap = DecodeOurs(t_files.*p_file);
        if (t_bitmap == nullptr)
        {
            p_state.SkipWithError("decoding failed");
            return;
        }
        if (p_quality >= 0)
        {
            ZVImageBitmap *t_scaled = nullptr;
            if (!ZVImageBitmapScale(t_bitmap, kWidth / 2, kHeight / 2, uint32_t(p_quality), t_scaled))
                p_state.SkipWithError("resizing failed");
            ZVImageBitmapDestroy(t_scaled);
        }
        benchmark::DoNotOptimize(t_bitmap->pixels);
        ZVImageBitmapDestroy(t_bitmap);
    }
}

void Convert(benchmark::State &p_state, const std::string Files::*p_file, const char *p_resize)
{
    const Files &t_files = GetFiles();
    if (!t_files.ready)
    {
        p_state.SkipWithError("the picture files could not be made");
        return;
    }
    // An empty p_resize leaves a plain decode. The output goes to /dev/null, so no result file is
    // written.
    std::string t_command = "convert '" + t_files.*p_file + "' " + p_resize + " -depth 8 rgba:/dev/null";
    for (auto _ : p_state)
        if (std::system(t_command.c_str()) != 0)
        {
            p_state.SkipWithError("convert failed (is ImageMagick installed?)");
            return;
        }
}

void LibPNG(benchmark::State &p_state)
{
    const Files &t_files = GetFiles();
    for (auto _ : p_state)
    {
        std::vector<uint8_t> t_bytes = ReadFile(t_files.png);
        png_image t_image{};
        // The simplified libpng interface needs a zeroed structure with its version set before the
        // first call.
        t_image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&t_image, t_bytes.data(), t_bytes.size()))
        {
            p_state.SkipWithError("libpng failed");
            return;
        }
        // Chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: 4000 *
        // 3000 * 4 = 48,000,000 bytes.
        t_image.format = PNG_FORMAT_BGRA;
        std::vector<uint8_t> t_pixels(PNG_IMAGE_SIZE(t_image));
        // The row stride of 0 asks for tightly packed rows. t_bytes must still be alive here, as
        // the compressed data is read from it.
        png_image_finish_read(&t_image, nullptr, t_pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(t_pixels.data());
    }
}

void LibJPEG(benchmark::State &p_state)
{
    const Files &t_files = GetFiles();
    for (auto _ : p_state)
    {
        std::vector<uint8_t> t_bytes = ReadFile(t_files.jpeg);
        jpeg_decompress_struct t_info;
        jpeg_error_mgr t_error;
        // The error manager must be in place before jpeg_create_decompress, which can already
        // report through it.
        t_info.err = jpeg_std_error(&t_error);
        jpeg_create_decompress(&t_info);
        jpeg_mem_src(&t_info, t_bytes.data(), t_bytes.size());
        jpeg_read_header(&t_info, TRUE);
        // Must follow jpeg_read_header, which sets the default output colour space, and precede
        // jpeg_start_decompress, which fixes it.
        t_info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&t_info);
        std::vector<uint8_t> t_pixels(size_t(t_info.output_width) * t_info.output_height * 4);
        while (t_info.output_scanline < t_info.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, which both ends the loop and places
            // the next row: row 2 starts at byte 2 * 4000 * 4 = 32,000.
            JSAMPROW t_row = t_pixels.data() + size_t(t_info.output_scanline) * t_info.output_width * 4;
            jpeg_read_scanlines(&t_info, &t_row, 1);
        }
        jpeg_finish_decompress(&t_info);
        jpeg_destroy_decompress(&t_info);
        benchmark::DoNotOptimize(t_pixels.data());
    }
}

// The last statement has no semicolon, so each use supplies it.
#define QV_PAIR(name, file, quality, resize)                                                                   \
    BENCHMARK_CAPTURE(Ours, name, &Files::file, quality)                                                       \
        ->Name("image " #name " 4000x3000 vs convert/ours")                                                    \
        ->Unit(benchmark::kMillisecond);                                                                       \
    BENCHMARK_CAPTURE(Convert, name, &Files::file, resize)                                                     \
        ->Name("image " #name " 4000x3000 vs convert/baseline")                                                \
        ->Unit(benchmark::kMillisecond)

QV_PAIR(decode_bmp, bmp, -1, "");
QV_PAIR(decode_ppm, ppm, -1, "");
// The "!" in the geometry forces exactly 2000x1500, the size Ours gets by halving kWidth and
// kHeight.
QV_PAIR(decode_bmp_and_halve_nearest, bmp, kZVImageResizeNormal, "-filter Point -resize 2000x1500!");
QV_PAIR(decode_bmp_and_halve_bilinear, bmp, kZVImageResizeGood, "-filter Triangle -resize 2000x1500!");
QV_PAIR(decode_bmp_and_halve_cubic, bmp, kZVImageResizeBest, "-filter Catrom -resize 2000x1500!");

BENCHMARK_CAPTURE(Ours, decode_png, &Files::png, -1)
    ->Name("image decode_png 4000x3000 vs libpng/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LibPNG)->Name("image decode_png 4000x3000 vs libpng/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, decode_jpeg, &Files::jpeg, -1)
    ->Name("image decode_jpeg 4000x3000 vs libjpeg/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LibJPEG)->Name("image decode_jpeg 4000x3000 vs libjpeg/baseline")->Unit(benchmark::kMillisecond);
} // namespace
