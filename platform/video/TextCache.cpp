#include "platform/video/TextCache.h"

#include <algorithm>

#include "platform/Log.h"

namespace platform {
namespace {

// Debian's fonts-dejavu-core.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// FreeType lets threads render with faces of their own, but opening and closing faces share
// the library's state: one at a time.
std::mutex& facesMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

TextCache::Fonts::~Fonts() {
    std::lock_guard lock(facesMutex());
    for (auto& [size, f] : fonts_) {
        if (f != nullptr) TTF_CloseFont(f);
    }
}

TTF_Font* TextCache::Fonts::font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    std::lock_guard lock(facesMutex());
    TTF_Font* f = TTF_OpenFont(kFontPath, pixelSize);
    if (f == nullptr) Log::error("platform", std::string("cannot open font ") + kFontPath + ": " + TTF_GetError());
    fonts_[pixelSize] = f;  // a failed size is not tried again
    return f;
}

TextCache::SurfacePtr TextCache::Fonts::render(const Key& key) {
    TTF_Font* f = font(key.second);
    if (f == nullptr) return nullptr;
    SurfacePtr surface(TTF_RenderUTF8_Blended(f, key.first.c_str(), SDL_Color{255, 255, 255, 255}));
    if (surface == nullptr) Log::error("platform", "cannot render text \"" + key.first + "\": " + TTF_GetError());
    return surface;
}

TextCache::TextCache(SDL_Renderer* renderer, Making making) : renderer_(renderer), making_(making) {
    if (making_ == Making::OnWorker) worker_ = std::thread([this] { work(); });
}

TextCache::~TextCache() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    for (auto& [key, cached] : texts_) {
        if (cached.text.texture != nullptr) SDL_DestroyTexture(cached.text.texture);
    }
}

void TextCache::newFrame() {
    leftOut_ = false;
    drawnBefore_.swap(drawnNow_);
    drawnNow_.clear();
}

const TextCache::Text* TextCache::find(const std::string& text, int pixelSize, Place place) {
    const KeyOrder::View wanted{text, pixelSize};
    auto it = texts_.find(wanted);
    if (it == texts_.end() && making_ == Making::OnWorker) {
        takeRendered();
        it = texts_.find(wanted);
    }
    const Text* found = nullptr;
    if (it != texts_.end()) {
        found = use(it->second);
    } else if (making_ == Making::AtOnce) {
        const Key key(text, pixelSize);
        found = keep(key, fonts_.render(key));
    } else {
        ask(Key(text, pixelSize));
        leftOut_ = true;
        return standIn(pixelSize, place);
    }
    if (found != nullptr) drawnNow_.emplace_back(place, Key(text, pixelSize));
    return found;
}

const TextCache::Text* TextCache::use(Cached& entry) {
    entry.lastUsed = ++useCounter_;
    return entry.text.texture != nullptr ? &entry.text : nullptr;
}

// Queued for the worker once, however many frames ask before it is done.
void TextCache::ask(const Key& key) {
    if (!asked_.insert(key).second) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(key);
    }
    wake_.notify_one();
}

// What the place showed in the frame before, kept showing (and so recorded again) until the
// new text is rendered.
const TextCache::Text* TextCache::standIn(int pixelSize, Place place) {
    for (const auto& [drawnAt, key] : drawnBefore_) {
        if (drawnAt != place || key.second != pixelSize) continue;
        auto it = texts_.find(key);
        if (it == texts_.end()) continue;
        const Text* text = use(it->second);
        if (text != nullptr) drawnNow_.emplace_back(place, key);
        return text;
    }
    return nullptr;
}

// The texture is made here, on the renderer's thread; a text that cannot be rendered is kept
// as such, so that it is neither rendered nor logged again each frame.
const TextCache::Text* TextCache::keep(const Key& key, SurfacePtr surface) {
    Cached cached;
    cached.lastUsed = ++useCounter_;  // before the trim, so that the trim never drops this one
    if (surface != nullptr) {
        cached.text = {SDL_CreateTextureFromSurface(renderer_, surface.get()), surface->w, surface->h};
        if (cached.text.texture == nullptr) Log::error("platform", std::string("cannot create text texture: ") + SDL_GetError());
    }
    auto [it, inserted] = texts_.insert_or_assign(key, cached);
    trim();
    return it->second.text.texture != nullptr ? &it->second.text : nullptr;
}

void TextCache::trim() {
    while (texts_.size() > kSize) {
        auto oldest = std::min_element(texts_.begin(), texts_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        if (oldest->second.text.texture != nullptr) SDL_DestroyTexture(oldest->second.text.texture);
        texts_.erase(oldest);
    }
}

void TextCache::takeRendered() {
    std::vector<std::pair<Key, SurfacePtr>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(rendered_);
    }
    for (auto& [key, surface] : done) {
        asked_.erase(key);
        keep(key, std::move(surface));
    }
}

void TextCache::waitForWorker() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !rendering_; });
}

void TextCache::work() {
    Fonts fonts;  // this thread's own
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Key key = std::move(queue_.front());
        queue_.pop_front();
        rendering_ = true;
        lock.unlock();
        SurfacePtr surface = fonts.render(key);
        lock.lock();
        rendered_.emplace_back(std::move(key), std::move(surface));
        rendering_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace platform
