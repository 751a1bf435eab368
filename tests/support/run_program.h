// Runs a program as a shell command and captures what it prints, for the tests that drive the built
// program as a process.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

struct ProcessResult
{
    int exit_code;
    std::string output;
};

// The command's standard output (with standard error after "2>&1" in the command, or alone) and its exit
// code; -1 when it did not exit normally, -100 when it could not be started.
inline ProcessResult RunCommand(const std::string &p_command)
{
    ProcessResult t_result{-100, ""};
    FILE *t_pipe = popen(p_command.c_str(), "r");
    if (t_pipe == nullptr)
        return t_result;
    char t_buffer[4096];
    size_t t_read;
    while ((t_read = fread(t_buffer, 1, sizeof(t_buffer), t_pipe)) > 0)
        t_result.output.append(t_buffer, t_read);
    int t_status = pclose(t_pipe);
    t_result.exit_code = WIFEXITED(t_status) ? WEXITSTATUS(t_status) : -1;
    // The sanitizer's one notice about fibers is not the program's output.
    static const std::regex s_notice("==[0-9]+==WARNING: ASan doesn't fully support makecontext[^\n]*\n");
    t_result.output = std::regex_replace(t_result.output, s_notice, "");
    return t_result;
}

// The program with the arguments, both output streams captured together.
inline ProcessResult RunProgram(const std::string &p_program, const std::string &p_arguments)
{
    return RunCommand("'" + p_program + "' " + p_arguments + " 2>&1");
}
