/*
 * Builds leaf-first hierarchy paths for the log and asks the installed device services for the
 * device identifier.
 */
#include "base/MyUtil.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/device/DeviceServices.h"

namespace ZanGame {

std::string MyUtil::ObjPath(const engine::Object* obj) {
    if (obj == nullptr || !obj->IsAlive()) return {};
    const engine::SceneObject* node = dynamic_cast<const engine::SceneObject*>(obj);
    // A component takes its place in the hierarchy from its owner; for other kinds of object node
    // stays null and the path comes out empty.
    if (node == nullptr) {
        if (const auto* component = dynamic_cast<const engine::Component*>(obj)) node = component->Owner();
    }
    std::string path;
    for (; node != nullptr; node = node->Parent()) {
        path += "/";
        path += node->Name();
    }
    return path;
}

void MyUtil::LogObj(const engine::Object* obj) {
    // Repeats ObjPath's check because an empty path alone cannot tell a missing object, which is
    // skipped, from one outside the hierarchy, which is logged.
    if (obj == nullptr || !obj->IsAlive()) return;
    engine::Log::Info("{0}", ObjPath(obj));
}

std::string MyUtil::GetUniqueIdentifier() {
    engine::DeviceServices* device = engine::DeviceServices::Current();
    if (device == nullptr) {
        engine::Log::Error("MyUtil.GetUniqueIdentifier: no device services are installed");
        return {};
    }
    return device->System().DeviceUniqueIdentifier();
}

}  // namespace ZanGame
