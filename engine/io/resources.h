#pragma once
// Resources shipped with the program, loaded by name from the resource folder (folders.h).
//
// A name is a path relative to the resource folder without its extension ("defaultPlays",
// "Logos/3"). A text resource is the first of <name>.xml, <name>.txt, <name> that exists; an image
// resource the first of <name>.png, <name>.jpg, <name>.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::io {

// Pixels in rows from the top, four bytes (red, green, blue, alpha) each.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Nothing when the resource is missing or unreadable; *error (when given) then names it.
std::optional<std::string> LoadTextResource(std::string_view name, std::string* error = nullptr);
std::optional<Image> LoadImageResource(std::string_view name, std::string* error = nullptr);

}  // namespace engine::io
