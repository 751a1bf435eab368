// Colour spaces of decoded images and the screen's transforms of them.
#include "engine/media/image_color_space.h"

#include <cstring>

#include "engine/objects/engine_globals.h"

// Connects decoded images with the screen's colour conversion and extracts ICC profile data. A
// transform is an opaque pointer made by the current screen: it is created from a colour space,
// applied to a bitmap's pixels in place, and then released, each step being forwarded to
// g_engine.screen and doing nothing when there is no screen. The profile functions use no engine
// state and work only on the bytes they are given.
void *ZVImageCreateColorTransform(const ZVColorSpaceInfo &p_space)
{
    return g_engine.screen != nullptr ? g_engine.screen->CreateColorTransform(p_space) : nullptr;
}

bool ZVImageApplyColorTransform(ZVImageBitmap *p_bitmap, void *p_transform)
{
    if (p_transform == nullptr || g_engine.screen == nullptr || p_bitmap->pixels == nullptr)
        return false;
    return g_engine.screen->ApplyColorTransform(p_transform, p_bitmap->pixels, p_bitmap->width, p_bitmap->height,
                                                p_bitmap->stride);
}

void ZVImageReleaseColorTransform(void *p_transform)
{
    if (p_transform != nullptr && g_engine.screen != nullptr)
        g_engine.screen->ReleaseColorTransform(p_transform);
}

uint32_t ZVImageProfileColorSpace(const uint8_t *p_profile, size_t p_length)
{
    // The header is 128 bytes; the data colour space is its word at 16.
    if (p_profile == nullptr || p_length < 128)
        return 0;
    // The word is big-endian, so the bytes C, M, Y, K give 0x434D594B, which equals
    // kZVImageProfileCMYK.
    return uint32_t(p_profile[16]) << 24 | uint32_t(p_profile[17]) << 16 | uint32_t(p_profile[18]) << 8 |
           uint32_t(p_profile[19]);
}

bool ZVImageAssembleJPEGProfile(const std::vector<ZVJPEGMarkerData> &p_app2_markers, std::vector<uint8_t> &r_profile)
{
    static const char kIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
    // Each sequence number's marker, in order; the count is that of the first marker.
    const ZVJPEGMarkerData *t_parts[256] = {};
    uint32_t t_count = 0;
    for (const ZVJPEGMarkerData &t_marker : p_app2_markers)
    {
        // 14 bytes are the identifier, the sequence number and the count. Testing the length first
        // keeps the comparison and the two reads below in bounds; other APP2 data is passed over.
        if (t_marker.length < 14 || std::memcmp(t_marker.data, kIdentifier, sizeof kIdentifier) != 0)
            continue;
        uint32_t t_sequence = t_marker.data[12], t_total = t_marker.data[13];
        if (t_count == 0)
            t_count = t_total;
        // Numbers are 1-based, and a filled slot means a duplicate.
        if (t_total != t_count || t_sequence == 0 || t_sequence > t_count || t_parts[t_sequence] != nullptr)
            return false;
        t_parts[t_sequence] = &t_marker;
    }
    if (t_count == 0)
        return false;
    size_t t_size = 0;
    for (uint32_t i = 1; i <= t_count; i++)
    {
        // A gap in the sequence makes the whole profile unusable.
        if (t_parts[i] == nullptr)
            return false;
        t_size += t_parts[i]->length - 14;
    }
    if (t_size == 0)
        return false;
    // r_profile is touched only after all checks, so a failure leaves its old content.
    r_profile.clear();
    r_profile.reserve(t_size);
    for (uint32_t i = 1; i <= t_count; i++)
        r_profile.insert(r_profile.end(), t_parts[i]->data + 14, t_parts[i]->data + t_parts[i]->length);
    return true;
}
