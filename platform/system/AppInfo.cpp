/*
 * Hands out the identity strings that the build defines as macros.
 */
#include "platform/system/AppInfo.h"

namespace platform {

std::string applicationVersion() { return SKX_VERSION; }
std::string packageId() { return SKX_PACKAGE_ID; }

}  // namespace platform
