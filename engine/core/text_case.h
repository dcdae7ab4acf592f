#pragma once
// ASCII case for names the game shows or matches: team names on the boards, scene and board names
// typed on a command line. Bytes outside ASCII (a UTF-8 name) stay as they are.
#include <cctype>
#include <string>
#include <string_view>

namespace engine {

inline std::string Uppercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether a and b differ only in ASCII case; asked every frame, so it makes no copy.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace engine
