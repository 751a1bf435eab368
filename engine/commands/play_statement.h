// The play command (and prepare, its twin for video clips): audio clips, video clips and players, with
// their transport words; prepare also decodes an image object or an image file ahead of use.
#pragma once

#include <cstdint>

#include "engine/script/statement.h"

class ZVExpression;
class ZVChunk;

// Parse errors of play.
enum : uint16_t
{
    kZVParseErrorPlayClip = 274,
    kZVParseErrorPlayLocation = 275,
    kZVParseErrorPlayOptions = 276,
    kZVParseErrorPlayTempo = 277,
    kZVParseErrorPlayStack = 278,
};

// Execution errors of play.
enum : uint32_t
{
    kZVExecErrorPlayOperand = 391,
    kZVExecErrorPlayLocation = 392,
    kZVExecErrorPlayOptions = 393,
};

class ZVPlay : public ZVStatement
{
  public:
    explicit ZVPlay(bool p_prepare) : m_prepare(p_prepare) {}
    ~ZVPlay() override;
    ZVParseStatus Parse(ZVScriptPoint &x_point) override;
    void Exec(ZVExecContext &x_context) override;

  private:
    enum Kind : uint8_t
    {
        kAudio,
        kVideo,
        kPlayer,
        kImage,
        kImageFile,
    };

    bool m_prepare;
    Kind m_kind = kAudio;
    // 0 play, or the transport action (player_play.h).
    uint32_t m_action = 0;
    bool m_looping = false;
    bool m_by_id = false;
    // "play stop" alone: stop the playing audio clip.
    bool m_stop_audio = false;
    ZVExpression *m_clip = nullptr;
    ZVChunk *m_stack = nullptr;
    ZVChunk *m_image = nullptr;
    ZVExpression *m_tempo = nullptr;
    ZVExpression *m_extra = nullptr;
    ZVExpression *m_location = nullptr;
    ZVExpression *m_options = nullptr;
};
