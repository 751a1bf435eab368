/*
 * Parses the global, local and constant statements and declares their names on the spot, so
 * running them later has nothing left to do. Both Parse methods loop in the same way: read a name,
 * enter it in the handler being parsed or, without one, in the handler list, then let
 * NextSeparator tell whether the statement ends or another name follows. ZVLocal also accepts "="
 * and a literal, which ParseInitialValue turns into a retained value. An error is recorded at the
 * current token and ends the parse, while names entered earlier in the same statement stay
 * declared.
 */
#include "engine/script/declaration.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"
#include "engine/script/handler_list.h"
#include "engine/script/literal.h"
#include "engine/script/script_handler.h"
#include "engine/script/script_point.h"
#include "engine/script/var_ref.h"
#include "foundation/name.h"
#include "foundation/number.h"
#include "foundation/string.h"
#include "foundation/type_conversion.h"

namespace
{

// After a declared name: the end of the statement (1), a comma (another name follows, 4) or anything
// else (0, error added).
ZVParseStatus NextSeparator(ZVScriptPoint &x_point, ZVTokenType &r_type)
{
    if (x_point.Next(r_type) != kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (r_type == kZVTokenTypeComma)
        return kZVParseStatusNoMatch;
    // No error is recorded here. The caller does that, because ZVLocal::Parse first looks at
    // r_type to see whether the token was "=" and an initial value follows.
    return kZVParseStatusError;
}

// The value of "= literal": a number (with an optional sign), a quoted literal or a word; retained.
bool ParseInitialValue(ZVScriptPoint &x_point, ZVValueRef &r_value)
{
    ZVTokenType t_type;
    if (x_point.Next(t_type) != kZVParseStatusNormal)
        return false;
    bool t_negative = false;
    if (t_type == kZVTokenTypeMinus)
    {
        // The minus is a token of its own, and only a number may follow it: -5 is accepted, a
        // minus before a word or a quoted literal is not.
        t_negative = true;
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeNumber)
            return false;
    }
    if (t_type == kZVTokenTypeNumber)
    {
        double t_number;
        if (!ZVTypeConvertStringToReal(x_point.GetTokenString(), t_number, false))
            return false;
        if (!t_negative)
        {
            // An unsigned number keeps its token, so the spelling in the script survives, and the
            // parsed double is stored on the token's string. For 007 the value still reads as 007
            // and counts as 7.
            ZVNameRef t_name = x_point.GetToken();
            ZVStringSetNumericValue(ZVNameGetString(t_name), t_number);
            r_value = ZVValueRetain(t_name);
            return true;
        }
        // A negative number has no single token that spells it, so a number value is made instead:
        // "-" and "5" give -5.0.
        ZVNumberRef t_value = nullptr;
        if (!ZVNumberCreateWithReal(-t_number, t_value))
            return false;
        r_value = t_value;
        return true;
    }
    if (t_type == kZVTokenTypeQuote || t_type == kZVTokenTypeIdentifier)
    {
        // A built-in constant stands for its value.
        uint32_t t_index;
        // Constants are looked up before the explicitVariables test below, so they stay usable as
        // initial values when bare words are refused.
        if (t_type == kZVTokenTypeIdentifier && x_point.FindConstant(t_index))
            return ZVScriptPoint::CopyConstantValue(t_index, r_value);
        // With explicitVariables on, an unquoted word is refused unless the point reports it as a
        // constant that stands for itself.
        if (t_type == kZVTokenTypeIdentifier && g_engine.explicit_variables && !x_point.TokenIsSelfConstant())
            return false;
        r_value = ZVValueRetain(x_point.GetToken());
        return true;
    }
    return false;
}

} // namespace

// Declares one name per round. The token's name is borrowed without a retain, which is enough
// because it is entered in a table before NextSeparator reads the next token.
ZVParseStatus ZVGlobal::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    for (;;)
    {
        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorGlobalName, x_point);
            return kZVParseStatusError;
        }
        ZVNameRef t_name = x_point.GetToken();
        ZVScriptHandler *t_handler = x_point.GetHandler();
        bool t_ok;
        if (t_handler != nullptr)
        {
            // A global may not hide a parameter or local of the handler.
            bool t_shadows = false;
            // Names are compared without regard to case, so "global Total" is refused after "local
            // total". Both loops stop at the first match.
            for (uint32_t i = 0; !t_shadows && i < t_handler->GetDeclaredParameterCount(); i++)
                t_shadows = ZVNameIsEqualToCaseless(t_handler->GetParameterName(i), t_name);
            for (uint32_t i = 0; !t_shadows && i < t_handler->GetDeclaredLocalCount(); i++)
                t_shadows = ZVNameIsEqualToCaseless(t_handler->GetLocalName(i), t_name);
            if (t_shadows)
            {
                g_parse_errors.AddAtPoint(kZVParseErrorGlobalShadows, x_point);
                return kZVParseStatusError;
            }
            t_ok = t_handler->AddGlobal(t_name);
        }
        else if (x_point.GetHandlerList() != nullptr)
            t_ok = x_point.GetHandlerList()->AddGlobal(t_name);
        else
            t_ok = false;
        if (!t_ok)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorGlobalName, x_point);
            return kZVParseStatusError;
        }
        // A comma starts another round, so for "global gA, gB" the loop runs twice and gA is
        // already entered when gB is read.
        ZVParseStatus t_status = NextSeparator(x_point, t_type);
        if (t_status == kZVParseStatusNormal)
            return kZVParseStatusNormal;
        if (t_status == kZVParseStatusError)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorDeclarationSeparator, x_point);
            return kZVParseStatusError;
        }
    }
}

void ZVGlobal::Exec(ZVExecContext &) {}

ZVParseStatus ZVLocal::Parse(ZVScriptPoint &x_point)
{
    InitPosition(x_point);
    for (;;)
    {
        ZVTokenType t_type;
        if (x_point.Next(t_type) != kZVParseStatusNormal || t_type != kZVTokenTypeIdentifier)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLocalName, x_point);
            return kZVParseStatusError;
        }
        // Retained, unlike in ZVGlobal::Parse: NextSeparator and ParseInitialValue move the point
        // to other tokens before the name is declared. Every way out below has to release it.
        ZVNameRef t_name = ZVValueRetain(x_point.GetToken());

        ZVValueRef t_value = nullptr;
        ZVParseStatus t_status = NextSeparator(x_point, t_type);
        // For "local tA = -5, tB" the first separator is "=", so the value -5 is read and a second
        // separator, the comma, leads on to tB.
        if (t_status == kZVParseStatusError)
        {
            if (t_type != kZVTokenTypeOperator || !x_point.TokenIs("="))
            {
                ZVValueRelease(t_name);
                g_parse_errors.AddAtPoint(kZVParseErrorDeclarationSeparator, x_point);
                return kZVParseStatusError;
            }
            if (!ParseInitialValue(x_point, t_value))
            {
                ZVValueRelease(t_name);
                g_parse_errors.AddAtPoint(m_constant ? kZVParseErrorConstantValue : kZVParseErrorLocalValue,
                                          x_point);
                return kZVParseStatusError;
            }
            t_status = NextSeparator(x_point, t_type);
        }
        // A constant without a value is refused, whether the name was followed by a comma or by
        // the end of the statement.
        if (m_constant && t_value == nullptr)
        {
            ZVValueRelease(t_name);
            g_parse_errors.AddAtPoint(kZVParseErrorConstantValue, x_point);
            return kZVParseStatusError;
        }

        bool t_ok = false;
        ZVScriptHandler *t_handler = x_point.GetHandler();
        ZVScriptHandlerList *t_list = x_point.GetHandlerList();
        ZVVarRef *t_reference = nullptr;
        // In a handler the handler's tables take the name; at script level the list does, and it
        // is also told whether an initial value was given. With neither of them t_ok stays false.
        if (m_constant)
            t_ok = t_handler != nullptr ? t_handler->AddConstant(t_name, t_value)
                                        : t_list != nullptr && t_list->AddConstant(t_name, t_value);
        else if (t_handler != nullptr)
            t_ok = t_handler->AddLocal(t_name, t_value, t_reference) == kZVParseStatusNormal;
        else if (t_list != nullptr)
            t_ok = t_list->AddScriptLocal(t_name, t_value, t_reference, t_value != nullptr) == kZVParseStatusNormal;
        // The declaration has no use for the variable reference that came back; it is null for
        // constants, where deleting it does nothing.
        delete t_reference;
        ZVValueRelease(t_name);
        ZVValueRelease(t_value);
        if (!t_ok)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorLocalName, x_point);
            return kZVParseStatusError;
        }
        if (t_status == kZVParseStatusNormal)
            return kZVParseStatusNormal;
        // Reached after an initial value followed by something else, as in "local tA = 5 tB": tA
        // has been declared by then, but the statement fails.
        if (t_status == kZVParseStatusError)
        {
            g_parse_errors.AddAtPoint(kZVParseErrorDeclarationSeparator, x_point);
            return kZVParseStatusError;
        }
    }
}

void ZVLocal::Exec(ZVExecContext &) {}
