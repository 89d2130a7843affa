#pragma once
// Sends each request to the handler of its method and path: an exact path, or a prefix
// (a folder such as "/AppAds/Images/" or "/dashboard/"). Anything else is a 404.
#include <string>
#include <vector>

#include "apps/orbel-ad-server/HttpMessage.h"

namespace adserver {

class Router {
public:
    void add(std::string method, std::string path, HttpHandler handler);
    void add(std::string method, std::string path, SyncHttpHandler handler);
    void addPrefix(std::string method, std::string prefix, HttpHandler handler);
    void addPrefix(std::string method, std::string prefix, SyncHttpHandler handler);

    void handle(const HttpRequest& request, HttpReply reply) const;
    // The path or prefix of the route the request takes, or "other": a label of bounded
    // variety for the metrics.
    std::string routeOf(const HttpRequest& request) const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix = false;
        HttpHandler handler;
    };
    std::vector<Route> routes_;

    const Route* find(const HttpRequest& request) const;
    static HttpHandler answeringAtOnce(SyncHttpHandler handler);
};

}  // namespace adserver
