#pragma once
// Makes provider modules by provider name. The ad manager asks it for a module the first
// time a provider is needed; whoever builds the framework registers the modules the build
// links ("OrbelAds" through withHouseAds, "AdMob" by the code that links the AdMob module,
// recording fakes in tests). A provider with no maker has no module in this build.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/iAdModule.h"

namespace engine {
class Component;
}

namespace orbel {

class HouseAdViews;
class OrbelAdHandlers;

// What a module is made with. References outlive the module (the manager's host, its
// event router).
struct ModuleContext {
    engine::Component& host;        // runs the module's routines
    OrbelAdHandlers& handlers;      // receives the module's ad events
    OrbelDatabaseIds::Device device;  // Development already replaced by DevTarget
    std::string serverLoc;          // the ad server's base address
};

class ModuleFactory {
public:
    // Makes one module; may throw (a configuration error of the module), which the manager
    // logs before leaving that provider out.
    using Maker = std::function<std::unique_ptr<iAdModule>(const ModuleContext&)>;

    // Registers (or replaces) the maker of a provider. Throws std::invalid_argument for a
    // name that is not a provider name ("OrbelAds", "AdMob", "AppLovin").
    ModuleFactory& add(const std::string& provider, Maker maker);
    bool has(const std::string& provider) const { return makers_.count(provider) != 0; }
    // A new module, or null when the provider has no maker. Exceptions of the maker pass.
    std::unique_ptr<iAdModule> create(const std::string& provider, const ModuleContext& context) const;

    // A factory with the house-ad module registered, drawing its ads through `views`.
    static ModuleFactory withHouseAds(std::shared_ptr<HouseAdViews> views);

private:
    std::map<std::string, Maker> makers_;
};

}  // namespace orbel
