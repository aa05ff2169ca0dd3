/*
 * Turns the argument list into a RunOptions value in one pass from left to right, and holds the
 * help text. An option that takes a value consumes the next argument too, and numbers go through
 * strict parsers that accept the whole text or nothing. The first bad argument ends the pass with
 * an error message. A repeated option overwrites its earlier value, while --set pairs pile up in
 * order.
 */
#include "main/RunOptions.h"

#include <charconv>
#include <cmath>

namespace zanmain {

namespace {

// Comparing r.ptr with the end of the text rejects trailing characters: "12x" stops at the x and
// fails, though out already holds 12. Empty text, a leading space or plus sign, and overflow fail
// as well.
bool ParseInt(const std::string& text, long long& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Covers seeds above the signed range, up to 2^64 - 1. A minus sign is no part of an unsigned
// number for from_chars, so "-1" fails instead of wrapping.
bool ParseUInt64(const std::string& text, uint64_t& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// from_chars also reads "inf" and "nan", hence the isfinite test; callers can then rely on plain
// range comparisons. "1/60" fails at the slash.
bool ParseDouble(const std::string& text, double& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// The defaults named here are plain text, so they must be changed together with those in
// RunOptions.
std::string RunOptionsHelp() {
    return "usage: zangame [options]\n"
           "  --content DIR         packaged data folder (default: content)\n"
           "  --data DIR            writable data folder (default: a per-user folder)\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --realtime            pace frames by the wall clock at the target frame rate\n"
           "  --frame-interval S    virtual clock step per frame (default 1/60)\n"
           "  --seed N              random seed (default: from the clock; the seed is logged)\n"
           "  --input FILE          script of pointer events (time, kind, x, y per line)\n"
           "  --server HOST[:PORT]  game server address\n"
           "  --content-server URL  content server base address (hot update; none = skipped)\n"
           "  --log FILE            also append the log to FILE\n"
           "  --set KEY=VALUE       a device or platform setting (repeatable)\n"
           "  --help                this text\n";
}

ParseResult ParseRunOptions(const std::vector<std::string>& args) {
    ParseResult result;
    RunOptions& o = result.options;
    // Returns a copy of result, in which the options read before the error stay set.
    auto fail = [&](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own step then passes it. The value is taken
        // whatever it looks like: "--frames -5" reaches the range check.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad argument after --help still gives an error.
            o.help = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return fail("--content needs a folder");
        } else if (a == "--data") {
            if (!value(o.dataDir)) return fail("--data needs a folder");
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseDouble(v, s) || s < 0) return fail("--seconds needs a number >= 0");
            o.seconds = s;
        } else if (a == "--frame-interval") {
            double s = 0;
            if (!value(v) || !ParseDouble(v, s) || s <= 0 || s > 1) {
                return fail("--frame-interval needs a number in (0, 1]");
            }
            o.frameInterval = s;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!value(v) || !ParseUInt64(v, s)) return fail("--seed needs a whole number >= 0");
            o.seed = s;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return fail("--input needs a file");
        } else if (a == "--server") {
            if (!value(o.server)) return fail("--server needs HOST[:PORT]");
        } else if (a == "--content-server") {
            if (!value(o.contentServer)) return fail("--content-server needs an address");
        } else if (a == "--log") {
            if (!value(o.logFile)) return fail("--log needs a file");
        } else if (a == "--set") {
            if (!value(v)) return fail("--set needs KEY=VALUE");
            // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c", and "a=" gives an
            // empty value.
            size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return fail("--set needs KEY=VALUE, got '" + v + "'");
            o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            return fail("unknown option '" + a + "' (see --help)");
        }
    }
    return result;
}

}  // namespace zanmain
