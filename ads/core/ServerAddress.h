#pragma once
// The location rule shared by every request of the ad framework: a location that contains
// "http" anywhere is a full address; any other is appended to the server's base address
// exactly as it stands (paths carry no leading "/", base addresses end with one).
#include <string>

namespace orbel {

inline std::string serverAddress(const std::string& serverLoc, const std::string& LOC) {
    if (LOC.find("http") != std::string::npos) return LOC;
    return serverLoc + LOC;
}

}  // namespace orbel
