// The types of lumivar.js: Lumivar.dll from Node.js on Windows, through koffi.

/** The levels a frame holds: one a DMX slot, slots 1 to 512. */
export const FRAME_LEVELS: 512;

/**
 * A frame for updateDmx: a view of bytes (a Buffer too, or a view into a larger buffer) of at
 * least FRAME_LEVELS levels, frame[i] the level of slot i + 1; of a longer one, the first 512.
 */
export type Frame = Uint8Array | Int8Array | Uint8ClampedArray;

/** The Lumivar.dll that load() takes when it is given no path. */
export interface LoadOptions {
  /**
   * true: the package's second Lumivar.dll of this process's bitness, the one in
   * x86\virtual-interface\ or x64\virtual-interface\ beside the virtual FTD2XX.DLL, for trying
   * without an interface. false or left out: the package's x86\Lumivar.dll or x64\Lumivar.dll.
   */
  virtualInterface?: boolean;
}

/**
 * Lumivar.dll as load() returns it: its five calls, each meaning what the host programmer's
 * guide says, and unload(). Every call blocks Node's thread while the library's boxes are up.
 * After unload(), each of the five throws an Error.
 */
export interface LoadedLibrary {
  /** Opens the interface and starts sending: true when sending. */
  lumivar(): boolean;
  /**
   * Stops the sending and closes the device: true when closed, false when nothing was open or
   * the close failed (call it again to retry).
   */
  closeDmx(): boolean;
  /**
   * Hands over the levels of DMX slots 1 to 512 (frame[i] is slot i + 1); the library copies
   * them at once, so the buffer is the caller's again when this returns. true when copied.
   * @throws {TypeError} when the frame is no view of bytes.
   * @throws {RangeError} when it holds fewer than FRAME_LEVELS levels.
   */
  updateDmx(frame: Frame): boolean;
  /**
   * The pause after each frame, in milliseconds (0 or less: none), from the next pause on.
   * @returns its argument.
   * @throws {RangeError} when it is not a whole number that fits in 32 bits.
   */
  setDmxRate(milliseconds: number): number;
  /**
   * The start code, the low 8 bits of `code`, from the next frame on.
   * @returns its argument.
   * @throws {RangeError} when it is not a whole number that fits in 32 bits.
   */
  setStartCode(code: number): number;
  /**
   * Unloads the library; while it sends, that stops the sending and closes the device first.
   * Unloading again does nothing.
   */
  unload(): void;
}

/**
 * Loads Lumivar.dll: with no argument the package's one of this process's bitness
 * (x86\Lumivar.dll in a 32-bit Node, x64\Lumivar.dll in a 64-bit one), with
 * { virtualInterface: true } the one beside the package's virtual interface, with a path the
 * one at that path. The library takes FTD2XX.DLL from beside node.exe, beside itself, or the
 * system folder, where FTDI's driver package installs it.
 * @throws {Error} when the library does not load, or Node runs on a processor other than
 * 32-bit or 64-bit x86.
 */
export function load(library?: string | LoadOptions): LoadedLibrary;
