#pragma once
// Lazily created process-wide instances of the game's managers, stores and services.
//
//     class DataManager : public Singleton<DataManager> { ... };
//     DataManager* store = DataManager::Instance();
//
// - Instance() creates the object with its constructor on first use, stores it and
//   then calls its Init(); Init() may itself call Instance() and gets the same object.
//   Later calls return the same object without running Init() again.
// - DestroyInstance() calls UnInit() of the live instance, then forgets and deletes
//   it; the next Instance() creates a fresh one. Without an instance it does nothing.
// - Singletons are created on the main thread only (engine::Dispatcher::IsMainThread).
//   A creation asked for from another thread is a programming error: it is logged
//   and refused (Instance() returns null). An existing instance may be read from
//   any thread; what it then does is the class's own business.
// - Singletons::DestroyAll() destroys every live singleton, the most recently
//   created first (tests call it between cases; a shutdown may too).
//
// An instance that is never destroyed lives until the process ends; its destructor
// does not run then, so no singleton can be torn down after the engine it uses.

#include <string_view>
#include <typeinfo>

namespace ZanGame {

namespace singleton_detail {

// True on the main thread; otherwise logs that creating `typeName` was refused.
bool MayCreate(const std::type_info& type);
// Records a live instance so that DestroyAll can reach it.
void Track(const void* key, void (*destroy)());
void Untrack(const void* key);

}  // namespace singleton_detail

class Singletons {
public:
    // Destroys every live singleton (UnInit, then delete), the most recently created
    // first. Singletons created by an UnInit meanwhile are destroyed too.
    static void DestroyAll();
    // How many singletons are alive.
    static int LiveCount();
};

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, created (and initialised) on first use; null when the creation
    // was refused (not on the main thread).
    static T* Instance() {
        if (instance_ != nullptr) return instance_;
        if (!singleton_detail::MayCreate(typeid(T))) return nullptr;
        instance_ = new T();
        singleton_detail::Track(&instance_, &DestroyInstance);
        static_cast<Singleton*>(instance_)->Init();
        return instance_;
    }

    // True while an instance exists.
    static bool HasInstance() { return instance_ != nullptr; }

    // UnInit() of the instance, then the instance is deleted; nothing without one.
    // A DestroyInstance called from inside that UnInit() does nothing more.
    static void DestroyInstance() {
        if (instance_ == nullptr || destroying_) return;
        destroying_ = true;
        T* doomed = instance_;
        static_cast<Singleton*>(doomed)->UnInit();
        instance_ = nullptr;
        singleton_detail::Untrack(&instance_);
        destroying_ = false;
        delete doomed;
    }

    // The hooks, in slot order; both do nothing here.
    virtual void Init() {}
    virtual void UnInit() {}

protected:
    Singleton() = default;

private:
    static inline T* instance_ = nullptr;
    static inline bool destroying_ = false;
};

}  // namespace ZanGame
