'use strict';
// Opens the interface, fades DMX channel 1 up, holds it at full for a second, closes, and
// unloads the library.
// Run: node fade_channel.js [--virtual-interface | path\to\Lumivar.dll]
// Without an argument it drives a real interface through the package's Lumivar.dll of this
// Node's bitness; --virtual-interface tries it without one, on the package's virtual
// interface; a path takes that Lumivar.dll.
const lumivar = require('./lumivar');

const sleep = (milliseconds) => new Promise((wake) => setTimeout(wake, milliseconds));

async function fadeChannelOne(dmx) {
  const frame = Buffer.alloc(lumivar.FRAME_LEVELS);
  for (let level = 0; level <= 255; level += 15) {
    frame[0] = level; // channel 1
    dmx.updateDmx(frame); // copied at once: the buffer is ours again
    await sleep(50);
  }
  // Full for a second, far longer than the two frame periods that the last levels need to be
  // on the line before closeDmx, which stops at once.
  await sleep(1000);
}

function libraryToLoad(argument) {
  return argument === '--virtual-interface' ? { virtualInterface: true } : argument;
}

async function main() {
  const dmx = lumivar.load(libraryToLoad(process.argv[2]));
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
