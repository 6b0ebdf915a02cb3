/* The control interface of the virtual interface, the stand-in for FTD2XX.DLL that tests load
 * in place of the vendor driver. Besides the eleven driver entry points, the DLL exports one
 * more function, VirtualInterfaceControl, which hands out a table of plain C functions: they
 * reset the stand-in, set its timing, plan faults, pull the device out and plug it back, and
 * read what it recorded.
 *
 * Every record below is a fixed-size block of plain numbers with no pointers in it, so that
 * the same records can later live in memory shared with a monitor in another process.
 *
 * Times are nanoseconds on the stand-in's line clock, counted from the moment the DLL was
 * loaded. The line clock is the time each call occupies on the line, not how long the call
 * happened to take: a call enters at the clock's reading, takes the line when it is free
 * (for FT_Write, no sooner than its bytes' USB transfer time after entry), lasts its line
 * time and is recorded with exactly that exit time.
 *
 * How long things take on the line:
 *  - FT_Write of n bytes takes n character times at the line settings then in force; a
 *    character is 1 start bit + data bits + a parity bit (if any) + stop bits, at the baud
 *    rate. At 250000 baud 8N2 that is 44 us a byte. The bytes' USB transfer comes first
 *    (VI_WRITE_TRANSFER_NS): the first byte's start bit is at least that long after the call
 *    entered.
 *  - Every other call, and every call that fails, takes the control-call time (250 us unless
 *    set otherwise).
 *  - Before any set-up the line runs at the power-on defaults: 9600 baud, 8 data bits, 1 stop
 *    bit, no parity. Plugging the device back in powers it up again with these defaults.
 *
 * Breaks and frames: the line goes into break when FT_SetBreakOn's call time has elapsed and
 * leaves it when FT_SetBreakOff's call time has elapsed. Each break begins a frame; the first
 * byte after the break is the frame's start code, the bytes after it until the next break are
 * its slots. Bytes written while the line is in break never reach the line; bytes written
 * before the first break since power-up belong to no frame. Both are counted.
 *
 * Thread safety: every function of the table may be called from any thread at any time,
 * also while driver calls are in progress; each read is a consistent copy. */
#ifndef VIRTUAL_INTERFACE_CONTROL_H
#define VIRTUAL_INTERFACE_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VIRTUAL_INTERFACE_CALL __stdcall
#else
#define VIRTUAL_INTERFACE_CALL
#endif

/* The driver entry points, numbered in the order of d2xx.h's D2XX_ENTRY_POINTS list (the
 * model checks at compile time that both lists agree). */
enum VirtualInterfaceEntryPoint {
  VI_FT_Open,
  VI_FT_Close,
  VI_FT_ResetDevice,
  VI_FT_SetBaudRate,
  VI_FT_SetDataCharacteristics,
  VI_FT_SetFlowControl,
  VI_FT_ClrRts,
  VI_FT_Purge,
  VI_FT_SetBreakOn,
  VI_FT_SetBreakOff,
  VI_FT_Write,
  VI_ENTRY_POINT_COUNT
};

#define VI_SLOTS_KEPT 512        /* slot values kept per frame (the slot count goes on) */
#define VI_FRAMES_KEPT 1024      /* the latest frames kept */
#define VI_CALLS_KEPT 65536      /* the latest calls kept */
#define VI_WRITES_KEPT 4096      /* the latest write chunks kept */
#define VI_WRITE_CHUNK_BYTES 512 /* a longer write is kept as several chunks */
#define VI_CALL_ARGUMENTS 4      /* the most arguments an entry point has */
#define VI_WRITE_TRANSFER_NS 100000u /* an FT_Write's USB transfer, before its bytes' line time */

/* VirtualInterfaceFrame.flags */
#define VI_FRAME_BREAK_ENDED 0x1u    /* breakLengthNs is known */
#define VI_FRAME_HAS_START_CODE 0x2u /* startCode and markAfterBreakNs are known */
#define VI_FRAME_COMPLETE 0x4u       /* the next break has begun: periodNs is known */
/* The device was closed while this frame was the line's latest: its period runs on to the
 * first break after the device was opened again, across the time it was closed, and tells
 * nothing of the rate its sender kept. */
#define VI_FRAME_SPANS_CLOSE 0x8u

typedef struct VirtualInterfaceFrame {
  uint64_t number;           /* 0 for the first frame since the last reset */
  uint64_t breakStartNs;     /* the line went into break */
  uint64_t breakLengthNs;    /* break start to break end */
  uint64_t markAfterBreakNs; /* break end to the start bit of the start code */
  uint64_t periodNs;         /* this break's start to the next break's start */
  uint32_t slotCount;        /* bytes after the start code, all of them */
  uint32_t flags;            /* VI_FRAME_... */
  uint8_t startCode;
  uint8_t slots[VI_SLOTS_KEPT]; /* the first VI_SLOTS_KEPT slots; the rest is zero */
  uint8_t reserved[7];
} VirtualInterfaceFrame;

/* VirtualInterfaceWrite.flags */
#define VI_WRITE_LOST_IN_BREAK 0x1u  /* written while the line was in break */
#define VI_WRITE_OUTSIDE_FRAMES 0x2u /* written before the first break since power-up */

/* A piece of one FT_Write as the line carried it. Byte i's start bit is at
 * startNs + VirtualInterfaceLineTimeNs(baudRate, bitsPerCharacter, i). */
typedef struct VirtualInterfaceWrite {
  uint64_t number;  /* 0 for the first chunk since the last reset */
  uint64_t call;    /* number of the FT_Write call it came from */
  uint64_t startNs; /* start bit of bytes[0] */
  uint32_t baudRate;
  uint32_t bitsPerCharacter;
  uint32_t byteCount; /* 1..VI_WRITE_CHUNK_BYTES */
  uint32_t flags;     /* VI_WRITE_... */
  uint8_t bytes[VI_WRITE_CHUNK_BYTES];
} VirtualInterfaceWrite;

/* VirtualInterfaceCall.flags */
#define VI_CALL_HANDLE_NOT_OPEN 0x1u /* a violation: the handle was never opened or is closed */
#define VI_CALL_OVERLAPPED 0x2u      /* a violation: entered while another call was in progress */
#define VI_CALL_FAULT_INJECTED 0x4u  /* failed because a fault was planned */
#define VI_CALL_AFTER_DETACH 0x8u    /* a violation: made after the process's end detached the DLL */

typedef struct VirtualInterfaceCall {
  uint64_t number;  /* 0 for the first call since the last reset */
  uint64_t entryNs; /* the clock when the call entered */
  uint64_t exitNs;  /* the call took the line (see above), plus its line time */
  /* The clock when the call really handed control back to its caller: a little after exitNs,
   * by however late the system's wait ended; 0 while the call is still in progress. */
  uint64_t returnNs;
  /* The arguments in order, as numbers: pointers and handles as addresses, signed values
   * sign-extended; unused ones are zero. */
  uint64_t arguments[VI_CALL_ARGUMENTS];
  uint64_t result;     /* what the call handed back: FT_Open's handle, FT_Write's byte count */
  uint32_t entryPoint; /* enum VirtualInterfaceEntryPoint */
  uint32_t status;     /* the status returned (0 is success) */
  uint32_t threadId;   /* the calling thread */
  uint32_t flags;      /* VI_CALL_... */
} VirtualInterfaceCall;

/* VirtualInterfaceLineSettings.parity other than this means one parity bit */
#define VI_PARITY_NONE 0u

typedef struct VirtualInterfaceLineSettings {
  uint32_t baudRate;
  uint32_t bitsPerCharacter; /* start + data + parity + stop bits */
  uint8_t dataBits;
  uint8_t stopBits;   /* 1 or 2 (FT_SetDataCharacteristics's 2 means two, anything else one) */
  uint8_t parity;     /* as set; VI_PARITY_NONE for none */
  uint8_t rtsCleared; /* 1 once FT_ClrRts has been called since power-on */
  uint16_t flowControl;
  uint8_t xonChar;
  uint8_t xoffChar;
  uint8_t inBreak; /* 1 while the line is in break */
  uint8_t reserved[3];
  uint32_t receivePurges;  /* FT_Purge calls that purged the receive buffer */
  uint32_t transmitPurges; /* FT_Purge calls that purged the transmit buffer */
} VirtualInterfaceLineSettings;

typedef struct VirtualInterfaceCounters {
  uint64_t framesTotal; /* frames begun (breaks) since the last reset */
  uint64_t callsTotal;
  uint64_t writesTotal;          /* write chunks */
  uint64_t callsOnHandleNotOpen; /* violation: calls on a handle that is not open */
  uint64_t overlappingCalls;     /* violation: calls entered while another was in progress */
  /* violation: calls made after the process's end had detached the DLL, as a library that
   * loaded it and still calls it from its own detach then does */
  uint64_t callsAfterDetach;
  uint64_t bytesLostInBreak;
  uint64_t bytesOutsideFrames;
  uint64_t openHandle;          /* the handle that holds the device, 0 if none */
  uint32_t openHandleUnplugged; /* 1 if that handle was unplugged and is now stale */
  uint32_t devicePresent;       /* 1 while the device is plugged in */
} VirtualInterfaceCounters;

/* VirtualInterfaceControlTable.Reset results */
#define VI_RESET_DONE 0
#define VI_RESET_REFUSED_HANDLE_OPEN 1

#define VI_CONTROL_VERSION 1u

typedef struct VirtualInterfaceControlTable {
  uint32_t version; /* VI_CONTROL_VERSION */
  uint32_t size;    /* sizeof(VirtualInterfaceControlTable) */

  /* Back to the state after loading: recordings, counters and faults cleared, device present
   * and powered up with the defaults, control-call time 250 us. Refused, changing nothing,
   * while a handle holds the device (also a stale one): close it first. Handle values are
   * never reused, not even across a reset. */
  int (*Reset)(void);

  /* Line time of every call but FT_Write, from the next call on. */
  void (*SetControlCallTimeNs)(uint64_t nanoseconds);

  /* Planned faults, per entry point: it fails with `status`, always or for its next `count`
   * calls (then it works again). A call fails this way only when its handle is open (or
   * stale); a failed call changes nothing. A new plan replaces the old one. */
  void (*FailAlways)(uint32_t entryPoint, uint32_t status);
  void (*FailNext)(uint32_t entryPoint, uint32_t count, uint32_t status);
  void (*ClearFault)(uint32_t entryPoint);

  /* 0 pulls the device out: FT_Open then fails with "device not found"; an open handle goes
   * stale: every call on it but FT_Close fails with an I/O error, and FT_Close succeeds and
   * frees the device. 1 plugs it back in, powered up with the defaults; a stale handle stays
   * stale and keeps holding the device until it is closed. */
  void (*SetDevicePresent)(int present);

  void (*ReadCounters)(VirtualInterfaceCounters* counters);
  void (*ReadLineSettings)(VirtualInterfaceLineSettings* settings);

  /* Copy record `number` (0-based since the last reset); 1 if it is still kept, 0 if it is
   * not recorded yet or has been overwritten. The latest frame may still be in progress. */
  int (*ReadFrame)(uint64_t number, VirtualInterfaceFrame* frame);
  int (*ReadCall)(uint64_t number, VirtualInterfaceCall* call);
  int (*ReadWrite)(uint64_t number, VirtualInterfaceWrite* write);

  /* As FailNext, once `succeedFirst` more calls of the entry point have gone through. */
  void (*FailAfter)(uint32_t entryPoint, uint32_t succeedFirst, uint32_t count, uint32_t status);
  /* The line clock's reading now, to set a caller's own moments against the records. */
  uint64_t (*ReadClockNs)(void);
  /* Every call of the entry point keeps its caller `nanoseconds` longer after its line time,
   * as a slow driver would: for catching a caller in the middle of that call. 0 ends it. */
  void (*SetHoldNs)(uint32_t entryPoint, uint64_t nanoseconds);
  /* As SetDevicePresent(0), as the next FT_SetBreakOn enters, before it is handled: the
   * device goes between two frames, so the frame under way stays whole and every call of the
   * next one fails, wherever its caller is now. Once; a reset cancels it. */
  void (*UnplugAtTheNextBreak)(void);
} VirtualInterfaceControlTable;

/* The extra export. */
typedef const VirtualInterfaceControlTable*(VIRTUAL_INTERFACE_CALL* VirtualInterfaceControl_Fn)(
    void);

/* Line time of `characters` characters of `bitsPerCharacter` bits at `baudRate`, rounded
 * down to whole nanoseconds; exact for any count a 32-bit caller can write. */
static inline uint64_t VirtualInterfaceLineTimeNs(uint32_t baudRate, uint32_t bitsPerCharacter,
                                                  uint64_t characters) {
  const uint64_t bits = characters * bitsPerCharacter;
  const uint64_t perSecond = 1000000000u;
  return bits / baudRate * perSecond + bits % baudRate * perSecond / baudRate;
}

#ifdef __cplusplus
}
#endif

#endif
