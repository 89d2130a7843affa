#include "apps/common/AdServerAddress.h"

namespace app {

std::optional<std::string> adServerAddress(const std::string& text, std::string& error) {
    if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) {
        error = "--ad-server must be an http:// or https:// address, got \"" + text + "\"";
        return std::nullopt;
    }
    return text.back() == '/' ? text : text + "/";
}

}  // namespace app
