#pragma once
// An on/off switch: a tap flips `isOn`, shows or hides the descendant named `graphic`
// (the check mark) and calls the value callbacks.
#include <functional>
#include <memory>
#include <string>
#include "engine/ui/Callbacks.h"
#include "engine/ui/Selectable.h"

namespace ui {

class Toggle : public Selectable {
public:
    using Callback = std::function<void(engine::Object& self, bool isOn)>;

    std::string graphic;  // name of the descendant shown while on; empty: none

    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<Toggle>(*this); }
    void start() override { showGraphic(); }

    bool isOn() const { return isOn_; }
    // Sets the state; calls the callbacks when it changed and `notify` is set.
    void setIsOn(bool on, bool notify = true);
    void addListener(Callback callback) { onValueChanged_.add(std::move(callback)); }

protected:
    void onTap() override { setIsOn(!isOn_); }

private:
    void showGraphic();
    bool isOn_ = false;
    Callbacks<engine::Object&, bool> onValueChanged_;
};

}  // namespace ui
