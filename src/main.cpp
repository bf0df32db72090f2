#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The usage line, for a command line that is not `relam <input> <output>`.
void help() {
    std::cout << "A program hasznalata: Programnev bemenet kimenet" << std::endl;
}

// Windows consoles close with the program, so a run started from Explorer waits for a key;
// elsewhere the terminal stays and nothing waits.
void pause() {
#ifdef _WIN32
    std::system("PAUSE");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        help();
        pause();
        return 0;
    }
    if (argc != 3) {
        help();
        pause();
        return 2;
    }
    pause();
    return 0;
}
