// SPDX-License-Identifier: GPL-3.0-or-later
// The multimedia API's MIDI output calls, the only ones Korvane makes, in plain types:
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

}  // namespace korvane::midi::winmm
