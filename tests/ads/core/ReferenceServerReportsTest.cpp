// Reports of all 28 handlers against the reference ad server, checked in its SQLite store.
#include <gtest/gtest.h>

#include "apps/orbel-ad-server/AdServer.h"
#include "apps/orbel-ad-server/ReportStore.h"
#include "platform/Log.h"
#include "tests/ads/core/HandlerRows.h"

using namespace orbel;

using namespace adcoretest;

namespace {

// Follows the rows through a real server into its database, so it covers what the server parses
// and stores as well as what the router sends.
TEST(ReferenceServerReports, EveryHandlerRowLandsInTheStoreAsSent) {
    TempFolder temp;
    const std::filesystem::path db = temp.path() / "reports.sqlite";
    adserver::AdServer server(adserver::AdServer::defaultCatalogFolder(), db, 7);
    // Comes before baseUrl() is read for the settings asset below.
    server.start(0);
    SettingsAssetRig settings;
    settings.write(SettingsAssetRig::complete(server.baseUrl()));
    EngineRig rig;
    RecordingFacade facade;
    // Amazon is used here, so the id expected in the store is "skx-amazon", where the local server
    // test expects the Android one.
    OrbelAdHandlers handlers(facade, rig.host, Device::Amazon);
    platform::LogCapture log;

    for (const HandlerRow& row : handlerRows()) {
        SCOPED_TRACE(row.handler);
        facade.seen.clear();
        row.call(handlers);
        EXPECT_EQ(facade.seen, row.events);
        ASSERT_TRUE(rig.pumpUntilIdle());  // one at a time, so the store keeps the table's order
    }
    // The server is shut down before the database is read, so no report can still be on its way
    // in.
    server.stop();
    EXPECT_FALSE(log.contains("ERROR: Report Failed"));

    const std::vector<adserver::StoredReport> stored = adserver::readReports(db);
    // Stops the test on a mismatch, which keeps the index into handlerRows() below in range.
    ASSERT_EQ(stored.size(), handlerRows().size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const HandlerRow& row = handlerRows()[i];
        const adserver::AdReport& got = stored[i].report;
        SCOPED_TRACE(row.handler);
        EXPECT_EQ(got.appId, "skx-amazon");
        EXPECT_EQ(got.adSource, OrbelDatabaseIds::valueText(row.source));
        EXPECT_EQ(got.adType, OrbelDatabaseIds::valueText(row.type));
        EXPECT_EQ(got.adAction, OrbelDatabaseIds::valueText(row.action));
        EXPECT_EQ(got.adId, row.adId);
        EXPECT_EQ(got.adMessage, row.message);
    }
}

}  // namespace
