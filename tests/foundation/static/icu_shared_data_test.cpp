// The shipped programs open ICU's shared data library on ICU's first load of data, not at start: each kind of
// call that needs data must still find it when it is the first of the process. Each case runs in a child
// process of its own, so that its call is the first.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include "foundation/locale.h"
#include "foundation/memory.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"

namespace
{

#define QV_TEST_STRINGIFY_(x) #x
#define QV_TEST_STRINGIFY(x) QV_TEST_STRINGIFY_(x)

bool DataLibraryIsLoaded()
{
    void *t_handle = dlopen("libicudata.so." QV_TEST_STRINGIFY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_NOLOAD);
    if (t_handle == nullptr)
        return false;
    dlclose(t_handle);
    return true;
}

bool NormalisesLigatureByCompatibility()
{
    const unichar_t t_ligature[] = {0xFB01};
    unichar_t *t_chars;
    uint32_t t_length;
    if (!ZVUnicodeNormaliseNFKC(t_ligature, 1, t_chars, t_length))
        return false;
    bool t_right = t_length == 2 && t_chars[0] == 'f' && t_chars[1] == 'i';
    ZVMemoryDeallocate(t_chars);
    return t_right;
}

bool CollatesAccentedLetterBeforeNextLetter()
{
    // By code point U+00E4 follows "b"; by the collation data it sorts with "a".
    const unichar_t t_accented[] = {0x00E4}, t_b[] = {'b'};
    int32_t t_result = 0;
    return ZVUnicodeCollate(nullptr, 3, t_accented, 1, t_b, 1, t_result) && t_result == -1;
}

bool FindsWordBoundary()
{
    const unichar_t t_text[] = {'o', 'n', 'e', ' ', 't', 'w', 'o'};
    ZVBreakIteratorRef t_iterator;
    if (!ZVLocaleGetBreakIterator(kZVDefaultLocale, kZVBreakIteratorWord, t_iterator))
        return false;
    bool t_right = ZVBreakIteratorSetText(t_iterator, t_text, 7) && ZVBreakIteratorNext(t_iterator) == 3 &&
                   ZVBreakIteratorNext(t_iterator) == 4;
    ZVBreakIteratorDestroy(t_iterator);
    return t_right;
}

bool NamesCharacter()
{
    const unichar_t *t_name = ZVUnicodeGetStringProperty('A', kZVUnicodePropertyName);
    return t_name != nullptr && std::u16string(reinterpret_cast<const char16_t *>(t_name)) == u"LATIN CAPITAL LETTER A";
}

struct DataCase
{
    const char *name;
    bool (*call)();
};

const DataCase kDataCases[] = {
    {"compatibility normalisation", NormalisesLigatureByCompatibility},
    {"collation", CollatesAccentedLetterBeforeNextLetter},
    {"word breaks", FindsWordBoundary},
    {"character names", NamesCharacter},
};

// Exit codes of the child: 0 right, 1 the data was open before the call, 2 a wrong answer, 3 answered but the
// data never opened.
[[noreturn]] void RunFirstCall(const DataCase &p_case)
{
    if (DataLibraryIsLoaded())
        _exit(1);
    if (!p_case.call())
        _exit(2);
    _exit(DataLibraryIsLoaded() ? 0 : 3);
}

TEST(IcuSharedDataTest, EachKindOfDataCallOpensTheDataWhenItIsTheFirst)
{
#if !QV_TEST_STATIC_ICU
    GTEST_SKIP() << "ICU is linked as shared libraries, whose data the loader maps at start";
#endif
    // The foundation has started (the test main starts it) without opening the data.
    EXPECT_FALSE(DataLibraryIsLoaded());
    for (const DataCase &t_case : kDataCases)
    {
        SCOPED_TRACE(t_case.name);
        EXPECT_EXIT(RunFirstCall(t_case), ::testing::ExitedWithCode(0), "");
    }
}

bool SharedLibraryIsLoaded(const char *p_name)
{
    void *t_handle = dlopen(p_name, RTLD_NOW | RTLD_NOLOAD);
    if (t_handle == nullptr)
        return false;
    dlclose(t_handle);
    return true;
}

const char *const kSharedLocaleLibrary = "libicuuc.so." QV_TEST_STRINGIFY(U_ICU_VERSION_MAJOR_NUM);

// Exit codes of the child: 0 right, 1 the shared ICU was open at the start, 2 a plain locale's name or a case
// mapping opened it or answered wrongly, 3 a break iterator failed, 4 it answered without the shared ICU.
[[noreturn]] void UseLocaleServices()
{
    if (SharedLibraryIsLoaded(kSharedLocaleLibrary))
        _exit(1);
    {
        ZVLocaleRef t_turkish;
        if (!ZVLocaleCreateWithName("tr_TR", t_turkish))
            _exit(2);
        const unichar_t t_text[] = {'i'};
        unichar_t *t_upper;
        uint32_t t_length;
        bool t_right = ZVStringIsEqualToCString(ZVLocaleGetName(kZVDefaultLocale), "en_US", kZVStringOptionExact) &&
                       ZVStringIsEqualToCString(ZVLocaleGetCountry(t_turkish), "TR", kZVStringOptionExact) &&
                       ZVUnicodeUppercase(t_turkish, t_text, 1, t_upper, t_length) && t_length == 1 &&
                       t_upper[0] == 0x0130;
        if (t_right)
            ZVMemoryDeallocate(t_upper);
        ZVLocaleRelease(t_turkish);
        if (!t_right || SharedLibraryIsLoaded(kSharedLocaleLibrary))
            _exit(2);
    }
    if (!FindsWordBoundary())
        _exit(3);
    _exit(SharedLibraryIsLoaded(kSharedLocaleLibrary) ? 0 : 4);
}

TEST(IcuSharedDataTest, LocaleServicesOpenTheSharedICUOnlyWhenFirstUsed)
{
#if !QV_TEST_STATIC_ICU
    GTEST_SKIP() << "ICU is linked as shared libraries, which the loader maps at start";
#endif
    EXPECT_EXIT(UseLocaleServices(), ::testing::ExitedWithCode(0), "");
}

} // namespace
