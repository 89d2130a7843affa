#pragma once
// The promotion panel's reporter in the game: the usage reporter of the scene's
// ReportServices (on "Main Camera"), made when the panel first reports.
#include <memory>

#include "engine/Engine.h"
#include "game/frontend/Report.h"
#include "game/frontend/ships/SalesReporter.h"

namespace game {

class AnalyticsSalesReporter : public SalesReporter {
public:
    explicit AnalyticsSalesReporter(Report report) : report_(std::move(report)) {}

    void report(const std::string& AnalyticTag, const std::string& DataTag,
                         const std::string& Data) override {
        report_.report(AnalyticTag, DataTag, Data);
    }

    // A reporter on the current scene's services; none when the scene has no ReportServices.
    static std::shared_ptr<SalesReporter> forScene(engine::Engine& engine);

private:
    Report report_;
};

}  // namespace game
