#pragma once
// The dashboard's page, script and style, built into the server from dashboard/static/ so
// that the page needs nothing but the server that answers it.
#include <string_view>

namespace adserver {

struct DashboardFile {
    std::string_view name;  // "index.html"
    std::string_view body;
};

// The file of that name, or nullptr.
const DashboardFile* findDashboardFile(std::string_view name);

}  // namespace adserver
