#pragma once
// The big screen's moving pictures and the TV camera.

namespace content {

// On the scene's "JumboTron" board (the stadium builds it), once the ball and the rig exist: the
// live camera that follows the ball onto the board's main screen, the banner of event panels
// above it, the ticker along its foot, and the TV camera that the spectator-camera button puts
// in the window in place of the player's own eyes. Nothing without a board.
void BuildBigScreenPictures();

}  // namespace content
