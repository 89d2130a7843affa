#pragma once
// The engine: clocks, input, the live scene and the services behind it, and the one
// function that says what a frame does (see frame()).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time/Clock.h"
#include "engine/input/Input.h"
#include "engine/storage/Preferences.h"
#include "engine/Random.h"
#include "engine/time/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/scene/TemplateStore.h"
#include "platform/audio/Audio.h"
#include "platform/files/FileWriteQueue.h"
#include "platform/http/Http.h"
#include "platform/video/Renderer.h"

namespace ui {
class FocusNavigator;
class UiSystem;
}

namespace engine {

class Camera;

struct EngineServices {
    platform::Audio* audio = nullptr;       // null: a silent twin is made
    platform::HttpClient* http = nullptr;   // null: an offline twin is made
};

class Engine {
public:
    // Builds a scene's content into a freshly cleared Scene.
    using SceneBuilder = std::function<void(Engine&, Scene&)>;

    Engine(EngineServices services, std::filesystem::path preferencesFile, std::uint64_t seed);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads sprites and sounds from <assets>/sprites and <assets>/sounds.
    void loadAssets(const std::filesystem::path& assetRoot);

    // Scene registry: index = position of registration. loadScene() takes effect at the end
    // of the current frame (at once when called outside a frame).
    int addScene(SceneBuilder builder);
    void loadScene(int index);
    int sceneIndex() const { return sceneIndex_; }

    // One frame of `seconds` real time:
    //  1. clocks advance; the scene's dispatcher decides every touch's owner (UI element,
    //     world button or game) and takes the UI's touches out; the rest is the input
    //     snapshot; HTTP is polled (so routines and scripts see this frame's completions);
    //     the presses and taps of UI elements and world buttons run, before any script's update;
    //  2. fixed steps, as many as fit the game time (movers step before anyone reads them);
    //     each followed by the trigger pass (the physics of the step), with the positions
    //     before and after noted for smooth drawing;
    //  3. per-frame updates;
    //  4. routines, after updates, so a routine sees this frame's state;
    //  5. the removal flush: objects removed this frame disappear now, and only now; then
    //     the UI is laid out for the frame's end state (dumps and drawing read it);
    //  6. a pending scene load.
    // Before step 1, the navigation keys and pad buttons move the focus or press (FocusNavigator),
    // and a lost focus, P, Escape with nothing to go back to, or pad Start pause the game
    // (when the scene takes pauses). A paused frame advances nothing: no clock, no step, update
    // or routine, no HTTP poll; only the UI takes taps, removals flush and a scene may load.
    // Drawing is separate (render()), so headless runs draw only when they need a picture.
    void frame(double seconds, InputSnapshot input);

    // Draws the scene as the main camera sees it, then the UI layers in sort order, then the
    // overlays (engine/render/Overlay.h).
    void render(platform::Renderer& renderer);
    // Where render() draws an object: its position, or for a fixed-step mover with a
    // StepInterpolation, between its last two steps.
    Vec3 drawnPosition(const Object& object) const;

    Scene& scene() { return *scene_; }
    const Clock& time() const { return clock_; }
    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    Preferences& prefs() { return prefs_; }
    // Crash-safe file writes off the frame thread once started (the game's window and
    // headless runs start it; until then writes happen at once). Polled each frame with
    // HTTP; drained when the engine goes away. Preferences write through it.
    platform::FileWriteQueue& fileWrites() { return fileWrites_; }
    Random& random() { return random_; }
    Random& cosmeticRandom() { return cosmetic_; }
    RoutineScheduler& routines() { return *routines_; }
    platform::HttpClient& http() { return *http_; }
    // UI layers, their layout, input dispatch and drawing (engine/ui).
    ui::UiSystem& ui() { return *ui_; }
    platform::Audio& audio() { return *audio_; }
    SpriteLibrary& sprites() { return sprites_; }
    SoundLibrary& sounds() { return *sounds_; }
    // Templates of the current scene (cleared when another scene loads).
    TemplateStore& templates() { return templates_; }

    // Pausing. The scene's pause handler is asked on a pause (true: it accepts, and shows its
    // pause panel) and told of the resume (false); a scene without one is never paused.
    // Cleared when another scene loads.
    using PauseHandler = std::function<bool(bool pausing)>;
    void setPauseHandler(PauseHandler handler) { pauseHandler_ = std::move(handler); }
    bool paused() const { return paused_; }
    void requestPause();
    // Resumes; asked for during a paused frame, the next frame is the first to run.
    void resume();
    // Keyboard and pad navigation between the buttons of the topmost screen.
    ui::FocusNavigator& focus() { return *navigator_; }

    // Rate the window loop aims for (frames per second; 0 = as fast as possible).
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }

    // The camera on "Main Camera" (or the first camera found); null when there is none.
    Camera* mainCamera() const;
    // Pixel position (origin bottom left) to world position on the main camera's plane.
    Vec2 screenToWorld(Vec2 pixels) const;
    // World units per pixel of the main camera at the current screen size.
    float worldPerPixel() const;

    // Observable state for headless dumps: each writer adds its keys to the "state" object.
    // Scene builders register writers; they are cleared when another scene loads.
    using StateWriter = std::function<void(Engine&, nlohmann::json& state)>;
    void addStateWriter(StateWriter writer) { stateWriters_.push_back(std::move(writer)); }
    nlohmann::json observableState();

    // Starts a routine hosted by `host`.
    template <class T>
    RoutineHandle startRoutine(Component& host, Task<T> task) {
        return routines_->start(host, std::move(task));
    }

private:
    // One sprite or text to draw this frame, in drawing order once sorted.
    struct DrawItem {
        int order;
        float z;
        std::uint64_t sequence;
        const Component* component;
        bool text;
    };

    void switchScene(int index);
    void pausedFrame();
    void endFrame();
    void setSoundsPaused(bool paused);

    std::unique_ptr<platform::Audio> ownedAudio_;
    std::unique_ptr<platform::HttpClient> ownedHttp_;
    platform::Audio* audio_;
    platform::HttpClient* http_;
    Clock clock_;
    Input input_;
    platform::FileWriteQueue fileWrites_;  // before prefs_: it outlives the store writing through it
    Preferences prefs_;
    Random random_;
    Random cosmetic_;
    SpriteLibrary sprites_;
    std::unique_ptr<SoundLibrary> sounds_;
    std::unique_ptr<RoutineScheduler> routines_;
    TemplateStore templates_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<ui::UiSystem> ui_;
    std::unique_ptr<ui::FocusNavigator> navigator_;
    PauseHandler pauseHandler_;
    bool paused_ = false;
    bool inPausedFrame_ = false;
    bool resumeNext_ = false;
    std::vector<SceneBuilder> scenes_;
    int sceneIndex_ = -1;
    std::optional<int> pendingScene_;
    bool inFrame_ = false;
    int targetFrameRate_ = 60;
    std::vector<StateWriter> stateWriters_;
    std::vector<DrawItem> drawList_;  // kept between frames so drawing allocates nothing
};

}  // namespace engine
