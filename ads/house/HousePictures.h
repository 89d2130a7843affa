#pragma once
// Decodes house-ad pictures on a worker thread, ahead of the show: the module hands over a
// record when it chooses it for the next show, and the view of that record takes the
// finished textures when it is built, so that only the texture upload is left to the frame.
//
// Records never change once made (a catalogue refresh makes a new one), so the worker reads
// the record it was handed, shared, and take() gives the textures of that record only.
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
    // handed over or either picture did not decode (the caller then decodes them itself,
    // as it would have anyway).
    std::optional<HouseAdTextures> take(const std::shared_ptr<const OrbelLocalAd>& record);

private:
    enum class State { Queued, Running, Done };
    struct Job {
        std::shared_ptr<const OrbelLocalAd> record;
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
