#pragma once
// The test bench's script: a JSON array of steps, each at a frame (1-based):
//   {"frame": F, "press": "ShowInterstitial"}      presses the bench's button of that name
//   {"frame": F, "screen": [W, H]}                 the screen becomes W x H pixels (1..8192)
//   {"frame": F, "behaviour": "adsdk/no-fill.json"} the simulated ad SDK's behaviour file
//                                                   from then on (the bench restarts its scene);
//                                                   a relative file is looked for beside the
//                                                   script, then in the assets
//   {"frame": F, "await": "OnInterstitialShown"}   holds the script at F (frames go on) until
//                                                   that event is printed, or 20 s of wall time
//                                                   pass ({"await": ..., "timedOut": true})
// Steps of frame F run after the bench's frame F (the bench starts in frame 1), in the
// order written; an await waits for an event printed after the last await of that event. Anything else is refused with a message
// naming where the step starts (line and column), the step and the field.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adlab {

struct LabStep {
    enum class Kind { Press, Screen, Behaviour, Await };
    Kind kind = Kind::Press;
    std::string text;                   // Press: the button; Behaviour: the file; Await: the event
    std::pair<int, int> screen{0, 0};   // Screen
};

class LabScript {
public:
    // A larger script file is not read.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    static std::optional<LabScript> parse(const std::string& text, std::string& error);

    const std::vector<LabStep>& steps(std::uint64_t frame) const;
    // Replaces each behaviour step's file by RESOLVE(file).
    template <class Resolve>
    void resolveBehaviours(Resolve resolve) {
        for (auto& [frame, steps] : entries_) {
            for (LabStep& step : steps) {
                if (step.kind == LabStep::Kind::Behaviour) step.text = resolve(step.text);
            }
        }
    }
    std::uint64_t lastFrame() const { return entries_.empty() ? 0 : entries_.rbegin()->first; }

private:
    std::map<std::uint64_t, std::vector<LabStep>> entries_;
    std::vector<LabStep> none_;
};

}  // namespace adlab
