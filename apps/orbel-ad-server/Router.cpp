#include "apps/orbel-ad-server/Router.h"

namespace adserver {

HttpHandler Router::answeringAtOnce(SyncHttpHandler handler) {
    return [handler = std::move(handler)](const HttpRequest& request, HttpReply reply) { reply(handler(request)); };
}

void Router::add(std::string method, std::string path, HttpHandler handler) {
    routes_.push_back({std::move(method), std::move(path), false, std::move(handler)});
}

void Router::add(std::string method, std::string path, SyncHttpHandler handler) {
    add(std::move(method), std::move(path), answeringAtOnce(std::move(handler)));
}

void Router::addPrefix(std::string method, std::string prefix, HttpHandler handler) {
    routes_.push_back({std::move(method), std::move(prefix), true, std::move(handler)});
}

void Router::addPrefix(std::string method, std::string prefix, SyncHttpHandler handler) {
    addPrefix(std::move(method), std::move(prefix), answeringAtOnce(std::move(handler)));
}

const Router::Route* Router::find(const HttpRequest& request) const {
    for (const Route& route : routes_) {
        // A HEAD is answered as its GET, without the body.
        const bool methodMatches = route.method == request.method || (request.method == "HEAD" && route.method == "GET");
        if (!methodMatches) continue;
        if (route.prefix ? request.path.rfind(route.path, 0) == 0 : request.path == route.path) return &route;
    }
    return nullptr;
}

void Router::handle(const HttpRequest& request, HttpReply reply) const {
    const Route* route = find(request);
    if (route == nullptr) {
        reply(HttpResponse::text(404, "not found"));
        return;
    }
    route->handler(request, std::move(reply));
}

std::string Router::routeOf(const HttpRequest& request) const {
    const Route* route = find(request);
    return route != nullptr ? route->path : "other";
}

}  // namespace adserver
