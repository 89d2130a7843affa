// orbel-example: the example game of docs/INTEGRATING.md, a banner from the ad framework.
#include <iostream>

#include <CLI/CLI.hpp>

#include "apps/orbel-example/ExampleGame.h"
#include "platform/files/Paths.h"

int main(int argc, char** argv) {
    example::ExampleOptions options;
    options.assets = platform::assetPath();
    options.data = platform::defaultPersistentDataPath() / "orbel-example";
    CLI::App cli{"The ad framework's example game: shows a banner, printing its events"};
    cli.add_option("--assets", options.assets, "folder of the game's assets")->capture_default_str();
    cli.add_option("--data-dir", options.data, "folder of the framework's cache files")->capture_default_str();
    cli.add_option("--ad-server", options.adServer, "base address of the ad server (default: the settings')");
    cli.add_option("--frames", options.frames, "frames at most, 60 a second")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    return example::runExample(options, std::cout);
}
