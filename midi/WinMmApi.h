// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia API's MIDI output and input calls, the only ones Korvane makes, in plain types:
// <mmsystem.h> stays in WinMmApi_win.cpp, since its macros (MMSYSERR_NOERROR,
// MAXPNAMELEN, ...) would collide with the services' names of the same codes.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::midi::winmm {

unsigned NumDevs() noexcept;
// The product name of device `id` in UTF-8; the API's result.
std::uint32_t ProductName(unsigned id, std::string& name);
// Opens device `id` with no callback (CALLBACK_NULL); the API's result.
std::uint32_t Open(unsigned id, std::uintptr_t& handle) noexcept;
std::uint32_t ShortMsg(std::uintptr_t handle, std::uint32_t word) noexcept;
std::uint32_t Reset(std::uintptr_t handle) noexcept;
std::uint32_t Close(std::uintptr_t handle) noexcept;
// The system's text for `code` in UTF-8; the API's result (non-zero: no text).
std::uint32_t ErrorText(std::uint32_t code, std::string& text);

// ---- Input ----
unsigned InNumDevs() noexcept;
std::uint32_t InProductName(unsigned id, std::string& name);
// What the input's callback is told, on the driver's thread.
enum class InEvent : std::uint8_t { Data, Close, Other };
// Called with a short message (status in bits 0-7) for Data. It may call none of the API.
using InCallback = void (*)(void* context, InEvent event, std::uint32_t word) noexcept;
// Who hears an open input: the caller keeps it alive until InClose has returned.
struct InTarget {
  InCallback callback;
  void* context;
};
// Opens input `id` for `target` (CALLBACK_FUNCTION) and starts it; the API's result.
std::uint32_t InOpen(unsigned id, const InTarget& target, std::uintptr_t& handle) noexcept;
// Stops and resets it, then closes it: the callback is not called after it returns.
std::uint32_t InClose(std::uintptr_t handle) noexcept;

}  // namespace korvane::midi::winmm
