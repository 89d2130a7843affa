// libFuzzer target for the ad manager's two provider answers (GetAds, ServeAds): any bytes
// must give a result or nothing, never a crash, a hang or an unbounded allocation; an
// accepted list names a provider for every entry (possibly the empty text).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/manager/ProviderAnswers.h"

using namespace orbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto list = manager::parseAdList(text)) {
        for (const ServedAd& entry : *list) {
            if (!entry.adType) std::abort();
        }
    }
    (void)manager::parseServedProvider(text);
    return 0;
}
