/*
 * Synthesises mono clips sample by sample and packs them into WAV bytes. Render calls a voice with
 * rising times and stores what it returns; Finish then levels the buffer in place and WavBytes
 * quantises it. OnePole and Osc carry state between calls, so a voice should step each one once
 * per sample, while the envelope functions depend on their arguments alone.
 */
#include "app/tools/lib/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tools {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

double OnePole::LowPass(double x, double cutoffHz) {
  // Worked out on each call, so the cutoff may move during a sound. At 0 Hz a is 0 and the output
  // holds still; at high cutoffs it nears 1 and the output follows the input.
  const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
  _y += a * (x - _y);
  return _y;
}

double Osc::Sine(double hz) {
  const double v = std::sin(_phase);
  Advance(hz);
  return v;
}

double Osc::Soft(double hz) {
  const double v = std::sin(_phase) + std::sin(3.0 * _phase) / 3.0 * 0.5 + std::sin(5.0 * _phase) / 5.0 * 0.25;
  Advance(hz);
  return v;
}

void Osc::Advance(double hz) {
  _phase += kTwoPi * hz / kSampleRate;
  // One subtraction is enough while hz stays below the sample rate, and it keeps the phase small
  // and precise on long sounds.
  if (_phase > kTwoPi) _phase -= kTwoPi;
}

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

double Decay(double t, double tau) { return std::exp(-t / tau); }

double Hit(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  // With an attack of 0 this branch is never taken, so the division cannot be by zero.
  if (t < attack) return t / attack;
  return Decay(t - attack, tau);
}

double Sweep(double t, double from, double to, double seconds) {
  const double k = std::clamp(t / seconds, 0.0, 1.0);
  // Equal times give equal frequency ratios: 400 to 100 Hz passes 200 Hz halfway. Both ends must
  // be above zero.
  return from * std::pow(to / from, k);
}

double Drive(double x, double amount) { return std::tanh(x * amount) / std::tanh(amount); }

Samples Render(double seconds, const std::function<double(double)>& voice) {
  Samples out(static_cast<std::size_t>(Frames(seconds)));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<double>(i) / kSampleRate);
  return out;
}

void Finish(Samples& s, double peak) {
  double mean = 0.0;
  for (double v : s) mean += v;
  mean /= static_cast<double>(std::max<std::size_t>(s.size(), 1));
  const std::size_t fade = std::min<std::size_t>(s.size(), static_cast<std::size_t>(Frames(0.005)));
  double maxAbs = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] -= mean;
    const std::size_t left = s.size() - i;
    // The factor reaches exactly 0 on the last sample. The mean is subtracted first, since doing
    // it afterwards would lift that sample off zero again.
    if (left <= fade) s[i] *= static_cast<double>(left - 1) / static_cast<double>(fade);
    maxAbs = std::max(maxAbs, std::abs(s[i]));
  }
  if (maxAbs > 0.0)
    for (double& v : s) v *= peak / maxAbs;
}

std::string WavBytes(const Samples& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);  // fmt chunk size
  PutLe(out, 1, 2);   // PCM
  PutLe(out, 1, 2);   // mono
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * 2, 4);  // byte rate
  PutLe(out, 2, 2);                // block align
  PutLe(out, 16, 2);               // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (double v : samples) {
    const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))), 2);
  }
  return out;
}

}  // namespace tools
