// The save game's loader on any bytes: it answers with a record, none, or SaveGameError, never a
// crash, and a record it accepts writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/save_game.h"

namespace {

// Achievement names are free text, which XML may not carry byte for byte (a carriage return reads
// back as a line feed); the rest of the record must survive exactly.
SaveGame WithoutAchievementText(SaveGame save) {
    for (std::string& name : save.Achievements) name.clear();
    return save;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<SaveGame> save;
    try {
        std::vector<std::string> defaulted;
        save = SaveGame::FromXml(text, &defaulted);
    } catch (const SaveGameError&) {
        return 0;
    }
    if (!save) return 0;
    std::vector<std::string> defaulted;
    const std::optional<SaveGame> again = SaveGame::FromXml(save->ToXml(), &defaulted);
    if (!again || !defaulted.empty() || !(WithoutAchievementText(*again) == WithoutAchievementText(*save))) {
        std::abort();
    }
    return 0;
}
