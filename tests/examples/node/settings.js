'use strict';
// Opens the interface, sets the pause to 200 ms and then the start code to 44 through the
// bindings' setters, saying what each returned, lets frames go out with both for a while,
// then closes and unloads.
// Run: node settings.js <path of Lumivar.dll>
const lumivar = require('lumivar');

const sleep = (milliseconds) => new Promise((wake) => setTimeout(wake, milliseconds));

async function main() {
  const dmx = lumivar.load(process.argv[2]);
  try {
    if (!dmx.lumivar()) {
      process.exitCode = 1;
      return;
    }
    console.log(`setDmxRate: ${dmx.setDmxRate(200)}`);
    console.log(`setStartCode: ${dmx.setStartCode(44)}`);
    await sleep(1500); // six frames or so at a 200 ms pause
    dmx.closeDmx();
  } finally {
    dmx.unload();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
