// The command table: the messaging, container and engine commands have nodes of their own.
#include <gtest/gtest.h>

#include "engine/script/factories.h"
#include "engine/script/generic_node.h"
#include "engine/script/statement.h"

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
