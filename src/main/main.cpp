/*
 * Turns the command-line arguments, without the program name, into run options and starts the game
 * with them; help and parse errors end the process before that.
 */
#include <iostream>
#include <string>
#include <vector>

#include "main/RunOptions.h"
#include "main/Runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    zanmain::ParseResult parsed = zanmain::ParseRunOptions(args);
    if (!parsed.ok) {
        std::cerr << "zangame: " << parsed.error << "\n" << zanmain::RunOptionsHelp();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << zanmain::RunOptionsHelp();
        return 0;
    }
    return zanmain::RunGame(parsed.options, std::cout);
}
