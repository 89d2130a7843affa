/*
 * Starts an external program on a link and returns without waiting for it. openLink() first
 * collects openers that have finished, then checks the link, then spawns and remembers the process
 * id for a later collection. The opener name and the id list are unlocked process-wide state, so
 * calls belong on one thread at a time.
 */
#include "platform/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/Log.h"

extern char** environ;

namespace platform {
namespace {

std::string& opener() {
    static std::string program = "xdg-open";
    return program;
}

std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}

// Collects openers that have exited so none lingers as a zombie.
void reap() {
    // waitpid() gives 0 while the child runs, its id once it has exited and -1 on error; the last
    // two both drop the entry.
    std::erase_if(children(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool acceptable(const std::string& url) {
    if (url.empty() || url.front() == '-') return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall
    // below 0x20.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

void setLinkOpener(const std::string& program) { opener() = program; }

bool openLink(const std::string& url) {
    reap();
    if (!acceptable(url)) {
        Log::warning("refused to open link \"" + url + "\": it could be read as an option or holds control characters");
        return false;
    }
    std::string program = opener();
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::error("cannot start " + program + " to open " + url);
        return false;
    }
    children().push_back(pid);
    return true;
}

}  // namespace platform
