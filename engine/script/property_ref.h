// The property-reference node: "the itemDelimiter", "the effective textFont of button 1", "the short name of
// this card", "the foo["bar"] of me" (a custom property), "the tVar of field 2" (the property a variable names),
// "the number of buttons of card 1" (a count of objects or text chunks), and the modifier forms of some
// built-in functions ("the long date", "the internet date", "the working screenRect").
//
// A reference without an object goes to the global property table; one with an object goes through the chunk
// that names the object or text range. The set statement assigns through Set.
#pragma once

#include <cstdint>

#include "engine/script/expression.h"
#include "foundation/value.h"

class ZVObject;
class ZVVarRef;

// Property ids that arise from the parse rather than from one keyword.
enum : uint32_t
{
    // Modifier words (property keywords of their own); system adds 2000, english and working 1000.
    kZVPropertyModifierShort = 1,
    kZVPropertyModifierAbbreviated = 2,
    kZVPropertyModifierLong = 3,
    kZVPropertyModifierInternet = 4,
    kZVPropertyModifierEffective = 5,
    kZVPropertyModifierEnglish = 6,
    kZVPropertyModifierSystem = 7,
    kZVPropertyModifierWorking = 8,
    kZVPropertyModifierEnglishOffset = 1000,
    kZVPropertyModifierSystemOffset = 2000,

    // The property named by the value of a variable.
    kZVPropertyIdByVariable = 362,
    // The plural noun "marked" used as a property.
    kZVPropertyIdMarked = 403,
    // "the url", the chunk noun used as a property.
    kZVPropertyIdUrl = 662,
    // The working screenRect and screenRects.
    kZVPropertyIdWorkingScreenRect = 1008,
    kZVPropertyIdWorkingScreenRects = 1003,
};

// Parse errors of property references.
enum : uint16_t
{
    kZVParseErrorPropertyNoModified = 144,
    kZVParseErrorPropertyBadModified = 145,
    kZVParseErrorPropertyNoModifiedWord = 146,
    kZVParseErrorPropertyBadChunk = 290,
    kZVParseErrorPropertyBadKey = 291,
    kZVParseErrorPropertyNotNameOrId = 292,
    kZVParseErrorPropertyCountAtLineEnd = 293,
    kZVParseErrorPropertyNoObject = 294,
    kZVParseErrorPropertyMissing = 295,
    kZVParseErrorPropertyNotProperty = 296,
    kZVParseErrorPropertyCountNoOf = 298,
};

// Execution errors of property references.
constexpr uint32_t kZVExecErrorPropertyBadKey = 422;
constexpr uint32_t kZVExecErrorGlobalPropertyNotSettable = 448;
constexpr uint32_t kZVExecErrorObjectPropertyNotSettable = 449;
constexpr uint32_t kZVExecErrorPropertyCannotRead = 456;

class ZVProperty : public ZVExpression
{
  public:
    // An empty node.
    ZVProperty();
    // Deletes the object, the variable reference and the key; releases the custom name.
    ~ZVProperty() override;

    // Reads the reference from the property word (or "effective") on; p_the: "the" came before it. A word
    // that is no keyword, or a property word used alone, answers 4 or reads as a variable so that the
    // expression parser can take the words otherwise.
    ZVParseStatus Parse(ZVScriptPoint &x_point, bool p_the) override;
    void Eval(ZVExecContext &x_context, ZVExecValue &r_value) override;
    bool Describe(ZVStringRef x_text) const override;

    // Assigns the value (which stays the caller's); the outcome is the context's status.
    virtual void Set(ZVExecContext &x_context, const ZVExecValue &p_value);

    // The property the reference names at run time: for a custom property its name, for a property named by
    // a variable the variable's value ("name[key]" gives a key), else the node's id and evaluated key. The
    // outputs are the caller's (null when absent); false with execution error 422 when a key does not
    // evaluate.
    bool ResolveName(ZVExecContext &x_context, uint32_t &r_property, ZVNameRef &r_custom_name, ZVNameRef &r_key);

    // ---- What the parse found.

    uint32_t GetCountedType() const { return m_counted_type; }
    uint32_t GetQualifier() const { return m_qualifier; }
    uint32_t GetPropertyId() const { return m_property; }
    ZVExpression *GetObject() const { return m_object; }
    uint32_t GetFunctionId() const { return m_function; }
    ZVVarRef *GetVarRef() const { return m_var_ref; }
    bool IsEffective() const { return m_effective; }
    ZVNameRef GetCustomName() const { return m_custom_name; }
    ZVExpression *GetKey() const { return m_key; }

  private:
    ZVParseStatus ParseModifier(ZVScriptPoint &x_point, bool &r_done);
    ZVParseStatus ParseByKind(ZVScriptPoint &x_point, bool p_the, ZVNameRef p_word);
    ZVParseStatus ParseObject(ZVScriptPoint &x_point, bool p_the);
    ZVParseStatus ParseCount(ZVScriptPoint &x_point);
    ZVParseStatus Fail(ZVScriptPoint &x_point, uint16_t p_error);

    void EvalModifiedFunction(ZVExecContext &x_context, ZVExecValue &r_value);
    void EvalGlobal(ZVExecContext &x_context, ZVExecValue &r_value);
    void SetGlobal(ZVExecContext &x_context, const ZVExecValue &p_value);
    bool EvalGlobalKey(ZVExecContext &x_context, ZVNameRef &r_key);

    uint32_t m_counted_type = 0;
    uint32_t m_qualifier = 0;
    uint32_t m_property = 0;
    ZVExpression *m_object = nullptr;
    uint32_t m_function = 0;
    ZVVarRef *m_var_ref = nullptr;
    bool m_effective = false;
    ZVNameRef m_custom_name = nullptr;
    ZVExpression *m_key = nullptr;
};

// Whether a property id ends a reference without "of" (the global properties), is global unless "of"
// follows, or takes a bracketed key while being global. Each answers from a constant table sorted by id.
bool ZVPropertyIsGlobal(uint32_t p_property);
bool ZVPropertyIsGlobalUnlessOf(uint32_t p_property);
bool ZVPropertyIsKeyedGlobal(uint32_t p_property);

// A row of those tables: the id and its first keyword in the token tables.
// The keyword is held in the row so that the tables need no relocation at start-up.
struct ZVPropertyIdRow
{
    uint32_t id;
    char keyword[24];
};

enum ZVPropertyIdTable : uint32_t
{
    kZVPropertyIdTableGlobal = 0,
    kZVPropertyIdTableKeyedGlobal = 1,
    kZVPropertyIdTableGlobalUnlessOf = 2,
};

// The rows of one table, for the test that checks them against the token tables.
void ZVPropertyIdTableGet(ZVPropertyIdTable p_table, const ZVPropertyIdRow *&r_rows, uint32_t &r_count);

// ---- What property references need of parts not built yet. Each has a neutral default that gives way to
// the owner's definition; until chunk expressions and the built-in functions land, the defaults set the
// status to error.

// The two forms of ZVChunk::GetOrSetProperty: read or write a property of the object or text range the chunk
// names, with the key (the empty name for none) and the effective flag. The value of a set stays the caller's.
bool ZVChunkGetProperty(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index,
                        bool p_effective, ZVExecValue &r_value);
bool ZVChunkSetProperty(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_property, ZVNameRef p_index,
                        bool p_effective, const ZVExecValue &p_value);
// Marks a chunk about to be parsed as read for its text (the container of a count of lines, words, ...).
void ZVChunkMarkReadsText(ZVExpression *p_chunk);
// ZVChunk::ParseAfterThe: parses the chunk when the caller has just read a "the" at p_the_point.
ZVParseStatus ZVChunkParseAfterThe(ZVExpression *p_chunk, ZVScriptPoint &x_point, const ZVScriptPoint &p_the_point);
// ZVChunk::Count: the number of objects (or text chunks) of the type in the chunk; p_qualifier is 46 (card)
// or 45 (background) when one stood before the plural noun, else 0.
bool ZVChunkCount(ZVExpression *p_chunk, ZVExecContext &x_context, uint32_t p_type, uint32_t p_qualifier,
                  uint32_t &r_count);
// ZVChunk::GetObjectForCustomProperty: the object (and part) whose custom properties the chunk reaches, and
// the further keys of an element reference (borrowed, valid until the chunk is evaluated again).
bool ZVChunkGetObjectForCustomProperty(ZVExpression *p_chunk, ZVExecContext &x_context, ZVObject *&r_object,
                                       uint32_t &r_part, const ZVNameRef *&r_path, uint32_t &r_path_length);
// The system time in seconds (the clock the milliseconds, seconds and ticks forms read).
double ZVSystemGetCurrentTime();
// The modifier form of a built-in function other than the three clocks (date, time, the long files, the
// working screenRect, ...): the function id, the modifier (1 short to 8 working, plus 1000 or 2000), the derived id the parse gave, and the
// effective flag.
void ZVExecModifiedFunction(ZVExecContext &x_context, uint32_t p_function, uint32_t p_modifier,
                            uint32_t p_property, bool p_effective, ZVExecValue &r_value);
