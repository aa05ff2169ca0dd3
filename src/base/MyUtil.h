#pragma once
// Small helpers offered to the scripts.

#include <string>

namespace engine {
class Object;
}

namespace ZanGame {

class MyUtil {
public:
    // Writes the object's hierarchy path to the log as one information entry, leaf
    // first: "/" + the object's name (a component: its scene object's), then "/" +
    // each parent's name up to the root ("/C/B/A"). Null (or a removed object) logs
    // nothing; an object that is neither a scene object nor a component logs an
    // empty entry.
    static void LogObj(const engine::Object* obj);
    // The path LogObj writes.
    static std::string ObjPath(const engine::Object* obj);

    // The device's unique identifier as the platform reports it; empty (and an error
    // in the log) when no device services are installed.
    static std::string GetUniqueIdentifier();
};

}  // namespace ZanGame
