#pragma once
// Starts the reference ad server in-process on an ephemeral port of 127.0.0.1, with its
// report database in a temporary folder, and talks to it over real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/orbel-ad-server/AdServer.h"

namespace adserver::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skx-adserver-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

using Form = std::vector<std::pair<std::string, std::string>>;

class ServerFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kSeed = 7;

    TempFolder temp;
    std::filesystem::path db = temp.path() / "reports.sqlite";
    std::unique_ptr<AdServer> server;
    std::unique_ptr<httplib::Client> client;

    void SetUp() override { startWith(AdServer::defaultCatalogFolder()); }

    void startWith(const std::filesystem::path& catalog, const ServerLimits& limits = {}) {
        server = std::make_unique<AdServer>(catalog, db, kSeed, limits);
        const int port = server->start(0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    // A URL-encoded form POST with the fields in the given order, as the framework sends it.
    httplib::Result post(const std::string& path, const Form& form) {
        std::string body;
        for (const auto& [key, value] : form) {
            if (!body.empty()) body += '&';
            body += httplib::detail::encode_query_param(key) + "=" + httplib::detail::encode_query_param(value);
        }
        return client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    }

    // The answer of a request that must succeed, parsed as the framework parses it.
    pugi::xml_document answer(const std::string& path, const Form& form) {
        pugi::xml_document doc;
        const httplib::Result result = post(path, form);
        EXPECT_TRUE(result) << path;
        if (!result) return doc;
        EXPECT_EQ(result->status, 200) << path << ": " << result->body;
        EXPECT_EQ(result->body.find("ERROR"), std::string::npos) << result->body;
        EXPECT_TRUE(doc.load_string(result->body.c_str())) << result->body;
        return doc;
    }

    // GET of a full address the server handed out (image locations).
    httplib::Result fetch(const std::string& url) {
        const std::string base = server->baseUrl();
        EXPECT_EQ(url.rfind(base, 0), 0u) << url;
        return client->Get(("/" + url.substr(base.size())).c_str());
    }
};

}  // namespace adserver::test
