#include "platform/system/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/Log.h"

extern char** environ;

namespace platform {
namespace {

constexpr std::array<std::string_view, 5> kOpenableSchemes = {"http", "https", "market", "amzn", "itms-apps"};

std::string& opener() {
    static std::string program = "xdg-open";
    return program;
}

// The scheme in lower case (schemes are case-insensitive), or empty when `url` does not start
// with one: a letter, then letters, digits, '+', '-' or '.', then ':'.
std::string schemeOf(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme.push_back(static_cast<char>(std::tolower(u)));
    }
    return scheme;
}

// Waits for the opener on a thread of its own, so it never lingers as a zombie and the game
// neither blocks nor needs a SIGCHLD handler. waitpid on the one pid leaves other children be.
void reapWhenDone(pid_t pid) {
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
    }).detach();
}

// The link as a log line may show it: control characters become '?' so a link cannot forge
// further lines.
std::string printable(std::string_view url) {
    std::string out(url);
    std::replace_if(out.begin(), out.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
    return out;
}

}  // namespace

std::string linkRefusal(std::string_view url) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return "it holds control characters";
    }
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return "it is not an absolute address";
    if (std::find(kOpenableSchemes.begin(), kOpenableSchemes.end(), scheme) == kOpenableSchemes.end()) {
        return "scheme \"" + scheme + "\" is not a web or store address";
    }
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/') return "it names no host";
    return {};
}

void setLinkOpener(const std::string& program) { opener() = program; }

bool openLink(const std::string& url) {
    if (std::string why = linkRefusal(url); !why.empty()) {
        Log::warning("platform", "refused to open link \"" + printable(url) + "\": " + why);
        return false;
    }
    std::string program = opener();
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::error("platform", "cannot start " + program + " to open " + url);
        return false;
    }
    reapWhenDone(pid);
    return true;
}

}  // namespace platform
