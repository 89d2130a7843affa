#pragma once
// Decodes house-ad pictures on a worker thread, ahead of the show: the module hands over a
// record when it chooses it for the next show, and the view of that record takes the
// finished textures when it is built, so that only the texture upload is left to the frame.
//
// The worker decodes a copy of the record, so a record refreshed in place after it was
// handed over is never read from two threads; take() gives the textures only for a record
// still equal to that copy.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ads/vocabulary/OrbelLocalAd.h"

namespace ui {
class Texture;
}

namespace orbel {

// A house ad's still image and animation sheet, named as OrbelLocalAd's GetTexture* name them.
struct HouseAdTextures {
    std::shared_ptr<ui::Texture> banner;
    std::shared_ptr<ui::Texture> animated;
};

class HousePictures {
public:
    // Records whose decodes are kept (waiting or done) until they are taken; handing over
    // more drops the oldest.
    static constexpr std::size_t kKeptRecords = 4;

    HousePictures();
    // Finishes the decode under way; queued ones are dropped.
    ~HousePictures();
    HousePictures(const HousePictures&) = delete;
    HousePictures& operator=(const HousePictures&) = delete;

    // Queues the record's pictures for decoding (again, when it was queued before).
    void prepare(const std::shared_ptr<const OrbelLocalAd>& record);
    // The record's decoded textures, waiting for its decode when it is not done yet (shows
    // come seconds after the choice, so in play it is); nothing when the record was not
    // handed over, has changed since, or either picture did not decode (the caller then
    // decodes them itself, as it would have anyway).
    std::optional<HouseAdTextures> take(const std::shared_ptr<const OrbelLocalAd>& record);

private:
    enum class State { Queued, Running, Done };
    struct Job {
        const OrbelLocalAd* key = nullptr;
        OrbelLocalAd copy;
        State state = State::Queued;
        HouseAdTextures textures;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> jobs_;  // oldest first
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace orbel
