'use strict';
// Preloaded (node -r) into a Node.js host under test: says which Node runs, and when the
// process is about to exit, whether the library and its driver are still loaded, as the
// system's loader sees them. Its standard output is a file: under Wine, Windows Node.js
// cannot write to a pipe.
const koffi = require('koffi');

const kernel32 = koffi.load('kernel32.dll');
const GetModuleHandleW = kernel32.func('void *__stdcall GetModuleHandleW(const char16_t *name)');

console.log(`node: ${process.arch}`);
process.on('exit', () => {
  for (const name of ['Lumivar.dll', 'FTD2XX.DLL']) {
    console.log(`at exit: ${name} ${GetModuleHandleW(name) === null ? 'unloaded' : 'loaded'}`);
  }
});
