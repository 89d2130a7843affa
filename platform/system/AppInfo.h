#pragma once
// Identity of the running application.
#include <string>

namespace platform {

std::string applicationVersion();
std::string packageId();

}  // namespace platform
