#include "engine/audio/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <vector>

namespace engine {
namespace {

extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on stderr when a machine has no sound card ("cannot find card '0'"),
// on top of the one the game says. SDL loads the library at run time, so the same library is
// loaded here to hand it a handler that drops them; without ALSA there is nothing to quiet.
void SilenceAlsa() {
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(&QuietAlsa);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error, int rate) {
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio output: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Samples are queued from the main thread; SDL converts to whatever the card takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = std::string("no audio output: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice);
    device->device_ = id;
    device->rate_ = have.freq;
    device->channels_ = have.channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "unknown";
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioDevice::queuedSeconds() const {
    // At 48000 Hz stereo this is 48000 * 2 * 4 = 384000, so 96000 queued bytes last 0.25 s.
    const double bytesPerSecond = double(rate_) * double(channels_) * sizeof(float);
    return bytesPerSecond > 0 ? double(SDL_GetQueuedAudioSize(device_)) / bytesPerSecond : 0.0;
}

void SdlAudioDevice::Submit(std::span<const float> samples) {
    if (!primed_) {
        primed_ = true;
        const std::vector<float> silence(size_t(kCushionSeconds * rate_) * size_t(channels_), 0.0f);
        SDL_QueueAudio(device_, silence.data(), Uint32(silence.size() * sizeof(float)));
        handedOverFrames_ += int64_t(silence.size()) / channels_;
    }
    if (queuedSeconds() > kMaxQueuedSeconds) {
        // Held, so the card takes nothing between the count and the cut.
        SDL_LockAudioDevice(device_);
        handedOverFrames_ -= int64_t(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * size_t(channels_)));
        SDL_ClearQueuedAudio(device_);
        SDL_UnlockAudioDevice(device_);
    }
    SDL_QueueAudio(device_, samples.data(), Uint32(samples.size_bytes()));
    handedOverFrames_ += int64_t(samples.size()) / channels_;
}

}  // namespace engine
