/*
 * Turns shape and text calls given in output pixels into SDL drawing on a surface kScale times
 * larger, then averages that surface down and writes it as PNG. Filled shapes are broken into
 * triangles and go through triangles(), while text becomes a tinted texture, and both scale their
 * coordinates just before handing them to SDL. What is drawn later covers what was drawn earlier.
 * Fonts come from a FontCache that the canvas only refers to, so the cache has to outlive any call
 * that measures or draws text. Failures of surface, font or file creation are thrown as
 * std::runtime_error.
 */
#include "apps/orbel-ad-server/tools/ArtCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace adart {
namespace {

[[noreturn]] void sdlFail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

SDL_Color sdlColor(Color color) { return {color.r, color.g, color.b, color.a}; }

// Starts to the right of the centre and, as y grows downwards, runs clockwise on screen. The first
// point is not repeated at the end, so users close the ring themselves.
std::vector<Point> ring(Point centre, float radiusX, float radiusY, int segments) {
    std::vector<Point> points;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({centre.x + radiusX * std::cos(angle), centre.y + radiusY * std::sin(angle)});
    }
    return points;
}

// Dropping alpha needs a converted copy, which is owned here, while `picture` stays the caller's.
// The copy is freed before the result is checked, so a failed write does not leak it.
void writePng(SDL_Surface* picture, const std::filesystem::path& path, bool keepAlpha) {
    SDL_Surface* stored = keepAlpha ? picture : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB24, 0);
    if (stored == nullptr) sdlFail("cannot convert " + path.string());
    const int result = IMG_SavePNG(stored, path.c_str());
    if (stored != picture) SDL_FreeSurface(stored);
    if (result != 0) sdlFail("cannot write " + path.string());
}

// Keeps small circles round and large ones affordable: radius 10 gives 15 and is raised to 24,
// radius 40 gives 60, and from about 107 upwards the count stays at 160.
int segmentsFor(float radius) { return std::clamp(static_cast<int>(radius * 1.5f), 24, 160); }

}  // namespace

// Alpha is blended like the colour channels. The rounded result is cast to a byte without
// clamping, so t has to stay within its range; halfway from 0 to 255 is 127.5, which rounds to
// 128.
Color mix(Color from, Color to, float t) {
    const auto channel = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// The cache owns its fonts, so pointers handed out by font() end here. It must be destroyed before
// TTF_Quit.
FontCache::~FontCache() {
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* FontCache::font(int pixelSize) {
    if (const auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
    if (font == nullptr) throw std::runtime_error("cannot open font " + path_ + ": " + TTF_GetError());
    // Stored only after a successful open, so a failed size is tried again on the next request.
    fonts_[pixelSize] = font;
    return font;
}

ArtCanvas::ArtCanvas(int width, int height, FontCache& fonts) : width_(width), height_(height), fonts_(fonts) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width * kScale, height * kScale, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) sdlFail("cannot make a drawing surface");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) sdlFail("cannot make a software renderer");
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Starts the picture fully transparent, so places nothing is drawn on end up with zero alpha.
    clear({0, 0, 0, 0});
}

ArtCanvas::~ArtCanvas() {
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

// Each run of three points is one triangle, since no index list is passed, and colors must hold
// one entry per point. This is the single place where shape coordinates are multiplied by kScale,
// so callers must not scale them beforehand.
void ArtCanvas::triangles(const std::vector<Point>& points, const std::vector<Color>& colors) {
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        vertices.push_back({{points[i].x * kScale, points[i].y * kScale}, sdlColor(colors[i]), {0, 0}});
    }
    SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

void ArtCanvas::clear(Color color) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_);
    // Geometry without a texture uses the renderer's draw blend mode, so translucent shapes and
    // glows depend on this being restored.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void ArtCanvas::verticalGradient(Rect area, Color top, Color bottom) {
    const Point a{area.x, area.y}, b{area.x + area.w, area.y}, c{area.x + area.w, area.y + area.h},
        d{area.x, area.y + area.h};
    // Two triangles share the diagonal from a to c. The colours follow the same vertex order: a
    // and b lie on the top edge, c and d on the bottom one.
    triangles({a, b, c, a, c, d}, {top, top, bottom, top, bottom, bottom});
}

void ArtCanvas::fillRect(Rect area, Color color) { verticalGradient(area, color, color); }

// Builds the outline from four quarter arcs and fans it out from the middle of the area. Shading
// depends linearly on y alone, so interpolation inside the triangles yields one even vertical
// gradient. The area needs a positive height because shade() divides by it.
void ArtCanvas::fillRoundedRect(Rect area, float radius, Color top, Color bottom) {
    // Limits the radius to half the shorter side so that opposite corner arcs cannot cross: an 80
    // by 20 area with radius 15 gets 10.
    radius = std::min({radius, area.w / 2, area.h / 2});
    const int steps = 10;
    std::vector<Point> outline;
    const Point corners[] = {{area.x + area.w - radius, area.y + radius},
                             {area.x + area.w - radius, area.y + area.h - radius},
                             {area.x + radius, area.y + area.h - radius},
                             {area.x + radius, area.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= steps; ++i) {
            // Corner 0 sweeps from -90 to 0 degrees, corner 1 from 0 to 90 and so on, matching the
            // clockwise order of `corners` from the top right. The straight sides appear between
            // the last point of one arc and the first of the next.
            const float angle = std::numbers::pi_v<float> / 2 * (static_cast<float>(corner) - 1 +
                                                                  static_cast<float>(i) / steps);
            outline.push_back({corners[corner].x + radius * std::cos(angle), corners[corner].y + radius * std::sin(angle)});
        }
    }
    const Point centre{area.x + area.w / 2, area.y + area.h / 2};
    const auto shade = [&](Point p) { return mix(top, bottom, (p.y - area.y) / area.h); };
    std::vector<Point> points;
    std::vector<Color> colors;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point& p = outline[i];
        // The modulo joins the last point to the first and closes the shape.
        const Point& q = outline[(i + 1) % outline.size()];
        points.insert(points.end(), {centre, p, q});
        colors.insert(colors.end(), {shade(centre), shade(p), shade(q)});
    }
    triangles(points, colors);
}

void ArtCanvas::fillCircle(Point centre, float radius, Color color) { fillEllipse(centre, radius, radius, color); }

void ArtCanvas::fillEllipse(Point centre, float radiusX, float radiusY, Color color) {
    fillPolygon(ring(centre, radiusX, radiusY, segmentsFor(std::max(radiusX, radiusY))), color);
}

void ArtCanvas::gradientTriangle(Point a, Point b, Point c, Color colorA, Color colorB, Color colorC) {
    triangles({a, b, c}, {colorA, colorB, colorC});
}

void ArtCanvas::glow(Point centre, float radius, Color color) {
    const std::vector<Point> edge = ring(centre, radius, radius, segmentsFor(radius));
    std::vector<Point> points;
    std::vector<Color> colors;
    for (std::size_t i = 0; i < edge.size(); ++i) {
        points.insert(points.end(), {centre, edge[i], edge[(i + 1) % edge.size()]});
        // The rim keeps the centre's red, green and blue and loses only alpha; fading to
        // transparent black instead would darken the light on its way out.
        colors.insert(colors.end(), {color, color.withAlpha(0), color.withAlpha(0)});
    }
    triangles(points, colors);
}

void ArtCanvas::fillPolygon(const std::vector<Point>& outline, Color color) {
    std::vector<Point> points;
    // Four points give the triangles 0,1,2 and 0,2,3. Writing the test as i + 1 < size avoids
    // unsigned wraparound for an empty outline, and fewer than three points draw nothing.
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        points.insert(points.end(), {outline[0], outline[i], outline[i + 1]});
    }
    triangles(points, std::vector<Color>(points.size(), color));
}

// Widens the segment into a quad by moving both ends half the thickness along the normal. From
// (0,0) to (10,0) with thickness 2 the offset is (0,1), so the quad covers y from -1 to 1 and ends
// flat at both points.
void ArtCanvas::line(Point from, Point to, float thickness, Color color) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The lower bound prevents division by zero; when both ends coincide the quad has no area and
    // nothing shows.
    const float length = std::max(std::hypot(dx, dy), 0.001f);
    const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    fillPolygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
                color);
}

// Measures with the same enlarged font that text() draws with, so layout and drawing agree. The
// result keeps fractions: 100 surface pixels are 33.33 output pixels.
float ArtCanvas::textWidth(const std::string& text, int size) {
    int w = 0, h = 0;
    TTF_SizeUTF8(fonts_.font(size * kScale), text.c_str(), &w, &h);
    return static_cast<float>(w) / kScale;
}

void ArtCanvas::text(const std::string& text, Point at, int size, Color color, Align align) {
    // SDL_ttf reports an error for text of zero width, which would otherwise turn an empty string
    // into an exception.
    if (text.empty()) return;
    // Rendered in white because the colour modulation below multiplies each channel, so white
    // takes on exactly the requested colour.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(fonts_.font(size * kScale), text.c_str(), {255, 255, 255, 255});
    if (rendered == nullptr) throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, rendered);
    SDL_FreeSurface(rendered);
    if (texture == nullptr) sdlFail("cannot make a text texture");
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // From here on positions are in surface pixels, the unit of the texture's width and height, so
    // those are not scaled again.
    float x = at.x * kScale;
    if (align == Align::Center) x -= static_cast<float>(w) / 2;
    if (align == Align::Right) x -= static_cast<float>(w);
    const SDL_FRect target{x, at.y * kScale, static_cast<float>(w), static_cast<float>(h)};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopyF(renderer_, texture, nullptr, &target);
    // Runs the queued copy while its texture still exists.
    SDL_RenderFlush(renderer_);
    SDL_DestroyTexture(texture);
}

void ArtCanvas::textWithShadow(const std::string& line, Point at, int size, Color color, Align align) {
    // Grows with the text but never falls below 1.5 pixels: size 16 uses 1.5, size 48 uses 3.
    const float offset = std::max(1.5f, static_cast<float>(size) / 16);
    // Drawn before the text so that the text lies on top; its alpha follows the text's, 255
    // becoming 140.
    text(line, {at.x + offset, at.y + offset}, size, {0, 0, 0, static_cast<std::uint8_t>(color.a * 0.55f)}, align);
    text(line, at, size, color, align);
}

// Steps down one size at a time and stops at 8 even if the text is still too wide, so callers
// cannot rely on a fit for very long text. A starting size of 8 or less comes back unchanged. Each
// size tried stays open in the font cache.
int ArtCanvas::fittingSize(const std::string& line, int size, float maxWidth) {
    while (size > 8 && textWidth(line, size) > maxWidth) --size;
    return size;
}

// Any run of whitespace, line breaks included, counts as one separator, and blank input gives no
// lines.
std::vector<std::string> ArtCanvas::wrap(const std::string& line, int size, float maxWidth) {
    std::istringstream words(line);
    std::vector<std::string> lines;
    std::string word, current;
    while (words >> word) {
        const std::string candidate = current.empty() ? word : current + " " + word;
        // A word is accepted unmeasured on an empty line, so one wider than maxWidth gets a line
        // of its own, unsplit.
        if (!current.empty() && textWidth(candidate, size) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Sets one clip rectangle, replacing an earlier one instead of intersecting with it. Edges are cut
// to whole surface pixels, which are thirds of an output pixel.
void ArtCanvas::clip(Rect area) {
    const SDL_Rect scaled{static_cast<int>(area.x * kScale), static_cast<int>(area.y * kScale),
                          static_cast<int>(area.w * kScale), static_cast<int>(area.h * kScale)};
    SDL_RenderSetClipRect(renderer_, &scaled);
}

void ArtCanvas::clearClip() { SDL_RenderSetClipRect(renderer_, nullptr); }

// Box filter over kScale x kScale blocks, weighting colour by alpha so that transparent
// corners leave no dark fringe.
SDL_Surface* ArtCanvas::downsampled() const {
    // SDL may still hold queued draw commands; they must reach the surface before its pixels are
    // read directly below.
    SDL_RenderFlush(renderer_);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) sdlFail("cannot make the output surface");
    const auto* source = static_cast<const std::uint8_t*>(surface_->pixels);
    auto* target = static_cast<std::uint8_t*>(out->pixels);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};  // B, G, R premultiplied; A
            for (int sy = 0; sy < kScale; ++sy) {
                // Rows are stepped by pitch, not width times four, because SDL may pad them.
                const std::uint8_t* row = source + (y * kScale + sy) * surface_->pitch + x * kScale * 4;
                for (int sx = 0; sx < kScale; ++sx) {
                    const std::uint8_t* p = row + sx * 4;  // ARGB8888 in memory: B, G, R, A
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint32_t{p[c]} * p[3];
                    sum[3] += p[3];
                }
            }
            std::uint8_t* q = target + y * out->pitch + x * 4;
            // Dividing by the alpha sum undoes the weighting. With three opaque pixels of red 255
            // and six clear ones, red is 195075 / 765 = 255 and alpha is 765 / 9 = 85. A wholly
            // clear block would divide by zero, so it gets black.
            for (int c = 0; c < 3; ++c) q[c] = sum[3] == 0 ? 0 : static_cast<std::uint8_t>(sum[c] / sum[3]);
            q[3] = static_cast<std::uint8_t>(sum[3] / (kScale * kScale));
        }
    }
    return out;
}

void ArtCanvas::savePng(const std::filesystem::path& path, Alpha alpha) const {
    SDL_Surface* out = downsampled();
    try {
        // Alpha::Drop discards the channel without blending onto a background, so it suits only
        // pictures that are opaque throughout.
        writePng(out, path, alpha == Alpha::Keep);
    } catch (...) {
        SDL_FreeSurface(out);
        throw;
    }
    SDL_FreeSurface(out);
}

// The first frame sets the cell size for the whole sheet. The frames stay the caller's to free,
// though their blend mode is changed here.
void saveSheet(const std::vector<SDL_Surface*>& frames, int columns, const std::filesystem::path& path) {
    if (frames.empty() || columns < 1) throw std::runtime_error("a sheet needs frames");
    const int w = frames[0]->w, h = frames[0]->h;
    // Rounds up so that a partly filled last row gets space: 7 frames in 3 columns need (7 + 2) /
    // 3 = 3 rows.
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, w * columns, h * rows, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sheet == nullptr) sdlFail("cannot make a sheet surface");
    // Cells left over in the last row come out black, since the sheet is stored without alpha.
    SDL_FillRect(sheet, nullptr, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Copies pixels as they are instead of blending them with the empty sheet.
        SDL_SetSurfaceBlendMode(frames[i], SDL_BLENDMODE_NONE);
        SDL_Rect target{static_cast<int>(i % columns) * w, static_cast<int>(i / columns) * h, w, h};
        SDL_BlitSurface(frames[i], nullptr, sheet, &target);
    }
    try {
        writePng(sheet, path, false);
    } catch (...) {
        SDL_FreeSurface(sheet);
        throw;
    }
    SDL_FreeSurface(sheet);
}

}  // namespace adart
