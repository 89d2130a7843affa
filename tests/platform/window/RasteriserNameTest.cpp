// Which GL renderer strings count as a software rasteriser (the window then draws with SDL's
// software renderer): the names as drivers report them, and hardware ones that must not match.
#include <gtest/gtest.h>

#include <string>

#include "platform/Window.h"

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
