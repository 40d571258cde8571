// drumlin-sfxgen: writes the game's sound effects as 16-bit mono 44.1 kHz WAV files.
//
//   drumlin-sfxgen RESOURCES_DIR
//
// Every clip is synthesised here from oscillators, filtered noise and envelopes. Noise comes
// from a fixed-seed generator, so running the tool again gives byte-identical files.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/tools/lib/Sound.h"
#include "app/tools/lib/Tool.h"

using namespace tools;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The generator, filters and oscillator sit outside the lambda and are captured by reference, so
// each call carries on from the state the last one left. Declared inside, they would start afresh
// at every sample.
Samples BalloonBurst() {
  XorShift32 noise(0xB0A11u);
  OnePole hp, lp;
  Osc body;
  Samples s = Render(0.15, [&](double t) {
    const double pop = lp.LowPass(hp.HighPass(noise.Signed(), 900.0), 7000.0) * Hit(t, 0.0008, 0.022);
    const double snap = body.Sine(Sweep(t, 420.0, 140.0, 0.04)) * Hit(t, 0.0005, 0.015);
    return pop + 0.45 * snap;
  });
  Finish(s, 0.9);
  return s;
}

Samples BoxBreak() {
  XorShift32 noise(0xB0C5u);
  // Crack timing draws from its own generator, so changing the number of cracks leaves the grit's
  // noise sequence as it was.
  XorShift32 timing(0xC4AC4u);
  OnePole hp, lp;
  Osc r1, r2, r3;
  // A few splinter cracks at fixed pseudo-random moments after the first impact.
  std::vector<double> cracks{0.0};
  for (int i = 0; i < 5; ++i) {
    // A draw of -1 gives 0.012 s, 0 gives 0.082 s and 1 gives 0.152 s. The moments are not sorted,
    // which does not matter because the loop below sums over the whole list.
    cracks.push_back(0.012 + (timing.Signed() + 1.0) * 0.07);
  }
  Samples s = Render(0.35, [&](double t) {
    double crackle = 0.0;
    for (std::size_t i = 0; i < cracks.size(); ++i) {
      const double gain = i == 0 ? 1.0 : 0.55;
      // Before a crack's moment t - cracks[i] is negative, so the sum relies on Hit being silent
      // below zero. At t = 0.05 a crack set for 0.082 s passes -0.032.
      crackle += gain * Hit(t - cracks[i], 0.0004, 0.009);
    }
    const double grit = lp.LowPass(hp.HighPass(noise.Signed(), 400.0), 5000.0);
    // Damped resonances of a hollow wooden box.
    const double wood = (r1.Sine(190.0) + 0.7 * r2.Sine(310.0) + 0.5 * r3.Sine(470.0)) * Hit(t, 0.001, 0.06);
    return Drive(grit * (crackle + 0.25 * Decay(t, 0.08)) + 0.35 * wood, 2.0);
  });
  Finish(s, 0.9);
  return s;
}

Samples LevelComplete() {
  // C major arpeggio climbing an octave; the top note rings out with a little vibrato.
  const double notes[] = {523.25, 659.25, 783.99, 1046.50};
  const double step = 0.12;
  Osc voices[4];
  Osc shimmer;
  Samples s = Render(1.0, [&](double t) {
    double mix = 0.0;
    for (int i = 0; i < 4; ++i) {
      // Notes start at 0, 0.12, 0.24 and 0.36 s. Each voice's oscillator is stepped from the first
      // sample on, and only the envelope holds it back until its start.
      const double start = i * step;
      const bool last = i == 3;
      const double tau = last ? 0.28 : 0.11;
      double hz = notes[i];
      if (last && t > start) {
        // The vibrato is 0.4 percent, six times a second: 1046.50 Hz moves by about 4.2 Hz either
        // way. Measuring from the note's start begins the sine at zero, so the pitch does not
        // jump.
        hz *= 1.0 + 0.004 * std::sin(kTwoPi * 6.0 * (t - start));
      }
      mix += voices[i].Soft(hz) * Hit(t - start, 0.006, tau) * (last ? 1.0 : 0.8);
    }
    mix += 0.15 * shimmer.Sine(2093.0) * Hit(t - 3 * step, 0.01, 0.2);
    return mix;
  });
  Finish(s, 0.8);
  return s;
}

Samples GunMachineShot() {
  XorShift32 noise(0xA4u);
  OnePole lp;
  Osc kick;
  Samples s = Render(0.18, [&](double t) {
    const double blast = lp.LowPass(noise.Signed(), Sweep(t, 6000.0, 900.0, 0.08)) * Hit(t, 0.0005, 0.03);
    const double thump = kick.Sine(Sweep(t, 160.0, 55.0, 0.06)) * Hit(t, 0.001, 0.045);
    return Drive(blast + 0.9 * thump, 3.0);
  });
  Finish(s, 0.9);
  return s;
}

Samples GunFire() {
  XorShift32 noise(0x915704u);
  OnePole hp, lpTail;
  Osc body;
  Samples s = Render(0.25, [&](double t) {
    // One draw feeds both filters. Calling Signed() twice would give crack and tail different
    // noise and advance the generator twice per sample.
    const double n = noise.Signed();
    const double crack = hp.HighPass(n, 2500.0) * Hit(t, 0.0003, 0.012);
    const double tail = lpTail.LowPass(n, 1500.0) * Hit(t, 0.002, 0.07);
    const double punch = body.Sine(Sweep(t, 380.0, 110.0, 0.05)) * Hit(t, 0.0005, 0.03);
    return Drive(crack + 0.9 * tail + 0.5 * punch, 2.5);
  });
  Finish(s, 0.9);
  return s;
}

Samples GunShotGunShot() {
  XorShift32 noise(0x5407u);
  OnePole lp1, lp2;
  Osc boom;
  Samples s = Render(0.6, [&](double t) {
    const double cutoff = Sweep(t, 4000.0, 400.0, 0.3);
    // Two low-pass stages in series cut the highs more steeply than one. Each has its own OnePole
    // so their filter states stay apart.
    const double blast = lp2.LowPass(lp1.LowPass(noise.Signed(), cutoff), cutoff) * Hit(t, 0.001, 0.14);
    const double low = boom.Sine(Sweep(t, 95.0, 38.0, 0.2)) * Hit(t, 0.002, 0.12);
    return Drive(1.6 * blast + low, 3.5);
  });
  Finish(s, 0.92);
  return s;
}

Samples GrenadeLauncher() {
  XorShift32 noise(0x64E7u);
  OnePole lp, hp;
  Osc thumpOsc;
  Samples s = Render(0.7, [&](double t) {
    const double thump = thumpOsc.Sine(Sweep(t, 120.0, 40.0, 0.08)) * Hit(t, 0.001, 0.07);
    // The shell leaving the tube: a noise band that rises, peaks, then fades away.
    const double sweepHz = t < 0.22 ? Sweep(t, 300.0, 2400.0, 0.22) : Sweep(t - 0.22, 2400.0, 600.0, 0.45);
    // Both cutoffs follow the sweep, with the lower edge at 0.4 of the upper: at the 2400 Hz peak
    // the band runs from 960 to 2400 Hz.
    const double band = lp.LowPass(hp.HighPass(noise.Signed(), sweepHz * 0.4), sweepHz);
    // Silent until 0.03 s, then a straight rise through 0.5 at 0.125 s to 1 at 0.22 s, where the
    // sweep turns. From there the clamp holds 1 and Decay alone shapes the fade.
    const double whooshEnv = std::clamp((t - 0.03) / 0.19, 0.0, 1.0) * (t < 0.22 ? 1.0 : Decay(t - 0.22, 0.15));
    return Drive(thump + 0.8 * band * whooshEnv, 2.0);
  });
  Finish(s, 0.88);
  return s;
}

Samples GunLight() {
  XorShift32 noise(0x11647u);
  OnePole hp;
  Osc ping;
  Samples s = Render(0.06, [&](double t) {
    const double tick = hp.HighPass(noise.Signed(), 4000.0) * Hit(t, 0.0002, 0.003);
    return tick + 0.6 * ping.Sine(2600.0) * Hit(t, 0.0003, 0.008);
  });
  Finish(s, 0.7);
  return s;
}

struct Clip {
  const char* name;
  Samples (*make)();
};

// One clip per sound name the game plays (and "GunLight", which the gun names declare).
const Clip kClips[] = {
    {"BalloonBurst", BalloonBurst},       {"BoxBreak", BoxBreak}, {"LevelComplete", LevelComplete},
    {"GunMachineShot", GunMachineShot},   {"GunFire", GunFire},   {"GunShotGunShot", GunShotGunShot},
    {"GrenadeLauncher", GrenadeLauncher}, {"GunLight", GunLight},
};

}  // namespace

int main(int argc, char** argv) {
  const Tool tool{"drumlin-sfxgen", "RESOURCES_DIR",
                  "Writes the game's sound effects as Sounds/<Name>.wav (16-bit mono, 44.1 kHz) under RESOURCES_DIR."};
  // Clips are rendered in table order and name becomes the file name, so a new sound needs just a
  // function and a row in kClips.
  return Run(tool, argc, argv, [](const std::vector<fs::path>&, Files& out) {
    for (const Clip& clip : kClips) out.Add(std::string("Sounds/") + clip.name + ".wav", WavBytes(clip.make()));
  });
}
