#pragma once
// The scenes around the matches: the title, the locker room and the two loading screens.
#include <string>

#include "engine/core/component.h"

namespace content {

// The title: the game's name, the loading bar of the title's loader and how to start.
void BuildTitle();

// The places in the locker room where the room's furniture leaves space for the objects of the
// modes and the customisation: each an empty object, its front facing the player at the room's
// centre, for those objects to be built under.
struct LockerRoomPlaces {
    engine::Transform* helmetStand = nullptr;  // the season's helmet rests here
    engine::Transform* exhibitionButton = nullptr;
    engine::Transform* seriesButton = nullptr;
    engine::Transform* practiceButton = nullptr;
    engine::Transform* qbChallengeButton = nullptr;
    engine::Transform* receiverChallengeButton = nullptr;
    engine::Transform* fieldGoalChallengeButton = nullptr;
    engine::Transform* playTestButton = nullptr;
    engine::Transform* arcadeSign = nullptr;
    engine::Transform* whiteboard = nullptr;
    engine::Transform* appearanceKnobs = nullptr;
    engine::Transform* settingsKnobs = nullptr;
};

// The room itself: floor, walls, lockers, benches, lights, the player's view and hands, the
// loader (to the first league match) and the pause display. Returns the free places.
LockerRoomPlaces BuildLockerRoomRoom();

// The whole locker room: the room, then what stands in each of its places.
void BuildLockerRoom();

// A loading screen: what comes next, and the loader that leads to `scene`.
struct LoadScreenParams {
    std::string scene;
    std::string heading;
    // The screen begins the next league match (outside exhibition games).
    bool newLeagueMatch = false;
};
void BuildLoadScreen(const LoadScreenParams& params);

}  // namespace content
