// The chunk-expression node: an object reference (button 3 of card 2, me, the target), a piece of text (word 2
// to 3 of line 5 of x, item -1 of it), or both. Expressions evaluate it to text; commands use it as a
// destination (put into, before or after a chunk; delete a chunk; set a property of a chunk).
//
// Text parts are applied outermost first (line, paragraph, sentence, item, word, trueword, token,
// character, codepoint, codeunit, byte); the byte part comes last and works on data.
#pragma once

#include <cstdint>

#include "engine/objects/chunk_type.h"
#include "engine/objects/seam.h"
#include "engine/script/exec_value.h"
#include "engine/script/expression.h"
#include "engine/script/marked_text.h"
#include "foundation/text_chunk.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVScriptPoint;
class ZVVarRef;
class ZVObject;

// How a part names its chunk or object: an ordinal id (9 to 25), or one of these.
enum : uint32_t
{
    kZVChunkPartById = 27,
    kZVChunkPartByExpression = 28,
    kZVChunkPartByRange = 29,
};

// Parse errors of chunk expressions.
enum : uint16_t
{
    kZVParseErrorChunkBadNoun = 34,
    kZVParseErrorChunkAfterDestination = 35,
    kZVParseErrorChunkBadExpression = 36,
    kZVParseErrorChunkOrder = 37,
    kZVParseErrorChunkPreposition = 38,
    kZVParseErrorChunkBadTo = 39,
    kZVParseErrorChunkUnexpected = 41,
    kZVParseErrorChunkBadEnd = 42,
    kZVParseErrorChunkBadStart = 43,
    kZVParseErrorChunkBadDestination = 44,
    kZVParseErrorChunkBadOwner = 290,
    kZVParseErrorChunkOwnerNoOf = 297,
};

// Execution errors of chunk expressions.
enum : uint32_t
{
    kZVExecErrorChunkBackground = 62,
    kZVExecErrorChunkCard = 63,
    kZVExecErrorChunkTextProperty = 65,
    kZVExecErrorChunkSource = 66,
    kZVExecErrorChunkObject = 69,
    kZVExecErrorChunkEnd = 70,
    kZVExecErrorChunkStart = 71,
    kZVExecErrorChunkStack = 72,
    kZVExecErrorChunkNoObject = 77,
    kZVExecErrorChunkVariable = 79,
    kZVExecErrorChunkEvalSource = 81,
    kZVExecErrorChunkMark = 83,
    kZVExecErrorChunkCantSetText = 85,
    // A reference finds nothing: no background (nor group, as a background is a shared group), no card, no
    // control (nor audio or video clip).
    kZVExecErrorChunkNoBackground = 87,
    kZVExecErrorChunkNoCard = 88,
    kZVExecErrorChunkNoControl = 89,
    kZVExecErrorChunkCustomOnText = 90,
    kZVExecErrorChunkNoStack = 91,
    kZVExecErrorChunkEngineObject = 92,
    kZVExecErrorChunkNotInContainer = 94,
    kZVExecErrorChunkPutElements = 97,
    kZVExecErrorChunkPropertyGet = 348,
    kZVExecErrorChunkPropertySet = 361,
    kZVExecErrorChunkBinaryPut = 766,
};

// What the node designates apart from its parts.
enum ZVChunkDestKind : uint32_t
{
    kZVChunkDestNone = 0,
    kZVChunkDestDestination = 1,
    kZVChunkDestVariable = 2,
    kZVChunkDestExpression = 3,
    kZVChunkDestMe = 4,
    kZVChunkDestMenuObject = 5,
    kZVChunkDestTarget = 6,
    kZVChunkDestTemplateButton = 7,
    kZVChunkDestTemplateStack = 18,
    kZVChunkDestSelectedObject = 20,
    kZVChunkDestEngineObject = 21,
    kZVChunkDestTopStack = 22,
    kZVChunkDestClickStack = 23,
    kZVChunkDestMouseStack = 24,
    kZVChunkDestFunction = 25,
    kZVChunkDestOwner = 26,
    kZVChunkDestThisMe = 27,
};

// Flag bits of the node.
constexpr uint8_t kZVChunkFlagMarkedCards = 1u << 0;
constexpr uint8_t kZVChunkFlagTakenTextParts = 1u << 1;
// The node is read for its text (the container of a count of text chunks): a list function stays a list.
constexpr uint8_t kZVChunkFlagReadsText = 1u << 2;

// One part of the expression. The expressions are owned.
struct ZVChunkPart
{
    ZVChunkPart() = default;
    ~ZVChunkPart();
    ZVChunkPart(const ZVChunkPart &) = delete;
    ZVChunkPart &operator=(const ZVChunkPart &) = delete;

    uint32_t kind = 0;
    uint32_t noun = 0;
    uint32_t qualifier = 0;
    ZVExpression *start = nullptr;
    ZVExpression *end = nullptr;
    ZVChunkPart *next = nullptr;
};

// ZVChunkType -> ZVTextChunkType: 61 line 0, 62 paragraph 1, 63 sentence 2, 64 item 3, 65 word 5,
// 66 trueword 4, 67 token 6, 68 character 7, 69 codepoint 8, 70 codeunit 9, 71 byte 10; anything else 0.
ZVTextChunkType ZVChunkTypeToTextChunk(uint32_t p_type);

// The text parts in their order of application, from line to byte.
constexpr uint32_t kZVChunkTextPartCount = 11;
extern const ZVChunkType kZVChunkTextPartOrder[kZVChunkTextPartCount];

// How an object is asked for by one part (the lookups of the object hooks below).
struct ZVChunkObjectQuery
{
    // kZVChunkPartById, kZVChunkPartByExpression or an ordinal id.
    uint32_t kind;
    // The noun of the part and its qualifier (45 background, 46 card, 0 none).
    uint32_t noun;
    uint32_t qualifier;
    // The evaluated id (by id) or name (by expression: a name, or a number held as a name); borrowed.
    uint32_t id;
    ZVNameRef name;
    // Only marked cards.
    bool marked;
};

// What the accessors of a property row of chunk kind 1 (text range) or 2 (paragraphs) receive as their target:
// the field or button, the card it was reached through, the marked code-unit range and the key.
struct ZVChunkTextRangeTarget
{
    ZVObject *object;
    uint32_t part;
    uint32_t start;
    uint32_t finish;
    ZVNameRef index;
    // A set of a chunk beyond the end of the text: the resolved text (borrowed) with the number of
    // delimiters that were appended to it so that the chunk exists; the setter appends them to the object's
    // text first. 0 for every get.
    ZVValueRef text = nullptr;
    uint32_t padding = 0;
};

// Results of the marking operations.
struct ZVChunkObjectText
{
    ZVObject *object = nullptr;
    uint32_t part = 0;
    ZVChunkType chunk_type = kZVChunkTypeNone;
    ZVMarkedText mark;
};

struct ZVChunkVariableText
{
    ZVVarRef *variable = nullptr;
    ZVChunkType chunk_type = kZVChunkTypeNone;
    ZVMarkedText mark;
};

struct ZVChunkUrlText
{
    ~ZVChunkUrlText() { ZVValueRelease(url); }
    ZVStringRef url = nullptr;
    ZVChunkType chunk_type = kZVChunkTypeNone;
    ZVMarkedText mark;
};

class ZVChunk : public ZVExpression
{
  public:
    explicit ZVChunk(bool p_destination);
    ~ZVChunk() override;

    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    // Parse when the caller has already read a "the" at p_the_point: a source expression then begins with
    // that "the" (the lines of the colorNames).
    ZVParseStatus ParseAfterThe(ZVScriptPoint &x_point, const ZVScriptPoint &p_the_point);
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    // "char i of" a native text at hand, as EvalSoleCharacterAtHand reads it: the shared one-character
    // string Eval would give. Null for anything else.
    ZVValueRef PeekText(ZVExecContext &x_context) override;
    ZVVarRef *GetRootVarRef() override;
    bool Describe(ZVStringRef x_text) const override;

    // The link of a target list (not owned).
    ZVChunk *GetNext() const { return m_next; }
    void SetNext(ZVChunk *p_next) { m_next = p_next; }

    // ---- Objects.

    // The object the node designates and the id of the card it was reached through (0 none). Nothing is
    // reported, without an error, when the node names no object; p_recurse lets a variable or expression
    // that holds an object reference ("field 1") designate that object.
    bool ResolveObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse);
    // Status error when there is none.
    bool GetObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse);
    // False and a null object without an error when there is none.
    bool GetObjectOptional(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse);

    // ---- Marking.

    bool MarkObjectText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad, ZVChunkObjectText &r_result);
    bool MarkVariableText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad,
                          ZVChunkVariableText &r_result);
    bool MarkUrlText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad, uint32_t p_preposition,
                     ZVChunkUrlText &r_result);
    // Narrows the marked text by every text part; false when a chunk number fails to evaluate.
    bool Mark(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad, ZVMarkedText &x_mark);
    // The walk of evaluation: no padding, no delimiters; ordinals first to tenth and last as numbers.
    bool MarkForEval(ZVExecContext &x_context, ZVMarkedText &x_mark);
    // The shortcut of MarkForEval for one character part on text of one unit per character.
    bool MarkSoleCharacter(ZVExecContext &x_context, ZVMarkedText &x_mark, bool &r_marked);
    // The expression whose text a sole text chunk reads, when it has one; else null.
    ZVExpression *TextSourceAtHand() const;
    // Eval of "char i of <variable>" when the index is a whole number at hand within the variable's text of
    // one unit per character: the character is read where the text is, without copying the variable's value
    // first. False when that does not apply (nothing done; Eval does the whole work).
    bool EvalSoleCharacterAtHand(ZVExecContext &x_context, ZVExecValue &r_value);
    // The same for "line i of" or "item i of" a text at hand with a whole-number index from 1: the chunk is
    // found in the text where it is.
    bool EvalSoleDelimitedAtHand(ZVExecContext &x_context, ZVExecValue &r_value);
    // The number of characters of the chunk EvalSoleDelimitedAtHand would give, when its text is native,
    // without making the chunk's text: for the length of it. False when that does not apply or the text
    // could not be had (nothing reported; Eval then does the whole work).
    bool MeasureSoleDelimitedAtHand(ZVExecContext &x_context, uint32_t &r_length);

    // ---- Putting and deleting.

    // Places the value after (1), before (4) or into (7) the chunk. p_binary puts data into a field.
    bool Set(ZVExecContext &x_context, uint32_t p_preposition, ZVValueRef p_value, bool p_binary);
    bool SetExecValue(ZVExecContext &x_context, uint32_t p_preposition, const ZVExecValue &p_value, bool p_binary);
    // Removes the text chunk with its delimiter (the line or item delimiter after it, the one before it for
    // the last one; a word's white space). Chunks of objects go through the object hooks.
    bool Delete(ZVExecContext &x_context);

    // ---- Counting and properties.

    // The number of chunks or objects of the type in the node's text or object.
    bool Count(ZVExecContext &x_context, ZVChunkType p_type, uint32_t &r_count) { return Count(x_context, p_type, 0, r_count); }
    // p_qualifier: 45 or 46 when a background or card layer was named before the plural noun.
    bool Count(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_qualifier, uint32_t &r_count);
    bool GetProperty(ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index, bool p_effective,
                     ZVExecValue &r_value);
    bool SetProperty(ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index, bool p_effective,
                     const ZVExecValue &p_value);
    bool GetObjectForCustomProperty(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part,
                                    const ZVNameRef *&r_path, uint32_t &r_path_length);
    // The element keys, outermost first (kept until the next call).
    bool EvalElementPath(ZVExecContext &x_context, const ZVNameRef *&r_path, uint32_t &r_length);

    // Moves the text parts of another node into this one, in front of parts of the same type (until the
    // next resolution of the object).
    void TakeTextParts(ZVChunk &x_other);

    // ---- Predicates of the commands.

    bool IsTextChunk() const;
    // Only a line part, and no other text part.
    bool IsLineChunk() const;
    // A variable with no parts at all.
    bool IsPlainVariable() const;
    // A variable with text parts.
    bool IsVariableTextChunk() const;
    // Line to codeunit, bytes not counted. Inline with TextPart: both run several times for every chunk
    // a statement marks.
    bool HasTextParts() const
    {
        for (uint32_t i = 0; i + 1 < kZVChunkTextPartCount; i++)
            if (m_text_parts[i] != nullptr || m_taken_parts[i] != nullptr)
                return true;
        return false;
    }
    bool HasNoObjectParts() const;
    // Bytes counted.
    bool HasNoTextParts() const;
    ZVChunkType GetInnermostTextChunkType() const;

    // ---- Read access for commands and tests.

    ZVChunkDestKind GetDestKind() const { return m_dest_kind; }
    uint32_t GetFunction() const { return m_function; }
    uint8_t GetFlags() const { return m_flags; }
    void MarkReadsText() { m_flags |= kZVChunkFlagReadsText; }
    const ZVChunkPart *GetTextPart(ZVChunkType p_type) const;
    const ZVChunkPart *GetStackParts() const { return m_stacks; }
    const ZVChunkPart *GetBackgroundPart() const { return m_background; }
    const ZVChunkPart *GetCardPart() const { return m_card; }
    const ZVChunkPart *GetGroupParts() const { return m_groups; }
    const ZVChunkPart *GetObjectParts() const { return m_objects; }
    const ZVChunkPart *GetUrlPart() const { return m_url; }
    const ZVChunkPart *GetElementParts() const { return m_elements; }
    ZVExpression *GetSource() const { return m_source; }
    ZVVarRef *GetDestination() const { return m_destvar; }
    ZVObject *GetParsedObject() const { return m_parsed_object; }

  private:
    ZVChunkPart *&TextPartSlot(ZVChunkType p_type);
    // The part of a text type (slot: type - line), a taken one first.
    ZVChunkPart *TextPart(ZVChunkType p_type) const
    {
        uint32_t t_slot = uint32_t(p_type) - uint32_t(kZVChunkTypeLine);
        if (t_slot >= kZVChunkTextPartCount)
            return nullptr;
        return m_taken_parts[t_slot] != nullptr ? m_taken_parts[t_slot] : m_text_parts[t_slot];
    }
    // The node's only text part when it is of the type and no parts were taken; else null.
    ZVChunkPart *SoleTextPart(ZVChunkType p_type) const;
    // The text and 0-based offset of "char i of" a text at hand of one unit per character, the index a
    // whole number at hand within it; null when that does not apply (nothing evaluated).
    ZVStringRef SoleCharacterAtHand(ZVExecContext &x_context, uint32_t &r_offset);
    // The first steps of SoleCharacterAtHand: the string at hand (borrowed) and the offset the index names,
    // not yet checked against the string's length or units.
    ZVValueRef SoleCharacterSourceAtHand(ZVExecContext &x_context, uint32_t &r_offset);
    // The marking of a sole line or item part of a text at hand, shared by EvalSoleDelimitedAtHand and
    // MeasureSoleDelimitedAtHand: r_mark holds the unchanging text with the chunk marked in it.
    enum AtHand
    {
        kAtHandNot,    // the chunk is another one (nothing evaluated)
        kAtHandFailed, // the text could not be copied (nothing reported)
        kAtHandMarked,
    };
    AtHand MarkSoleDelimitedAtHand(ZVExecContext &x_context, ZVMarkedText &r_mark);
    bool HasObjectParts() const;
    bool StorePart(ZVChunkPart *p_part);
    ZVParseStatus ParseFrom(ZVScriptPoint &x_point, bool p_the, const ZVScriptPoint *p_the_point);
    ZVParseStatus ParseAsSource(ZVScriptPoint &x_point, ZVScriptPoint &p_restart);
    bool MarkPart(ZVExecContext &x_context, ZVChunkPart *p_part, ZVChunkType p_type, bool p_include,
                  bool p_pad, bool p_inner, ZVMarkedText &x_mark);
    bool MarkPartForEval(ZVExecContext &x_context, ZVChunkPart *p_part, ZVChunkType p_type, bool p_inner,
                         ZVMarkedText &x_mark);
    bool ResolveEngineObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part);
    bool ResolveFromText(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part);
    bool EvalQuery(ZVExecContext &x_context, ZVChunkPart *p_part, uint32_t p_error, ZVChunkObjectQuery &r_query,
                   ZVNameRef &r_name);
    bool PutIntoVariable(ZVExecContext &x_context, uint32_t p_preposition, ZVValueRef p_value);
    bool EvalText(ZVExecContext &x_context, ZVExecValue &r_value);
    void ClearElementPath();
    void ClearTakenParts();

    ZVChunkPart *m_url;
    ZVChunkPart *m_stacks;
    ZVChunkPart *m_background;
    ZVChunkPart *m_card;
    ZVChunkPart *m_groups;
    ZVChunkPart *m_objects;
    ZVChunkPart *m_elements;
    // Indexed by type - 61 (line .. byte).
    ZVChunkPart *m_text_parts[kZVChunkTextPartCount];
    // The text parts of the reference a variable or expression held at the last resolution ("line 2 of
    // field 1" in a variable). They stand in front of the node's own parts and are dropped at the next
    // resolution, so that the next value held is read afresh.
    ZVChunkPart *m_taken_parts[kZVChunkTextPartCount];
    ZVExpression *m_source;
    ZVVarRef *m_destvar;
    ZVObject *m_parsed_object;
    ZVChunkDestKind m_dest_kind;
    uint32_t m_function;
    uint8_t m_flags;
    // The slot of the node's one text part of its own (kept by StorePart and TakeTextParts), or
    // kZVChunkTextPartCount when it has none or several.
    uint8_t m_sole_slot;
    ZVChunk *m_next;
    // The evaluated element keys (EvalElementPath).
    ZVNameRef *m_path;
    uint32_t m_path_length;
};

// The function ids of the chunk functions, and whether one names an object (else a text chunk of a field).
bool ZVChunkIsChunkFunction(uint32_t p_function);
bool ZVChunkFunctionNamesObject(uint32_t p_function);

// ---- What chunk expressions need of the stacks, cards, controls, fields and URLs, which the layers above
// provide through seams. Without them (the defaults) no object is found (the error of its family is
// recorded) and objects hold no text.

// The owner of an object; error 92 for a stack that has none.
bool ZVEngineEvalOwnerAsObject(ZVExecContext &x_context, ZVObject *p_object, ZVObject *&r_owner);

// What chunks ask of the stacks: the default stack and the stacks, backgrounds and cards a reference
// names, the engine's current objects of a role, and the counts of objects (the exec layer installs it).
struct ZVNavigationServices
{
    // The default stack; error 91 when there is none.
    bool (*eval_default_stack)(ZVExecContext &x_context, ZVObject *&r_stack);
    // The stack context of an object: a stack stays itself, anything else gives its stack. Without the
    // stacks the object stays itself.
    ZVObject *(*eval_stack_context)(ZVObject *p_object);
    // A stack (or, with a parent stack, a substack of it) by id or name; error 91 when not found.
    bool (*eval_stack)(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                       ZVObject *&r_stack);
    // A background of the stack (relative to the card when one is given); error 87 when not found.
    bool (*eval_background)(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *p_card,
                            const ZVChunkObjectQuery &p_query, ZVObject *&r_background);
    // A card of the stack or of a background; a null query gives the stack's current card. Error 88 when
    // not found.
    bool (*eval_card)(ZVExecContext &x_context, ZVObject *p_stack, ZVObject *p_background,
                      const ZVChunkObjectQuery *p_query, ZVObject *&r_card);
    // The engine's current object of a role (the destination kinds 5 to 24, and the chunk functions by id);
    // error 92 when the role has no live object.
    bool (*eval_engine_object)(ZVExecContext &x_context, uint32_t p_kind, uint32_t p_function, ZVObject *&r_object,
                               uint32_t &r_part);
    // The number of objects of the type held by a stack, card or group (32-bit; the caller clamps where a
    // 16-bit field is stored). A group counting groups or controls counts itself too, as the group's own
    // count does. p_qualifier is 45 or 46 when a background or card layer was named before the plural noun.
    // Without the stacks nothing can be counted: a status error.
    bool (*count_children)(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, ZVChunkType p_type,
                           uint32_t p_qualifier, bool p_marked, uint32_t &r_count);
};
extern ZVSeam<ZVNavigationServices> g_zv_navigation_services;

// What chunks ask of the cards' and stacks' contents and of the fields (the object classes install it).
// Without them (the default) an object reached directly names no card (0) and the text-valued chunk
// functions are empty.
struct ZVChunkServices
{
    // The id of the card an object is on (its part id when reached directly); 0 for none.
    uint32_t (*get_card_id_of_object)(ZVObject *p_object);
    // The text value of a text-valued chunk function (clickLine, foundText, selectedChunk, ...).
    bool (*eval_chunk_function)(ZVExecContext &x_context, uint32_t p_function, ZVExecValue &r_value);
    // An audio or video clip of the stack; error 89 when not found.
    bool (*eval_clip)(ZVExecContext &x_context, ZVObject *p_stack, const ZVChunkObjectQuery &p_query,
                      ZVObject *&r_clip);
    // A group of a card or of a group; error 87 when not found.
    bool (*eval_group)(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                       ZVObject *&r_group);
    // A control of the query's noun in a card or a group; error 89 when not found.
    bool (*eval_control)(ZVExecContext &x_context, ZVObject *p_parent, const ZVChunkObjectQuery &p_query,
                         ZVObject *&r_control);
    // The object's text as a marked text covering it (a field and a text-valued chunk function: that
    // chunk); an object without text gives the empty text and error 94.
    bool (*get_object_text)(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_part, uint32_t p_function,
                            ZVMarkedText &r_mark);
    // Puts text (or, for p_binary into a field, data) after, before or into the marked range of the
    // object's text; error 97 for an object that holds no text.
    bool (*put_into_object)(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition,
                            ZVObject *p_object, uint32_t p_part, const ZVMarkedText &p_mark, bool p_binary);
};
extern ZVSeam<ZVChunkServices> g_zv_chunk_services;

// What URL chunks ask of the URL layer (the exec layer's engine/exec/exec_urls.h installs it). Without it
// (the default) reading and putting fail with an error that says the URL layer is not available.
struct ZVUrlServices
{
    // The whole contents of a URL; false (status error) when a getURL handler failed or memory ran out.
    bool (*get_url)(ZVExecContext &x_context, ZVStringRef p_url, ZVValueRef &r_value);
    // Puts the value after (1), before (4) or into (7) the URL's contents, or the marked chunk of them, and
    // writes the whole new contents back.
    bool (*put_into_url)(ZVExecContext &x_context, ZVValueRef p_value, uint32_t p_preposition, ZVStringRef p_url,
                         ZVChunkType p_chunk_type, const ZVMarkedText &p_mark);
};
extern ZVSeam<ZVUrlServices> g_zv_url_services;
