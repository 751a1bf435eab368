// The command table: the messaging, container and engine commands have nodes of their own.
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "engine/commands/statement_factory.h"
#include "engine/script/factories.h"
#include "engine/script/generic_node.h"
#include "engine/script/statement.h"
#include "engine/script/token_ids.h"

namespace
{

TEST(StatementFactoryTest, NoMessagingContainerOrEngineCommandParsesGenerically)
{
    // assert, breakpoint, call, cancel, convert, debugdo, delete, dispatch, do, filter, include, insert,
    // _internal, library, log, quit, remove, replace, require, send, sort, start, stop, wait.
    const int16_t kCommands[] = {5,  8,  9,  10, 18, 23, 26, 29,  31,  41,  54,  55,
                                 56, 60, 64, 86, 92, 95, 98, 110, 114, 116, 117, 135};
    for (int16_t t_command : kCommands)
    {
        ZVStatement *t_statement = ZVNewStatement(t_command);
        ASSERT_NE(t_statement, nullptr);
        EXPECT_EQ(dynamic_cast<ZVGenericStatement *>(t_statement), nullptr) << "command " << t_command;
        delete t_statement;
    }
}

} // namespace

namespace
{

// Every command id of the table has a node of its own: one that falls back to the generic node fails here.
TEST(StatementFactoryTest, EveryCommandIdHasItsOwnNode)
{
    std::set<int16_t> t_generic;
    for (int16_t t_command = 1; t_command <= int16_t(kZVCommandIdCount); t_command++)
    {
        // Three ids of the table have no keyword.
        if (t_command == 91 || t_command == 103 || t_command == 123)
            continue;
        ZVStatement *t_statement = ZVStatementFactoryCreate(t_command);
        ASSERT_NE(t_statement, nullptr) << "command " << t_command;
        // The set operations build on the generic class; only the generic node itself counts.
        if (typeid(*t_statement) == typeid(ZVGenericStatement))
            t_generic.insert(t_command);
        delete t_statement;
    }
    EXPECT_EQ(t_generic, std::set<int16_t>{});
}

} // namespace
