#include "apps/common/AdServerAddress.h"

#include "ads/vocabulary/AdServerConfig.h"

namespace app {

std::optional<std::string> adServerAddress(const std::string& text, std::string& error) {
    if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) {
        error = "--ad-server must be an http:// or https:// address, got \"" + text + "\"";
        return std::nullopt;
    }
    // The framework's one rule for the base address (a final "/").
    return orbel::AdServerConfig::forServer(text).server;
}

}  // namespace app
