// The bodies of get, set and the output forms of put. This build's output path knows only the message
// variable: plain output replaces it (which lets "msgchanged" handlers see it and otherwise writes it out),
// and every server form is refused.
#pragma once

#include <cstdint>

#include "engine/script/exec_value.h"
#include "foundation/value.h"

class ZVExecContext;
class ZVExpression;
class ZVProperty;
class ZVOperator;
class ZVVarRef;
class ZVVariable;

constexpr uint32_t kZVExecErrorPutOutput = 467;
constexpr uint32_t kZVExecErrorSetProperty = 535;

// The output modes of put without a container (output_services.h).
enum ZVOutputMode : uint32_t
{
    kZVOutputModeInto = 1,
    kZVOutputModeAfter = 2,
    kZVOutputModeBefore = 3,
    kZVOutputModePlain = 4,
    kZVOutputModeBinary = 5,
    kZVOutputModeHeader = 6,
    kZVOutputModeNewHeader = 7,
    kZVOutputModeContent = 8,
    kZVOutputModeMarkup = 9,
};


void ZVEngineExecGet(ZVExecContext &x_context, const ZVExecValue &p_value);
void ZVEngineExecSet(ZVExecContext &x_context, ZVProperty *p_property, const ZVExecValue &p_value);
// "put <join> after <variable>": the join (ZVOperatorIsJoin) evaluated as the put's value would be, with the
// put's value error on failure, and its text appended to the variable; native text goes into the variable's
// own string in place, without a string made of the joined text first.
void ZVEngineExecPutJoinAfterVariable(ZVExecContext &x_context, ZVExpression *p_join, ZVVarRef *p_variable,
                                      uint32_t p_value_error);
// The operands of a chain of joins (up to seven & or &&) whose operands have no operands of their own, as a
// put statement keeps them: found once, last first down the left side, each with whether a space comes before
// it; a literal operand with its unchanging native text. No parts for any other value.
struct ZVJoinChain
{
    static constexpr uint32_t kMostParts = 8;
    uint32_t count = 0;
    ZVExpression *parts[kMostParts] = {};
    bool spaced[kMostParts] = {};
    // A literal's text, borrowed from it (null for other operands).
    const char_t *chars[kMostParts] = {};
    uint32_t lengths[kMostParts] = {};
};
void ZVEngineGetJoinChain(ZVExpression *p_value, ZVJoinChain &r_chain);
// "put <a> & <b> ... after <variable>" (the chain's value) where each operand is a literal, a variable holding
// an unchanging native string or a variable holding a plain number: the joined text (up to 255 bytes) is
// appended into the variable's own changeable native string at once. False (nothing done) when that does not
// apply; the caller then puts the value the general way.
bool ZVEngineExecPutTextsAtHandAfterVariable(ZVExecContext &x_context, const ZVJoinChain &p_chain,
                                             ZVVarRef *p_variable);
// The key that "put <number> into <array>[<a> & <b>]" stores under when both operands are at hand (each a
// literal, a whole variable holding a native text or one holding a plain number) and the variable holds a
// changeable array it alone holds: made from the joined bytes, as the general path makes it, the array's slot
// fetched ahead. The caller may give the left operand's text (a literal's, ZVEngineLiteralNativeChars) and the
// right one's number (of a variable that holds it plainly) instead. False with nothing done otherwise (or when
// memory runs out): the general path then makes the key.
bool ZVEngineMakeJoinedElementKey(ZVExecContext &x_context, ZVVariable *p_variable, ZVOperator *p_join,
                                  const char_t *p_left_chars, uint32_t p_left_length, const double *p_right_number,
                                  ZVNameRef &r_key);
// The unchanging native text of a literal holding a text (borrowed from it; it never changes), or null.
const char_t *ZVEngineLiteralNativeChars(ZVExpression *p_node, uint32_t &r_length);
// Put into (7), after (1) or before (4) a whole variable. The value is consumed: the variable keeps it.
void ZVEngineExecPutIntoVariable(ZVExecContext &x_context, ZVVarRef *p_variable, uint32_t p_preposition,
                                 ZVExecValue &x_value);
// Replaces the range [start, finish) of a variable's content with the value: bytes when both are binary
// data, code units of the two as strings otherwise.
bool ZVEngineReplaceVariableRange(ZVExecContext &x_context, ZVVarRef *p_variable, ZVValueRef p_value,
                                  uint32_t p_start, uint32_t p_finish);
void ZVEngineExecPutOutput(ZVExecContext &x_context, ZVStringRef p_text);
// The bytes are UTF-16 code units in the host's order; an odd last byte is dropped.
void ZVEngineExecPutUnicodeOutput(ZVExecContext &x_context, ZVDataRef p_data);
void ZVEngineExecPutHeader(ZVExecContext &x_context, ZVStringRef p_text, bool p_new);
void ZVEngineExecPutContent(ZVExecContext &x_context, ZVStringRef p_text);
void ZVEngineExecPutUnicodeContent(ZVExecContext &x_context, ZVDataRef p_data);
void ZVEngineExecPutMarkup(ZVExecContext &x_context, ZVStringRef p_text);
void ZVEngineExecPutUnicodeMarkup(ZVExecContext &x_context, ZVDataRef p_data);
void ZVEngineExecPutBinary(ZVExecContext &x_context, ZVDataRef p_data);
// The operands were evaluated by the statement; with no response to set a cookie on, nothing happens.
void ZVEngineExecPutCookie(ZVExecContext &x_context, ZVStringRef p_name, ZVValueRef p_value, uint32_t p_expiry,
                           ZVStringRef p_path, ZVStringRef p_domain, bool p_secure, bool p_http_only);
// Text between server-script tags: plain output; a refusal stops the script.
void ZVEngineExecPutTagText(ZVExecContext &x_context, ZVStringRef p_text);

// ---- The server module's global properties: fixed answers, and setters that are accepted and change nothing.

struct ZVExecEnumTypeInfo;
extern const ZVExecEnumTypeInfo kZVServerErrorModeTypeInfo;
extern const ZVExecEnumTypeInfo kZVServerOutputLineEndingsTypeInfo;
extern const ZVExecEnumTypeInfo kZVServerOutputTextEncodingTypeInfo;

void ZVServerGetErrorMode(ZVExecContext &x_context, void *p_target, int32_t &r_value);
void ZVServerGetOutputLineEndings(ZVExecContext &x_context, void *p_target, int32_t &r_value);
void ZVServerGetOutputTextEncoding(ZVExecContext &x_context, void *p_target, int32_t &r_value);
void ZVServerSetEnum(ZVExecContext &x_context, void *p_target, int32_t p_value);
void ZVServerGetEmptyString(ZVExecContext &x_context, void *p_target, ZVStringRef &r_value);
void ZVServerSetString(ZVExecContext &x_context, void *p_target, ZVStringRef p_value);
void ZVServerGetSessionLifetime(ZVExecContext &x_context, void *p_target, uint32_t &r_value);
void ZVServerSetSessionLifetime(ZVExecContext &x_context, void *p_target, uint32_t p_value);
