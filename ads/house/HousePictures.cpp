/*
 * One worker thread shares a mutex-guarded deque of jobs with its callers. prepare() queues a job,
 * run() decodes it with the lock released, and take() waits for Done and removes it. A single
 * condition variable signals new work, finished work and the stop, so each wait tests its own
 * condition.
 */
#include "ads/house/HousePictures.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/ui/Texture.h"
#include "platform/video/Image.h"

namespace orbel {

namespace {

// Decoded without a log line: a picture that fails here is left to the view, which decodes
// it again on the frame thread and logs and shows a placeholder as it always did.
std::shared_ptr<ui::Texture> quietTexture(const OrbelLocalAd& ad, const NullableBytes& bytes, const char* what) {
    if (!bytes || bytes->empty()) return nullptr;
    std::string error;
    std::optional<platform::Image> image = platform::tryDecodeImage(std::span(*bytes), error);
    if (!image) return nullptr;
    return std::make_shared<ui::Texture>(ad.PictureName(what), std::move(*image));
}

}  // namespace

// worker_ is declared last in the class, so the mutex, the deque and the flag exist before run()
// can touch them.
HousePictures::HousePictures() : worker_([this] { run(); }) {}

HousePictures::~HousePictures() {
    {
        // Set under the lock, so the worker cannot miss the stop between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void HousePictures::prepare(const std::shared_ptr<const OrbelLocalAd>& record) {
    if (!record) return;
    auto job = std::make_shared<Job>();
    job->record = record;
    {
        std::lock_guard lock(mutex_);
        // Keeps at most one job per record and moves a repeated record to the newest place.
        std::erase_if(jobs_, [&](const std::shared_ptr<Job>& old) { return old->record == record; });
        if (jobs_.size() >= kKeptRecords) jobs_.pop_front();
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

std::optional<HouseAdTextures> HousePictures::take(const std::shared_ptr<const OrbelLocalAd>& record) {
    if (!record) return std::nullopt;
    std::unique_lock lock(mutex_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(),
                           [&](const std::shared_ptr<Job>& job) { return job->record == record; });
    if (it == jobs_.end()) return std::nullopt;
    // A reference of our own: the wait releases the lock, and prepare() may then drop the job from
    // the deque and invalidate the iterator.
    std::shared_ptr<Job> job = *it;
    changed_.wait(lock, [&] { return job->state == State::Done; });
    std::erase(jobs_, job);
    if (!job->textures.banner || !job->textures.animated) return std::nullopt;
    return std::move(job->textures);
}

void HousePictures::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto queued = [&] {
            return std::find_if(jobs_.begin(), jobs_.end(),
                                [](const std::shared_ptr<Job>& job) { return job->state == State::Queued; });
        };
        changed_.wait(lock, [&] { return stopping_ || queued() != jobs_.end(); });
        if (stopping_) return;
        // The lock has been held since the predicate was true, so this second search finds a job
        // too, the oldest one queued.
        std::shared_ptr<Job> job = *queued();
        job->state = State::Running;
        lock.unlock();
        const OrbelLocalAd& ad = *job->record;
        HouseAdTextures textures{quietTexture(ad, ad.Ad_Banner, "banner"),
                                 quietTexture(ad, ad.Ad_Animated, "animation")};
        lock.lock();
        // Textures and state change under one lock, so a waiter that sees Done also sees the
        // textures.
        job->textures = std::move(textures);
        job->state = State::Done;
        changed_.notify_all();
    }
}

}  // namespace orbel
