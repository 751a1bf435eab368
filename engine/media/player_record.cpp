// The player's stack-file record (tag 23). Its flags (looping, the selection display and the rest) travel in
// the object part's flag word; volume, balance, pan and dontUseQT are not stored.
#include "engine/media/player.h"

#include <cmath>
#include <cstdint>

#include "engine/objects/custom_properties.h"
#include "engine/objects/object_record.h"
#include "engine/objects/object_stream.h"
#include "engine/stacks/stack_file.h"
#include "engine/objects/io_try.h"

namespace
{
// The rate is stored as a fraction of ten in 31 bits.
constexpr double kRateUnit = 2147483647.0;
constexpr double kRateRange = 10.0;

int32_t StoredRate(double p_rate)
{
    double t_units = p_rate / kRateRange * kRateUnit;
    // A rate beyond ±10 cannot be held; it is kept at the limit rather than wrapped.
    if (!(t_units < 2147483647.0))
        return t_units != t_units ? 0 : INT32_MAX;
    if (t_units <= -2147483648.0)
        return INT32_MIN;
    // A rate read from a file comes back to the units it was read from, though the division and the
    // multiplication may leave it a hair below them; only a real fraction is truncated.
    double t_nearest = std::nearbyint(t_units);
    if (std::fabs(t_units - t_nearest) < 1e-6)
        return int32_t(t_nearest);
    return int32_t(t_units);
}
} // namespace

ZVIOStatus ZVPlayer::Save(ZVStreamRef p_stream, uint32_t, bool p_force_extended, uint32_t p_version)
{
    // A clip's player is the play command's, not the stack's: nothing of it goes into a file, not even its
    // property sets, which would stand there without their record.
    if (IsClipMode())
        return kZVIOStatusNormal;
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    ZV_TRY(ZVIOWriteUInt8(p_stream, kZVStackFileTagPlayer));
    ZV_TRY(ZVObjectSave(this, p_stream, false, p_force_extended, p_version));
    ZV_TRY(ZVIOWriteStringForm(p_stream, m_file_name != nullptr ? m_file_name : kZVEmptyString, t_new_form, 2));
    ZV_TRY(ZVIOWriteUInt32(p_stream, uint32_t(m_start_time)));
    ZV_TRY(ZVIOWriteUInt32(p_stream, uint32_t(m_end_time)));
    ZV_TRY(ZVIOWriteInt32(p_stream, StoredRate(m_play_rate)));
    ZV_TRY(ZVIOWriteStringForm(p_stream, m_callbacks != nullptr ? m_callbacks : kZVEmptyString, t_new_form, 2));
    return ZVObjectSavePropertySetRecords(this, p_stream, p_version);
}

ZVIOStatus ZVPlayer::Load(ZVStreamRef p_stream, uint32_t p_version)
{
    bool t_new_form = p_version >= kZVStackFileVersion7000;
    ZV_TRY(ZVObjectLoad(this, p_stream, p_version));
    ZVStringRef t_file_name = nullptr;
    ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_file_name));
    if (m_file_name != nullptr)
        ZVValueRelease(m_file_name);
    m_file_name = t_file_name;
    uint32_t t_start, t_end;
    ZV_TRY(ZVIOReadUInt32(p_stream, t_start));
    ZV_TRY(ZVIOReadUInt32(p_stream, t_end));
    m_start_time = t_start;
    m_end_time = t_end;
    int32_t t_rate;
    ZV_TRY(ZVIOReadInt32(p_stream, t_rate));
    m_play_rate = t_rate * kRateRange / kRateUnit;
    ZVStringRef t_callbacks = nullptr;
    ZV_TRY(ZVIOReadStringForm(p_stream, t_new_form, 2, t_callbacks));
    if (m_callbacks != nullptr)
        ZVValueRelease(m_callbacks);
    m_callbacks = t_callbacks;
    return ZVObjectLoadPropertySetRecords(this, p_stream, p_version);
}

