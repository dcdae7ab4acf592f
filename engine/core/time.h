#pragma once

namespace engine {

// The frame loop writes these at the start of every frame (and of every fixed step, where
// deltaTime and time read as the fixed step's values). Game code reads them; it may write
// timeScale, fixedDeltaTime and maximumDeltaTime.
struct Time {
    static inline float deltaTime = 0.0f;  // scaled frame time
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;  // one physics step
    static inline float timeScale = 1.0f;        // 0 freezes scaled time and the physics steps
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline float time = 0.0f;  // scaled seconds since start
    static inline float fixedTime = 0.0f;
    static inline float unscaledTime = 0.0f;
    static inline float realtimeSinceStartup = 0.0f;  // headless: the unscaled simulated clock
    static inline int frameCount = 0;
};

}  // namespace engine
