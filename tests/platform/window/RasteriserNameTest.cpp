// Which GL renderer strings count as a software rasteriser (the window then draws with SDL's
// software renderer): the names as drivers report them, and hardware ones that must not match;
// and when the machine itself says GL can only be software, before GL is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/video/Window.h"

TEST(RasteriserName, SoftwareRasterisersAreRecognisedAndHardwareIsNot) {
    struct Case {
        std::string renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},  // no context: nothing to judge by, GL is kept
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

// Whether GL is known to be software before loading it, from the variable and a device
// folder laid out in a temp directory.
TEST(RasteriserName, SoftwareGlIsKnownUpFrontFromTheVariableOrTheMissingGpuDevice) {
    const std::filesystem::path dev = std::filesystem::temp_directory_path() / ("skx-dev-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dev);
    std::filesystem::create_directories(dev / "dri");
    std::ofstream(dev / "dri" / "card0").put('\n');  // a display device without a render node
    EXPECT_EQ(platform::softwareGlReason(nullptr, dev), "no GPU: no render node in " + (dev / "dri").string());
    EXPECT_EQ(platform::softwareGlReason(nullptr, dev / "absent"), "no GPU: no render node in " + (dev / "absent" / "dri").string());

    std::ofstream(dev / "dri" / "renderD128").put('\n');
    struct Case {
        const char* variable;
        bool software;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"false", false}, {"1", true}, {"TRUE", true}, {"yes", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::softwareGlReason(c.variable, dev).empty(), !c.software) << (c.variable ? c.variable : "unset");
    }
    std::filesystem::remove(dev / "dri" / "renderD128");
    std::ofstream(dev / "nvidiactl").put('\n');  // the proprietary driver's device counts as a GPU too
    EXPECT_EQ(platform::softwareGlReason(nullptr, dev), "");
    std::filesystem::remove_all(dev);
}
