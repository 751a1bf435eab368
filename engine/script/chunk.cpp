#include "engine/script/chunk.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/objects/engine_globals.h"
#include "engine/objects/object.h"
#include "engine/objects/property_id.h"
#include "engine/objects/property_table.h"
#include "engine/script/error_list.h"
#include "engine/script/exec_context.h"
#include "engine/script/functions/function.h"
#include "engine/script/property_type.h"
#include "engine/script/recursion.h"
#include "engine/script/script_hooks.h"
#include "engine/script/script_point.h"
#include "engine/script/token.h"
#include "engine/script/token_ids.h"
#include "engine/script/var_ref.h"
#include "foundation/array.h"
#include "foundation/data.h"
#include "foundation/memory.h"
#include "foundation/name.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"

// The marking loops walk this table from front to back, so a larger unit has to stand before the
// units inside it. Byte must stay last: Mark stops one entry early and handles it apart. The
// sequence must also agree with the type numbers, because TextSlot computes a slot by subtraction.
const ZVChunkType kZVChunkTextPartOrder[kZVChunkTextPartCount] = {
    kZVChunkTypeLine,  kZVChunkTypeParagraph, kZVChunkTypeSentence,  kZVChunkTypeItem,
    kZVChunkTypeWord,  kZVChunkTypeTrueWord,  kZVChunkTypeToken,     kZVChunkTypeCharacter,
    kZVChunkTypeCodepoint, kZVChunkTypeCodeunit, kZVChunkTypeByte,
};

// The slot of each text type (type - 61) in the order of application: line, paragraph, sentence, item,
// word, trueword, token, character, codepoint, codeunit, byte. Word (65) comes before trueword (66) in the
// numbering and in the order alike.
static uint32_t TextSlot(uint32_t p_type)
{
    // Character is the eighth entry, so its slot is 7. Only the text types may be passed: a
    // smaller number would wrap around to a huge slot, a larger one would index past the part
    // arrays.
    return p_type - kZVChunkTypeLine;
}

// Translates the parser's noun number into the enumeration of the text routines. A number outside
// the eleven text types is not reported but answered with line, so a caller that may hold another
// noun has to test it first.
ZVTextChunkType ZVChunkTypeToTextChunk(uint32_t p_type)
{
    switch (p_type)
    {
    case kZVChunkTypeLine:
        return kZVTextChunkTypeLine;
    case kZVChunkTypeParagraph:
        return kZVTextChunkTypeParagraph;
    case kZVChunkTypeSentence:
        return kZVTextChunkTypeSentence;
    case kZVChunkTypeItem:
        return kZVTextChunkTypeItem;
    case kZVChunkTypeWord:
        return kZVTextChunkTypeWord;
    case kZVChunkTypeTrueWord:
        return kZVTextChunkTypeTrueWord;
    case kZVChunkTypeToken:
        return kZVTextChunkTypeToken;
    case kZVChunkTypeCharacter:
        return kZVTextChunkTypeCharacter;
    case kZVChunkTypeCodepoint:
        return kZVTextChunkTypeCodepoint;
    case kZVChunkTypeCodeunit:
        return kZVTextChunkTypeCodeunit;
    case kZVChunkTypeByte:
        return kZVTextChunkTypeByte;
    default:
        return kZVTextChunkTypeLine;
    }
}

// ---- Chunk functions.

// Sorted; the ones that name objects are marked.
static const struct
{
    // The function id as it stands in the factor table's row, compared directly with the id the
    // parser found.
    uint32_t id;
    // True when the function stands for an object, false when it stands for a piece of text.
    // MarkObjectText and Eval ask the chunk services for the function's own range or value only in
    // the second case.
    bool names_object;
} kChunkFunctions[] = {
    {kZVFunctionIdClickcharchunk, false}, {kZVFunctionIdClickchunk, false},     {kZVFunctionIdClickfield, true},
    {kZVFunctionIdClickline, false},      {kZVFunctionIdClicktext, false},      {kZVFunctionIdDragdestination, true},
    {kZVFunctionIdDragsource, true},      {kZVFunctionIdDropchunk, false},      {kZVFunctionIdFocusedobject, true},
    {kZVFunctionIdFoundchunk, false},     {kZVFunctionIdFoundfield, true},      {kZVFunctionIdFoundline, false},
    {kZVFunctionIdFoundtext, false},      {kZVFunctionIdMousecharchunk, false}, {kZVFunctionIdMousechunk, false},
    {kZVFunctionIdMousecontrol, true},    {kZVFunctionIdMouseline, false},      {kZVFunctionIdMousetext, false},
    {kZVFunctionIdSelectedchunk, false},  {kZVFunctionIdSelectedfield, true},   {kZVFunctionIdSelectedimage, true},
    {kZVFunctionIdSelectedline, false},   {kZVFunctionIdHilitedtext, false},
};

// A linear scan that does not depend on the table's order. The result is -1 for a function that is
// not in the table, so callers compare with zero before they index.
static int ChunkFunctionIndex(uint32_t p_function)
{
    for (size_t i = 0; i < sizeof(kChunkFunctions) / sizeof(kChunkFunctions[0]); i++)
        if (kChunkFunctions[i].id == p_function)
            return int(i);
    return -1;
}

bool ZVChunkIsChunkFunction(uint32_t p_function)
{
    return ChunkFunctionIndex(p_function) >= 0;
}

// False has two meanings here: a listed function that yields text, and a function that is not
// listed. Code that must tell them apart asks ZVChunkIsChunkFunction or looks at the destination
// kind first.
bool ZVChunkFunctionNamesObject(uint32_t p_function)
{
    int t_index = ChunkFunctionIndex(p_function);
    return t_index >= 0 && kChunkFunctions[t_index].names_object;
}

// ---- Parts.

ZVChunkPart::~ZVChunkPart()
{
    // The part owns its two operand expressions but not the part after it. Deleting the head of a
    // list therefore leaves the rest alive, and DeletePartList is needed to free them all.
    delete start;
    delete end;
}

static void DeletePartList(ZVChunkPart *p_head)
{
    while (p_head != nullptr)
    {
        // The link has to be read before the delete, since the part's memory is gone afterwards.
        ZVChunkPart *t_next = p_head->next;
        delete p_head;
        p_head = t_next;
    }
}

// ---- Node.

ZVChunk::ZVChunk(bool p_destination)
    : m_url(nullptr), m_stacks(nullptr), m_background(nullptr), m_card(nullptr), m_groups(nullptr),
      m_objects(nullptr), m_elements(nullptr), m_text_parts(), m_taken_parts(), m_source(nullptr),
      m_destvar(nullptr), m_parsed_object(nullptr),
      m_dest_kind(p_destination ? kZVChunkDestDestination : kZVChunkDestNone), m_function(0), m_flags(0),
      m_sole_slot(kZVChunkTextPartCount), m_next(nullptr), m_path(nullptr), m_path_length(0)
{
}

// Frees the parts, the source, the variable reference and the evaluated key path. The chunk linked
// through m_next is not deleted, so whoever builds such a chain has to free its members, and
// m_parsed_object is only a borrowed pointer to the script's owner.
ZVChunk::~ZVChunk()
{
    delete m_url;
    DeletePartList(m_stacks);
    delete m_background;
    delete m_card;
    DeletePartList(m_groups);
    DeletePartList(m_objects);
    DeletePartList(m_elements);
    for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
    {
        delete m_text_parts[i];
        delete m_taken_parts[i];
    }
    delete m_source;
    delete m_destvar;
    ClearElementPath();
}

// Serves the shortcuts, which need to know that one text part is the whole story. m_sole_slot
// holds the table size, 11, when there is no text part or more than one, and that equals no real
// slot. Parts taken from a variable's text rule the shortcut out as well, because they add to what
// was parsed.
ZVChunkPart *ZVChunk::SoleTextPart(ZVChunkType p_type) const
{
    if (m_sole_slot != TextSlot(p_type) || (m_flags & kZVChunkFlagTakenTextParts) != 0)
        return nullptr;
    return m_text_parts[m_sole_slot];
}

const ZVChunkPart *ZVChunk::GetTextPart(ZVChunkType p_type) const
{
    return TextPart(p_type);
}

// The URL and the element keys do not count as object parts. Code that cares about them tests
// m_url and m_elements separately, as Eval and IsPlainVariable do.
bool ZVChunk::HasObjectParts() const
{
    return m_stacks != nullptr || m_background != nullptr || m_card != nullptr || m_groups != nullptr ||
           m_objects != nullptr;
}

bool ZVChunk::HasNoTextParts() const
{
    // The byte part is tested apart from HasTextParts because bytes are taken from data and not
    // from a string. Once this method has said false, a false HasTextParts means that only a byte
    // part exists, and EvalText and MarkVariableText choose the data path on that.
    return !HasTextParts() && TextPart(kZVChunkTypeByte) == nullptr;
}

bool ZVChunk::HasNoObjectParts() const
{
    return !HasObjectParts();
}

bool ZVChunk::IsTextChunk() const
{
    return !HasNoTextParts();
}

bool ZVChunk::IsLineChunk() const
{
    if (TextPart(kZVChunkTypeLine) == nullptr)
        return false;
    // Entry 0 of the table is the line itself, which was just found, so the search for other parts
    // starts at 1.
    for (uint32_t i = 1; i < kZVChunkTextPartCount; i++)
        if (TextPart(kZVChunkTextPartOrder[i]) != nullptr)
            return false;
    return true;
}

// The variable may still carry subscripts, since they belong to m_destvar and not to the chunk's
// parts. Text parts, object parts, a URL or element keys each make the answer false.
bool ZVChunk::IsPlainVariable() const
{
    return m_dest_kind == kZVChunkDestVariable && HasNoTextParts() && !HasObjectParts() && m_url == nullptr &&
           m_elements == nullptr;
}

bool ZVChunk::IsVariableTextChunk() const
{
    return m_dest_kind == kZVChunkDestVariable && !HasNoTextParts();
}

// Returns the first type of the order below for which a part exists, and none without text parts.
// "char 2 of word 3" gives character. When an item and a word part are both there the answer is
// item, because of where item stands in the list.
ZVChunkType ZVChunk::GetInnermostTextChunkType() const
{
    // Item is tested before trueword, word and token.
    static const ZVChunkType kOrder[] = {
        kZVChunkTypeByte, kZVChunkTypeCodeunit, kZVChunkTypeCodepoint, kZVChunkTypeCharacter,
        kZVChunkTypeItem, kZVChunkTypeTrueWord, kZVChunkTypeWord,      kZVChunkTypeToken,
        kZVChunkTypeSentence, kZVChunkTypeParagraph, kZVChunkTypeLine,
    };
    for (ZVChunkType t_type : kOrder)
        if (TextPart(t_type) != nullptr)
            return t_type;
    return kZVChunkTypeNone;
}

// Follows the source expression down until a variable reference turns up, so "char 1 of x" leads
// to x even though x was parsed as an expression. The reference still belongs to the node that
// holds it; null means the text does not come from a variable.
ZVVarRef *ZVChunk::GetRootVarRef()
{
    if (m_destvar != nullptr)
        return m_destvar;
    if (m_source != nullptr)
        return m_source->GetRootVarRef();
    return nullptr;
}

// Moves the other chunk's text parts into the taken set, slot by slot, replacing what was taken
// before in the same slot. The other chunk is a temporary in ResolveFromText, so its pointers are
// cleared here; its destructor would otherwise delete parts that this chunk now uses.
void ZVChunk::TakeTextParts(ZVChunk &x_other)
{
    for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
    {
        if (x_other.m_text_parts[i] == nullptr)
            continue;
        delete m_taken_parts[i];
        m_taken_parts[i] = x_other.m_text_parts[i];
        x_other.m_text_parts[i] = nullptr;
    }
    // The other chunk has given its parts away, so its remembered slot would now point at a null
    // entry.
    x_other.m_sole_slot = kZVChunkTextPartCount;
    m_flags |= kZVChunkFlagTakenTextParts;
}

// Has to run before a variable or expression is resolved again. The text may name something else
// by then, and parts left from the last time would narrow the new object's text.
void ZVChunk::ClearTakenParts()
{
    for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
    {
        delete m_taken_parts[i];
        m_taken_parts[i] = nullptr;
    }
    m_flags &= uint8_t(~kZVChunkFlagTakenTextParts);
}

// Builds a description from noun and kind numbers instead of script words: a character part starts
// as "chunk68", and the operands describe themselves. Writing stops at the first append that
// fails, so on false x_text can hold the beginning of a description.
bool ZVChunk::Describe(ZVStringRef x_text) const
{
    // Shared by the lambda and the code after it. It is cleared with the first piece written, so
    // that " of " appears between pieces and not in front of them.
    bool t_first = true;
    auto t_part = [&](const ZVChunkPart *p_part) -> bool {
        if (!t_first && !ZVStringAppendFormat(x_text, " of "))
            return false;
        t_first = false;
        if (!ZVStringAppendFormat(x_text, "chunk%u", p_part->noun))
            return false;
        if (p_part->kind < kZVChunkPartById && !ZVStringAppendFormat(x_text, " ordinal%u", p_part->kind))
            return false;
        if (p_part->kind == kZVChunkPartById && !ZVStringAppendFormat(x_text, " id"))
            return false;
        if (p_part->start != nullptr && (!ZVStringAppendFormat(x_text, " ") || !p_part->start->Describe(x_text)))
            return false;
        if (p_part->end != nullptr && (!ZVStringAppendFormat(x_text, " to ") || !p_part->end->Describe(x_text)))
            return false;
        return true;
    };
    // Runs from the byte slot to the line slot, the reverse of the marking order, so the smallest
    // unit is written first as in a script. The test lowers the unsigned counter before the body
    // uses it, which ends the loop at 0 without wrapping.
    for (uint32_t i = kZVChunkTextPartCount; i-- > 0;)
        if (const ZVChunkPart *t_text = TextPart(kZVChunkTextPartOrder[i]); t_text != nullptr && !t_part(t_text))
            return false;
    for (const ZVChunkPart *p = m_elements; p != nullptr; p = p->next)
        if (!t_part(p))
            return false;
    for (const ZVChunkPart *p = m_objects; p != nullptr; p = p->next)
        if (!t_part(p))
            return false;
    for (const ZVChunkPart *p = m_groups; p != nullptr; p = p->next)
        if (!t_part(p))
            return false;
    if (m_card != nullptr && !t_part(m_card))
        return false;
    if (m_background != nullptr && !t_part(m_background))
        return false;
    for (const ZVChunkPart *p = m_stacks; p != nullptr; p = p->next)
        if (!t_part(p))
            return false;
    if (m_url != nullptr && !t_part(m_url))
        return false;
    // A chunk that found a destination variable keeps it in m_destvar; anything read as an
    // expression sits in m_source. The owner form keeps its nested chunk there too, so its inner
    // reference is described the same way.
    ZVExpression *t_inner = m_destvar != nullptr ? static_cast<ZVExpression *>(m_destvar) : m_source;
    if (t_inner != nullptr)
    {
        if (!t_first && !ZVStringAppendFormat(x_text, " of "))
            return false;
        t_first = false;
        if (!t_inner->Describe(x_text))
            return false;
    }
    // References such as "me" have neither parts nor an inner expression. The number of the
    // destination kind is written for them so that the description is not left empty.
    if (t_first && !ZVStringAppendFormat(x_text, "chunkdest%u", uint32_t(m_dest_kind)))
        return false;
    return true;
}

// ---- Parsing.

// Nouns that may follow themselves: a stack of a stack, a group of a group, a control of a control, an
// element of an element.
static bool NounMayRepeat(uint32_t p_noun)
{
    return p_noun == kZVChunkTypeStack || p_noun == kZVChunkTypeGroup || p_noun == kZVChunkTypeControl ||
           p_noun == kZVChunkTypeElement;
}

// The factor-table row of the next token without consuming it; null when it is none.
static const ZVTokenEntry *PeekFactorRow(ZVScriptPoint &x_point, ZVTokenType *r_type = nullptr)
{
    ZVScriptPoint t_peek(x_point);
    ZVTokenType t_type;
    if (t_peek.Next(t_type) != kZVParseStatusNormal)
        return nullptr;
    if (r_type != nullptr)
        *r_type = t_type;
    const ZVTokenEntry *t_row = nullptr;
    if (t_peek.Lookup(kZVTokenTableFactors, t_row) != kZVParseStatusNormal)
        return nullptr;
    return t_row;
}

// Whether the row is a chunk ordinal (first, last, middle, next...).
static bool IsOrdinalRow(const ZVTokenEntry *p_row)
{
    // ParseFrom applies the same range, 8 up to any, when it stores an ordinal. The two tests have
    // to stay in step, otherwise "the" in front of an ordinal would be read by different rules
    // than the ordinal itself.
    return p_row != nullptr && p_row->token_class == kZVTokenClassChunk && p_row->id >= 8 &&
           p_row->id <= kZVChunkTypeAny;
}

// The template words name objects only: as an expression they have no value.
static bool IsTemplateRow(const ZVTokenEntry *p_row)
{
    return p_row != nullptr && p_row->token_class == kZVTokenClassFunction &&
           p_row->id >= kZVFunctionIdTemplatebutton && p_row->id <= kZVFunctionIdTemplatestack;
}

// A function whose value stands for one of the engine's current objects (the click field, the drag source,
// the mouse stack, the target, ...): after "the" it is that object, not its text, which may name a stack
// by its short name, or a field by its number on another stack's card, or be empty.
static bool IsObjectFunctionRow(const ZVTokenEntry *p_row)
{
    if (p_row == nullptr || p_row->token_class != kZVTokenClassFunction)
        return false;
    // The words listed here are not in the chunk function table, or name an object outside it; for
    // the rest the names_object column decides. "me" and the owner function are not covered, so
    // after "the" they follow the ordinary rules.
    switch (p_row->id)
    {
    case kZVFunctionIdClickstack:
    case kZVFunctionIdMousestack:
    case kZVFunctionIdMenubutton:
    case kZVFunctionIdTarget:
    case kZVFunctionIdCurrentwindow:
        return true;
    default:
        return ZVChunkFunctionNamesObject(p_row->id);
    }
}

// The selected objects are a list, one per line: read for text they are that list, not the first of them.
static bool IsSelectedObjectsRow(const ZVTokenEntry *p_row)
{
    return p_row != nullptr && p_row->token_class == kZVTokenClassFunction && p_row->id == kZVFunctionIdSelectedgraphic;
}

// Takes over the part whatever the outcome: it is kept in one of the chunk's fields or, when no
// field fits its noun, deleted before false is returned. The caller must not touch the part after
// a false. Nouns that may nest go into lists, the others into a field of their own.
bool ZVChunk::StorePart(ZVChunkPart *p_part)
{
    uint32_t t_noun = p_part->noun;
    // Parsing meets the innermost part first, and pushing at the front turns that around. After
    // 'group "A" of group "B"' the list holds B and then A, so ResolveObject and EvalElementPath
    // can walk from the outside in.
    auto t_push = [&](ZVChunkPart *&x_head) {
        p_part->next = x_head;
        x_head = p_part;
    };
    // A URL and a URL header share one field. Which of them was written can still be read from the
    // part's noun.
    if (t_noun == kZVChunkTypeUrl || t_noun == kZVChunkTypeUrlHeader)
    {
        delete m_url;
        m_url = p_part;
    }
    else if (t_noun >= 34 && t_noun <= kZVChunkTypeStack)
        t_push(m_stacks);
    else if (t_noun == kZVChunkTypeBackground)
    {
        delete m_background;
        m_background = p_part;
    }
    else if (t_noun == kZVChunkTypeCard)
    {
        delete m_card;
        m_card = p_part;
    }
    else if (t_noun == kZVChunkTypeGroup)
        t_push(m_groups);
    else if (t_noun == kZVChunkTypeControl)
        t_push(m_objects);
    else if (t_noun == kZVChunkTypeAudioClip || t_noun == kZVChunkTypeVideoClip ||
             (t_noun >= kZVChunkTypeButton && t_noun <= kZVChunkTypeField))
    {
        // Only one such part counts: the last one parsed replaces the previous.
        DeletePartList(m_objects);
        m_objects = p_part;
    }
    else if (t_noun >= kZVChunkTypeLine && t_noun <= kZVChunkTypeByte)
    {
        delete m_text_parts[TextSlot(t_noun)];
        m_text_parts[TextSlot(t_noun)] = p_part;
        uint32_t t_count = 0;
        for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
            if (m_text_parts[i] != nullptr)
            {
                t_count++;
                m_sole_slot = uint8_t(i);
            }
        if (t_count != 1)
            m_sole_slot = kZVChunkTextPartCount;
    }
    else if (t_noun == kZVChunkTypeElement)
        t_push(m_elements);
    else
    {
        // A noun the chunk has no place for (alias, document): the caller reports it.
        delete p_part;
        return false;
    }
    return true;
}

// The way out of chunk parsing once the rest turns out to be an ordinary expression. The point
// goes back to p_restart and the expression is read from there into m_source. Text parts stored
// earlier remain: for "char 2 of tText" the part is kept and tText becomes the source that it
// narrows.
ZVParseStatus ZVChunk::ParseAsSource(ZVScriptPoint &x_point, ZVScriptPoint &p_restart)
{
    x_point.Assign(p_restart);
    m_dest_kind = kZVChunkDestExpression;
    if (ZVScriptPointParseExpression(x_point, true, false, m_source) != kZVParseStatusNormal)
    {
        g_parse_errors.AddAtPoint(kZVParseErrorChunkBadExpression, x_point);
        return kZVParseStatusError;
    }
    return kZVParseStatusNormal;
}

// For callers that have not read a "the", or do not know where it stood. With no such position, a
// fallback to an expression starts at the current token, or at a "the" met during the parse
// itself.
ZVParseStatus ZVChunk::Parse(ZVScriptPoint &x_point, bool p_the)
{
    return ParseFrom(x_point, p_the, nullptr);
}

// For a caller that has already consumed the "the". It hands over the position of that word, so
// the parse can go back to it when the words after it form an expression.
ZVParseStatus ZVChunk::ParseAfterThe(ZVScriptPoint &x_point, const ZVScriptPoint &p_the_point)
{
    return ParseFrom(x_point, true, &p_the_point);
}

// Reads tokens in a loop until the reference is complete. The state is in a few locals: t_need
// says an operand is still missing, t_ordinal holds an ordinal waiting for its noun, t_previous
// checks the nesting order and t_last lets "to" extend the latest part. A token that belongs to
// the surrounding statement is put back before a normal return, so the caller goes on reading
// exactly there.
ZVParseStatus ZVChunk::ParseFrom(ZVScriptPoint &x_point, bool p_the, const ZVScriptPoint *p_the_point)
{
    ZVScriptParserEnsureScope();
    InitPosition(x_point);
    // Remembered for run time: "this me" resolves to this object, and "me" falls back to it when
    // the execution context has no object.
    m_parsed_object = x_point.GetOwner();

    // Starts true because an empty reference is an error. An object noun or an engine-object word
    // satisfies it, "of" raises it again, and a text noun leaves it raised: "word 2" alone still
    // lacks the text it is taken from.
    bool t_need = true;
    uint32_t t_ordinal = 0;
    // The largest number lets the first noun pass the order check, whatever its type.
    uint32_t t_previous = UINT32_MAX;
    ZVChunkPart *t_last = nullptr;
    bool t_the = p_the;
    // Where a "the" that was read began: when the rest turns out to be an expression it starts there, so
    // that "the colorNames" stays a function call and not the bare word. The caller may have read it.
    ZVScriptPoint t_the_point(p_the_point != nullptr ? *p_the_point : x_point);
    bool t_the_seen = p_the_point != nullptr;
    bool t_the_from_caller = t_the_seen;

    auto t_fail = [&](uint16_t p_error) {
        g_parse_errors.AddAtPoint(p_error, x_point);
        return kZVParseStatusError;
    };

    for (;;)
    {
        // A copy of the position before the token is read. It serves to give the token back when
        // it ends the chunk, and to start an expression that includes the token.
        ZVScriptPoint t_before(x_point);
        ZVTokenType t_type;
        ZVParseStatus t_status = x_point.Next(t_type);
        if (t_status == kZVParseStatusError)
            return kZVParseStatusError;
        // The end of the input is fine once the reference is complete, but an error after a
        // dangling "of" or a lone "word 2".
        if (t_status != kZVParseStatusNormal)
            return t_need ? t_fail(kZVParseErrorChunkUnexpected) : kZVParseStatusNormal;

        const ZVTokenEntry *t_row = nullptr;
        bool t_found = t_type == kZVTokenTypeIdentifier &&
                       x_point.Lookup(kZVTokenTableFactors, t_row) == kZVParseStatusNormal;
        // A word that is not in the factor table gets the property class. In that branch it
        // becomes a destination variable or the start of an expression, which is how plain
        // variable names are handled.
        uint32_t t_class = t_found ? t_row->token_class : kZVTokenClassProperty;
        bool t_identifier = t_type == kZVTokenTypeIdentifier;
        // A "the" that the caller read goes with a keyword of the table only: a plain word after it stays
        // what it was, a variable.
        ZVScriptPoint &t_restart = t_the_seen && (t_found || !t_the_from_caller) ? t_the_point : t_before;

        // Catches strings, numbers, parentheses and table words that cannot take part in a
        // reference, such as a constant. What happens depends on what has been read: put the token
        // back, report it, or read an expression from here.
        if (!t_identifier || (t_found && t_class != kZVTokenClassThe && t_class != kZVTokenClassChunk &&
                              t_class != kZVTokenClassFunction && t_class != kZVTokenClassProperty &&
                              t_class != kZVTokenClassPreposition && t_class != kZVTokenClassOf &&
                              t_class != kZVTokenClassIn && t_class != kZVTokenClassTo &&
                              t_class != kZVTokenClassPluralChunk))
        {
            if (!t_need)
            {
                x_point.Assign(t_before);
                return kZVParseStatusNormal;
            }
            // An object part needs an object behind its "of". A literal there cannot be one, so
            // 'button 1 of "abc"' is refused, while 'char 1 of "abc"' goes on and makes the string
            // its source.
            if (HasObjectParts())
                return t_fail(kZVParseErrorChunkUnexpected);
            if (m_dest_kind > kZVChunkDestDestination)
                return t_fail(kZVParseErrorChunkAfterDestination);
            return ParseAsSource(x_point, t_restart);
        }

        switch (t_class)
        {
        // With nothing parsed yet, and outside a destination, "the" usually begins a property or
        // function, and the whole is read as an expression. In the remaining cases the word is
        // skipped but its position is kept: for "word 2 of the colorNames" the text part is there
        // already, and the fallback must start at "the".
        case kZVTokenClassThe:
            // "the last card of me" is this reference with an ordinal: read as an expression it would give
            // the card's text, and the object would be lost.
            if (m_dest_kind != kZVChunkDestDestination && !HasObjectParts() && HasNoTextParts() &&
                !IsOrdinalRow(PeekFactorRow(x_point)) && !IsTemplateRow(PeekFactorRow(x_point)) &&
                !IsObjectFunctionRow(PeekFactorRow(x_point)) &&
                (!IsSelectedObjectsRow(PeekFactorRow(x_point)) || (m_flags & kZVChunkFlagReadsText) != 0))
                return ParseAsSource(x_point, t_before);
            t_the = true;
            t_the_point.Assign(t_before);
            t_the_seen = true;
            t_the_from_caller = false;
            continue;

        case kZVTokenClassChunk:
        {
            uint32_t t_id = t_row->id;
            if (t_id == kZVChunkTypeThis)
            {
                // "this me" takes two words, so the second one is tried on a copy of the point. If
                // it is something else the copy is dropped and "this" goes through the checks
                // below like any other chunk word.
                ZVScriptPoint t_peek(x_point);
                ZVTokenType t_next_type;
                if (t_peek.Next(t_next_type) == kZVParseStatusNormal && t_peek.TokenIs("me"))
                {
                    x_point.Assign(t_peek);
                    m_dest_kind = kZVChunkDestThisMe;
                    return kZVParseStatusNormal;
                }
            }
            if (t_id <= 7 || t_id == kZVChunkPartById || t_id == kZVChunkPartByExpression)
                return t_fail(kZVParseErrorChunkBadNoun);
            if (t_id >= 8 && t_id <= kZVChunkTypeAny)
            {
                // The ordinal comes before its noun: "last" is held here until "card" arrives in a
                // later round of the loop.
                t_ordinal = t_id;
                continue;
            }
            if (t_previous < t_id || (t_previous == t_id && !NounMayRepeat(t_id)))
                return t_fail(kZVParseErrorChunkOrder);

            ZVChunkPart *t_part = new (std::nothrow) ZVChunkPart;
            if (t_part == nullptr)
                return t_fail(kZVParseErrorChunkBadStart);
            t_part->noun = t_id;
            // Two nouns can stand together, as in "card button 1". The second becomes the part's
            // noun and the first its qualifier, which says where the control is to be looked for.
            // The next token is only peeked at, so "card 1" is left unchanged.
            if (t_id == kZVChunkTypeBackground || t_id == kZVChunkTypeCard)
            {
                const ZVTokenEntry *t_next = PeekFactorRow(x_point);
                if (t_next != nullptr && t_next->token_class == kZVTokenClassChunk &&
                    t_next->id >= kZVChunkTypeControl && t_next->id <= kZVChunkTypeField)
                {
                    ZVTokenType t_skip;
                    x_point.Next(t_skip);
                    t_part->noun = t_next->id;
                    t_part->qualifier = t_id;
                }
            }

            bool t_single = t_part->noun < kZVChunkTypeLine;
            // An ordinal takes the place of the operand: "last card" has a kind and no start
            // expression. Without one, an operand has to follow the noun.
            if (t_ordinal != 0)
            {
                t_part->kind = t_ordinal;
                t_ordinal = 0;
            }
            else
            {
                const ZVTokenEntry *t_next = PeekFactorRow(x_point);
                // A table word of the property class after the noun, as in "button id 1005", makes
                // the part a lookup by id, and EvalQuery later evaluates the operand as an
                // unsigned number. Words that are not in the table give no row here and begin an
                // ordinary operand.
                if (t_next != nullptr && t_next->token_class == kZVTokenClassProperty)
                {
                    ZVTokenType t_skip;
                    x_point.Next(t_skip);
                    t_part->kind = kZVChunkPartById;
                    t_single = true;
                }
                else
                    t_part->kind = kZVChunkPartByExpression;
                if (ZVScriptPointParseExpression(x_point, t_single, false, t_part->start) != kZVParseStatusNormal)
                {
                    // The part has not been handed over yet, so it is freed here, together with
                    // any operand it already holds.
                    delete t_part;
                    return t_fail(kZVParseErrorChunkBadStart);
                }
            }
            // For "card button 1" this is the button's number, since the noun was replaced above;
            // the order check continues from the control and not from the card.
            t_previous = t_part->noun;
            // Copied before StorePart, which deletes the part when it has no place for it.
            uint32_t t_noun = t_part->noun;
            if (!StorePart(t_part))
                return t_fail(kZVParseErrorChunkBadNoun);
            // Kept so that a "to" right after the operand can turn this part into a range.
            t_last = t_part;
            if (t_noun < kZVChunkTypeLine)
                t_need = false;
            t_the = false;
            t_the_seen = false;
            continue;
        }

        case kZVTokenClassFunction:
        {
            uint32_t t_id = t_row->id;
            // Kept for run time, where one destination kind covers all the chunk functions and the
            // id tells them apart. The template functions, by contrast, get a kind of their own by
            // subtracting 215 from the id, so both enumerations must list them in the same order
            // and without gaps.
            m_function = t_id;
            ZVChunkDestKind t_kind = kZVChunkDestNone;
            if (ZVChunkIsChunkFunction(t_id))
            {
                // When text is read, "char 1 of the clickText" wants the function's value cut
                // down, so the function is parsed as an expression. As a destination, or with no
                // text part in front, the function itself is the thing referred to.
                if (m_dest_kind == kZVChunkDestDestination || !HasTextParts())
                    t_kind = kZVChunkDestFunction;
                else
                    return ParseAsSource(x_point, t_restart);
            }
            else if (t_id == kZVFunctionIdClickstack)
                t_kind = kZVChunkDestClickStack;
            else if (t_id == kZVFunctionIdMe)
                t_kind = kZVChunkDestMe;
            else if (t_id == kZVFunctionIdMenubutton)
                t_kind = kZVChunkDestMenuObject;
            else if (t_id == kZVFunctionIdMousestack)
                t_kind = kZVChunkDestMouseStack;
            else if (t_id == kZVFunctionIdSelectedgraphic)
            {
                // Its text is wanted: the list, as "(the selectedObjects)" gives it.
                ZVScriptPoint t_peek(x_point);
                ZVTokenType t_next;
                bool t_call = t_peek.Next(t_next) == kZVParseStatusNormal && t_next == kZVTokenTypeLeftParen;
                // Goes to the expression only when the text is wanted and the word was written as
                // a function, with "the" or with a parenthesis. In a destination it stays a
                // reference to an object.
                if (m_dest_kind != kZVChunkDestDestination && (t_the_seen || t_call) &&
                    (HasTextParts() || (m_flags & kZVChunkFlagReadsText) != 0))
                    return ParseAsSource(x_point, t_the_seen ? t_the_point : t_before);
                t_kind = kZVChunkDestSelectedObject;
            }
            else if (t_id == kZVFunctionIdTarget)
                t_kind = kZVChunkDestTarget;
            else if (t_id >= kZVFunctionIdTemplatebutton && t_id <= kZVFunctionIdTemplatestack)
                t_kind = ZVChunkDestKind(t_id - 215);
            else if (t_id == kZVFunctionIdCurrentwindow)
                t_kind = kZVChunkDestTopStack;
            else if (t_id == kZVFunctionIdOwner)
            {
                // The owner form is the one in which m_source holds a ZVChunk. ResolveEngineObject
                // casts the source back without a check, so this kind must not be combined with
                // another sort of source.
                m_dest_kind = kZVChunkDestOwner;
                if (x_point.Skip(kZVTokenTableFactors, kZVTokenClassOf, 0) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorChunkOwnerNoOf);
                // The nested chunk reads all that follows the "of", so nothing is left for this
                // loop and the parse ends here. In "the owner of button 1 of card 2" the card
                // belongs to the nested reference.
                ZVChunk *t_nested = new (std::nothrow) ZVChunk(false);
                if (t_nested == nullptr || t_nested->Parse(x_point, false) != kZVParseStatusNormal)
                {
                    delete t_nested;
                    return t_fail(kZVParseErrorChunkBadOwner);
                }
                // Frees a source that is there already, so that the new one does not leak it.
                delete m_source;
                m_source = t_nested;
                return kZVParseStatusNormal;
            }
            else
            {
                // Some other function: it ends a complete reference, cannot be put into, and
                // otherwise begins an expression.
                if (!t_need || m_dest_kind == kZVChunkDestDestination)
                {
                    x_point.Assign(t_before);
                    return t_need ? t_fail(kZVParseErrorChunkUnexpected) : kZVParseStatusNormal;
                }
                return ParseAsSource(x_point, t_restart);
            }
            m_dest_kind = t_kind;
            if (t_kind == kZVChunkDestMe)
                m_parsed_object = x_point.GetOwner();
            // An optional "()" after the function word.
            ZVScriptPoint t_peek(x_point);
            ZVTokenType t_paren;
            // Only empty parentheses are accepted. Anything between them is an error, because
            // these words take no argument.
            if (t_peek.Next(t_paren) == kZVParseStatusNormal && t_paren == kZVTokenTypeLeftParen)
            {
                x_point.Assign(t_peek);
                if (x_point.Next(t_paren) != kZVParseStatusNormal || t_paren != kZVTokenTypeRightParen)
                    return t_fail(kZVParseErrorChunkBadExpression);
            }
            t_need = false;
            t_the = false;
            t_the_seen = false;
            continue;
        }

        case kZVTokenClassProperty:
        {
            // A bare name in a destination is the variable to put into. After "the", or outside a
            // destination, the name is left to the expression parser below.
            if (t_need && m_dest_kind == kZVChunkDestDestination && !HasObjectParts() && !t_the)
            {
                ZVNameRef t_name = x_point.GetToken();
                ZVVarRef *t_reference = nullptr;
                uint32_t t_constant;
                bool t_ok = x_point.FindVariable(t_name, t_reference) == kZVParseStatusNormal;
                // An unknown name becomes a new variable only when scripts need not declare them
                // and the name is not a constant. Otherwise the destination is reported as bad.
                if (!t_ok && !g_engine.explicit_variables && !x_point.FindConstant(t_constant))
                    t_ok = x_point.FindOrCreateVariable(t_name, nullptr, t_reference) == kZVParseStatusNormal;
                if (!t_ok || t_reference == nullptr)
                    return t_fail(kZVParseErrorChunkBadDestination);
                t_reference->InitPosition(x_point);
                // Subscripts are read here, as in "put 1 into x[2]". Until it is stored in
                // m_destvar the reference belongs to this block, which is why the failure branch
                // deletes it.
                if (t_reference->ParseSubscripts(x_point) != kZVParseStatusNormal)
                {
                    delete t_reference;
                    return t_fail(kZVParseErrorChunkBadDestination);
                }
                // Nothing can enclose a variable, so the chunk is complete. A following word such
                // as "of" stays with the statement.
                m_destvar = t_reference;
                m_dest_kind = kZVChunkDestVariable;
                return kZVParseStatusNormal;
            }
            if (t_need)
                return ParseAsSource(x_point, t_restart);
            x_point.Assign(t_before);
            return kZVParseStatusNormal;
        }

        // Words such as "into" belong to the statement around the chunk. They end a complete
        // reference and are an error where an operand is missing.
        case kZVTokenClassPreposition:
            if (t_need)
                return t_fail(kZVParseErrorChunkPreposition);
            x_point.Assign(t_before);
            return kZVParseStatusNormal;

        case kZVTokenClassOf:
            t_need = true;
            continue;

        // After "word 2" an operand is still missing, and "in" reads like "of". After "field 1"
        // nothing is missing, so the word is given back to the statement.
        case kZVTokenClassIn:
            if (t_need)
                continue;
            x_point.Assign(t_before);
            return kZVParseStatusNormal;

        // Only text and element parts can be ranges. Behind an object, as in "set the left of
        // button 1 to 5", the word belongs to the statement and is put back.
        case kZVTokenClassTo:
            if (t_last != nullptr && t_last->noun >= kZVChunkTypeLine && t_last->noun <= kZVChunkTypeElement)
            {
                // "2 to 4" changes the part from an expression to a range. "last to 4" fails
                // because an ordinal has no start operand, and "2 to 4 to 6" fails because the
                // first "to" has already changed the kind.
                if (t_last->kind != kZVChunkPartByExpression)
                    return t_fail(kZVParseErrorChunkBadTo);
                t_last->kind = kZVChunkPartByRange;
                if (ZVScriptPointParseExpression(x_point, false, false, t_last->end) != kZVParseStatusNormal)
                    return t_fail(kZVParseErrorChunkBadEnd);
                continue;
            }
            x_point.Assign(t_before);
            return t_need ? t_fail(kZVParseErrorChunkUnexpected) : kZVParseStatusNormal;

        case kZVTokenClassPluralChunk:
            // Only sets a flag and reads on. EvalQuery copies the flag into the object queries,
            // where it limits the search to marked cards.
            if (t_row->id == kZVChunkTypeMarkedCard)
            {
                m_flags |= kZVChunkFlagMarkedCards;
                continue;
            }
            return t_fail(kZVParseErrorChunkUnexpected);

        default:
            break;
        }
    }
}

// ---- Text marking.

bool ZVChunk::MarkPart(ZVExecContext &x_context, ZVChunkPart *p_part, ZVChunkType p_type, bool p_include,
                       bool p_pad, bool p_inner, ZVMarkedText &x_mark)
{
    // Narrows x_mark by one part. Without an end operand the last position equals the first: "word
    // 3" asks for 3 to 3 and "word 3 to 5" for 3 to 5. The marking functions return nothing, so
    // success is read from the context's error state.
    if (p_part->kind == kZVChunkPartByExpression || p_part->kind == kZVChunkPartByRange)
    {
        int32_t t_first, t_last;
        if (!x_context.EvalExprAsInt(p_part->start, kZVExecErrorChunkStart, t_first))
            return false;
        t_last = t_first;
        if (p_part->kind == kZVChunkPartByRange &&
            !x_context.EvalExprAsInt(p_part->end, kZVExecErrorChunkEnd, t_last))
            return false;
        ZVExecMarkTextChunkByRange(x_context, p_type, t_first, t_last, p_pad, p_include, p_inner, x_mark);
    }
    else
        ZVExecMarkTextChunkByOrdinal(x_context, p_type, p_part->kind, p_pad, p_include, p_inner, x_mark);
    return !x_context.HasError();
}

bool ZVChunk::Mark(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad, ZVMarkedText &x_mark)
{
    // Starts the count of padding delimiters at zero. PutIntoVariable looks at it afterwards to
    // tell whether the marked text is still the variable's own.
    x_mark.inserted = 0;
    for (uint32_t i = 0; i + 1 < kZVChunkTextPartCount; i++)
    {
        ZVChunkPart *t_part = TextPart(kZVChunkTextPartOrder[i]);
        if (t_part == nullptr)
            continue;
        // Tells the marking step whether a smaller text part will be applied inside this one. The
        // byte part is left out of the question, as it is in MarkForEval.
        bool t_inner = false;
        for (uint32_t j = i + 1; j + 1 < kZVChunkTextPartCount && !t_inner; j++)
            t_inner = TextPart(kZVChunkTextPartOrder[j]) != nullptr;
        if (!MarkPart(x_context, t_part, kZVChunkTextPartOrder[i], p_include_delimiter, p_pad, t_inner, x_mark))
            return false;
    }
    // Bytes come after everything else and are marked without delimiter and without padding,
    // whatever the caller asked for.
    if (ZVChunkPart *t_bytes = TextPart(kZVChunkTypeByte); t_bytes != nullptr)
        return MarkPart(x_context, t_bytes, kZVChunkTypeByte, false, false, false, x_mark);
    return true;
}

// The reading counterpart of MarkPart. It never pads and never includes a delimiter, and it turns
// most ordinals into plain positions so that they share the path for numbers.
bool ZVChunk::MarkPartForEval(ZVExecContext &x_context, ZVChunkPart *p_part, ZVChunkType p_type, bool p_inner,
                              ZVMarkedText &x_mark)
{
    int32_t t_first, t_last;
    switch (p_part->kind)
    {
    case kZVChunkPartByExpression:
    case kZVChunkPartByRange:
        if (!x_context.EvalExprAsInt(p_part->start, kZVExecErrorChunkStart, t_first))
            return false;
        t_last = t_first;
        if (p_part->kind == kZVChunkPartByRange &&
            !x_context.EvalExprAsInt(p_part->end, kZVExecErrorChunkEnd, t_last))
            return false;
        break;
    case kZVChunkTypeLast:
        // Negative positions count from the end, so the last unit needs no count of its own here.
        t_first = t_last = -1;
        break;
    case kZVChunkTypeMiddle:
    case kZVChunkTypeAny:
        // Middle and any depend on how many units the text has, so they are left to the routine
        // that counts them.
        ZVExecMarkTextChunkByOrdinal(x_context, p_type, p_part->kind, false, false, p_inner, x_mark);
        return !x_context.HasError();
    default:
        // First to tenth are consecutive numbers, and the distance from first plus one is the
        // position: third is two steps on and gives 3. An ordinal outside that run has no meaning
        // for text and is thrown.
        if (p_part->kind < kZVChunkTypeFirst || p_part->kind > kZVChunkTypeTenth)
        {
            x_context.Throw(kZVExecErrorBadChunkOrdinal);
            return false;
        }
        t_first = t_last = int32_t(p_part->kind - kZVChunkTypeFirst + 1);
        break;
    }
    // Lines and items have a routine of their own that takes unsigned positions. A negative one
    // must not get there, because -1 would turn into 4294967295; it goes through the general range
    // marking instead.
    if ((p_type == kZVChunkTypeLine || p_type == kZVChunkTypeItem) && t_first >= 0 && t_last >= 0)
        ZVExecMarkDelimitedForEval(x_context, p_type, uint32_t(t_first), uint32_t(t_last), x_mark);
    else
        ZVExecMarkTextChunkByRange(x_context, p_type, t_first, t_last, false, false, p_inner, x_mark);
    return !x_context.HasError();
}

// Unlike Mark, this loop includes the byte slot, since without padding or delimiters bytes need no
// special treatment. The order from large to small is the same.
bool ZVChunk::MarkForEval(ZVExecContext &x_context, ZVMarkedText &x_mark)
{
    for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
    {
        ZVChunkPart *t_part = TextPart(kZVChunkTextPartOrder[i]);
        if (t_part == nullptr)
            continue;
        bool t_inner = false;
        for (uint32_t j = i + 1; j + 1 < kZVChunkTextPartCount && !t_inner; j++)
            t_inner = TextPart(kZVChunkTextPartOrder[j]) != nullptr;
        if (!MarkPartForEval(x_context, t_part, kZVChunkTextPartOrder[i], t_inner, x_mark))
            return false;
    }
    return true;
}

// `char i of` a text whose characters are its code units, the one text part: the unit is found by its
// offset, without resolving and mapping the range. False (nothing evaluated) when the chunk is any other;
// otherwise r_marked tells whether the marking succeeded.
bool ZVChunk::MarkSoleCharacter(ZVExecContext &x_context, ZVMarkedText &x_mark, bool &r_marked)
{
    const uint32_t t_slot = TextSlot(kZVChunkTypeCharacter);
    ZVChunkPart *t_part = TextPart(kZVChunkTypeCharacter);
    if (t_part == nullptr || t_part->kind != kZVChunkPartByExpression)
        return false;
    // Both sets are searched, the parsed parts and the taken ones. A second part in either would
    // mean that the index counts inside a smaller range and not in the whole text.
    for (uint32_t i = 0; i < kZVChunkTextPartCount; i++)
        if (i != t_slot && (m_text_parts[i] != nullptr || m_taken_parts[i] != nullptr))
            return false;
    ZVStringRef t_text = static_cast<ZVStringRef>(x_mark.text);
    // Where a character can take several code units, the index is not an offset, and the general
    // path has to find the boundaries.
    if (ZVChunkTypeForString(t_text, kZVTextChunkTypeCharacter) != kZVTextChunkTypeCodeunit)
        return false;
    int32_t t_index;
    r_marked = false;
    // The index expression has been evaluated by now, so the answer is true even though it failed.
    // A false would send the caller to the general path, which would evaluate the expression a
    // second time.
    if (!x_context.EvalExprAsInt(t_part->start, kZVExecErrorChunkStart, t_index))
        return true;
    if (t_index < 1)
    {
        // Zero and counts from the end take the general path, with the index already evaluated.
        ZVExecMarkTextChunkByRange(x_context, kZVChunkTypeCharacter, t_index, t_index, false, false, false, x_mark);
        r_marked = !x_context.HasError();
        return true;
    }
    uint32_t t_length = ZVStringGetLength(t_text);
    uint32_t t_start = uint32_t(t_index) - 1;
    // Both ends are held to the length, so an index past the end gives an empty range. In a text
    // of length 3, index 2 gives 1 to 2, and index 5 gives 3 to 3.
    x_mark.start = t_start < t_length ? t_start : t_length;
    x_mark.finish = uint32_t(t_index) < t_length ? uint32_t(t_index) : t_length;
    r_marked = true;
    return true;
}

namespace
{

// The index of a chunk shortcut: only a number at hand can be read before the text without changing
// anything, and only a whole number from 1 qualifies (zero, counts from the end and fractions take the
// general path, as does a stack near its end, where the general path reports the limit).
bool WholeIndexAtHand(ZVExecContext &x_context, ZVChunkPart *p_part, uint32_t &r_index)
{
    // The comparison is written as a negated "inside the range" so that a NaN is refused too. 2.0
    // gives 2; 0, -1 and 2.5 are refused. The upper bound keeps the number within a signed 32-bit
    // integer, as the general path's indexes are.
    double t_real;
    if (!p_part->start->EvalReadyReal(x_context, t_real) || !(t_real >= 1.0 && t_real <= 2147483647.0) ||
        t_real != std::floor(t_real))
        return false;
    if (ZVStackIsNearlyExhausted())
        return false;
    r_index = uint32_t(t_real);
    return true;
}

} // namespace

ZVExpression *ZVChunk::TextSourceAtHand() const
{
    // The text comes from a source expression ("char i of tText"), or a variable the node designates;
    // none for elements, URLs and object parts.
    if (m_elements != nullptr || m_url != nullptr || HasObjectParts())
        return nullptr;
    // For the owner form the source is a nested reference to an object and not a text, so it is
    // left to the branch in Eval that reads the owner's name.
    if (m_source != nullptr && m_dest_kind != kZVChunkDestOwner)
        return m_source;
    if (m_source == nullptr && m_dest_kind == kZVChunkDestVariable && m_destvar != nullptr)
        return m_destvar;
    return nullptr;
}

// Gathers what the character shortcuts need, and gives null as soon as something does not fit. The
// string is peeked at and not retained: callers use it at once and do not release it. The offset
// is the index minus one and is not compared with the length here.
ZVValueRef ZVChunk::SoleCharacterSourceAtHand(ZVExecContext &x_context, uint32_t &r_offset)
{
    ZVChunkPart *t_part = SoleTextPart(kZVChunkTypeCharacter);
    if (t_part == nullptr || t_part->kind != kZVChunkPartByExpression || t_part->end != nullptr)
        return nullptr;
    ZVExpression *t_source = TextSourceAtHand();
    if (t_source == nullptr)
        return nullptr;
    uint32_t t_index;
    if (!WholeIndexAtHand(x_context, t_part, t_index))
        return nullptr;
    // Comes last among the checks. Until here only the node's shape and a ready number were looked
    // at, so giving up leaves the general path free to start from the beginning.
    ZVValueRef t_held = t_source->PeekText(x_context);
    if (t_held == nullptr || ZVValueGetTypeCode(t_held) != kZVValueTypeCodeString)
        return nullptr;
    r_offset = t_index - 1;
    return t_held;
}

ZVStringRef ZVChunk::SoleCharacterAtHand(ZVExecContext &x_context, uint32_t &r_offset)
{
    ZVStringRef t_text = static_cast<ZVStringRef>(SoleCharacterSourceAtHand(x_context, r_offset));
    // An offset past the end gives null as well, and the general path then produces the empty
    // chunk. The character test comes last because it is the one that has to look at the text's
    // content.
    if (t_text == nullptr || r_offset >= ZVStringGetLength(t_text) ||
        ZVChunkTypeForString(t_text, kZVTextChunkTypeCharacter) != kZVTextChunkTypeCodeunit)
        return nullptr;
    return t_text;
}

// True means that the shortcut has dealt with the evaluation, not that it succeeded: when the copy
// fails, r_value keeps the empty state in which Eval left it. False means nothing has happened and
// the next method can be tried.
bool ZVChunk::EvalSoleCharacterAtHand(ZVExecContext &x_context, ZVExecValue &r_value)
{
    uint32_t t_offset;
    ZVStringRef t_text = SoleCharacterAtHand(x_context, t_offset);
    if (t_text == nullptr)
        return false;
    ZVStringRef t_chunk = nullptr;
    if (ZVExecCopyStringRange(x_context, t_text, t_offset, t_offset + 1, t_chunk))
        ZVExecValueFromValueRef(r_value, t_chunk);
    return true;
}

// Lets an enclosing expression see the character without a new string being made for it. Null
// stands for "not available this way", after which the caller evaluates the chunk normally.
ZVValueRef ZVChunk::PeekText(ZVExecContext &x_context)
{
    // A native text has one unit per character: the character is the unit at the offset.
    uint32_t t_offset;
    ZVStringRef t_text = static_cast<ZVStringRef>(SoleCharacterSourceAtHand(x_context, t_offset));
    return t_text != nullptr ? ZVStringPeekNativeCharAt(t_text, t_offset) : nullptr;
}

// ---- Objects.

bool ZVChunk::EvalQuery(ZVExecContext &x_context, ZVChunkPart *p_part, uint32_t p_error, ZVChunkObjectQuery &r_query,
                        ZVNameRef &r_name)
{
    // Turns a parsed part into the query that the object services understand. The query's name is
    // borrowed from r_name, which the caller owns, so r_name must not be released before the
    // lookup has finished.
    r_query.kind = p_part->kind;
    r_query.noun = p_part->noun;
    r_query.qualifier = p_part->qualifier;
    r_query.id = 0;
    r_query.name = nullptr;
    r_query.marked = (m_flags & kZVChunkFlagMarkedCards) != 0;
    r_name = nullptr;
    // An id is evaluated as an unsigned number, any other operand as a name. A position such as
    // the 3 in "card 3" therefore travels as a name, and telling numbers from names is left to the
    // service.
    if (p_part->kind == kZVChunkPartById)
        return x_context.EvalExprAsUInt(p_part->start, p_error, r_query.id);
    if (p_part->kind == kZVChunkPartByExpression)
    {
        if (!x_context.EvalExprAsName(p_part->start, p_error, r_name))
            return false;
        r_query.name = r_name;
        return true;
    }
    // Ordinals have no operand to evaluate; their kind says it all. What remains, a range for
    // instance, cannot pick an object and is thrown.
    if (p_part->kind >= kZVChunkTypeRecent && p_part->kind <= kZVChunkTypeAny)
        return true;
    x_context.Throw(p_error);
    return false;
}

// Finds the object behind the words "me", "this me" and "the owner of", and leaves the other kinds
// to the navigation services. r_part is set only where a part is known; ResolveObject has put 0 in
// it beforehand.
bool ZVChunk::ResolveEngineObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part)
{
    switch (m_dest_kind)
    {
    case kZVChunkDestMe:
        // "me" is the object the handler runs for, together with its part. The object noted at
        // parse time serves only when the context has none.
        if (x_context.GetObject() != nullptr)
        {
            r_object = x_context.GetObject();
            r_part = x_context.GetPart();
        }
        else
            r_object = m_parsed_object;
        break;
    case kZVChunkDestThisMe:
        // Does not ask the context: "this me" stays the object whose script was parsed, even while
        // the handler runs for another one.
        r_object = m_parsed_object;
        break;
    case kZVChunkDestOwner:
    {
        ZVObject *t_inner = nullptr;
        uint32_t t_part = 0;
        // Resolves the inner reference first and then asks that object for its owner. Resolution
        // can fail without an error in the context, so one is thrown in that case and the script
        // does not go on in silence.
        if (m_source == nullptr ||
            !static_cast<ZVChunk *>(m_source)->ResolveObject(x_context, t_inner, t_part, true) || t_inner == nullptr)
        {
            if (!x_context.HasError())
                x_context.Throw(kZVExecErrorChunkObject);
            return false;
        }
        if (!ZVEngineEvalOwnerAsObject(x_context, t_inner, r_object))
            return false;
        break;
    }
    default:
        if (!g_zv_navigation_services->eval_engine_object(x_context, m_dest_kind, m_function, r_object, r_part))
            return false;
        break;
    }
    // A service may report success and still give no object. Callers rely on a non-null result
    // after true, so this is made an error.
    if (r_object == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkEngineObject);
        return false;
    }
    return true;
}

// Treats the value of a variable or expression as a reference in its own right: a variable holding
// "word 2 of field 1" resolves to that field. The text is parsed into a temporary chunk, that
// chunk is resolved, and its text parts are moved here so that later marking applies "word 2" as
// well.
bool ZVChunk::ResolveFromText(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part)
{
    ZVStringRef t_text = nullptr;
    ZVExpression *t_holder = m_destvar != nullptr ? static_cast<ZVExpression *>(m_destvar) : m_source;
    if (!x_context.EvalExprAsString(t_holder, kZVExecErrorChunkObject, t_text))
        return false;
    ZVChunk t_temporary(false);
    // Declared outside the braces, which limit the error suppression to the parse attempt. The
    // resolution after them runs without it.
    bool t_parsed;
    {
        ZVErrorSuppression t_quiet;
        ZVScriptPoint t_point = ZVScriptPoint::ZVScriptPointForContext(x_context, t_text);
        t_parsed = t_temporary.Parse(t_point, false) == kZVParseStatusNormal;
        ZVTokenType t_type;
        // The text has to be one reference and nothing more. A further token after a successful
        // parse makes it invalid.
        if (t_parsed && t_point.Next(t_type) == kZVParseStatusNormal)
            t_parsed = false;
    }
    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    // Resolves with p_recurse off. If the text itself names a variable or an expression the
    // resolution fails, which stops a variable that holds its own name from being followed without
    // end.
    if (t_parsed && t_temporary.ResolveObject(x_context, t_object, t_part, false) && t_object != nullptr)
    {
        TakeTextParts(t_temporary);
        r_object = t_object;
        r_part = t_part;
        ZVValueRelease(t_text);
        return true;
    }
    // The text is passed along with the error, so it is released only after the throw.
    x_context.Throw(kZVExecErrorChunkObject, t_text);
    ZVValueRelease(t_text);
    return false;
}

// Finds a starting object from the destination kind and then descends through stack, background,
// card, groups and controls as far as parts exist. r_part ends up as the card id or the engine
// object's part. False does not imply an error: a chunk without object parts simply names none, so
// callers look at HasError to tell the cases apart. p_recurse allows a variable's text to be read
// as a reference.
bool ZVChunk::ResolveObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse)
{
    r_object = nullptr;
    r_part = 0;
    ZVObject *t_current = nullptr;
    uint32_t t_part = 0;

    switch (m_dest_kind)
    {
    case kZVChunkDestNone:
    case kZVChunkDestDestination:
        // A plain text or URL chunk names no object. No error is thrown, and Eval depends on that
        // to go on with the URL's contents.
        if (!HasObjectParts())
            return false;
        // A URL next to a stack part named by an expression means the stack behind that URL. The
        // URL's text is used as the stack's name in an ordinary query.
        if (m_url != nullptr && m_stacks != nullptr && m_stacks->kind == kZVChunkPartByExpression)
        {
            ZVStringRef t_url = nullptr;
            if (!x_context.EvalExprAsString(m_url->start, kZVExecErrorChunkStack, t_url))
                return false;
            ZVNameRef t_name = nullptr;
            bool t_ok = ZVNameCreate(t_url, t_name);
            ZVValueRelease(t_url);
            if (!t_ok)
            {
                x_context.Throw(kZVExecErrorChunkNoStack);
                return false;
            }
            ZVChunkObjectQuery t_query = {kZVChunkPartByExpression, kZVChunkTypeStack, 0, 0, t_name, false};
            t_ok = g_zv_navigation_services->eval_stack(x_context, nullptr, t_query, t_current);
            // The query only borrows the name, so it can be released once the lookup has returned.
            ZVValueRelease(t_name);
            if (!t_ok || t_current == nullptr)
            {
                if (!x_context.HasError())
                    x_context.Throw(kZVExecErrorChunkNoStack);
                return false;
            }
        }
        else if (!g_zv_navigation_services->eval_default_stack(x_context, t_current) || t_current == nullptr)
        {
            if (!x_context.HasError())
                x_context.Throw(kZVExecErrorChunkNoStack);
            return false;
        }
        break;
    case kZVChunkDestVariable:
    case kZVChunkDestExpression:
        if (!p_recurse)
            return false;
        // Drops the text parts lent by the previous resolution, since the value may name something
        // else this time.
        ClearTakenParts();
        if (!ResolveFromText(x_context, t_current, t_part))
            return false;
        break;
    default:
        if (!ResolveEngineObject(x_context, t_current, t_part))
            return false;
        break;
    }

    // An engine object that is a control other than a group contains nothing to search, so it is
    // the answer. A known part is kept; otherwise the object is asked for its card. Groups go on,
    // because more parts may name controls inside them.
    if (m_dest_kind > kZVChunkDestDestination && ZVChunkTypeIsControl(t_current->GetType()) &&
        t_current->GetType() != kZVChunkTypeGroup)
    {
        r_object = t_current;
        r_part = t_part != 0 ? t_part : g_zv_chunk_services->get_card_id_of_object(t_current);
        return true;
    }
    // Nothing left to descend into: the starting object is the answer.
    if (!HasObjectParts())
    {
        r_object = t_current;
        r_part = t_part;
        return !x_context.HasError();
    }

    ZVChunkObjectQuery t_query;
    ZVNameRef t_name = nullptr;
    // Prepares the query for the next part. The name of the previous one is released first, so
    // t_query.name is valid only until the next call, and a lookup has to be finished by then.
    auto t_query_of = [&](ZVChunkPart *p_part, uint32_t p_error) {
        ZVValueRelease(t_name);
        t_name = nullptr;
        return EvalQuery(x_context, p_part, p_error, t_query, t_name);
    };
    // Holds a reference to t_name and not its value, so at any return it releases whichever name
    // was evaluated last.
    struct NameGuard
    {
        ZVNameRef &name;
        ~NameGuard() { ZVValueRelease(name); }
    } t_guard{t_name};

    // Stacks: the outermost part names the stack, a second one a substack of it.
    ZVObject *t_stack = g_zv_navigation_services->eval_stack_context(t_current);
    if (m_stacks != nullptr)
    {
        // The list starts with the outermost stack, which is looked up with no parent; the stack
        // found becomes the parent for the next. For 'stack "B" of stack "A"', A is found first
        // and B is then sought in A. No more than two stack parts are used.
        ZVObject *t_parent = nullptr;
        uint32_t t_index = 0;
        for (ZVChunkPart *t_stack_part = m_stacks; t_stack_part != nullptr && t_index < 2;
             t_stack_part = t_stack_part->next, t_index++)
        {
            // "this stack" keeps the stack the search began with, and makes it the parent for a
            // substack that may follow.
            if (t_stack_part->kind == kZVChunkTypeThis)
            {
                t_parent = t_stack;
                continue;
            }
            if (t_stack_part->kind != kZVChunkPartById && t_stack_part->kind != kZVChunkPartByExpression)
            {
                x_context.Throw(kZVExecErrorChunkStack);
                return false;
            }
            if (!t_query_of(t_stack_part, kZVExecErrorChunkStack))
                return false;
            ZVObject *t_found = nullptr;
            if (!g_zv_navigation_services->eval_stack(x_context, t_parent, t_query, t_found) || t_found == nullptr)
            {
                if (!x_context.HasError())
                    x_context.Throw(kZVExecErrorChunkNoStack);
                return false;
            }
            t_stack = t_parent = t_found;
        }
        t_current = t_stack;
    }

    // A clip is looked up in the stack and is the answer.
    if (m_objects != nullptr &&
        (m_objects->noun == kZVChunkTypeAudioClip || m_objects->noun == kZVChunkTypeVideoClip))
    {
        // Clips are sought in the stack directly, so background, card and group parts play no
        // role, and r_part stays 0.
        if (!t_query_of(m_objects, kZVExecErrorChunkObject))
            return false;
        ZVObject *t_clip = nullptr;
        if (!g_zv_chunk_services->eval_clip(x_context, t_stack, t_query, t_clip) || t_clip == nullptr)
            return false;
        r_object = t_clip;
        return true;
    }

    ZVObject *t_background = nullptr;
    if (m_background != nullptr)
    {
        // The background found here is also handed to the card lookups below, which can use it to
        // limit the search.
        if (!t_query_of(m_background, kZVExecErrorChunkBackground))
            return false;
        if (!g_zv_navigation_services->eval_background(x_context, t_stack, nullptr, t_query, t_background) ||
            t_background == nullptr)
            return false;
        t_current = t_background;
    }

    ZVObject *t_card = nullptr;
    if (m_card != nullptr)
    {
        if (!t_query_of(m_card, kZVExecErrorChunkCard))
            return false;
        if (!g_zv_navigation_services->eval_card(x_context, t_stack, t_background, &t_query, t_card) ||
            t_card == nullptr)
            return false;
        t_current = t_card;
    }
    else if (m_groups != nullptr || m_objects != nullptr)
    {
        // A control or group was asked for without a card, so a null query lets the service choose
        // one: "button 1 of stack 2" is sought on a card of that stack.
        if (!g_zv_navigation_services->eval_card(x_context, t_stack, t_background, nullptr, t_card) ||
            t_card == nullptr)
        {
            if (!x_context.HasError())
                x_context.Throw(kZVExecErrorChunkCard);
            return false;
        }
        // The card becomes the container only while the search still stands at the stack or
        // background. A group or card given by an engine function stays the container; replacing
        // it would lose what the script pointed at.
        if (t_current == t_stack || t_current == t_background)
            t_current = t_card;
    }

    // Each group is sought in the one found before it, starting from the card or the engine
    // object.
    for (ZVChunkPart *t_group = m_groups; t_group != nullptr; t_group = t_group->next)
    {
        if (!t_query_of(t_group, kZVExecErrorChunkBackground))
            return false;
        ZVObject *t_found = nullptr;
        if (!g_zv_chunk_services->eval_group(x_context, t_current, t_query, t_found) || t_found == nullptr)
            return false;
        t_current = t_found;
    }

    for (ZVChunkPart *t_object = m_objects; t_object != nullptr; t_object = t_object->next)
    {
        // Controls can be inside cards and groups only. The check is made again in each round,
        // because a control found in one round is the container for the next.
        uint32_t t_type = t_current->GetType();
        if (t_type != kZVChunkTypeCard && t_type != kZVChunkTypeGroup)
        {
            x_context.Throw(kZVExecErrorChunkNotInContainer);
            return false;
        }
        if (!t_query_of(t_object, kZVExecErrorChunkObject))
            return false;
        ZVObject *t_found = nullptr;
        if (!g_zv_chunk_services->eval_control(x_context, t_current, t_query, t_found) || t_found == nullptr)
            return false;
        t_current = t_found;
    }

    if (x_context.HasError())
        return false;
    r_object = t_current;
    // A card looked up on the way is the part to report; only without one does the part of the
    // engine object count.
    r_part = t_card != nullptr ? t_card->GetId() : t_part;
    return true;
}

// For callers that need an object. Even a failure that threw nothing leaves the error status set,
// so the script does not carry on.
bool ZVChunk::GetObject(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse)
{
    if (ResolveObject(x_context, r_object, r_part, p_recurse) && r_object != nullptr)
        return true;
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// For callers that can do without an object. It adds no error of its own, but one thrown while an
// operand was evaluated remains in the context, so HasError still has to be looked at.
bool ZVChunk::GetObjectOptional(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part, bool p_recurse)
{
    if (ResolveObject(x_context, r_object, r_part, p_recurse) && r_object != nullptr)
        return true;
    r_object = nullptr;
    return false;
}

bool ZVChunk::MarkObjectText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad,
                             ZVChunkObjectText &r_result)
{
    if (!ResolveObject(x_context, r_result.object, r_result.part, true) || r_result.object == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNoObject);
        return false;
    }
    // Functions that stand for text, such as the one for the clicked chunk, have a range of their
    // own even when the script names no text part.
    bool t_function_text = m_dest_kind == kZVChunkDestFunction && !ZVChunkFunctionNamesObject(m_function);
    if (!t_function_text && HasNoTextParts())
    {
        // The object as a whole: there is no text in the mark, and the largest signed 32-bit
        // number as its end stands for "to the end". Callers recognise the case by the null text.
        r_result.mark.Reset(nullptr);
        r_result.mark.finish = 2147483647;
        r_result.chunk_type = kZVChunkTypeNone;
        return true;
    }
    // The service supplies the object's text, already limited to the function's range when an id
    // is given, and Mark narrows it further. A zero id asks for the plain text.
    if (!g_zv_chunk_services->get_object_text(x_context, r_result.object, r_result.part,
                                              t_function_text ? m_function : 0, r_result.mark) ||
        !Mark(x_context, p_include_delimiter, p_pad, r_result.mark))
    {
        x_context.Throw(kZVExecErrorChunkMark);
        return false;
    }
    // A text function without text parts still yields a range, and it is reported as characters.
    // Otherwise the parts decide.
    r_result.chunk_type = t_function_text && HasNoTextParts() ? kZVChunkTypeCharacter : GetInnermostTextChunkType();
    return true;
}

// The shortcut for "line i of x" and "item i of x". Its three outcomes differ for the caller:
// "not" means nothing was evaluated and the general path may run, "failed" means an error that
// must be reported, and "marked" means the range is in r_mark.
ZVChunk::AtHand ZVChunk::MarkSoleDelimitedAtHand(ZVExecContext &x_context, ZVMarkedText &r_mark)
{
    // One line or one item part, nothing else.
    ZVChunkType t_type = kZVChunkTypeLine;
    ZVChunkPart *t_part = SoleTextPart(kZVChunkTypeLine);
    if (t_part == nullptr)
    {
        t_type = kZVChunkTypeItem;
        t_part = SoleTextPart(kZVChunkTypeItem);
    }
    // An ordinal or a range takes the general path, as does a missing part.
    if (t_part == nullptr || t_part->kind != kZVChunkPartByExpression || t_part->end != nullptr)
        return kAtHandNot;
    ZVExpression *t_source = TextSourceAtHand();
    if (t_source == nullptr)
        return kAtHandNot;
    uint32_t t_index;
    if (!WholeIndexAtHand(x_context, t_part, t_index))
        return kAtHandNot;
    ZVValueRef t_held = t_source->PeekText(x_context);
    if (t_held == nullptr || ZVValueGetTypeCode(t_held) != kZVValueTypeCodeString)
        return kAtHandNot;
    // The unchanging form of the text, as the general path's copy of the value is: the position found is
    // remembered against it for the next index.
    ZVStringRef t_text = nullptr;
    if (!ZVStringCopy(static_cast<ZVStringRef>(t_held), t_text))
        return kAtHandFailed;
    // The mark takes over the copied string, so there is no release of t_text here.
    r_mark.Reset(t_text);
    // Marking a string cannot fail: only a value that is not one has to be converted first.
    ZVExecMarkDelimitedForEval(x_context, t_type, t_index, t_index, r_mark);
    return kAtHandMarked;
}

// As with the character shortcut, true says that the evaluation is finished, with a value or with
// an error, and that Eval must not begin again.
bool ZVChunk::EvalSoleDelimitedAtHand(ZVExecContext &x_context, ZVExecValue &r_value)
{
    ZVMarkedText t_mark;
    switch (MarkSoleDelimitedAtHand(x_context, t_mark))
    {
    case kAtHandNot:
        return false;
    case kAtHandFailed:
        x_context.SetStatus(kZVExecStatusError);
        return true;
    case kAtHandMarked:
        break;
    }
    if (x_context.HasError())
        return true;
    ZVStringRef t_chunk = nullptr;
    if (ZVExecCopyStringRange(x_context, static_cast<ZVStringRef>(t_mark.text), t_mark.start, t_mark.finish,
                              t_chunk))
        ZVExecValueFromValueRef(r_value, t_chunk);
    return true;
}

bool ZVChunk::MeasureSoleDelimitedAtHand(ZVExecContext &x_context, uint32_t &r_length)
{
    // Finds the length of a line or item without copying it out. Anything but a clean marking in a
    // native text gives false, and the caller then has to evaluate the chunk itself.
    ZVMarkedText t_mark;
    if (MarkSoleDelimitedAtHand(x_context, t_mark) != kAtHandMarked || x_context.HasError() ||
        !ZVStringIsNative(static_cast<ZVStringRef>(t_mark.text)))
        return false;
    // The range ZVExecCopyStringRange would copy; a native text has one unit per character.
    r_length = t_mark.finish > t_mark.start ? t_mark.finish - t_mark.start : 0;
    return true;
}

bool ZVChunk::MarkVariableText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad,
                               ZVChunkVariableText &r_result)
{
    r_result.variable = m_destvar;
    r_result.chunk_type = GetInnermostTextChunkType();
    // A variable without text parts is used whole. Its value is not evaluated and the mark keeps
    // its initial state.
    if (HasNoTextParts())
        return true;
    ZVValueRef t_value = nullptr;
    if (!x_context.EvalExprAsValue(m_destvar, kZVExecErrorChunkVariable, t_value))
        return false;
    // Text parts exist at this point, so without one that works on a string there are only bytes,
    // and the value is converted to data.
    bool t_binary = !HasTextParts();
    if (t_binary)
    {
        ZVDataRef t_data = nullptr;
        bool t_ok = x_context.ConvertToData(t_value, t_data);
        // The conversion result stands by itself, so the evaluated value is released before the
        // outcome is tested and no path can leak it.
        ZVValueRelease(t_value);
        if (!t_ok)
        {
            x_context.Throw(kZVExecErrorChunkTextProperty);
            return false;
        }
        r_result.mark.Reset(t_data);
    }
    else
    {
        ZVStringRef t_string = nullptr;
        bool t_ok = x_context.ConvertToString(t_value, t_string);
        ZVValueRelease(t_value);
        if (!t_ok)
        {
            x_context.Throw(kZVExecErrorChunkTextProperty);
            return false;
        }
        r_result.mark.Reset(t_string);
    }
    // Narrows the converted text with the caller's choice of padding. The positions afterwards
    // refer to r_result.mark.text, which differs from the variable's value if delimiters were
    // added.
    if (!Mark(x_context, p_include_delimiter, p_pad, r_result.mark))
    {
        x_context.Throw(kZVExecErrorChunkMark);
        return false;
    }
    return true;
}

bool ZVChunk::MarkUrlText(ZVExecContext &x_context, bool p_include_delimiter, bool p_pad, uint32_t p_preposition,
                          ZVChunkUrlText &r_result)
{
    if (!x_context.EvalExprAsString(m_url->start, kZVExecErrorChunkSource, r_result.url))
        return false;
    r_result.chunk_type = GetInnermostTextChunkType();
    // Replacing everything at a URL needs none of its present contents, so the fetch is skipped.
    // Putting before or after, or into a chunk, does need them.
    if (p_preposition == kZVChunkPrepositionInto && HasNoTextParts())
        return true;
    ZVValueRef t_contents = nullptr;
    if (!g_zv_url_services->get_url(x_context, r_result.url, t_contents))
    {
        x_context.Throw(kZVExecErrorChunkMark);
        return false;
    }
    // The mark takes over the fetched contents, and the chunk is then found in them just as in a
    // variable's text.
    r_result.mark.Reset(t_contents);
    if (!Mark(x_context, p_include_delimiter, p_pad, r_result.mark))
    {
        x_context.Throw(kZVExecErrorChunkMark);
        return false;
    }
    return true;
}

// ---- Evaluation.

// Narrows the value by the text parts and copies the chunk out.
bool ZVChunk::EvalText(ZVExecContext &x_context, ZVExecValue &x_value)
{
    // Reached only when there is a text part, so the test separates bytes alone from all other
    // chunks.
    bool t_binary = !HasTextParts();
    ZVValueRef t_text = nullptr;
    if (t_binary)
    {
        ZVDataRef t_data = nullptr;
        if (!ZVExecValueConvertCopy(x_context, x_value, kZVExecValueTypeDataRef, &t_data))
            return false;
        t_text = t_data;
    }
    else
    {
        ZVStringRef t_string = nullptr;
        if (!ZVExecValueConvertCopy(x_context, x_value, kZVExecValueTypeStringRef, &t_string))
            return false;
        t_text = t_string;
    }
    // The converted text is held separately, so the original value can go before the marking
    // starts.
    ZVExecValueRelease(x_value);
    ZVMarkedText t_mark;
    t_mark.Reset(t_text);
    bool t_marked = false;
    // Three outcomes are packed into two flags. False means the shortcut did not apply and
    // MarkForEval has to do the work; true with t_marked false means an error that must not be
    // tried again.
    if (!t_binary && MarkSoleCharacter(x_context, t_mark, t_marked))
    {
        if (!t_marked)
            return false;
    }
    else if (!MarkForEval(x_context, t_mark))
        return false;
    // The type is read from the marked text and not from t_binary, so the copy fits whatever the
    // marking left there.
    if (ZVValueGetTypeCode(t_mark.text) == kZVValueTypeCodeData)
    {
        ZVDataRef t_chunk = nullptr;
        if (!ZVExecCopyDataRange(x_context, static_cast<ZVDataRef>(t_mark.text), t_mark.start, t_mark.finish,
                                 t_chunk))
            return false;
        ZVExecValueFromValueRef(x_value, t_chunk);
        return true;
    }
    ZVStringRef t_chunk = nullptr;
    if (!ZVExecCopyStringRange(x_context, static_cast<ZVStringRef>(t_mark.text), t_mark.start, t_mark.finish,
                               t_chunk))
        return false;
    ZVExecValueFromValueRef(x_value, t_chunk);
    return true;
}

// Tries the two shortcuts first, then finds a value to cut: a variable, an object's text, a URL's
// contents, the owner's name or the source expression. Object text is marked and copied at once;
// the other values meet at the end, where the text parts are applied. On error r_value is left as
// none, apart from what a service may have written.
void ZVChunk::Eval(ZVExecContext &x_context, ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    // Element keys address custom properties and are read through GetObjectForCustomProperty. As a
    // plain expression they have no value.
    if (m_elements != nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNotInContainer);
        return;
    }

    if (EvalSoleCharacterAtHand(x_context, r_value) || EvalSoleDelimitedAtHand(x_context, r_value))
        return;

    ZVExecValue t_value = ZVExecValueMakeNone();
    bool t_produced = false;
    // An expression as source with no object part and no URL is the common case and is handled
    // further down. The owner form also has a source, so it does not come in here unless object
    // parts were given.
    if (HasObjectParts() || m_url != nullptr || m_source == nullptr)
    {
        if (m_destvar != nullptr)
        {
            if (!x_context.EvalExprAsExecValue(m_destvar, kZVExecErrorChunkVariable, t_value))
                return;
            t_produced = true;
        }
        else
        {
            ZVValueRef t_contents = nullptr;
            if (m_url != nullptr)
            {
                ZVStringRef t_url = nullptr;
                if (!x_context.EvalExprAsString(m_url->start, kZVExecErrorChunkVariable, t_url))
                    return;
                bool t_ok = g_zv_url_services->get_url(x_context, t_url, t_contents);
                ZVValueRelease(t_url);
                if (!t_ok)
                    return;
            }
            ZVObject *t_object = nullptr;
            uint32_t t_part = 0;
            bool t_resolved = ResolveObject(x_context, t_object, t_part, true) && t_object != nullptr;
            // A failed resolution is acceptable at this point if nothing was thrown: a bare URL
            // names no object.
            if (x_context.HasError())
            {
                ZVValueRelease(t_contents);
                return;
            }
            if (t_resolved)
            {
                // An object was found, so the URL only helped to name its stack and the contents
                // fetched from it are not needed.
                ZVValueRelease(t_contents);
                // A text function standing alone, such as the one for the clicked text, gets its
                // value from the service directly, without a range being marked.
                if (m_dest_kind == kZVChunkDestFunction && !ZVChunkFunctionNamesObject(m_function) &&
                    HasNoTextParts())
                {
                    g_zv_chunk_services->eval_chunk_function(x_context, m_function, r_value);
                    return;
                }
                ZVChunkObjectText t_text;
                if (!MarkObjectText(x_context, false, false, t_text))
                    return;
                // A field or button named alone gives its whole text.
                if (t_text.mark.text == nullptr &&
                    (t_text.object->GetType() == kZVChunkTypeField ||
                     t_text.object->GetType() == kZVChunkTypeButton) &&
                    !g_zv_chunk_services->get_object_text(x_context, t_text.object, t_text.part, 0, t_text.mark))
                    return;
                // An object of another type gave no text at all, and reading it yields the empty
                // string rather than an error.
                if (t_text.mark.text == nullptr)
                {
                    r_value = ZVExecValueMakeString(kZVEmptyString);
                    return;
                }
                ZVValueRef t_copy = nullptr;
                if (ZVValueGetTypeCode(t_text.mark.text) == kZVValueTypeCodeData)
                {
                    ZVDataRef t_data = nullptr;
                    if (!ZVExecCopyDataRange(x_context, static_cast<ZVDataRef>(t_text.mark.text), t_text.mark.start,
                                             t_text.mark.finish, t_data))
                        return;
                    t_copy = t_data;
                }
                else
                {
                    ZVStringRef t_string = nullptr;
                    if (!ZVExecCopyStringRange(x_context, static_cast<ZVStringRef>(t_text.mark.text),
                                               t_text.mark.start, t_text.mark.finish, t_string))
                        return;
                    t_copy = t_string;
                }
                ZVExecValueFromValueRef(r_value, t_copy);
                return;
            }
            // Nothing but a URL: its contents become the value, and t_value takes over the
            // reference.
            if (m_url != nullptr && !HasObjectParts())
            {
                ZVExecValueFromValueRef(t_value, t_contents);
                t_produced = true;
            }
            else
            {
                // Neither an object nor a bare URL. The contents may be null here, as they are
                // when there was no URL.
                ZVValueRelease(t_contents);
                x_context.Throw(kZVExecErrorChunkNoObject);
                return;
            }
        }
    }
    else if (m_dest_kind == kZVChunkDestOwner)
    {
        ZVObject *t_owner = nullptr;
        uint32_t t_part = 0;
        if (!ResolveObject(x_context, t_owner, t_part, true) || t_owner == nullptr)
        {
            if (!x_context.HasError())
                x_context.Throw(kZVExecErrorChunkObject);
            return;
        }
        // The owner function's value: the owner's name.
        if (!ZVObjectGetProp(t_owner, x_context, t_part, kZVPropertyIdName, kZVEmptyName, false, t_value))
        {
            x_context.SetStatus(kZVExecStatusError);
            return;
        }
        t_produced = true;
    }
    else
    {
        // The ordinary case: the source is evaluated in full and the text parts are applied to the
        // result below.
        if (!x_context.EvalExprAsExecValue(m_source, kZVExecErrorChunkEvalSource, t_value))
            return;
        t_produced = true;
    }

    // A missing value counts as empty text. With text parts the work still goes on, so the index
    // expressions are evaluated and can report their errors.
    if (!t_produced || t_value.type == kZVExecValueTypeNone)
    {
        ZVExecValueRelease(t_value);
        if (HasNoTextParts())
        {
            r_value = ZVExecValueMakeString(kZVEmptyString);
            return;
        }
        t_value = ZVExecValueMakeString(kZVEmptyString);
    }
    if (HasNoTextParts())
    {
        // Ownership moves to r_value, so t_value is not released on this path.
        r_value = t_value;
        return;
    }
    if (!EvalText(x_context, t_value))
    {
        ZVExecValueRelease(t_value);
        x_context.SetStatus(kZVExecStatusError);
        return;
    }
    r_value = t_value;
}

// ---- Putting.

bool ZVChunk::PutIntoVariable(ZVExecContext &x_context, uint32_t p_preposition, ZVValueRef p_value)
{
    // The whole variable is meant: the preposition picks between appending, prepending and
    // replacing, and the variable does the rest without its text being marked.
    if (HasNoTextParts())
    {
        ZVVariableModifyMode t_mode = p_preposition == kZVChunkPrepositionAfter    ? kZVVariableModeAppend
                                      : p_preposition == kZVChunkPrepositionBefore ? kZVVariableModePrepend
                                                                                   : kZVVariableModeReplace;
        ZVExecValue t_value = ZVExecValueMakeValueRef(p_value);
        bool t_ok = m_destvar->SetExecValue(x_context, t_value, t_mode);
        ZVExecValueRelease(t_value);
        return t_ok;
    }
    ZVChunkVariableText t_text;
    // Asks for padding, because a put may address an item or line that does not exist yet.
    // Delimiters are left out of the range, so they survive the put.
    if (!MarkVariableText(x_context, false, true, t_text))
        return false;
    ZVMarkedText &t_mark = t_text.mark;
    // Guards against a start beyond the finish. Then the preposition shrinks the range to a point:
    // with 4 to 7 marked, "after" gives 7 to 7, "before" gives 4 to 4 and "into" keeps 4 to 7. An
    // empty range inserts without replacing.
    uint32_t t_start = t_mark.start < t_mark.finish ? t_mark.start : t_mark.finish;
    uint32_t t_finish = t_mark.finish;
    if (p_preposition == kZVChunkPrepositionAfter)
        t_start = t_finish;
    else if (p_preposition == kZVChunkPrepositionBefore)
        t_finish = t_start;
    if (t_mark.inserted == 0)
        // The variable's text is as it was marked: replace the range in place.
        return m_destvar->ReplaceRange(x_context, p_value, t_start, t_finish);

    // Padding added delimiters: the padded text goes back whole.
    ZVValueRef t_result = nullptr;
    // The marked positions count the added delimiters, which the variable's own text does not
    // contain. Replacing by range in the variable would hit the wrong place, so the new value is
    // worked into a copy of the padded text.
    if (ZVValueGetTypeCode(t_mark.text) == kZVValueTypeCodeString)
    {
        ZVStringRef t_string = nullptr, t_insert = nullptr;
        if (!x_context.ConvertToString(p_value, t_insert))
        {
            x_context.Throw(kZVExecErrorChunkCantSetText);
            return false;
        }
        // The marked string is shared and must not change, hence the mutable copy. t_insert is
        // released on success and failure alike, before the outcome is tested.
        bool t_ok = ZVStringMutableCopy(static_cast<ZVStringRef>(t_mark.text), t_string) &&
                    ZVStringReplace(t_string, ZVRangeMake(t_start, t_finish - t_start), t_insert);
        ZVValueRelease(t_insert);
        if (!t_ok)
        {
            ZVValueRelease(t_string);
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        t_result = t_string;
    }
    else
        return m_destvar->ReplaceRange(x_context, p_value, t_start, t_finish);
    ZVExecValue t_value;
    ZVExecValueFromValueRef(t_value, t_result);
    bool t_ok = m_destvar->SetExecValue(x_context, t_value, kZVVariableModeReplace);
    ZVExecValueRelease(t_value);
    return t_ok;
}

// Sends the value to the variable, the URL or the object, tested in this order. Success needs a
// true result and a context without errors, since an error can be thrown by an operand on the way.
bool ZVChunk::Set(ZVExecContext &x_context, uint32_t p_preposition, ZVValueRef p_value, bool p_binary)
{
    if (m_elements != nullptr)
    {
        x_context.Throw(kZVExecErrorChunkPutElements);
        return false;
    }
    if (m_destvar != nullptr)
    {
        bool t_ok = PutIntoVariable(x_context, p_preposition, p_value);
        return t_ok && !x_context.HasError();
    }
    if (m_url != nullptr)
    {
        ZVChunkUrlText t_text;
        // The preposition is passed so that a plain "into" can do without fetching the old
        // contents.
        if (!MarkUrlText(x_context, false, true, p_preposition, t_text))
            return false;
        return g_zv_url_services->put_into_url(x_context, p_value, p_preposition, t_text.url, t_text.chunk_type, t_text.mark) &&
               !x_context.HasError();
    }

    ZVChunkObjectText t_text;
    // Padding is wanted here too, so that a line beyond the end of a field can be filled.
    if (!MarkObjectText(x_context, false, true, t_text))
        return false;
    uint32_t t_type = t_text.object->GetType();
    ZVValueRef t_converted = nullptr;
    if (p_binary)
    {
        ZVDataRef t_data = nullptr;
        // Binary content can go into fields only. The type is tested first, so for other objects
        // no conversion is tried.
        if (t_type != kZVChunkTypeField || !x_context.ConvertToData(p_value, t_data))
        {
            x_context.Throw(kZVExecErrorChunkBinaryPut);
            return false;
        }
        t_converted = t_data;
    }
    else
    {
        ZVStringRef t_string = nullptr;
        if (!x_context.ConvertToString(p_value, t_string))
        {
            x_context.Throw(kZVExecErrorChunkCantSetText);
            return false;
        }
        t_converted = t_string;
        // Only these types have contents that a put can change. The conversion has succeeded by
        // now, so its result has to be released before the error is thrown.
        if (t_type != kZVChunkTypeField && t_type != kZVChunkTypeAudioClip && t_type != kZVChunkTypeVideoClip &&
            t_type != kZVChunkTypeButton && t_type != kZVChunkTypeImage)
        {
            ZVValueRelease(t_converted);
            x_context.Throw(kZVExecErrorChunkPutElements);
            return false;
        }
    }
    // The mark tells the service which range is meant; for an object without text parts it holds
    // no text and the open end set by MarkObjectText.
    bool t_ok = g_zv_chunk_services->put_into_object(x_context, t_converted, p_preposition, t_text.object, t_text.part,
                                                     t_text.mark, p_binary);
    ZVValueRelease(t_converted);
    return t_ok && !x_context.HasError();
}

// Adapts an evaluated value to Set. The conversion makes a reference of its own, which is released
// here, while p_value stays with the caller.
bool ZVChunk::SetExecValue(ZVExecContext &x_context, uint32_t p_preposition, const ZVExecValue &p_value,
                           bool p_binary)
{
    ZVValueRef t_value = nullptr;
    if (!ZVExecValueConvertCopy(x_context, p_value, kZVExecValueTypeValueRef, &t_value))
        return false;
    bool t_ok = Set(x_context, p_preposition, t_value, p_binary);
    ZVValueRelease(t_value);
    return t_ok;
}

// Works on variables and on the text of objects. Without text parts a variable, or the subscripted
// element it names, is removed through its reference, while deleting an object is refused.
bool ZVChunk::Delete(ZVExecContext &x_context)
{
    if (m_destvar != nullptr)
    {
        if (HasNoTextParts())
            return m_destvar->Remove(x_context);
        ZVChunkVariableText t_text;
        // The delimiter is included, so deleting item 2 of "a,b,c" leaves "a,c" and not "a,,c".
        // Padding is off, because a deletion must not create what it is going to remove.
        if (!MarkVariableText(x_context, true, false, t_text))
            return false;
        // Read before the mark gives up its text, and held to the finish in case the marked start
        // lies beyond it.
        uint32_t t_start = t_text.mark.start < t_text.mark.finish ? t_text.mark.start : t_text.mark.finish;
        // The marked text shares the variable's buffer: let it go first, so that the deletion edits that
        // buffer in place instead of copying the whole text.
        ZVValueRelease(t_text.mark.Take());
        return m_destvar->DeleteRange(x_context, t_start, t_text.mark.finish) && !x_context.HasError();
    }
    if (HasNoTextParts())
    {
        // Deleting an object is the delete command's own work.
        x_context.Throw(kZVExecErrorChunkPutElements);
        return false;
    }
    ZVChunkObjectText t_text;
    if (!MarkObjectText(x_context, true, false, t_text))
        return false;
    // The deletion is a put of kZVEmptyString into the marked range, delimiter included.
    return g_zv_chunk_services->put_into_object(x_context, kZVEmptyString, kZVChunkPrepositionInto, t_text.object,
                                                t_text.part, t_text.mark, false) &&
           !x_context.HasError();
}

// ---- Counting and properties.

bool ZVChunk::Count(ZVExecContext &x_context, ZVChunkType p_type, uint32_t p_qualifier, uint32_t &r_count)
{
    // Nouns above the field number count pieces of a value: text units, bytes or array elements.
    // The others count the children of an object, so there the chunk has to resolve to one.
    r_count = 0;
    if (p_type > kZVChunkTypeField)
    {
        ZVExecValue t_value;
        // The chunk itself is counted in: the words of line 2 of x are those of that line.
        Eval(x_context, t_value);
        if (x_context.HasError())
        {
            x_context.Throw(kZVExecErrorChunkSource);
            return false;
        }
        bool t_ok = true;
        // Bytes are counted in the value converted to data, because the number of characters in a
        // string need not be the number of its bytes.
        if (p_type == kZVChunkTypeByte)
        {
            ZVDataRef t_data = nullptr;
            t_ok = ZVExecValueConvertCopy(x_context, t_value, kZVExecValueTypeDataRef, &t_data);
            if (t_ok)
                r_count = ZVDataGetLength(t_data);
            ZVValueRelease(t_data);
        }
        else if (p_type == kZVChunkTypeElement)
        {
            // A subscripted element arrives as a plain value reference: its type code says whether it is an
            // array.
            ZVValueRef t_ref = ZVExecTypeIsValueRef(t_value.type) ? t_value.valueref_value : nullptr;
            // A value that is not an array has no elements and counts as 0, without an error.
            r_count = t_ref != nullptr && ZVValueGetTypeCode(t_ref) == kZVValueTypeCodeArray
                          ? ZVArrayGetCount(ZVArrayRef(t_ref))
                          : 0;
        }
        else
        {
            ZVStringRef t_string = nullptr;
            t_ok = ZVExecValueConvertCopy(x_context, t_value, kZVExecValueTypeStringRef, &t_string) &&
                   ZVExecCountChunks(x_context, p_type, t_string, r_count);
            ZVValueRelease(t_string);
        }
        ZVExecValueRelease(t_value);
        if (!t_ok)
            x_context.Throw(kZVExecErrorChunkSource);
        return t_ok;
    }

    ZVObject *t_object = nullptr;
    uint32_t t_part = 0;
    if (!ResolveObject(x_context, t_object, t_part, true) || t_object == nullptr)
    {
        // An error, or a stack that was named and not found, ends the count. Without either, the
        // chunk named no object and the default stack is counted, as for "the number of cards".
        if (x_context.HasError() || m_stacks != nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        if (!g_zv_navigation_services->eval_default_stack(x_context, t_object) || t_object == nullptr)
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
    }
    // Marked cards are no child type of their own: the service is asked for cards, with a flag
    // that limits them to the marked ones.
    bool t_marked = p_type == kZVChunkTypeMarkedCard;
    ZVChunkType t_type = t_marked ? kZVChunkTypeCard : p_type;
    if (!g_zv_navigation_services->count_children(x_context, t_object, t_part, t_type, p_qualifier, t_marked, r_count))
        return false;
    // A group's count of groups or controls includes the group itself.
    if (t_object->GetType() == kZVChunkTypeGroup && (p_type == kZVChunkTypeGroup || p_type == kZVChunkTypeControl) &&
        r_count > 0)
        r_count--;
    return true;
}

// The row of a property of a text range of a field or button: the paragraph row for a line chunk, else
// the text-range row, each falling back to the other. False (error thrown) for an object without text;
// r_info is null when neither row exists.
static bool FindTextProperty(ZVExecContext &x_context, ZVObject *p_object, uint32_t p_property, ZVNameRef p_index,
                             bool p_effective, bool p_line_chunk, const ZVPropertyInfo *&r_info)
{
    r_info = nullptr;
    uint32_t t_type = p_object->GetType();
    if (t_type != kZVChunkTypeField && t_type != kZVChunkTypeButton)
    {
        x_context.Throw(kZVExecErrorChunkTextProperty);
        return false;
    }
    const ZVPropertyTable *t_table = p_object->GetPropertyTable();
    // An index that is missing or empty asks for the plain property; any other asks for the array
    // form, which has a row of its own.
    bool t_array = p_index != nullptr && !ZVNameIsEmpty(p_index);
    uint32_t t_kind = p_line_chunk ? kZVPropertyChunkKindParagraph : kZVPropertyChunkKindTextRange;
    r_info = ZVPropertyTableFind(t_table, p_property, p_effective, t_array, t_kind);
    if (r_info == nullptr)
        r_info = ZVPropertyTableFind(t_table, p_property, p_effective, t_array,
                                     t_kind == kZVPropertyChunkKindParagraph ? kZVPropertyChunkKindTextRange
                                                                             : kZVPropertyChunkKindParagraph);
    return true;
}

// Without text parts the object's own property is read. With them the row for a text range is
// looked up, and its getter receives object, part and range together. The range is marked without
// delimiter or padding, so reading changes nothing.
bool ZVChunk::GetProperty(ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index, bool p_effective,
                          ZVExecValue &r_value)
{
    r_value = ZVExecValueMakeNone();
    ZVChunkObjectText t_text;
    if (!MarkObjectText(x_context, false, false, t_text))
        return false;
    if (HasNoTextParts())
    {
        if (!ZVObjectGetProp(t_text.object, x_context, t_text.part, p_property, p_index, p_effective, r_value))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        return true;
    }
    const ZVPropertyInfo *t_info;
    if (!FindTextProperty(x_context, t_text.object, p_property, p_index, p_effective, IsLineChunk(), t_info))
        return false;
    // The row can be missing or exist without a getter; both mean that this property cannot be
    // read from a text range.
    if (t_info == nullptr || t_info->getter == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkPropertyGet);
        return false;
    }
    ZVChunkTextRangeTarget t_target = {t_text.object, t_text.part, t_text.mark.start, t_text.mark.finish, p_index};
    return ZVExecFetchProperty(x_context, t_info, &t_target, r_value);
}

// Mirrors GetProperty but marks with padding, so that a line or item beyond the present text can
// be given a property.
bool ZVChunk::SetProperty(ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index, bool p_effective,
                          const ZVExecValue &p_value)
{
    ZVChunkObjectText t_text;
    if (!MarkObjectText(x_context, false, true, t_text))
        return false;
    if (HasNoTextParts())
    {
        if (!ZVObjectSetProp(t_text.object, x_context, t_text.part, p_property, p_index, p_effective, p_value))
        {
            x_context.SetStatus(kZVExecStatusError);
            return false;
        }
        return true;
    }
    const ZVPropertyInfo *t_info;
    if (!FindTextProperty(x_context, t_text.object, p_property, p_index, p_effective, IsLineChunk(), t_info))
        return false;
    // A row without a setter is a read-only property for this kind of chunk and is refused like an
    // unknown one.
    if (t_info == nullptr || t_info->setter == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkPropertySet);
        return false;
    }
    // The padding travels with the target: the setter makes the field's text as long as the resolution's.
    ZVChunkTextRangeTarget t_target = {t_text.object, t_text.part,      t_text.mark.start,   t_text.mark.finish,
                                       p_index,       t_text.mark.text, t_text.mark.inserted};
    return ZVExecStoreProperty(x_context, t_info, &t_target, p_value);
}

void ZVChunk::ClearElementPath()
{
    // Only the first m_path_length entries hold keys, so this also cleans up after an evaluation
    // that stopped halfway.
    for (uint32_t i = 0; i < m_path_length; i++)
        ZVValueRelease(m_path[i]);
    ZVMemoryDeleteArray(m_path);
    m_path = nullptr;
    m_path_length = 0;
}

// Evaluates the element parts into an array of names, outermost key first. The array stays with
// the chunk: r_path is valid until the next call or the chunk's end, and the caller must not
// release it. No element parts gives success with a null path of length 0.
bool ZVChunk::EvalElementPath(ZVExecContext &x_context, const ZVNameRef *&r_path, uint32_t &r_length)
{
    ClearElementPath();
    uint32_t t_count = 0;
    for (ZVChunkPart *p = m_elements; p != nullptr; p = p->next)
        t_count++;
    r_path = nullptr;
    r_length = 0;
    if (t_count == 0)
        return true;
    if (!ZVMemoryNewArray(t_count, m_path))
    {
        x_context.SetStatus(kZVExecStatusError);
        return false;
    }
    for (ZVChunkPart *p = m_elements; p != nullptr; p = p->next)
    {
        ZVNameRef t_key = nullptr;
        if (p->start == nullptr || !x_context.EvalExprAsName(p->start, kZVExecErrorChunkNotInContainer, t_key))
        {
            if (!x_context.HasError())
                x_context.Throw(kZVExecErrorChunkNotInContainer);
            return false;
        }
        // The length grows with each stored key. If a later key fails, the count still matches
        // what has to be released.
        m_path[m_path_length++] = t_key;
    }
    r_path = m_path;
    r_length = m_path_length;
    return true;
}

bool ZVChunk::GetObjectForCustomProperty(ZVExecContext &x_context, ZVObject *&r_object, uint32_t &r_part,
                                         const ZVNameRef *&r_path, uint32_t &r_path_length)
{
    r_path = nullptr;
    r_path_length = 0;
    // Resolves the object before the keys, so a reference that names nothing is reported without
    // evaluating them.
    if (!ResolveObject(x_context, r_object, r_part, true) || r_object == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkNoObject);
        return false;
    }
    // Custom properties belong to whole objects. Text parts, also those taken from a variable's
    // text, and functions that stand for text are refused. The test must follow the resolution,
    // which is what brings the taken parts in.
    if (!HasNoTextParts() || (m_dest_kind == kZVChunkDestFunction && !ZVChunkFunctionNamesObject(m_function)))
    {
        x_context.Throw(kZVExecErrorChunkCustomOnText);
        return false;
    }
    return EvalElementPath(x_context, r_path, r_path_length);
}

// ---- The engine's entry points (they replace the stand-ins of script_hooks.h and property_ref.h).

ZVExpression *ZVNewChunk(bool p_destination)
{
    // Gives null when memory runs out, because the nothrow form of new is used; callers have to
    // test for it.
    return new (std::nothrow) ZVChunk(p_destination);
}

ZVExpression *ZVChunkGetNext(ZVExpression *p_chunk)
{
    // This function and the wrappers after it cast without a check, so the expression passed in
    // must have been made by ZVNewChunk.
    return static_cast<ZVChunk *>(p_chunk)->GetNext();
}

void ZVChunkSetNext(ZVExpression *p_chunk, ZVExpression *p_next)
{
    static_cast<ZVChunk *>(p_chunk)->SetNext(static_cast<ZVChunk *>(p_next));
}

bool ZVChunkGetProperty(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index,
                        bool p_effective, ZVExecValue &r_value)
{
    return static_cast<ZVChunk *>(p_chunk)->GetProperty(x_context, p_property, p_index, p_effective, r_value);
}

bool ZVChunkSetProperty(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index,
                        bool p_effective, const ZVExecValue &p_value)
{
    return static_cast<ZVChunk *>(p_chunk)->SetProperty(x_context, p_property, p_index, p_effective, p_value);
}

void ZVChunkMarkReadsText(ZVExpression *p_chunk)
{
    static_cast<ZVChunk *>(p_chunk)->MarkReadsText();
}

ZVParseStatus ZVChunkParseAfterThe(ZVExpression *p_chunk, ZVScriptPoint &x_point, const ZVScriptPoint &p_the_point)
{
    return static_cast<ZVChunk *>(p_chunk)->ParseAfterThe(x_point, p_the_point);
}

bool ZVChunkCount(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_type, uint32_t p_qualifier,
                  uint32_t &r_count)
{
    return static_cast<ZVChunk *>(p_chunk)->Count(x_context, ZVChunkType(p_type), p_qualifier, r_count);
}

bool ZVChunkGetObjectForCustomProperty(ZVExpression *p_chunk, ZVExecContext &x_context, ZVObject *&r_object,
                                       uint32_t &r_part, const ZVNameRef *&r_path, uint32_t &r_path_length)
{
    return static_cast<ZVChunk *>(p_chunk)->GetObjectForCustomProperty(x_context, r_object, r_part, r_path,
                                                                      r_path_length);
}

// ---- The owner of an object, and what chunks ask of the cards and fields.

bool ZVEngineEvalOwnerAsObject(ZVExecContext &x_context, ZVObject *p_object, ZVObject *&r_owner)
{
    // A missing object and an object without an owner are treated alike: r_owner is null and the
    // error is thrown, so true guarantees a usable owner.
    r_owner = p_object != nullptr ? p_object->GetOwner() : nullptr;
    if (r_owner == nullptr)
    {
        x_context.Throw(kZVExecErrorChunkEngineObject);
        return false;
    }
    return true;
}

namespace
{

// No stacks: there is no default stack, and no stack, background or card can be found.
bool DefaultEvalDefaultStack(ZVExecContext &x_context, ZVObject *&r_stack)
{
    // The default services clear their result before they fail, so a caller that looks at the
    // pointer finds null and not an old value.
    r_stack = nullptr;
    x_context.Throw(kZVExecErrorChunkNoStack);
    return false;
}

ZVObject *DefaultEvalStackContext(ZVObject *p_object)
{
    // With no stacks to climb to, the object stands for its own context. This lets ResolveObject
    // go on to the lookups that report the error.
    return p_object;
}

bool DefaultEvalStack(ZVExecContext &x_context, ZVObject *, const ZVChunkObjectQuery &, ZVObject *&r_stack)
{
    r_stack = nullptr;
    x_context.Throw(kZVExecErrorChunkNoStack);
    return false;
}

bool DefaultEvalBackground(ZVExecContext &x_context, ZVObject *, ZVObject *, const ZVChunkObjectQuery &,
                           ZVObject *&r_background)
{
    r_background = nullptr;
    x_context.Throw(kZVExecErrorChunkNoBackground);
    return false;
}

bool DefaultEvalCard(ZVExecContext &x_context, ZVObject *, ZVObject *, const ZVChunkObjectQuery *,
                     ZVObject *&r_card)
{
    r_card = nullptr;
    x_context.Throw(kZVExecErrorChunkNoCard);
    return false;
}

bool DefaultEvalEngineObject(ZVExecContext &x_context, uint32_t, uint32_t, ZVObject *&r_object, uint32_t &r_part)
{
    r_object = nullptr;
    r_part = 0;
    x_context.Throw(kZVExecErrorChunkEngineObject);
    return false;
}

bool DefaultCountChildren(ZVExecContext &x_context, ZVObject *, uint32_t, ZVChunkType, uint32_t, bool,
                          uint32_t &r_count)
{
    // Sets the error status without a specific error, unlike the lookups above.
    r_count = 0;
    x_context.SetStatus(kZVExecStatusError);
    return false;
}

// Filled in by position, so the sequence must match the members of ZVNavigationServices. Several
// entries have similar signatures, and a wrong order is not sure to be caught by the compiler.
constexpr ZVNavigationServices kNavigationDefaults = {
    DefaultEvalDefaultStack, DefaultEvalStackContext, DefaultEvalStack,     DefaultEvalBackground,
    DefaultEvalCard,         DefaultEvalEngineObject, DefaultCountChildren,
};

// No card service: an object reached directly names no card.
uint32_t DefaultGetCardIdOfObject(ZVObject *)
{
    return 0;
}

// No fields: the text-valued chunk functions are empty.
bool DefaultEvalChunkFunction(ZVExecContext &, uint32_t, ZVExecValue &r_value)
{
    // Succeeds with a value, where the lookups around it fail: with no fields nothing can have
    // been clicked or selected, and empty is a valid answer.
    r_value = ZVExecValueMakeString(kZVEmptyString);
    return true;
}

// No controls or clips: none is found.
bool DefaultEvalClip(ZVExecContext &x_context, ZVObject *, const ZVChunkObjectQuery &, ZVObject *&r_clip)
{
    r_clip = nullptr;
    x_context.Throw(kZVExecErrorChunkNoControl);
    return false;
}

bool DefaultEvalGroup(ZVExecContext &x_context, ZVObject *, const ZVChunkObjectQuery &, ZVObject *&r_group)
{
    r_group = nullptr;
    x_context.Throw(kZVExecErrorChunkNoBackground);
    return false;
}

bool DefaultEvalControl(ZVExecContext &x_context, ZVObject *, const ZVChunkObjectQuery &, ZVObject *&r_control)
{
    r_control = nullptr;
    x_context.Throw(kZVExecErrorChunkNoControl);
    return false;
}

// No fields: no object holds text.
bool DefaultGetObjectText(ZVExecContext &x_context, ZVObject *, uint32_t, uint32_t, ZVMarkedText &r_mark)
{
    // Gives the mark a text of its own even though the call fails. The constant is retained first
    // because the mark takes over a reference.
    r_mark.Reset(ZVValueRetain(kZVEmptyString));
    x_context.Throw(kZVExecErrorChunkNotInContainer);
    return false;
}

bool DefaultPutIntoObject(ZVExecContext &x_context, ZVValueRef, uint32_t, ZVObject *, uint32_t,
                          const ZVMarkedText &, bool)
{
    x_context.Throw(kZVExecErrorChunkPutElements);
    return false;
}

constexpr ZVChunkServices kChunkDefaults = {
    DefaultGetCardIdOfObject, DefaultEvalChunkFunction, DefaultEvalClip,      DefaultEvalGroup,
    DefaultEvalControl,       DefaultGetObjectText,     DefaultPutIntoObject,
};

} // namespace

// The constinit keyword makes the compiler set up the seams with their defaults before any
// run-time initialisation, so code that runs early finds callable functions in them.
constinit ZVSeam<ZVNavigationServices> g_zv_navigation_services("navigation", kNavigationDefaults);
constinit ZVSeam<ZVChunkServices> g_zv_chunk_services("chunk", kChunkDefaults);

namespace
{

// No URL layer: a URL can be neither read nor written.
bool DefaultGetUrl(ZVExecContext &x_context, ZVStringRef, ZVValueRef &r_value)
{
    // Null here means that Eval can leave at once after a failed fetch, with nothing to release.
    r_value = nullptr;
    ZVFunctionBodyUnavailable(x_context, "the URL layer");
    return false;
}

bool DefaultPutIntoUrl(ZVExecContext &x_context, ZVValueRef, uint32_t, ZVStringRef, ZVChunkType,
                       const ZVMarkedText &)
{
    // Reports the missing layer by name, in the same way for reading and writing.
    ZVFunctionBodyUnavailable(x_context, "the URL layer");
    return false;
}

constexpr ZVUrlServices kUrlDefaults = {DefaultGetUrl, DefaultPutIntoUrl};

} // namespace

constinit ZVSeam<ZVUrlServices> g_zv_url_services("url", kUrlDefaults);

