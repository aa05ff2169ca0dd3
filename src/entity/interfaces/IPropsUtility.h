#pragma once
// IPropsUtility: the registry's entry to the road's props. Declared here with the
// operations the status system calls; the props part completes it.

#include <memory>

namespace ZanGame {

class StatusComponent;

class IPropsUtility {
public:
    virtual ~IPropsUtility() = default;
    // The real utility tests the props the bike's status touches and picks them up.
    virtual void CheckProps(const std::shared_ptr<StatusComponent>& status) { (void)status; }
};

}  // namespace ZanGame
