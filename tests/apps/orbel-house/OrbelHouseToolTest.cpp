// The orbel-house tool as a new user meets it: what it says and which exit code it gives for
// a catalogue, a data folder or a server address it cannot use, that it leaves no temporary
// folder behind, the "/" it adds to a server address, and that "--pace requests" still waits for
// answers in real time.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "skx-orbel-house-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs the tool with `args` and its temporary folders in `tmp`.
ToolRun runTool(const fs::path& tmp, std::vector<std::string> args) {
    args.insert(args.begin(), SKX_ORBEL_HOUSE_EXE);
    const fs::path log = tmp / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> env = {"TMPDIR=" + tmp.string()};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    ToolRun run;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(log);
    return run;
}

// What the run left in its temporary folder.
std::vector<std::string> leftovers(const fs::path& tmp) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(OrbelHouseTool, UnusableInputsEndWithAClearLineAnExitCodeAndNoLeftovers) {
    TempFolder tmp;
    const fs::path inputs = tmp.path() / "inputs";
    fs::create_directories(inputs / "broken");
    std::ofstream(inputs / "broken" / "catalog.json") << "{\"providers\": ";
    std::ofstream(inputs / "a-file") << "not a folder";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"missing catalogue", {"--catalog", (inputs / "none").string()}, 1,
         "orbel-house: the reference server cannot start on the catalogue " + (inputs / "none").string()},
        {"malformed catalogue", {"--catalog", (inputs / "broken").string()}, 1,
         "orbel-house: the reference server cannot start on the catalogue " + (inputs / "broken").string()},
        {"data folder under a file", {"--data-dir", (inputs / "a-file" / "data").string()}, 1,
         "orbel-house: the data folder " + (inputs / "a-file" / "data").string() + " cannot be used"},
        {"data folder that is a file", {"--data-dir", (inputs / "a-file").string()}, 1,
         "orbel-house: the data folder " + (inputs / "a-file").string() + " cannot be used"},
        {"server that is no web address", {"--ad-server", "127.0.0.1:8821"}, 2,
         "--ad-server must be an http:// or https:// address, got \"127.0.0.1:8821\""},
        {"unknown call", {"--call", "5:Explode"}, 2, "--call 5:Explode: expected FRAME:ACTION with a known action"},
        {"unknown option", {"--sever", "http://127.0.0.1:9/"}, 2, "--sever"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "5", "--pace", "requests"});
        const ToolRun run = runTool(tmp.path(), args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(leftovers(tmp.path()), std::vector<std::string>{"inputs"});
    }
}

TEST(OrbelHouseTool, AServerWithoutTheFinalSlashGetsOne) {
    TempFolder tmp;
    // Nothing listens on port 9: every request fails at once, and the address is printed.
    const ToolRun run = runTool(tmp.path(), {"--ad-server", "http://127.0.0.1:9", "--frames", "5", "--pace", "requests"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("request POST http://127.0.0.1:9/AppAds/GetOrbelApps.php"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(":9AppAds"), std::string::npos) << run.output;
    EXPECT_TRUE(leftovers(tmp.path()).empty());
}

TEST(OrbelHouseTool, WithoutPacingAnAnswerStillArrivesAtItsRealTime) {
    // The app list answers after 0.5 s. Run flat out, 120 frames would be over long before;
    // waiting in real time while it is in flight, it arrives about 30 frames (0.5 s at 60 a
    // second) after it was asked for.
    httplib::Server server;
    server.Post("/AppAds/GetOrbelApps.php", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        r.set_content("<OrbelApps/>", "text/xml");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TempFolder tmp;
    const ToolRun run = runTool(tmp.path(), {"--ad-server", "http://127.0.0.1:" + std::to_string(port) + "/", "--frames",
                                         "120", "--fps", "60", "--pace", "requests"});
    server.stop();
    listening.join();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::smatch answer;
    ASSERT_TRUE(std::regex_search(run.output, answer,
                                  std::regex("frame ([0-9]+): answer POST [^\\n]*GetOrbelApps.php -> 200")))
        << run.output;
    EXPECT_LT(std::stoi(answer[1]), 120);
}

}  // namespace
