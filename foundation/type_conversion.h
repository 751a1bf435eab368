// Conversions of script text to numbers and booleans under the script language's rules, and of unsigned
// integers to and from text in a base from 2 to 36.
//
// The script rules differ from the foundation's number parser: "0x" hexadecimal with wrapping, a leading
// "0" read as octal when the caller asks for it (the digits 8 and 9 still count with their decimal
// values: a legacy quirk kept for old scripts), a fraction that must be all zeros, and trailing white
// space. None of these calls reports text that does not convert as an error: they answer false and leave
// the pending-error slot alone.
#pragma once

#include <cstdint>

#include "foundation/value.h"

// The whole text must be a script integer (no octal form); 12.0 is 12, 12.5 is no integer.
bool ZVTypeConvertStringToLongInteger(ZVStringRef p_string, int32_t &r_value);
// The script integer first (octal when asked for), then the standard library's reading of a double; white
// space may surround the number.
bool ZVTypeConvertStringToReal(ZVStringRef p_string, double &r_value, bool p_convert_octals);
bool ZVTypeConvertDataToReal(ZVDataRef p_data, double &r_value, bool p_convert_octals);
// "true" or "false" in any case; anything else answers false.
bool ZVTypeConvertStringToBool(ZVStringRef p_string, bool &r_value);

// The digits of the value in the base, most significant first ("0"-"9", then "A"-"Z"), after a "-" when
// the negative flag is set. A base outside 2 to 36 fails with an error pending.
bool ZVTypeConvertIntegerToStringInBase(uint32_t p_value, bool p_negative, uint32_t p_base, ZVStringRef &r_string);
// An optional sign, then digits of the base (letters in either case); the value accumulates modulo 2^32.
// An empty text or a character that is no digit of the base sets the error flag and answers false; a lone
// sign is 0.
bool ZVTypeConvertStringInBaseToInteger(ZVStringRef p_string, uint32_t p_base, bool &r_negative, uint32_t &r_value,
                                        bool &r_error);
