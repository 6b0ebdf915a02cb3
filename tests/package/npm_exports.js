'use strict';
// Says what the npm package's module gives a host, one line a name, sorted: each export of
// require('lumivar') and each member of what load() returns ("load()." before the name), as
// "function of N parameters" or the kind of value it holds (number, string, boolean, object).
// Told two ways, for the package test to compare them:
//   node npm_exports.js declared <folder of npm's typescript> <lumivar.d.ts> <output file>
//     what the declarations give, as TypeScript's checker reads them;
//   node npm_exports.js real <output file>
//     what require('lumivar') gives, run by Windows Node.js, which loads the package's library
//     of its bitness (and unloads it again); under Wine its standard output cannot be a pipe,
//     hence the file.
const fs = require('fs');

const describeFunction = (parameters) => `function of ${parameters} parameter${parameters === 1 ? '' : 's'}`;

function declaredMembers(typescriptFolder, declarations) {
  const ts = require(typescriptFolder);
  const program = ts.createProgram([declarations], { strict: true, noEmit: true, types: [] });
  const checker = program.getTypeChecker();
  const describe = (type) => {
    const signatures = type.getCallSignatures();
    if (signatures.length > 0) {
      return describeFunction(Math.max(...signatures.map((signature) => signature.parameters.length)));
    }
    if (type.flags & ts.TypeFlags.NumberLike) return 'number';
    if (type.flags & ts.TypeFlags.StringLike) return 'string';
    if (type.flags & ts.TypeFlags.BooleanLike) return 'boolean';
    return 'object';
  };
  const module = checker.getSymbolAtLocation(program.getSourceFile(declarations));
  if (module === undefined) throw new Error(`${declarations} declares no module`);
  // Only what has a value at run time: the types (interfaces, aliases) have none.
  const exported = checker.getExportsOfModule(module).filter((symbol) => symbol.flags & ts.SymbolFlags.Value);
  const lines = exported.map((symbol) => `${symbol.name}: ${describe(checker.getTypeOfSymbol(symbol))}`);
  const load = exported.find((symbol) => symbol.name === 'load');
  if (load !== undefined) {
    for (const signature of checker.getTypeOfSymbol(load).getCallSignatures()) {
      for (const member of signature.getReturnType().getProperties()) {
        lines.push(`load().${member.name}: ${describe(checker.getTypeOfSymbol(member))}`);
      }
    }
  }
  return lines;
}

function realMembers() {
  const describe = (value) => (typeof value === 'function' ? describeFunction(value.length) : typeof value);
  const lumivar = require('lumivar');
  const lines = Object.entries(lumivar).map(([name, value]) => `${name}: ${describe(value)}`);
  if (typeof lumivar.load === 'function') {
    const loaded = lumivar.load();
    try {
      for (const [name, value] of Object.entries(loaded)) lines.push(`load().${name}: ${describe(value)}`);
    } finally {
      loaded.unload();
    }
  }
  return lines;
}

const [how, ...rest] = process.argv.slice(2);
const output = rest.pop();
const membersOf = { declared: declaredMembers, real: realMembers }[how];
if (membersOf === undefined) throw new Error(`npm_exports.js tells what is declared or real, not ${how}`);
const lines = membersOf(...rest);
fs.writeFileSync(output, [...new Set(lines)].sort().join('\n') + '\n');
