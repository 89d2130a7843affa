#include "apps/orbel-ad-server/dashboard/DashboardHttp.h"

namespace adserver {

// Names are compared exactly; a missing parameter and an empty one look the same to the caller.
std::string queryParameter(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.query) {
        if (key == name) return value;
    }
    return {};
}

}  // namespace adserver
