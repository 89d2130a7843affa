#pragma once
// The live scene: objects in creation order, lookups by name and tag, spawning of
// templates, deferred removal, and the walks the engine's frame makes over them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/TriggerBox2D.h"

namespace engine {

class Engine;

class Scene {
public:
    explicit Scene(Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    bool hasEngine() const { return engine_ != nullptr; }

    // Makes an empty live object (no parent) and returns it. Components added to it
    // afterwards are started by start(Object&) or at the next frame.
    Object& create(std::string name, Object* parent = nullptr);

    // Deep-copies a template tree into the live scene, named "Name(Clone)", placed at a
    // world position and rotation (under `parent` when given), and starts its components.
    Object& spawn(const Object& prototype, Vec3 position, float rotationZ, Object* parent = nullptr);
    // Same, keeping the template's own position and rotation.
    Object& spawn(const Object& prototype);

    // Starts the components of a freshly built object tree (create() + add<>()).
    void start(Object& root);

    // Marks the object and its subtree removed; they stay findable until the frame ends.
    void remove(Object& object);

    // First active object in creation order with this name / tag, or null.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    // Every active object with this tag, in creation order, into `out` (cleared first).
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    bool existsWithTag(std::string_view tag) const { return findWithTag(tag) != nullptr; }

    // All live objects in creation order (removed ones included until the flush).
    const std::vector<Object*>& objects() const { return order_; }
    std::size_t size() const { return order_.size(); }

    Object* resolve(ObjectId id) const;

    // The components of a tracked kind (Component::trackedKind) on live objects, in their
    // objects' creation order and, within an object, in the order added. Removed objects'
    // components stay until the flush, as the objects do.
    const std::vector<Component*>& tracked(const TrackedKind& kind) const;
    // Changes whenever an object enters or leaves the scene, gets a component, changes
    // parent or is made active or inactive: what a cached view of the scene's structure
    // compares to know it is still current.
    std::uint64_t structureVersion() const { return structureVersion_; }

    // --- Frame walks, called by Engine in this order. ---
    // Freezes the set of objects that take part in this frame's walks: objects made
    // during the frame get their first fixed step and update on the next frame.
    void beginFrame(std::uint64_t frame);
    void fixedStep();
    // Around each fixed step: StepInterpolation components note where their objects stand
    // before the step and where it left them.
    void stepInterpolationBegins();
    void stepInterpolationEnds();
    void triggerPass();
    void update();
    // Deletes every removed object (onDestroy first, children before parents' slots free).
    void flushRemovals();
    // Removes and flushes everything (scene unload).
    void clear();

    // Called by Object when its name or tag changes or it is made active/inactive.
    void renamed(Object& object, const std::string& oldName);
    void retagged(Object& object, const std::string& oldTag);
    void activeChanged(Object& object, bool wasActiveInHierarchy);
    // Called by Object when it gets a component or a new parent.
    void attached(Component& component);
    void reparented() { ++structureVersion_; }

private:
    // Looked up by string_view without making a string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // The objects of one name or tag, in creation order, and the first active one as of a
    // structure version: a lookup repeated while nothing was activated, deactivated,
    // re-parented, added or removed (every crawler segment finding the ship each frame)
    // walks none of them.
    struct Indexed {
        static constexpr std::uint64_t kNever = ~std::uint64_t{0};
        std::vector<Object*> objects;
        mutable Object* firstActive = nullptr;
        mutable std::uint64_t firstActiveAt = kNever;
    };
    using Index = std::unordered_map<std::string, Indexed, KeyHash, std::equal_to<>>;
    struct Slot {
        std::unique_ptr<Object> object;
        std::uint32_t generation = 1;
    };

    Object& adopt(std::unique_ptr<Object> object, Object* parent);
    std::unique_ptr<Object> copyTree(const Object& prototype);
    void registerTree(Object& root);
    void startTree(Object& root);
    void insertIndex(Index& index, const std::string& key, Object& object);
    void eraseIndex(Index& index, const std::string& key, Object& object);
    Object* firstActive(const Index& index, std::string_view key) const;
    template <class F>
    void walk(F&& call);
    // Whether `object` takes part in this frame's walks (it existed when the frame began).
    template <class F>
    void walkTracked(const TrackedKind& kind, F&& call);
    bool inWalk(const Object& object) const { return object.sequence_ < walkSequenceEnd_; }
    void track(Component& component);
    void untrackRemoved();

    Engine* engine_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Object*> order_;
    Index byName_;
    Index byTag_;
    std::vector<Object*> pendingRemoval_;
    // Objects not started yet, in creation order: what beginFrame looks at instead of
    // every object (most were started when they were spawned).
    std::vector<Object*> unstarted_;
    std::vector<Object*> startScratch_;
    std::vector<TriggerBox2D*> triggerScratch_;
    std::vector<TriggerBox2D::Placement> placementScratch_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t frame_ = 0;
    std::size_t walkCount_ = 0;
    std::uint64_t walkSequenceEnd_ = 0;  // objects with a smaller sequence are in the walk
    std::vector<std::pair<const TrackedKind*, std::vector<Component*>>> tracked_;
    std::uint64_t structureVersion_ = 0;
};

}  // namespace engine
