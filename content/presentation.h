#pragma once
// What a field scene sounds like and who stands around it: the announcer, the quarterback's voice,
// the music player, the crowd's noise and the figures by the field.
namespace content {

// Adds them to the scene being built; the rig (tag "Head", hands tagged "Hand") must exist.
void BuildStadiumPresentation();

// The run's music player; a copy in a later scene gives way to the first.
void BuildMusicPlayer();

}  // namespace content
