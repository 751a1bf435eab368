// The exported functions of the standard modules that the built-in shims call. Eval forms deliver their
// value through the last (reference) parameter, Exec forms update an inout target; failures leave an error
// pending and the shim's caller reports it.
#pragma once

#include <cstdint>

#include "foundation/value.h"
#include "foundation/stream.h"

// __builtin__: the language's own loops and throw.
bool ZVScriptBuiltinRepeatCounted(uint32_t &x_count);
// The counter is passed by value, so the caller owns it, and this test has no means of advancing
// it.
bool ZVScriptBuiltinRepeatUpToCondition(double p_counter, double p_limit);
// The next counter is the return value. The caller has to store it before testing the limit again,
// or the loop never moves.
double ZVScriptBuiltinRepeatUpToIterate(double p_counter, double p_step);
// Upward and downward loops have separate tests because the condition is given only the counter
// and the limit, not the step. The caller chooses the pair that matches its direction.
bool ZVScriptBuiltinRepeatDownToCondition(double p_counter, double p_limit);
double ZVScriptBuiltinRepeatDownToIterate(double p_counter, double p_step);
// With no return value, the reason reaches the caller only as the pending error, which has to be
// looked for after the call.
void ZVScriptBuiltinThrow(ZVStringRef p_reason);

// Arithmetic.
void ZVArithmeticEvalIntegerPlusInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
// Operands and result are all 32-bit, so a result outside -2147483648 to 2147483647 cannot be
// represented in r_result. The void return leaves the pending error as the sign of failure.
void ZVArithmeticEvalIntegerMinusInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerTimesInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
// The int32_t result has no room for a fraction; a caller that needs one has the number and real
// forms.
void ZVArithmeticEvalIntegerOverInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalIntegerModInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
// The operand comes first and the changed variable last. x_target is a non-const reference, so
// passing a literal or a temporary does not compile.
void ZVArithmeticExecAddIntegerToInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticExecDivideIntegerByInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticEvalNumberPlusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberMinusNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberTimesNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberOverNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalNumberModNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticExecAddNumberToNumber(ZVNumberRef p_operand, ZVNumberRef &x_target);
// The answer travels through r_result and not as a return value, so a false answer and a failure
// are separate things: check for a pending error before trusting the bool.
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
// x_target is a reference to the handle itself, so the call can put a different string object in
// it. Do not keep using a plain copy of the old handle afterwards.
void ZVStringExecPutStringBefore(ZVStringRef p_value, ZVStringRef &x_target);
void ZVStringExecPutStringAfter(ZVStringRef p_value, ZVStringRef &x_target);
void ZVStringEvalLowercaseOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVStringEvalUppercaseOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVStringEvalIsEqualTo(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);
void ZVStringEvalIsLessThan(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);
void ZVStringEvalEmpty(ZVStringRef &r_result);
// The code is 32 bits wide, enough for a code point such as 0x1F600 that a single 16-bit unit
// cannot hold.
void ZVStringEvalCharWithCode(uint32_t p_code, ZVStringRef &r_result);
void ZVStringEvalCodeOfChar(ZVStringRef p_string, uint32_t &r_code);
// Counts are unsigned, while the fetch and store forms take signed indexes. Comparing the two
// directly turns a negative index into a large number: -1 becomes 4294967295.
void ZVCodeunitEvalNumberOfCodeunitsIn(ZVStringRef p_string, uint32_t &r_count);

// Lists and sorting.
void ZVListEvalNumberOfElementsIn(ZVProperListRef p_list, uint32_t &r_count);
// The flag picks the end of the list, so one function serves both kinds of push.
void ZVListExecPushSingleElementOnto(ZVValueRef p_value, bool p_to_front, ZVProperListRef &x_list);
// The list variable is both input and output. A caller that still needs the earlier order must
// keep its own copy of the list before calling.
void ZVSortExecSortListAscendingNumeric(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingNumeric(ZVProperListRef &x_list);
void ZVSortExecSortListAscendingDateTime(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingDateTime(ZVProperListRef &x_list);

// The rest of lists and sorting, characters, code units and strings.
void ZVListEvalHeadOf(ZVProperListRef p_list, ZVValueRef &r_value);
// The tail is delivered as a general ZVValueRef and not as a list handle, so a caller must convert
// it before using it with the list functions.
void ZVListEvalTailOf(ZVProperListRef p_list, ZVValueRef &r_value);
// This repeats a declaration given earlier in the header. While the two match they name one
// function; changing the parameters of just one would silently declare an overload, so edit both
// together.
void ZVListExecPushSingleElementOnto(ZVValueRef p_value, bool p_to_front, ZVProperListRef &x_list);
// Writes two variables, the list that loses an element and the value taken from it, so neither
// argument can be a temporary.
void ZVListExecPopElement(bool p_from_front, ZVProperListRef &x_list, ZVValueRef &r_value);
void ZVListEvalIsAmongTheElementsOf(ZVValueRef p_needle, ZVProperListRef p_list, bool &r_result);
void ZVListEvalContainsElements(ZVProperListRef p_list, ZVProperListRef p_needle, bool &r_result);
// The index is signed, so a negative one arrives as written instead of being converted to a large
// unsigned number on the way.
void ZVListFetchElementOf(int32_t p_index, ZVProperListRef p_list, ZVValueRef &r_value);
void ZVListStoreElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list);
void ZVListFetchIndexOf(int32_t p_index, ZVProperListRef p_list, ZVValueRef &r_value);
void ZVListStoreIndexOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list);
// A range is delivered as a list handle, whereas the single-element fetch delivers a general
// value.
void ZVListFetchElementRangeOf(int32_t p_first, int32_t p_last, ZVProperListRef p_list, ZVProperListRef &r_list);
// p_value may be any value, a list included, while the splice form for the same range accepts only
// a list as its source.
void ZVListStoreElementRangeOf(ZVValueRef p_value, int32_t p_first, int32_t p_last, ZVProperListRef &x_list);
void ZVListStoreAfterElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list);
void ZVListStoreBeforeElementOf(ZVValueRef p_value, int32_t p_index, ZVProperListRef &x_list);
void ZVListFetchFirstElementOf(ZVProperListRef p_list, ZVValueRef &r_value);
void ZVListStoreFirstElementOf(ZVValueRef p_value, ZVProperListRef &x_list);
void ZVListFetchLastElementOf(ZVProperListRef p_list, ZVValueRef &r_value);
void ZVListStoreLastElementOf(ZVValueRef p_value, ZVProperListRef &x_list);
void ZVListSpliceIntoElementRangeOf(ZVProperListRef p_source, int32_t p_first, int32_t p_last, ZVProperListRef &x_list);
void ZVListSpliceIntoElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list);
void ZVListSpliceBeforeElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list);
void ZVListSpliceAfterElementOf(ZVProperListRef p_source, int32_t p_index, ZVProperListRef &x_list);
void ZVListSpliceBefore(ZVProperListRef p_source, ZVProperListRef &x_list);
void ZVListSpliceAfter(ZVProperListRef p_source, ZVProperListRef &x_list);
void ZVListSpliceIntoFirstElementOf(ZVProperListRef p_source, ZVProperListRef &x_list);
void ZVListSpliceIntoLastElementOf(ZVProperListRef p_source, ZVProperListRef &x_list);
void ZVListExecDeleteElementRangeOf(int32_t p_first, int32_t p_last, ZVProperListRef &x_list);
void ZVListExecDeleteElementOf(int32_t p_index, ZVProperListRef &x_list);
void ZVListExecDeleteFirstElementOf(ZVProperListRef &x_list);
void ZVListExecDeleteLastElementOf(ZVProperListRef &x_list);
void ZVListEvalEmpty(ZVProperListRef &r_list);
// The place in the list is kept in the caller's x_position, so nested loops over one list each
// need a variable of their own, and it must not be changed between steps.
bool ZVListRepeatForEachElement(uint32_t &x_position, ZVValueRef &r_element, ZVProperListRef p_list);
void ZVListEvalBeginsWith(ZVProperListRef p_list, ZVProperListRef p_prefix, bool &r_result);
void ZVListEvalEndsWith(ZVProperListRef p_list, ZVProperListRef p_suffix, bool &r_result);
void ZVListEvalIsEqualTo(ZVProperListRef p_left, ZVProperListRef p_right, bool &r_result);
void ZVListEvalIsNotEqualTo(ZVProperListRef p_left, ZVProperListRef p_right, bool &r_result);
// The needle is a value of any type, matched as an element; the offset forms below take a whole
// list as the needle.
void ZVListEvalIndexOfElement(bool p_is_last, ZVValueRef p_needle, ZVProperListRef p_list, uint32_t &r_index);
void ZVListEvalIndexOfElementAfter(bool p_is_last, ZVValueRef p_needle, int32_t p_after, ZVProperListRef p_list,
    uint32_t &r_index);
// The flag is p_is_first here, the opposite sense of p_is_last in the After form. Code moved from
// one to the other must invert the flag, and the compiler cannot notice if it does not.
void ZVListEvalIndexOfElementBefore(bool p_is_first, ZVValueRef p_needle, int32_t p_before, ZVProperListRef p_list,
    uint32_t &r_index);
// Needle and list have the same type, so swapping them still compiles. The needle comes first,
// unlike in ZVListEvalContainsElements, where the list does.
void ZVListEvalOffsetOfList(bool p_is_last, ZVProperListRef p_needle, ZVProperListRef p_list, uint32_t &r_offset);
void ZVListEvalOffsetOfListAfter(bool p_is_last, ZVProperListRef p_needle, int32_t p_after, ZVProperListRef p_list,
    uint32_t &r_offset);
void ZVListEvalOffsetOfListBefore(bool p_is_first, ZVProperListRef p_needle, int32_t p_before,
    ZVProperListRef p_list, uint32_t &r_offset);
void ZVListEvalConcatenate(ZVProperListRef p_left, ZVProperListRef p_right, ZVProperListRef &r_list);
void ZVListExecReverseElementsOf(ZVProperListRef &x_list);
void ZVSortExecSortList(ZVProperListRef &x_list);
void ZVSortExecSortListAscending(ZVProperListRef &x_list);
void ZVSortExecSortListDescending(ZVProperListRef &x_list);
void ZVSortExecSortListText(ZVProperListRef &x_list);
void ZVSortExecSortListAscendingText(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingText(ZVProperListRef &x_list);
void ZVSortExecSortListBinary(ZVProperListRef &x_list);
void ZVSortExecSortListAscendingBinary(ZVProperListRef &x_list);
void ZVSortExecSortListDescendingBinary(ZVProperListRef &x_list);
void ZVSortExecSortListNumeric(ZVProperListRef &x_list);
// The handler follows the list and is typed as a plain ZVValueRef, so the compiler accepts any
// value there and cannot tell whether it can be called.
void ZVSortExecSortListUsingHandler(ZVProperListRef &x_list, ZVValueRef p_handler);
void ZVCharEvalNumberOfCharsIn(ZVStringRef p_string, uint32_t &r_count);
// Both ends of the range are signed and stand next to each other with the same type, so exchanging
// them by mistake compiles.
void ZVCharFetchCharRangeOf(int32_t p_first, int32_t p_last, ZVStringRef p_string, ZVStringRef &r_result);
void ZVCharStoreCharRangeOf(ZVStringRef p_value, int32_t p_first, int32_t p_last, ZVStringRef &x_target);
void ZVCharFetchCharOf(int32_t p_index, ZVStringRef p_string, ZVStringRef &r_result);
void ZVCharStoreCharOf(ZVStringRef p_value, int32_t p_index, ZVStringRef &x_target);
void ZVCharFetchFirstCharOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVCharStoreFirstCharOf(ZVStringRef p_value, ZVStringRef &x_target);
void ZVCharFetchLastCharOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVCharStoreLastCharOf(ZVStringRef p_value, ZVStringRef &x_target);
void ZVCharExecDeleteCharRangeOf(int32_t p_first, int32_t p_last, ZVStringRef &x_target);
void ZVCharExecDeleteCharOf(int32_t p_index, ZVStringRef &x_target);
void ZVCharExecDeleteFirstCharOf(ZVStringRef &x_target);
void ZVCharExecDeleteLastCharOf(ZVStringRef &x_target);
// The start is unsigned but the count is signed. A negative count can be passed as such, while a
// negative start is converted to a very large position.
void ZVCharEvalOffsetOfCharsInRange(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string, uint32_t p_start,
    int32_t p_count, uint32_t &r_offset);
void ZVCharEvalOffsetOfChars(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string, uint32_t &r_offset);
void ZVCharEvalOffsetOfCharsAfter(bool p_is_last, ZVStringRef p_needle, int32_t p_after, ZVStringRef p_string,
    uint32_t &r_offset);
// As with lists, the Before form asks for the first match where the After form asks for the last,
// so the same flag value means opposite things in the two.
void ZVCharEvalOffsetOfCharsBefore(bool p_is_first, ZVStringRef p_needle, int32_t p_before, ZVStringRef p_string,
    uint32_t &r_offset);
// The string searched comes first here, while the offset forms above put the needle first; both
// are ZVStringRef, so the wrong order is not caught at compile time.
void ZVCharEvalContains(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
void ZVCharEvalBeginsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
void ZVCharEvalEndsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
// Each step hands the chunk over as a string handle, not as a character code;
// ZVStringEvalCodeOfChar takes such a string when the code is wanted.
bool ZVCharRepeatForEachChar(uint32_t &x_position, ZVStringRef &r_chunk, ZVStringRef p_string);
// The code unit functions mirror the character functions parameter for parameter. Using the wrong
// family compiles, so choose by the unit in which the indexes were counted.
void ZVCodeunitFetchCodeunitRangeOf(int32_t p_first, int32_t p_last, ZVStringRef p_string, ZVStringRef &r_result);
void ZVCodeunitStoreCodeunitRangeOf(ZVStringRef p_value, int32_t p_first, int32_t p_last, ZVStringRef &x_target);
void ZVCodeunitFetchCodeunitOf(int32_t p_index, ZVStringRef p_string, ZVStringRef &r_result);
void ZVCodeunitStoreCodeunitOf(ZVStringRef p_value, int32_t p_index, ZVStringRef &x_target);
void ZVCodeunitFetchFirstCodeunitOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVCodeunitStoreFirstCodeunitOf(ZVStringRef p_value, ZVStringRef &x_target);
void ZVCodeunitFetchLastCodeunitOf(ZVStringRef p_string, ZVStringRef &r_result);
void ZVCodeunitStoreLastCodeunitOf(ZVStringRef p_value, ZVStringRef &x_target);
void ZVCodeunitExecDeleteCodeunitRangeOf(int32_t p_first, int32_t p_last, ZVStringRef &x_target);
void ZVCodeunitExecDeleteCodeunitOf(int32_t p_index, ZVStringRef &x_target);
void ZVCodeunitExecDeleteFirstCodeunitOf(ZVStringRef &x_target);
void ZVCodeunitExecDeleteLastCodeunitOf(ZVStringRef &x_target);
void ZVCodeunitEvalOffsetOfCodeunitsInRange(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string,
    uint32_t p_start, int32_t p_count, uint32_t &r_offset);
void ZVCodeunitEvalOffsetOfCodeunits(bool p_is_last, ZVStringRef p_needle, ZVStringRef p_string, uint32_t &r_offset);
void ZVCodeunitEvalOffsetOfCodeunitsAfter(bool p_is_last, ZVStringRef p_needle, int32_t p_after,
    ZVStringRef p_string, uint32_t &r_offset);
// The inverted flag of the Before form applies to code units too.
void ZVCodeunitEvalOffsetOfCodeunitsBefore(bool p_is_first, ZVStringRef p_needle, int32_t p_before,
    ZVStringRef p_string, uint32_t &r_offset);
void ZVCodeunitEvalContains(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
void ZVCodeunitEvalBeginsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
void ZVCodeunitEvalEndsWith(ZVStringRef p_string, ZVStringRef p_needle, bool &r_result);
bool ZVCodeunitRepeatForEachCodeunit(uint32_t &x_position, ZVStringRef &r_chunk, ZVStringRef p_string);
void ZVCharEvalIsAmongTheCharsOf(ZVStringRef p_needle, ZVStringRef p_string, bool &r_result);
void ZVCharEvalNewlineCharacter(ZVStringRef &r_result);
void ZVStringExecReverseCharsOf(ZVStringRef &x_target);
// Pattern and replacement share a type and differ only in position: the pattern is first, and the
// string being changed is last.
void ZVStringExecReplace(ZVStringRef p_pattern, ZVStringRef p_replacement, ZVStringRef &x_target);
void ZVStringEvalIsNotEqualTo(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);
void ZVStringEvalIsGreaterThan(ZVStringRef p_left, ZVStringRef p_right, bool &r_result);

// The foreign module's C string types.
bool ZVForeignModuleInitialize();
// Returns nothing, so a problem during shutdown cannot be reported through it, unlike a startup
// failure, which the bool of the initialiser carries.
void ZVForeignModuleFinalize();
// C names: a module compiled elsewhere binds a foreign type to one of these, found in the program by name.
extern "C" {
// With C linkage the symbol carries no parameter types and cannot be overloaded. Renaming one of
// these still compiles here, but the lookup by name then fails.
ZVTypeInfoRef ZVNativeCStringTypeInfo();
ZVTypeInfoRef ZVWStringTypeInfo();
ZVTypeInfoRef ZVUTF8StringTypeInfo();
}

// The Java module (no virtual machine on this host).
bool ZVJavaModuleInitialize();
void ZVJavaModuleFinalize();
// Has C linkage like the C string types above, so its spelling is part of the binary interface.
extern "C" ZVTypeInfoRef ZVJavaObjectTypeInfo();
// The four conversions come in opposite pairs, text and bytes in each direction. The Java side is
// always a ZVCustomValueRef, so the signature does not say which kind of object is inside.
void ZVJavaStringFromJString(ZVCustomValueRef p_object, ZVStringRef &r_string);
void ZVJavaStringToJString(ZVStringRef p_string, ZVCustomValueRef &r_object);
void ZVJavaDataFromJByteArray(ZVCustomValueRef p_object, ZVDataRef &r_data);
void ZVJavaDataToJByteArray(ZVDataRef p_data, ZVCustomValueRef &r_object);
void ZVJavaGetClassName(ZVCustomValueRef p_object, ZVStringRef &r_name);
// The raw pointer is untyped, so the compiler accepts any object pointer and the caller must make
// sure it is the right kind.
void ZVJavaWrapJObject(void *p_pointer, ZVCustomValueRef &r_object);
// Delivers the pointer as a void * through a reference, so the receiving variable must itself be a
// void *; a typed pointer variable does not bind to it.
void ZVJavaUnwrapJObject(ZVCustomValueRef p_object, void *&r_pointer);

// Dates.
void ZVDateExecGetLocalDate(ZVProperListRef &r_date);
void ZVDateExecGetUniversalDate(ZVProperListRef &r_date);
// A double and not a list like the two date functions, so differences between two readings can be
// taken by plain subtraction.
void ZVDateExecGetUniversalTime(double &r_seconds);

// The rest of arithmetic, and logic.
void ZVArithmeticExecAddRealToReal(double p_operand, double &x_target);
// Subtraction depends on order: the value taken away is first and the variable that shrinks is
// last, the reverse of the left and right order in the Eval form.
void ZVArithmeticExecSubtractIntegerFromInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticExecSubtractRealFromReal(double p_operand, double &x_target);
void ZVArithmeticExecSubtractNumberFromNumber(ZVNumberRef p_operand, ZVNumberRef &x_target);
void ZVArithmeticExecMultiplyIntegerByInteger(int32_t p_operand, int32_t &x_target);
void ZVArithmeticExecMultiplyRealByReal(double p_operand, double &x_target);
void ZVArithmeticExecMultiplyNumberByNumber(ZVNumberRef p_operand, ZVNumberRef &x_target);
void ZVArithmeticExecDivideRealByReal(double p_operand, double &x_target);
void ZVArithmeticExecDivideNumberByNumber(ZVNumberRef p_operand, ZVNumberRef &x_target);
void ZVArithmeticEvalRealPlusReal(double p_left, double p_right, double &r_result);
void ZVArithmeticEvalRealMinusReal(double p_left, double p_right, double &r_result);
void ZVArithmeticEvalRealTimesReal(double p_left, double p_right, double &r_result);
void ZVArithmeticEvalRealOverReal(double p_left, double p_right, double &r_result);
void ZVArithmeticEvalRealModReal(double p_left, double p_right, double &r_result);
// Has the same parameter list as the Mod form, so replacing one with the other compiles unnoticed.
void ZVArithmeticEvalIntegerWrapInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVArithmeticEvalRealWrapReal(double p_left, double p_right, double &r_result);
void ZVArithmeticEvalNumberWrapNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVArithmeticEvalRealIsLessThanReal(double p_left, double p_right, bool &r_result);
void ZVArithmeticEvalNumberIsGreaterThanOrEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalNumberIsLessThanOrEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
// Takes the same parameters as ZVArithmeticEvalIntegerIsEqualToInteger but is a separate symbol;
// removing either one breaks the callers bound to that name.
void ZVArithmeticEvalEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalEqualToReal(double p_left, double p_right, bool &r_result);
void ZVArithmeticEvalEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalNotEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalNotEqualToReal(double p_left, double p_right, bool &r_result);
void ZVArithmeticEvalNotEqualToNumber(ZVNumberRef p_left, ZVNumberRef p_right, bool &r_result);
void ZVArithmeticEvalPlusInteger(int32_t p_operand, int32_t &r_result);
void ZVArithmeticEvalPlusReal(double p_operand, double &r_result);
void ZVArithmeticEvalPlusNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVArithmeticEvalMinusInteger(int32_t p_operand, int32_t &r_result);
void ZVArithmeticEvalMinusReal(double p_operand, double &r_result);
void ZVArithmeticEvalMinusNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Although named Exec, it fills an output and changes no target: the number is passed as a plain
// input.
void ZVArithmeticExecFormatNumberAsString(ZVNumberRef p_number, ZVStringRef &r_string);
void ZVArithmeticEvalStringParsedAsNumber(ZVStringRef p_string, ZVNumberRef &r_number);
void ZVArithmeticExecParseStringAsNumber(ZVStringRef p_string, ZVNumberRef &r_number);
// Works on whole lists, so input and output are both list handles and the element types are not
// visible in the signature.
void ZVArithmeticEvalListOfStringParsedAsListOfNumber(ZVProperListRef p_list, ZVProperListRef &r_list);
void ZVArithmeticExecParseListOfStringAsListOfNumber(ZVProperListRef p_list, ZVProperListRef &r_list);
void ZVLogicEvalIsEqualTo(bool p_left, bool p_right, bool &r_result);
void ZVLogicEvalIsNotEqualTo(bool p_left, bool p_right, bool &r_result);
void ZVLogicExecFormatBoolAsString(bool p_value, ZVStringRef &r_string);
// Delivers a ZVBooleanRef handle, not the bool used by the other logic forms. Testing the handle
// itself would not read the truth value it stands for.
void ZVLogicEvalStringParsedAsBool(ZVStringRef p_string, ZVBooleanRef &r_result);
void ZVLogicExecParseStringAsBool(ZVStringRef p_string, ZVBooleanRef &r_result);
void ZVArithmeticEvalIntegerIsGreaterThanInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalRealIsGreaterThanReal(double p_left, double p_right, bool &r_result);
void ZVArithmeticEvalIntegerIsGreaterThanOrEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalRealIsGreaterThanOrEqualToReal(double p_left, double p_right, bool &r_result);
void ZVArithmeticEvalIntegerIsLessThanOrEqualToInteger(int32_t p_left, int32_t p_right, bool &r_result);
void ZVArithmeticEvalRealIsLessThanOrEqualToReal(double p_left, double p_right, bool &r_result);

// Math, math foundation and bitwise.
void ZVMathEvalBase10LogReal(double p_operand, double &r_result);
// The Number forms of the math module release the reference found in r_result before storing
// theirs, so the variable must be initialised before the call.
void ZVMathEvalBase10LogNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalNaturalLogReal(double p_operand, double &r_result);
void ZVMathEvalNaturalLogNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// A result too large for a double, as for an operand of 1000, is delivered as infinity and raises
// nothing.
void ZVMathEvalExpReal(double p_operand, double &r_result);
void ZVMathEvalExpNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Angles are in radians, as in the C++ library functions called underneath.
void ZVMathEvalSinReal(double p_operand, double &r_result);
void ZVMathEvalSinNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalCosReal(double p_operand, double &r_result);
void ZVMathEvalCosNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalTanReal(double p_operand, double &r_result);
void ZVMathEvalTanNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Operands from -1 to 1 are in the domain; 2, for example, delivers NaN and raises the domain
// error.
void ZVMathEvalAsinReal(double p_operand, double &r_result);
void ZVMathEvalAsinNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalAcosReal(double p_operand, double &r_result);
void ZVMathEvalAcosNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalAtanReal(double p_operand, double &r_result);
void ZVMathEvalAtanNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Not one of the checked functions: -1 delivers NaN with no error pending, so a caller that cares
// must test the result.
void ZVMathEvalSqrtReal(double p_operand, double &r_result);
void ZVMathEvalSqrtNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Call this before evaluating anything that may leave its domain; until it succeeds, such failures
// carry the generic error type. Repeated calls return true.
bool ZVMathInitialize();
void ZVMathFinalize();
// 2 to the power -1 gives 0.5. A negative base with a fractional exponent, such as -8 and 0.5, has
// no real result and raises the domain error.
void ZVMathEvalRealToPowerOfReal(double p_base, double p_exponent, double &r_result);
void ZVMathEvalNumberToPowerOfNumber(ZVNumberRef p_base, ZVNumberRef p_exponent, ZVNumberRef &r_result);
// The vertical part comes first, as in std::atan2: 1 and -1 give three quarters of pi, whereas -1
// and 1 give minus a quarter of pi.
void ZVMathEvalAtan2Real(double p_y, double p_x, double &r_result);
void ZVMathEvalAtan2Number(ZVNumberRef p_y, ZVNumberRef p_x, ZVNumberRef &r_result);
// The most negative integer raises the overflow error here, while ZVMathEvalAbsNumber answers the
// same value with a real.
void ZVMathEvalAbsInteger(int32_t p_operand, int32_t &r_result);
void ZVMathEvalAbsReal(double p_operand, double &r_result);
void ZVMathEvalAbsNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalTruncInteger(int32_t p_operand, int32_t &r_result);
void ZVMathEvalTruncReal(double p_operand, double &r_result);
void ZVMathEvalTruncNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathEvalMinInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVMathEvalMaxInteger(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVMathEvalMinReal(double p_left, double p_right, double &r_result);
void ZVMathEvalMaxReal(double p_left, double p_right, double &r_result);
// The delivered handle is one of the two operands with an added reference, not a new number, so
// the caller releases it separately from its own operands.
void ZVMathEvalMinNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
void ZVMathEvalMaxNumber(ZVNumberRef p_left, ZVNumberRef p_right, ZVNumberRef &r_result);
// An empty list, or one holding anything but numbers, raises an error and leaves r_result alone.
// Unlike the two-operand form, this one delivers a real even for integers.
void ZVMathEvalMinList(ZVProperListRef p_list, ZVNumberRef &r_result);
void ZVMathEvalMaxList(ZVProperListRef p_list, ZVNumberRef &r_result);
void ZVMathEvalRandomReal(double &r_result);
// Bases run from 2 to 32. The text may start with a sign but may hold no spaces or prefix, and the
// result has to fit in 32 signed bits.
void ZVMathEvalConvertToBase10(ZVStringRef p_source, int32_t p_base, int32_t &r_result);
// Negative values are written as sign and magnitude, not as two's complement: -255 in base 16 is
// formatted from the magnitude 255 with a separate sign flag.
void ZVMathEvalConvertFromBase10(int32_t p_value, int32_t p_base, ZVStringRef &r_result);
// Both bases are checked before the text is read. The magnitude may reach 4294967295, twice the
// range of the integer form, since no signed 32-bit value lies in between.
void ZVMathEvalConvertBase(ZVStringRef p_source, int32_t p_from, int32_t p_to, ZVStringRef &r_result);
void ZVMathFoundationExecRoundRealToNearest(double &x_target);
// Replaces the number held in x_target and releases the old one. An integer stays an integer, and
// a real gives a real with no fraction.
void ZVMathFoundationExecRoundNumberToNearest(ZVNumberRef &x_target);
void ZVMathFoundationEvalRoundedRealToNearest(double p_operand, double &r_result);
void ZVMathFoundationEvalRoundedNumberToNearest(ZVNumberRef p_operand, ZVNumberRef &r_result);
// Goes towards negative infinity, so -2.5 gives -3.0, where ZVMathEvalTruncReal gives -2.0.
void ZVMathFoundationEvalFloorReal(double p_operand, double &r_result);
void ZVMathFoundationEvalCeilingReal(double p_operand, double &r_result);
void ZVMathFoundationEvalFloorNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathFoundationEvalCeilingNumber(ZVNumberRef p_operand, ZVNumberRef &r_result);
void ZVMathFoundationEvalPi(double &r_result);
void ZVBitwiseEvalBitwiseAnd(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVBitwiseEvalBitwiseOr(int32_t p_left, int32_t p_right, int32_t &r_result);
void ZVBitwiseEvalBitwiseXor(int32_t p_left, int32_t p_right, int32_t &r_result);
// Flips all 32 bits of the signed value, so 5 becomes -6 and 0 becomes -1.
void ZVBitwiseEvalBitwiseNot(int32_t p_operand, int32_t &r_result);
// A negative count raises an error and leaves r_result unset, so give the variable a value first
// or check for the error before reading it.
void ZVBitwiseEvalBitwiseShiftRight(int32_t p_operand, int32_t p_count, int32_t &r_result);
void ZVBitwiseEvalBitwiseShiftLeft(int32_t p_operand, int32_t p_count, int32_t &r_result);

// Bytes and binary data.
void ZVByteEvalNumberOfBytesIn(ZVDataRef p_data, uint32_t &r_count);
// The negated test is a flag on this function, not a second function. The flag sits between needle
// and data, and passing true for p_is_not asks for the opposite answer.
void ZVByteEvalIsAmongTheBytesOf(ZVDataRef p_needle, bool p_is_not, ZVDataRef p_data, bool &r_result);
void ZVByteEvalContainsBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result);
void ZVByteEvalBeginsWithBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result);
void ZVByteEvalEndsWithBytes(ZVDataRef p_data, ZVDataRef p_needle, bool &r_result);
void ZVByteEvalOffsetOfBytesInRange(bool p_is_last, ZVDataRef p_needle, ZVDataRef p_data, uint32_t p_start,
    int32_t p_count, uint32_t &r_offset);
void ZVByteEvalOffsetOfBytes(bool p_is_last, ZVDataRef p_needle, ZVDataRef p_data, uint32_t &r_offset);
void ZVByteEvalOffsetOfBytesAfter(bool p_is_last, ZVDataRef p_needle, int32_t p_after, ZVDataRef p_data,
    uint32_t &r_offset);
// The first-match flag of the Before form is again the reverse of the last-match flag in the After
// form.
void ZVByteEvalOffsetOfBytesBefore(bool p_is_first, ZVDataRef p_needle, int32_t p_before, ZVDataRef p_data,
    uint32_t &r_offset);
void ZVByteFetchByteRangeOf(int32_t p_first, int32_t p_last, ZVDataRef p_data, ZVDataRef &r_result);
void ZVByteStoreByteRangeOf(ZVDataRef p_value, int32_t p_first, int32_t p_last, ZVDataRef &x_target);
// A single byte is delivered as a data handle, not as a number; ZVByteEvalCodeOfByte is the form
// that yields a numeric code.
void ZVByteFetchByteOf(int32_t p_index, ZVDataRef p_data, ZVDataRef &r_result);
void ZVByteStoreByteOf(ZVDataRef p_value, int32_t p_index, ZVDataRef &x_target);
void ZVByteFetchFirstByteOf(ZVDataRef p_data, ZVDataRef &r_result);
void ZVByteStoreFirstByteOf(ZVDataRef p_value, ZVDataRef &x_target);
void ZVByteFetchLastByteOf(ZVDataRef p_data, ZVDataRef &r_result);
void ZVByteStoreLastByteOf(ZVDataRef p_value, ZVDataRef &x_target);
void ZVByteExecDeleteByteRangeOf(int32_t p_first, int32_t p_last, ZVDataRef &x_target);
void ZVByteExecDeleteByteOf(int32_t p_index, ZVDataRef &x_target);
void ZVByteExecDeleteFirstByteOf(ZVDataRef &x_target);
void ZVByteExecDeleteLastByteOf(ZVDataRef &x_target);
bool ZVByteRepeatForEachByte(uint32_t &x_position, ZVDataRef &r_chunk, ZVDataRef p_data);
// The parameter type admits numbers above 255, which one byte cannot hold, so the type alone does
// not keep a caller within range.
void ZVByteEvalByteWithCode(uint32_t p_code, ZVDataRef &r_result);
void ZVByteEvalCodeOfByte(ZVDataRef p_data, uint32_t &r_code);
void ZVDataEvalEmpty(ZVDataRef &r_result);
// The count is unsigned, so a negative number passed by mistake turns into a huge request: -1
// becomes 4294967295 bytes.
void ZVDataExecRandomBytes(uint32_t p_count, ZVDataRef &r_result);
void ZVDataExecReverseBytesOf(ZVDataRef &x_target);
void ZVBinaryEvalConcatenateBytes(ZVDataRef p_left, ZVDataRef p_right, ZVDataRef &r_result);
void ZVBinaryExecPutBytesBefore(ZVDataRef p_value, ZVDataRef &x_target);
void ZVBinaryExecPutBytesAfter(ZVDataRef p_value, ZVDataRef &x_target);
void ZVBinaryEvalIsEqualTo(ZVDataRef p_left, ZVDataRef p_right, bool &r_result);
void ZVBinaryEvalIsNotEqualTo(ZVDataRef p_left, ZVDataRef p_right, bool &r_result);
void ZVBinaryEvalIsLessThan(ZVDataRef p_left, ZVDataRef p_right, bool &r_result);
void ZVBinaryEvalIsGreaterThan(ZVDataRef p_left, ZVDataRef p_right, bool &r_result);

// Arrays, type tests and type conversion.
void ZVArrayEvalKeysOf(ZVArrayRef p_array, ZVProperListRef &r_list);
void ZVArrayEvalElementsOf(ZVArrayRef p_array, ZVProperListRef &r_list);
void ZVArrayEvalNumberOfElementsIn(ZVArrayRef p_array, uint32_t &r_count);
void ZVArrayEvalIsAmongTheElementsOf(ZVValueRef p_needle, ZVArrayRef p_array, bool &r_result);
// Carries the same kind of p_is_not flag as the byte membership test, whereas the element test
// above has no flag.
void ZVArrayEvalIsAmongTheKeysOfCaseless(ZVStringRef p_key, bool p_is_not, ZVArrayRef p_array, bool &r_result);
void ZVArrayFetchElementOfCaseless(ZVStringRef p_key, ZVArrayRef p_array, ZVValueRef &r_value);
// The value comes before the key. The array handle is in and out, so reread it after the call
// instead of using an earlier copy.
void ZVArrayStoreElementOfCaseless(ZVValueRef p_value, ZVStringRef p_key, ZVArrayRef &x_target);
void ZVArrayDeleteElementOfCaseless(ZVStringRef p_key, ZVArrayRef &x_target);
void ZVArrayEvalEmpty(ZVArrayRef &r_array);
bool ZVArrayRepeatForEachElement(uint32_t &x_position, ZVValueRef &r_element, ZVArrayRef p_array);
// Walks with the same kind of position variable as the element form but delivers a string key.
// Keep a separate position for each walk.
bool ZVArrayRepeatForEachKey(uint32_t &x_position, ZVStringRef &r_key, ZVArrayRef p_array);
void ZVTypeEvalIsEmpty(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsNotEmpty(ZVValueRef p_value, bool &r_result);
// Its positive twin, ZVTypeEvalIsDefined, is declared near the end of the header. They are
// separate functions, so a change to what counts as defined must reach both.
void ZVTypeEvalIsNotDefined(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsABoolean(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsANumber(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsAString(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsAData(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsAnArray(ZVValueRef p_value, bool &r_result);
void ZVTypeEvalIsAList(ZVValueRef p_value, bool &r_result);
// Receives only whether the other operand is defined, not the operand, so the caller has to work
// that out before the call.
void ZVNothingEvalIsNothingEqualTo(bool p_defined, bool &r_result);
void ZVNothingEvalIsEqualToNothing(bool p_defined, bool &r_result);
void ZVNothingEvalIsNothingNotEqualTo(bool p_defined, bool &r_result);
void ZVNothingEvalIsNotEqualToNothing(bool p_defined, bool &r_result);
void ZVNothingEvalIsNothingEqualToNothing(bool &r_result);
void ZVNothingEvalIsNothingNotEqualToNothing(bool &r_result);
void ZVTypeConvertExecSplitStringByDelimiter(ZVStringRef p_string, ZVStringRef p_delimiter, ZVProperListRef &r_list);
// Takes the list first and the delimiter second, matching the order in the split form, with the
// roles of string and list exchanged.
void ZVTypeConvertExecCombineListWithDelimiter(ZVProperListRef p_list, ZVStringRef p_delimiter, ZVStringRef &r_string);

// System, files and streams.
void ZVSystemExecGetOperatingSystem(ZVStringRef &r_name);
void ZVSystemExecGetArchitecture(ZVStringRef &r_name);
void ZVSystemExecGetCommandName(ZVStringRef &r_name);
void ZVSystemExecGetCommandArguments(ZVProperListRef &r_arguments);
// No argument says which failed operation is meant, so the answer depends on state held elsewhere.
// Read it before making further system calls.
void ZVSystemEvalErrorCode(uint32_t &r_code);
void ZVSystemEvalErrorDescription(ZVStringRef &r_description);
void ZVFileExecGetContents(ZVStringRef p_path, ZVDataRef &r_data);
// The data precedes the path here, while fetching contents starts with the path.
void ZVFileExecSetContents(ZVDataRef p_data, ZVStringRef p_path);
void ZVFileExecDeleteFile(ZVStringRef p_path);
void ZVFileExecCreateDirectory(ZVStringRef p_path);
void ZVFileExecDeleteDirectory(ZVStringRef p_path);
void ZVFileExecGetDirectoryEntries(ZVStringRef p_path, ZVProperListRef &r_entries);
// The stream is passed by value and not as an inout target, so the caller's handle still refers to
// the same stream afterwards.
void ZVStreamExecWriteToStream(ZVDataRef p_data, ZVStreamRef p_stream);
void ZVStreamExecGetStandardOutput(ZVStreamRef &r_stream);
void ZVStreamExecGetStandardInput(ZVStreamRef &r_stream);
void ZVStreamExecGetStandardError(ZVStreamRef &r_stream);

// Releases a type the module made under its own name, unbinding the name.
void ZVStandardReleaseNamedType(ZVTypeInfoRef &x_type);

// Types and assertions.
void ZVTypeEvalIsDefined(ZVValueRef p_value, bool &r_result);
// Compares general values of any type, unlike the typed equality tests for numbers, strings, lists
// and data.
void ZVValueEvalIsEqualTo(ZVValueRef p_left, ZVValueRef p_right, bool &r_result);
void ZVValueEvalDescription(ZVValueRef p_value, ZVStringRef &r_description);
// The unittest module's report: one line per check, kept until read.
void ZVUnittestExecReport(bool p_passed, ZVStringRef p_description);
// Returns the count directly, so it can be tested in an expression such as the exit status of a
// test run.
uint32_t ZVUnittestCountFailures();
// Description and reason are both strings, so only their order tells them apart: what was skipped
// first, then why.
void ZVUnittestExecSkip(ZVStringRef p_description, ZVStringRef p_reason);
void ZVUnittestExecDiagnostic(ZVStringRef p_message);
void ZVUnittestExecPlan(uint32_t p_count);
