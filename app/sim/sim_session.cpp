#include "app/sim/sim_session.h"

#include <memory>

#include "app/sim/run_record.h"
#include "app/sim/scratch_data.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/log.h"
#include "game/core/globals.h"
#include "game/plays/playbook.h"

namespace app {

int RunSimSession(bool scratchFolder, const std::function<void(engine::HeadlessRuntime&)>& play,
                  const SimRecordingRequest* record) {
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
            // Made before the run writes to the data folder, whose files the recording keeps.
            std::unique_ptr<RunRecording> recording;
            if (record) recording = std::make_unique<RunRecording>(record->path, record->seed);
            std::unique_ptr<engine::Clock> clock = SimClock();
            if (recording) clock = recording->WrapClock(std::move(clock));
            engine::HeadlessRuntime runtime(content::StoreCatalog(), std::move(clock));
            if (recording) recording->Start(runtime.engine(), runtime.xr(), record->start);
            play(runtime);
            if (recording && !recording->Finish()) ++errorLines;
        }
    }
    ResetGlobalsForTesting();
    engine::Log::SetCapture(nullptr);
    return errorLines;
}

}  // namespace app
