#pragma once
// The client for the ad server that the ad manager and the house-ad module each hold:
// the server's base address, a connectivity probe, a form POST that gives text and a GET
// that gives bytes. All four are routines; callers run them in a CoroutineWithData (or
// await them) and read the final value. They never fail on a bad answer and log nothing:
// a failure is an error text, nothing or false. Every request runs under the limits of
// platform/http/HttpLimits.h (answers 1 MiB in 30 s; images 8 MiB in 30 s plus 1 s per 4 KiB
// received; 15 s at most without a byte); hitting one is a connection failure whose error
// text names it. The probe ends at the answer's headers. Nothing is retried.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/core/AdInspectorLog.h"
#include "engine/time/Routine.h"
#include "platform/http/Http.h"
#include "platform/http/HttpLimits.h"

namespace orbel {

class Downloads {
public:
    // The client must outlive every routine started from here (the engine's client does).
    explicit Downloads(platform::HttpClient& http) : http_(&http) {}

    // The ad server's base address, ending in "/"; set by the owner at construction.
    std::string serverLoc;

    // Limits of answers (probes, forms) and of GETs (icons and ad images). The defaults are
    // the shared constants; tests shorten them to see each limit hit in little time.
    platform::HttpLimits answerLimits = platform::kAnswerLimits;
    platform::HttpLimits imageLimits = platform::kImageLimits;

    // Where every request is noted as the last of its kind (the event router's log); none:
    // nothing is noted.
    std::shared_ptr<AdInspectorLog> inspectorLog;

    // True unless the GET of serverLoc ends in a connection failure or an HTTP error status.
    // The transfer ends at the headers; the body is never read.
    engine::Task<bool> CheckOnline() const;
    // The same for `url`, without serverLoc.
    engine::Task<bool> CheckOnline(std::string url) const;

    // POSTs FORM (URL-encoded) to the address of LOC. The answer body, or on failure
    // "ERROR: Download failed from " + address + "\n" + the client's error text.
    engine::Task<std::string> DownloadString(std::string LOC, platform::FormFields FORM) const;

    // GETs the address of LOC: the body's bytes, or nothing on failure.
    engine::Task<std::optional<std::vector<std::uint8_t>>> DownloadData(std::string LOC) const;

    platform::HttpClient& http() const { return *http_; }

private:
    platform::HttpClient* http_;
};

}  // namespace orbel
