// Lists and arrays changed through one module variable: the same contents whether the target is changed in
// place or copied, the target kept through a run of changes when only its variable holds it, and a long run of
// stores bounded by a processor limit a run that copies the whole array on every change cannot meet.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/array.h"
#include "foundation/number.h"
#include "foundation/proper_list.h"
#include "foundation/string.h"
#include "modules/standard/standard.h"
#include "tests/modules/module_test_support.h"

using qvtest::Integer;
using qvtest::ModuleTest;
using qvtest::String;
using qvtest::TakeError;

namespace
{

const char *const kChanges = "module test.changes\n"
                             "use com.quorvane.arithmetic\n"
                             "use com.quorvane.list\n"
                             "use com.quorvane.array\n"
                             "use com.quorvane.typeconvert\n"
                             "import handler IntegerPlusInteger from com.quorvane.arithmetic\n"
                             "import handler IntegerIsLessThanInteger from com.quorvane.arithmetic\n"
                             "import handler NumberFormattedAsString from com.quorvane.arithmetic\n"
                             "import handler PushSingleElementOnto from com.quorvane.list\n"
                             "import handler PopElement from com.quorvane.list\n"
                             "import handler NumberOfElementsIn from com.quorvane.list\n"
                             "import handler StoreElementOfCaseless from com.quorvane.array\n"
                             "import handler FetchElementOfCaseless from com.quorvane.array\n"
                             "import handler DeleteElementOfCaseless from com.quorvane.array\n"
                             "import handler IsAmongTheKeysOfCaseless from com.quorvane.array\n"
                             "import handler CombineListWithDelimiter from com.quorvane.typeconvert\n"
                             // n integers pushed onto a list: its length.
                             "public handler pushes(in n as Integer) returns any\n"
                             "  local i as Integer\n"
                             "  list items\n"
                             "  assign i, 0\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke PushSingleElementOnto, x, i, false, items\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  jump top\n"
                             "done:\n"
                             "  invoke NumberOfElementsIn, x, items, count\n"
                             "  return count\n"
                             "end handler\n"
                             // n keys stored into an array: the element of the last key.
                             "public handler stores(in n as Integer) returns any\n"
                             "  local i as Integer\n"
                             "  array table\n"
                             "  assign i, 0\n"
                             "top:\n"
                             "  invoke IntegerIsLessThanInteger, x, i, n, more\n"
                             "  jumpiffalse more, done\n"
                             "  invoke NumberFormattedAsString, x, i, key\n"
                             "  invoke StoreElementOfCaseless, x, i, key, table\n"
                             "  invoke IntegerPlusInteger, x, i, 1, i\n"
                             "  jump top\n"
                             "done:\n"
                             "  invoke FetchElementOfCaseless, x, key, table, last\n"
                             "  return last\n"
                             "end handler\n"
                             // A copy taken between pushes keeps the elements it had; so does the
                             // constant the list started from.
                             "public handler listCopyBetween() returns any\n"
                             "  list items, \"a\"\n"
                             "  invoke PushSingleElementOnto, x, \"b\", false, items\n"
                             "  assign copy, items\n"
                             "  invoke PushSingleElementOnto, x, \"c\", false, items\n"
                             "  invoke PopElement, x, true, items, first\n"
                             "  invoke PushSingleElementOnto, x, \"d\", true, copy\n"
                             "  invoke CombineListWithDelimiter, x, copy, \",\", left\n"
                             "  invoke CombineListWithDelimiter, x, items, \",\", right\n"
                             "  list both, left, right, first\n"
                             "  invoke CombineListWithDelimiter, x, both, \"|\", joined\n"
                             "  return joined\n"
                             "end handler\n"
                             "public handler arrayCopyBetween(in key as String, in ofCopy as CBool) returns any\n"
                             "  array table, \"a\", \"1\"\n"
                             "  invoke StoreElementOfCaseless, x, \"2\", \"b\", table\n"
                             "  assign copy, table\n"
                             "  invoke StoreElementOfCaseless, x, \"3\", \"c\", table\n"
                             "  invoke DeleteElementOfCaseless, x, \"a\", table\n"
                             "  invoke StoreElementOfCaseless, x, \"9\", \"b\", copy\n"
                             "  jumpiftrue ofCopy, inCopy\n"
                             "  invoke IsAmongTheKeysOfCaseless, x, key, false, table, among\n"
                             "  jumpiffalse among, absent\n"
                             "  invoke FetchElementOfCaseless, x, key, table, element\n"
                             "  return element\n"
                             "inCopy:\n"
                             "  invoke IsAmongTheKeysOfCaseless, x, key, false, copy, among\n"
                             "  jumpiffalse among, absent\n"
                             "  invoke FetchElementOfCaseless, x, key, copy, element\n"
                             "  return element\n"
                             "absent:\n"
                             "  return \"absent\"\n"
                             "end handler\n";

class CollectionChangeTest : public ModuleTest
{
  protected:
    // Runs the call in a child under a processor limit of 30 seconds; true when it gave the text expected.
    bool RunsWithinTheLimit(ZVScriptInstanceRef p_instance, const char *p_handler, int32_t p_count,
                            const std::string &p_expected)
    {
        pid_t t_child = fork();
        if (t_child < 0)
            return false;
        if (t_child == 0)
        {
            struct rlimit t_limit = {30, 30};
            setrlimit(RLIMIT_CPU, &t_limit);
            std::string t_result = Call(p_instance, p_handler, {Integer(p_count)});
            if (t_result != p_expected)
                fprintf(stderr, "%s gave %s\n", p_handler, t_result.c_str());
            _exit(t_result == p_expected ? 0 : 1);
        }
        int t_status = 0;
        if (waitpid(t_child, &t_status, 0) != t_child)
            return false;
        EXPECT_TRUE(WIFEXITED(t_status)) << p_handler << " ran past the processor limit (signal "
                                         << (WIFSIGNALED(t_status) ? WTERMSIG(t_status) : 0) << ")";
        return WIFEXITED(t_status) && WEXITSTATUS(t_status) == 0;
    }
};

TEST_F(CollectionChangeTest, ChangesGiveTheSameContentsWhereverTheTargetIsShared)
{
    ZVScriptInstanceRef t_instance = Load(kChanges);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    const struct
    {
        const char *handler;
        std::vector<ZVValueRef> arguments;
        const char *expected;
    } kCases[] = {
        {"pushes", {Integer(0)}, "0"},
        {"pushes", {Integer(3)}, "3"},
        {"stores", {Integer(3)}, "2"},
        {"listCopyBetween", {}, "d,a,b|b,c|a"},
        {"arrayCopyBetween", {String("a"), ZVValueRetain(kZVFalse)}, "absent"},
        {"arrayCopyBetween", {String("b"), ZVValueRetain(kZVFalse)}, "2"},
        {"arrayCopyBetween", {String("c"), ZVValueRetain(kZVFalse)}, "3"},
        {"arrayCopyBetween", {String("a"), ZVValueRetain(kZVTrue)}, "1"},
        {"arrayCopyBetween", {String("b"), ZVValueRetain(kZVTrue)}, "9"},
        {"arrayCopyBetween", {String("c"), ZVValueRetain(kZVTrue)}, "absent"},
    };
    // Twice: the second run starts from the handlers' constants as the first did.
    for (int t_pass = 0; t_pass < 2; t_pass++)
        for (const auto &t_case : kCases)
        {
            std::vector<ZVValueRef> t_arguments;
            for (ZVValueRef t_argument : t_case.arguments)
                t_arguments.push_back(ZVValueRetain(t_argument));
            EXPECT_EQ(Call(t_instance, t_case.handler, t_arguments), t_case.expected) << t_case.handler;
        }
    for (const auto &t_case : kCases)
        for (ZVValueRef t_argument : t_case.arguments)
            ZVValueRelease(t_argument);
}

// A list or array that only its variable holds is changed where it is: every push or store of a run keeps
// the one value (a copy on every change would make a new one each time, and a run quadratic in its length).
TEST_F(CollectionChangeTest, AUniquelyHeldTargetIsChangedWhereItIs)
{
    ZVProperListRef t_list = nullptr;
    ASSERT_TRUE(ZVProperListCreate(nullptr, 0, t_list));
    ZVProperListRef t_first = nullptr;
    ZVArrayRef t_array = nullptr;
    ASSERT_TRUE(ZVArrayCreateMutable(t_array));
    ZVArrayRef t_first_array = nullptr;
    ZVValueRef t_one = Integer(1);
    uint32_t t_list_copies = 0, t_array_copies = 0;
    for (int i = 0; i < 1000; i++)
    {
        ZVProperListRef t_before = t_list;
        ZVListExecPushSingleElementOnto(t_one, false, t_list);
        ASSERT_FALSE(ZVErrorIsPending()) << TakeError();
        // The first push copies the immutable empty list once.
        if (i == 0)
            t_first = t_list;
        else if (t_list != t_before)
            t_list_copies++;
        ZVArrayRef t_array_before = t_array;
        ZVStringRef t_key = static_cast<ZVStringRef>(String(std::to_string(i).c_str()));
        ZVArrayStoreElementOfCaseless(t_one, t_key, t_array);
        ZVValueRelease(t_key);
        ASSERT_FALSE(ZVErrorIsPending()) << TakeError();
        if (i == 0)
            t_first_array = t_array;
        else if (t_array != t_array_before)
            t_array_copies++;
    }
    EXPECT_EQ(t_list_copies, 0u);
    EXPECT_EQ(t_array_copies, 0u);
    EXPECT_EQ(t_list, t_first);
    EXPECT_EQ(t_array, t_first_array);
    EXPECT_EQ(ZVProperListGetLength(t_list), 1000u);
    EXPECT_EQ(ZVArrayGetCount(t_array), 1000u);
    // Held twice, the target is copied and the other holder keeps what it had.
    ZVProperListRef t_other = static_cast<ZVProperListRef>(ZVValueRetain(t_list));
    ZVListExecPushSingleElementOnto(t_one, false, t_list);
    EXPECT_NE(t_list, t_other);
    EXPECT_EQ(ZVProperListGetLength(t_other), 1000u);
    EXPECT_EQ(ZVProperListGetLength(t_list), 1001u);
    ZVValueRelease(t_other);
    ZVValueRelease(t_one);
    ZVValueRelease(t_list);
    ZVValueRelease(t_array);
}

// 200,000 stores into an array variable through the interpreter, which hands the array over: made in place a
// moment's work, a copy of the whole array on every store 20 billion entries, past any processor limit of
// this size.
TEST_F(CollectionChangeTest, ARunOfStoresIsLinearInTheArrayItBuilds)
{
    ZVScriptInstanceRef t_instance = Load(kChanges);
    ASSERT_NE(t_instance, nullptr) << TakeError();
    EXPECT_TRUE(RunsWithinTheLimit(t_instance, "stores", 200000, "199999"));
}

} // namespace
