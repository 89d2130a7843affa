#pragma once
// The limits every request runs under, kept in one place. A request that hits any of them
// ends as a connection failure whose error text names the limit. Nothing is retried.
#include <cstddef>

namespace platform {

struct HttpLimits {
    double totalSeconds;       // whole request, from start to last byte
    double stallSeconds;       // longest time without receiving a byte
    std::size_t maxBodyBytes;  // enforced while the body arrives
};

inline constexpr std::size_t kMiB = 1024 * 1024;
// Server answers (XML, reports, probes).
inline constexpr HttpLimits kAnswerLimits{30.0, 15.0, 1 * kMiB};
// Image downloads (icons, banners, interstitial slides).
inline constexpr HttpLimits kImageLimits{30.0, 15.0, 8 * kMiB};

}  // namespace platform
