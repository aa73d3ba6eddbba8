// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/FluidSynthOutput.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <vector>

#include "midi/JackClient.h"
#include "midi/JackMidiOutput.h"

namespace korvane::midi {

namespace {

// Where Debian's packages put a General MIDI soundfont: the alternatives' link first (the
// sf2 and sf3 links point at whichever package is installed), then the packages' own
// files (timgm6mb-soundfont, fluid-soundfont-gm).
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/FluidR3_GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// The synth's two audio ports on the program's JACK client.
constexpr const char* kLeftPort = "synth_left";
constexpr const char* kRightPort = "synth_right";

// FluidSynth reports through one process-wide log: nothing is printed; an open collects
// the errors of its own thread for its error text.
thread_local std::string* openErrors = nullptr;

void OnFluidLog(int level, const char* message, void*) {
  if (openErrors && (level == FLUID_ERR || level == FLUID_PANIC) && openErrors->empty())
    *openErrors = message;
}

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, OnFluidLog, nullptr);
    snd_lib_error_set_handler(SilentAlsa);  // alsa-lib prints its failures otherwise
  });
}

// Collects FluidSynth's first error while it lives.
class ErrorCapture {
 public:
  ErrorCapture() { openErrors = &text; }
  ~ErrorCapture() { openErrors = nullptr; }
  std::string text;
};

// A PulseAudio server (or PipeWire's) listens on its socket. Connecting to a socket that
// nobody listens on fails at once, while FluidSynth's driver could wait for a server
// that does not answer: asking first keeps the open from hanging.
bool PulseServerListens() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  std::string dir;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    dir = runtime;
  else
    dir = "/run/user/" + std::to_string(::getuid());
  const std::string path = dir + "/pulse/native";
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool listening = connected == 0 || errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return listening;
}

// Soundfonts (sf2, sf3) and the other banks FluidSynth reads are RIFF files. Asking first
// keeps any other file from FluidSynth's loaders, which print their complaints.
bool IsRiff(const std::filesystem::path& file) {
  char head[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(head, sizeof head) && std::memcmp(head, "RIFF", 4) == 0;
}

}  // namespace

std::filesystem::path DefaultSoundFont() {
  for (const char* candidate : kSoundFonts) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return kSoundFonts[0];
}

std::unique_ptr<FluidSynthOutput> FluidSynthOutput::open(const std::filesystem::path& soundFont,
                                                         Audio audio, OpenResult& result) {
  QuietLibraries();
  std::error_code error;
  if (!std::filesystem::is_regular_file(soundFont, error)) {
    result = {MIDIERR_NOSOUNDFONT, "the soundfont " + soundFont.string() + " is missing"};
    return nullptr;
  }
  std::unique_ptr<FluidSynthOutput> out(new FluidSynthOutput);
  double rate = kSampleRate;
  if (audio == Audio::Desktop) {
    // On JACK the synth renders at the server's rate: asked before the synth is made.
    jack_status_t status{};
    if ((out->jack_ = JackClient::shared(status))) {
      const std::lock_guard lock(JackLock());
      if (jack_client_t* client = out->jack_->get()) rate = jack_get_sample_rate(client);
    }
  }
  result = {MMSYSERR_NOMEM, "FluidSynth could not be set up"};
  if (!(out->settings_ = new_fluid_settings())) return nullptr;
  fluid_settings_setnum(out->settings_, "synth.sample-rate", rate);
  // FluidSynth holds back a note off that comes within this many milliseconds of its note
  // on, and all sound off misses such a note (FluidSynth 2.3): 0 lets every note off and
  // every silence act at once.
  fluid_settings_setint(out->settings_, "synth.min-note-length", 0);
  if (!(out->synth_ = new_fluid_synth(out->settings_))) return nullptr;
  out->sound_.setUp(out->synth_, rate);
  if (!out->ring_.valid()) return nullptr;

  if (!IsRiff(soundFont) || fluid_synth_sfload(out->synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    result = {MIDIERR_NOSOUNDFONT, soundFont.string() + " is not a soundfont FluidSynth can read"};
    return nullptr;
  }
  std::string why;
  if (audio == Audio::Desktop && !out->openAudio(why)) {
    result = {MIDIERR_NOAUDIO, why};
    return nullptr;
  }
  result = {};
  return out;
}

bool FluidSynthOutput::openAudio(std::string& why) {
  const auto start = [this](const char* driver, std::string& failure) {
    ErrorCapture capture;
    fluid_settings_setstr(settings_, "audio.driver", driver);
    driver_ = new_fluid_audio_driver2(settings_, &FluidSynthOutput::driverBlock, this);
    failure = capture.text.empty() ? "the driver did not start" : capture.text;
    return driver_ != nullptr;
  };
  std::string failure;
  std::vector<std::string> failures;

  if (!jack_) {
    failures.push_back("no JACK server runs");
  } else if (openJack(failure)) {
    return true;
  } else {
    failures.push_back("JACK: " + failure);
    jack_.reset();
  }

  if (!PulseServerListens()) {
    failures.push_back("no PulseAudio server runs");
  } else if (start("pulseaudio", failure)) {
    audioOutput_ = "PulseAudio";
    return true;
  } else {
    failures.push_back("PulseAudio: " + failure);
  }

  if (start("alsa", failure)) {
    audioOutput_ = "ALSA (the default device)";
    return true;
  }
  std::error_code error;
  if (!std::filesystem::exists("/dev/snd", error)) failure += " (this machine has no sound card)";
  failures.push_back("ALSA: " + failure);

  why.clear();
  for (const std::string& f : failures) why += (why.empty() ? "" : "; ") + f;
  return false;
}

bool FluidSynthOutput::openJack(std::string& why) {
  const std::lock_guard lock(JackLock());
  jack_client_t* client = jack_->get();
  if (!client || jack_->dead()) {
    why = "the server went away";
    return false;
  }
  left_ = jack_->registerPort(kLeftPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  right_ = jack_->registerPort(kRightPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  if (!left_ || !right_ || !(processing_ = jack_->add(this))) {
    why = "the server refused the synth's audio ports";
    jack_->unregisterPort(left_);
    jack_->unregisterPort(right_);
    left_ = right_ = nullptr;
    return false;
  }
  // To the system's playback, as a desktop's sound goes: left to the first, right to the
  // second (both to the one of a mono card).
  if (const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                             JackPortIsPhysical | JackPortIsInput)) {
    if (playback[0]) {
      const JackClient::Timed timed("jack_connect");
      jack_connect(client, jack_port_name(left_), playback[0]);
      jack_connect(client, jack_port_name(right_), playback[1] ? playback[1] : playback[0]);
    }
    jack_free(playback);
  }
  audioOutput_ = std::string("JACK (ports ") + jack_port_name(left_) + " and " +
                 jack_port_short_name(right_) + ")";
  return true;
}

FluidSynthOutput::~FluidSynthOutput() {
  if (jack_) {
    // Out of the callback first: once it is out, nothing renders the synth or fills the ports.
    if (processing_) jack_->remove(this);
    jack_->unregisterPort(left_);
    jack_->unregisterPort(right_);
  }
  // The driver goes first: once it is deleted, its audio thread no longer runs.
  if (driver_) delete_fluid_audio_driver(driver_);
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

MMResult FluidSynthOutput::send(const MidiBytes& message) noexcept {
  if (jackLost()) return MIDIERR_NODEVICE;
  return ring_.push(message) ? MMSYSERR_NOERROR : MIDIERR_NOTREADY;
}

MMResult FluidSynthOutput::silence() noexcept {
  return send(MidiBytes{});  // the record of length 0
}

void FluidSynthOutput::play() noexcept {
  // What was queued when the block began, no more: a sender that keeps filling the ring
  // cannot hold the audio thread past its block.
  ring_.take([this](const MidiBytes& message) { sound_.play(synth_, message); });
}

void FluidSynthOutput::render(float* left, float* right, std::size_t frames) noexcept {
  if (driver_ || processing_) return;  // the audio thread renders
  play();
  sound_.render(synth_, frames, left, right);
}

int FluidSynthOutput::driverBlock(void* arg, int frames, int, float**, int outCount,
                                  float** out) noexcept {
  auto* self = static_cast<FluidSynthOutput*>(arg);
  self->play();
  if (outCount < 2) return FLUID_OK;
  return self->sound_.render(self->synth_, static_cast<std::size_t>(frames), out[0], out[1]);
}

void FluidSynthOutput::process(jack_nframes_t frames, jack_nframes_t) {
  auto* left = static_cast<float*>(jack_port_get_buffer(left_, frames));
  auto* right = static_cast<float*>(jack_port_get_buffer(right_, frames));
  play();
  sound_.render(synth_, frames, left, right);
}

}  // namespace korvane::midi
