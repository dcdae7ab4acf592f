/*
 * Hands out one shared list and one shared picture, each created on first use.
 */
#include "engine/render/heads_up.h"

namespace engine {

std::vector<std::string>& HeadsUpLines() {
    static std::vector<std::string> lines;
    return lines;
}

HeadsUpPicture& HeadsUpDrawing() {
    static HeadsUpPicture picture;
    return picture;
}

}  // namespace engine
