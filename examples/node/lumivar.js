'use strict';
// Lumivar.dll from Node.js on Windows, through koffi (npm `koffi`).
//
//   const lumivar = require('lumivar');          // or require('./lumivar') beside this file
//   const dmx = lumivar.load();                   // or lumivar.load('C:\\path\\to\\Lumivar.dll')
//                                                 // or lumivar.load({ virtualInterface: true })
//   if (dmx.lumivar()) { dmx.updateDmx(frame); ...; dmx.closeDmx(); }
//   dmx.unload();
//
// A process loads only a DLL of its own bitness: load() with no path takes the package's
// x86\Lumivar.dll in a 32-bit Node (process.arch 'ia32') and x64\Lumivar.dll in a 64-bit one.
// The library takes FTD2XX.DLL from beside the program (node.exe), beside itself, or the
// system folder, where FTDI's driver package installs it. For trying without an interface,
// { virtualInterface: true } loads the package's second Lumivar.dll of that bitness, the one
// in x86\virtual-interface\ or x64\virtual-interface\ beside the virtual FTD2XX.DLL.
// Every call blocks Node's thread while the library's boxes are up, as it blocks any host's.
// lumivar.d.ts beside this file declares its exports for TypeScript; the package test holds
// the two together, so a change to what this exports changes them too.
const path = require('path');
const koffi = require('koffi');

const FRAME_LEVELS = 512;
const folderOfArch = { ia32: 'x86', x64: 'x64' };

function packagedLibrary({ virtualInterface = false } = {}) {
  const folder = folderOfArch[process.arch];
  if (folder === undefined) {
    throw new Error(`Lumivar.dll is built for 32-bit and 64-bit x86 Windows, not for ${process.arch}`);
  }
  return path.join(__dirname, folder, ...(virtualInterface ? ['virtual-interface'] : []), 'Lumivar.dll');
}

// The library's argument is an int32_t: anything else would be cut to one without a word.
function checkInt32(name, value) {
  if (!Number.isInteger(value) || value < -0x80000000 || value > 0x7fffffff) {
    throw new RangeError(`${name} takes a whole number that fits in 32 bits, not ${value}`);
  }
}

// UpdateDmx copies 512 bytes from wherever it is pointed: a shorter buffer would hand it
// whatever memory follows, so one is refused here, before the library sees it. Any view of
// bytes is a frame, also one made in another realm (a vm context), which instanceof would
// not know; koffi is handed a Uint8Array over the same bytes.
function frameBytes(frame) {
  if (!ArrayBuffer.isView(frame) || frame.BYTES_PER_ELEMENT !== 1) {
    throw new TypeError('updateDmx takes a Buffer, Uint8Array or other view of bytes of 512 levels, one a DMX slot');
  }
  if (frame.length < FRAME_LEVELS) {
    throw new RangeError(`updateDmx takes 512 levels, one a DMX slot; this frame has ${frame.length}`);
  }
  return new Uint8Array(frame.buffer, frame.byteOffset, FRAME_LEVELS);
}

// Loads Lumivar.dll (the package's one of this process's bitness, the one beside the
// package's virtual interface with { virtualInterface: true }, or the one at the path given)
// and returns its five calls, each meaning what the host programmer's guide says, and unload().
function load(libraryOrOptions) {
  const library = koffi.load(
    typeof libraryOrOptions === 'string' ? libraryOrOptions : packagedLibrary(libraryOrOptions));
  // The exports are stdcall on x86; on x64, which has one convention, koffi ignores the word.
  const exports = {
    Lumivar: library.func('int32_t __stdcall Lumivar()'),
    CloseDmx: library.func('int32_t __stdcall CloseDmx()'),
    UpdateDmx: library.func('int32_t __stdcall UpdateDmx(const uint8_t *frame)'),
    SetDmxRate: library.func('int32_t __stdcall SetDmxRate(int32_t milliseconds)'),
    SetStartCode: library.func('int32_t __stdcall SetStartCode(int32_t code)'),
  };
  let loaded = true;
  // A call into an unloaded library would jump into freed code: it throws instead.
  const call = (name, ...args) => {
    if (!loaded) throw new Error(`${name}: Lumivar.dll has been unloaded`);
    return exports[name](...args);
  };
  return {
    // Opens the interface and starts sending: true when sending.
    lumivar: () => call('Lumivar') === 1,
    // Stops the sending and closes the device: true when closed, false when nothing was open
    // or the close failed (call it again to retry).
    closeDmx: () => call('CloseDmx') === 1,
    // Hands over the levels of DMX slots 1 to 512 (frame[i] is slot i + 1); the library copies
    // them at once, so the buffer is the caller's again when this returns.
    updateDmx(frame) {
      return call('UpdateDmx', frameBytes(frame)) === 1;
    },
    // The pause after each frame, in milliseconds (0 or less: none); returns its argument.
    setDmxRate(milliseconds) {
      checkInt32('setDmxRate', milliseconds);
      return call('SetDmxRate', milliseconds);
    },
    // The start code, the low 8 bits of `code`, from the next frame on; returns its argument.
    setStartCode(code) {
      checkInt32('setStartCode', code);
      return call('SetStartCode', code);
    },
    // Unloads the library; while it sends, that stops the sending and closes the device first.
    unload() {
      if (!loaded) return;
      loaded = false;
      library.unload();
    },
  };
}

module.exports = { load, FRAME_LEVELS };
