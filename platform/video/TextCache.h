#pragma once
// Rendered texts of an SDL renderer, kept as textures by string and pixel size (the least
// recently drawn go first past kSize). Rendering a text with SDL_ttf takes 0.5-2 ms (a font
// size's first use more), and a panel coming up brings half a dozen: in a window they are
// rendered on a worker thread with fonts of its own, and a frame that asks for a text not done
// yet goes without it (leftOut(), so that the window draws the next frame, which has it).
// Only the texture is made on the frame thread, from the worker's surface. Meanwhile a text
// that changes in place (a score, a countdown) stands in with the one drawn at that place in
// the frame before, so a label whose string changes every frame lags instead of vanishing.
// Off-screen
// renderers (screenshots, headless runs) render each text at once, so their pictures stay the
// same run to run.
#include <SDL.h>
#include <SDL_ttf.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/video/Making.h"

namespace platform {

class TextCache {
public:
    // `renderer` makes the textures; it must outlive the cache.
    TextCache(SDL_Renderer* renderer, Making making);
    ~TextCache();  // stops the worker; texts being rendered are dropped
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;  // white: a draw tints it by colour modulation
        int w = 0, h = 0;
    };
    // Where a text is drawn: its anchor point and alignment.
    struct Place {
        float x = 0, y = 0;
        int align = 0;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // The texture of `text` at `pixelSize` (DejaVu Sans Bold) drawn at `place`. While it is
    // being rendered on the worker (ask again in a later frame): the text drawn at the same
    // place and size in the frame before, if any, else null. Null too when it cannot be
    // rendered.
    const Text* find(const std::string& text, int pixelSize, Place place);
    // Starts a frame: forgets what the last one left out.
    void newFrame();
    // Whether a text asked for since newFrame() was still being rendered.
    bool leftOut() const { return leftOut_; }
    // Waits until every text asked for is rendered (tests); the next find() takes them.
    void waitForWorker();

    static constexpr std::size_t kSize = 256;

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;
    using Key = std::pair<std::string, int>;
    // Orders keys, and finds one by a string it does not own (no copy for a text drawn again).
    struct KeyOrder {
        using is_transparent = void;
        using View = std::pair<std::string_view, int>;
        static View view(const Key& key) { return {key.first, key.second}; }
        static View view(const View& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a) < view(b);
        }
    };

    // Fonts by pixel size, opened on first use by the thread that renders with them.
    class Fonts {
    public:
        Fonts() = default;
        ~Fonts();
        Fonts(const Fonts&) = delete;
        Fonts& operator=(const Fonts&) = delete;
        // The text in white; null (logged) when it cannot be rendered.
        SurfacePtr render(const Key& key);

    private:
        TTF_Font* font(int pixelSize);
        std::map<int, TTF_Font*> fonts_;
    };

private:
    struct Cached {
        Text text;  // texture null: the text could not be rendered (not tried again)
        std::uint64_t lastUsed = 0;
    };
    const Text* keep(const Key& key, SurfacePtr surface);
    const Text* use(Cached& entry);
    void ask(const Key& key);
    const Text* standIn(int pixelSize, Place place);
    void trim();
    void takeRendered();
    void work();

    SDL_Renderer* renderer_;
    Making making_;
    std::map<Key, Cached, KeyOrder> texts_;
    std::uint64_t useCounter_ = 0;
    bool leftOut_ = false;
    // The texts drawn, and where, in the frame before and in this one.
    std::vector<std::pair<Place, Key>> drawnBefore_;
    std::vector<std::pair<Place, Key>> drawnNow_;
    Fonts fonts_;  // texts rendered at once

    // The worker's side: keys asked for (in order) and surfaces rendered, under mutex_.
    std::set<Key> asked_;  // the frame thread's: asked and not yet taken
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Key> queue_;
    std::vector<std::pair<Key, SurfacePtr>> rendered_;
    bool rendering_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
