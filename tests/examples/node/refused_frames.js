'use strict';
// Hands the library 512 levels of 9 that are a view into the middle of a larger buffer of
// 200s, then offers updateDmx what is not a frame, and says what it did with each; then
// opens the interface, lets the frame go out for a while, closes and unloads.
// Run: node refused_frames.js <path of Lumivar.dll>
const lumivar = require('lumivar');

const dmx = lumivar.load(process.argv[2]);

const buffer = new Uint8Array(lumivar.FRAME_LEVELS + 32).fill(200);
dmx.updateDmx(buffer.subarray(16, 16 + lumivar.FRAME_LEVELS).fill(9));

const offers = [
  ['511 levels', new Uint8Array(lumivar.FRAME_LEVELS - 1).fill(200)],
  ['an array', new Array(lumivar.FRAME_LEVELS).fill(200)],
  ['16-bit levels', new Uint16Array(lumivar.FRAME_LEVELS).fill(200)],
  ['nothing', undefined],
];
for (const [what, frame] of offers) {
  try {
    dmx.updateDmx(frame);
    console.log(`${what}: taken`);
  } catch (error) {
    console.log(`${what}: ${error.name}: ${error.message}`);
  }
}

if (dmx.lumivar()) {
  setTimeout(() => {
    dmx.closeDmx();
    dmx.unload();
  }, 500);
} else {
  dmx.unload();
  process.exitCode = 1;
}
