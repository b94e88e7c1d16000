// Writes the sample game directory and its configuration file.
#include "writers/Sample.h"

#include <cstdio>
#include <string>

// Exits with 64 for a wrong number of arguments, 1 when either write fails and 0 otherwise. The
// directory is written first, and the configuration file only when a second argument names it.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: kv2sample OUTPUT_DIR [CONFIG_FILE]\n");
        return 64;
    }
    std::string error;
    if (!kv2w::WriteSampleGameDir(argv[1], &error)) {
        std::fprintf(stderr, "kv2sample: %s\n", error.c_str());
        return 1;
    }
    if (argc == 3 && !kv2w::WriteSampleConfig(argv[1], argv[2])) {
        std::fprintf(stderr, "kv2sample: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
