#pragma once
// Wave container: its children are the segments of one crawler (they find their
// neighbours through its child list) and it removes itself once it has none left.
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Object;
}

namespace game {

class CrawlerWave : public engine::ComponentOf<CrawlerWave> {
public:
    void update() override;
    // The container's direct children, in child order.
    const std::vector<engine::Object*>& segments() const;
};

}  // namespace game
