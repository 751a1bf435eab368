// JavaScript environments run in a process of their own: host functions still run in this process, a
// script past the time limit is ended with the reason kept, and the environment's process holds none of
// this process's descriptors.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/script_environment.h"

namespace
{

// Holds the newest call alone: Record overwrites both fields whenever it runs. The test owns it
// and passes its address as the context of Define.
struct Calls
{
    pid_t process = 0;
    std::vector<std::string> arguments;
};

bool Record(void *p_context, const std::vector<std::string> &p_arguments, std::string &r_answer)
{
    Calls *t_calls = static_cast<Calls *>(p_context);
    t_calls->process = getpid();
    t_calls->arguments = p_arguments;
    // With no arguments the call is still recorded, but it gives no answer. The script then sees
    // undefined, which f turns into text with typeof host().
    if (p_arguments.empty())
        return false;
    r_answer = "host:" + p_arguments[0];
    return true;
}

std::unique_ptr<ZVScriptEnvironment> Create()
{
    std::unique_ptr<ZVScriptEnvironment> t_environment;
    const char *t_error = nullptr;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one. Each test therefore checks the pointer for null itself.
    EXPECT_TRUE(ZVScriptEnvironmentCreate("JavaScript", t_environment, t_error)) << (t_error ? t_error : "");
    return t_environment;
}

TEST(ScriptEnvironmentTest, ScriptsRunAndHostFunctionsAnswerFromThisProcess)
{
    std::unique_ptr<ZVScriptEnvironment> t_environment = Create();
    ASSERT_NE(t_environment, nullptr);
    Calls t_calls;
    ASSERT_TRUE(t_environment->Define("host", Record, &t_calls));
    std::string t_result;
    // The answer of Run is the value of the script's last expression, here 40 + 2 as the text
    // "42". The function stays defined for the calls that follow.
    ASSERT_TRUE(t_environment->Run("function f(a, b) { return host(a + b, 'x') + '|' + typeof host(); } 40 + 2",
                                   t_result));
    EXPECT_EQ(t_result, "42");
    ASSERT_TRUE(t_environment->Call("f", {"ab", "c"}, t_result));
    EXPECT_EQ(t_result, "host:abc|undefined");
    EXPECT_EQ(t_calls.process, getpid());
    // f calls host twice, first with "abc" and "x", then with nothing. The second call replaced
    // the recorded arguments, so the list is empty.
    EXPECT_TRUE(t_calls.arguments.empty());
    // No answer: a throw, an undefined value, a missing function; the environment goes on.
    EXPECT_FALSE(t_environment->Call("missing", {}, t_result));
    EXPECT_FALSE(t_environment->Run("throw 1", t_result));
    ASSERT_TRUE(t_environment->Run("function g() {}", t_result));
    EXPECT_FALSE(t_environment->Call("g", {}, t_result));
    EXPECT_TRUE(t_environment->Call("f", {"1", "2"}, t_result));
    // A script's own error is only a missing answer. The failure text stays empty as long as the
    // environment itself can go on.
    EXPECT_EQ(t_environment->GetFailure(), "");
}

TEST(ScriptEnvironmentTest, AnAnswerTooLargeToHandOverIsNoAnswerAndTheEnvironmentGoesOn)
{
    std::unique_ptr<ZVScriptEnvironment> t_environment = Create();
    ASSERT_NE(t_environment, nullptr);
    std::string t_result;
    ASSERT_TRUE(t_environment->Run("function big(n) { return 'x'.repeat(Number(n)); }", t_result));
    ASSERT_TRUE(t_environment->Call("big", {std::to_string(64 << 20)}, t_result));
    // The limit is inclusive: 64 << 20 is 67108864 one-byte characters, which still come over
    // whole, and one more is refused.
    EXPECT_EQ(t_result.size(), size_t(64 << 20));
    EXPECT_FALSE(t_environment->Call("big", {std::to_string((64 << 20) + 1)}, t_result));
    EXPECT_EQ(t_environment->GetFailure(), "");
    ASSERT_TRUE(t_environment->Call("big", {"3"}, t_result));
    EXPECT_EQ(t_result, "xxx");
}

TEST(ScriptEnvironmentTest, AScriptPastTheTimeLimitIsEndedAndTheEnvironmentAnswersNothingMore)
{
    // Each round needs a new environment, since an overrun ends it for good. The rounds cover the
    // limit in Run and in Call.
    for (bool t_in_call : {false, true})
    {
        std::unique_ptr<ZVScriptEnvironment> t_environment = Create();
        ASSERT_NE(t_environment, nullptr);
        t_environment->SetTimeLimit(0.3);
        std::string t_result;
        // ok is defined before the overrun, so its later refusal cannot come from a missing
        // function.
        ASSERT_TRUE(t_environment->Run("function spin() { for (;;) {} } function ok() { return 'ok'; }", t_result));
        auto t_start = std::chrono::steady_clock::now();
        EXPECT_FALSE(t_in_call ? t_environment->Call("spin", {}, t_result) : t_environment->Run("while (1) {}", t_result));
        double t_took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count();
        // The lower bound shows that the script was not ended early. The upper one is wide to
        // leave room for a slow machine.
        EXPECT_GE(t_took, 0.3);
        EXPECT_LT(t_took, 5.0);
        EXPECT_EQ(t_environment->GetFailure(), "the script ran past its time limit of 0.3 seconds");
        EXPECT_FALSE(t_environment->Call("ok", {}, t_result));
    }
}

TEST(ScriptEnvironmentTest, TimeInHostFunctionsDoesNotCountAgainstTheScript)
{
    std::unique_ptr<ZVScriptEnvironment> t_environment = Create();
    ASSERT_NE(t_environment, nullptr);
    t_environment->SetTimeLimit(0.3);
    auto t_slow = [](void *, const std::vector<std::string> &, std::string &r_answer) {
        usleep(150000);
        r_answer = "slept";
        return true;
    };
    ASSERT_TRUE(t_environment->Define("slow", t_slow, nullptr));
    std::string t_result;
    // Three sleeps of 150 ms make 450 ms, more than the limit of 300 ms, so this succeeds only if
    // time spent in the host function is left out.
    ASSERT_TRUE(t_environment->Run("slow(); slow(); slow()", t_result));
    EXPECT_EQ(t_result, "slept");
}

TEST(ScriptEnvironmentTest, TheEnvironmentsProcessKeepsNoDescriptorOfThisProcess)
{
    // A connection closed here must reach its peer although an environment started while it was open.
    int t_pair[2];
    // The pair must be open before the environment is created, or its process would have nothing
    // to inherit.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, t_pair), 0);
    std::unique_ptr<ZVScriptEnvironment> t_environment = Create();
    ASSERT_NE(t_environment, nullptr);
    std::string t_result;
    ASSERT_TRUE(t_environment->Run("1", t_result));
    close(t_pair[0]);
    char t_byte;
    // recv gives 0 only when no descriptor of the other end is left open in any process. A copy
    // held by the environment would give -1, and MSG_DONTWAIT makes that a failed check instead of
    // a wait.
    EXPECT_EQ(recv(t_pair[1], &t_byte, 1, MSG_DONTWAIT), 0);
    close(t_pair[1]);
}

} // namespace
