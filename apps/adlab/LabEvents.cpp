#include "apps/adlab/LabEvents.h"

#include <string>
#include <utility>

#include "apps/adlab/SampleAdManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace adlab {
namespace {

const std::pair<const char*, AdEvent<> OrbelAdEvents::*> kPlainEvents[] = {
    {"OnBannerShown", &OrbelAdEvents::OnBannerShown},
    {"OnBannerOpened", &OrbelAdEvents::OnBannerOpened},
    {"OnBannerLoaded", &OrbelAdEvents::OnBannerLoaded},
    {"OnBannerFailedToLoad", &OrbelAdEvents::OnBannerFailedToLoad},
    {"OnBannerClicked", &OrbelAdEvents::OnBannerClicked},
    {"OnBannerClosed", &OrbelAdEvents::OnBannerClosed},
    {"OnBannerPaid", &OrbelAdEvents::OnBannerPaid},
    {"OnBannerImpression", &OrbelAdEvents::OnBannerImpression},
    {"OnBannerLeavingApp", &OrbelAdEvents::OnBannerLeavingApp},
    {"OnInterstitialLoaded", &OrbelAdEvents::OnInterstitialLoaded},
    {"OnInterstitialShown", &OrbelAdEvents::OnInterstitialShown},
    {"OnInterstitialOpened", &OrbelAdEvents::OnInterstitialOpened},
    {"OnInterstitialFailedToLoad", &OrbelAdEvents::OnInterstitialFailedToLoad},
    {"OnInterstitialClicked", &OrbelAdEvents::OnInterstitialClicked},
    {"OnInterstitialClosed", &OrbelAdEvents::OnInterstitialClosed},
    {"OnInterstitialPaid", &OrbelAdEvents::OnInterstitialPaid},
    {"OnInterstitialImpression", &OrbelAdEvents::OnInterstitialImpression},
    {"OnInterstitialLeavingApp", &OrbelAdEvents::OnInterstitialLeavingApp},
    {"OnRewardLoaded", &OrbelAdEvents::OnRewardLoaded},
    {"OnRewardShown", &OrbelAdEvents::OnRewardShown},
    {"OnRewardFailedToLoad", &OrbelAdEvents::OnRewardFailedToLoad},
    {"OnRewardFailedToShow", &OrbelAdEvents::OnRewardFailedToShow},
    {"OnRewardClosed", &OrbelAdEvents::OnRewardClosed},
    {"OnRewardPaid", &OrbelAdEvents::OnRewardPaid},
    {"OnRewardImpression", &OrbelAdEvents::OnRewardImpression},
};

const std::string kReportUri = "AppAds/Report.php";

}  // namespace

void LabEvents::start() {
    SampleAdManager* lab = object().get<SampleAdManager>();
    if (lab == nullptr || !lab->ads) return;  // the framework did not start (logged)
    OrbelAds& ads = *lab->ads;
    for (const auto& [name, event] : kPlainEvents) {
        (ads.*event).add([this, name = name] { print({{"event", name}}); });
    }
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
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [name, value] : request.form) fields[name] = value;
        sink_({{"frame", frame_()}, {"report", std::move(fields)}});
    }
    return inner_->start(std::move(request));
}

}  // namespace adlab
