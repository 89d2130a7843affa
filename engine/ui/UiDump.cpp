/*
 * Turns laid-out layers into three flat JSON arrays. Each layer adds its own entry, then its
 * scaler if it has one, and then a depth-first walk appends its elements, parents before children.
 * The tree is not nested in the output: entries refer to one another by sequence number through
 * their parent and layer fields. Nothing is laid out here, so rectangles and scales are those of
 * the last layout.
 */
#include "engine/ui/UiDump.h"

#include "engine/scene/Object.h"
#include "engine/ui/Element.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Text.h"

namespace ui {
namespace {

nlohmann::json pair(engine::Vec2 v) { return nlohmann::json::array({v.x, v.y}); }

nlohmann::json rectJson(const Rect& r) { return nlohmann::json::array({r.x, r.y, r.w, r.h}); }

void describeTree(const engine::Object& node, const engine::Object& layerObject, int sortOrder, nlohmann::json& out) {
    for (const engine::Object* child : node.children()) {
        // A nested layer is described through its own entry in the layer list; walking into it
        // here would file its elements under the outer layer's sort order.
        if (child->get<Layer>() != nullptr) continue;
        const Element* e = child->get<Element>();
        // An object without an Element ends this branch: elements below it are not listed either.
        if (e == nullptr) continue;
        out.push_back({{"id", child->sequence()},
                       {"name", child->name()},
                       {"parent", node.sequence()},
                       {"layer", layerObject.sequence()},
                       {"sortOrder", sortOrder},
                       {"active", child->activeInHierarchy()},
                       {"anchors", pair(e->anchor)},
                       {"pivot", pair(e->pivot)},
                       {"anchoredPosition", pair(e->anchoredPosition)},
                       {"size", pair(e->size)},
                       {"rect", rectJson(e->pixelRect())}});
        // Must come before the recursion, which appends the children's entries and so changes what
        // back() refers to.
        if (const Text* text = child->get<Text>()) out.back()["text"] = text->text;
        describeTree(*child, layerObject, sortOrder, out);
    }
}

}  // namespace

nlohmann::json UiDump::describe(const std::vector<engine::Object*>& layers) {
    nlohmann::json layerList = nlohmann::json::array();
    nlohmann::json elements = nlohmann::json::array();
    nlohmann::json scalers = nlohmann::json::array();
    for (const engine::Object* o : layers) {
        const Layer* layer = o->get<Layer>();
        if (layer == nullptr) continue;
        layerList.push_back({{"id", o->sequence()},
                             {"name", o->name()},
                             {"sortOrder", layer->sortOrder},
                             {"active", o->activeInHierarchy()},
                             {"scale", layer->scale()},
                             {"units", pair({layer->rect().w, layer->rect().h})}});
        if (const Scaler* s = o->get<Scaler>()) {
            // scaleFactor is the scale the layer ended up with, while constantScaleFactor is the
            // scaler's own setting, so the two can differ.
            scalers.push_back({{"id", o->sequence()},
                               {"name", o->name()},
                               {"mode", scaleModeName(s->mode)},
                               {"scaleFactor", layer->scale()},
                               {"constantScaleFactor", s->scaleFactor()},
                               {"referenceResolution", pair(s->referenceResolution)},
                               {"matchWidthOrHeight", s->matchWidthOrHeight},
                               {"referencePixelsPerUnit", s->referencePixelsPerUnit}});
        }
        // The layer's object is passed as both node and layer, so its direct children carry the
        // same id as parent and layer.
        describeTree(*o, *o, layer->sortOrder, elements);
    }
    return {{"layers", layerList}, {"elements", elements}, {"scalers", scalers}};
}

}  // namespace ui
