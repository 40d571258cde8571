/*
 * Plays voices through OpenAL, with one state object holding the buffers by clip, the sources by
 * voice and the idle sources waiting for reuse. A play makes the context current, finds or uploads
 * the clip's buffer, finds or obtains a source for the voice, then attaches the buffer, sets the
 * source up and starts it. Stopping leaves the source with its voice, while releasing moves it to
 * the idle list. OpenAL keeps an error until it is read, so stale errors are cleared before the
 * calls whose result matters.
 */
#include "engine/audio/openal/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <climits>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Records kept by the stand-in null device of a windowed run without output, as the built-in one.
constexpr size_t kFallbackRecords = 256;
// Lower bound for the pitch sent to OpenAL: 0 or a negative value goes out as 0.001.
constexpr float kMinimumPitch = 1e-3f;
}  // namespace

struct OpenALAudioDevice::State {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  struct Buffer {
    std::weak_ptr<AudioClip> clip;  // a dead clip frees its buffer; its address may be reused
    ALuint id = 0;
  };
  // The address serves as a key and is not dereferenced through the map, so an entry may outlast
  // its clip.
  std::unordered_map<const AudioClip*, Buffer> buffers;

  struct Voice {
    ALuint source = 0;
    // Keeps the clip, and so its buffer, alive while the buffer is attached to the source.
    std::shared_ptr<AudioClip> clip;
  };
  std::unordered_map<int, Voice> voices;
  // Sources of released voices, stopped and without a buffer. They keep the flat set-up made at
  // their creation, so reuse needs no further preparation.
  std::vector<ALuint> freeSources;

  std::set<std::string> reported;
  bool disconnected = false;
  // Set once when the device opens. Without the extension a lost output cannot be noticed, and
  // Connected keeps answering true.
  bool canTellDisconnect = false;

  // The current context is shared by the whole process, so each operation that talks to OpenAL
  // selects its own first.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // Each kind of failure is logged once: a broken call made for every shot must not flood the log.
  bool Check(const char* what) {
    // Reading the error also clears it. An error left by an earlier call would be reported under
    // this `what`.
    const ALenum err = alGetError();
    if (err == AL_NO_ERROR) return true;
    if (reported.insert(what).second) {
      const ALchar* text = alGetString(err);
      Log::ErrorF("Audio: OpenAL {} failed ({})", what, text ? text : "unknown error");
    }
    return false;
  }
  void ReportOnce(const char* what, const char* text) {
    if (reported.insert(what).second) Log::Warning(text);
  }

  // A loss is remembered: after the first sighting the device is not asked again and later plays
  // return early.
  bool Connected() {
    if (disconnected || !canTellDisconnect) return !disconnected;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) {
      disconnected = true;
      Log::Warning("Audio: the output device was disconnected; sound is off for the rest of this run");
    }
    return !disconnected;
  }

  static ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  // The order matters: a playing source refuses a buffer change, and an attached buffer cannot be
  // deleted. The clip is let go last, because its death is what marks the buffer for deletion.
  void Detach(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.clip.reset();
  }

  // Runs just before a new clip is uploaded, so the buffer of a dead clip can linger until then.
  // No voice can still have such a buffer attached, since voices hold their clips alive.
  void DeleteDeadBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
    Check("buffer delete");
  }

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    // Finding the address is not enough. If a clip dies and a new one is allocated at the same
    // address, the old entry is found but its weak pointer locks to null, so the new clip gets its
    // own upload.
    if (it != buffers.end() && it->second.clip.lock() == clip) return it->second.id;
    DeleteDeadBuffers();

    ALenum format = 0;
    if (clip->channels() == 1) format = AL_FORMAT_MONO16;
    if (clip->channels() == 2) format = AL_FORMAT_STEREO16;
    // Size of the 16-bit samples over all channels: one second of stereo at 44100 Hz is 88200
    // samples, or 176400 bytes. It must fit the signed int that alBufferData takes.
    const size_t bytes = clip->data().size() * sizeof(int16_t);
    if (format == 0 || clip->frequency() <= 0 || bytes > static_cast<size_t>(INT_MAX)) {
      ReportOnce("clip format", "Audio: a clip that is not 16-bit mono or stereo PCM of playable size is skipped");
      return 0;
    }
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (!Check("buffer creation")) return 0;
    alBufferData(id, format, clip->data().data(), static_cast<ALsizei>(bytes), clip->frequency());
    if (!Check("buffer upload")) {
      alDeleteBuffers(1, &id);
      // Drops any error of the delete, so that it is not blamed on a later call.
      alGetError();
      return 0;
    }
    // The entry holds the clip weakly, so caching a buffer does not keep its clip in memory.
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  // Tries an idle source, then a newly generated one, then one taken from a quiet voice; 0 means
  // the sound is dropped. May erase an entry of `voices`, so a caller must not hold a pointer into
  // the map across this call.
  ALuint NewSource() {
    if (!freeSources.empty()) {
      const ALuint s = freeSources.back();
      freeSources.pop_back();
      return s;
    }
    // Clears older errors so that the test below judges the generation of this source alone.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() == AL_NO_ERROR) {
      // Flat, interface-like sound: no distance attenuation, no panning.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
      Check("source set-up");
      return s;
    }
    // Out of sources: take one from a voice that has gone quiet; it gets a new one if it plays again.
    for (auto it = voices.begin(); it != voices.end(); ++it) {
      if (SourceState(it->second.source) == AL_PLAYING) continue;
      Detach(it->second);
      // The id is copied out before the erase destroys the voice that holds it. The voice that
      // lost its source then reads as not playing.
      s = it->second.source;
      voices.erase(it);
      return s;
    }
    ReportOnce("sources", "Audio: every OpenAL source is sounding; new sounds are dropped until one ends");
    return 0;
  }

  Voice* Find(int voice) {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
  }
  const Voice* Find(int voice) const {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
  }
};

std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open(const std::string& deviceName, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
  };
  const std::string which = deviceName.empty() ? std::string("the default output") : fmt::format("\"{}\"", deviceName);
  auto state = std::make_unique<State>();
  state->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!state->device) {
    // OpenAL Soft reports a missing output as "out of memory"; say what it means instead.
    const ALCenum err = alcGetError(nullptr);
    const bool unknownName = !deviceName.empty() && err == ALC_INVALID_VALUE;
    return fail(fmt::format("OpenAL cannot open {} ({})", which,
                            unknownName ? "no output of that name" : "no usable output device"));
  }
  // State has no destructor that closes the device or context, so a failure from here on must undo
  // the earlier steps by hand.
  state->context = alcCreateContext(state->device, nullptr);
  if (!state->context || !alcMakeContextCurrent(state->context)) {
    // The reason is read before the clean-up, because it is asked of the device that is about to
    // be closed.
    const ALCchar* why = alcGetString(state->device, alcGetError(state->device));
    const std::string text =
        fmt::format("OpenAL cannot start a context on {} ({})", which, why ? why : "no reason given");
    if (state->context) alcDestroyContext(state->context);
    alcCloseDevice(state->device);
    return fail(text);
  }
  state->canTellDisconnect = alcIsExtensionPresent(state->device, "ALC_EXT_disconnect") == ALC_TRUE;
  const ALCchar* name = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE
                            ? alcGetString(state->device, ALC_ALL_DEVICES_SPECIFIER)
                            : alcGetString(state->device, ALC_DEVICE_SPECIFIER);
  // The constructor is private, which make_unique could not reach.
  auto device = std::unique_ptr<OpenALAudioDevice>(new OpenALAudioDevice(std::move(state)));
  device->_deviceName = name ? name : "";
  return device;
}

OpenALAudioDevice::OpenALAudioDevice(std::unique_ptr<State> state) : _state(std::move(state)) {}

// Uninstalls itself first, so that no source is left calling a device that is gone. Teardown then
// follows OpenAL's dependencies: sources go before the buffers they may use, the context is made
// non-current before it is destroyed, and the device closes last.
OpenALAudioDevice::~OpenALAudioDevice() {
  if (&AudioDevice::Current() == this) AudioDevice::SetCurrent(nullptr);
  State& s = *_state;
  s.MakeCurrent();
  for (auto& [voice, v] : s.voices) {
    s.Detach(v);
    s.freeSources.push_back(v.source);
  }
  s.voices.clear();
  if (!s.freeSources.empty()) alDeleteSources(static_cast<ALsizei>(s.freeSources.size()), s.freeSources.data());
  for (auto& [clip, b] : s.buffers) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
}

void OpenALAudioDevice::Play(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) {
  State& s = *_state;
  s.MakeCurrent();
  // Starts from a clean error state, so that the checks below report failures of this play.
  alGetError();
  // Nothing to play still replaces the old sound, so the voice is silenced.
  if (!clip || clip->samples() == 0) {
    Stop(voice);
    return;
  }
  if (!s.Connected()) return;
  const ALuint buffer = s.BufferFor(clip);
  if (buffer == 0) return;
  State::Voice* v = s.Find(voice);
  if (!v) {
    const ALuint source = s.NewSource();
    if (source == 0) return;
    // The map entry is made once a source is in hand, so a failed allocation leaves no voice
    // without one.
    v = &s.voices[voice];
    v->source = source;
  }
  // A sounding source cannot change buffers; stopping first also makes play start over.
  alSourceStop(v->source);
  alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
  // This may free the previous clip, which is fine now that its buffer is no longer attached here.
  v->clip = clip;
  alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  alSourcef(v->source, AL_PITCH, std::max(pitch, kMinimumPitch));
  alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(v->source);
  s.Check("play");
}

void OpenALAudioDevice::Stop(int voice) {
  State& s = *_state;
  s.MakeCurrent();
  // The source and the clip stay with the voice, so playing it again needs no new source.
  if (State::Voice* v = s.Find(voice)) {
    alSourceStop(v->source);
    s.Check("stop");
  }
}

void OpenALAudioDevice::SetVolume(int voice, float volume) {
  State& s = *_state;
  s.MakeCurrent();
  State::Voice* v = s.Find(voice);
  // A quiet voice ignores the change, and its next play sets the gain afresh.
  if (!v || State::SourceState(v->source) != AL_PLAYING) return;
  alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  s.Check("volume change");
}

void OpenALAudioDevice::SetPitch(int voice, float pitch) {
  State& s = *_state;
  s.MakeCurrent();
  State::Voice* v = s.Find(voice);
  if (!v || State::SourceState(v->source) != AL_PLAYING) return;
  alSourcef(v->source, AL_PITCH, std::max(pitch, kMinimumPitch));
  s.Check("pitch change");
}

bool OpenALAudioDevice::IsPlaying(int voice) const {
  const State& s = *_state;
  s.MakeCurrent();
  const State::Voice* v = s.Find(voice);
  return v && State::SourceState(v->source) == AL_PLAYING;
}

void OpenALAudioDevice::Release(int voice) {
  State& s = *_state;
  s.MakeCurrent();
  auto it = s.voices.find(voice);
  if (it == s.voices.end()) return;
  // Detached before it joins the idle list, so that an idle source does not hold on to a buffer.
  s.Detach(it->second);
  s.freeSources.push_back(it->second.source);
  s.voices.erase(it);
  s.Check("release");
}

// Includes buffers of dead clips that have not been swept yet.
size_t OpenALAudioDevice::bufferCount() const { return _state->buffers.size(); }

size_t OpenALAudioDevice::voiceCount() const { return _state->voices.size(); }

std::optional<OpenALAudioDevice::VoiceState> OpenALAudioDevice::Inspect(int voice) const {
  const State& s = *_state;
  s.MakeCurrent();
  const State::Voice* v = s.Find(voice);
  if (!v) return std::nullopt;
  VoiceState out;
  out.playing = State::SourceState(v->source) == AL_PLAYING;
  alGetSourcef(v->source, AL_GAIN, &out.gain);
  alGetSourcef(v->source, AL_PITCH, &out.pitch);
  ALfloat offset = 0;
  // The offset counts seconds of the clip, not of real time: at pitch 2, half a second of playing
  // reads about 1.
  alGetSourcef(v->source, AL_SEC_OFFSET, &offset);
  out.offsetSeconds = offset;
  ALint looping = AL_FALSE, buffer = 0;
  alGetSourcei(v->source, AL_LOOPING, &looping);
  alGetSourcei(v->source, AL_BUFFER, &buffer);
  out.loop = looping == AL_TRUE;
  out.buffer = static_cast<uint32_t>(buffer);
  return out;
}

std::unique_ptr<AudioDevice> CreateWindowAudioDevice(const std::string& deviceName) {
  std::string error;
  if (auto device = OpenALAudioDevice::Open(deviceName, &error)) {
    Log::InfoF("Audio: OpenAL Soft on \"{}\"", device->deviceName());
    return device;
  }
  // Open logs nothing itself and hands its reason back, so a failed start prints this single line.
  Log::WarningF("Audio: {}; sound is off for this run", error);
  return std::make_unique<NullAudioDevice>(kFallbackRecords);
}

}  // namespace engine
