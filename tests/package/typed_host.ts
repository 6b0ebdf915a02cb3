// A TypeScript host of the npm package, compiled (not run) against the declarations the
// package ships, with Node's own types left out: it uses every export as lumivar.js takes it,
// and each line after a @ts-expect-error mark offers what lumivar.js refuses or gives what it
// does not return, which the declarations must refuse too (tsc fails on a mark whose line
// compiles, as it fails on a use that does not).
import { FRAME_LEVELS, load } from 'lumivar';
import type { Frame, LoadedLibrary, LoadOptions } from 'lumivar';

// load()'s three forms: the package's library of Node's bitness, its twin beside the virtual
// interface, or the one at a path.
const packaged: LoadedLibrary = load();
const options: LoadOptions = { virtualInterface: true };
const besideTheVirtualInterface: LoadedLibrary = load(options);
const atAPath: LoadedLibrary = load('C:\\path\\to\\Lumivar.dll');
load({});
load({ virtualInterface: false });

// Every view of bytes is a frame, a view into a larger buffer too.
const levels: 512 = FRAME_LEVELS;
const frames: Frame[] = [
  new Uint8Array(levels),
  new Int8Array(FRAME_LEVELS),
  new Uint8ClampedArray(FRAME_LEVELS),
  new Uint8Array(FRAME_LEVELS + 32).subarray(16),
];

// Each call's result as the type lumivar.js returns.
function fadeChannelOne(dmx: LoadedLibrary): boolean {
  const sending: boolean = dmx.lumivar();
  if (!sending) return false;
  const pause: number = dmx.setDmxRate(30);
  const startCode: number = dmx.setStartCode(0);
  const frame = new Uint8Array(FRAME_LEVELS);
  for (let level = 0; level <= 255; level += 15) {
    frame[0] = level;
    const copied: boolean = dmx.updateDmx(frame);
  }
  const taken: boolean[] = frames.map((each) => dmx.updateDmx(each));
  const closed: boolean = dmx.closeDmx();
  const unloaded: void = dmx.unload();
  return closed;
}

[packaged, besideTheVirtualInterface, atAPath].every(fadeChannelOne);

// @ts-expect-error: a path or options, not a number
load(1);
// @ts-expect-error: virtualInterface is true or false
load({ virtualInterface: 'yes' });
// @ts-expect-error: an option lumivar.js does not read
load({ virtual: true });
// @ts-expect-error: an array is no frame
packaged.updateDmx(new Array<number>(FRAME_LEVELS).fill(0));
// @ts-expect-error: 16-bit levels are no frame
packaged.updateDmx(new Uint16Array(FRAME_LEVELS));
// @ts-expect-error: a DataView is no frame
packaged.updateDmx(new DataView(new ArrayBuffer(FRAME_LEVELS)));
// @ts-expect-error: a frame is needed
packaged.updateDmx();
// @ts-expect-error: the pause is a number of milliseconds
packaged.setDmxRate('30');
// @ts-expect-error: the start code is a number
packaged.setStartCode();
// @ts-expect-error: lumivar() says whether it is sending, not a count
const count: number = packaged.lumivar();
// @ts-expect-error: setStartCode returns its argument, a number
const stored: boolean = packaged.setStartCode(85);
