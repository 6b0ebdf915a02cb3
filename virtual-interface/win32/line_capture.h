// On request, the line as logic samples in a file that sigrok opens: set the environment
// variable LUMIVAR_VIRTUAL_CAPTURE to a file path before the program loads FTD2XX.DLL, then
//   sigrok-cli -I binary:numchannels=1:samplerate=4062500 -i <file> -P dmx512
// decodes it. One byte per sample (about 4 MB a second of sending), from the first break on,
// at most 256 MiB.
//
// The rate is 16.25 samples a bit at 250000 baud. sigrok's DMX512 decoder counts a whole
// number of samples per bit and looks for mark in the sample that ends a character's second
// stop bit; at a whole 16 samples a bit that sample is already the next character's start bit
// when characters follow each other at once, as they do here, and it loses step.
#ifndef VIRTUAL_INTERFACE_WIN32_LINE_CAPTURE_H
#define VIRTUAL_INTERFACE_WIN32_LINE_CAPTURE_H

#include "virtual_interface.h"

namespace virtual_interface::win32 {

constexpr std::uint32_t kCaptureSampleRate = 4'062'500;

void StartCaptureIfAsked(VirtualInterface& model);
// Writes out what is still held; the file is whole afterwards. Also at process exit.
void FinishCapture();
// Frees the capture and closes its file, once finished and once the model that it observes
// is gone: when the DLL is unloaded before the process exits.
void CloseCapture();

} // namespace virtual_interface::win32

#endif
