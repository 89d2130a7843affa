// orbel-example: the example game of docs/INTEGRATING.md, a banner from the ad framework.
#include <iostream>
#include <optional>

#include "apps/common/CommandLine.h"
#include "apps/common/RunOptions.h"
#include "apps/orbel-example/ExampleGame.h"
#include "platform/files/Paths.h"

int main(int argc, char** argv) {
    app::RunOptions run;
    // Set before parsing so that it stands when no frame count is given; at 60 frames a second,
    // 1200 frames are 20 seconds of waiting for the banner.
    run.frames = 1200;
    app::CommandLine line("orbel-example", "The ad framework's example game: shows a banner, printing its events",
                          run);
    line.addFrames(false);
    line.addDataDir("folder of the framework's cache files (default: orbel-example in the desktop's data folder)");
    line.addAssets();
    line.addAdServer("base address of the ad server (default: the ad settings' own)");
    if (std::optional<int> code = line.parse(argc, argv)) return *code;

    example::ExampleOptions options;
    // runExample makes this folder the platform's asset path, so the fallback must be resolved to
    // a real path here.
    options.assets = run.assetDir.empty() ? platform::assetPath() : std::filesystem::path(run.assetDir);
    options.data = run.dataDir.empty() ? platform::defaultPersistentDataPath() / "orbel-example"
                                       : std::filesystem::path(run.dataDir);
    options.adServer = run.adServer;
    // Copied whether or not they were given, so the defaults in run replace those of
    // ExampleOptions.
    options.frames = run.frames;
    options.fps = run.fps;
    return example::runExample(options, std::cout);
}
