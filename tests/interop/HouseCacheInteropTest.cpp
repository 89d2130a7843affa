// The cache files the house-ad module writes, read back by Mono's BinaryFormatter (the C#
// program Interop.cs) member by member: a first start against the reference server with
// two sibling apps installed writes all four.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/ads/house/HouseFixture.h"
#include "tests/interop/CacheLines.h"

using namespace orbel;

namespace {

namespace fs = std::filesystem;
using namespace housetest;

// Looks through the PATH folders in order and returns the first entry the process may execute, or
// nothing. An unset PATH is treated as an empty one, and empty entries are skipped.
std::optional<fs::path> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return fs::path(folder) / program;
    }
    return std::nullopt;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Single quotes keep a path with spaces together as one shell argument.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Sends both output streams to the file, so a failed command's messages can be shown by the
// assertion. Returns the raw status of std::system, where 0 means success.
int run(const std::string& command, const fs::path& output) {
    return std::system((command + " > " + quoted(output) + " 2>&1").c_str());
}

TEST(HouseCacheInterop, TheFormatterReadsEveryFileTheModuleWrote) {
    const auto mono = onPath("mono");
    const auto mcs = onPath("mcs");
    if (!mono || !mcs) GTEST_SKIP() << "mono and mcs are not installed (Debian: mono-runtime mono-mcs)";
    TempFolder work;
    // The compiler names the assembly after this file, and BinaryFormatter records assembly names
    // in its streams, so the file name matters.
    const fs::path program = work.path() / "Skitterax.Cache.exe";
    ASSERT_EQ(run(mcs->string() + " -out:" + quoted(program) + " " + quoted(SKX_INTEROP_PROGRAM), work.path() / "mcs.log"),
              0)
        << slurp(work.path() / "mcs.log");

    DataFolderRig data;
    // The sibling apps have to be in place before the module starts, as this is the start that
    // writes the caches.
    data.installApps({"com.orbel.tumblerock", "com.orbel.zapbloom"});
    ReferenceServerRig web;
    web.start();
    {
        // The inner scope destroys the module before its files are read.
        ModuleRig start(web.base());
        start.settle();
    }
    for (const std::string file : {"installedApps.dat", "localApps.dat", "localBannerAds.dat",
                                   "localInterstitialAds.dat"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(data.exists(file));
        // Our own reader supplies the expected lines, so a file has to load here before Mono's
        // output can be judged.
        const std::optional<CacheObject> ours = FileManager::LoadObjectAt(data.cacheFile(file));
        ASSERT_TRUE(ours.has_value());
        const fs::path output = work.path() / (file + ".txt");
        ASSERT_EQ(run(mono->string() + " " + quoted(program) + " read " + quoted(data.cacheFile(file)), output), 0)
            << slurp(output);
        EXPECT_EQ(slurp(output), interop::lines(*ours));
    }
    // A fixed text guards against both readers agreeing on wrong content. The package installed
    // last is listed first.
    EXPECT_EQ(slurp(work.path() / "installedApps.dat.txt"), "text \"com.orbel.zapbloom,com.orbel.tumblerock\"\n");
}

}  // namespace
