/*
 * Turns decibel levels into linear gains through a tree of groups, and lets code set those levels
 * by parameter name. SetFloat looks the name up and the bound group clamps and stores the level.
 * Gain is worked out anew at each call, so a change to a parent reaches the groups below it on
 * their next read.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

float DecibelsToGain(float decibels) {
    if (!(decibels > kSilenceDecibels)) return 0.0f;  // NaN reads as silence too
    return std::pow(10.0f, decibels / 20.0f);
}

float GainToDecibels(float gain) {
    if (!(gain > 0.0f)) return kSilenceDecibels;
    return std::max(kSilenceDecibels, 20.0f * std::log10(gain));
}

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

void AudioMixerGroup::SetVolumeDecibels(float decibels) {
    // std::clamp would let NaN through, so it is dropped here and the old level stays.
    if (std::isnan(decibels)) return;
    volumeDb_ = std::clamp(decibels, kSilenceDecibels, kMaxDecibels);
}

float AudioMixerGroup::Gain() const {
    float gain = 1.0f;
    // A group at -20 dB under a master at -20 dB gives 0.1 * 0.1 = 0.01; one silent group makes
    // the whole product 0.
    for (const AudioMixerGroup* g = this; g; g = g->parent()) gain *= DecibelsToGain(g->volumeDb_);
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // Must be the first group: master() returns the front of the list, and AddGroup falls back to
    // it.
    groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

AudioMixerGroupPtr AudioMixer::AddGroup(std::string name, const AudioMixerGroupPtr& parent) {
    groups_.push_back(std::make_shared<AudioMixerGroup>(std::move(name), parent ? parent : master()));
    return groups_.back();
}

AudioMixerGroupPtr AudioMixer::FindGroup(std::string_view name) const {
    for (const AudioMixerGroupPtr& g : groups_)
        if (g->name() == name) return g;
    return nullptr;
}

void AudioMixer::ExposeParameter(std::string name, AudioMixerGroupPtr group) {
    for (Parameter& p : parameters_) {
        if (p.name == name) {
            p.group = std::move(group);
            return;
        }
    }
    parameters_.push_back({std::move(name), std::move(group)});
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view name) const {
    // A parameter bound to a null group counts as unknown, so SetFloat and GetFloat can use the
    // group unchecked.
    for (const Parameter& p : parameters_)
        if (p.name == name && p.group) return &p;
    return nullptr;
}

void AudioMixer::WarnUnknown(std::string_view name) const {
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.emplace_back(name);
    Log::Warning("AudioMixer '" + name_ + "' has no exposed parameter '" + std::string(name) + "'");
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const Parameter* p = Find(name);
    if (!p) {
        WarnUnknown(name);
        return false;
    }
    p->group->SetVolumeDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
    const Parameter* p = Find(name);
    if (!p) {
        WarnUnknown(name);
        return false;
    }
    decibels = p->group->volumeDecibels();
    return true;
}

}  // namespace engine
