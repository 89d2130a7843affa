/*
 * Keeps the switch's state and its mark in step: a change updates the mark first, then calls the
 * listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/Object.h"

namespace ui {

void Toggle::setIsOn(bool on, bool notify) {
    // Setting the current state again calls no listener.
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    if (!notify) return;
    onValueChanged_.call(object(), isOn_);
}

void Toggle::showGraphic() {
    if (graphic.empty()) return;
    if (engine::Object* mark = findDescendant(object(), graphic)) mark->setActive(isOn_);
}

}  // namespace ui
