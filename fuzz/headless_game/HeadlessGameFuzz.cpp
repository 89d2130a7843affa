// libFuzzer target for a whole headless game driven by a fuzzed input script: any bytes must
// be refused as a script or play the game scene for kFrames frames (touches, keys, button
// presses, screen sizes), never crash. A fresh engine per input keeps runs independent.
#include <cstdint>
#include <string>

#include "apps/common/InputScript.h"
#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "game/scene/Scenes.h"
#include "platform/Log.h"

namespace {

constexpr std::uint64_t kFrames = 240;

void press(engine::Scene& scene, const std::string& action) {
    for (engine::Object* o : scene.objects()) {
        auto* button = o->get<engine::Button>();
        if (button != nullptr && button->action == action && !o->removed() && o->activeInHierarchy()) {
            button->press();
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::Log::Sink quiet = platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    std::string error;
    std::optional<app::InputScript> script =
        app::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!script) return 0;
    engine::Engine engine({}, {}, 7);
    engine.loadAssets(SKX_SOURCE_ASSETS);
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    for (std::uint64_t frame = 1; frame <= kFrames; ++frame) {
        if (auto screen = script->screen(frame)) {
            engine.input().setScreen(engine::screenOfSize(screen->first, screen->second, 96.0f));
        }
        engine::InputSnapshot input = script->snapshot(frame);
        for (const std::string& call : script->calls(frame)) press(engine.scene(), call);
        engine.frame(1.0 / 60.0, std::move(input));
    }
    return 0;
}
