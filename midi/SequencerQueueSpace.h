// SPDX-License-Identifier: GPL-3.0-or-later
// Room left in another program's queue on the ALSA sequencer. A message refused by a full
// queue marks it overflowed, and the kernel then throws that whole queue away at the
// program's next read (it reads -ENOSPC): asking first lets us refuse the message instead,
// and the messages already queued survive. alsa-lib asks only about one's own client, so
// this asks the kernel itself, in a file apart from alsa-lib's headers, whose event types
// share their names with the kernel's.
#pragma once

namespace korvane::midi {

// The free places in the input queue of sequencer client `client`, asked through the
// sequencer device opened as `fd`; -1 when the client has no queue of its own (a kernel
// client, which passes events on at once) or is gone.
int SequencerInputRoom(int fd, int client) noexcept;

}  // namespace korvane::midi
