// The bodies of the global rows that keep a setting with a rule of its own: the beep, the default menubar,
// the recording settings, the special folders and the compatibility flags that scripts of older versions
// set (lockColormap, privateColors, editScripts, colorWorld, allowKeyInField, remapColor, lzwKey,
// allowFieldRedraw).
#pragma once

#include <cstdint>

#include "engine/objects/interface_settings.h"
#include "foundation/value.h"

class ZVExecContext;

// defaultMenubar names no group.
constexpr uint32_t kZVExecErrorNoMenubarGroup = 455;

// The beep: the loudness always reads 100 (there is no volume to set); pitch (Hz) and duration
// (milliseconds) keep what is set, -1 restoring their defaults; the sound is the screen's.
void ZVInterfaceGetBeepLoudness(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetBeepLoudness(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetBeepPitch(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetBeepPitch(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetBeepDuration(ZVExecContext &, void *, int32_t &r_value);
void ZVInterfaceSetBeepDuration(ZVExecContext &, void *, int32_t p_value);
void ZVInterfaceGetBeepSound(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVInterfaceSetBeepSound(ZVExecContext &x_context, void *, ZVStringRef p_value);

// The long name of the default menubar group, empty while there is none (or it was deleted).
void ZVInterfaceGetDefaultMenubar(ZVExecContext &x_context, void *, ZVStringRef &r_value);
// A group of that name on the default stack, else the text as a reference to a group; else 455.
void ZVInterfaceSetDefaultMenubar(ZVExecContext &x_context, void *, ZVStringRef p_value);
// The global menuBar: the long name of the menubar group in use (the focused stack's, else the default one),
// empty when there is none. Its setter ignores the value.
void ZVInterfaceGetMenuBar(ZVExecContext &x_context, void *, ZVStringRef &r_value);

void ZVInterfaceGetLzwKey(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVInterfaceSetLzwKey(ZVExecContext &, void *, ZVStringRef p_value);

// The playback settings, held by the template audio clip that every new clip copies: the loudness (0 to
// 100, a larger value is 100; the players and the sound device are told) and the destination
// ("external" 0, "internal" 1).
void ZVMultimediaGetPlayLoudness(ZVExecContext &, void *, uint32_t &r_value);
void ZVMultimediaSetPlayLoudness(ZVExecContext &, void *, uint32_t p_value);
void ZVMultimediaGetPlayDestination(ZVExecContext &, void *, int32_t &r_value);
void ZVMultimediaSetPlayDestination(ZVExecContext &, void *, int32_t p_value);

// The recording settings, snapped to what a recorder offers; recording is never on here.
void ZVMultimediaGetRecordRate(ZVExecContext &, void *, double &r_value);
void ZVMultimediaSetRecordRate(ZVExecContext &, void *, double p_value);
void ZVMultimediaGetRecordSampleSize(ZVExecContext &, void *, uint32_t &r_value);
void ZVMultimediaSetRecordSampleSize(ZVExecContext &, void *, uint32_t p_value);
void ZVMultimediaGetRecordChannels(ZVExecContext &, void *, uint32_t &r_value);
void ZVMultimediaSetRecordChannels(ZVExecContext &, void *, uint32_t p_value);
void ZVMultimediaGetRecordCompression(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVMultimediaSetRecordCompression(ZVExecContext &, void *, ZVStringRef p_value);
void ZVMultimediaGetRecordInput(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVMultimediaSetRecordInput(ZVExecContext &, void *, ZVStringRef p_value);
void ZVMultimediaGetSoundChannel(ZVExecContext &, void *, uint32_t &r_value);
void ZVMultimediaSetSoundChannel(ZVExecContext &, void *, uint32_t p_value);
void ZVMultimediaGetVideoClipPlayer(ZVExecContext &, void *, ZVStringRef &r_value);
void ZVMultimediaSetVideoClipPlayer(ZVExecContext &, void *, ZVStringRef p_value);

// The special folders as properties.
void ZVFilesGetEngineFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVFilesGetHomeFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVFilesGetDocumentsFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVFilesGetDesktopFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value);
void ZVFilesGetTemporaryFolderProperty(ZVExecContext &x_context, void *, ZVStringRef &r_value);
