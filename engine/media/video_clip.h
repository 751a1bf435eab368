// The video clip (type 44): a whole movie file's bytes kept inside a stack, with a playback scale, an
// optional frame rate and a no-refresh flag. It never reads the movie itself: playing writes the bytes to
// a temporary file that a player plays.
//
// Stack-file record, after tag 21 (big-endian): the object part; size u32; size movie bytes; frame rate
// u16 only with flag 0x4000; the scale × 65535 as i32 only with flag 0x8000; the custom property sets.
#pragma once

#include <cstdint>

#include "engine/objects/engine_utilities.h"
#include "engine/objects/object.h"
#include "engine/objects/object_kind.h"
#include "foundation/value.h"

class ZVSystemFileHandle;

// Object flags of video clips.
constexpr uint32_t kZVVideoClipFlagFrameRate = 0x4000;
constexpr uint32_t kZVVideoClipFlagScale = 0x8000;
constexpr uint32_t kZVVideoClipFlagDontRefresh = 0x10000;

extern const ZVPropertyTable kZVVideoClipPropertyTable;

class ZVVideoClip : public ZVObject
{
    ZV_OBJECT_KIND(kZVChunkTypeVideoClip, "videoclip", &kZVVideoClipPropertyTable, &ZVObjectVisitor::OnVideoClip)

  public:
    ZVVideoClip();
    // Scale, frame rate and flags with the object, and a copy of the movie bytes.
    ZVVideoClip(const ZVVideoClip &p_source);
    ~ZVVideoClip() override;

    // Leaves its stack's list ("deleteVideoclip") when it may be deleted.
    bool Delete() override;
    // Joins the default stack's list with a new id ("newVideoclip").
    void Paste() override;

    ZVIOStatus Save(ZVStreamRef p_stream, uint32_t p_version);
    ZVIOStatus Load(ZVStreamRef p_stream, uint32_t p_version);

    // Names the clip after the path's last component, then reads the whole file as the movie bytes; false
    // when the read falls short (the bytes read so far stay).
    bool Import(ZVStringRef p_path, ZVSystemFileHandle *p_file);
    // The movie bytes into a new temporary file whose path the caller then owns. False without bytes, when
    // the file cannot be opened, or when the write fails (the file is then deleted).
    bool WriteTempFile(ZVStringRef &r_path);

    double GetScale() const { return m_scale; }
    // Marks the scale as set for good.
    void SetScale(double p_scale);
    uint16_t GetFrameRate() const { return m_frame_rate; }
    void SetFrameRate(uint16_t p_rate) { m_frame_rate = p_rate; }
    uint32_t GetSize() const { return m_size; }
    const uint8_t *GetData() const { return m_data; }
    // Copies the bytes; false when memory runs out.
    bool SetData(const uint8_t *p_bytes, uint32_t p_size);

  private:
    double m_scale = 1.0;
    uint16_t m_frame_rate = 0;
    uint8_t *m_data = nullptr;
    uint32_t m_size = 0;
};

// The clip behind an object pointer (type 44); null for anything else.
ZVVideoClip *ZVVideoClipCast(ZVObject *p_object);
