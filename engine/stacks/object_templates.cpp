#include "engine/stacks/object_templates.h"

#include <new>

#include "engine/controls/button_radio_images.h"
#include "engine/controls/control.h"
#include "engine/controls/control_kinds.h"
#include "engine/controls/group.h"
#include "engine/media/audio_clip.h"
#include "engine/media/video_clip.h"
#include "engine/script/chunk.h"
#include "engine/script/exec_context.h"
#include "engine/stacks/card.h"
#include "engine/stacks/stack.h"
#include "engine/stacks/stack_security.h"
#include "foundation/string.h"

namespace
{

constexpr uint32_t kKindCount = kZVTemplateKindLast - kZVTemplateKindFirst + 1;

// One slot per kind; null only while a template could not be made.
ZVObject *s_templates[kKindCount] = {};

ZVObject *&Slot(uint32_t p_kind)
{
    return s_templates[p_kind - kZVTemplateKindFirst];
}

bool IsKind(uint32_t p_kind)
{
    return p_kind >= kZVTemplateKindFirst && p_kind <= kZVTemplateKindLast;
}

// A new default control of a control kind, through the class's own maker rather than the creation
// path's, so that the template exists whatever kinds a tool withholds from the readers; null for the other
// kinds or when memory runs out.
ZVControl *MakeControl(uint32_t p_kind)
{
    switch (p_kind)
    {
    case kZVTemplateKindButton:
        return ZVButtonCreate();
    case kZVTemplateKindField:
        return ZVFieldCreate();
    case kZVTemplateKindGroup:
        return ZVGroupCreate();
    case kZVTemplateKindImage:
        return ZVImageCreate();
    case kZVTemplateKindGraphic:
        return ZVGraphicCreate();
    case kZVTemplateKindEPS:
        return ZVEPSCreate();
    case kZVTemplateKindScrollbar:
        return ZVScrollbarCreate();
    case kZVTemplateKindPlayer:
        return ZVPlayerCreate();
    default:
        return nullptr;
    }
}

// A new default object of the kind; null when memory runs out.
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
    case kZVTemplateKindAudioClip:
        return new (std::nothrow) ZVAudioClip();
    case kZVTemplateKindVideoClip:
        return new (std::nothrow) ZVVideoClip();
    default:
        return MakeControl(p_kind);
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
    for (uint32_t t_kind : kOrder)
        if (Slot(t_kind) == nullptr)
            Slot(t_kind) = MakeDefault(t_kind);
}

void ZVEngineDeleteTemplates()
{
    ZVButtonFreeRadioImages();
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
    if (p_object == nullptr)
        return false;
    for (const ZVObject *t_template : s_templates)
        if (t_template == p_object)
            return true;
    return false;
}

const char *ZVTemplateKindName(uint32_t p_kind)
{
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
    // A template whose new object could not be made is lost all the same, as a reset asks for the
    // defaults and the old state is not them.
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
    if (t_group != nullptr)
        t_group->SetOwner(nullptr);
    return t_group;
}

ZVControl *ZVTemplateCopyControl(uint32_t p_chunk_type)
{
    uint32_t t_kind = ZVTemplateKindOfType(p_chunk_type);
    // A group's copy makes new children rather than copies that keep ids.
    if (t_kind == kZVTemplateKindGroup)
        return ZVTemplateCopyGroup();
    ZVControl *t_template = ZVControlCast(ZVEngineGetTemplate(t_kind));
    ZVControl *t_copy = t_template != nullptr ? t_template->Clone(false, 0, false) : MakeControl(t_kind);
    if (t_copy != nullptr)
    {
        // The copy took the default stack for the owner the template lacks.
        t_copy->SetOwner(nullptr);
        t_copy->SetId(0);
    }
    return t_copy;
}

uint32_t ZVTemplateKindOfType(uint32_t p_chunk_type)
{
    switch (p_chunk_type)
    {
    case kZVChunkTypeButton:
    case kZVChunkTypeMenu:
        return kZVTemplateKindButton;
    case kZVChunkTypeCard:
        return kZVTemplateKindCard;
    case kZVChunkTypeField:
        return kZVTemplateKindField;
    case kZVChunkTypeGroup:
    case kZVChunkTypeBackground:
        return kZVTemplateKindGroup;
    case kZVChunkTypeImage:
        return kZVTemplateKindImage;
    case kZVChunkTypeGraphic:
        return kZVTemplateKindGraphic;
    case kZVChunkTypeEPS:
        return kZVTemplateKindEPS;
    case kZVChunkTypeScrollbar:
        return kZVTemplateKindScrollbar;
    case kZVChunkTypeAudioClip:
        return kZVTemplateKindAudioClip;
    case kZVChunkTypeVideoClip:
        return kZVTemplateKindVideoClip;
    case kZVChunkTypePlayer:
        return kZVTemplateKindPlayer;
    case kZVChunkTypeStack:
        return kZVTemplateKindStack;
    default:
        return 0;
    }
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
    return kKinds[p_word - 4];
}

void ZVInterfaceExecResetTemplate(ZVExecContext &x_context, uint32_t p_word)
{
    uint32_t t_kind = ZVTemplateKindOfResetWord(p_word);
    if (ZVEngineResetTemplate(t_kind))
        return;
    const char *t_name = ZVTemplateKindName(t_kind);
    ZVAutoRelease<ZVStringRef> t_hint;
    if (ZVStringCreateWithCString(t_name, t_hint.Out()))
        x_context.Throw(kZVExecErrorChunkEngineObject, t_hint.Get());
    else
        x_context.Throw(kZVExecErrorChunkEngineObject);
}
