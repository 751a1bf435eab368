// The resampled representation (kind 8).
#include <algorithm>
#include <new>

#include "engine/media/image_rep.h"
#include "engine/media/image_scale.h"

// Presents another representation's frames at a fixed target size, optionally mirrored.
// ZVImageRepCreateResampled builds the object, and Init gives it the target and a reference on the
// source, which the destructor drops; a failed Init takes no reference, hence the null test.
// LoadHeader answers from the target size and the source's frame count, while LoadFrames locks,
// scales and flips one source frame at a time.
ZVResampledImageRep::~ZVResampledImageRep()
{
    if (m_source != nullptr)
        m_source->Release();
}

bool ZVResampledImageRep::Init(uint32_t p_width, uint32_t p_height, bool p_flip_horizontal, bool p_flip_vertical,
                               ZVImageRep *p_source)
{
    if (p_source == nullptr || !ZVImageBitmapSizeIsValid(p_width, p_height))
        return false;
    m_target_width = p_width;
    m_target_height = p_height;
    m_flip_horizontal = p_flip_horizontal;
    m_flip_vertical = p_flip_vertical;
    m_source = p_source->Retain();
    return true;
}

bool ZVResampledImageRep::LoadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count)
{
    uint32_t t_count;
    if (!m_source->GetFrameCount(t_count) || t_count == 0)
        return false;
    r_width = m_target_width;
    r_height = m_target_height;
    r_frame_count = t_count;
    return true;
}

bool ZVResampledImageRep::LoadFrames(ZVImageFrame *&r_frames, uint32_t &r_count)
{
    uint32_t t_count, t_width, t_height;
    if (!m_source->GetFrameCount(t_count) || t_count == 0 || !m_source->GetGeometry(t_width, t_height) ||
        t_width == 0 || t_height == 0)
        return false;
    // The larger of the two ratios, so that neither side is requested below what the target needs:
    // 400 × 300 to 100 × 150 gives max(0.25, 0.5) = 0.5.
    const float t_density = std::max(float(m_target_width) / float(t_width), float(m_target_height) / float(t_height));
    ZVImageFrame *t_frames = new (std::nothrow) ZVImageFrame[t_count];
    if (t_frames == nullptr)
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        ZVImageBitmap *t_source = nullptr;
        // A frame whose duration can't be read is not locked, which is why the unlock sits inside
        // the success branch, where it also covers a failed scale.
        bool t_ok = m_source->GetFrameDuration(i, t_frames[i].duration) &&
                    m_source->LockBitmapFrame(i, t_density, t_source);
        if (t_ok)
        {
            t_ok = ZVImageBitmapScale(t_source, m_target_width, m_target_height, kZVImageResizeBest,
                                      t_frames[i].bitmap);
            m_source->UnlockBitmapFrame(i, t_source);
        }
        if (!t_ok)
        {
            // The whole array goes, including frames the loop has not reached yet.
            ZVImageFramesFree(t_frames, t_count);
            return false;
        }
        ZVImageBitmapFlip(t_frames[i].bitmap, m_flip_horizontal, m_flip_vertical);
        t_frames[i].x_scale = 1.0f;
        t_frames[i].y_scale = 1.0f;
    }
    r_frames = t_frames;
    r_count = t_count;
    return true;
}

bool ZVImageRepCreateResampled(uint32_t p_width, uint32_t p_height, bool p_flip_horizontal, bool p_flip_vertical,
                               ZVImageRep *p_source, ZVImageRep *&r_rep)
{
    ZVResampledImageRep *t_rep = new (std::nothrow) ZVResampledImageRep();
    if (t_rep == nullptr)
        return false;
    // This reference passes to the caller through r_rep, or is given back below when Init refuses
    // the size or source.
    t_rep->Retain();
    if (!t_rep->Init(p_width, p_height, p_flip_horizontal, p_flip_vertical, p_source))
    {
        t_rep->Release();
        return false;
    }
    r_rep = t_rep;
    return true;
}
