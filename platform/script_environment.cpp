#include "platform/script_environment.h"

#include <dlfcn.h>
#include <strings.h>

#include <duktape.h>

#include <new>

namespace
{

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

template <typename Function> bool Bind(void *p_handle, const char *p_name, Function &r_function)
{
    r_function = reinterpret_cast<Function>(dlsym(p_handle, p_name));
    return r_function != nullptr;
}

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

const Duktape *Library()
{
    static Duktape s_library;
    static const bool s_loaded = Load(s_library);
    return s_loaded ? &s_library : nullptr;
}

class JavaScriptEnvironment : public ZVScriptEnvironment
{
  public:
    JavaScriptEnvironment(const Duktape &p_library) : m_library(p_library) {}
    ~JavaScriptEnvironment() override
    {
        if (m_heap != nullptr)
            m_library.destroy_heap(m_heap);
    }

    bool Start()
    {
        // The environment is the heap's own data: host functions find their table through it.
        m_heap = m_library.create_heap(nullptr, nullptr, nullptr, this, nullptr);
        return m_heap != nullptr;
    }

    bool Define(const char *p_name, ZVScriptHostFunction p_function, void *p_context) override
    {
        // The function's index travels as its magic number, which holds 16 bits.
        if (m_functions.size() >= 32767)
            return false;
        try
        {
            m_functions.push_back({p_function, p_context});
        }
        catch (const std::bad_alloc &)
        {
            return false;
        }
        m_library.push_c_function(m_heap, CallHost, DUK_VARARGS);
        m_library.set_magic(m_heap, -1, duk_int_t(m_functions.size() - 1));
        return m_library.put_global_string(m_heap, p_name) != 0;
    }

    bool Run(const std::string &p_script, std::string &r_result) override
    {
        duk_int_t t_status = m_library.eval_raw(m_heap, p_script.data(), p_script.size(),
                                                DUK_COMPILE_EVAL | DUK_COMPILE_NOSOURCE | DUK_COMPILE_SAFE |
                                                    DUK_COMPILE_NOFILENAME);
        return TakeAnswer(t_status == DUK_EXEC_SUCCESS, true, r_result);
    }

    bool Call(const char *p_name, const std::vector<std::string> &p_arguments, std::string &r_result) override
    {
        if (!m_library.get_global_string(m_heap, p_name) || !m_library.is_function(m_heap, -1))
        {
            m_library.pop(m_heap);
            return false;
        }
        for (const std::string &t_argument : p_arguments)
            m_library.push_lstring(m_heap, t_argument.data(), t_argument.size());
        duk_int_t t_status = m_library.pcall(m_heap, duk_idx_t(p_arguments.size()));
        return TakeAnswer(t_status == DUK_EXEC_SUCCESS, false, r_result);
    }

  private:
    // The value on top of the stack as the answer (popped); an error or, unless allowed, an undefined or
    // null value is no answer.
    bool TakeAnswer(bool p_ok, bool p_allow_nothing, std::string &r_result)
    {
        duk_int_t t_type = m_library.get_type(m_heap, -1);
        bool t_nothing = t_type == DUK_TYPE_UNDEFINED || t_type == DUK_TYPE_NULL;
        bool t_answered = p_ok && (p_allow_nothing || !t_nothing);
        if (t_answered)
        {
            duk_size_t t_length = 0;
            const char *t_text = t_nothing ? "" : m_library.safe_to_lstring(m_heap, -1, &t_length);
            r_result.assign(t_text, t_nothing ? 0 : t_length);
        }
        m_library.pop(m_heap);
        return t_answered;
    }

    // Every host function of every environment comes here; the heap's data is the environment and the
    // function's magic its index in the table.
    static duk_ret_t CallHost(duk_context *p_heap)
    {
        const Duktape *t_library = Library();
        duk_memory_functions t_memory;
        t_library->get_memory_functions(p_heap, &t_memory);
        JavaScriptEnvironment *t_self = static_cast<JavaScriptEnvironment *>(t_memory.udata);
        duk_int_t t_index = t_library->get_current_magic(p_heap);
        if (t_index < 0 || size_t(t_index) >= t_self->m_functions.size())
            return 0;
        // The library reports its errors by jumping out of the call: its calls come before and after the
        // host function, whose own objects live only in between.
        duk_idx_t t_count = t_library->get_top(p_heap);
        std::vector<std::string> t_arguments;
        bool t_answered = false;
        try
        {
            for (duk_idx_t i = 0; i < t_count; i++)
            {
                duk_size_t t_length = 0;
                const char *t_text = t_library->safe_to_lstring(p_heap, i, &t_length);
                t_arguments.emplace_back(t_text, t_length);
            }
            const HostFunction &t_function = t_self->m_functions[size_t(t_index)];
            t_answered = t_function.function(t_function.context, t_arguments, t_self->m_answer);
        }
        catch (const std::bad_alloc &)
        {
            t_answered = false;
        }
        t_arguments = std::vector<std::string>();
        if (!t_answered)
            return 0;
        t_library->push_lstring(p_heap, t_self->m_answer.data(), t_self->m_answer.size());
        return 1;
    }

    struct HostFunction
    {
        ZVScriptHostFunction function;
        void *context;
    };
    const Duktape &m_library;
    duk_context *m_heap = nullptr;
    std::vector<HostFunction> m_functions;
    // The latest host answer, kept here so that no object of the host function's is alive when it is
    // handed to the script.
    std::string m_answer;
};

} // namespace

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
    std::unique_ptr<JavaScriptEnvironment> t_environment(new (std::nothrow) JavaScriptEnvironment(*t_library));
    if (t_environment == nullptr || !t_environment->Start())
    {
        r_error = "cannot start a JavaScript environment";
        return false;
    }
    r_environment = std::move(t_environment);
    return true;
}
