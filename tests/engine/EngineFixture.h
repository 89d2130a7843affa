#pragma once
// An engine with null services and an in-memory preference store, driven frame by frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace skxtest {

// Records the callbacks it receives, in order, into a shared log.
class Probe : public engine::ComponentOf<Probe> {
public:
    explicit Probe(std::shared_ptr<std::vector<std::string>> log = nullptr) : log_(std::move(log)) {}
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onTriggerStay2D(engine::Object& other) override { note("trigger:" + other.name()); }

private:
    void note(const std::string& what) {
        if (log_) log_->push_back(object().name() + ":" + what);
    }
    std::shared_ptr<std::vector<std::string>> log_;
};

struct EngineFixture {
    engine::Engine engine{{}, {}, 42};
    engine::Scene& scene = engine.scene();

    void frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(seconds, {});
    }
};

}  // namespace skxtest
