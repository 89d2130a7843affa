/*
 * Drives the game one frame at a time and draws the result. Each frame filters the input, settles
 * whether the game is paused, then either runs the full sequence of steps, updates and routines or
 * a reduced one for the UI alone; both end in the same place, where a requested scene change is
 * carried out. Scene changes tear down the old content before the new builder runs. Drawing reads
 * the state the frames left behind, changing only cached textures and its own draw list, and uses
 * the same camera scale as the conversion from pixels to world positions.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Overlay.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/StepInterpolation.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/UiSystem.h"
#include "platform/Log.h"

namespace engine {

Engine::Engine(EngineServices services, std::filesystem::path preferencesFile, std::uint64_t seed)
    : prefs_(std::move(preferencesFile)), random_(seed), cosmetic_(seed ^ 0x5DEECE66Dull) {
    prefs_.writeThrough(&fileWrites_);
    if (services.audio == nullptr) {
        ownedAudio_ = platform::makeSilentAudio();
        services.audio = ownedAudio_.get();
    }
    if (services.http == nullptr) {
        ownedHttp_ = platform::makeOfflineHttpClient();
        services.http = ownedHttp_.get();
    }
    audio_ = services.audio;
    http_ = services.http;
    sounds_ = std::make_unique<SoundLibrary>(*audio_);
    routines_ = std::make_unique<RoutineScheduler>(clock_, *http_);
    scene_ = std::make_unique<Scene>(this);
    ui_ = std::make_unique<ui::UiSystem>(*scene_, input_);
    navigator_ = std::make_unique<ui::FocusNavigator>();
}

Engine::~Engine() {
    // Routines first (their frames may refer to scene objects), then the scene.
    routines_->stopAll();
    routines_->sweep();
    scene_->clear();
    routines_->sweep();
    // Preferences write through the file queue, so the last flush must come before the drain; the
    // other way round, that write could still be waiting in the queue.
    prefs_.finalFlush();
    fileWrites_.drain();
}

void Engine::loadAssets(const std::filesystem::path& assetRoot) {
    sprites_.loadFolder(assetRoot / "sprites");
    sounds_->loadFolder(assetRoot / "sounds");
}

int Engine::addScene(SceneBuilder builder) {
    scenes_.push_back(std::move(builder));
    return static_cast<int>(scenes_.size()) - 1;
}

void Engine::loadScene(int index) {
    // A bad index is logged and ignored, and the current scene goes on.
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        platform::Log::error("engine", "no scene with index " + std::to_string(index));
        return;
    }
    if (inFrame_) {
        // Switching now would destroy objects whose code may be running. A later request in the
        // same frame replaces this one: asking for 1 and then 2 loads only 2.
        pendingScene_ = index;
    } else {
        switchScene(index);
    }
}

void Engine::switchScene(int index) {
    routines_->stopAll();
    routines_->sweep();
    scene_->clear();
    routines_->sweep();
    // Everything the old scene registered goes before the builder runs; clearing afterwards would
    // wipe the new scene's own templates, writers and pause handler.
    templates_.clear();
    stateWriters_.clear();
    pauseHandler_ = nullptr;
    // The flags are reset directly, not through resume(), so no handler is told. A resume still
    // waiting from the old scene is dropped too.
    paused_ = resumeNext_ = false;
    setSoundsPaused(false);
    sceneIndex_ = index;
    clock_.markSceneLoaded();
    scenes_[static_cast<std::size_t>(index)](*this, *scene_);
}

void Engine::setSoundsPaused(bool paused) {
    if (audio_->paused() != paused) audio_->setPaused(paused);
}

void Engine::requestPause() {
    // The order of the tests matters: the handler is asked only when the game is running, so it
    // never hears of a second pause. If it refuses, nothing changes.
    if (paused_ || !pauseHandler_ || !pauseHandler_(true)) return;
    paused_ = true;
    resumeNext_ = false;
    setSoundsPaused(true);
}

void Engine::resume() {
    if (!paused_) return;
    // A button pressed on the pause panel lands here. The rest of that frame stays paused, and
    // frame() calls again at its next start, when this flag is down and the resume goes through.
    if (inPausedFrame_) {
        resumeNext_ = true;
        return;
    }
    paused_ = false;
    setSoundsPaused(false);
    if (pauseHandler_) pauseHandler_(false);
}

void Engine::pausedFrame() {
    inPausedFrame_ = true;
    // The clock has not advanced, so successive paused frames pass the same frame count.
    scene_->beginFrame(clock_.frameCount());
    ui_->deliverTouches();
    routines_->sweep();
    scene_->flushRemovals();
    routines_->sweep();
    ui_->layOut();
    inPausedFrame_ = false;
}

void Engine::frame(double seconds, InputSnapshot snapshot) {
    inFrame_ = true;
    if (resumeNext_) {
        resumeNext_ = false;
        resume();
    }
    // Noted before the UI takes its touches out and the snapshot is moved away, so the navigator
    // also learns of touches that land on UI elements.
    const bool touched = std::any_of(snapshot.touches.begin(), snapshot.touches.end(),
                                     [](const Touch& t) { return t.phase == TouchPhase::Began; });
    // A touch that belongs to a UI element never reaches the game's input.
    ui_->takeTouches(snapshot);
    input_.setSnapshot(std::move(snapshot));
    if (input_.focusLost()) requestPause();
    if (navigator_->handle(*this, touched) == ui::FocusNavigator::Outcome::PauseRequested) {
        if (paused_) {
            resume();
        } else {
            requestPause();
        }
    }
    // Tested only after focus loss and navigation have been handled: a pause asked for above
    // already holds for this frame, and a resume lets this frame run in full.
    if (paused_) {
        pausedFrame();
        endFrame();
        return;
    }
    clock_.beginFrame(seconds);
    http_->poll();
    fileWrites_.poll();
    scene_->beginFrame(clock_.frameCount());
    ui_->deliverTouches();

    while (clock_.fixedStepDue()) {
        clock_.enterFixedStep();
        // The pair encloses both the movement and the trigger pass, so a position changed by a
        // trigger handler counts as part of the step.
        scene_->stepInterpolationBegins();
        scene_->fixedStep();
        scene_->triggerPass();
        scene_->stepInterpolationEnds();
        clock_.exitFixedStep();
    }

    scene_->update();

    routines_->resumeAll();

    routines_->sweep();
    scene_->flushRemovals();
    routines_->sweep();
    ui_->layOut();
    endFrame();
}

void Engine::endFrame() {
    inFrame_ = false;
    if (pendingScene_) {
        int index = *pendingScene_;
        // Emptied before the switch, so the request is used only once.
        pendingScene_.reset();
        switchScene(index);
    }
}

nlohmann::json Engine::observableState() {
    nlohmann::json state = nlohmann::json::object();
    for (auto& writer : stateWriters_) writer(*this, state);
    // Set after the writers have run, so these two keys override anything a writer stored under
    // the same names.
    state["paused"] = paused_;
    const Object* focused = navigator_->focused();
    state["focus"] = focused != nullptr ? nlohmann::json(focused->name()) : nlohmann::json();
    return state;
}

Camera* Engine::mainCamera() const {
    if (Object* cam = scene_->find("Main Camera")) {
        if (auto* c = cam->get<Camera>()) return c;
    }
    // Reached when no object has that name or the one found carries no camera; inactive objects
    // are passed over here.
    for (Object* o : scene_->objects()) {
        if (!o->activeInHierarchy()) continue;
        if (auto* c = o->get<Camera>()) return c;
    }
    return nullptr;
}

float Engine::worldPerPixel() const {
    const Camera* cam = mainCamera();
    float half = cam != nullptr ? cam->orthographicSize : 5.0f;
    // At least 1, so a screen size not yet set cannot divide by zero. With a half height of 5 and
    // 1920 pixels, a pixel is 10 / 1920, about 0.0052 units.
    int h = std::max(input_.screen().height, 1);
    return 2.0f * half / static_cast<float>(h);
}

Vec2 Engine::screenToWorld(Vec2 pixels) const {
    const Camera* cam = mainCamera();
    Vec3 centre = cam != nullptr ? cam->object().position() : Vec3{};
    float unit = worldPerPixel();
    const ScreenInfo& s = input_.screen();
    // On a 1080 x 1920 screen with that camera at the origin, pixel (540, 960) gives (0, 0) and
    // (540, 1920) gives (0, 5).
    return {centre.x + (pixels.x - s.width * 0.5f) * unit, centre.y + (pixels.y - s.height * 0.5f) * unit};
}

Vec3 Engine::drawnPosition(const Object& object) const {
    if (const auto* smooth = object.get<StepInterpolation>()) return smooth->drawnPosition(clock_.stepFraction());
    return object.position();
}

void Engine::render(platform::Renderer& renderer) {
    const Camera* cam = mainCamera();
    Color bg = cam != nullptr ? cam->backgroundColor : Color{0, 0, 0, 1};
    renderer.clear({bg.r, bg.g, bg.b, bg.a});
    float half = cam != nullptr ? cam->orthographicSize : 5.0f;
    Vec3 centre = cam != nullptr ? cam->object().position() : Vec3{};
    float w = static_cast<float>(renderer.width());
    float h = static_cast<float>(renderer.height());
    float pixelsPerUnit = h / (2.0f * half);
    auto toScreenX = [&](float x) { return w * 0.5f + (x - centre.x) * pixelsPerUnit; };
    // World y grows upwards and drawing y downwards, hence the minus. At 192 pixels per unit on a
    // 1920 high picture, y = 1 lands at 960 - 192 = 768.
    auto toScreenY = [&](float y) { return h * 0.5f - (y - centre.y) * pixelsPerUnit; };

    std::vector<DrawItem>& items = drawList_;
    items.clear();
    // The scene's lists of renderers, not a walk of every component; the sort below fixes
    // the order whatever order they are read in.
    for (Component* c : scene_->tracked(SpriteRenderer::kind)) {
        const auto* sr = static_cast<const SpriteRenderer*>(c);
        const Object& o = sr->object();
        if (!sr->enabled() || sr->sprite == nullptr || !o.activeInHierarchy()) continue;
        // The last field records which list the component came from; the drawing loop relies on it
        // to choose the right static_cast.
        items.push_back({sr->sortingOrder, o.position().z, o.sequence(), sr, false});
    }
    for (Component* c : scene_->tracked(TextRenderer::kind)) {
        const auto* tr = static_cast<const TextRenderer*>(c);
        const Object& o = tr->object();
        if (!tr->enabled() || tr->text.empty() || !o.activeInHierarchy()) continue;
        items.push_back({tr->sortingOrder, o.position().z, o.sequence(), tr, true});
    }
    // Lower order first; within an order, farther from the camera (larger z) first, then
    // the older object. Sequences are unique, so the order is total and a plain sort (which,
    // unlike a stable one, needs no buffer) gives the same picture every time.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.sequence < b.sequence;
    });

    for (const DrawItem& item : items) {
        const Object& o = item.component->object();
        Vec3 p = drawnPosition(o);
        if (item.text) {
            const auto* tr = static_cast<const TextRenderer*>(item.component);
            platform::TextAlign align = tr->align == TextRenderer::Align::Left     ? platform::TextAlign::Left
                                        : tr->align == TextRenderer::Align::Right ? platform::TextAlign::Right
                                                                                  : platform::TextAlign::Center;
            renderer.drawText(tr->text, toScreenX(p.x), toScreenY(p.y), tr->size * pixelsPerUnit,
                              {tr->color.r, tr->color.g, tr->color.b, tr->color.a}, align);
            continue;
        }
        const auto* sr = static_cast<const SpriteRenderer*>(item.component);
        const Sprite& sprite = *sr->sprite;
        // The texture is cached on the sprite together with the renderer that made it, since a
        // handle means nothing to another renderer. Drawing with a different one makes it anew.
        if (sprite.textureOwner != &renderer || sprite.texture == 0) {
            sprite.texture = renderer.createTexture(sprite.image);
            sprite.textureOwner = &renderer;
        }
        Vec2 size = sprite.worldSize();
        Vec3 scale = o.transform().lossyScale();
        platform::Quad q;
        q.texture = sprite.texture;
        q.centerX = toScreenX(p.x);
        q.centerY = toScreenY(p.y);
        q.width = std::abs(size.x * scale.x) * pixelsPerUnit;
        q.height = std::abs(size.y * scale.y) * pixelsPerUnit;
        q.angleDegrees = -o.transform().rotationZ();  // world rotation is counter-clockwise
        // A negative scale mirrors the picture, while the size above is kept positive. The two
        // mirrorings cancel: flipX set with a scale of -1 gives true != true, so the sprite is
        // drawn unflipped.
        q.flipX = sr->flipX != (scale.x < 0);
        q.flipY = sr->flipY != (scale.y < 0);
        q.tint = {sr->color.r, sr->color.g, sr->color.b, sr->color.a};
        renderer.draw(q);
    }
    ui_->draw(renderer);
    navigator_->draw(*this, renderer);

    // Overlays last: they cover the whole scene and its UI.
    for (Object* o : scene_->objects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (auto* overlay = dynamic_cast<Overlay*>(c.get()); overlay != nullptr && c->enabled()) {
                overlay->drawOverlay(renderer);
            }
        }
    }
}

}  // namespace engine
