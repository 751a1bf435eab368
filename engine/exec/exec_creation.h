// The bodies of create and clone. A new object is made in the place its container gives (a stack, a
// card or a group; the default stack and its current card otherwise) and "it" then holds its long id.
// Object kinds whose classes the engine does not have yet are refused with error 131 and the kind's name.
#pragma once

#include <cstdint>

#include "foundation/value.h"

class ZVExecContext;
class ZVObject;

enum : uint32_t
{
    kZVExecErrorCloneCannot = 104,
    kZVExecErrorCloneNotModifiable = 105,
    kZVExecErrorCreateMainStack = 131,
    kZVExecErrorCreateCantModify = 134,
};

// A new stack; with p_main_stack it becomes a substack of that stack (by its mainStack property). The
// new stack is opened in the engine (it joins the open stacks, without a window here); the default stack
// stays what it was.
void ZVInterfaceExecCreateStack(ZVExecContext &x_context, ZVObject *p_main_stack, ZVStringRef p_name,
                                bool p_invisible);
// A new stack of the rectangle of the group's stack, holding a copy of the group on its card.
void ZVInterfaceExecCreateStackWithGroup(ZVExecContext &x_context, ZVObject *p_group, ZVStringRef p_name,
                                         bool p_invisible);
// A stack made by the stack-security service, a main stack owned by the home stack, sent "newStack",
// invisible, without a file, named when p_name is not empty, and opened.
void ZVInterfaceExecCreateScriptOnlyStack(ZVExecContext &x_context, ZVStringRef p_name);
// create card in a given stack (the default stack when null): error 134 when the stack cannot be
// modified; the stack stops editing a group, and the card is made by the create-card body with that
// stack as the default stack for the duration.
void ZVInterfaceExecCreateCardInStack(ZVExecContext &x_context, ZVObject *p_stack, ZVStringRef p_name);
// A control of the ZVChunkType p_type (48 group, 50 button, 51 menu, 52 scrollbar, 53 player, 54 image,
// 55 graphic, 56 eps, 60 field) in the group or card p_container (the current card of the default stack
// when null).
void ZVInterfaceExecCreateControl(ZVExecContext &x_context, ZVStringRef p_name, uint32_t p_type,
                                  ZVObject *p_container, bool p_invisible);
void ZVInterfaceExecCreateWidget(ZVExecContext &x_context, ZVStringRef p_name, ZVNameRef p_kind,
                                 ZVObject *p_container, bool p_invisible);
void ZVInterfaceExecClone(ZVExecContext &x_context, ZVObject *p_object, ZVStringRef p_name, bool p_invisible);
