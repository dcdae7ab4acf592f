// The plays loader and the playbook drawing on any bytes: no crash, no undefined behaviour, no
// drawing that takes long, and a playbook whose plays are all usable writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/plays/play_diagram.h"
#include "game/plays/plays.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<Plays> plays = Plays::FromXml(text, &error);
    if (!plays) {
        if (error.empty()) std::abort();
        return 0;
    }
    bool usable = true;
    for (const Play& play : plays->plays) {
        usable &= play.UnusableCoordinate().empty();
        // The game only draws usable plays, but the drawing copes with any.
        PlayDiagram(play, false);
        PlayDiagram(play, true);
    }
    if (usable) {
        const std::optional<Plays> again = Plays::FromXml(plays->ToXml(), &error);
        if (!again || !(*again == *plays)) std::abort();
    }
    return 0;
}
