#pragma once
// Opening a link in the desktop's browser or store handler. Only web and app-store addresses
// are opened: a file path, a local scheme (file:, smb:, …) or a script scheme could make the
// desktop's opener run or show something on this machine. The link is passed as one argument
// to the opener program (no shell).
#include <string>
#include <string_view>

namespace platform {

// Why `url` may not be opened, or empty when it may: it must be an absolute address with a
// host, of scheme http or https, or one of the store schemes that phone store links use
// (market: Google Play, amzn: Amazon Appstore, itms-apps: App Store), with no control
// characters.
std::string linkRefusal(std::string_view url);

// Starts the opener on `url` without waiting for it; the opener is reaped when it exits.
// Returns false (and logs) when the link is refused or the opener cannot be started.
bool openLink(const std::string& url);
// The program that opens links ("xdg-open" by default); tests point it at a recorder.
void setLinkOpener(const std::string& program);

}  // namespace platform
