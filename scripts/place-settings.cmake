# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the starter settings next to the program unless a settings file is already
# there: that one is the user's own and is never overwritten.
if(NOT EXISTS "${TARGET}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
