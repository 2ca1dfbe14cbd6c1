// The npm package's figures, measured, not asserted:
//  - its packed size (npm pack's .tgz) and what it unpacks to;
//  - a 360 x 180 cone from cone() against three.js's
//    new THREE.CylinderGeometry(0, 1, 2, 360, 180), the same shape and
//    counts, in the same Node.js process, taking turns: cone() makes the
//    cone in WebAssembly and copies out every array (positions, normals,
//    texture coordinates, interleaved records, triangles, lines), its
//    parts, report, bounds, area and volume; three.js makes its positions,
//    normals, uvs and index. Medians and the quickest of RUNS each, after
//    as many turns to warm up, each run from a collected heap, so that
//    neither pays for the other's garbage;
//  - the same cone as a binary STL and a .glb file.
//   node bench/web/npm.mjs [RUNS]      after scripts/web.sh --package
import { readFileSync, readdirSync, statSync } from 'node:fs';
import v8 from 'node:v8';
import vm from 'node:vm';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const NPM_DIR = resolve(process.env.CONE_NPM_DIR || join(ROOT, 'build', 'npm'));
const RUNS = Number(process.argv[2] || 31);
const THREE = await import(pathToFileURL(join(ROOT, 'tests', 'js', 'node_modules', 'three', 'build', 'three.module.js')).href);
const { default: createConeMesh } = await import(pathToFileURL(join(NPM_DIR, 'package', 'index.js')).href);

v8.setFlagsFromString('--expose-gc');
const collect = vm.runInNewContext('gc');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const tarball = readdirSync(NPM_DIR).find((name) => name.endsWith('.tgz'));
const unpacked = readdirSync(join(NPM_DIR, 'package')).reduce((sum, name) => sum + statSync(join(NPM_DIR, 'package', name)).size, 0);
console.log('== Size');
console.log(`${tarball}: ${kb(statSync(join(NPM_DIR, tarball)).size)} packed, ${kb(unpacked)} unpacked`);

const cm = await createConeMesh();
const contenders = {
  'cone() 360 x 180': () => cm.cone({ sectors: 360, stacks: 180 }).positions.length,
  'THREE.CylinderGeometry(0, 1, 2, 360, 180)': () => new THREE.CylinderGeometry(0, 1, 2, 360, 180).getAttribute('position').count,
};
const times = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
for (let run = 0; run < 2 * RUNS; ++run) {
  for (const [name, make] of Object.entries(contenders)) {
    collect();
    const start = performance.now();
    make();
    const ms = performance.now() - start;
    if (run >= RUNS) times[name].push(ms);
  }
}
console.log(`== Making the cone (${RUNS} runs each, after ${RUNS} to warm up, each from a collected heap; median, quickest)`);
for (const [name, ms] of Object.entries(times)) {
  console.log(`${name.padEnd(44)} ${median(ms).toFixed(2)} ms  ${Math.min(...ms).toFixed(2)} ms`);
}
const [ours, theirs] = Object.values(times).map(median);
console.log(`three.js takes ${(theirs / ours).toFixed(1)} times as long`);

const cone = cm.cone({ sectors: 360, stacks: 180 });
for (const format of ['stl', 'glb']) {
  const ms = [];
  let size = 0;
  for (let run = 0; run < RUNS; ++run) {
    collect();
    const start = performance.now();
    size = cone.export(format).length;
    ms.push(performance.now() - start);
  }
  console.log(`export('${format}') ${kb(size)}: ${median(ms).toFixed(2)} ms median`);
}
console.log(`== Memory: ${kb(readFileSync(join(NPM_DIR, 'package', 'cone-wasm.wasm')).length)} of code, rss ${(process.memoryUsage().rss / 2 ** 20).toFixed(0)} MiB`);
