/* Lumivar: DMX512 output on a passive FTDI-based USB-DMX interface.
 *
 * Load Lumivar.dll, call Lumivar() to open the interface and start sending, hand over frames
 * with UpdateDmx() whenever the levels change, and call CloseDmx() when done. Every outcome
 * of opening, closing and the two setters is told to the user in a message box; the calls
 * return once the boxes on their path are dismissed. UpdateDmx() shows nothing and returns
 * at once. Usable from C and C++. */
#ifndef LUMIVAR_H
#define LUMIVAR_H

#include <stdint.h>

#if defined(_WIN32)
#define LUMIVAR_CALL __stdcall
#if defined(LUMIVAR_BUILDING_DLL)
#define LUMIVAR_API __declspec(dllexport)
#else
#define LUMIVAR_API __declspec(dllimport)
#endif
#else
#define LUMIVAR_CALL
#define LUMIVAR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the first FTDI device, sets its line up for DMX512 and starts sending frames:
 * break, start code, the 512 slots, then the pause. 1 when sending, 0 on failure. A call
 * while sending first closes the interface. The start code is 0 after every opening. */
LUMIVAR_API int32_t LUMIVAR_CALL Lumivar(void);

/* Stops the sending and closes the device. 1 when closed, 0 when nothing was open or the
 * device refused to close (a later call tries again). */
LUMIVAR_API int32_t LUMIVAR_CALL CloseDmx(void);

/* Copies the 512 slot levels at `frame` (byte i is DMX slot i + 1); frames that begin after
 * the call has returned carry them. 1 when copied, 0 when `frame` is null. Any thread. */
LUMIVAR_API int32_t LUMIVAR_CALL UpdateDmx(const uint8_t* frame);

/* Sets the pause after each frame in milliseconds (0 or less: no pause). Returns its
 * argument. */
LUMIVAR_API int32_t LUMIVAR_CALL SetDmxRate(int32_t milliseconds);

/* Sets the start code to the low 8 bits of `startCode`. Returns its argument. */
LUMIVAR_API int32_t LUMIVAR_CALL SetStartCode(int32_t startCode);

#ifdef __cplusplus
}
#endif

#endif
