// Puts the npm package together (src/npm/CMakeLists.txt runs it after
// linking the module) and packs it:
//   node tools/npm/pack.mjs SOURCE_DIR MODULE_DIR OUT_DIR VERSION LICENSE
// OUT_DIR/package gets the package's ES module, README and package.json
// from SOURCE_DIR (src/npm), the module's cone-wasm.js and .wasm from
// MODULE_DIR, the licence, and index.d.ts: the types of the template
// index.d.ts.in, the options of cone() and the formats' words filled in
// from the table that the built package itself reports, so that a new row
// of the table is a new typed option. npm pack writes the .tgz into
// OUT_DIR, where it is the only one.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [sourceDir, moduleDir, outDir, version, licence] = process.argv.slice(2);
if (!licence) {
  console.error('usage: node tools/npm/pack.mjs SOURCE_DIR MODULE_DIR OUT_DIR VERSION LICENSE');
  process.exit(2);
}
const packageDir = join(outDir, 'package');
rmSync(packageDir, { recursive: true, force: true });
mkdirSync(packageDir, { recursive: true });
for (const file of ['index.js', 'README.md']) copyFileSync(join(sourceDir, file), join(packageDir, file));
for (const file of ['cone-wasm.js', 'cone-wasm.wasm']) copyFileSync(join(moduleDir, file), join(packageDir, file));
copyFileSync(licence, join(packageDir, 'LICENSE'));
writeFileSync(join(packageDir, 'package.json'),
  readFileSync(join(sourceDir, 'package.json.in'), 'utf8').replace('@VERSION@', version));

// Each option's type by its kind; a word list ("center|base|top") is a
// union of its words, as the rows read them (in any case: the types take
// the lower case ones).
function wordsType(words) {
  return words.split('|').filter((word) => /^[a-z]+$/.test(word)).map((word) => `'${word}'`).join(' | ');
}

function optionType(option) {
  switch (option.kind) {
    case 'number':
    case 'count':
      return 'number';
    case 'shading':
    case 'switch':
      return 'boolean';
    case 'direction':
      return 'readonly [number, number, number] | null';
    case 'caps':
      return 'string | readonly CapWord[]';
    case 'tolerance':
      return 'number | null';
    case 'up':
    case 'origin':
    case 'fit':
      return wordsType(option.words) || 'string';
    default:
      return 'string';
  }
}

function defaultText(option) {
  if (option.default === null) return 'none';
  return typeof option.default === 'string' ? `'${option.default}'` : String(option.default);
}

const { default: createConeMesh } = await import(pathToFileURL(join(packageDir, 'index.js')).href);
const mesh = await createConeMesh();
// cone-mesh's option of the same value.
function coneMeshOption(option) {
  if (option.kind === 'shading') return '--smooth or --flat';
  return option.kind === 'direction' ? '--up X,Y,Z' : `--${option.option}`;
}

const options = mesh.options.map((option) => [
  `  /** ${option.help} (default ${defaultText(option)}; cone-mesh's ${coneMeshOption(option)}). */`,
  `  ${option.name}?: ${optionType(option)};`,
].join('\n')).join('\n');
const values = mesh.options.map((option) => `  readonly ${option.name}: ${optionType(option)};`).join('\n');
const formats = mesh.formats.map((word) => `'${word}'`).join(' | ');
const parts = mesh.partNames.map((word) => `'${word}'`).join(' | ');
writeFileSync(join(packageDir, 'index.d.ts'),
  readFileSync(join(sourceDir, 'index.d.ts.in'), 'utf8')
    .replace('@CONE_OPTIONS@', options)
    .replace('@CONE_VALUES@', values)
    .replace('@FORMATS@', formats)
    .replace('@PARTS@', parts));

for (const name of readdirSync(outDir)) {
  if (name.endsWith('.tgz')) rmSync(join(outDir, name));
}
execFileSync('npm', ['pack', '--silent', '--pack-destination', outDir], {
  cwd: packageDir,
  stdio: ['ignore', 'ignore', 'inherit'],
});
