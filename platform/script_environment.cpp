/*
 * Runs JavaScript for the engine in a forked child process, one for each environment, with Duktape
 * loaded at run time. The engine's side turns defining, running and calling into a request over a
 * socket pair and then reads messages until the answer comes; in between, the child may ask it to
 * run host functions. The child answers one request at a time on a single heap, so globals set by
 * one script are there for the next request. The library table is filled before the fork and
 * inherited by the child. A missed deadline or a broken channel kills the process, and later
 * requests then fail at once.
 */
#include "platform/script_environment.h"

#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <duktape.h>

#include <new>

namespace
{

// The Duktape functions used here, reached by pointer so that the program starts without the
// library. The convenience macros of duktape.h would name the functions directly, so code here
// calls the raw forms through this table. A new entry needs a matching line in Load.
struct Duktape
{
    duk_context *(*create_heap)(duk_alloc_function, duk_realloc_function, duk_free_function, void *,
                                duk_fatal_function);
    void (*destroy_heap)(duk_context *);
    duk_int_t (*eval_raw)(duk_context *, const char *, duk_size_t, duk_uint_t);
    duk_idx_t (*push_c_function)(duk_context *, duk_c_function, duk_idx_t);
    void (*set_magic)(duk_context *, duk_idx_t, duk_int_t);
    duk_int_t (*get_current_magic)(duk_context *);
    void (*get_memory_functions)(duk_context *, duk_memory_functions *);
    duk_bool_t (*put_global_string)(duk_context *, const char *);
    duk_bool_t (*get_global_string)(duk_context *, const char *);
    duk_bool_t (*is_function)(duk_context *, duk_idx_t);
    duk_idx_t (*get_top)(duk_context *);
    duk_int_t (*get_type)(duk_context *, duk_idx_t);
    const char *(*safe_to_lstring)(duk_context *, duk_idx_t, duk_size_t *);
    const char *(*push_lstring)(duk_context *, const char *, duk_size_t);
    duk_int_t (*pcall)(duk_context *, duk_idx_t);
    void (*pop)(duk_context *);
};

// Nothing checks the type: the symbol is cast to whatever the field declares, so the field's
// signature has to agree with the function named by the string.
template <typename Function> bool Bind(void *p_handle, const char *p_name, Function &r_function)
{
    r_function = reinterpret_cast<Function>(dlsym(p_handle, p_name));
    return r_function != nullptr;
}

// RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a script. The chain
// stops at the first name not found and leaves the table partly filled; Library then answers null,
// so such a table is never used.
bool Load(Duktape &r_library)
{
    // Stays loaded for the rest of the run.
    void *t_handle = dlopen("libduktape.so.207", RTLD_NOW | RTLD_LOCAL);
    if (t_handle == nullptr)
        t_handle = dlopen("libduktape.so", RTLD_NOW | RTLD_LOCAL);
    if (t_handle == nullptr)
        return false;
    return Bind(t_handle, "duk_create_heap", r_library.create_heap) &&
           Bind(t_handle, "duk_destroy_heap", r_library.destroy_heap) &&
           Bind(t_handle, "duk_eval_raw", r_library.eval_raw) &&
           Bind(t_handle, "duk_push_c_function", r_library.push_c_function) &&
           Bind(t_handle, "duk_set_magic", r_library.set_magic) &&
           Bind(t_handle, "duk_get_current_magic", r_library.get_current_magic) &&
           Bind(t_handle, "duk_get_memory_functions", r_library.get_memory_functions) &&
           Bind(t_handle, "duk_put_global_string", r_library.put_global_string) &&
           Bind(t_handle, "duk_get_global_string", r_library.get_global_string) &&
           Bind(t_handle, "duk_is_function", r_library.is_function) && Bind(t_handle, "duk_get_top", r_library.get_top) &&
           Bind(t_handle, "duk_get_type", r_library.get_type) &&
           Bind(t_handle, "duk_safe_to_lstring", r_library.safe_to_lstring) &&
           Bind(t_handle, "duk_push_lstring", r_library.push_lstring) && Bind(t_handle, "duk_pcall", r_library.pcall) &&
           Bind(t_handle, "duk_pop", r_library.pop);
}

// The first call loads the library and the result is kept, a failure too: once loading failed,
// later calls answer null without another attempt. The table is static because each Heap holds a
// reference to it.
const Duktape *Library()
{
    static Duktape s_library;
    static const bool s_loaded = Load(s_library);
    return s_loaded ? &s_library : nullptr;
}

// ---- The channel between the engine and an environment's process: messages of a kind byte and a list of
// texts, each count and length a 32-bit number in the host's order (both ends are this program).

enum : char
{
    kMessageDefine = 'D',     // name, index: a host function
    kMessageRun = 'R',        // script
    kMessageCall = 'C',       // function name, arguments
    kMessageDone = 'r',       // "1" or "0", text: the answer of D, R or C
    kMessageHostCall = 'H',   // index, arguments: the script calls a host function
    kMessageHostAnswer = 'A', // "1" or "0", text
};

// No text of a script's needs more; a larger one ends the exchange instead of taking the memory.
constexpr uint32_t kMessageTextLimit = 64 << 20;

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that is gone
// into an error return; without it SIGPIPE would by default end the sending process.
bool SendAll(int p_fd, const char *p_bytes, size_t p_size)
{
    while (p_size > 0)
    {
        ssize_t t_sent = send(p_fd, p_bytes, p_size, MSG_NOSIGNAL);
        if (t_sent < 0 && errno == EINTR)
            continue;
        if (t_sent <= 0)
            return false;
        p_bytes += t_sent;
        p_size -= size_t(t_sent);
    }
    return true;
}

// The message is built whole before the first byte goes out, so a text over the limit is refused
// without leaving half a message in the stream. For example, 'D' with "log" and "0" takes 1 + 4 +
// (4 + 3) + (4 + 1) = 17 bytes.
bool SendMessage(int p_fd, char p_kind, const std::vector<std::string> &p_texts)
{
    std::string t_bytes(1, p_kind);
    auto t_put = [&t_bytes](uint32_t p_number) { t_bytes.append(reinterpret_cast<const char *>(&p_number), 4); };
    t_put(uint32_t(p_texts.size()));
    for (const std::string &t_text : p_texts)
    {
        if (t_text.size() > kMessageTextLimit)
            return false;
        t_put(uint32_t(t_text.size()));
        t_bytes += t_text;
    }
    return SendAll(p_fd, t_bytes.data(), t_bytes.size());
}

// Reads exactly p_size bytes; with a deadline (monotonic seconds, 0 for none) false once it passes, with
// r_late set.
double Now()
{
    // The monotonic clock does not follow changes of the system's date, so setting that neither
    // cuts a script short nor gives it more time.
    timespec t_time;
    clock_gettime(CLOCK_MONOTONIC, &t_time);
    return double(t_time.tv_sec) + double(t_time.tv_nsec) / 1e9;
}

// The deadline is a point in time, not a wait for each read, so a sender that trickles bytes gains
// nothing. When the peer closes or an error occurs the result is also false, but r_late stays as
// it was; that is how Request tells the two cases apart.
bool ReceiveAll(int p_fd, char *r_bytes, size_t p_size, double p_deadline, bool &r_late)
{
    while (p_size > 0)
    {
        if (p_deadline > 0)
        {
            double t_left = p_deadline - Now();
            if (t_left <= 0)
            {
                r_late = true;
                return false;
            }
            pollfd t_poll{p_fd, POLLIN, 0};
            // The wait is rounded up: with 0.4 ms left the product truncates to 0, and the added 1
            // makes poll sleep for 1 ms instead of spinning. A wake-up with nothing ready goes
            // round again, and the check above decides whether the time is up.
            int t_ready = poll(&t_poll, 1, int(t_left * 1000) + 1);
            if (t_ready < 0 && errno == EINTR)
                continue;
            if (t_ready < 0)
                return false;
            if (t_ready == 0)
                continue;
        }
        ssize_t t_count = recv(p_fd, r_bytes, p_size, 0);
        if (t_count < 0 && errno == EINTR)
            continue;
        if (t_count <= 0)
            return false;
        r_bytes += t_count;
        p_size -= size_t(t_count);
    }
    return true;
}

// After false the stream may stand in the middle of a message, so reading cannot go on from there.
// Each caller therefore gives up the channel: Request ends the process, Serve returns and CallHost
// exits.
bool ReceiveMessage(int p_fd, double p_deadline, char &r_kind, std::vector<std::string> &r_texts, bool &r_late)
{
    r_texts.clear();
    uint32_t t_count;
    if (!ReceiveAll(p_fd, &r_kind, 1, p_deadline, r_late) ||
        !ReceiveAll(p_fd, reinterpret_cast<char *>(&t_count), 4, p_deadline, r_late))
        return false;
    for (uint32_t i = 0; i < t_count; i++)
    {
        uint32_t t_length;
        // The length is checked before the string is made, so an oversized number costs no memory.
        if (!ReceiveAll(p_fd, reinterpret_cast<char *>(&t_length), 4, p_deadline, r_late) ||
            t_length > kMessageTextLimit)
            return false;
        std::string t_text(t_length, '\0');
        if (t_length > 0 && !ReceiveAll(p_fd, t_text.data(), t_length, p_deadline, r_late))
            return false;
        r_texts.push_back(std::move(t_text));
    }
    return true;
}

// ---- The environment's process: one heap, serving the engine's requests until the channel closes.

class Heap
{
  public:
    Heap(const Duktape &p_library, int p_channel) : m_library(p_library), m_channel(p_channel) {}

    // The heap stores this object's address as its user data, so the object must stay where it is
    // for as long as scripts run.
    bool Start()
    {
        // The heap's own data leads host functions back to this object.
        m_heap = m_library.create_heap(nullptr, nullptr, nullptr, this, nullptr);
        return m_heap != nullptr;
    }

    // Answers requests until the engine closes the channel or it breaks.
    void Serve()
    {
        char t_kind;
        std::vector<std::string> t_texts;
        bool t_late = false;
        while (ReceiveMessage(m_channel, 0, t_kind, t_texts, t_late))
        {
            std::string t_result;
            bool t_ok = false;
            // A request of an unknown kind or with the wrong number of texts falls through and is
            // still answered, with "0"; otherwise the engine would wait until its deadline.
            if (t_kind == kMessageDefine && t_texts.size() == 2)
                t_ok = Define(t_texts[0].c_str(), atoi(t_texts[1].c_str()));
            else if (t_kind == kMessageRun && t_texts.size() == 1)
                t_ok = Run(t_texts[0], t_result);
            else if (t_kind == kMessageCall && !t_texts.empty())
            {
                // The name is copied out first, since erasing moves the arguments down over it:
                // "add", "1", "2" becomes a call of add with "1" and "2".
                std::string t_name = t_texts[0];
                t_texts.erase(t_texts.begin());
                t_ok = Call(t_name.c_str(), t_texts, t_result);
            }
            // SendMessage would refuse such a result and the process would end with it. Answering
            // "0" instead makes it a failure of this request alone and keeps the heap and its
            // globals.
            if (t_result.size() > kMessageTextLimit)
            {
                t_ok = false;
                t_result.clear();
            }
            if (!SendMessage(m_channel, kMessageDone, {t_ok ? "1" : "0", t_result}))
                return;
        }
    }

  private:
    // The index travels as the function's magic, which lets the single CallHost stand behind all
    // the names. Defining a name again replaces the global.
    bool Define(const char *p_name, int p_index)
    {
        m_library.push_c_function(m_heap, CallHost, DUK_VARARGS);
        m_library.set_magic(m_heap, -1, duk_int_t(p_index));
        return m_library.put_global_string(m_heap, p_name) != 0;
    }

    // DUK_COMPILE_SAFE makes a syntax or run-time error come back as a status with the error value
    // on the stack, where TakeAnswer pops it. A script that ends without a value still succeeds,
    // with an empty text.
    bool Run(const std::string &p_script, std::string &r_result)
    {
        duk_int_t t_status = m_library.eval_raw(m_heap, p_script.data(), p_script.size(),
                                                DUK_COMPILE_EVAL | DUK_COMPILE_NOSOURCE | DUK_COMPILE_SAFE |
                                                    DUK_COMPILE_NOFILENAME);
        return TakeAnswer(t_status == DUK_EXEC_SUCCESS, true, r_result);
    }

    bool Call(const char *p_name, const std::vector<std::string> &p_arguments, std::string &r_result)
    {
        // A missing name still leaves undefined on the stack, so the one pop balances both ways of
        // failing.
        if (!m_library.get_global_string(m_heap, p_name) || !m_library.is_function(m_heap, -1))
        {
            m_library.pop(m_heap);
            return false;
        }
        // Arguments arrive in the script as strings: a function that returns a + b answers "12"
        // for "1" and "2" unless it converts them.
        for (const std::string &t_argument : p_arguments)
            m_library.push_lstring(m_heap, t_argument.data(), t_argument.size());
        duk_int_t t_status = m_library.pcall(m_heap, duk_idx_t(p_arguments.size()));
        return TakeAnswer(t_status == DUK_EXEC_SUCCESS, false, r_result);
    }

    // The value on top of the stack as the answer (popped); an error or, unless allowed, an undefined or
    // null value is no answer.
    bool TakeAnswer(bool p_ok, bool p_allow_nothing, std::string &r_result)
    {
        duk_int_t t_type = m_library.get_type(m_heap, -1);
        bool t_nothing = t_type == DUK_TYPE_UNDEFINED || t_type == DUK_TYPE_NULL;
        bool t_answered = p_ok && (p_allow_nothing || !t_nothing);
        if (t_answered)
        {
            // The text belongs to the value on the stack, so it is copied before the pop below. An
            // undefined or null value gives an empty text rather than the word "undefined" or
            // "null".
            duk_size_t t_length = 0;
            const char *t_text = t_nothing ? "" : m_library.safe_to_lstring(m_heap, -1, &t_length);
            r_result.assign(t_text, t_nothing ? 0 : t_length);
        }
        m_library.pop(m_heap);
        return t_answered;
    }

    // Every host function comes here and goes to the engine with its index (the function's magic).
    static duk_ret_t CallHost(duk_context *p_heap)
    {
        const Duktape *t_library = Library();
        duk_memory_functions t_memory;
        t_library->get_memory_functions(p_heap, &t_memory);
        Heap *t_self = static_cast<Heap *>(t_memory.udata);
        // The library reports its errors by jumping out of the call: its calls come before and after the
        // exchange with the engine, whose own objects live only in between.
        duk_idx_t t_count = t_library->get_top(p_heap);
        bool t_answered = false;
        {
            // The index goes first and the arguments follow as text: function 2 called with 7 and
            // "a" sends "2", "7", "a". The same list then receives the answer, as ReceiveMessage
            // clears it before filling it.
            std::vector<std::string> t_texts;
            t_texts.push_back(std::to_string(t_library->get_current_magic(p_heap)));
            for (duk_idx_t i = 0; i < t_count; i++)
            {
                duk_size_t t_length = 0;
                const char *t_text = t_library->safe_to_lstring(p_heap, i, &t_length);
                t_texts.emplace_back(t_text, t_length);
            }
            char t_kind = 0;
            bool t_late = false;
            if (!SendMessage(t_self->m_channel, kMessageHostCall, t_texts) ||
                !ReceiveMessage(t_self->m_channel, 0, t_kind, t_texts, t_late))
                _exit(0);
            t_answered = t_kind == kMessageHostAnswer && t_texts.size() == 2 && t_texts[0] == "1";
            if (t_answered)
                t_self->m_answer = std::move(t_texts[1]);
        }
        // Returning 0 gives the script undefined, so a host function that failed shows up as a
        // missing value and not as an exception.
        if (!t_answered)
            return 0;
        t_library->push_lstring(p_heap, t_self->m_answer.data(), t_self->m_answer.size());
        return 1;
    }

    const Duktape &m_library;
    int m_channel;
    duk_context *m_heap = nullptr;
    // The latest host answer, kept here so that no object of the exchange is alive when it is handed to the
    // script.
    std::string m_answer;
};

// ---- The engine's side: requests go to the process, host calls come back, a late answer ends it.

class JavaScriptEnvironment : public ZVScriptEnvironment
{
  public:
    ~JavaScriptEnvironment() override { End(); }

    bool Start(const Duktape &p_library)
    {
        int t_pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, t_pair) != 0)
            return false;
        // Taken before the fork so that the child can tell whether its parent is still the engine.
        // If the engine ended before the child asked for the death signal, no signal would come,
        // and the comparison catches that.
        pid_t t_engine = getpid();
        // On Linux the death signal follows the thread that forked, not the whole process, so an
        // environment has to be started on a thread that lives at least as long as it does.
        m_process = fork();
        if (m_process < 0)
        {
            close(t_pair[0]);
            close(t_pair[1]);
            return false;
        }
        if (m_process == 0)
        {
            // A script spinning here must not outlive an engine that ended without closing the channel.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != t_engine)
                _exit(0);
            // Nothing of the engine's stays open here (a socket held by this process would outlive its
            // close in the engine): only the channel, as descriptor 3, and the standard streams.
            int t_channel = t_pair[1];
            if (t_channel != 3)
            {
                if (dup2(t_channel, 3) < 0)
                    _exit(1);
                t_channel = 3;
            }
            // Closes descriptors 4 and up, among them the original number of the channel after the
            // dup2. The engine's end of the pair must not stay open here either: while the child
            // held a copy of it, its own read would never see the channel close.
            syscall(SYS_close_range, 4U, ~0U, 0U);
            Heap t_heap(p_library, t_channel);
            // A heap that cannot be made is not reported from here: the process ends, and the
            // engine learns of it when its first request finds the channel closed.
            if (t_heap.Start())
                t_heap.Serve();
            // No exit handlers of the engine's run here.
            _exit(0);
        }
        // With the child's end closed on this side, the death of the child ends the stream at
        // once; otherwise a crash would look like a script that runs too long.
        close(t_pair[1]);
        m_channel = t_pair[0];
        return true;
    }

    bool Define(const char *p_name, ZVScriptHostFunction p_function, void *p_context) override
    {
        try
        {
            // The position in the list is the index the child sends back, so entries are only
            // added, never removed or reordered. The first function gets 0. A request that fails
            // leaves its entry in place and the next one takes a new index.
            m_functions.push_back({p_function, p_context});
        }
        catch (const std::bad_alloc &)
        {
            return false;
        }
        std::string t_result;
        return Request(kMessageDefine, {p_name, std::to_string(m_functions.size() - 1)}, t_result);
    }

    bool Run(const std::string &p_script, std::string &r_result) override
    {
        return Request(kMessageRun, {p_script}, r_result);
    }

    bool Call(const char *p_name, const std::vector<std::string> &p_arguments, std::string &r_result) override
    {
        std::vector<std::string> t_texts;
        t_texts.reserve(p_arguments.size() + 1);
        t_texts.emplace_back(p_name);
        t_texts.insert(t_texts.end(), p_arguments.begin(), p_arguments.end());
        return Request(kMessageCall, t_texts, r_result);
    }

    // Read when a request starts, so a change counts from the next request on.
    void SetTimeLimit(double p_seconds) override { m_limit = p_seconds; }
    const std::string &GetFailure() const override { return m_failure; }

  private:
    // Sends one request and handles host calls until its answer arrives. False with no failure
    // text means that the script or call did not succeed and the environment is still usable; once
    // the failure text is set, the process has been ended and the check of the channel refuses
    // further requests. While a host function runs, the child waits for a host answer and nothing
    // else, so that function must not make a request of the same environment.
    bool Request(char p_kind, const std::vector<std::string> &p_texts, std::string &r_result)
    {
        if (m_channel < 0)
            return false;
        if (!SendMessage(m_channel, p_kind, p_texts))
        {
            Fail("the script environment's process is gone");
            return false;
        }
        double t_deadline = Now() + m_limit;
        for (;;)
        {
            char t_kind = 0;
            std::vector<std::string> t_texts;
            bool t_late = false;
            if (!ReceiveMessage(m_channel, t_deadline, t_kind, t_texts, t_late))
            {
                char t_text[96];
                snprintf(t_text, sizeof(t_text), "the script ran past its time limit of %g seconds", m_limit);
                Fail(t_late ? t_text : "the script environment's process is gone");
                return false;
            }
            if (t_kind == kMessageDone && t_texts.size() == 2)
            {
                r_result = std::move(t_texts[1]);
                return t_texts[0] == "1";
            }
            if (t_kind != kMessageHostCall || t_texts.empty())
            {
                Fail("the script environment's process sent what it should not");
                return false;
            }
            // The host's own time does not count against the script.
            double t_started = Now();
            size_t t_index = size_t(strtoul(t_texts[0].c_str(), nullptr, 10));
            t_texts.erase(t_texts.begin());
            std::string t_answer;
            bool t_answered = false;
            // An index outside the list is answered with "0", like a function that failed.
            if (t_index < m_functions.size())
                t_answered = m_functions[t_index].function(m_functions[t_index].context, t_texts, t_answer);
            if (!SendMessage(m_channel, kMessageHostAnswer, {t_answered ? "1" : "0", t_answer}))
            {
                Fail("the script environment's process is gone");
                return false;
            }
            // With a limit of 5 seconds and a request sent at 100, the deadline is 105. A host
            // call that comes in at 102 and takes 3 seconds moves it to 108, so the script still
            // has its remaining 3 seconds.
            t_deadline += Now() - t_started;
        }
    }

    void Fail(const char *p_reason)
    {
        m_failure = p_reason;
        End();
    }

    // May run more than once, from Fail and again from the destructor: the -1 values make the
    // second run do nothing. SIGKILL is used because a spinning script would not notice the closed
    // channel, and waitpid then collects the child so that it does not stay as a zombie.
    void End()
    {
        if (m_channel >= 0)
            close(m_channel);
        m_channel = -1;
        if (m_process > 0)
        {
            kill(m_process, SIGKILL);
            while (waitpid(m_process, nullptr, 0) < 0 && errno == EINTR)
            {
            }
        }
        m_process = -1;
    }

    struct HostFunction
    {
        ZVScriptHostFunction function;
        void *context;
    };
    std::vector<HostFunction> m_functions;
    pid_t m_process = -1;
    int m_channel = -1;
    double m_limit = 5;
    std::string m_failure;
};

} // namespace

// The language name is compared without regard to case. On failure r_error points to a constant
// text and r_environment is left untouched; a partly started environment is cleaned up by its
// destructor.
bool ZVScriptEnvironmentCreate(const char *p_language, std::unique_ptr<ZVScriptEnvironment> &r_environment,
                               const char *&r_error)
{
    if (p_language == nullptr || strcasecmp(p_language, "javascript") != 0)
    {
        r_error = "alternate language not found";
        return false;
    }
    const Duktape *t_library = Library();
    if (t_library == nullptr)
    {
        r_error = "cannot load the JavaScript library";
        return false;
    }
    std::unique_ptr<JavaScriptEnvironment> t_environment(new (std::nothrow) JavaScriptEnvironment());
    if (t_environment == nullptr || !t_environment->Start(*t_library))
    {
        r_error = "cannot start a JavaScript environment";
        return false;
    }
    r_environment = std::move(t_environment);
    return true;
}
