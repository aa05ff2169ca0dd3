/*
 * Ties each object to a slot in a shared table and gives the slot back on removal, which is what
 * makes handles read none. Released slots form a free list headed by slot 0 and are reused before
 * the table grows. Destroy only marks and queues an object, while DestroyImmediate removes it on
 * the spot.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

int g_nextInstanceId = 1;

uint32_t AllocateSlot(Object* object) {
    auto& slots = detail::ObjectSlots();
    uint32_t index = slots[0].nextFree;
    if (index != 0) {
        slots[0].nextFree = slots[index].nextFree;
        slots[index].nextFree = 0;
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    return index;
}

}  // namespace

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : instanceId_(g_nextInstanceId++), name_(std::move(name)) {
    slot_ = AllocateSlot(this);
    generation_ = detail::ObjectSlots()[slot_].generation;
}

Object::~Object() { ReleaseLiveness(); }

void Object::ReleaseLiveness() {
    // The destructor calls this again after Remove; without the early return the slot would join
    // the free list twice.
    if (slot_ == 0) return;
    auto& slots = detail::ObjectSlots();
    detail::ObjectSlot& s = slots[slot_];
    s.object = nullptr;
    // Slots are reused, so an old handle with this index must stop matching before the next object
    // moves in.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // wrapped: 0 is never a valid generation
    s.nextFree = slots[0].nextFree;
    slots[0].nextFree = slot_;
    slot_ = 0;
}

void Object::Remove(bool /*immediate*/) { ReleaseLiveness(); }

void Object::Destroy(Object* object) {
    if (!object || !object->IsAlive() || object->destroyPending_) return;
    if (!object->CanDestroy()) {
        Log::Error("Destroy: '{0}' cannot be destroyed on its own", object->Name());
        return;
    }
    object->destroyPending_ = true;
    Engine::Current().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (!object->CanDestroy()) {
        Log::Error("DestroyImmediate: '{0}' cannot be destroyed on its own", object->Name());
        return;
    }
    CallbackScope scope;
    object->Remove(true);
}

}  // namespace engine
