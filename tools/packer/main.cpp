// zanpack: packs a content folder into a packaged data folder (see Packer.h).
//
//     zanpack <content-folder> <output-folder> [--pack <pack-file>]
//
// Prints the lint's messages; exits with 1 when there are errors, 2 on bad arguments.

#include <iostream>
#include <string>

#include "Packer.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/setup/EngineSetup.h"

int main(int argc, char** argv) {
    zanpack::PackOptions options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pack" && i + 1 < argc) {
            options.packFile = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && positional == 0) {
            options.contentDir = arg;
            ++positional;
        } else if (!arg.empty() && arg[0] != '-' && positional == 1) {
            options.outDir = arg;
            ++positional;
        } else {
            positional = -1;
            break;
        }
    }
    if (positional != 2) {
        std::cerr << "usage: zanpack <content-folder> <output-folder> [--pack <pack-file>]\n";
        return 2;
    }
    engine::Log::SetStderr(false);  // the lint reports what the loaders log
    // Templates name their component types; the lint must know every one of them.
    engine::RegisterAllEngineComponents();
    ZanGame::RegisterGameComponents();
    const zanpack::PackReport report = zanpack::Pack(options);
    for (const zanpack::Message& m : report.messages) std::cerr << m.ToString() << "\n";
    if (report.HasErrors()) {
        std::cerr << "zanpack: " << report.ErrorCount() << " error(s); nothing usable was written\n";
        return 1;
    }
    std::cout << "zanpack: " << report.assetCount << " assets in " << report.bundles.size() << " bundles -> "
              << options.outDir << "\n";
    return 0;
}
