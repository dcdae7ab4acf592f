#pragma once
// The runs that need a window: play in it, or render a number of frames for a screenshot or for
// the renderer's figures.
#include <cstdint>
#include <string>

namespace app {

// Whether a window run plays on a headset through OpenXR.
enum class Headset : int32_t {
    Off,
    Auto,      // when a runtime is active and a headset is there
    Required,  // --xr: without one the run fails
};

struct WindowRun {
    std::string scene;  // empty: the title
    int frames = 0;
    unsigned seed = 0;
    std::string screenshot;    // PNG to write after the last frame
    bool stats = false;        // print frames a second, draw calls and triangles
    bool fireworks = false;    // with --screenshot or --stats: a fireworks show over the scene
    bool framesGiven = false;  // a played window closes itself after `frames` frames
    std::string record;        // a file to record the run to (--record)
    Headset headset = Headset::Off;
};

// Plays in a window until it closes (or, with `framesGiven`, for `frames` frames, then prints a
// one-line summary), on the headset as `headset` says (one line tells which and why; the window
// then shows the left eye). A headset session that ends ends the run, the career saved. False,
// after one warning line, when no window opens: the caller then runs headless.
bool PlayInWindow(const WindowRun& run, int& exitCode);

// Renders `frames` frames on the fixed clock in a hidden window, then writes the screenshot
// and/or prints the figures. Exit code 1, with the reason on stderr, when there is no window to
// render in, the scene is unknown or the file cannot be written.
int RenderFrames(const WindowRun& run);

}  // namespace app
