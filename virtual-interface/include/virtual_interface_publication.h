/* What the virtual interface shows to other processes, such as the line monitor: after every
 * driver call it publishes its counters, its line settings and the newest complete frame in a
 * named shared-memory block of its process, and it takes requests (pull the device out, plug
 * it back, fail the next writes) from whoever watches. It publishes whether or not anyone
 * watches, so watching changes no timing.
 *
 * Names: the block of process P is VI_PUBLICATION_PREFIX followed by P in decimal; the block
 * VI_NEWEST_PUBLISHER holds the id of the process that loaded the virtual interface last.
 * A block lasts while a process holds it: a publisher from its load of the virtual interface
 * to its unload, a watcher while it keeps the block mapped. A process that unloads the
 * virtual interface and loads it again publishes in the block a watcher kept, or a new one.
 *
 * Loads: every load of the virtual interface, in any process, takes the next load number and
 * names its process the newest publisher in one step (a compare-exchange of the whole newest
 * block), then writes the number into its own block. So the newest publisher has the largest
 * number taken, and once it has ended, the running process whose block holds the largest
 * number is the newest that still publishes. Read the newest block's load, its process id,
 * then its load again: the process id is that load's when both readings are equal.
 *
 * Reading: `sequence` is odd while the publisher writes. Read it, copy the block, read it
 * again: the copy is whole when both readings are equal and even. Requesting: write `requestKind` and `requestValue`, then increment
 * `requestSequence`; the publisher carries out the newest request at its next driver call. */
#ifndef VIRTUAL_INTERFACE_PUBLICATION_H
#define VIRTUAL_INTERFACE_PUBLICATION_H

#include <stddef.h>
#include <stdint.h>

#include "virtual_interface_control.h"

#define VI_PUBLICATION_PREFIX "Local\\LumivarVirtualInterface."
#define VI_NEWEST_PUBLISHER "Local\\LumivarVirtualInterface.Newest"
#define VI_PUBLICATION_VERSION 3u

/* VirtualInterfacePublication.requestKind */
#define VI_REQUEST_NONE 0u
#define VI_REQUEST_DEVICE_PRESENT 1u /* requestValue: 0 pulls the device out, 1 plugs it back */
#define VI_REQUEST_FAIL_WRITES 2u    /* requestValue: how many of the next writes fail */

typedef struct VirtualInterfacePublication {
  uint32_t version; /* VI_PUBLICATION_VERSION */
  uint32_t size;    /* sizeof(VirtualInterfacePublication) */
  volatile uint32_t sequence;
  uint32_t processId;
  uint64_t publishedNs; /* the line clock when this was published */
  VirtualInterfaceCounters counters;
  VirtualInterfaceLineSettings line;
  VirtualInterfaceFrame newestFrame; /* the newest complete frame; number is 0 and flags 0 when none */
  volatile uint32_t requestSequence;
  uint32_t requestKind;
  uint32_t requestValue;
  uint32_t load; /* the number of this process's newest load of the virtual interface */
} VirtualInterfacePublication;

/* Both fields change together, as one 64-bit value: processId its low half, load its high. */
typedef struct VirtualInterfaceNewestPublisher {
  volatile uint32_t processId;
  volatile uint32_t load; /* 0 before the first load */
} VirtualInterfaceNewestPublisher;

/* One layout for 32-bit and 64-bit publishers and readers alike, so that a monitor of either
 * bitness watches a program of either: fixed-width fields only, no pointers, every padding
 * spelled out. A field that moved or grew would break that; these say where each one is. */
#ifdef __cplusplus
#define VI_LAYOUT_CHECK static_assert
#else
#define VI_LAYOUT_CHECK _Static_assert
#endif
VI_LAYOUT_CHECK(sizeof(VirtualInterfaceFrame) == 568, "frame layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, publishedNs) == 16, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, counters) == 24, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, line) == 104, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, newestFrame) == 136, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, requestSequence) == 704, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfacePublication, load) == 716, "publication layout");
VI_LAYOUT_CHECK(sizeof(VirtualInterfacePublication) == 720, "publication layout");
VI_LAYOUT_CHECK(offsetof(VirtualInterfaceNewestPublisher, load) == 4, "newest publisher layout");
VI_LAYOUT_CHECK(sizeof(VirtualInterfaceNewestPublisher) == 8, "newest publisher layout");
#undef VI_LAYOUT_CHECK

#endif
