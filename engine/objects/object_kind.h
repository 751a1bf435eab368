// The four identity operations every object class answers the same way, defined once. A class derives from
// ZVObjectKind<Self, Base> instead of Base and supplies four public constants:
//
//     static constexpr ZVChunkType kKindType = kZVChunkTypeButton;
//     static constexpr const char *kKindTypeString = "button";
//     static constexpr const ZVPropertyTable *kKindPropertyTable = &kZVButtonPropertyTable;
//     static constexpr auto kKindVisit = &ZVObjectVisitor::OnButton;
//
// A class below it (a test fake, say) may still override any of the four.
#pragma once

#include "engine/objects/object.h"

template <typename Derived, typename Base>
class ZVObjectKind : public Base
{
  public:
    using Base::Base;

    ZVChunkType GetType() const override { return Derived::kKindType; }
    const char *GetTypeString() const override { return Derived::kKindTypeString; }
    const ZVPropertyTable *GetPropertyTable() const override { return Derived::kKindPropertyTable; }
    bool VisitSelf(ZVObjectVisitor *p_visitor) override
    {
        return (p_visitor->*Derived::kKindVisit)(static_cast<Derived *>(this));
    }
};
