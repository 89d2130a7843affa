#pragma once
// What the promotion panel needs of the usage-analytics reporter: one event per store or
// trailer press. The game's analytics reporter implements it; tests use a recording twin.
#include <string>

namespace game {

class SalesReporter {
public:
    virtual ~SalesReporter() = default;
    // Sends the event "AnalyticTag <version>" with the single parameter DataTag = Data.
    virtual void report(const std::string& AnalyticTag, const std::string& DataTag,
                                 const std::string& Data) = 0;
};

}  // namespace game
