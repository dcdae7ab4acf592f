#pragma once
// What a field scene sounds like and who stands around it: the announcer, the quarterback's voice,
// the music player, the crowd's noise and the figures by the field.
#include "engine/core/component.h"

namespace content {

// Adds them to the scene being built; the rig (tag "Head", hands tagged "Hand") must exist.
void BuildStadiumPresentation();

// The run's music player; a copy in a later scene gives way to the first.
void BuildMusicPlayer();

// The locker room's music player, its boombox at `boomboxAt` (in the room) and the coach's voice.
void BuildLockerRoomPresentation(engine::Transform* room, const engine::Vector3& boomboxAt);

// The announcer calls the round of the coming match (the loading screens).
void BuildRoundCall();

}  // namespace content
