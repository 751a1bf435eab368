/*
 * Opens the system's shared ICU libraries when a caller first asks and fills a table of function
 * pointers from each. Each getter keeps its own static table and flag, so its loader runs once in
 * the process and the outcome, good or bad, stands until exit. A caller must test the returned
 * pointer for null before calling through it.
 */
#include "foundation/icu_shared_private.h"

#include "foundation/error.h"
#include "foundation/icu_shared.h"
#include "foundation/string.h"

namespace
{

// Each library stays open for the rest of the run.
bool LoadLocaleFunctions(ZVIcuLocaleFunctions &r_functions)
{
    // RTLD_NOW makes a library with unresolved functions fail here, not at a later call into it.
    // RTLD_LOCAL keeps its names out of the global lookup, so they are reached through the
    // pointers loaded below.
    void *t_library = dlopen(ZV_ICU_SHARED_LIBRARY("icuuc"), RTLD_NOW | RTLD_LOCAL);
    // The chain stops at the first function that is missing and leaves the later slots null. The
    // getter then withholds the whole table, so no caller sees a partly filled one.
    return t_library != nullptr && ZV_ICU_SHARED_LOAD(t_library, r_functions.get_name, uloc_getName) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_language, uloc_getLanguage) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_country, uloc_getCountry) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_script, uloc_getScript) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_display_name, uloc_getDisplayName) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_locale_for_lcid, uloc_getLocaleForLCID) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_open, ubrk_open) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_close, ubrk_close) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_set_text, ubrk_setText) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_current, ubrk_current) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_next, ubrk_next) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_previous, ubrk_previous) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_preceding, ubrk_preceding) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_following, ubrk_following) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.break_is_boundary, ubrk_isBoundary) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.to_title, u_strToTitle);
}

bool LoadCollatorFunctions(ZVIcuCollatorFunctions &r_functions)
{
    // The collators have a library and a table of their own: a failure here leaves the locale
    // functions usable, and the other way round.
    void *t_library = dlopen(ZV_ICU_SHARED_LIBRARY("icui18n"), RTLD_NOW | RTLD_LOCAL);
    return t_library != nullptr && ZV_ICU_SHARED_LOAD(t_library, r_functions.open, ucol_open) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.close, ucol_close) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.set_strength, ucol_setStrength) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.set_attribute, ucol_setAttribute) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.strcoll, ucol_strcoll) &&
           ZV_ICU_SHARED_LOAD(t_library, r_functions.get_sort_key, ucol_getSortKey);
}

} // namespace

const ZVIcuLocaleFunctions *ZVIcuGetLocaleFunctions()
{
    // Once, and safely against a first use on two threads at a time.
    static ZVIcuLocaleFunctions s_functions;
    static const bool s_loaded = LoadLocaleFunctions(s_functions);
    // Raised outside the initialiser, so every call after a failed load leaves an error pending,
    // not just the first. The load itself is not tried again.
    if (!s_loaded)
        ZVErrorThrowGeneric(ZVSTR("ICU's locale services (" ZV_ICU_SHARED_LIBRARY("icuuc") ") could not be opened"));
    return s_loaded ? &s_functions : nullptr;
}

const ZVIcuCollatorFunctions *ZVIcuGetCollatorFunctions()
{
    static ZVIcuCollatorFunctions s_functions;
    static const bool s_loaded = LoadCollatorFunctions(s_functions);
    if (!s_loaded)
        ZVErrorThrowGeneric(ZVSTR("ICU's collators (" ZV_ICU_SHARED_LIBRARY("icui18n") ") could not be opened"));
    return s_loaded ? &s_functions : nullptr;
}
