// orbel-ad-art: draws the reference catalogue's images (app icons, house banners with their
// animation sheets, interstitial slide sheets) into a folder. The output is committed; run
// it again after changing the artwork:  orbel-ad-art --out assets/adserver/images
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_ttf.h>

#include "apps/orbel-ad-server/tools/AdLayouts.h"

namespace {

using adart::ArtCanvas;
using adart::FontCache;
using adart::GameStyle;

// Draws each frame by index on a canvas of its own, so nothing carries over from one frame to the
// next, then tiles the results into one PNG with `columns` pictures a row: 16 banner frames in 4
// columns make 4 rows, 6 slides in 3 columns make 2.
void drawSheet(FontCache& fonts, int width, int height, int frames, int columns,
               void (*draw)(ArtCanvas&, const GameStyle&, int), const GameStyle& style,
               const std::filesystem::path& path) {
    std::vector<SDL_Surface*> pictures;
    for (int i = 0; i < frames; ++i) {
        ArtCanvas canvas(width, height, fonts);
        draw(canvas, style, i);
        pictures.push_back(canvas.downsampled());
    }
    adart::saveSheet(pictures, columns, path);
    // The surfaces from downsampled() belong to this function and are needed until the sheet is
    // written, so they are freed only after saveSheet.
    for (SDL_Surface* picture : pictures) SDL_FreeSurface(picture);
}

void drawGame(FontCache& fonts, const GameStyle& style, const std::filesystem::path& out) {
    {
        ArtCanvas icon(adart::kIconSize, adart::kIconSize, fonts);
        adart::drawIcon(icon, style);
        // The icon's tile leaves a margin and rounded corners unpainted, so its alpha is kept; the
        // banner below is covered edge to edge by its scene and can drop it.
        icon.savePng(out / ("icon-" + style.adId + ".png"), ArtCanvas::Alpha::Keep);
    }
    {
        ArtCanvas still(adart::kBannerWidth, adart::kBannerHeight, fonts);
        adart::drawBannerFrame(still, style, 0);
        still.savePng(out / ("banner-" + style.adId + ".png"), ArtCanvas::Alpha::Drop);
    }
    drawSheet(fonts, adart::kBannerWidth, adart::kBannerHeight, adart::kBannerFrames, 4, adart::drawBannerFrame, style,
              out / ("banner-" + style.adId + "-sheet.png"));
    drawSheet(fonts, adart::kSlideWidth, adart::kSlideHeight, adart::kSlides, 3, adart::drawSlide, style,
              out / ("interstitial-" + style.adId + "-sheet.png"));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the reference ad catalogue's images"};
    std::string out;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    app.add_option("--out", out, "folder the PNG files are written to")->required();
    app.add_option("--font", font, "TrueType font for all texts")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    // No SDL subsystem is asked for, since the pictures are drawn in memory and need no display.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "orbel-ad-art: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    try {
        std::filesystem::create_directories(out);
        // Lives inside the try block so that it is destroyed, also when drawing throws, before
        // TTF_Quit shuts the font library down.
        FontCache fonts(font);
        for (const GameStyle& style : adart::gameStyles()) {
            drawGame(fonts, style, out);
            std::printf("drew %s\n", style.adId.c_str());
        }
    } catch (const std::exception& error) {
        // The first failure ends the run: the remaining games are not drawn, files already written
        // stay, and the exit status becomes 1.
        std::fprintf(stderr, "orbel-ad-art: %s\n", error.what());
        status = 1;
    }
    TTF_Quit();
    SDL_Quit();
    return status;
}
