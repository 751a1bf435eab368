// The four identity operations every object class answers the same way, defined once. A class derives from
// ZVObjectKind instead of its base and names its identity there:
//
//     class ZVButton : public ZVObjectKind<ZVButton, ZVControl, kZVChunkTypeButton, "button",
//                                          &kZVButtonPropertyTable, &ZVObjectVisitor::OnButton>
//
// A class below it (a test fake, say) may still override any of the four.
#pragma once

#include <cstddef>

#include "engine/objects/object.h"

// A type string held in a template argument, so that each class names its own in its base clause.
template <size_t kSize> struct ZVObjectKindName
{
    char text[kSize];

    constexpr ZVObjectKindName(const char (&p_text)[kSize])
    {
        for (size_t i = 0; i < kSize; i++)
            text[i] = p_text[i];
    }
};

template <typename Derived, typename Base, ZVChunkType kType, ZVObjectKindName kTypeString,
          const ZVPropertyTable *kPropertyTable, auto kVisit>
class ZVObjectKind : public Base
{
  public:
    using Base::Base;

    ZVChunkType GetType() const override { return kType; }
    const char *GetTypeString() const override { return kTypeString.text; }
    const ZVPropertyTable *GetPropertyTable() const override { return kPropertyTable; }
    bool VisitSelf(ZVObjectVisitor *p_visitor) override
    {
        return (p_visitor->*kVisit)(static_cast<Derived *>(this));
    }
};
