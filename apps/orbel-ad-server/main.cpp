// orbel-ad-server: the reference ad server the game talks to during development.
// Prints "listening on http://HOST:PORT/" as its first line once it accepts requests, then
// serves until SIGINT or SIGTERM.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include <pthread.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "apps/orbel-ad-server/AdServer.h"
#include "apps/orbel-ad-server/dashboard/DashboardAccess.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace {

std::uint64_t timeSeed() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Blocked before any thread starts, so that only the main thread takes them, in sigwait.
sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// One JSON object a line on standard error, for log collectors.
void logAsJson() {
    platform::Log::setSink([](platform::LogLevel level, std::string_view line) {
        const nlohmann::json entry = {{"time", adserver::utcTimestamp()},
                                      {"level", platform::logLevelName(level)},
                                      {"message", std::string(line)}};
        const std::string text = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reference ad server: provider lists, house ads and their images, ad reports"};
    std::string host = "127.0.0.1";
    int port = adserver::AdServer::kDefaultPort;
    std::string catalog = (platform::assetPath() / "adserver").string();
    std::string db = (platform::defaultPersistentDataPath() / "orbel-ad-server" / "reports.sqlite").string();
    std::uint64_t seed = timeSeed();
    app.add_option("--host", host, "address to bind")->capture_default_str();
    app.add_option("--port", port, "port to listen on; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--catalog", catalog, "catalogue folder (catalog.json and images/)")->capture_default_str();
    // The default is shown by hand: a URI given on the command line must never be echoed.
    app.add_option("--db", db,
                   "report store: an SQLite file, or a PostgreSQL URI postgresql://USER@HOST:PORT/DBNAME "
                   "(password from PGPASSFILE or the environment) [default: " + db + "]");
    app.add_option("--seed", seed, "seed of the weighted choices (default: from the clock)");
    std::string logFormat = "text";
    app.add_option("--log-format", logFormat, "log lines as text or as one JSON object each")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    std::string tokenFile;
    app.add_option("--dashboard-token-file", tokenFile,
                   "file holding the token /dashboard/ and /api/ ask for; without one they answer only on a "
                   "127.0.0.1, ::1 or localhost bind");
    app.set_version_flag("--version", std::string("orbel-ad-server ") + SKX_VERSION);
    CLI11_PARSE(app, argc, argv);
    if (logFormat == "json") logAsJson();

    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        const std::string token = tokenFile.empty() ? std::string() : adserver::readDashboardToken(tokenFile);
        adserver::AdServer server(catalog, db, seed);
        if (!token.empty()) server.setDashboardToken(token);
        server.start(port, host);
        std::printf("listening on %s\n", server.baseUrl().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    } catch (const std::exception& error) {
        // Store errors name the store with its password masked.
        platform::Log::error("server", std::string("orbel-ad-server: ") + error.what());
        return 1;
    }
    return 0;
}
