#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessmoor-sim <command> [options]\n");
        return 2;
    }
    std::fprintf(stderr, "tessmoor-sim: unknown command '%s'\n", argv[1]);
    return 2;
}
