// The keyword tables: order, case, sizes and the meaning of their rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/chunk_type.h"
#include "engine/script/token.h"
#include "engine/script/token_ids.h"

namespace
{

// Folds a to z by hand and leaves other bytes alone, whatever the locale. That matters because the
// factors table has keywords such as "\xad", which must come back as the same byte for the lookup
// in capitals to find their row. "abbr" becomes "ABBR", while "<>" comes back unchanged.
std::string Upper(const char *p_text)
{
    std::string t_upper(p_text);
    for (char &t_char : t_upper)
        if (t_char >= 'a' && t_char <= 'z')
            t_char = char(t_char - 'a' + 'A');
    return t_upper;
}

// Counts rows, not distinct ids, so synonyms add up: "average" and "mean" have the same id and
// still count as two functions. p_table indexes both arrays without a check here and must be below
// kZVTokenTableCount.
uint32_t CountClass(uint32_t p_table, ZVTokenClass p_class)
{
    uint32_t t_count = 0;
    for (uint32_t i = 0; i < kZVTokenTableSizes[p_table]; i++)
        if (kZVTokenTables[p_table][i].token_class == p_class)
            t_count++;
    return t_count;
}

// Walks the rows of a table in storage order and compares neighbours, which is enough to prove the
// order of the whole table. strcmp compares bytes as unsigned, so keywords such as "\xad" belong
// after the ASCII ones, the same order that ZVTokenCompareKeyword is held to in the last test.
TEST(TokenTablesTest, EveryTableIsSortedLowerCaseAndHasItsRowCount)
{
    // Indexed by table number, so the sizes must stand in the order of the table ids. Adding or
    // removing a row means changing its number here too. If a table is added at the end without a
    // size, the missing entry is filled with 0 and the comparison below fails as soon as that
    // table has a row.
    static const uint16_t s_sizes[kZVTokenTableCount] = {6,  7,  26, 148, 14, 13, 7,  30, 1234, 7,  6,  9,
                                                          13, 2,  11, 6,   11, 2,  13, 15, 7,    8,  15, 22,
                                                          15, 2,  10, 50,  5,  32, 48, 14, 45,   9};
    for (uint32_t t_table = 0; t_table < kZVTokenTableCount; t_table++)
    {
        // The loop body is the same for all tables, so without the trace a failure would not say
        // which table it came from.
        SCOPED_TRACE("table " + std::to_string(t_table));
        // A wrong size ends the test here, before the rows are read; the tables after it are then
        // not looked at in that run.
        ASSERT_EQ(kZVTokenTableSizes[t_table], s_sizes[t_table]);
        const ZVTokenEntry *t_rows = kZVTokenTables[t_table];
        for (uint32_t i = 0; i < kZVTokenTableSizes[t_table]; i++)
        {
            const char *t_keyword = t_rows[i].keyword;
            // An empty keyword would sort first and pass the order check, so it is ruled out on
            // its own. A lookup with length 0 is expected to find nothing.
            ASSERT_NE(t_keyword[0], 0);
            // The lookup buffer holds tokens of up to 63 characters.
            ASSERT_LT(strlen(t_keyword), 64u) << t_keyword;
            // Rejects just A to Z. Bytes above 127 pass whether char is signed or not, since they
            // fall outside the range either way.
            for (const char *t_char = t_keyword; *t_char != 0; t_char++)
                EXPECT_FALSE(*t_char >= 'A' && *t_char <= 'Z') << t_keyword;
            // The first row has no row before it. The comparison is strict, so a keyword entered
            // twice in one table fails as well as one out of place. Where one keyword begins
            // another, the shorter comes first: "on" before "onto".
            if (i > 0)
            {
                EXPECT_LT(strcmp(t_rows[i - 1].keyword, t_keyword), 0)
                    << t_rows[i - 1].keyword << " before " << t_keyword;
            }
        }
    }
}

// Catches a row whose class was changed while the size of its table stayed the same. The 141
// commands leave seven of that table's 148 rows: end, then, else, case, catch, default and
// finally, which have classes of their own. The seven counts for the factors table add up to 1222
// of its 1234 rows; the other twelve have classes not counted here, among them the sign, the
// parentheses, "the", "in" and "from".
TEST(TokenTablesTest, RowsOfEachClassAreAllThere)
{
    EXPECT_EQ(CountClass(kZVTokenTableCommands, kZVTokenClassCommand), 141u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassFunction), 322u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassProperty), 745u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassChunk), 73u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassPluralChunk), 43u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassBinaryOperator), 26u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassUnaryOperator), 4u);
    EXPECT_EQ(CountClass(kZVTokenTableFactors, kZVTokenClassPreposition), 9u);
}

// Expects the address of the very row, not just one with equal contents, so a lookup that lands on
// a neighbour or a synonym fails. This works because the order test allows no keyword twice in a
// table. For keywords without letters, such as "<>", both lookups pass the same text.
TEST(TokenTablesTest, EveryKeywordIsFoundInAnyCase)
{
    for (uint32_t t_table = 0; t_table < kZVTokenTableCount; t_table++)
        for (uint32_t i = 0; i < kZVTokenTableSizes[t_table]; i++)
        {
            const ZVTokenEntry &t_row = kZVTokenTables[t_table][i];
            std::string t_upper = Upper(t_row.keyword);
            EXPECT_EQ(ZVTokenTableFind(t_table, t_row.keyword, uint32_t(strlen(t_row.keyword))), &t_row);
            EXPECT_EQ(ZVTokenTableFind(t_table, t_upper.c_str(), uint32_t(t_upper.size())), &t_row)
                << t_upper;
        }
}

// A lookup that stops comparing at the end of the shorter text would wrongly accept these. "too"
// is "tool" without its last letter, and "_" is just the start of "_internal". The comparison has
// to take the length of both the token and the keyword into account.
TEST(TokenTablesTest, PrefixesAndExtensionsOfKeywordsAreNotKeywords)
{
    struct Case
    {
        uint32_t table;
        const char *token;
    };
    static const Case s_cases[] = {
        {kZVTokenTableCommands, "answe"},   {kZVTokenTableCommands, "answers"}, {kZVTokenTableCommands, "a"},
        {kZVTokenTableFactors, "<=>"},      {kZVTokenTableFactors, "=<"},       {kZVTokenTableFactors, "absx"},
        {kZVTokenTableUnits, "int16"},      {kZVTokenTableTools, "too"},        {kZVTokenTableCommands, "_"},
        {kZVTokenTableCommands, "zzzzzzz"},
    };
    for (const Case &t_case : s_cases)
        EXPECT_EQ(ZVTokenTableFind(t_case.table, t_case.token, uint32_t(strlen(t_case.token))), nullptr)
            << t_case.token;
    // The pointer leads to a real keyword, but the length says the token is empty, and the length
    // decides. A token need not end with a zero byte, so the lookup must not go by the text behind
    // it.
    EXPECT_EQ(ZVTokenTableFind(kZVTokenTableCommands, "put", 0), nullptr);
    // kZVTokenTableCount is the first number past the last table. The lookup must answer null for
    // it instead of indexing the table array, even though "put" is a keyword elsewhere.
    EXPECT_EQ(ZVTokenTableFind(kZVTokenTableCount, "put", 3), nullptr);
}

// An id means something only together with its table and class: 129 is "dehilite" as a command and
// "millisecs" as a function. The same word can also differ between tables: "url" is a chunk among
// the factors but has no class and id 4 among the create targets.
TEST(TokenTablesTest, KeywordsGiveTheirClassAndId)
{
    struct Case
    {
        uint32_t table;
        const char *keyword;
        ZVTokenClass token_class;
        // Holds constants of several kinds (commands, functions, chunk types, operators,
        // prepositions) as one plain number, so two equal values here need not be related.
        uint32_t id;
    };
    // Synonyms stand side by side to pin that they share an id, as "release" and "stop" do with
    // 117. Neither id 0 nor kZVTokenClassNone means that a word is missing: "best" is a found row
    // with both. Ids written as numbers pin the value itself, so renumbering them breaks this
    // list.
    static const Case s_cases[] = {
        // Commands and block keywords.
        {kZVTokenTableCommands, "_internal", kZVTokenClassCommand, kZVCommandIdInternal},
        {kZVTokenTableCommands, "put", kZVTokenClassCommand, kZVCommandIdPut},
        {kZVTokenTableCommands, "delete", kZVTokenClassCommand, kZVCommandIdClear},
        {kZVTokenTableCommands, "clear", kZVTokenClassCommand, 26},
        {kZVTokenTableCommands, "new", kZVTokenClassCommand, kZVCommandIdCreate},
        {kZVTokenTableCommands, "release", kZVTokenClassCommand, 117},
        {kZVTokenTableCommands, "stop", kZVTokenClassCommand, 117},
        {kZVTokenTableCommands, "dehilite", kZVTokenClassCommand, 129},
        {kZVTokenTableCommands, "unhilite", kZVTokenClassCommand, 129},
        {kZVTokenTableCommands, "setprop", kZVTokenClassCommand, kZVCommandIdHandlerKeyword},
        {kZVTokenTableCommands, "write", kZVTokenClassCommand, 136},
        {kZVTokenTableCommands, "end", kZVTokenClassEnd, 0},
        {kZVTokenTableCommands, "then", kZVTokenClassThen, 0},
        {kZVTokenTableCommands, "else", kZVTokenClassElse, 0},
        {kZVTokenTableCommands, "case", kZVTokenClassCase, 0},
        {kZVTokenTableCommands, "catch", kZVTokenClassCatch, 0},
        {kZVTokenTableCommands, "default", kZVTokenClassDefault, 0},
        {kZVTokenTableCommands, "finally", kZVTokenClassFinally, 0},
        // Functions, with synonyms.
        {kZVTokenTableFactors, "avg", kZVTokenClassFunction, kZVFunctionIdArithmeticmean},
        {kZVTokenTableFactors, "average", kZVTokenClassFunction, 6},
        {kZVTokenTableFactors, "arithmeticmean", kZVTokenClassFunction, 6},
        {kZVTokenTableFactors, "mean", kZVTokenClassFunction, 6},
        {kZVTokenTableFactors, "eventoptionkey", kZVTokenClassFunction, 279},
        {kZVTokenTableFactors, "zvencrypt", kZVTokenClassFunction, 62},
        {kZVTokenTableFactors, "millisecs", kZVTokenClassFunction, 129},
        // Properties; the one printed in mixed case is stored in lower case.
        {kZVTokenTableFactors, "abbr", kZVTokenClassProperty, 2},
        {kZVTokenTableFactors, "cursormovement", kZVTokenClassProperty, 644},
        {kZVTokenTableFactors, "zoombox", kZVTokenClassProperty, 323},
        {kZVTokenTableFactors, "numberformat", kZVTokenClassProperty, 17},
        // Chunk and object nouns, with synonyms.
        {kZVTokenTableFactors, "card", kZVTokenClassChunk, kZVChunkTypeCard},
        {kZVTokenTableFactors, "cd", kZVTokenClassChunk, kZVChunkTypeCard},
        {kZVTokenTableFactors, "fld", kZVTokenClassChunk, kZVChunkTypeField},
        {kZVTokenTableFactors, "field", kZVTokenClassChunk, kZVChunkTypeField},
        {kZVTokenTableFactors, "grc", kZVTokenClassChunk, kZVChunkTypeGraphic},
        {kZVTokenTableFactors, "graphic", kZVTokenClassChunk, kZVChunkTypeGraphic},
        {kZVTokenTableFactors, "btn", kZVTokenClassChunk, kZVChunkTypeButton},
        {kZVTokenTableFactors, "button", kZVTokenClassChunk, kZVChunkTypeButton},
        {kZVTokenTableFactors, "bg", kZVTokenClassChunk, kZVChunkTypeBackground},
        {kZVTokenTableFactors, "bkgnd", kZVTokenClassChunk, kZVChunkTypeBackground},
        {kZVTokenTableFactors, "background", kZVTokenClassChunk, kZVChunkTypeBackground},
        {kZVTokenTableFactors, "url", kZVTokenClassChunk, kZVChunkTypeUrl},
        {kZVTokenTableFactors, "word", kZVTokenClassChunk, 65},
        {kZVTokenTableFactors, "marked", kZVTokenClassPluralChunk, kZVChunkTypeMarkedCard},
        {kZVTokenTableFactors, "layers", kZVTokenClassPluralChunk, kZVChunkTypeControl},
        // Operators, "the", prepositions.
        {kZVTokenTableFactors, "<>", kZVTokenClassBinaryOperator, kZVOperatorIdNotEqual},
        {kZVTokenTableFactors, "\xad", kZVTokenClassBinaryOperator, kZVOperatorIdNotEqual},
        {kZVTokenTableFactors, "\xb2", kZVTokenClassBinaryOperator, kZVOperatorIdLessThanEqual},
        {kZVTokenTableFactors, "\xb3", kZVTokenClassBinaryOperator, kZVOperatorIdGreaterThanEqual},
        {kZVTokenTableFactors, "&&", kZVTokenClassBinaryOperator, kZVOperatorIdConcatSpace},
        {kZVTokenTableFactors, "wrap", kZVTokenClassBinaryOperator, kZVOperatorIdWrap},
        {kZVTokenTableFactors, "no", kZVTokenClassUnaryOperator, kZVOperatorIdNot},
        {kZVTokenTableFactors, "there", kZVTokenClassUnaryOperator, kZVOperatorIdThere},
        {kZVTokenTableFactors, "-", kZVTokenClassSign, kZVOperatorIdMinus},
        {kZVTokenTableFactors, "(", kZVTokenClassLeftParen, kZVOperatorIdGrouping},
        {kZVTokenTableFactors, ")", kZVTokenClassRightParen, 0},
        {kZVTokenTableFactors, "the", kZVTokenClassThe, 0},
        {kZVTokenTableFactors, "onto", kZVTokenClassPreposition, kZVPrepositionInto},
        {kZVTokenTableFactors, "newest", kZVTokenClassPreposition, kZVPrepositionNewest},
        {kZVTokenTableFactors, "on", kZVTokenClassOf, kZVPrepositionOn},
        {kZVTokenTableFactors, "in", kZVTokenClassIn, kZVPrepositionIn},
        {kZVTokenTableFactors, "rel", kZVTokenClassTo, kZVPrepositionRelative},
        {kZVTokenTableFactors, "from", kZVTokenClassFrom, kZVPrepositionFrom},
        // Small tables.
        {kZVTokenTableAcceptOptions, "datagrams", kZVTokenClassNone, 3},
        {kZVTokenTableDialogKinds, "hint", kZVTokenClassNone, 22},
        {kZVTokenTableConvertFormats, "english", kZVTokenClassChunk, 1000},
        {kZVTokenTableConvertFormats, "system", kZVTokenClassChunk, 2000},
        {kZVTokenTableExitTargets, "zoravelt", kZVTokenClassNone, 1},
        {kZVTokenTableExportFormats, "bmp", kZVTokenClassNone, 27},
        {kZVTokenTableFindForms, "words", kZVTokenClassChunk, 3},
        {kZVTokenTableGoDestinations, "recent", kZVTokenClassChunk, 9},
        {kZVTokenTableHandlerKeywords, "private", kZVTokenClassHandler, 7},
        {kZVTokenTableHandlerKeywords, "after", kZVTokenClassHandler, 6},
        {kZVTokenTableHandlerKeywords, "global", kZVTokenClassDeclaration, kZVCommandIdGlobal},
        {kZVTokenTableHandlerKeywords, "local", kZVTokenClassDeclaration, kZVCommandIdLocal},
        {kZVTokenTableHandlerKeywords, "var", kZVTokenClassDeclaration, kZVCommandIdLocal},
        {kZVTokenTableHandlerKeywords, "variable", kZVTokenClassDeclaration, kZVCommandIdLocal},
        {kZVTokenTableHandlerKeywords, "constant", kZVTokenClassDeclaration, kZVCommandIdConstant},
        {kZVTokenTableFrontBack, "front", kZVTokenClassNone, 1},
        {kZVTokenTableLockTargets, "clipboard", kZVTokenClassNone, 10},
        {kZVTokenTableMarkForms, "where", kZVTokenClassNone, 5},
        {kZVTokenTableOpenModes, "binary", kZVTokenClassNone, 7},
        {kZVTokenTableWaitOptions, "waiting", kZVTokenClassNone, 2},
        {kZVTokenTableOpenTargets, "stdout", kZVTokenClassNone, 10},
        {kZVTokenTablePlayOptions, "videoclip", kZVTokenClassNone, 12},
        {kZVTokenTableRecordOptions, "best", kZVTokenClassNone, 0},
        {kZVTokenTableRepeatForms, "times", kZVTokenClassNone, 8},
        {kZVTokenTableResetTargets, "templatevideoclip", kZVTokenClassNone, 15},
        {kZVTokenTableShowTargets, "window", kZVTokenClassNone, 14},
        {kZVTokenTableSortOptions, "descending", kZVTokenClassNone, 13},
        {kZVTokenTableSecureSocketOptions, "verification", kZVTokenClassNone, 2},
        {kZVTokenTableStartTargets, "using", kZVTokenClassNone, 8},
        {kZVTokenTableGeneralOptions, "without", kZVTokenClassPreposition, kZVPrepositionWithout},
        {kZVTokenTableGeneralOptions, "callback", kZVTokenClassChunk, 0},
        {kZVTokenTableGeneralOptions, "value", kZVTokenClassNone, 45},
        {kZVTokenTableCreateTargets, "url", kZVTokenClassNone, 4},
        {kZVTokenTableTools, "tool", kZVTokenClassEnd, 0},
        {kZVTokenTableTools, "can", kZVTokenClassTool, 0},
        {kZVTokenTableTools, "text", kZVTokenClassTool, 26},
        {kZVTokenTableUnits, "uint8s", kZVTokenClassNone, 21},
        {kZVTokenTableTypeNames, "rectangle", kZVTokenClassNone, 8},
        {kZVTokenTableVisualEffects, "zoom", kZVTokenClassVisualEffect, 28},
        {kZVTokenTableServerPutOptions, "httponly", kZVTokenClassServerOption, 6},
        {kZVTokenTableServerPutOptions, "markup", kZVTokenClassPreposition, kZVPrepositionMarkup},
    };
    for (const Case &t_case : s_cases)
    {
        const ZVTokenEntry *t_row = ZVTokenTableFind(t_case.table, t_case.keyword, uint32_t(strlen(t_case.keyword)));
        // Absence is told by the null pointer alone. The check is fatal because the next lines
        // read through t_row.
        ASSERT_NE(t_row, nullptr) << t_case.keyword;
        EXPECT_EQ(t_row->token_class, t_case.token_class) << t_case.keyword;
        EXPECT_EQ(t_row->id, t_case.id) << t_case.keyword;
    }
}

// The sign says where the token stands relative to the keyword, and it has to agree with the
// strcmp order the tables are stored in. For "pu" against "put" two bytes match, then the token
// ends, so the result is negative; "puts" runs past the end of "put" and gives a positive one.
TEST(TokenTablesTest, KeywordComparisonIsCaselessForAsciiLettersOnly)
{
    EXPECT_EQ(ZVTokenCompareKeyword("PuT", 3, "put"), 0);
    EXPECT_LT(ZVTokenCompareKeyword("pu", 2, "put"), 0);  // a shorter token sorts first
    EXPECT_GT(ZVTokenCompareKeyword("puts", 4, "put"), 0); // a keyword that ends first sorts first
    // Shows that letters are folded to lower case, not upper: "_" is 0x5F, which lies below "a"
    // (0x61) but above "A" (0x41). Folding the other way would turn this result round and disagree
    // with the stored order.
    EXPECT_LT(ZVTokenCompareKeyword("_", 1, "a"), 0);
    // Native letters above 127 keep their case: 0xC9 is not 0xE9.
    EXPECT_NE(ZVTokenCompareKeyword("\xc9", 1, "\xe9"), 0);
    // Bytes compare unsigned: 0xAD sorts after every ASCII keyword.
    EXPECT_GT(ZVTokenCompareKeyword("\xad", 1, "zoom"), 0);
}

} // namespace
