#pragma once
// What a bench run prints: one JSON object per line, each with the frame it happened in.
//   {"frame": F, "event": "OnInterstitialShown"}                    a facade event
//   {"frame": F, "event": "OnRewardGiveReward", "type": "coins", "amount": 10}
//   {"frame": F, "report": {"APP_ID": ..., "AD_SOURCE": ..., ...}}  a report sent to the server
//   {"frame": F, "step": S, "press": "ShowInterstitial", "pressed": true}, ...  script steps
//                                                           (S: the step's frame in the script)
#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "platform/http/Http.h"

namespace adlab {

using LabSink = std::function<void(nlohmann::json line)>;

// Sits after SampleAdManager on "Main Camera": when it starts, it adds a printer to each of
// the facade's 26 events.
class LabEvents : public engine::ComponentOf<LabEvents> {
public:
    explicit LabEvents(LabSink sink) : sink_(std::move(sink)) {}
    void start() override;

private:
    void print(nlohmann::json line);
    LabSink sink_;
};

// Passes every request on to INNER; each form POST to "AppAds/Report.php" is printed with
// the frame FRAME says, when it is sent.
class ReportTap : public platform::HttpClient {
public:
    ReportTap(platform::HttpClient& inner, std::function<std::uint64_t()> frame, LabSink sink);

    platform::RequestId start(platform::HttpRequest request) override;
    void poll() override { inner_->poll(); }
    bool finished(platform::RequestId id) const override { return inner_->finished(id); }
    std::optional<platform::HttpResponse> take(platform::RequestId id) override { return inner_->take(id); }
    void cancel(platform::RequestId id) override { inner_->cancel(id); }
    std::size_t inFlight() const override { return inner_->inFlight(); }

private:
    platform::HttpClient* inner_;
    std::function<std::uint64_t()> frame_;
    LabSink sink_;
};

}  // namespace adlab
