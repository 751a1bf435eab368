// The global rows with a rule of their own beside the plain settings.
#include "engine/exec/global_setting_properties.h"

#include "engine/exec/exec_folders.h"
#include "engine/media/audio_clip.h"
#include "engine/media/player.h"
#include "engine/objects/engine_globals.h"
#include "engine/objects/object_properties.h"
#include "engine/runtime/screen.h"
#include "engine/script/debugger.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/menubar.h"
#include "engine/stacks/object_templates.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_lookup.h"
#include "foundation/name.h"
#include "foundation/string.h"

namespace
{

void ReplaceText(ZVStringRef &x_slot, ZVStringRef p_value)
{
    ZVStringRef t_old = x_slot;
    x_slot = p_value != nullptr ? ZVValueRetain(p_value) : nullptr;
    ZVValueRelease(t_old);
}

void GetText(ZVExecContext &x_context, ZVStringRef p_slot, ZVStringRef &r_value)
{
    r_value = ZVValueRetain(p_slot != nullptr ? p_slot : kZVEmptyString);
    (void)x_context;
}

// A four-character code as its text, and the first four characters of a text as a code (shorter texts
// are padded with spaces, as the codes themselves are).
void FormatCode(ZVExecContext &x_context, uint32_t p_code, ZVStringRef &r_value)
{
    char_t t_chars[4] = {char_t(p_code >> 24), char_t(p_code >> 16), char_t(p_code >> 8), char_t(p_code)};
    if (!ZVStringCreateWithNativeChars(t_chars, 4, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

uint32_t ParseCode(ZVStringRef p_value)
{
    uint32_t t_code = 0;
    uint32_t t_length = ZVStringGetLength(p_value);
    for (uint32_t i = 0; i < 4; i++)
    {
        unichar_t t_char = i < t_length ? ZVStringGetCharAtIndex(p_value, i) : ' ';
        t_code = t_code << 8 | (t_char < 256 ? t_char : '?');
    }
    return t_code;
}

} // namespace

// ---- The beep.

void ZVInterfaceGetBeepLoudness(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = 100;
}
void ZVInterfaceSetBeepLoudness(ZVExecContext &, void *, int32_t) {}
void ZVInterfaceGetBeepPitch(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = g_interface_settings.beep_pitch;
}
void ZVInterfaceSetBeepPitch(ZVExecContext &, void *, int32_t p_value)
{
    g_interface_settings.beep_pitch = p_value == -1 ? kZVInterfaceBeepPitchDefault : p_value;
}
void ZVInterfaceGetBeepDuration(ZVExecContext &, void *, int32_t &r_value)
{
    r_value = g_interface_settings.beep_duration;
}
void ZVInterfaceSetBeepDuration(ZVExecContext &, void *, int32_t p_value)
{
    g_interface_settings.beep_duration = p_value == -1 ? kZVInterfaceBeepDurationDefault : p_value;
}

void ZVInterfaceGetBeepSound(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    const char *t_sound = g_engine.screen != nullptr ? g_engine.screen->GetBeepSound() : nullptr;
    if (t_sound == nullptr)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!ZVStringCreateWithCString(t_sound, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}
// A sound the screen refuses ends the statement in error, with no number: the screen says nothing of why.
void ZVInterfaceSetBeepSound(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    if (g_engine.screen == nullptr || !g_engine.screen->SetBeepSound(p_value))
        x_context.SetStatus(kZVExecStatusError);
}

// ---- The default menubar.

static void GetGroupLongName(ZVExecContext &x_context, ZVObject *p_group, ZVStringRef &r_value)
{
    if (p_group == nullptr)
    {
        r_value = ZVValueRetain(kZVEmptyString);
        return;
    }
    if (!p_group->GetNames(kZVObjectNameFormLongName, r_value))
    {
        r_value = nullptr;
        x_context.SetStatus(kZVExecStatusError);
    }
}

void ZVInterfaceGetDefaultMenubar(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    GetGroupLongName(x_context, g_interface_settings.default_menubar.Get(), r_value);
}

void ZVInterfaceGetMenuBar(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    GetGroupLongName(x_context, ZVMenubarGetInUse(), r_value);
}

void ZVInterfaceSetDefaultMenubar(ZVExecContext &x_context, void *, ZVStringRef p_value)
{
    ZVObject *t_group = nullptr;
    ZVStack *t_stack = ZVStackFromObject(ZVEngineGetDefaultStack());
    ZVAutoRelease<ZVNameRef> t_name;
    if (t_stack != nullptr && ZVNameCreate(p_value, t_name.Out()))
        t_group = ZVStackFindObjectByName(t_stack, kZVChunkTypeGroup, t_name.Get());
    if (t_group == nullptr)
    {
        uint32_t t_part = 0;
        ZVObject *t_object = nullptr;
        if (ZVInterfaceResolveObjectText(x_context, p_value, t_object, t_part) && t_object != nullptr &&
            t_object->GetType() == kZVChunkTypeGroup)
            t_group = t_object;
    }
    if (t_group == nullptr)
    {
        x_context.Throw(kZVExecErrorNoMenubarGroup, p_value);
        return;
    }
    g_interface_settings.default_menubar = ZVObjectHandle(t_group);
    ZVScreenRefreshMenuBar();
}

void ZVInterfaceGetLzwKey(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    GetText(x_context, g_interface_settings.lzw_key, r_value);
}
void ZVInterfaceSetLzwKey(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_interface_settings.lzw_key, p_value);
}

// ---- Playback.

static ZVAudioClip *TemplateClip()
{
    return ZVAudioClipCast(ZVEngineGetTemplate(kZVTemplateKindAudioClip));
}

// There is no sound device to ask for its volume (it reads 0 here), so the loudness is the one clips get.
void ZVMultimediaGetPlayLoudness(ZVExecContext &, void *, uint32_t &r_value)
{
    ZVAudioClip *t_clip = TemplateClip();
    r_value = t_clip != nullptr ? t_clip->GetLoudness() : 100;
}

void ZVMultimediaSetPlayLoudness(ZVExecContext &, void *, uint32_t p_value)
{
    uint32_t t_loudness = p_value > 100 ? 100 : p_value;
    ZVPlayerBroadcastLoudness(t_loudness);
    ZVAudioClipSetVolume(t_loudness);
    if (ZVAudioClip *t_clip = TemplateClip())
        t_clip->SetLoudness(int32_t(t_loudness));
}

void ZVMultimediaGetPlayDestination(ZVExecContext &, void *, int32_t &r_value)
{
    ZVAudioClip *t_clip = TemplateClip();
    r_value = t_clip != nullptr && t_clip->GetFlag(kZVAudioClipFlagExternal) ? 0 : 1;
}

void ZVMultimediaSetPlayDestination(ZVExecContext &, void *, int32_t p_value)
{
    if (ZVAudioClip *t_clip = TemplateClip())
        t_clip->SetFlag(kZVAudioClipFlagExternal, p_value == 0);
}

// ---- Recording.

void ZVMultimediaGetRecordRate(ZVExecContext &, void *, double &r_value)
{
    r_value = g_engine.record_rate;
}
// The rates a recorder offers (kHz), each taking the rates up to its bound.
void ZVMultimediaSetRecordRate(ZVExecContext &, void *, double p_value)
{
    static const struct
    {
        double bound;
        double rate;
    } kRates[] = {{9.5125, 8}, {11.076, 11.025}, {16.5885, 12}, {22.1525, 22.05},
                  {27.1275, 24}, {38.05, 32},     {46.05, 44.1}};
    double t_rate = 48;
    for (const auto &t_row : kRates)
        if (p_value <= t_row.bound)
        {
            t_rate = t_row.rate;
            break;
        }
    g_engine.record_rate = t_rate;
}
void ZVMultimediaGetRecordSampleSize(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_engine.record_sample_size;
}
void ZVMultimediaSetRecordSampleSize(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.record_sample_size = p_value < 9 ? 8 : 16;
}
void ZVMultimediaGetRecordChannels(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_engine.record_channels;
}
void ZVMultimediaSetRecordChannels(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.record_channels = p_value > 1 ? 2 : 1;
}
void ZVMultimediaGetRecordCompression(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    FormatCode(x_context, g_engine.record_compression, r_value);
}
void ZVMultimediaSetRecordCompression(ZVExecContext &, void *, ZVStringRef p_value)
{
    g_engine.record_compression = ParseCode(p_value);
}
void ZVMultimediaGetRecordInput(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    FormatCode(x_context, g_engine.record_input, r_value);
}
void ZVMultimediaSetRecordInput(ZVExecContext &, void *, ZVStringRef p_value)
{
    g_engine.record_input = ParseCode(p_value);
}
void ZVMultimediaGetSoundChannel(ZVExecContext &, void *, uint32_t &r_value)
{
    r_value = g_engine.sound_channel;
}
void ZVMultimediaSetSoundChannel(ZVExecContext &, void *, uint32_t p_value)
{
    g_engine.sound_channel = p_value;
}
void ZVMultimediaGetVideoClipPlayer(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    GetText(x_context, g_engine.video_clip_player, r_value);
}
void ZVMultimediaSetVideoClipPlayer(ZVExecContext &, void *, ZVStringRef p_value)
{
    ReplaceText(g_engine.video_clip_player, p_value);
}

// ---- Special folders.

void ZVFilesGetEngineFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVFilesGetEngineFolder(x_context, r_value);
}
void ZVFilesGetHomeFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVFilesGetHomeFolder(x_context, r_value);
}
void ZVFilesGetDocumentsFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVFilesGetDocumentsFolder(x_context, r_value);
}
void ZVFilesGetDesktopFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVFilesGetDesktopFolder(x_context, r_value);
}
void ZVFilesGetTemporaryFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value)
{
    ZVFilesGetTemporaryFolder(x_context, r_value);
}
