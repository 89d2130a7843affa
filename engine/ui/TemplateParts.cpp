/*
 * Builds template objects piece by piece: makeElement creates the object under its parent and
 * fills in its Element, and addText puts a filled-in Text on an object the caller already has.
 */
#include "engine/ui/TemplateParts.h"

#include "engine/Engine.h"
#include "engine/ui/Element.h"

namespace ui {

engine::Object& makeElement(engine::Engine& engine, const std::string& name, engine::Object& parent,
                            engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
    engine::Object& o = engine.templates().make(name, &parent);
    auto& e = o.add<Element>();
    e.anchor = anchor;
    e.pivot = pivot;
    e.anchoredPosition = position;
    e.size = size;
    // Returned so that the caller can add more components or use it as the parent of the next
    // element.
    return o;
}

Text& addText(engine::Object& o, const std::string& text, float size, engine::Color colour, Text::Align align) {
    auto& t = o.add<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = colour;
    t.align = align;
    return t;
}

}  // namespace ui
