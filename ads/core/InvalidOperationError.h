#pragma once
// A configuration error that makes a construction of the ad framework fail as a whole (no
// settings asset, an empty app id) or refuses one show (an ad kind without a unit id). Its
// message is the class name, " ERROR 0x: " and a fixed text, which callers may match; the
// menus that text sends an integrator to do not exist in this build, so the error also
// carries the line that names the setting as it is here (its field and the settings
// asset's path).
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace orbel {

class InvalidOperationError : public std::logic_error {
public:
    explicit InvalidOperationError(const std::string& MESSAGE, std::string SETTING = "")
        : std::logic_error(MESSAGE), setting_(std::move(SETTING)) {}

    // "" when the message names nothing to set.
    const std::string& setting() const { return setting_; }

private:
    std::string setting_;
};

// The line to log after `error`'s message: its setting line, or "" for any other error.
inline std::string settingLineOf(const std::exception& error) {
    const auto* configuration = dynamic_cast<const InvalidOperationError*>(&error);
    return configuration != nullptr ? configuration->setting() : "";
}

}  // namespace orbel
