#pragma once
// Small builders for UI templates declared in code: an element in the engine's template
// store, and a text on an element. Shared by every template that lays out a panel.
#include <string>

#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ui {

// A template object named `name` under `parent` carrying an Element with these numbers.
engine::Object& makeElement(engine::Engine& engine, const std::string& name, engine::Object& parent,
                            engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size);

Text& addText(engine::Object& o, const std::string& text, float size, engine::Color colour,
              Text::Align align = Text::Align::Center);

}  // namespace ui
