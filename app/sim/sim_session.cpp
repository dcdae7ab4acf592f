#include "app/sim/sim_session.h"

#include <memory>

#include "app/sim/scratch_data.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/log.h"
#include "game/core/globals.h"
#include "game/plays/playbook.h"

namespace app {

int RunSimSession(bool scratchFolder, const std::function<void(engine::HeadlessRuntime&)>& play) {
    int errorLines = 0;
    engine::Log::SetCapture(
        [&errorLines](engine::LogLevel level, std::string_view) { errorLines += level == engine::LogLevel::Error; },
        false);
    ResetGlobalsForTesting();
    {
        std::unique_ptr<ScratchDataFolder> scratch;
        if (scratchFolder) scratch = std::make_unique<ScratchDataFolder>();
        // Loaded first, in the folder the sim plays in (a person's plays.xml is never touched), with
        // its error lines counted; a broken installation has said what is missing and plays nothing.
        bool playable = true;
        try {
            Playbook().Load();
        } catch (const PlaysResourceError&) {
            playable = false;
        }
        if (playable) {
            engine::HeadlessRuntime runtime(content::StoreCatalog(), SimClock());
            play(runtime);
        }
    }
    ResetGlobalsForTesting();
    engine::Log::SetCapture(nullptr);
    return errorLines;
}

}  // namespace app
