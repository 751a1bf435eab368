// Proxy auto-configuration under secure mode: a PAC script still runs, but its host look-ups give no
// answer while scripts are kept off the network.
#include <gtest/gtest.h>

#include "engine/objects/engine_globals.h"
#include "tests/engine/commands/script_fixture.h"

namespace
{

TEST_F(ScriptTest, ProxyScriptsCannotResolveNamesWhenTheNetworkIsForbidden)
{
    const std::string t_call =
        "httpProxyForURL(\"http://a/\", \"a\", \"function __FindProxyForURL(u, h) { return 'PROXY ' + "
        "__dnsResolve('localhost'); }\")";
    uint32_t t_saved = g_engine.security;
    ASSERT_EQ(Run("put " + t_call + " into gR\n"), kZVExecStatusNormal);
    // Bit 2 forbids the network.
    g_engine.security = 2;
    ASSERT_EQ(Run("put " + t_call + " into gS\n"), kZVExecStatusNormal);
    g_engine.security = t_saved;
    ASSERT_EQ(Run("get httpProxyForURL(\"http://a/\", \"a\", empty)\n"), kZVExecStatusNormal);
    EXPECT_EQ(Global("gR"), "PROXY 127.0.0.1");
    EXPECT_EQ(Global("gS"), "PROXY undefined");
}

} // namespace
