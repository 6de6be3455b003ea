// Generates the game's asset pack: assetgen <sources> <application directory> <launch include>
// <icon folder>.
#include <exception>
#include <iostream>

#include "assetgen/AssetPack.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: assetgen <asset sources> <application directory> <launch pictures include> <icon folder>\n";
        return 2;
    }
    try {
        assetgen::AssetPack(argv[1], argv[2], argv[3], argv[4]).generate();
    } catch (const std::exception& error) {
        std::cerr << "assetgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
