// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/SequencerQueueSpace.h"

#include <sound/asequencer.h>
#include <sys/ioctl.h>

namespace korvane::midi {

int SequencerInputRoom(int fd, int client) noexcept {
  snd_seq_client_pool pool{};
  pool.client = client;
  if (::ioctl(fd, SNDRV_SEQ_IOCTL_GET_CLIENT_POOL, &pool) < 0 || pool.input_pool <= 0) return -1;
  return pool.input_free;
}

}  // namespace korvane::midi
