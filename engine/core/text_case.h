#pragma once
// ASCII case for names the game shows or matches: team names on the boards, scene and board names
// typed on a command line. Bytes outside ASCII (a UTF-8 name) stay as they are.
#include <cctype>
#include <string>

namespace engine {

inline std::string Uppercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace engine
