#pragma once
// The desktop stand-in's view of the device: the file "device-plugins.json" in the
// persistent data folder, read at every query so that QA can change it while the game runs.
//
//   { "installedApps": ["com.orbel.skitterax", "com.orbel.other"],
//     "online": true, "wifi": true, "mobile": false }
//
// Every key is optional. What an absent file or key answers, and why:
//  - installedApps: only this game's own package id. On a phone the running game is always
//    installed and a fresh device has none of the maker's other games, so sibling games are
//    promoted and their ship unlocks stay locked until the player "installs" them here.
//    Listing the ids makes exactly those installed (leave out the game's own id to see what
//    a device that does not report it does).
//  - online true, wifi true, mobile false: a desktop is normally on a wired or Wi-Fi link.
//    Whether the ad server is really reachable is decided by the framework's own HTTP
//    probes, not by this answer.
// A file that cannot be read or is not a JSON object is answered as if it were absent, and
// a key of the wrong type keeps its default; both are logged as warnings naming the file.
// Anything but a regular file there (a FIFO, a device) counts as unreadable and is never
// waited on, and so does a file above kMaxFileBytes: every query reads the file on the game
// thread.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::device {

struct DeviceState {
    std::vector<std::string> installedApps;
    bool online = true;
    bool wifi = true;
    bool mobile = false;
};

class DesktopDeviceFile {
public:
    static constexpr const char* kFileName = "device-plugins.json";
    // Far above any list of package ids a device would report.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    static std::filesystem::path pathIn(const std::filesystem::path& dataFolder) { return dataFolder / kFileName; }

    // The state the file in `dataFolder` describes, or the defaults above.
    static DeviceState read(const std::filesystem::path& dataFolder);
    // The answers when there is no file.
    static DeviceState defaults();
};

}  // namespace platform::device
