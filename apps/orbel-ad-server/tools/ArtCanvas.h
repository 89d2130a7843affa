#pragma once
// A small drawing surface for the catalogue's artwork: filled shapes with per-vertex colours
// and text, drawn through SDL's software renderer at three times the output size and boxed
// down when saved, so that edges come out smooth.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace adart {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    Color withAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
};

// Blend towards `to` by t in [0, 1].
Color mix(Color from, Color to, float t);

struct Point {
    float x = 0;
    float y = 0;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

enum class Align { Left, Center, Right };

// TrueType fonts by pixel size, opened on first use.
class FontCache {
public:
    explicit FontCache(std::string path) : path_(std::move(path)) {}
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    TTF_Font* font(int pixelSize);  // throws std::runtime_error when the font cannot be opened

private:
    std::string path_;
    std::map<int, TTF_Font*> fonts_;
};

class ArtCanvas {
public:
    // Output size in pixels; all coordinates below are output pixels.
    ArtCanvas(int width, int height, FontCache& fonts);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    void clear(Color color);
    void verticalGradient(Rect area, Color top, Color bottom);
    void fillRect(Rect area, Color color);
    void fillRoundedRect(Rect area, float radius, Color top, Color bottom);
    void fillCircle(Point centre, float radius, Color color);
    void fillEllipse(Point centre, float radiusX, float radiusY, Color color);
    // Soft light: `color` at the centre fading to transparent at the radius.
    void glow(Point centre, float radius, Color color);
    // Convex polygons only (filled as a fan from the first point).
    void fillPolygon(const std::vector<Point>& points, Color color);
    void line(Point from, Point to, float thickness, Color color);
    void gradientTriangle(Point a, Point b, Point c, Color colorA, Color colorB, Color colorC);

    float textWidth(const std::string& text, int size);
    // `top` is the top of the text line.
    void text(const std::string& text, Point at, int size, Color color, Align align = Align::Left);
    void textWithShadow(const std::string& text, Point at, int size, Color color, Align align = Align::Left);
    // The largest size up to `size` at which the text fits in `maxWidth`.
    int fittingSize(const std::string& text, int size, float maxWidth);
    // Greedy word wrap into lines no wider than `maxWidth`.
    std::vector<std::string> wrap(const std::string& text, int size, float maxWidth);

    // Restricts drawing to `area` until clearClip().
    void clip(Rect area);
    void clearClip();

    // The finished picture at output size (caller frees it with SDL_FreeSurface).
    SDL_Surface* downsampled() const;
    // Throws std::runtime_error when the file cannot be written. An opaque picture is
    // stored without its alpha channel, which keeps the file smaller.
    enum class Alpha { Keep, Drop };
    void savePng(const std::filesystem::path& path, Alpha alpha) const;

private:
    static constexpr int kScale = 3;
    int width_;
    int height_;
    FontCache& fonts_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;

    void triangles(const std::vector<Point>& points, const std::vector<Color>& colors);
};

// Lays equally sized opaque frames out left to right, top to bottom, and writes the sheet.
void saveSheet(const std::vector<SDL_Surface*>& frames, int columns, const std::filesystem::path& path);

}  // namespace adart
