#pragma once
// Building blocks of synthesised sound effects and the WAV writer: 16-bit mono at 44.1 kHz.
#include <functional>
#include <string>
#include <vector>

#include "app/tools/lib/Random.h"

namespace tools {

inline constexpr int kSampleRate = 44100;

using Samples = std::vector<double>;

// One-pole low-pass; the high-pass is the input minus it.
class OnePole {
 public:
  double LowPass(double x, double cutoffHz);
  double HighPass(double x, double cutoffHz) { return x - LowPass(x, cutoffHz); }

 private:
  double _y = 0.0;
};

// An oscillator whose frequency may change every sample (pitch sweeps).
class Osc {
 public:
  double Sine(double hz);
  // Odd harmonics only: a softened square, brighter than a sine for melodic cues.
  double Soft(double hz);

 private:
  void Advance(double hz);
  double _phase = 0.0;
};

int Frames(double seconds);
double Decay(double t, double tau);
// Linear attack over `attack` seconds, then exponential decay; silent before 0.
double Hit(double t, double attack, double tau);
// Exponential glide between two frequencies over `seconds`, holding `to` afterwards.
double Sweep(double t, double from, double to, double seconds);
// tanh saturation: the weight that makes shots feel punchy.
double Drive(double x, double amount);

// `seconds` of `voice`, called with each sample's time.
Samples Render(double seconds, const std::function<double(double t)>& voice);
// Removes any DC offset, fades the last 5 ms so the clip never ends on a click, and scales to a common
// peak so the sound table's volumes mean the same for every clip.
void Finish(Samples& s, double peak);

// A canonical 44-byte RIFF/WAVE header and little-endian 16-bit PCM.
std::string WavBytes(const Samples& samples);

}  // namespace tools
