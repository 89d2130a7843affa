#pragma once
// The dashboard answers the server's own request and answer types (HttpMessage.h), so any
// HTTP layer that fills an HttpRequest can route to it.
#include <string>
#include <string_view>

#include "apps/orbel-ad-server/HttpMessage.h"

namespace adserver {

using DashboardRequest = HttpRequest;
using DashboardAnswer = HttpResponse;
using HttpFields = Fields;

// The first query parameter of that name, or "".
std::string queryParameter(const HttpRequest& request, std::string_view name);

}  // namespace adserver
