// The engine's object templates: one object of each kind, with no owner and no id, that new objects of the
// kind are copied from, so that a script can preset the properties of everything it creates ("set the name
// of the templateCard to ..."). They are made by the second stage of start-up and deleted at shut-down.
//
// Every kind has a template once start-up has run; one that could not be made (memory ran out) stays null,
// and a reference to it is then refused like any absent engine object.
#pragma once

#include <cstdint>

class ZVObject;
class ZVStack;
class ZVCard;
class ZVGroup;
class ZVControl;
class ZVExecContext;

// The template kinds, numbered as the object references that name them (the template word's function id
// less 215).
enum ZVTemplateKind : uint32_t
{
    kZVTemplateKindButton = 7,
    kZVTemplateKindCard = 8,
    kZVTemplateKindField = 9,
    kZVTemplateKindGroup = 10,
    kZVTemplateKindImage = 11,
    kZVTemplateKindGraphic = 12,
    kZVTemplateKindEPS = 13,
    kZVTemplateKindScrollbar = 14,
    kZVTemplateKindAudioClip = 15,
    kZVTemplateKindVideoClip = 16,
    kZVTemplateKindPlayer = 17,
    kZVTemplateKindStack = 18,
};

constexpr uint32_t kZVTemplateKindFirst = kZVTemplateKindButton;
constexpr uint32_t kZVTemplateKindLast = kZVTemplateKindStack;

// Makes every template that is not there yet; one that cannot be made stays null and the engine goes on.
// The deleted-object pools must be up.
void ZVEngineCreateTemplates();
// Deletes the templates (before the deleted-object pools are finalised).
void ZVEngineDeleteTemplates();

// The template of the kind, or null (a number outside the kinds, or it could not be made).
ZVObject *ZVEngineGetTemplate(uint32_t p_kind);
ZVStack *ZVEngineGetTemplateStack();
ZVCard *ZVEngineGetTemplateCard();
ZVGroup *ZVEngineGetTemplateGroup();
// Whether the object is one of the templates: they are the engine's, and no script deletes them or puts
// controls in them.
bool ZVObjectIsEngineTemplate(const ZVObject *p_object);
// The script word of the kind ("templateCard"), for messages; "template" for a number outside the kinds.
const char *ZVTemplateKindName(uint32_t p_kind);

// Deletes the template of the kind and puts a new default object in its place (the stack through the
// stack-security service). False for a number outside the kinds, or when memory ran out (the template is
// then null).
bool ZVEngineResetTemplate(uint32_t p_kind);

// ---- Copies.

// A new card copied from the card template (a default card when there is none), owned by the stack and
// attached to nothing; null when memory runs out.
ZVCard *ZVTemplateCopyCard(ZVStack *p_stack);
// A new group copied from the group template (a default group when there is none); it has no owner yet.
ZVGroup *ZVTemplateCopyGroup();
// A new control of the chunk type copied from its kind's template (a menu from the button's, a background
// from the group's), or a default one of the kind when the template could not be made. It has no owner and
// no id, so that attaching it gives it both. Null for a type that has no template, or when memory runs out.
ZVControl *ZVTemplateCopyControl(uint32_t p_chunk_type);

// The template kind of an object type (button 50 ... stack 41; menu is a button, background a group); 0
// for a type that has no template.
uint32_t ZVTemplateKindOfType(uint32_t p_chunk_type);

// The template of the reset word (4 templateAudioClip ... 15 templateVideoClip, the order of the reset
// targets) as a template kind; 0 for any other word.
uint32_t ZVTemplateKindOfResetWord(uint32_t p_word);

// The reset body for a template word of the reset targets: error 92, with the template's name, when no new
// template could be made.
void ZVInterfaceExecResetTemplate(ZVExecContext &x_context, uint32_t p_word);
