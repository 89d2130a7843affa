/*
 * Hands the button's own object to its click callbacks.
 */
#include "engine/ui/Button.h"

namespace ui {

void Button::click() {
    if (interactable) onClick_.call(object());
}

}  // namespace ui
