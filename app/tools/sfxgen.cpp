// drumlin-sfxgen: writes the game's sound effects as 16-bit mono 44.1 kHz WAV files.
//
//   drumlin-sfxgen RESOURCES_DIR
//
// Every clip is synthesised here from oscillators, filtered noise and envelopes. Noise comes
// from a fixed-seed generator, so running the tool again gives byte-identical files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

// xorshift32: tiny, fast, and identical on every platform for a given seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed != 0 ? seed : 0x9E3779B9u) {}

    // Uniform in [-1, 1).
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t _state;
};

// One-pole low-pass; the high-pass is the input minus this.
class OnePole {
public:
    double LowPass(double x, double cutoffHz) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
        _y += a * (x - _y);
        return _y;
    }
    double HighPass(double x, double cutoffHz) { return x - LowPass(x, cutoffHz); }

private:
    double _y = 0.0;
};

// Sine oscillator whose frequency may change every sample (pitch sweeps).
class Osc {
public:
    double Sine(double hz) {
        const double v = std::sin(_phase);
        Advance(hz);
        return v;
    }
    // Odd harmonics only: a softened square, brighter than a sine for melodic cues.
    double Soft(double hz) {
        const double v = std::sin(_phase) + std::sin(3.0 * _phase) / 3.0 * 0.5 + std::sin(5.0 * _phase) / 5.0 * 0.25;
        Advance(hz);
        return v;
    }

private:
    void Advance(double hz) {
        _phase += kTwoPi * hz / kSampleRate;
        if (_phase > kTwoPi) {
            _phase -= kTwoPi;
        }
    }
    double _phase = 0.0;
};

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

double Decay(double t, double tau) { return std::exp(-t / tau); }

// Linear attack over `attack` seconds, then exponential decay.
double Hit(double t, double attack, double tau) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < attack) {
        return t / attack;
    }
    return Decay(t - attack, tau);
}

// Exponential glide between two frequencies over `seconds`, holding `to` afterwards.
double Sweep(double t, double from, double to, double seconds) {
    const double k = std::clamp(t / seconds, 0.0, 1.0);
    return from * std::pow(to / from, k);
}

// tanh saturation adds the weight that makes shots feel punchy.
double Drive(double x, double amount) { return std::tanh(x * amount) / std::tanh(amount); }

Samples Render(double seconds, const std::function<double(double)>& voice) {
    Samples out(static_cast<std::size_t>(Frames(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = voice(static_cast<double>(i) / kSampleRate);
    }
    return out;
}

// Removes any DC offset, fades the last few milliseconds so the clip never ends on a click,
// and scales to a common peak so the table's volumes mean the same thing for every clip.
void Finish(Samples& s, double peak) {
    double mean = 0.0;
    for (double v : s) {
        mean += v;
    }
    mean /= static_cast<double>(std::max<std::size_t>(s.size(), 1));
    const std::size_t fade = std::min<std::size_t>(s.size(), static_cast<std::size_t>(Frames(0.005)));
    double maxAbs = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] -= mean;
        const std::size_t left = s.size() - i;
        if (left <= fade) {
            s[i] *= static_cast<double>(left - 1) / static_cast<double>(fade);
        }
        maxAbs = std::max(maxAbs, std::abs(s[i]));
    }
    if (maxAbs > 0.0) {
        for (double& v : s) {
            v *= peak / maxAbs;
        }
    }
}

Samples BalloonBurst() {
    Noise noise(0xB0A11u);
    OnePole hp, lp;
    Osc body;
    Samples s = Render(0.15, [&](double t) {
        const double pop = lp.LowPass(hp.HighPass(noise.Next(), 900.0), 7000.0) * Hit(t, 0.0008, 0.022);
        const double snap = body.Sine(Sweep(t, 420.0, 140.0, 0.04)) * Hit(t, 0.0005, 0.015);
        return pop + 0.45 * snap;
    });
    Finish(s, 0.9);
    return s;
}

Samples BoxBreak() {
    Noise noise(0xB0C5u);
    Noise timing(0xC4AC4u);
    OnePole hp, lp;
    Osc r1, r2, r3;
    // A few splinter cracks at fixed pseudo-random moments after the first impact.
    std::vector<double> cracks{0.0};
    for (int i = 0; i < 5; ++i) {
        cracks.push_back(0.012 + (timing.Next() + 1.0) * 0.07);
    }
    Samples s = Render(0.35, [&](double t) {
        double crackle = 0.0;
        for (std::size_t i = 0; i < cracks.size(); ++i) {
            const double gain = i == 0 ? 1.0 : 0.55;
            crackle += gain * Hit(t - cracks[i], 0.0004, 0.009);
        }
        const double grit = lp.LowPass(hp.HighPass(noise.Next(), 400.0), 5000.0);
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
            const double start = i * step;
            const bool last = i == 3;
            const double tau = last ? 0.28 : 0.11;
            double hz = notes[i];
            if (last && t > start) {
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
    Noise noise(0xA4u);
    OnePole lp;
    Osc kick;
    Samples s = Render(0.18, [&](double t) {
        const double blast = lp.LowPass(noise.Next(), Sweep(t, 6000.0, 900.0, 0.08)) * Hit(t, 0.0005, 0.03);
        const double thump = kick.Sine(Sweep(t, 160.0, 55.0, 0.06)) * Hit(t, 0.001, 0.045);
        return Drive(blast + 0.9 * thump, 3.0);
    });
    Finish(s, 0.9);
    return s;
}

Samples GunFire() {
    Noise noise(0x915704u);
    OnePole hp, lpTail;
    Osc body;
    Samples s = Render(0.25, [&](double t) {
        const double n = noise.Next();
        const double crack = hp.HighPass(n, 2500.0) * Hit(t, 0.0003, 0.012);
        const double tail = lpTail.LowPass(n, 1500.0) * Hit(t, 0.002, 0.07);
        const double punch = body.Sine(Sweep(t, 380.0, 110.0, 0.05)) * Hit(t, 0.0005, 0.03);
        return Drive(crack + 0.9 * tail + 0.5 * punch, 2.5);
    });
    Finish(s, 0.9);
    return s;
}

Samples GunShotGunShot() {
    Noise noise(0x5407u);
    OnePole lp1, lp2;
    Osc boom;
    Samples s = Render(0.6, [&](double t) {
        const double cutoff = Sweep(t, 4000.0, 400.0, 0.3);
        const double blast = lp2.LowPass(lp1.LowPass(noise.Next(), cutoff), cutoff) * Hit(t, 0.001, 0.14);
        const double low = boom.Sine(Sweep(t, 95.0, 38.0, 0.2)) * Hit(t, 0.002, 0.12);
        return Drive(1.6 * blast + low, 3.5);
    });
    Finish(s, 0.92);
    return s;
}

Samples GrenadeLauncher() {
    Noise noise(0x64E7u);
    OnePole lp, hp;
    Osc thumpOsc;
    Samples s = Render(0.7, [&](double t) {
        const double thump = thumpOsc.Sine(Sweep(t, 120.0, 40.0, 0.08)) * Hit(t, 0.001, 0.07);
        // The shell leaving the tube: a noise band that rises, peaks, then fades away.
        const double sweepHz = t < 0.22 ? Sweep(t, 300.0, 2400.0, 0.22) : Sweep(t - 0.22, 2400.0, 600.0, 0.45);
        const double band = lp.LowPass(hp.HighPass(noise.Next(), sweepHz * 0.4), sweepHz);
        const double whooshEnv = std::clamp((t - 0.03) / 0.19, 0.0, 1.0) * (t < 0.22 ? 1.0 : Decay(t - 0.22, 0.15));
        return Drive(thump + 0.8 * band * whooshEnv, 2.0);
    });
    Finish(s, 0.88);
    return s;
}

Samples GunLight() {
    Noise noise(0x11647u);
    OnePole hp;
    Osc ping;
    Samples s = Render(0.06, [&](double t) {
        const double tick = hp.HighPass(noise.Next(), 4000.0) * Hit(t, 0.0002, 0.003);
        return tick + 0.6 * ping.Sine(2600.0) * Hit(t, 0.0003, 0.008);
    });
    Finish(s, 0.7);
    return s;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

// Canonical 44-byte RIFF/WAVE header followed by little-endian 16-bit PCM.
std::string EncodeWav(const Samples& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);              // fmt chunk size
    PutLe(out, 1, 2);               // PCM
    PutLe(out, 1, 2);               // mono
    PutLe(out, kSampleRate, 4);
    PutLe(out, kSampleRate * 2, 4); // byte rate
    PutLe(out, 2, 2);               // block align
    PutLe(out, 16, 2);              // bits per sample
    out += "data";
    PutLe(out, dataBytes, 4);
    for (double v : samples) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        PutLe(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))), 2);
    }
    return out;
}

struct Clip {
    const char* name;
    Samples (*make)();
};

// One clip per sound name the game plays (and "GunLight", which the gun names declare).
const Clip kClips[] = {
    {"BalloonBurst", BalloonBurst},     {"BoxBreak", BoxBreak},
    {"LevelComplete", LevelComplete},   {"GunMachineShot", GunMachineShot},
    {"GunFire", GunFire},               {"GunShotGunShot", GunShotGunShot},
    {"GrenadeLauncher", GrenadeLauncher}, {"GunLight", GunLight},
};

void Usage(std::FILE* to) {
    std::fprintf(to, "usage: drumlin-sfxgen RESOURCES_DIR\n"
                     "Writes the game's sound effects as Sounds/<Name>.wav (16-bit mono, 44.1 kHz) under RESOURCES_DIR.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        Usage(stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        Usage(stderr);
        return 2;
    }
    const std::filesystem::path outDir = std::filesystem::path(argv[1]) / "Sounds";
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "drumlin-sfxgen: cannot create directory %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Clip& clip : kClips) {
        const std::filesystem::path path = outDir / (std::string(clip.name) + ".wav");
        const Samples samples = clip.make();
        const std::string bytes = EncodeWav(samples);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            std::fprintf(stderr, "drumlin-sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s  %.3f s  %zu bytes\n", path.c_str(), static_cast<double>(samples.size()) / kSampleRate,
                    bytes.size());
    }
    return 0;
}
