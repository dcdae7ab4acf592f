#pragma once
// The runs that need a window: play in it, or render a number of frames for a screenshot or for
// the renderer's figures.
#include <string>

namespace app {

struct WindowRun {
    std::string scene;  // empty: the title
    int frames = 0;
    unsigned seed = 0;
    std::string screenshot;    // PNG to write after the last frame
    bool stats = false;        // print frames a second, draw calls and triangles
    bool framesGiven = false;  // a played window closes itself after `frames` frames
    std::string record;        // a file to record the run to (--record)
};

// Plays in a window until it closes (or, with `framesGiven`, for `frames` frames, then prints a
// one-line summary). False, after one warning line, when no window opens: the caller then runs
// headless.
bool PlayInWindow(const WindowRun& run, int& exitCode);

// Renders `frames` frames on the fixed clock in a hidden window, then writes the screenshot
// and/or prints the figures. Exit code 1, with the reason on stderr, when there is no window to
// render in, the scene is unknown or the file cannot be written.
int RenderFrames(const WindowRun& run);

}  // namespace app
