#pragma once
// The formatter of joined asset paths and other short texts (global namespace).
//
//     StrExt::Format("{0}{1}{2}", "Config/", "MapInfo", ".json.txt")   // "Config/MapInfo.json.txt"
//
// The placeholders "{0}" to "{3}" stand for the further arguments in order; text
// outside placeholders is copied unchanged ("{{" and "}}" give single braces, as in
// every "{0}" format of the program). Each call formats into its own string, so
// results of any length work and the call is reentrant.

#include <string>
#include <string_view>

#include "engine/core/Text.h"

class StrExt {
public:
    template <class A0>
    static std::string Format(std::string_view format, const A0& a0) {
        return engine::Format(format, a0);
    }
    template <class A0, class A1>
    static std::string Format(std::string_view format, const A0& a0, const A1& a1) {
        return engine::Format(format, a0, a1);
    }
    template <class A0, class A1, class A2>
    static std::string Format(std::string_view format, const A0& a0, const A1& a1, const A2& a2) {
        return engine::Format(format, a0, a1, a2);
    }
    template <class A0, class A1, class A2, class A3>
    static std::string Format(std::string_view format, const A0& a0, const A1& a1, const A2& a2, const A3& a3) {
        return engine::Format(format, a0, a1, a2, a3);
    }
};
