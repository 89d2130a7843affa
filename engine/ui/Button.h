#pragma once
// A button: a tap calls every click callback in the order they were added.
#include <functional>
#include <memory>

#include "engine/ui/Callbacks.h"
#include "engine/ui/Selectable.h"

namespace ui {

class Button : public Selectable {
public:
    using Callback = std::function<void(engine::Object& self)>;

    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<Button>(*this); }

    void addListener(Callback callback) { onClick_.add(std::move(callback)); }
    void removeAllListeners() { onClick_.clear(); }
    // Presses the button as a tap would (scripted runs, tests); nothing when not interactable.
    void click();

protected:
    void onTap() override { click(); }

private:
    Callbacks<engine::Object&> onClick_;
};

}  // namespace ui
