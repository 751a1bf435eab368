/*
 * Checks the factories that turn numeric ids into script nodes: statements, functions and
 * operators. The tests ask for a node by id, look at what it reports about itself and delete it,
 * since the caller owns what a factory returns. Id 0 shows how the factories differ: commands and
 * operators still give a node for it, while functions give null.
 */
#include <gtest/gtest.h>

#include "engine/script/expression.h"
#include "engine/script/factories.h"
#include "engine/exec/functions/system_functions.h"
#include "engine/script/generic_node.h"
#include "engine/script/operator.h"
#include "engine/script/statement.h"

namespace
{

TEST(FactoriesTest, EveryCommandIdMakesAStatement)
{
    for (int t_id = -1; t_id <= 140; t_id++)
    {
        ZVStatement *t_statement = ZVNewStatement(int16_t(t_id));
        EXPECT_NE(t_statement, nullptr) << t_id;
        delete t_statement;
    }
}

TEST(FactoriesTest, SharedCommandClassesCarryTheirVariant)
{
    struct Case
    {
        int16_t id;
        uint32_t variant;
    };
    // union 1, intersect 3, difference 5, symmetric 6.
    const Case kCases[] = {{130, 1}, {57, 3}, {27, 5}, {119, 6}};
    for (const Case &t_case : kCases)
    {
        ZVStatement *t_statement = ZVNewStatement(t_case.id);
        // The cast is unchecked, so an id added to kCases must be one that the factory serves with
        // a ZVGenericStatement.
        auto *t_generic = static_cast<ZVGenericStatement *>(t_statement);
        EXPECT_EQ(t_generic->GetCommand(), t_case.id);
        EXPECT_EQ(t_generic->GetVariant(), t_case.variant) << t_case.id;
        delete t_statement;
    }
}

TEST(FactoriesTest, FunctionIdsWithoutAClassGiveNull)
{
    // 0 and 281 lie just outside the ids 1 to 280; the others are gaps within them.
    const uint32_t kNone[] = {0, 106, 182, 191, 222, 233, 257, 281};
    for (uint32_t t_id : kNone)
        EXPECT_EQ(ZVNewFunction(t_id), nullptr) << t_id;
    uint32_t t_made = 0;
    for (uint32_t t_id = 1; t_id <= kZVFunctionIdCount; t_id++)
    {
        ZVExpression *t_node = ZVNewFunction(t_id);
        t_made += t_node != nullptr;
        delete t_node;
    }
    // 280 ids less 106, 182, 191 (scriptlimits, in no function table), 257 and the twelve template words.
    EXPECT_EQ(t_made, 264u);
}

TEST(FactoriesTest, FoldersAndFilesShareAClassWithDifferentFlags)
{
    ZVExpression *t_folders = ZVNewFunction(54);
    ZVExpression *t_files = ZVNewFunction(70);
    EXPECT_FALSE(static_cast<ZVFuncFolders *>(t_folders)->IsFiles());
    EXPECT_TRUE(static_cast<ZVFuncFolders *>(t_files)->IsFiles());
    delete t_folders;
    delete t_files;
}

TEST(FactoriesTest, OperatorsGetTheirRanks)
{
    const uint32_t kRanks[kZVOperatorCount + 1] = {14, 1, 13, 13, 12, 13, 11, 11, 11, 11, 10, 10, 9, 9, 8,
                                                   8,  8, 8,  8,  7,  7,  7,  6,  5,  4,  3,  2,  11, 8, 8};
    for (uint32_t t_id = 0; t_id <= kZVOperatorCount + 1; t_id++)
    {
        ZVExpression *t_node = ZVNewOperator(t_id);
        ASSERT_NE(t_node, nullptr);
        // The last id tried is one past the end of kRanks, so its rank is given apart: 14, the
        // same as for id 0.
        EXPECT_EQ(t_node->GetRank(), t_id <= kZVOperatorCount ? kRanks[t_id] : 14u) << t_id;
        delete t_node;
    }
}

} // namespace
