// Private to the function nodes: the adapter that turns a typed body (context, inputs..., result &) into a
// table row's thunk. The inputs' C++ types pick the slot conversions, the result's type picks the kind the
// node stores, so a row never restates what the body's signature says.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"

template <typename T> struct ZVSlotType;

#define ZV_SLOT_TYPE(TYPE, KIND, FIELD)                                                                      \
    template <> struct ZVSlotType<TYPE>                                                                      \
    {                                                                                                        \
        static constexpr ZVExecValueType kind = KIND;                                                        \
        static TYPE Get(ZVExecValue &p_slot) { return p_slot.FIELD; }                                        \
        static void Put(TYPE p_value, ZVExecValue &r_slot)                                                   \
        {                                                                                                    \
            r_slot.storage_bits = 0;                                                                         \
            r_slot.FIELD = p_value;                                                                          \
            r_slot.type = KIND;                                                                              \
        }                                                                                                    \
    };

ZV_SLOT_TYPE(double, kZVExecValueTypeDouble, double_value)
ZV_SLOT_TYPE(uint32_t, kZVExecValueTypeUInt, uint_value)
ZV_SLOT_TYPE(int32_t, kZVExecValueTypeInt, int_value)
ZV_SLOT_TYPE(bool, kZVExecValueTypeBool, bool_value)
ZV_SLOT_TYPE(ZVPoint, kZVExecValueTypePoint, point_value)
ZV_SLOT_TYPE(ZVColor, kZVExecValueTypeColor, color_value)
ZV_SLOT_TYPE(ZVStringRef, kZVExecValueTypeStringRef, stringref_value)
ZV_SLOT_TYPE(ZVNameRef, kZVExecValueTypeNameRef, nameref_value)
ZV_SLOT_TYPE(ZVDataRef, kZVExecValueTypeDataRef, dataref_value)
ZV_SLOT_TYPE(ZVArrayRef, kZVExecValueTypeArrayRef, arrayref_value)
#undef ZV_SLOT_TYPE

// Any value: evaluated as a value reference, stored boxed by its type code.
template <> struct ZVSlotType<ZVValueRef>
{
    static constexpr ZVExecValueType kind = kZVExecValueTypeValueRef;
    static ZVValueRef Get(ZVExecValue &p_slot) { return p_slot.valueref_value; }
    static void Put(ZVValueRef p_value, ZVExecValue &r_slot) { ZVFunctionStoreValue(p_value, r_slot); }
};

template <typename S> struct ZVBodySignature;
template <typename... P> struct ZVBodySignature<void (*)(ZVExecContext &, P...)>
{
    static constexpr size_t count = sizeof...(P);
    using Params = std::tuple<P...>;
    using Result = std::remove_reference_t<std::tuple_element_t<count - 1, Params>>;
    template <size_t I> using Input = std::tuple_element_t<I, Params>;
};

template <typename T> inline void ZVBodyResultRelease(T) {}
inline void ZVBodyResultRelease(ZVValueRef p_value) { ZVValueRelease(p_value); }
inline void ZVBodyResultRelease(ZVStringRef p_value) { ZVValueRelease(p_value); }
inline void ZVBodyResultRelease(ZVNameRef p_value) { ZVValueRelease(p_value); }
inline void ZVBodyResultRelease(ZVDataRef p_value) { ZVValueRelease(p_value); }
inline void ZVBodyResultRelease(ZVArrayRef p_value) { ZVValueRelease(p_value); }

template <auto F, size_t... I>
void ZVBodyCall(ZVExecContext &x_context, ZVExecValue *p_slots, ZVExecValue &r_result, std::index_sequence<I...>)
{
    using Sig = ZVBodySignature<decltype(F)>;
    typename Sig::Result t_result{};
    F(x_context, ZVSlotType<typename Sig::template Input<I>>::Get(p_slots[I])..., t_result);
    if (x_context.HasError())
    {
        ZVBodyResultRelease(t_result);
        return;
    }
    ZVSlotType<typename Sig::Result>::Put(t_result, r_result);
}

template <auto F> void ZVBodyThunk(ZVExecContext &x_context, ZVExecValue *p_slots, ZVExecValue &r_result)
{
    using Sig = ZVBodySignature<decltype(F)>;
    ZVBodyCall<F>(x_context, p_slots, r_result, std::make_index_sequence<Sig::count - 1>());
}

// A row body with its thunk, as a table is written; the table keeps the two apart (ZVFunctionThunks).
struct ZVFunctionBodyWithThunk
{
    ZVFunctionThunk thunk;
    ZVFunctionBody body;
    // False for a row's missing short body ({}): a shared library's function address is no constant a table
    // could compare with null while compiling.
    bool present;
};

template <auto F, size_t... I> constexpr ZVFunctionBodyWithThunk ZVBodyMake(std::index_sequence<I...>)
{
    using Sig = ZVBodySignature<decltype(F)>;
    return ZVFunctionBodyWithThunk{&ZVBodyThunk<F>,
                                   {uint8_t(Sig::count - 1), {ZVSlotType<typename Sig::template Input<I>>::kind...}},
                                   true};
}

// The row body of a typed body function.
template <auto F> constexpr ZVFunctionBodyWithThunk ZVBody()
{
    using Sig = ZVBodySignature<decltype(F)>;
    return ZVBodyMake<F>(std::make_index_sequence<Sig::count - 1>());
}
