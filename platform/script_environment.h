// Script environments of another language on the host: JavaScript, over the duktape library, which is
// loaded when an environment is first asked for (a program that never runs one never binds it). The URL
// layer runs proxy auto-configuration scripts in one. An environment belongs to the main thread.
// The library cannot be interrupted, so each environment runs in a child process of its own, which is
// ended when a script runs past the time limit; the host functions still run here, called over the
// child's channel. An environment that was ended answers nothing from then on.
#pragma once

#include <memory>
#include <string>
#include <vector>

// A function of the host that the hosted script may call, with its arguments as UTF-8 text. False gives
// the script undefined (no answer).
typedef bool (*ZVScriptHostFunction)(void *p_context, const std::vector<std::string> &p_arguments,
                                     std::string &r_answer);

class ZVScriptEnvironment
{
  public:
    virtual ~ZVScriptEnvironment() = default;
    // Makes the function a global of the hosted script under the name.
    virtual bool Define(const char *p_name, ZVScriptHostFunction p_function, void *p_context) = 0;
    // Runs the script text; false when it does not compile or throws. r_result: the value it ends with, as
    // text.
    virtual bool Run(const std::string &p_script, std::string &r_result) = 0;
    // Calls a global function of the script with text arguments; false when there is no such function, it
    // throws, or it answers undefined or null.
    virtual bool Call(const char *p_name, const std::vector<std::string> &p_arguments, std::string &r_result) = 0;
    // The longest a Run or Call may take, not counting the time spent in host functions (default 5 s).
    virtual void SetTimeLimit(double p_seconds) = 0;
    // Why the environment was ended (the time limit, or its process lost), empty while it runs.
    virtual const std::string &GetFailure() const = 0;
};

// A new environment for the language ("javascript", caselessly); false with the reason when the language
// is not one of the host's or its library cannot be loaded.
bool ZVScriptEnvironmentCreate(const char *p_language, std::unique_ptr<ZVScriptEnvironment> &r_environment,
                               const char *&r_error);
