#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Mixer levels are in decibels; -80 dB and below is silence.
inline constexpr float kSilenceDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;

// Linear amplitude factor of a level: 10^(dB/20), 0 at or below -80 dB.
float DecibelsToGain(float decibels);
// The level of a linear amplitude factor; -80 dB for 0 and below.
float GainToDecibels(float gain);

// A bus of the mixer. Its gain is its own level times that of every group above it.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent);

    const std::string& name() const { return name_; }
    const AudioMixerGroup* parent() const { return parent_.get(); }
    float volumeDecibels() const { return volumeDb_; }
    void SetVolumeDecibels(float decibels);
    // Linear gain through this group and all its parents.
    float Gain() const;

private:
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

// A shared asset: groups under one "Master", and named parameters exposed to code, each bound to a
// group's level ("GameVolume", "MusicVolume", ...).
class AudioMixer {
public:
    explicit AudioMixer(std::string name);

    const std::string& name() const { return name_; }
    const AudioMixerGroupPtr& master() const { return groups_.front(); }
    // Adds a group under `parent` (the master when null).
    AudioMixerGroupPtr AddGroup(std::string name, const AudioMixerGroupPtr& parent = nullptr);
    AudioMixerGroupPtr FindGroup(std::string_view name) const;
    const std::vector<AudioMixerGroupPtr>& groups() const { return groups_; }

    // Binds the parameter `name` to the level of `group`. Rebinding a name moves it.
    void ExposeParameter(std::string name, AudioMixerGroupPtr group);
    // Sets an exposed parameter in decibels, clamped to [-80, 20]. An unknown name changes
    // nothing, returns false and is warned about once.
    bool SetFloat(std::string_view name, float decibels);
    // Reads an exposed parameter; false (and `decibels` untouched) for an unknown name.
    bool GetFloat(std::string_view name, float& decibels) const;

private:
    struct Parameter {
        std::string name;
        AudioMixerGroupPtr group;
    };
    const Parameter* Find(std::string_view name) const;
    void WarnUnknown(std::string_view name) const;

    std::string name_;
    std::vector<AudioMixerGroupPtr> groups_;
    std::vector<Parameter> parameters_;
    mutable std::vector<std::string> warned_;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

}  // namespace engine
