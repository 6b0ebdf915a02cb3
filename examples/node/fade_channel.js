'use strict';
// Opens the interface, fades DMX channel 1 up, holds it at full for a second, closes, and
// unloads the library.
// Run: node fade_channel.js [path\to\Lumivar.dll]   (without a path: the package's one of
// this Node's bitness)
const lumivar = require('./lumivar');

const sleep = (milliseconds) => new Promise((wake) => setTimeout(wake, milliseconds));

async function fadeChannelOne(dmx) {
  const frame = Buffer.alloc(lumivar.FRAME_LEVELS);
  for (let level = 0; level <= 255; level += 15) {
    frame[0] = level; // channel 1
    dmx.updateDmx(frame); // copied at once: the buffer is ours again
    await sleep(50);
  }
  await sleep(1000);
}

async function main() {
  const dmx = lumivar.load(process.argv[2]);
  try {
    if (!dmx.lumivar()) {
      console.error('The interface did not open; the library has said why.');
      process.exitCode = 1;
      return;
    }
    await fadeChannelOne(dmx);
    dmx.closeDmx();
  } finally {
    dmx.unload();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
