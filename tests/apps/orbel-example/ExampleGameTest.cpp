// The integration guide's example game against the reference server on 127.0.0.1, with the
// shipped assets: its banner comes up through the facade's events, and the requests go to
// the server the app names, not to the settings asset's.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/orbel-example/ExampleGame.h"
#include "platform/files/Paths.h"
#include "tests/ads/house/HouseFixture.h"

using namespace orbel;

namespace {

TEST(ExampleGame, ShowsABannerFromTheServerTheAppNames) {
    housetest::ReferenceServerRig server;
    server.start();
    adcoretest::TempFolder data;
    const std::filesystem::path previousAssets = platform::assetPath();
    const std::filesystem::path previousData = platform::persistentDataPath();

    example::ExampleOptions options;
    options.assets = SKX_SOURCE_ASSETS;
    options.data = data.path() / "data";
    options.adServer = server.base();
    std::ostringstream out;
    const int exitCode = example::runExample(options, out);
    platform::setAssetPath(previousAssets);
    platform::setPersistentDataPath(previousData);

    EXPECT_EQ(exitCode, 0) << out.str();
    EXPECT_NE(out.str().find("OnBannerLoaded\n"), std::string::npos) << out.str();
    EXPECT_GE(server.requestsTo("/AppAds/GetAds.php"), 3u);
    EXPECT_GE(server.requestsTo("/AppAds/ServeAds.php"), 1u);
}

}  // namespace
