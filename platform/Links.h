#pragma once
// Opening a link in the desktop's browser or store handler. The link is passed as one
// argument to the opener program (no shell); a link that could be read as an option is
// refused.
#include <string>

namespace platform {

// Returns false (and logs) when the link is refused or the opener cannot be started.
bool openLink(const std::string& url);
// The program that opens links ("xdg-open" by default); tests point it at a recorder.
void setLinkOpener(const std::string& program);

}  // namespace platform
