// The layer effects of controls in stack files. Until the effects record and its properties are built, a
// control keeps the block of its effects exactly as it was read and writes it back unchanged, so that a
// file's drop shadows and glows survive a load and a save.
//
// Block (big-endian, inside the object's extended part when its bit 4 is set):
//   length u16 (the whole block, this field and the flags included) | flags u16 | the present effects
#include "engine/controls/control.h"
#include "engine/stacks/object_stream.h"
#include "foundation/data.h"
#include "foundation/memory.h"

namespace
{
// The length and flags words.
constexpr uint16_t kBlockHeaderSize = 4;
} // namespace

bool ZVControlHasBitmapEffects(ZVObject *p_control)
{
    ZVControl *t_control = ZVControlCast(p_control);
    return t_control != nullptr && t_control->GetEffectsBlock() != nullptr;
}

ZVIOStatus ZVBitmapEffectsSave(ZVObject *p_control, ZVObjectOutputStream &x_stream)
{
    ZVControl *t_control = ZVControlCast(p_control);
    if (t_control == nullptr || t_control->GetEffectsBlock() == nullptr)
        return kZVIOStatusError;
    ZVDataRef t_block = t_control->GetEffectsBlock();
    return x_stream.WriteBytes(ZVDataGetBytePtr(t_block), ZVDataGetLength(t_block));
}

ZVIOStatus ZVBitmapEffectsLoad(ZVObject *p_control, ZVObjectInputStream &x_stream)
{
    uint16_t t_length;
    ZVIOStatus t_status = x_stream.ReadUInt16(t_length);
    if (t_status != kZVIOStatusNormal)
        return t_status;
    // The length counts itself: anything shorter than the header, or longer than the part, is damage.
    if (t_length < kBlockHeaderSize || uint32_t(t_length - 2) > x_stream.GetRemaining())
        return kZVIOStatusError;
    byte_t *t_bytes;
    if (!ZVMemoryAllocate(t_length, t_bytes))
        return kZVIOStatusError;
    t_bytes[0] = byte_t(t_length >> 8);
    t_bytes[1] = byte_t(t_length & 0xff);
    t_status = x_stream.ReadBytes(t_bytes + 2, uint32_t(t_length - 2));
    ZVDataRef t_block = nullptr;
    if (t_status != kZVIOStatusNormal || !ZVDataCreateWithBytesAndRelease(t_bytes, t_length, t_block))
    {
        ZVMemoryDeallocate(t_bytes);
        return t_status != kZVIOStatusNormal ? t_status : kZVIOStatusError;
    }
    // Objects that are no controls carry no effects: their block is read past and dropped.
    if (ZVControl *t_control = ZVControlCast(p_control))
        t_control->SetEffectsBlock(t_block);
    ZVValueRelease(t_block);
    return kZVIOStatusNormal;
}
