#pragma once
// One line of text in its element's rectangle: centred vertically, aligned left, centre
// or right. `fontSize` is in UI units, so the text scales with its layer.
#include <string>

#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace ui {

class Text : public engine::ComponentOf<Text> {
public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 32;
    engine::Color color{1, 1, 1, 1};
    Align align = Align::Center;
};

}  // namespace ui
