#pragma once
// The limits every request runs under, kept in one place. A request that hits any of them
// ends as a connection failure whose error text names the limit. Nothing is retried.
#include <cstddef>

namespace platform {

struct HttpLimits {
    double totalSeconds;       // whole request, from start to last byte
    double stallSeconds;       // longest time without receiving a byte (headers count)
    std::size_t maxBodyBytes;  // enforced while the body arrives
    // Above 0, every byte received extends totalSeconds by 1 / slowestBytesPerSecond: a
    // slow but steady link still finishes, while an answer that after totalSeconds has
    // averaged less than this rate ends as timed out.
    double slowestBytesPerSecond = 0;
};

inline constexpr std::size_t kMiB = 1024 * 1024;
// Server answers (XML, reports, probes).
inline constexpr HttpLimits kAnswerLimits{30.0, 15.0, 1 * kMiB};
// Image downloads (icons, banners, interstitial slides): a 640 KiB slide over a 20 KiB/s
// link takes 32 s, so the deadline grows with what arrives; at the 4 KiB/s floor even the
// 8 MiB cap is reached in about 35 minutes, so no transfer is held for ever.
inline constexpr HttpLimits kImageLimits{30.0, 15.0, 8 * kMiB, 4 * 1024};

}  // namespace platform
