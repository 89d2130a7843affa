#pragma once
// A small in-test server for answer shapes the reference server never gives: each endpoint
// answers a text the test sets before the module starts (an empty text answers 404), and
// images are served from a map. Serve answers are per ad type.
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tests/ads/core/CoreFixture.h"

namespace housetest {

class AnswerServer {
    // First, so that it outlives the server's threads.
    std::atomic<bool> stopping_{false};

public:
    std::string appList = "<OrbelApps/>";
    std::string catalogue[2] = {"<OrbelLocalAds/>", "<OrbelLocalAds/>"};
    std::string served[2];
    std::map<std::string, std::string> images;  // path ("/img/a.png") -> bytes
    std::string root = "probe";                 // what "/" answers
    // While set, catalogue requests wait without answering until the server stops.
    std::atomic<bool> hangCatalogues{false};
    // While set, catalogue answers arrive one byte every 100 ms, without end.
    std::atomic<bool> trickleCatalogues{false};

    AnswerServer() {
        auto text = [](httplib::Response& r, const std::string& body) {
            if (body.empty()) {
                r.status = 404;
                return;
            }
            r.set_content(body, "text/xml");
        };
        auto type = [](const httplib::Request& q) { return q.get_param_value("Ad_Type") == "1" ? 1 : 0; };
        web.server.Post("/AppAds/GetOrbelApps.php",
                        [this, text](const httplib::Request&, httplib::Response& r) { text(r, appList); });
        web.server.Post("/AppAds/GetOrbelAds.php", [this, text, type](const httplib::Request& q, httplib::Response& r) {
            while (hangCatalogues && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (trickleCatalogues) {
                r.set_chunked_content_provider("text/xml", [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return !stopping_ && sink.write("<", 1);
                });
                return;
            }
            text(r, catalogue[type(q)]);
        });
        web.server.Post("/AppAds/ServeOrbelAds.php", [this, text, type](const httplib::Request& q,
                                                                          httplib::Response& r) {
            text(r, served[type(q)]);
        });
        web.server.Post("/AppAds/Report.php", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("OK", "text/plain");
        });
        web.server.Get("/", [this](const httplib::Request&, httplib::Response& r) { r.set_content(root, "text/plain"); });
        web.server.Get("/img/(.*)", [this](const httplib::Request& q, httplib::Response& r) {
            auto it = images.find(q.path);
            if (it == images.end()) {
                r.status = 404;
                return;
            }
            r.set_content(it->second, "image/png");
        });
        web.start();
    }
    ~AnswerServer() { stopping_ = true; }

    std::string base() const { return web.base(); }
    std::string image(const std::string& name) const { return base() + "img/" + name; }
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const adcoretest::Received& r : web.received()) n += r.path == path;
        return n;
    }

    adcoretest::LocalServer web;
};

// <OrbelLocalAd> with the given child elements, in order.
inline std::string element(const std::string& name, const std::vector<std::pair<std::string, std::string>>& children) {
    std::string xml = "<" + name + ">";
    for (const auto& [child, value] : children) xml += "<" + child + ">" + value + "</" + child + ">";
    return xml + "</" + name + ">";
}

}  // namespace housetest
