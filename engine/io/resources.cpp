/*
 * Turns a resource name into a file under ResourceFolder and loads it as text or as decoded
 * pixels. Both loaders take the same path: FindResource tries the extensions in order, ReadFile
 * fetches the bytes, and a failure at either step becomes a message naming the resource. Images go
 * through stb_image as a further step that can fail.
 */
#include "engine/io/resources.h"

#include <stb_image.h>

#include <array>
#include <filesystem>
#include <span>
#include <system_error>

#include "engine/io/files.h"
#include "engine/io/folders.h"

namespace engine::io {
namespace {

// Order is priority. The empty entry comes last, so a name that already carries its extension is
// found too.
constexpr std::array<std::string_view, 3> kTextExtensions{".xml", ".txt", ""};
constexpr std::array<std::string_view, 3> kImageExtensions{".png", ".jpg", ""};

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::optional<std::filesystem::path> FindResource(std::string_view name, std::span<const std::string_view> extensions) {
    if (name.empty()) return std::nullopt;
    const std::filesystem::path base = ResourceFolder() / std::filesystem::path(name);
    for (std::string_view extension : extensions) {
        std::filesystem::path candidate = base;
        // Appends plain text with no separator, so "Logos/3" becomes "Logos/3.png"; replacing the
        // extension instead would cut names that contain a dot.
        candidate += extension;
        std::error_code ec;
        // A folder with the same name does not count, and the error_code form gives false instead
        // of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::string MissingText(std::string_view kind, std::string_view name) {
    return "missing " + std::string(kind) + " resource \"" + std::string(name) + "\" in " + ResourceFolder().string();
}

}  // namespace

std::optional<std::string> LoadTextResource(std::string_view name, std::string* error) {
    const std::optional<std::filesystem::path> path = FindResource(name, kTextExtensions);
    if (!path) {
        SetError(error, MissingText("text", name));
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> text = ReadFile(*path, &reason);
    if (!text) SetError(error, "cannot read text resource \"" + std::string(name) + "\": " + reason);
    return text;
}

std::optional<Image> LoadImageResource(std::string_view name, std::string* error) {
    const std::optional<std::filesystem::path> path = FindResource(name, kImageExtensions);
    if (!path) {
        SetError(error, MissingText("image", name));
        return std::nullopt;
    }
    std::string reason;
    const std::optional<std::string> bytes = ReadFile(*path, &reason);
    if (!bytes) {
        SetError(error, "cannot read image resource \"" + std::string(name) + "\": " + reason);
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb_image deliver four bytes per pixel whatever the file holds; channels
    // receives the file's own count and is not used for the size.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &width, &height, &channels, 4);
    if (!pixels) {
        SetError(error, "cannot decode image resource \"" + std::string(name) + "\": " + stbi_failure_reason());
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so the byte count is not computed in int.
    image.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The pixels were copied above; stb_image's buffer must be released by its own function.
    stbi_image_free(pixels);
    return image;
}

}  // namespace engine::io
