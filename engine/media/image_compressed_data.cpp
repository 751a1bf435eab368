// The stored-data record: creation, deep copy and freeing.
#include "engine/media/image_compressed_data.h"

#include <cstring>
#include <new>

// Creates, copies and frees records of stored image data, in which the record owns its data, mask,
// palette and plane blocks. All allocations are non-throwing and failure is returned as false.
// Copying fills a value-initialised record step by step, and any failure hands the partly built
// record to the free function, which works because blocks not yet made are still null.
bool ZVImageCompressedDataCreate(uint32_t p_compression, ZVImageCompressedData *&r_record)
{
    ZVImageCompressedData *t_record = new (std::nothrow) ZVImageCompressedData();
    if (t_record == nullptr)
        return false;
    t_record->compression = p_compression;
    r_record = t_record;
    return true;
}

bool ZVImageCopyBlock(const uint8_t *p_bytes, uint32_t p_length, uint8_t *&r_block)
{
    r_block = nullptr;
    // Nothing to copy counts as success with a null block, so false means only that memory ran
    // out.
    if (p_length == 0 || p_bytes == nullptr)
        return true;
    r_block = new (std::nothrow) uint8_t[p_length];
    if (r_block == nullptr)
        return false;
    std::memcpy(r_block, p_bytes, p_length);
    return true;
}

bool ZVImageCompressedDataAllocatePlanes(ZVImageCompressedData *p_record, uint32_t p_count)
{
    if (p_count == 0)
        return true;
    // The parentheses zero both arrays, so planes not yet filled are null and can be deleted. If
    // just one array is allocated, it stays in the record for the caller to free.
    p_record->planes = new (std::nothrow) uint8_t *[p_count]();
    p_record->plane_sizes = new (std::nothrow) uint32_t[p_count]();
    return p_record->planes != nullptr && p_record->plane_sizes != nullptr;
}

bool ZVImageCompressedDataCopy(const ZVImageCompressedData *p_record, ZVImageCompressedData *&r_copy)
{
    ZVImageCompressedData *t_copy = new (std::nothrow) ZVImageCompressedData();
    if (t_copy == nullptr)
        return false;
    t_copy->compression = p_record->compression;
    t_copy->width = p_record->width;
    t_copy->height = p_record->height;
    t_copy->depth = p_record->depth;
    // Must be set before any planes exist, since freeing the copy uses it as the number of planes.
    t_copy->color_count = p_record->color_count;
    t_copy->size = p_record->size;
    t_copy->mask_size = p_record->mask_size;
    bool t_ok = ZVImageCopyBlock(p_record->data, p_record->size, t_copy->data) &&
                ZVImageCopyBlock(p_record->mask, p_record->mask_size, t_copy->mask);
    if (t_ok && p_record->palette != nullptr && p_record->color_count != 0)
    {
        t_copy->palette = new (std::nothrow) ZVColor[p_record->color_count];
        t_ok = t_copy->palette != nullptr;
        if (t_ok)
            std::memcpy(t_copy->palette, p_record->palette, sizeof(ZVColor) * p_record->color_count);
    }
    if (t_ok && p_record->planes != nullptr)
    {
        t_ok = ZVImageCompressedDataAllocatePlanes(t_copy, p_record->color_count);
        // Stops at the first failed plane; the later ones remain null.
        for (uint32_t i = 0; t_ok && i < p_record->color_count; i++)
        {
            t_copy->plane_sizes[i] = p_record->plane_sizes[i];
            t_ok = ZVImageCopyBlock(p_record->planes[i], p_record->plane_sizes[i], t_copy->planes[i]);
        }
    }
    if (!t_ok)
    {
        ZVImageCompressedDataFree(t_copy);
        return false;
    }
    // The output is assigned only when the copy is complete.
    r_copy = t_copy;
    return true;
}

void ZVImageCompressedDataFree(ZVImageCompressedData *p_record)
{
    if (p_record == nullptr)
        return;
    delete[] p_record->data;
    delete[] p_record->mask;
    delete[] p_record->palette;
    // Each plane is freed before the array that points to it, so color_count must still match the
    // array's length.
    if (p_record->planes != nullptr)
        for (uint32_t i = 0; i < p_record->color_count; i++)
            delete[] p_record->planes[i];
    delete[] p_record->planes;
    delete[] p_record->plane_sizes;
    delete p_record;
}
