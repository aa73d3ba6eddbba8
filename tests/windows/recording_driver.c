// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI driver for Wine's winmm that records what it is sent, for the tests of the
// Windows MIDI output. Wine's winmm takes its one driver from the audio driver that
// mmdevapi chose (HKCU\Software\Wine\Drivers, value Audio): installed into a prefix's
// system32 as winekvrec.drv with Audio=kvrec, this one answers mmdevapi as an audio driver
// with no endpoints, and winmm as a MIDI output driver with the devices named in
// KVREC_DEVICES ('|' between names; two by default).
//
// Every open, message, reset and close is kept in memory, for a test in the same process
// (kvrec_* below), and written as a line to the file KVREC_LOG names, for a test that runs
// the program: "<device> open", "<device> data 90 3c 7f", "<device> long f0 .. f7",
// "<device> reset", "<device> close". A test can make a device refuse its next messages
// (MIDIERR_NOTREADY) or go away (MMSYSERR_NODRIVER for everything until it is back).
//
// It is a MIDI input driver too, with the devices named in KVREC_INPUTS (one by default): a
// test in the same process plays into an open, started one (kvrec_in_send), which calls the
// client back as a keyboard's driver does (MIM_DATA), and can make it go away and come back.
#include <windows.h>
// After windows.h, which they need; mmddk.h after mmsystem.h.
#include <mmsystem.h>
// The driver's side of the API.
#include <mmddk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MODM_GETNUMDEVS 1
#define MODM_GETDEVCAPS 2
#define MODM_OPEN 3
#define MODM_CLOSE 4
#define MODM_PREPARE 5
#define MODM_UNPREPARE 6
#define MODM_DATA 7
#define MODM_LONGDATA 8
#define MODM_RESET 9

// winmm's own call for a driver to tell its client (mmddk.h has the messages, not it).
BOOL WINAPI DriverCallback(DWORD_PTR callback, DWORD flags, HDRVR device, DWORD message,
                           DWORD_PTR user, DWORD_PTR p1, DWORD_PTR p2);

#define MAX_DEVICES 8
#define MAX_RECORDS 65536

typedef struct {
  unsigned device;
  char kind;  // 'o' open, 'd' data, 'l' long data, 'r' reset, 'c' close
  DWORD word;
} Record;

static CRITICAL_SECTION lock;
static WCHAR names[MAX_DEVICES][MAXPNAMELEN];
static unsigned deviceCount;
static LONG refusals[MAX_DEVICES];
static LONG gone[MAX_DEVICES];
static LONG openHandles[MAX_DEVICES];
static Record records[MAX_RECORDS];
static unsigned recordCount;
static HANDLE logFile = INVALID_HANDLE_VALUE;

// The inputs: each one's name, and while open the client's callback, as winmm gave it.
typedef struct {
  WCHAR name[MAXPNAMELEN];
  MIDIOPENDESC desc;
  WORD flags;
  LONG open;
  LONG started;
  LONG gone;
  DWORD startedAt;
} Input;
static Input inputs[MAX_DEVICES];
static unsigned inputCount;

static int MessageLength(BYTE status) {
  if (status < 0x80) return 3;  // a running status word: as it came
  if (status < 0xC0) return 3;
  if (status < 0xE0) return 2;
  if (status < 0xF0) return 3;
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  return 1;
}

static void WriteLine(const char* line) {
  DWORD written;
  if (logFile != INVALID_HANDLE_VALUE)
    WriteFile(logFile, line, (DWORD)strlen(line), &written, NULL);
}

static void Keep(unsigned device, char kind, DWORD word, const BYTE* bytes, DWORD size) {
  char line[1024];
  int n;
  EnterCriticalSection(&lock);
  if (recordCount < MAX_RECORDS) {
    records[recordCount].device = device;
    records[recordCount].kind = kind;
    records[recordCount].word = word;
    ++recordCount;
  }
  switch (kind) {
    case 'o':
      n = snprintf(line, sizeof line, "%u open", device);
      break;
    case 'c':
      n = snprintf(line, sizeof line, "%u close", device);
      break;
    case 'r':
      n = snprintf(line, sizeof line, "%u reset", device);
      break;
    case 'd': {
      const int length = MessageLength((BYTE)word);
      n = snprintf(line, sizeof line, "%u data", device);
      for (int i = 0; i < length; ++i)
        n += snprintf(line + n, sizeof line - (size_t)n, " %02x",
                      (unsigned)((word >> (8 * i)) & 0xFF));
      break;
    }
    default:
      n = snprintf(line, sizeof line, "%u long", device);
      for (DWORD i = 0; i < size && n < (int)sizeof line - 8; ++i)
        n += snprintf(line + n, sizeof line - (size_t)n, " %02x", bytes[i]);
      break;
  }
  snprintf(line + n, sizeof line - (size_t)n, "\n");
  WriteLine(line);
  LeaveCriticalSection(&lock);
}

static void Configure(void) {
  char buffer[4096];
  DWORD length = GetEnvironmentVariableA("KVREC_DEVICES", buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer)
    strcpy(buffer, "Korvane Recorder 1|Korvane Recorder 2");
  deviceCount = 0;
  for (char* name = strtok(buffer, "|"); name && deviceCount < MAX_DEVICES;
       name = strtok(NULL, "|")) {
    MultiByteToWideChar(CP_UTF8, 0, name, -1, names[deviceCount], MAXPNAMELEN);
    names[deviceCount][MAXPNAMELEN - 1] = 0;
    ++deviceCount;
  }
  length = GetEnvironmentVariableA("KVREC_INPUTS", buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) strcpy(buffer, "Korvane Keys 1");
  inputCount = 0;
  for (char* name = strtok(buffer, "|"); name && inputCount < MAX_DEVICES;
       name = strtok(NULL, "|")) {
    MultiByteToWideChar(CP_UTF8, 0, name, -1, inputs[inputCount].name, MAXPNAMELEN);
    inputs[inputCount].name[MAXPNAMELEN - 1] = 0;
    ++inputCount;
  }
  length = GetEnvironmentVariableA("KVREC_LOG", buffer, sizeof buffer);
  if (length > 0 && length < sizeof buffer)
    logFile = CreateFileA(buffer, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    InitializeCriticalSection(&lock);
    Configure();
  }
  return TRUE;
}

// ---- mmdevapi's audio driver: preferred, with no endpoints ---------------------------------

__declspec(dllexport) int WINAPI GetPriority(void) {
  return 3;  // Priority_Preferred
}

__declspec(dllexport) HRESULT WINAPI
    GetEndpointIDs(int flow, WCHAR*** ids, GUID** guids, UINT* count, UINT* defaultIndex) {
  (void)flow;
  *ids = NULL;
  *guids = NULL;
  *count = 0;
  *defaultIndex = 0;
  return S_OK;
}

__declspec(dllexport) HRESULT WINAPI GetAudioEndpoint(void* guid, void* device, void** client) {
  (void)guid;
  (void)device;
  *client = NULL;
  return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI GetAudioSessionManager(void* device, void** manager) {
  (void)device;
  *manager = NULL;
  return E_NOTIMPL;
}

// ---- winmm's MIDI output driver ------------------------------------------------------------

__declspec(dllexport) LRESULT CALLBACK
    DriverProc(DWORD_PTR id, HDRVR driver, UINT message, LPARAM p1, LPARAM p2) {
  switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE:
      return 1;
    case DRV_QUERYCONFIGURE:
    case DRV_CONFIGURE:
      return 0;
    default:
      return DefDriverProc(id, driver, message, p1, p2);
  }
}

__declspec(dllexport) DWORD WINAPI
    modMessage(UINT device, UINT message, DWORD_PTR user, DWORD_PTR p1, DWORD_PTR p2) {
  (void)user;
  if (message == DRVM_INIT || message == DRVM_EXIT || message == DRVM_ENABLE ||
      message == DRVM_DISABLE)
    return MMSYSERR_NOERROR;
  if (message == MODM_GETNUMDEVS) return deviceCount;
  if (device >= deviceCount) return MMSYSERR_BADDEVICEID;
  const BOOL away = InterlockedCompareExchange(&gone[device], 0, 0) != 0;
  switch (message) {
    case MODM_GETDEVCAPS: {
      if (away) return MMSYSERR_NODRIVER;
      MIDIOUTCAPSW caps;
      memset(&caps, 0, sizeof caps);
      caps.wMid = 0xFF;
      caps.wPid = (WORD)(device + 1);
      caps.vDriverVersion = 0x0100;
      memcpy(caps.szPname, names[device], sizeof caps.szPname);
      caps.wTechnology = MOD_MIDIPORT;
      caps.wChannelMask = 0xFFFF;
      memcpy((void*)p1, &caps, p2 < sizeof caps ? p2 : sizeof caps);
      return MMSYSERR_NOERROR;
    }
    case MODM_OPEN:
      if (away) return MMSYSERR_NODRIVER;
      InterlockedIncrement(&openHandles[device]);
      Keep(device, 'o', 0, NULL, 0);
      return MMSYSERR_NOERROR;
    case MODM_CLOSE:
      InterlockedDecrement(&openHandles[device]);
      Keep(device, 'c', 0, NULL, 0);
      return MMSYSERR_NOERROR;
    case MODM_DATA:
      if (away) return MMSYSERR_NODRIVER;
      if (InterlockedCompareExchange(&refusals[device], 0, 0) > 0 &&
          InterlockedDecrement(&refusals[device]) >= 0)
        return MIDIERR_NOTREADY;
      Keep(device, 'd', (DWORD)p1, NULL, 0);
      return MMSYSERR_NOERROR;
    case MODM_PREPARE:
    case MODM_UNPREPARE: {
      MIDIHDR* header = (MIDIHDR*)p1;
      if (message == MODM_PREPARE)
        header->dwFlags |= MHDR_PREPARED;
      else
        header->dwFlags &= ~MHDR_PREPARED;
      return MMSYSERR_NOERROR;
    }
    case MODM_LONGDATA: {
      if (away) return MMSYSERR_NODRIVER;
      MIDIHDR* header = (MIDIHDR*)p1;
      Keep(device, 'l', header->dwBufferLength, (const BYTE*)header->lpData,
           header->dwBufferLength);
      header->dwFlags |= MHDR_DONE;
      return MMSYSERR_NOERROR;
    }
    case MODM_RESET:
      if (away) return MMSYSERR_NODRIVER;
      Keep(device, 'r', 0, NULL, 0);
      return MMSYSERR_NOERROR;
    default:
      return MMSYSERR_NOTSUPPORTED;
  }
}

// ---- winmm's MIDI input driver -------------------------------------------------------------

static void NotifyInput(Input* input, UINT message, DWORD_PTR p1, DWORD_PTR p2) {
  DriverCallback(input->desc.dwCallback, input->flags, (HDRVR)input->desc.hMidi, message,
                 input->desc.dwInstance, p1, p2);
}

__declspec(dllexport) DWORD WINAPI
    midMessage(UINT device, UINT message, DWORD_PTR user, DWORD_PTR p1, DWORD_PTR p2) {
  (void)user;
  if (message == DRVM_INIT || message == DRVM_EXIT || message == DRVM_ENABLE ||
      message == DRVM_DISABLE)
    return MMSYSERR_NOERROR;
  if (message == MIDM_GETNUMDEVS) return inputCount;
  if (device >= inputCount) return MMSYSERR_BADDEVICEID;
  Input* input = &inputs[device];
  const BOOL away = InterlockedCompareExchange(&input->gone, 0, 0) != 0;
  switch (message) {
    case MIDM_GETDEVCAPS: {
      if (away) return MMSYSERR_NODRIVER;
      MIDIINCAPSW caps;
      memset(&caps, 0, sizeof caps);
      caps.wMid = 0xFF;
      caps.wPid = (WORD)(0x80 + device);
      caps.vDriverVersion = 0x0100;
      memcpy(caps.szPname, input->name, sizeof caps.szPname);
      memcpy((void*)p1, &caps, p2 < sizeof caps ? p2 : sizeof caps);
      return MMSYSERR_NOERROR;
    }
    case MIDM_OPEN:
      if (away) return MMSYSERR_NODRIVER;
      if (InterlockedCompareExchange(&input->open, 1, 0) != 0) return MMSYSERR_ALLOCATED;
      input->desc = *(const MIDIOPENDESC*)p1;
      input->flags = HIWORD(p2 & CALLBACK_TYPEMASK);
      NotifyInput(input, MIM_OPEN, 0, 0);
      return MMSYSERR_NOERROR;
    case MIDM_START:
      input->startedAt = GetTickCount();
      InterlockedExchange(&input->started, 1);
      return MMSYSERR_NOERROR;
    case MIDM_STOP:
    case MIDM_RESET:
      InterlockedExchange(&input->started, 0);
      return MMSYSERR_NOERROR;
    case MIDM_CLOSE:
      InterlockedExchange(&input->started, 0);
      NotifyInput(input, MIM_CLOSE, 0, 0);
      InterlockedExchange(&input->open, 0);
      return MMSYSERR_NOERROR;
    default:
      return MMSYSERR_NOTSUPPORTED;
  }
}

// ---- The tests' side, in the process that loaded the driver ----------------------------------

// A short message arrives on input `device`, as a keyboard's driver tells it: to the client
// of an open, started input. Non-zero when it was told.
__declspec(dllexport) int kvrec_in_send(unsigned device, DWORD word) {
  if (device >= inputCount) return 0;
  Input* input = &inputs[device];
  if (!InterlockedCompareExchange(&input->started, 0, 0)) return 0;
  NotifyInput(input, MIM_DATA, word, GetTickCount() - input->startedAt);
  return 1;
}

// Input `device` is unplugged (non-zero) or back (zero).
__declspec(dllexport) void kvrec_in_set_gone(unsigned device, int away) {
  if (device < MAX_DEVICES) InterlockedExchange(&inputs[device].gone, away ? 1 : 0);
}

// Whether input `device` is open now.
__declspec(dllexport) int kvrec_in_open(unsigned device) {
  return device < MAX_DEVICES ? (int)InterlockedCompareExchange(&inputs[device].open, 0, 0) : 0;
}

// The words of the records of `kind` for `device` since the last clear (at most `max` of
// them into `words`); their number.
__declspec(dllexport) unsigned kvrec_records(unsigned device, char kind, DWORD* words,
                                             unsigned max) {
  unsigned found = 0;
  EnterCriticalSection(&lock);
  for (unsigned i = 0; i < recordCount; ++i) {
    if (records[i].device != device || records[i].kind != kind) continue;
    if (found < max && words) words[found] = records[i].word;
    ++found;
  }
  LeaveCriticalSection(&lock);
  return found;
}

__declspec(dllexport) void kvrec_clear(void) {
  EnterCriticalSection(&lock);
  recordCount = 0;
  LeaveCriticalSection(&lock);
}

// The next `count` messages to `device` are refused as a busy device refuses them.
__declspec(dllexport) void kvrec_refuse(unsigned device, unsigned count) {
  if (device < MAX_DEVICES) InterlockedExchange(&refusals[device], (LONG)count);
}

// The device is unplugged (non-zero) or back (zero).
__declspec(dllexport) void kvrec_set_gone(unsigned device, int away) {
  if (device < MAX_DEVICES) InterlockedExchange(&gone[device], away ? 1 : 0);
}

// How many handles of the device are open now.
__declspec(dllexport) unsigned kvrec_open_handles(unsigned device) {
  return device < MAX_DEVICES ? (unsigned)InterlockedCompareExchange(&openHandles[device], 0, 0)
                              : 0;
}
