#pragma once
// ComponentSet<C>: the world's set of the live components of one type (or one script
// name), in insertion order.
//
// Visiting: a range-for visits the components present when it began, in insertion
// order; components added meanwhile are visited from the next pass on. Removal leaves a
// hole that visits skip; the world closes the holes in its sweep (Compact), so a set is
// never reordered while something walks it. Adding and visiting allocate nothing once
// the set has grown to its size.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ZanGame {

template <class C>
class ComponentSet {
public:
    class iterator {
    public:
        using value_type = C*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const std::vector<std::shared_ptr<C>>* items, std::size_t index, std::size_t end)
            : items_(items), index_(index), end_(end) {
            Skip();
        }
        C* operator*() const { return (*items_)[index_].get(); }
        iterator& operator++() {
            ++index_;
            Skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        void Skip() {
            while (index_ < end_ && !(*items_)[index_]) ++index_;
        }
        const std::vector<std::shared_ptr<C>>* items_ = nullptr;
        std::size_t index_ = 0;
        std::size_t end_ = 0;
    };

    // The size at the call bounds the pass (see the file comment).
    iterator begin() const { return iterator(&items_, 0, items_.size()); }
    iterator end() const { return iterator(&items_, items_.size(), items_.size()); }

    // Adds the component unless it is in the set; null is ignored.
    void Add(std::shared_ptr<C> component) {
        if (!component || index_.count(component.get())) return;
        index_.emplace(component.get(), items_.size());
        items_.push_back(std::move(component));
    }
    // Takes the component out, leaving a hole until Compact.
    void Remove(const C* component) {
        auto it = index_.find(component);
        if (it == index_.end()) return;
        items_[it->second].reset();
        index_.erase(it);
        ++holes_;
    }
    bool Contains(const C* component) const { return index_.count(component) != 0; }
    // Components in the set.
    std::size_t Count() const { return index_.size(); }
    bool Empty() const { return index_.empty(); }
    // The components in insertion order (shared), for callers that keep them.
    std::vector<std::shared_ptr<C>> ToVector() const {
        std::vector<std::shared_ptr<C>> out;
        out.reserve(index_.size());
        for (const auto& c : items_) {
            if (c) out.push_back(c);
        }
        return out;
    }
    // The shared pointer of a member, or null.
    std::shared_ptr<C> Find(const C* component) const {
        auto it = index_.find(component);
        return it == index_.end() ? nullptr : items_[it->second];
    }

    // Closes the holes, keeping the order.
    void Compact() {
        if (holes_ == 0) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            if (out != i) items_[out] = std::move(items_[i]);
            index_[items_[out].get()] = out;
            ++out;
        }
        items_.resize(out);
        holes_ = 0;
    }
    void Clear() {
        items_.clear();
        index_.clear();
        holes_ = 0;
    }

private:
    std::vector<std::shared_ptr<C>> items_;
    std::unordered_map<const C*, std::size_t> index_;
    std::size_t holes_ = 0;
};

}  // namespace ZanGame
