// The exported functions of the standard modules that the built-in shims call. Eval forms deliver their
// value through the last (reference) parameter, Exec forms update an inout target; failures leave an error
// pending and the shim's caller reports it.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// __builtin__: the language's own loops and throw.
bool ZVScriptBuiltinRepeatCounted(uint32_t &x_count);
bool ZVScriptBuiltinRepeatUpToCondition(double p_counter, double p_limit);
double ZVScriptBuiltinRepeatUpToIterate(double p_counter, double p_step);
bool ZVScriptBuiltinRepeatDownToCondition(double p_counter, double p_limit);
double ZVScriptBuiltinRepeatDownToIterate(double p_counter, double p_step);
void ZVScriptBuiltinThrow(ZVStringRef p_reason);

// Arithmetic.
void ZVArithmeticEvalIntegerPlusInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerMinusInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerTimesInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerOverInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerModInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticExecAddIntegerToInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticExecDivideIntegerByInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticEvalNumberPlusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberMinusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberTimesNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberOverNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberModNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticExecAddNumberToNumber(ZVNumberRef p_operand, ZVNumberRef &x_target);
void ZVArithmeticEvalNumberIsLessThanNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalNumberIsGreaterThanNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalNumberIsEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalIntegerIsLessThanInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalIntegerIsEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalNumberFormattedAsString(ZVNumberRef p_number, ZVStringRef &r_string);

// Logic.
void ZVLogicEvalNot(bool p_value, bool &r_result);
void ZVLogicEvalBoolFormattedAsString(bool p_value, ZVStringRef &r_string);

// Strings and characters.
void ZVStringEvalConcatenate(ZVStringRef p_left, ZVStringRef p_right, ZVStringRef &r_result);
void ZVStringEvalConcatenateWithSpace(ZVStringRef p_left, ZVStringRef p_right, ZVStringRef &r_result);
void ZVStringExecPutStringBefore(ZVStringRef p_value, ZVStringRef &x_target);
void ZVStringExecPutStringAfter(ZVStringRef p_value, ZVStringRef &x_target);
void ZVStringEvalLowercaseOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVStringEvalUppercaseOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVStringEvalIsEqualTo(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);
void ZVStringEvalIsLessThan(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);
void ZVStringEvalEmpty(ZVStringRef &r_result);
void ZVStringEvalCharWithCode(uint32_t p_code, ZVStringRef &r_result);
void ZVStringEvalCodeOfChar(ZVStringRef p_string, uint32_t &r_code);
void ZVCodeunitEvalNumberOfCodeunitsIn(ZVStringRef p_string, uint32_t &r_count);

// Lists and sorting.
void ZVListEvalNumberOfElementsIn(ZVProperListRef p_list, uint32_t &r_count);
void ZVListExecPushSingleElementOnto(ZVValueRef p_value, ZVProperListRef &x_list);
void ZVSortExecSortListAscendingNumeric(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingNumeric(ZVProperListRef &x_list);
void ZVSortExecSortListAscendingDateTime(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingDateTime(ZVProperListRef &x_list);

// Dates.
void ZVDateExecGetLocalDate(ZVProperListRef &r_date);
void ZVDateExecGetUniversalDate(ZVProperListRef &r_date);
void ZVDateExecGetUniversalTime(double &r_seconds);

// Types and assertions.
void ZVTypeEvalIsDefined(ZVValueRef p_value, bool &r_result);
void ZVValueEvalIsEqualTo(ZVValueRef p_left, ZVValueRef p_right, bool &r_result);
void ZVValueEvalDescription(ZVValueRef p_value, ZVStringRef &r_description);
// The unittest module's report: one line per check, kept until read.
void ZVUnittestExecReport(bool p_passed, ZVStringRef p_description);
uint32_t ZVUnittestCountFailures();
