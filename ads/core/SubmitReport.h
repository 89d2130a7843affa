#pragma once
// Sends ad reports to the ad server: one form POST to "AppAds/Report.php" per event. The
// answer is not read (the transfer ends at its headers; the status decides); a report that
// cannot be delivered is logged and lost, never retried.
#include <optional>
#include <string>

#include "ads/vocabulary/DatabaseIds.h"
#include "engine/time/Routine.h"
#include "platform/http/Http.h"
#include "platform/http/HttpLimits.h"

namespace orbel {

class SubmitReport {
public:
    // The client must outlive every report started from here (the engine's client does).
    explicit SubmitReport(platform::HttpClient& http) : http_(&http) {}

    // The ad server's base address; set by the event router at construction.
    std::string ServerLoc;
    const std::string adReportLoc = "AppAds/Report.php";
    platform::HttpLimits limits = platform::kAnswerLimits;

    // Sends one report: "APP_ID", "AD_SOURCE", "AD_TYPE", "AD_ACTION" (values as decimal
    // text), "AD_ID" and "AD_MESSAGE" ("" for nothing), in this order.
    engine::Task<void> SubmitAdReport(std::string APP_ID, OrbelDatabaseIds::AdSource AD_SOURCE,
                                      OrbelDatabaseIds::AdType AD_TYPE, OrbelDatabaseIds::AdAction AD_ACTION,
                                      std::optional<std::string> AD_ID, std::optional<std::string> AD_MESSAGE) const;

    // POSTs FORM to the address of LOC; a failure is logged as
    // "ERROR: Report Failed " + address + "\n" + the client's error text.
    engine::Task<void> SubmitReportToServer(std::string LOC, platform::FormFields FORM) const;

private:
    platform::HttpClient* http_;
};

}  // namespace orbel
