#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The peer that korvane-latency compares Korvane with: what a hobbyist writes in a few
# lines, pygame polling the stick every 10 ms and python-rtmidi sending on JACK. The stick
# is an SDL virtual joystick made in this process (pygame's own SDL) and moved on the
# benchmark's commands, read from stdin:
#   x POS      set axis 0 to POS (0..65535); answers "t NS", the steady-clock time
#   b DOWN     set button 0 (1 or 0); answers "t NS"
#   move ON    1: move axis 0 every millisecond; 0: stop
#   quit
# The synth's port is argv[1]. It prints "ready" once it sends there.
import ctypes
import os
import sys
import threading
import time

os.environ["PYGAME_HIDE_SUPPORT_PROMPT"] = "1"  # stdout carries the answers
os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ["SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"] = "1"
import pygame  # noqa: E402
import rtmidi  # noqa: E402

sdl = ctypes.CDLL("libSDL2-2.0.so.0")
sdl.SDL_JoystickOpen.restype = ctypes.c_void_p
sdl.SDL_JoystickSetVirtualAxis.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int16]
sdl.SDL_JoystickSetVirtualButton.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint8]

pygame.init()
pygame.joystick.init()
index = sdl.SDL_JoystickAttachVirtual(1, 2, 2, 0)  # a game controller: 2 axes, 2 buttons
handle = sdl.SDL_JoystickOpen(index)
stick = pygame.joystick.Joystick(index)
stick.init()

out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name="PollingPeer")
ports = out.get_ports()
out.open_port(next(i for i, p in enumerate(ports) if sys.argv[1] in p))
lock = threading.Lock()
moving = threading.Event()


def now():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def mover():
    x = 0
    while True:
        moving.wait()
        x = (x + 1024) % 65536
        with lock:
            sdl.SDL_JoystickSetVirtualAxis(handle, 0, x - 32768)
        time.sleep(0.001)


def commands():
    for line in sys.stdin:
        word = line.split()
        if not word:
            continue
        if word[0] == "quit":
            os._exit(0)
        if word[0] == "move":
            (moving.set if word[1] == "1" else moving.clear)()
            continue
        with lock:
            if word[0] == "x":
                sdl.SDL_JoystickSetVirtualAxis(handle, 0, int(word[1]) - 32768)
            else:
                sdl.SDL_JoystickSetVirtualButton(handle, 0, int(word[1]))
            print("t", now(), flush=True)
    os._exit(0)


threading.Thread(target=mover, daemon=True).start()
threading.Thread(target=commands, daemon=True).start()
print("ready", flush=True)

# The hobbyist's loop: look every 10 ms, send what changed.
last_value, last_button = None, None
while True:
    pygame.event.pump()
    value = (int(stick.get_axis(0) * 32767) + 32768) >> 9
    if value != last_value:
        out.send_message([0xB0, 1, min(value, 127)])
        last_value = value
    button = stick.get_button(0)
    if button != last_button:
        out.send_message([0x90, 60, 127 if button else 0])
        last_button = button
    time.sleep(0.01)
