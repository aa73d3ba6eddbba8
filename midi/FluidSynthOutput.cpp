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

// The client name the JACK driver registers, and its two ports "left" and "right".
constexpr const char* kJackClient = "Korvane synth";

// FluidSynth reports through one process-wide log: nothing is printed; an open collects
// the errors of its own thread for its error text; the JACK driver's word that its server
// went away is counted, since that driver has no other way to say it.
thread_local std::string* openErrors = nullptr;
std::atomic<unsigned> jackLosses{0};

void OnFluidLog(int level, const char* message, void*) {
  if (std::strstr(message, "Lost the connection to the JACK server"))
    jackLosses.fetch_add(1, std::memory_order_release);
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

// The open synths, to close the audio drivers of the dead among them before a JACK client
// is opened. Under JackLock(): the outputs' keeper opens clients on a thread of its own.
std::vector<FluidSynthOutput*>& OpenSynths() {
  static std::vector<FluidSynthOutput*> synths;
  return synths;
}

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
  {
    const std::lock_guard lock(JackLock());
    OpenSynths().push_back(out.get());
  }
  result = {MMSYSERR_NOMEM, "FluidSynth could not be set up"};
  if (!(out->settings_ = new_fluid_settings())) return nullptr;
  fluid_settings_setnum(out->settings_, "synth.sample-rate", kSampleRate);
  // FluidSynth holds back a note off that comes within this many milliseconds of its note
  // on, and all sound off misses such a note (FluidSynth 2.3): 0 lets every note off and
  // every silence act at once.
  fluid_settings_setint(out->settings_, "synth.min-note-length", 0);
  fluid_settings_setstr(out->settings_, "audio.jack.id", kJackClient);
  fluid_settings_setint(out->settings_, "audio.jack.autoconnect", 1);
  if (!(out->synth_ = new_fluid_synth(out->settings_))) return nullptr;
  out->sound_.setUp(out->synth_, kSampleRate);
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
    driver_ = new_fluid_audio_driver2(settings_, &FluidSynthOutput::process, this);
    failure = capture.text.empty() ? "the driver did not start" : capture.text;
    return driver_ != nullptr;
  };
  std::string failure;
  std::vector<std::string> failures;

  // The synth's JACK client is opened by FluidSynth: under the lock of every client of
  // ours, once the dead ones are closed (see JackClient).
  std::unique_lock jackLock(JackLock());
  const unsigned losses = jackLosses.load(std::memory_order_acquire);
  if (!JackServerRunning()) {
    failures.push_back("no JACK server runs");
  } else if (start("jack", failure)) {
    onJack_ = true;
    jackLossesAtOpen_ = losses;
    audioOutput_ = std::string("JACK (ports ") + kJackClient + ":left and right)";
    return true;
  } else {
    failures.push_back("JACK: " + failure);
  }
  jackLock.unlock();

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

FluidSynthOutput::~FluidSynthOutput() {
  {
    const std::lock_guard lock(JackLock());
    auto& synths = OpenSynths();
    if (const auto it = std::find(synths.begin(), synths.end(), this); it != synths.end())
      synths.erase(it);
    // The driver goes first: once it is deleted, its audio thread no longer runs.
    if (driver_) delete_fluid_audio_driver(driver_);
  }
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

void FluidSynthOutput::closeDeadDrivers() noexcept {
  const std::lock_guard lock(JackLock());
  for (FluidSynthOutput* synth : OpenSynths()) {
    if (synth->driver_ && synth->jackLost()) {
      delete_fluid_audio_driver(synth->driver_);
      synth->driver_ = nullptr;
    }
  }
}

bool FluidSynthOutput::jackLost() const noexcept {
  return onJack_ && jackLosses.load(std::memory_order_acquire) != jackLossesAtOpen_;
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
  if (driver_) return;  // the audio thread renders
  play();
  sound_.render(synth_, frames, left, right);
}

int FluidSynthOutput::process(void* arg, int frames, int, float**, int outCount,
                              float** out) noexcept {
  auto* self = static_cast<FluidSynthOutput*>(arg);
  self->play();
  if (outCount < 2) return FLUID_OK;
  return self->sound_.render(self->synth_, static_cast<std::size_t>(frames), out[0], out[1]);
}

}  // namespace korvane::midi
