#pragma once
// Something a component draws over the whole scene in screen pixels, after every sprite
// and text: stand-ins of outside services that put their own pictures on the screen (the
// simulated ad SDK's test ads). A component that also derives from Overlay is drawn while
// it is enabled and its object is active, in the scene's creation order.
namespace platform {
class Renderer;
}

namespace engine {

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void drawOverlay(platform::Renderer& renderer) = 0;
};

}  // namespace engine
