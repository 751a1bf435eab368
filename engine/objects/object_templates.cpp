/*
 * Keeps one default object per template kind in a static table and hands out those objects or
 * copies of them. Start-up fills the empty slots through MakeDefault, a reset replaces one slot's
 * object, and shut-down deletes them all; an empty slot reads as null. The copy functions start
 * from the current template and fall back to a plain default when there is none. The script's
 * reset command maps its word number to a kind, resets that kind and throws when no new object
 * results.
 */
#include "engine/objects/object_templates.h"

#include <new>

#include "engine/controls/group.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/string.h"

namespace
{

constexpr uint32_t kKindCount = kZVTemplateKindLast - kZVTemplateKindFirst + 1;

// One slot per kind; only the kinds with a class are ever filled.
ZVObject *s_templates[kKindCount] = {};

// Does no range check: a kind below the first would wrap round in the unsigned subtraction, so
// callers pass a constant or test IsKind first.
ZVObject *&Slot(uint32_t p_kind)
{
    return s_templates[p_kind - kZVTemplateKindFirst];
}

bool IsKind(uint32_t p_kind)
{
    return p_kind >= kZVTemplateKindFirst && p_kind <= kZVTemplateKindLast;
}

// A new default object of the kind; null when the kind has no class or memory runs out.
ZVObject *MakeDefault(uint32_t p_kind)
{
    switch (p_kind)
    {
    case kZVTemplateKindStack:
    {
        ZVStack *t_stack = nullptr;
        return ZVStackSecurityCreateStack(t_stack) ? t_stack : nullptr;
    }
    case kZVTemplateKindCard:
        return new (std::nothrow) ZVCard();
    case kZVTemplateKindGroup:
        return ZVGroupCreate();
    // Kinds such as button or field end here, so their slots stay null.
    default:
        return nullptr;
    }
}

} // namespace

void ZVEngineCreateTemplates()
{
    // The order of start-up: the stack first, then the controls' and the card's.
    static const uint32_t kOrder[] = {kZVTemplateKindStack, kZVTemplateKindAudioClip, kZVTemplateKindVideoClip,
                                      kZVTemplateKindGroup, kZVTemplateKindCard,      kZVTemplateKindButton,
                                      kZVTemplateKindGraphic, kZVTemplateKindScrollbar, kZVTemplateKindPlayer,
                                      kZVTemplateKindImage, kZVTemplateKindField,     kZVTemplateKindEPS};
    // A slot already filled is skipped, so a second call only retries the kinds that are still
    // empty.
    for (uint32_t t_kind : kOrder)
        if (Slot(t_kind) == nullptr)
            Slot(t_kind) = MakeDefault(t_kind);
}

void ZVEngineDeleteTemplates()
{
    // Iterates by reference so that the slot itself is nulled; the getters then answer null and
    // the templates can be created again.
    for (ZVObject *&t_template : s_templates)
    {
        delete t_template;
        t_template = nullptr;
    }
}

ZVObject *ZVEngineGetTemplate(uint32_t p_kind)
{
    return IsKind(p_kind) ? Slot(p_kind) : nullptr;
}

ZVStack *ZVEngineGetTemplateStack()
{
    // The unchecked cast holds because this slot is only ever filled by MakeDefault for the same
    // kind.
    return static_cast<ZVStack *>(Slot(kZVTemplateKindStack));
}

ZVCard *ZVEngineGetTemplateCard()
{
    return static_cast<ZVCard *>(Slot(kZVTemplateKindCard));
}

ZVGroup *ZVEngineGetTemplateGroup()
{
    return static_cast<ZVGroup *>(Slot(kZVTemplateKindGroup));
}

bool ZVObjectIsEngineTemplate(const ZVObject *p_object)
{
    // Empty slots hold null, so without this test a null pointer would match one of them.
    if (p_object == nullptr)
        return false;
    for (const ZVObject *t_template : s_templates)
        if (t_template == p_object)
            return true;
    return false;
}

const char *ZVTemplateKindName(uint32_t p_kind)
{
    // Indexed by distance from the first kind, so the order here has to follow the order of the
    // kinds.
    static const char *const kNames[kKindCount] = {
        "templateButton",    "templateCard",      "templateField",     "templateGroup",
        "templateImage",     "templateGraphic",   "templateEPS",       "templateScrollbar",
        "templateAudioClip", "templateVideoClip", "templatePlayer",    "templateStack",
    };
    return IsKind(p_kind) ? kNames[p_kind - kZVTemplateKindFirst] : "template";
}

bool ZVEngineResetTemplate(uint32_t p_kind)
{
    if (!IsKind(p_kind))
        return false;
    ZVObject *t_new = MakeDefault(p_kind);
    if (t_new == nullptr)
    {
        // A kind with no class has nothing to replace; one whose new object could not be made loses the
        // old template all the same, as a reset asks for the defaults and the old state is not them.
        if (Slot(p_kind) == nullptr)
            return false;
    }
    // The replacement was made before this delete; when that failed, the slot becomes null and the
    // result is false.
    delete Slot(p_kind);
    Slot(p_kind) = t_new;
    return t_new != nullptr;
}

// ---- Copies.

ZVCard *ZVTemplateCopyCard(ZVStack *p_stack)
{
    ZVCard *t_template = ZVEngineGetTemplateCard();
    ZVCard *t_card = nullptr;
    if (t_template != nullptr)
        t_card = t_template->Clone(false, false, p_stack);
    else
    {
        t_card = new (std::nothrow) ZVCard();
        if (t_card != nullptr)
            t_card->SetOwner(p_stack);
    }
    return t_card;
}

ZVGroup *ZVTemplateCopyGroup()
{
    ZVGroup *t_template = ZVEngineGetTemplateGroup();
    ZVGroup *t_group = t_template != nullptr ? new (std::nothrow) ZVGroup(*t_template, false) : ZVGroupCreate();
    // A copy starts without an owner whichever way it was made; the caller places it.
    if (t_group != nullptr)
        t_group->SetOwner(nullptr);
    return t_group;
}

uint32_t ZVTemplateKindOfResetWord(uint32_t p_word)
{
    // Reset words 4 to 15 are the templates in alphabetical order.
    static const uint32_t kKinds[] = {
        kZVTemplateKindAudioClip, kZVTemplateKindButton,  kZVTemplateKindCard,      kZVTemplateKindEPS,
        kZVTemplateKindField,     kZVTemplateKindGraphic, kZVTemplateKindGroup,     kZVTemplateKindImage,
        kZVTemplateKindPlayer,    kZVTemplateKindScrollbar, kZVTemplateKindStack,   kZVTemplateKindVideoClip,
    };
    if (p_word < 4 || p_word > 15)
        return 0;
    // Word 4 gives entry 0, the audio clip; word 10 gives entry 6, the group.
    return kKinds[p_word - 4];
}

void ZVInterfaceExecResetTemplate(ZVExecContext &x_context, uint32_t p_word)
{
    uint32_t t_kind = ZVTemplateKindOfResetWord(p_word);
    if (ZVEngineResetTemplate(t_kind))
        return;
    const char *t_name = ZVTemplateKindName(t_kind);
    ZVAutoRelease<ZVStringRef> t_hint;
    // If even the hint string cannot be made, the error is still thrown, only without the name.
    if (ZVStringCreateWithCString(t_name, t_hint.Out()))
        x_context.Throw(kZVExecErrorChunkEngineObject, t_hint.Get());
    else
        x_context.Throw(kZVExecErrorChunkEngineObject);
}
