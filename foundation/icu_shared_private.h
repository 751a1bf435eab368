// ICU's locale services (locale names, break iterators, title case, collators), taken from the system's
// shared ICU when first needed. Linked into the programs, they brought ICU's locale machinery with them:
// its tables of language, country and time-zone codes and the services' vtables, about 5,000 pointers the
// loader relocated at every start. They read their rules from ICU's shared data library in any case, which
// comes in one package with these, so a machine that has the data has them too; properties, case mapping,
// folding and normalisation stay in the program (they need no data).
#pragma once

#include <unicode/ubrk.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

struct ZVIcuLocaleFunctions
{
    decltype(&uloc_getName) get_name;
    decltype(&uloc_getLanguage) get_language;
    decltype(&uloc_getCountry) get_country;
    decltype(&uloc_getScript) get_script;
    decltype(&uloc_getDisplayName) get_display_name;
    decltype(&uloc_getLocaleForLCID) get_locale_for_lcid;
    decltype(&ubrk_open) break_open;
    decltype(&ubrk_close) break_close;
    decltype(&ubrk_setText) break_set_text;
    decltype(&ubrk_current) break_current;
    decltype(&ubrk_next) break_next;
    decltype(&ubrk_previous) break_previous;
    decltype(&ubrk_preceding) break_preceding;
    decltype(&ubrk_following) break_following;
    decltype(&ubrk_isBoundary) break_is_boundary;
    decltype(&u_strToTitle) to_title;
};

struct ZVIcuCollatorFunctions
{
    decltype(&ucol_open) open;
    decltype(&ucol_close) close;
    decltype(&ucol_setStrength) set_strength;
    decltype(&ucol_setAttribute) set_attribute;
    decltype(&ucol_strcoll) strcoll;
    decltype(&ucol_getSortKey) get_sort_key;
};

// The functions, opened once; null, with an error pending that names the library, when it cannot be
// opened or lacks one of them.
const ZVIcuLocaleFunctions *ZVIcuGetLocaleFunctions();
const ZVIcuCollatorFunctions *ZVIcuGetCollatorFunctions();
