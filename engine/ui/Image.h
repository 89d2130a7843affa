#pragma once
// Shows a texture stretched over its element's rectangle, tinted by `color`. Without a
// texture it fills the rectangle with `color`.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/ui/Texture.h"

namespace ui {

class Image : public engine::ComponentOf<Image> {
public:
    std::shared_ptr<Texture> texture;
    engine::Color color{1, 1, 1, 1};

    // Sets the element's size to the texture's pixel width and height (zero without one).
    void setNativeSize();
};

}  // namespace ui
