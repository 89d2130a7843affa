// Fills on SDL's software renderer over a surface in the window's format (XRGB8888): the
// continue offer's full-screen dim (540 × 960) and a button-sized fill (360 × 80), blended
// by SDL (SDL_RenderFillRectF in BLEND mode, what the renderer did before) and by the
// renderer's own path (SurfaceFill through SdlRenderer::fillRect); an opaque fill, SDL's plain
// fill without blending, is the yardstick in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "platform/video/SdlRenderer.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Output {
    Output() {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<platform::SdlRenderer>(sdl, surface);  // owns both
        renderer->clear({0.2f, 0.4f, 0.6f, 1});
    }
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<platform::SdlRenderer> renderer;
};

float width(const benchmark::State& state) { return static_cast<float>(state.range(0)); }
float height(const benchmark::State& state) { return static_cast<float>(state.range(1)); }

void SdlBlendedFill(benchmark::State& state) {
    Output out;
    const SDL_FRect rect{0, 0, width(state), height(state)};
    SDL_SetRenderDrawBlendMode(out.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(out.sdl, 0, 0, 0, 153);
    for (auto _ : state) {
        SDL_RenderFillRectF(out.sdl, &rect);
        SDL_RenderFlush(out.sdl);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void fill(benchmark::State& state, float alpha) {
    Output out;
    for (auto _ : state) {
        out.renderer->fillRect(0, 0, width(state), height(state), {0, 0, 0, alpha});
        SDL_RenderFlush(out.sdl);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void SurfaceFillBlended(benchmark::State& state) { fill(state, 0.6f); }
void OpaqueFill(benchmark::State& state) { fill(state, 1); }

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({kWidth, kHeight})->Args({360, 80})->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(OpaqueFill)->Apply(sizes);
BENCHMARK(SdlBlendedFill)->Apply(sizes);
BENCHMARK(SurfaceFillBlended)->Apply(sizes);

}  // namespace
