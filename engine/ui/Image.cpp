/*
 * Sizes an image's element to its texture, one UI unit per texture pixel; an object without an
 * element is left alone.
 */
#include "engine/ui/Image.h"

#include "engine/scene/Object.h"
#include "engine/ui/Element.h"

namespace ui {

void Image::setNativeSize() {
    Element* element = object().get<Element>();
    if (element == nullptr) return;
    element->size = texture != nullptr ? engine::Vec2{static_cast<float>(texture->width()), static_cast<float>(texture->height())}
                                       : engine::Vec2{0, 0};
}

}  // namespace ui
