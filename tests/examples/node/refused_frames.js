'use strict';
// Hands the library views of bytes of several kinds, each of 512 levels of its own (9, 10,
// 11, 12) in the middle of a larger buffer of 200s, and offers updateDmx what is not a frame,
// saying what it did with each. The first view goes over before the interface opens, the
// refused offers next; once the interface is open, each further view stays on the line for a
// while; then it closes and unloads.
// Run: node refused_frames.js <path of Lumivar.dll>
const vm = require('vm');
const lumivar = require('lumivar');

const dmx = lumivar.load(process.argv[2]);
const size = lumivar.FRAME_LEVELS + 32;

// 512 levels of `level`, a view into the middle of `bytes`, a buffer of 200s.
const middleOf = (bytes, level) => bytes.fill(200).subarray(16, 16 + lumivar.FRAME_LEVELS).fill(level);
const views = [
  ['a Buffer', () => middleOf(Buffer.alloc(size), 9)],
  ['an Int8Array', () => middleOf(new Int8Array(size), 10)],
  ['a Uint8ClampedArray', () => middleOf(new Uint8ClampedArray(size), 11)],
  ['a Uint8Array of another realm', () => middleOf(vm.runInNewContext(`new Uint8Array(${size})`), 12)],
];
const offers = [
  ['511 levels', new Uint8Array(lumivar.FRAME_LEVELS - 1).fill(200)],
  ['an array', new Array(lumivar.FRAME_LEVELS).fill(200)],
  ['16-bit levels', new Uint16Array(lumivar.FRAME_LEVELS).fill(200)],
  ['a DataView', new DataView(new ArrayBuffer(lumivar.FRAME_LEVELS))],
  ['nothing', undefined],
];

function offer(what, frame) {
  try {
    console.log(`${what}: ${dmx.updateDmx(frame) ? 'taken' : 'not taken'}`);
  } catch (error) {
    console.log(`${what}: ${error.name}: ${error.message}`);
  }
}

const sleep = (milliseconds) => new Promise((wake) => setTimeout(wake, milliseconds));

async function main() {
  const [[firstKind, firstView], ...laterViews] = views;
  offer(firstKind, firstView());
  for (const [what, frame] of offers) offer(what, frame);
  if (!dmx.lumivar()) {
    process.exitCode = 1;
    return;
  }
  for (const [what, view] of laterViews) {
    await sleep(300);
    offer(what, view());
  }
  await sleep(300);
  dmx.closeDmx();
}

main().finally(() => dmx.unload());
