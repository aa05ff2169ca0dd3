#pragma once
// Delegates with identity, and multicast events built on them.
//
// A Delegate<R(Args...)> is a callable plus an identity used by == (and so by
// Event::Remove):
// - bound to (object, member function): equal when the object pointer and the
//   member function are the same;
// - from a free function pointer: equal when the pointer is the same;
// - WithKey(key, callable): equal when the keys are of the same type and compare
//   equal (e.g. a script function identified by the address of the function
//   object, so a later removal with another reference to it matches);
// - from any other callable (a lambda): equal only to copies of itself.
// Empty delegates are equal to each other.
//
// Event<Args...>:
// - Add appends; adding the same delegate twice makes it run twice.
// - Remove removes the LAST equal delegate (one of them).
// - Raise calls the handlers present when it starts, in order: handlers added or
//   removed during the raise take effect from the next raise. A handler that
//   throws is logged as an error and the remaining handlers still run. The event
//   may be destroyed by one of its handlers; the raise then finishes its snapshot
//   without touching the event again.
// Events are for the main thread; they are not synchronised.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// Type-erased, equality-comparable identity key.
struct DelegateKeyBase {
    virtual ~DelegateKeyBase() = default;
    virtual bool Equals(const DelegateKeyBase& other) const = 0;
    virtual const std::type_info& Type() const = 0;
};

template <class K>
struct DelegateKey final : DelegateKeyBase {
    explicit DelegateKey(K v) : value(std::move(v)) {}
    bool Equals(const DelegateKeyBase& other) const override {
        return other.Type() == typeid(K) && static_cast<const DelegateKey&>(other).value == value;
    }
    const std::type_info& Type() const override { return typeid(K); }
    K value;
};

// A fresh identity for delegates made from plain callables.
std::uint64_t NextDelegateId();

// Logging for failures inside delegates and event handlers.
void ReportHandlerException(const char* what);
void ReportEmptyDelegateCall();

}  // namespace detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    using FunctionPointer = R (*)(Args...);

    // Empty: calling it logs an error and returns R{}.
    Delegate() = default;

    // Free function; identity = the pointer. A null pointer gives an empty delegate.
    Delegate(FunctionPointer fn) {  // NOLINT: implicit on purpose, `event += &Handler;`
        if (fn == nullptr) return;
        call_ = fn;
        kind_ = Kind::Function;
        function_ = reinterpret_cast<void (*)()>(fn);
    }

    // Member function of an object; identity = (object, member function).
    // The object must outlive the delegate's use (remove it before destroying the object).
    template <class T>
    Delegate(T* object, R (T::*method)(Args...)) {
        BindMember(object, method);
    }
    template <class T>
    Delegate(const T* object, R (T::*method)(Args...) const) {
        BindMember(object, method);
    }

    // Any other callable; identity = this delegate and its copies only.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
                 !std::is_function_v<std::remove_reference_t<F>> && std::is_invocable_r_v<R, F&, Args...>)
    Delegate(F&& callable) : call_(std::forward<F>(callable)), kind_(Kind::Unique), id_(detail::NextDelegateId()) {}

    // A callable whose identity is key (see the file comment). K needs ==.
    template <class K, class F>
        requires std::is_invocable_r_v<R, F&, Args...>
    static Delegate WithKey(K key, F&& callable) {
        Delegate d;
        d.call_ = std::forward<F>(callable);
        d.kind_ = Kind::Keyed;
        d.key_ = std::make_shared<detail::DelegateKey<K>>(std::move(key));
        return d;
    }

    explicit operator bool() const { return static_cast<bool>(call_); }

    R operator()(Args... args) const {
        if (!call_) {
            detail::ReportEmptyDelegateCall();
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return call_(std::forward<Args>(args)...);
    }

    bool operator==(const Delegate& o) const {
        if (kind_ != o.kind_) return false;
        switch (kind_) {
            case Kind::Empty:
                return true;
            case Kind::Function:
                return function_ == o.function_;
            case Kind::Member:
                return target_ == o.target_ && key_->Equals(*o.key_);
            case Kind::Keyed:
                return key_->Equals(*o.key_);
            case Kind::Unique:
                return id_ == o.id_;
        }
        return false;
    }

private:
    enum class Kind : std::uint8_t { Empty, Function, Member, Keyed, Unique };

    template <class T, class M>
    void BindMember(T* object, M method) {
        if (object == nullptr || method == nullptr) return;
        call_ = [object, method](Args... args) -> R { return (object->*method)(std::forward<Args>(args)...); };
        kind_ = Kind::Member;
        target_ = static_cast<const void*>(object);
        key_ = std::make_shared<detail::DelegateKey<M>>(method);
    }

    std::function<R(Args...)> call_;
    Kind kind_ = Kind::Empty;
    const void* target_ = nullptr;
    void (*function_)() = nullptr;
    std::uint64_t id_ = 0;
    std::shared_ptr<const detail::DelegateKeyBase> key_;
};

template <class... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    // Copying an event copies its handler list; the copies are independent afterwards.

    // Appends handler (an empty delegate is ignored).
    void Add(Handler handler) {
        if (!handler) return;
        Writable().push_back(std::move(handler));
    }
    // Removes the last handler equal to handler; false when there is none.
    bool Remove(const Handler& handler) {
        if (!handlers_) return false;
        for (std::size_t i = handlers_->size(); i-- > 0;) {
            if ((*handlers_)[i] == handler) {
                List& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    bool Contains(const Handler& handler) const {
        if (!handlers_) return false;
        for (const Handler& h : *handlers_)
            if (h == handler) return true;
        return false;
    }
    void Clear() { handlers_.reset(); }
    std::size_t Count() const { return handlers_ ? handlers_->size() : 0; }
    bool Empty() const { return Count() == 0; }

    // Calls every handler present now, in order (see the file comment).
    void Raise(Args... args) const {
        // Holding a reference makes Add/Remove copy before changing (see Writable).
        std::shared_ptr<const List> snapshot = handlers_;  // keeps the list alive and unchanged
        if (!snapshot) return;
        for (const Handler& h : *snapshot) {
            try {
                h(args...);
            } catch (const std::exception& e) {
                detail::ReportHandlerException(e.what());
            } catch (...) {
                detail::ReportHandlerException(nullptr);
            }
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    Event& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

private:
    using List = std::vector<Handler>;

    // Copy-on-write: while a raise (or a copy of this event) holds the current
    // list, Add and Remove work on a fresh copy, so the raise keeps iterating the
    // list it started with. Otherwise the list is changed in place.
    List& Writable() {
        if (!handlers_) {
            handlers_ = std::make_shared<List>();
        } else if (handlers_.use_count() > 1) {
            handlers_ = std::make_shared<List>(*handlers_);
        }
        return *handlers_;
    }

    std::shared_ptr<List> handlers_;
};

}  // namespace engine
