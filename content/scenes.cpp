/*
 * Pairs the name of each scene with the function that builds it and hands the pairs to the
 * engine's scene manager, wrapped so that the lasting services and the device set-up come first.
 */
#include "content/scenes.h"

#include "content/field_scene.h"
#include "content/front_scenes.h"
#include "content/scene_kit.h"
#include "content/screens.h"

namespace content {

std::vector<SceneEntry> SceneTable() {
    std::vector<SceneEntry> table{
        {"Title", BuildTitle},
        {"LockerRoom", BuildLockerRoom},
        // A league or series match has been set up before its loading screen is asked for.
        {"LoadScreen", [] { BuildLoadScreen({.scene = "Field", .heading = "", .newLeagueMatch = true}); }},
        {"LoadScreenExhibition",
         [] {
             BuildLoadScreen({.scene = "FieldExhibitionGame", .heading = "EXHIBITION GAME", .newLeagueMatch = false});
         }},
    };
    // Captured by value: the builder outlives the loop, so a reference would dangle.
    for (const FieldSceneParams& field : AllFieldScenes())
        table.push_back({FieldSceneName(field), [field] { BuildFieldScene(field); }});
    return table;
}

void RegisterScenes(engine::SceneManager& scenes) {
    for (SceneEntry& entry : SceneTable()) {
        // The table is a temporary, so the builder is moved out of it.
        scenes.Register(entry.name, [build = std::move(entry.build)] {
            BuildRunServices();
            BuildDeviceSetup();
            build();
        });
    }
    scenes.startScene = "Title";
}

}  // namespace content
