// The audio clip's property table: its size, where it plays and its loudness.
#include "engine/media/audio_clip.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"

namespace
{
// The accessors get an untyped target and neither cast is checked, so the rows may only be used
// with a ZVObjectPropertyTarget whose object is a ZVAudioClip.
ZVAudioClip *Self(void *p_target)
{
    return static_cast<ZVAudioClip *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

void GetSize(ZVExecContext &, void *p_target, uint32_t &r_size)
{
    r_size = Self(p_target)->GetSize();
}

// The destination is kept as one flag: set reads as 0 (external), clear as 1 (internal), the same
// numbers as in kPlayDestinationElements.
void GetPlayDestination(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetFlag(kZVAudioClipFlagExternal) ? 0 : 1;
}

// The reverse of the getter: 0 sets the flag and any other value clears it.
void SetPlayDestination(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetFlag(kZVAudioClipFlagExternal, p_value == 0);
}

void GetPlayLoudness(ZVExecContext &, void *p_target, int32_t &r_value)
{
    r_value = Self(p_target)->GetLoudness();
}

void SetPlayLoudness(ZVExecContext &, void *p_target, int32_t p_value)
{
    Self(p_target)->SetLoudness(p_value);
}

const ZVExecEnumTypeElement kPlayDestinationElements[] = {
    {"external", 0, false},
    {"internal", 1, false},
};

} // namespace

// The 2 is the length of kPlayDestinationElements and has to change with it.
const ZVExecEnumTypeInfo kZVAudioClipPlayDestinationTypeInfo = {"Interface.PlayDestination", 2, kPlayDestinationElements};

namespace
{

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// Sorted by id.
const ZVPropertyInfo kZVAudioClipPropertyRows[] = {
    {kZVPropertyIdPlayLoudness, false, kZVPropertyTypeInt16, nullptr, ZVPropertyAccessorOf(GetPlayLoudness),
     ZVPropertyAccessorOf(SetPlayLoudness), false, false, kObject},
    {kZVPropertyIdPlayDestination, false, kZVPropertyTypeEnum, &kZVAudioClipPlayDestinationTypeInfo,
     ZVPropertyAccessorOf(GetPlayDestination), ZVPropertyAccessorOf(SetPlayDestination), false, false, kObject},
    {kZVPropertyIdSize, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetSize), nullptr, false, false,
     kObject},
};
} // namespace

// The keyword extern gives this constant external linkage, which constants at namespace scope lack
// by default. The row count is computed from the array, so a new row needs only its place in the
// id order.
extern const ZVPropertyTable kZVAudioClipPropertyTable = {
    &kZVObjectPropertyTable, uint32_t(sizeof(kZVAudioClipPropertyRows) / sizeof(kZVAudioClipPropertyRows[0])),
    kZVAudioClipPropertyRows};
