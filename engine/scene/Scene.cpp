/*
 * Owns the live objects in generational slots and drives their frame. Objects enter through
 * adopt(), which gives them a slot, an id and a rising sequence number and enters them in the
 * name, tag and kind lists; startTree() then runs their hooks. beginFrame() fixes which objects
 * the frame's walks cover, so later arrivals wait. remove() only marks, and flushRemovals()
 * deletes, which keeps raw pointers usable while callbacks run. Changes of structure or activity
 * raise structureVersion_, which outdates the cached answers of find() and findWithTag().
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/time/StepInterpolation.h"
#include "engine/scene/TriggerBox2D.h"

namespace engine {
namespace {

// Pre-order list of a subtree (iterative: template depth is data, not trusted to be small).
void collectTree(Object& root, std::vector<Object*>& out) {
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        // Pushed in reverse so the first child is popped first: a root with children A (holding
        // A1) and B comes out as root, A, A1, B.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
}

bool bySequence(const Object* a, const Object* b) { return a->sequence() < b->sequence(); }

}  // namespace

Scene::Scene(Engine* engine) : engine_(engine) {}

Scene::~Scene() { clear(); }

Object& Scene::create(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(std::move(name), this);
    return adopt(std::move(object), parent);
}

// Starts nothing, so the caller can still place the tree or add components; spawn() starts it
// afterwards, and otherwise beginFrame() does.
Object& Scene::adopt(std::unique_ptr<Object> object, Object* parent) {
    Object& root = *object;
    // Hand the tree's objects to slots; the root's unique_ptr owns only the root, children
    // were released into the tree by copyTree and are re-owned here one by one.
    std::vector<Object*> tree;
    collectTree(root, tree);
    // Ownership is given up before the loop because the root is also in `tree` and its slot takes
    // it over; keeping both owners would delete it twice.
    object.release();
    for (Object* o : tree) {
        std::uint32_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        slots_[index].object.reset(o);
        o->scene_ = this;
        o->id_ = {index, slots_[index].generation};
        // Sequence numbers only grow and objects are appended as they get them, so order_ stays in
        // creation order and the index lists can be sorted by this number.
        o->sequence_ = nextSequence_++;
        o->bornFrame_ = frame_;
        order_.push_back(o);
        unstarted_.push_back(o);
        insertIndex(byName_, o->name_, *o);
        insertIndex(byTag_, o->tag_, *o);
        for (auto& c : o->components_) track(*c);
    }
    ++structureVersion_;
    if (parent != nullptr) {
        root.parent_ = parent;
        parent->children_.push_back(&root);
    }
    return root;
}

// Fills the fields directly instead of through attach() and setParent(): the copy has no id yet,
// and tracking is left to adopt(). Local transform values are copied, so the children keep their
// placement relative to the new root.
std::unique_ptr<Object> Scene::copyTree(const Object& prototype) {
    auto copy = std::make_unique<Object>(prototype.name_, this);
    copy->tag_ = prototype.tag_;
    copy->active_ = prototype.active_;
    copy->transform_.setLocalPosition(prototype.transform_.localPosition());
    copy->transform_.setLocalRotationZ(prototype.transform_.localRotationZ());
    copy->transform_.setLocalScale(prototype.transform_.localScale());
    for (const auto& component : prototype.components_) {
        auto c = component->clone();
        c->object_ = copy.get();
        c->started_ = false;
        copy->components_.push_back(std::move(c));
    }
    for (const Object* child : prototype.children_) {
        std::unique_ptr<Object> childCopy = copyTree(*child);
        childCopy->parent_ = copy.get();
        // Released to a raw pointer, so the child has no owner until adopt() puts it into a slot;
        // the returned tree must therefore go there.
        copy->children_.push_back(childCopy.release());
    }
    return copy;
}

Object& Scene::spawn(const Object& prototype, Vec3 position, float rotationZ, Object* parent) {
    std::unique_ptr<Object> copy = copyTree(prototype);
    copy->name_ = prototype.name_ + "(Clone)";
    Object& root = adopt(std::move(copy), parent);
    // The placement is set after adopt() has linked the parent, since it is meant in world space,
    // and before startTree(), so that start() already sees the final position.
    root.transform_.setPosition(position);
    root.transform_.setRotationZ(rotationZ);
    startTree(root);
    return root;
}

Object& Scene::spawn(const Object& prototype) {
    // The prototype's local values are passed on as the world placement.
    return spawn(prototype, prototype.transform_.localPosition(), prototype.transform_.localRotationZ());
}

void Scene::start(Object& root) { startTree(root); }

void Scene::startTree(Object& root) {
    std::vector<Object*> tree;
    collectTree(root, tree);
    std::vector<Component*> fresh;
    for (Object* o : tree) {
        // Marked even on inactive objects, whose components are not started here: activeChanged()
        // starts components only on objects with this mark, once they become active.
        o->started_ = true;
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components_) {
            if (!c->started_) fresh.push_back(c.get());
        }
    }
    // All of the tree's components exist before any of them starts, so a start() can
    // find its siblings. Start first, then enable.
    for (Component* c : fresh) {
        // Set before the call, so a start() that switches its own object off and on again does not
        // get started a second time through activeChanged().
        c->started_ = true;
        c->start();
    }
    for (Component* c : fresh) c->onEnable();
}

void Scene::remove(Object& object) {
    if (object.removed_) return;
    std::vector<Object*> tree;
    collectTree(object, tree);
    // Marking leaves the objects resolvable and in the scene's lists until the flush, so code
    // holding pointers to them can finish.
    for (Object* o : tree) {
        // A descendant removed earlier is already pending; a second entry would run its
        // onDestroy() twice and free its slot twice.
        if (o->removed_) continue;
        o->removed_ = true;
        pendingRemoval_.push_back(o);
        if (engine_ != nullptr) engine_->routines().stopHostedBy(*o);
    }
}

Object* Scene::resolve(ObjectId id) const {
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    // If slot 5 had generation 1 when a handle was made and its object has since been flushed, the
    // slot has moved on to 2 and the handle {5, 1} gives null, even when a new object lives there.
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

const std::vector<Component*>& Scene::tracked(const TrackedKind& kind) const {
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const std::vector<Component*> none;
    for (const auto& [k, list] : tracked_) {
        // Kinds are told apart by address; the name inside plays no part.
        if (k == &kind) return list;
    }
    return none;
}

void Scene::attached(Component& component) {
    track(component);
    ++structureVersion_;
}

void Scene::track(Component& component) {
    const TrackedKind* kind = component.trackedKind();
    if (kind == nullptr) return;
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [kind](const auto& entry) { return entry.first == kind; });
    if (it == tracked_.end()) it = tracked_.insert(tracked_.end(), {kind, {}});
    std::vector<Component*>& list = it->second;
    // After every component of the same object: the new one is its object's last.
    auto later = [](const Object* o, const Component* c) { return o->sequence() < c->object().sequence(); };
    // With components of objects 1, 1 and 4 in the list, a new one of object 1 goes to position 2.
    // This keeps an object's components next to each other, which triggerPass() relies on to take
    // one box per object.
    list.insert(std::upper_bound(list.begin(), list.end(), &component.object(), later), &component);
}

void Scene::untrackRemoved() {
    for (auto& entry : tracked_) {
        std::erase_if(entry.second, [](const Component* c) { return c->object().removed(); });
    }
}

void Scene::insertIndex(Index& index, const std::string& key, Object& object) {
    Indexed& entry = index[key];
    // A rename or retag does not raise structureVersion_, so the cached answer for this key has to
    // be dropped by hand here and in eraseIndex().
    entry.firstActiveAt = Indexed::kNever;
    std::vector<Object*>& list = entry.objects;
    // A new object has the highest sequence number and is simply appended. An older one arriving
    // by rename is inserted in its place, so the first active match is still the earliest created.
    if (list.empty() || list.back()->sequence_ < object.sequence_) {
        list.push_back(&object);
    } else {
        list.insert(std::upper_bound(list.begin(), list.end(), &object, bySequence), &object);
    }
}

void Scene::eraseIndex(Index& index, const std::string& key, Object& object) {
    auto it = index.find(key);
    if (it == index.end()) return;
    it->second.firstActiveAt = Indexed::kNever;
    std::vector<Object*>& list = it->second.objects;
    // The search relies on the list's sequence order; the pointer check then covers an object that
    // is not listed under this key.
    auto pos = std::lower_bound(list.begin(), list.end(), &object, bySequence);
    if (pos != list.end() && *pos == &object) list.erase(pos);
}

Object* Scene::firstActive(const Index& index, std::string_view key) const {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    const Indexed& entry = it->second;
    // The list is scanned once per structure version and the result reused, including a null
    // result. Any new operation that changes whether an object is active in the hierarchy must
    // therefore raise the version, or lookups return stale objects.
    if (entry.firstActiveAt != structureVersion_) {
        auto active = std::find_if(entry.objects.begin(), entry.objects.end(),
                                   [](const Object* o) { return o->activeInHierarchy(); });
        entry.firstActive = active != entry.objects.end() ? *active : nullptr;
        entry.firstActiveAt = structureVersion_;
    }
    return entry.firstActive;
}

Object* Scene::find(std::string_view name) const { return firstActive(byName_, name); }

Object* Scene::findWithTag(std::string_view tag) const { return firstActive(byTag_, tag); }

void Scene::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    // The buffer is replaced, not added to, so a caller can pass the same vector again and reuse
    // its memory.
    out.clear();
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    for (Object* o : it->second.objects) {
        if (o->activeInHierarchy()) out.push_back(o);
    }
}

std::vector<Object*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    findAllWithTag(tag, out);
    return out;
}

void Scene::renamed(Object& object, const std::string& oldName) {
    eraseIndex(byName_, oldName, object);
    insertIndex(byName_, object.name_, object);
}

void Scene::retagged(Object& object, const std::string& oldTag) {
    eraseIndex(byTag_, oldTag, object);
    insertIndex(byTag_, object.tag_, object);
}

void Scene::activeChanged(Object& object, bool wasActiveInHierarchy) {
    // Raised before any hook runs, so a find() made inside onEnable() or onDisable() already sees
    // the new state.
    ++structureVersion_;
    bool now = object.activeInHierarchy();
    if (now == wasActiveInHierarchy) return;
    // Walk the subtree, skipping branches under descendants that are inactive themselves:
    // their state in the hierarchy does not change.
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != &object && !o->active_) continue;
        // Children are queued before this object's hooks run, so a child that a hook attaches to
        // it is not visited by this walk.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        if (!now && engine_ != nullptr) engine_->routines().stopHostedBy(*o);
        // Objects not yet started are left to startTree(), which runs their start() and onEnable()
        // together.
        if (!o->started_) continue;
        for (auto& c : o->components_) {
            if (now) {
                if (!c->started_) {
                    c->started_ = true;
                    c->start();
                }
                // Here each component is started and enabled before the next one, unlike in
                // startTree(), where the whole tree starts before any is enabled.
                c->onEnable();
            } else if (c->started_) {
                c->onDisable();
            }
        }
    }
}

void Scene::beginFrame(std::uint64_t frame) {
    frame_ = frame;
    // Both limits are taken before the starts below, so objects that a start() spawns lie beyond
    // them and are first walked next frame.
    walkCount_ = order_.size();
    walkSequenceEnd_ = nextSequence_;
    // Objects built with create() + add<>() and never started explicitly start now; those
    // made meanwhile wait for the next frame.
    std::vector<Object*>& waiting = startScratch_;
    // The list is swapped out because a start() may create objects, which append to unstarted_ and
    // would disturb a loop over it.
    waiting.swap(unstarted_);
    for (Object* o : waiting) {
        if (!o->started_ && o->parent_ == nullptr) startTree(*o);
    }
    // A child that is not started yet starts with its root, or here once it has no parent.
    std::erase_if(waiting, [](const Object* o) { return o->started_; });
    // The children still waiting are kept ahead of the new arrivals, and the swap afterwards
    // leaves both vectors their memory for the next frame.
    waiting.insert(waiting.end(), unstarted_.begin(), unstarted_.end());
    unstarted_.swap(waiting);
    waiting.clear();
}

template <class F>
void Scene::walk(F&& call) {
    // Index loops: callbacks may spawn (appending to order_) or add components.
    for (std::size_t i = 0; i < walkCount_ && i < order_.size(); ++i) {
        Object* o = order_[i];
        // Checked once per object: a component that switches its object off does not stop the
        // later components of that object in this walk, only in the next.
        if (!o->activeInHierarchy()) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->enabled_ && c->started_) call(*c);
        }
    }
}

void Scene::fixedStep() {
    walk([](Component& c) { c.fixedUpdate(); });
}

template <class F>
void Scene::walkTracked(const TrackedKind& kind, F&& call) {
    // Index loop over a copy-free list: the calls only note positions, they add nothing.
    const std::vector<Component*>& list = tracked(kind);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        const Object& o = c->object();
        if (inWalk(o) && c->enabled_ && c->started_ && o.activeInHierarchy()) call(*c);
    }
}

void Scene::stepInterpolationBegins() {
    // The cast relies on the list holding only components whose trackedKind() returned this very
    // kind.
    walkTracked(StepInterpolation::kind, [](Component& c) { static_cast<StepInterpolation&>(c).stepBegins(); });
}

void Scene::stepInterpolationEnds() {
    walkTracked(StepInterpolation::kind, [](Component& c) { static_cast<StepInterpolation&>(c).stepEnds(); });
}

void Scene::update() {
    walk([](Component& c) { c.update(); });
}

void Scene::triggerPass() {
    std::vector<TriggerBox2D*>& boxes = triggerScratch_;
    boxes.clear();
    // An object's first box speaks for it.
    const Object* previous = nullptr;
    for (Component* c : tracked(TriggerBox2D::kind)) {
        const Object& o = c->object();
        if (&o == previous) continue;
        // Set before the filter below, so an object whose first box is disabled takes no part,
        // even if it has a second, enabled one.
        previous = &o;
        if (inWalk(o) && c->enabled_ && o.activeInHierarchy()) boxes.push_back(static_cast<TriggerBox2D*>(c));
    }
    // Each object's world placement once per pass, taken again only when a callback has
    // moved something since (the pairs after it then see the move, as they always did).
    std::vector<TriggerBox2D::Placement>& placed = placementScratch_;
    std::uint64_t placedAt = 0;
    auto place = [&] {
        placed.clear();
        for (const TriggerBox2D* box : boxes) placed.push_back(box->placement());
        placedAt = Transform::changes();
    };
    place();
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        // Starting at a + 1 tests each pair once and no box against itself: three boxes give
        // (0,1), (0,2) and (1,2). The list stays fixed during the pass, so boxes added by a
        // callback wait for the next one.
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            // Must come before the overlap test, as the callbacks of an earlier pair may have
            // moved either box.
            if (Transform::changes() != placedAt) place();
            if (!boxes[a]->overlaps(placed[a], *boxes[b], placed[b])) continue;
            Object& first = boxes[a]->object();
            Object& second = boxes[b]->object();
            // Indexed because a callback may add a component to this object and reallocate the
            // vector. Both objects get their calls once the pair overlapped, even if the first
            // one's callbacks move them apart.
            for (std::size_t j = 0; j < first.components_.size(); ++j) {
                if (first.components_[j]->started_) first.components_[j]->onTriggerStay2D(second);
            }
            for (std::size_t j = 0; j < second.components_.size(); ++j) {
                if (second.components_[j]->started_) second.components_[j]->onTriggerStay2D(first);
            }
        }
    }
}

void Scene::flushRemovals() {
    // onDestroy may remove further objects; keep flushing until nothing is pending.
    while (!pendingRemoval_.empty()) {
        std::vector<Object*> batch;
        // Swapped out so that a remove() called from onDestroy() fills the emptied list and gets
        // its own round.
        batch.swap(pendingRemoval_);
        // Makes onDestroy() run in creation order, whatever the order of the remove() calls was.
        std::sort(batch.begin(), batch.end(), bySequence);
        for (Object* o : batch) {
            if (!o->started_) continue;
            for (auto& c : o->components_) {
                if (c->started_) c->onDestroy();
            }
        }
        // Nothing is deleted until all links are cut, because this step reads the names, tags and
        // parents of objects in the batch. A parent that is itself removed keeps its child list,
        // as it is going away too.
        for (Object* o : batch) {
            eraseIndex(byName_, o->name_, *o);
            eraseIndex(byTag_, o->tag_, *o);
            if (o->parent_ != nullptr && !o->parent_->removed_) std::erase(o->parent_->children_, o);
        }
        // This also drops objects marked by an onDestroy() just now; their slots still own them,
        // and pendingRemoval_ brings them to the next round.
        std::erase_if(order_, [](const Object* o) { return o->removed_; });
        std::erase_if(unstarted_, [](const Object* o) { return o->removed_; });
        // Has to run while the objects still exist, since it asks each component's object whether
        // it was removed.
        untrackRemoved();
        ++structureVersion_;
        walkCount_ = std::min(walkCount_, order_.size());
        for (Object* o : batch) {
            Slot& slot = slots_[o->id_.index];
            // Raised before the object is destroyed, so references to it read as empty even while
            // its destructor runs.
            ++slot.generation;
            // After 4294967295 the counter wraps to 0, which means "never valid", so it is
            // skipped.
            if (slot.generation == 0) slot.generation = 1;
            freeSlots_.push_back(o->id_.index);
            slot.object.reset();
        }
    }
}

void Scene::clear() {
    for (Object* o : order_) {
        // remove() takes the whole subtree, so roots are enough, and since it only marks, order_
        // does not change under this loop.
        if (o->parent_ == nullptr) remove(*o);
    }
    flushRemovals();
}

}  // namespace engine
