// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include "midi/WinMmApi.h"

namespace korvane::midi::winmm {

namespace {

// A NUL-terminated wide text of at most `size` characters as UTF-8.
std::string Utf8(const wchar_t* text, std::size_t size) {
  std::size_t length = 0;
  while (length < size && text[length] != L'\0') ++length;
  if (length == 0) return {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), bytes, nullptr,
                        nullptr);
  return out;
}

HMIDIOUT Handle(std::uintptr_t handle) {
  return reinterpret_cast<HMIDIOUT>(handle);
}

}  // namespace

unsigned NumDevs() noexcept {
  return midiOutGetNumDevs();
}

std::uint32_t ProductName(unsigned id, std::string& name) {
  MIDIOUTCAPSW caps{};
  const MMRESULT result = midiOutGetDevCapsW(id, &caps, sizeof caps);
  name = result == MMSYSERR_NOERROR ? Utf8(caps.szPname, MAXPNAMELEN) : std::string();
  return result;
}

std::uint32_t Open(unsigned id, std::uintptr_t& handle) noexcept {
  HMIDIOUT opened = nullptr;
  const MMRESULT result = midiOutOpen(&opened, id, 0, 0, CALLBACK_NULL);
  handle = result == MMSYSERR_NOERROR ? reinterpret_cast<std::uintptr_t>(opened) : 0;
  return result;
}

std::uint32_t ShortMsg(std::uintptr_t handle, std::uint32_t word) noexcept {
  return midiOutShortMsg(Handle(handle), word);
}

std::uint32_t Reset(std::uintptr_t handle) noexcept {
  return midiOutReset(Handle(handle));
}

std::uint32_t Close(std::uintptr_t handle) noexcept {
  return midiOutClose(Handle(handle));
}

std::uint32_t ErrorText(std::uint32_t code, std::string& text) {
  wchar_t buffer[MAXERRORLENGTH] = {};
  const MMRESULT result = midiOutGetErrorTextW(code, buffer, MAXERRORLENGTH);
  text = result == MMSYSERR_NOERROR ? Utf8(buffer, MAXERRORLENGTH) : std::string();
  return result;
}

// ---- Input ----

namespace {

void CALLBACK InputProc(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  const auto* input = reinterpret_cast<const InTarget*>(instance);
  if (!input) return;
  switch (message) {
    case MIM_DATA:
      input->callback(input->context, InEvent::Data, static_cast<std::uint32_t>(param1));
      break;
    case MIM_CLOSE:
      input->callback(input->context, InEvent::Close, 0);
      break;
    default:
      break;
  }
}

}  // namespace

unsigned InNumDevs() noexcept {
  return midiInGetNumDevs();
}

std::uint32_t InProductName(unsigned id, std::string& name) {
  MIDIINCAPSW caps{};
  const MMRESULT result = midiInGetDevCapsW(id, &caps, sizeof caps);
  name = result == MMSYSERR_NOERROR ? Utf8(caps.szPname, MAXPNAMELEN) : std::string();
  return result;
}

std::uint32_t InOpen(unsigned id, const InTarget& target, std::uintptr_t& handle) noexcept {
  handle = 0;
  HMIDIIN opened = nullptr;
  MMRESULT result = midiInOpen(&opened, id, reinterpret_cast<DWORD_PTR>(&InputProc),
                               reinterpret_cast<DWORD_PTR>(&target), CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) return result;
  result = midiInStart(opened);
  if (result != MMSYSERR_NOERROR) {
    midiInClose(opened);
    return result;
  }
  handle = reinterpret_cast<std::uintptr_t>(opened);
  return result;
}

std::uint32_t InClose(std::uintptr_t handle) noexcept {
  auto* opened = reinterpret_cast<HMIDIIN>(handle);
  midiInStop(opened);
  midiInReset(opened);
  return midiInClose(opened);
}

}  // namespace korvane::midi::winmm
