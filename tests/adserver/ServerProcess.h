#pragma once
// The orbel-ad-server executable as a child process: started with its arguments, its
// standard output readable, stopped with SIGTERM (or killed).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace adserver::test {

struct Process {
    pid_t pid = -1;
    std::FILE* out = nullptr;  // the child's standard output
};

// `errorsTo`: a file for the child's standard error (default: this process's).
inline Process spawn(std::vector<std::string> args, const std::string& errorsTo = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!errorsTo.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Process process;
    if (posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    process.out = fdopen(fds[0], "r");
    return process;
}

inline int stopAndWait(const Process& process) {
    kill(process.pid, SIGTERM);
    int status = 0;
    waitpid(process.pid, &status, 0);
    std::fclose(process.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string firstLine(std::FILE* out) {
    char line[256] = {};
    return std::fgets(line, sizeof line, out) != nullptr ? line : "";
}

// The port of a "listening on http://127.0.0.1:PORT/" line, or 0.
inline int listeningPort(const std::string& line) {
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return 0;
    return std::atoi(line.c_str() + prefix.size());
}

}  // namespace adserver::test
