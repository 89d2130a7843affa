/*
 * Keeps one maker per provider name and runs it when a module is asked for. Names are checked at
 * registration, so a misspelt one fails there instead of showing up later as a provider without a
 * module.
 */
#include "ads/manager/ModuleFactory.h"

#include <stdexcept>
#include <utility>

#include "ads/house/OrbelAdModule.h"
#include "ads/vocabulary/ProviderNames.h"

namespace orbel {

ModuleFactory& ModuleFactory::add(const std::string& provider, Maker maker) {
    using OrbelDatabaseIds::ProviderNames;
    if (provider != ProviderNames::OrbelAds && provider != ProviderNames::AdMob && provider != ProviderNames::AppLovin) {
        throw std::invalid_argument("ModuleFactory: \"" + provider +
                                    "\" is not a provider name (OrbelAds, AdMob, AppLovin)");
    }
    makers_[provider] = std::move(maker);
    return *this;
}

std::unique_ptr<iAdModule> ModuleFactory::create(const std::string& provider, const ModuleContext& context) const {
    const auto it = makers_.find(provider);
    if (it == makers_.end()) return nullptr;
    return it->second(context);
}

ModuleFactory ModuleFactory::withHouseAds(std::shared_ptr<HouseAdViews> views) {
    ModuleFactory factory;
    // The lambda holds its own share of the views, so they live as long as a copy of this maker
    // does, and its modules all draw through the same object.
    factory.add(OrbelDatabaseIds::ProviderNames::OrbelAds, [views = std::move(views)](const ModuleContext& context) {
        return std::make_unique<OrbelAdModule>(context.host, context.handlers, context.device, context.serverLoc,
                                               views);
    });
    return factory;
}

}  // namespace orbel
