// The four identity operations every object class answers the same way, defined once. A class names its
// identity first thing in its body:
//
//     class ZVButton : public ZVControl
//     {
//         ZV_OBJECT_KIND(kZVChunkTypeButton, "button", &kZVButtonPropertyTable, &ZVObjectVisitor::OnButton)
//
// A macro rather than a class template between the class and its base: such a template is a class of its
// own, with a vtable of over a hundred entries for each object class, which the loader relocates at every
// start. A class below it (a test fake, say) may still override any of the four.
#pragma once

#include "engine/objects/object.h"

#define ZV_OBJECT_KIND(kType, kTypeString, kPropertyTable, kVisit)                                             \
  public:                                                                                                      \
    ZVChunkType GetType() const override { return kType; }                                                     \
    const char *GetTypeString() const override { return kTypeString; }                                         \
    const ZVPropertyTable *GetPropertyTable() const override { return kPropertyTable; }                        \
    bool VisitSelf(ZVObjectVisitor *p_visitor) override { return (p_visitor->*(kVisit))(this); }
