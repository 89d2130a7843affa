#include "engine/ui/Button.h"

namespace ui {

void Button::click() {
    if (!interactable) return;
    // A callback may add listeners or remove the button; walk a count fixed at the start.
    const std::size_t count = onClick_.size();
    for (std::size_t i = 0; i < count && i < onClick_.size(); ++i) {
        if (Callback callback = onClick_[i]) callback(object());
    }
}

}  // namespace ui
