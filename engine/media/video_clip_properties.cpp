// The video clip's property table: refresh, frame rate, scale, size and the movie bytes as text.
#include "engine/media/video_clip.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/exec_context.h"
#include "foundation/memory.h"
#include "foundation/string.h"

namespace
{
// The casts are unchecked: p_target has to be a ZVObjectPropertyTarget whose object is a video
// clip, which holds as long as these accessors are reached only through the clip's own table.
ZVVideoClip *Self(void *p_target)
{
    return static_cast<ZVVideoClip *>(static_cast<ZVObjectPropertyTarget *>(p_target)->object);
}

void GetDontRefresh(ZVExecContext &, void *p_target, bool &r_flag)
{
    r_flag = Self(p_target)->GetFlag(kZVVideoClipFlagDontRefresh);
}

void SetDontRefresh(ZVExecContext &, void *p_target, bool p_flag)
{
    Self(p_target)->SetFlag(kZVVideoClipFlagDontRefresh, p_flag);
}

// x_rate comes in pointing at the caller's storage. Setting the pointer itself to null reports
// that no rate is set; otherwise the value is written through it. The flag decides, since a stored
// 0 is a rate like any other number.
void GetFrameRate(ZVExecContext &, void *p_target, uint32_t *&x_rate)
{
    ZVVideoClip *t_clip = Self(p_target);
    if (!t_clip->GetFlag(kZVVideoClipFlagFrameRate))
    {
        x_rate = nullptr;
        return;
    }
    *x_rate = t_clip->GetFrameRate();
}

// Null takes the rate away: only the flag is cleared, and the old number stays in the clip, unseen
// by GetFrameRate and not saved. The flag has to be set here because the clip's own SetFrameRate
// stores the number alone.
void SetFrameRate(ZVExecContext &, void *p_target, uint32_t *p_rate)
{
    ZVVideoClip *t_clip = Self(p_target);
    t_clip->SetFlag(kZVVideoClipFlagFrameRate, p_rate != nullptr);
    if (p_rate != nullptr)
        t_clip->SetFrameRate(uint16_t(*p_rate));
}

void GetScale(ZVExecContext &, void *p_target, double &r_scale)
{
    r_scale = Self(p_target)->GetScale();
}

// Goes through the clip's setter, which also raises the flag that has the scale written on save.
void SetScale(ZVExecContext &, void *p_target, double p_scale)
{
    Self(p_target)->SetScale(p_scale);
}

void GetSize(ZVExecContext &, void *p_target, uint32_t &r_size)
{
    r_size = Self(p_target)->GetSize();
}

// Each movie byte is one native character.
void GetText(ZVExecContext &x_context, void *p_target, ZVStringRef &r_text)
{
    ZVVideoClip *t_clip = Self(p_target);
    if (!ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(t_clip->GetData()), t_clip->GetSize(),
                                       r_text))
        x_context.SetStatus(kZVExecStatusError);
}

// The converted characters are a temporary buffer: SetData makes its own copy, so they are freed
// here whether it worked or not. On either failure the clip keeps its old bytes and the context
// gets an error status.
void SetText(ZVExecContext &x_context, void *p_target, ZVStringRef p_text)
{
    char_t *t_chars = nullptr;
    uint32_t t_count = 0;
    if (!ZVStringConvertToNative(p_text != nullptr ? p_text : kZVEmptyString, t_chars, t_count))
    {
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    if (!Self(p_target)->SetData(reinterpret_cast<const uint8_t *>(t_chars), t_count))
        x_context.SetStatus(kZVExecStatusError);
    ZVMemoryDeallocate(t_chars);
}

constexpr ZVPropertyChunkKind kObject = kZVPropertyChunkKindObject;

// Sorted by id.
const ZVPropertyInfo kZVVideoClipPropertyRows[] = {
    {kZVPropertyIdSize, false, kZVPropertyTypeUInt32, nullptr, ZVPropertyAccessorOf(GetSize), nullptr, false, false,
     kObject},
    {kZVPropertyIdDontRefresh, false, kZVPropertyTypeBool, nullptr, ZVPropertyAccessorOf(GetDontRefresh),
     ZVPropertyAccessorOf(SetDontRefresh), false, false, kObject},
    {kZVPropertyIdFrameRate, false, kZVPropertyTypeOptionalUInt16, nullptr, ZVPropertyAccessorOf(GetFrameRate),
     ZVPropertyAccessorOf(SetFrameRate), false, false, kObject},
    {kZVPropertyIdScale, false, kZVPropertyTypeDouble, nullptr, ZVPropertyAccessorOf(GetScale),
     ZVPropertyAccessorOf(SetScale), false, false, kObject},
    {kZVPropertyIdText, false, kZVPropertyTypeString, nullptr, ZVPropertyAccessorOf(GetText),
     ZVPropertyAccessorOf(SetText), false, false, kObject},
};
} // namespace

// Refers to the general object table first and counts the rows from the array, so a row added
// above, in id order, needs no change here.
extern const ZVPropertyTable kZVVideoClipPropertyTable = {
    &kZVObjectPropertyTable, uint32_t(sizeof(kZVVideoClipPropertyRows) / sizeof(kZVVideoClipPropertyRows[0])),
    kZVVideoClipPropertyRows};
