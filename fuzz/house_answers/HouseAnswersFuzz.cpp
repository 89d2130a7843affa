// libFuzzer target for the house-ad module's XML answers: any bytes, read as each of the
// three answers, must give a result or nothing, never a crash, a hang or an unbounded
// allocation; what is accepted must keep the parser's promises (ids present and unique,
// delays finite and not negative).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "ads/house/HouseAnswers.h"
#include "platform/Log.h"

using namespace orbel;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

template <class Answer, class Id>
void checkList(const Answer& answer, Id idOf) {
    std::set<std::string> ids;
    for (const auto& entry : answer.entries) {
        require(!idOf(entry).empty());
        require(ids.insert(idOf(entry)).second);
    }
    for (const std::string& kept : answer.keptIds) require(ids.insert(kept).second);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using OrbelDatabaseIds::AdType;
    if (auto apps = house::parseAppList(text)) {
        checkList(*apps, [](const house::AppEntry& e) { return e.adId; });
        for (const house::AppEntry& e : apps->entries) require(!e.appId.empty());
    }
    for (AdType type : {AdType::Banner, AdType::Interstitial}) {
        if (auto ads = house::parseCatalogue(text, type)) {
            checkList(*ads, [](const house::CatalogueEntry& e) { return e.id; });
            for (const house::CatalogueEntry& e : ads->entries) {
                require(!e.link.empty());
                require(std::isfinite(e.delay) && e.delay >= 0.0f);
            }
        }
        if (auto served = house::parseServedAd(text, type)) require(std::isfinite(served->delay) && served->delay >= 0.0f);
    }
    return 0;
}
