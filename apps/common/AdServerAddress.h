#pragma once
// The one rule for an ad-server address given on a command line: an http:// or https://
// address, to which the requests append their paths (so a "/" is added when it lacks one).
#include <optional>
#include <string>

namespace app {

// The address as the requests use it, or nothing with `error` saying why it is refused.
std::optional<std::string> adServerAddress(const std::string& text, std::string& error);

}  // namespace app
