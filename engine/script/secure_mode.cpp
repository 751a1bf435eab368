/*
 * Answers whether the engine's security word forbids a category of operation. The raising checks
 * and the queries rest on the same bit test and read the global word afresh on each call, so a
 * change to it counts from the next call on. A raising check also files an error on refusal, but
 * stopping the operation is left to the caller that gets false.
 */
#include "engine/script/secure_mode.h"

#include "engine/objects/engine_globals.h"
#include "engine/script/error_list.h"

static bool s_allowed(uint32_t p_category)
{
    // With a security word of 128 (bit 7), AppleScript gives 128 & 128, so it is refused, while
    // alternate languages give 128 & 256 = 0 and are allowed.
    return (g_engine.security & p_category) == 0;
}

// The error goes to the execution error list with an empty hint, so the handler's failure names the
// statement that asked.
static bool s_check(uint32_t p_category, uint16_t p_error, uint32_t p_line, uint32_t p_column)
{
    // An allowed category returns before the error list is touched, so a passing check leaves no
    // trace.
    if (s_allowed(p_category))
        return true;
    g_exec_errors.Add(p_error, p_line, p_column);
    return false;
}

bool ZVSecureModeCheckDisk(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryDisk, kZVErrorSecureDisk, p_line, p_column);
}

bool ZVSecureModeCheckNetwork(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryNetwork, kZVErrorSecureNetwork, p_line, p_column);
}

bool ZVSecureModeCheckProcess(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryProcess, kZVErrorSecureProcess, p_line, p_column);
}

bool ZVSecureModeCheckPrinting(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryPrinting, kZVErrorSecurePrinting, p_line, p_column);
}

bool ZVSecureModeCheckPrivacy(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryPrivacy, kZVErrorSecurePrivacy, p_line, p_column);
}

bool ZVSecureModeCheckAppleScript(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryAppleScript, kZVErrorSecureAppleScript, p_line, p_column);
}

bool ZVSecureModeCheckAlternateLanguage(uint32_t p_line, uint32_t p_column)
{
    return s_check(kZVSecurityCategoryDoAlternate, kZVErrorSecureAlternateLanguage, p_line, p_column);
}

bool ZVSecureModeCanAccessDisk()
{
    return s_allowed(kZVSecurityCategoryDisk);
}

bool ZVSecureModeCanAccessNetwork()
{
    return s_allowed(kZVSecurityCategoryNetwork);
}

bool ZVSecureModeCanPrint()
{
    return s_allowed(kZVSecurityCategoryPrinting);
}

bool ZVSecureModeCanDoAlternateLanguage()
{
    return s_allowed(kZVSecurityCategoryDoAlternate);
}

bool ZVSecureModeCanLoadExternal()
{
    return s_allowed(kZVSecurityCategoryExternal);
}

bool ZVSecureModeCanLoadExtension()
{
    return s_allowed(kZVSecurityCategoryExtension);
}

bool ZVSecureModeCanUseAppleScript()
{
    return s_allowed(kZVSecurityCategoryAppleScript);
}

bool ZVSecureModeFromEnvironment(const char *p_value)
{
    // Only the first character counts: "0" and "01" leave secure mode off, while "1", "off" and a
    // variable set to nothing turn it on.
    return p_value != nullptr && p_value[0] != '0';
}
