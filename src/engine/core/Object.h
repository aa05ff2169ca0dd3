#pragma once
// Base of everything the engine hands out by handle: scene objects, components
// and assets (materials, meshes, render textures, ...).
//
// Every object owns a liveness slot. A Handle<T> stores the slot index and the
// slot's generation; once the object is removed the generation moves on, so every
// handle to it reads none from then on, while the memory itself may live a little
// longer (see CallbackScope).
//
// Destroy marks an object and removes it at the end of the frame; its handles stay
// live until then. DestroyImmediate removes it at once. Scene objects and components
// run OnDisable/OnDestroy on removal; other objects (assets) only lose their liveness.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Object;

namespace detail {

struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // free-list link; slot 0 holds the head
};

// Slot 0 is never handed out: index 0 means "none". The table is never freed, so
// handles may be read during static teardown.
inline std::vector<ObjectSlot>& ObjectSlots() {
    static std::vector<ObjectSlot>* slots = new std::vector<ObjectSlot>(1);
    return *slots;
}

inline Object* LookupObject(uint32_t index, uint32_t generation) noexcept {
    if (index == 0) return nullptr;
    const ObjectSlot& s = ObjectSlots()[index];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique per object for the whole process, never reused.
    int GetInstanceID() const { return instanceId_; }

    virtual const std::string& Name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // True until the object is removed; handles read none from then on.
    bool IsAlive() const { return slot_ != 0; }
    // True between Destroy and the removal at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

    // Marks the object for removal at the end of the frame (after the rendering
    // step). It keeps running and its handles stay live until then. Null, dead and
    // already marked objects are ignored.
    static void Destroy(Object* object);
    // Removes the object now: its handles read none at once, then OnDisable and
    // OnDestroy run (scene objects: children before parents). The memory is freed
    // once the outermost engine call or callback returns, so an object may destroy
    // itself inside its own callback and carry on to the end of that callback.
    static void DestroyImmediate(Object* object);

protected:
    Object();
    explicit Object(std::string name);

    // Carries out the removal. The default (assets) releases the liveness only.
    virtual void Remove(bool immediate);
    // False for objects that cannot be destroyed on their own (a Transform).
    virtual bool CanDestroy() const { return true; }
    // Handles read none from now on. Idempotent.
    void ReleaseLiveness();
    void ClearDestroyPending() { destroyPending_ = false; }

private:
    template <class T>
    friend class Handle;
    friend class Engine;

    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    int instanceId_ = 0;
    bool destroyPending_ = false;
    std::string name_;
};

// Keeps removed objects' memory alive while engine work is on the stack. Every
// engine entry point that runs callbacks holds one; when the outermost scope ends,
// the memory of objects removed meanwhile is freed.
class CallbackScope {
public:
    CallbackScope();
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    Engine* engine_;
};

}  // namespace engine
