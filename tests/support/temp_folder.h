#pragma once
// A fresh folder for one test (removed with everything in it when the test ends), with shorthands
// for the paths and files in it.
#include <filesystem>
#include <string_view>

#include "tests/support/engine_fixture.h"

namespace testing_support {

class TempFolder : public testing_support::TempDir {
public:
    std::filesystem::path operator/(std::string_view name) const { return path() / std::filesystem::path(name); }

    // Writes bytes to a file under the folder (creating sub-folders) and returns its path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
};

}  // namespace testing_support
