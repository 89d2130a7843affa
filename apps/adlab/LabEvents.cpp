/*
 * Turns what the ad framework does into JSON lines for a sink. LabEvents subscribes to the
 * facade's events at start and stamps each line with the engine's frame, while ReportTap sits in
 * front of an HTTP client and copies outgoing reports on their way through.
 */
#include "apps/adlab/LabEvents.h"

#include <string>
#include <utility>

#include "apps/adlab/SampleAdManager.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"

namespace adlab {
namespace {

const std::string kReportUri = "AppAds/Report.php";

}  // namespace

void LabEvents::start() {
    SampleAdManager* lab = object().get<SampleAdManager>();
    if (lab == nullptr || !lab->ads) return;  // the framework did not start (logged)
    orbel::OrbelAds& ads = *lab->ads;
    for (const auto& [name, event] : orbel::OrbelAdEvents::plainEvents()) {
        (ads.*event).add([this, name = name] { print({{"event", name}}); });
    }
    // Added apart from the loop above because this event carries arguments that go into its line.
    ads.OnRewardGiveReward.add([this](const std::string& type, double amount) {
        print({{"event", "OnRewardGiveReward"}, {"type", type}, {"amount", amount}});
    });
}

void LabEvents::print(nlohmann::json line) {
    line["frame"] = engine().time().frameCount();
    sink_(std::move(line));
}

ReportTap::ReportTap(platform::HttpClient& inner, std::function<std::uint64_t()> frame, LabSink sink)
    : inner_(&inner), frame_(std::move(frame)), sink_(std::move(sink)) {}

platform::RequestId ReportTap::start(platform::HttpRequest request) {
    const std::string& url = request.url;
    const bool report = request.method == platform::HttpRequest::Method::Post && url.size() >= kReportUri.size() &&
                        url.compare(url.size() - kReportUri.size(), kReportUri.size(), kReportUri) == 0;
    if (report) {
        // The report is copied and printed before the request is moved into the inner client.
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [name, value] : request.form) fields[name] = value;
        sink_({{"frame", frame_()}, {"report", std::move(fields)}});
    }
    return inner_->start(std::move(request));
}

}  // namespace adlab
