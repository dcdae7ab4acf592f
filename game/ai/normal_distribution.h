#pragma once
// Normally distributed random numbers drawn from the engine's one uniform source.
namespace NormalDistribution {

// A normal value with the given mean and standard deviation.
float NormalizedRandom(float mean, float sigma);
// A standard normal value (polar method).
float NextGaussianFloat();

}  // namespace NormalDistribution
