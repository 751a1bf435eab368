// The language's own constructs (__builtin__), type tests and the unittest module's report.
#include <cstdio>

#include "foundation/error.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_edit.h"
#include "foundation/string_format.h"
#include "foundation/typeinfo.h"
#include "modules/standard/standard.h"

namespace
{

// Counts the failed checks reported through ZVUnittestExecReport; skips, diagnostics and the plan
// leave it alone, and nothing here resets it.
uint32_t s_failures = 0;

} // namespace

bool ZVScriptBuiltinRepeatCounted(uint32_t &x_count)
{
    // Testing before the decrement keeps the unsigned count from wrapping at 0: a count of 3
    // yields true three times, then false with the count still 0.
    if (x_count == 0)
        return false;
    x_count--;
    return true;
}

bool ZVScriptBuiltinRepeatUpToCondition(double p_counter, double p_limit)
{
    // The limit is inclusive, so a loop from 1 up to 3 by 1 also runs with the counter at 3.
    return p_counter <= p_limit;
}

double ZVScriptBuiltinRepeatUpToIterate(double p_counter, double p_step)
{
    return p_counter + p_step;
}

bool ZVScriptBuiltinRepeatDownToCondition(double p_counter, double p_limit)
{
    return p_counter >= p_limit;
}

double ZVScriptBuiltinRepeatDownToIterate(double p_counter, double p_step)
{
    // The step is added here as well, so a descending loop needs a negative one: 10 with a step of
    // -2 gives 8.
    return p_counter + p_step;
}

void ZVScriptBuiltinThrow(ZVStringRef p_reason)
{
    ZVErrorThrowGeneric(p_reason);
}

void ZVTypeEvalIsDefined(ZVValueRef p_value, bool &r_result)
{
    // Both a null reference and the kZVNull value count as undefined.
    r_result = p_value != nullptr && p_value != kZVNull;
}

void ZVValueEvalIsEqualTo(ZVValueRef p_left, ZVValueRef p_right, bool &r_result)
{
    // A null reference is compared as kZVNull, so two unset operands are handled like two nothing
    // values.
    r_result = ZVValueIsEqualTo(p_left != nullptr ? p_left : kZVNull, p_right != nullptr ? p_right : kZVNull);
}

void ZVValueEvalDescription(ZVValueRef p_value, ZVStringRef &r_description)
{
    // The new description is made in a local first, so a failed copy leaves r_description as it
    // was.
    ZVStringRef t_description = nullptr;
    if (ZVValueCopyDescription(p_value != nullptr ? p_value : kZVNull, t_description))
    {
        ZVValueRelease(r_description);
        r_description = t_description;
    }
}

// The report goes to standard output, one line per check, as a test runner reads it.
void ZVUnittestExecReport(bool p_passed, ZVStringRef p_description)
{
    // Counted before the text is converted, so a failed check still counts when its description
    // can't be printed.
    if (!p_passed)
        s_failures++;
    char *t_text = nullptr;
    if (!ZVStringConvertToUTF8String(p_description, t_text))
        return;
    printf("%s %s\n", p_passed ? "ok" : "not ok", t_text);
    // Output to a pipe is usually block buffered; flushing per line lets the reader see each
    // result even if the process dies later.
    fflush(stdout);
    ZVMemoryDeallocate(t_text);
}

uint32_t ZVUnittestCountFailures()
{
    return s_failures;
}

namespace
{

void WriteLine(const char *p_prefix, ZVStringRef p_text, const char *p_middle = "", ZVStringRef p_more = nullptr)
{
    char *t_text = nullptr;
    char *t_more = nullptr;
    // Both texts are converted before printing, so a failed conversion gives no line rather than
    // half of one.
    if (ZVStringConvertToUTF8String(p_text, t_text) &&
        (p_more == nullptr || ZVStringConvertToUTF8String(p_more, t_more)))
    {
        printf("%s%s%s%s\n", p_prefix, t_text, p_middle, t_more != nullptr ? t_more : "");
        fflush(stdout);
    }
    ZVMemoryDeallocate(t_text);
    ZVMemoryDeallocate(t_more);
}

} // namespace

void ZVUnittestExecSkip(ZVStringRef p_description, ZVStringRef p_reason)
{
    // Printed as a passing line, for example "ok name # SKIP reason", without touching the failure
    // count.
    WriteLine("ok ", p_description, " # SKIP ", p_reason);
}

void ZVUnittestExecDiagnostic(ZVStringRef p_message)
{
    WriteLine("# ", p_message);
}

void ZVUnittestExecPlan(uint32_t p_count)
{
    printf("1..%u\n", p_count);
    fflush(stdout);
}

// A named type is shared by name: unbinding it lets the next start bind the name afresh even while something
// still holds the name.
void ZVStandardReleaseNamedType(ZVTypeInfoRef &x_type)
{
    // Unbinding comes before the release, which may drop the last reference. Clearing the variable
    // afterwards lets a creator that tests for null make the type again.
    if (x_type != nullptr && ZVNamedTypeInfoIsBound(x_type))
        ZVNamedTypeInfoUnbind(x_type);
    ZVValueRelease(x_type);
    x_type = nullptr;
}
