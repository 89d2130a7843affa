#pragma once
// Marks a button, toggle or slider (a UI one, or a world-space engine::Button) as one the
// keyboard and a game pad can reach: Tab and the arrows move a visible focus between the
// marked controls of the topmost screen, Enter (pad A) presses the focused one, or the
// screen's default when nothing has the focus yet, and Escape (pad B) presses the screen's
// back control.
#include <memory>

#include "engine/scene/Component.h"

namespace ui {

class Focusable : public engine::ComponentOf<Focusable> {
public:
    enum class Role { Plain, Default, Back, DefaultAndBack };

    Focusable() = default;
    explicit Focusable(Role r) : role(r) {}

    Role role = Role::Plain;

    bool isDefault() const { return role == Role::Default || role == Role::DefaultAndBack; }
    bool isBack() const { return role == Role::Back || role == Role::DefaultAndBack; }
};

}  // namespace ui
