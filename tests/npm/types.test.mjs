// The npm package's types (index.d.ts, written from the table of fields)
// under `tsc --strict` (TypeScript of tests/js), as a project that
// installed the package reads them: a right use passes, and each line of a
// wrong one is refused where it is wrong.
//
//   CONE_NPM_DIR   the package (build/npm: package/ and the .tgz)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const NPM_DIR = resolve(process.env.CONE_NPM_DIR || join(ROOT, 'build', 'npm'));
const TSC = createRequire(join(ROOT, 'tests', 'js', 'package.json')).resolve('typescript/bin/tsc');

const RIGHT = `
import createConeMesh, { toBufferGeometry, type Cone, type MeshFormat } from 'cone-mesh-wasm';

const cm = await createConeMesh();
const cone: Cone = cm.cone({
  radius: 1, height: 2, sectors: 36, stacks: 18, smooth: false, up: 'z', topRadius: 0.5,
  sweep: 270, start: 45, caps: ['base', 'cuts'], origin: 'base', direction: [1, 2, 3],
  tangents: true, dropZeroArea: true, wall: 0.1,
});
const positions: Float32Array = cone.positions;
const tangents: Float32Array | null = cone.tangents;
const triangles: Uint32Array = cone.triangles;
const volume: number | null = cone.volume;
const first: string = cone.parts[0].name;
const format: MeshFormat = cm.formats[0];
const file: Uint8Array = cone.export(format, { ascii: true, lines: true, groups: false, weld: true });
const glb: Uint8Array = cone.export('glb', { texture: new Uint8Array(0), tangents: true });
class Geometry {}
const geometry: Geometry = toBufferGeometry({
  BufferGeometry: Geometry,
  BufferAttribute: class { constructor(_array: Float32Array | Uint32Array, _size: number) {} },
  Box3: class { constructor(_min: unknown, _max: unknown) {} },
  Vector3: class { constructor(_x: number, _y: number, _z: number) {} },
}, cone);
await createConeMesh({ wasm: new URL('https://example.invalid/cone-wasm.wasm') });
console.log(positions, tangents, triangles, volume, first, file, glb, geometry, cone.bounds.min[0], cone.report);
`;

// Each line a use the types refuse; the first three lines set the scene.
const WRONG = [
  "import createConeMesh from 'cone-mesh-wasm';",
  'const cm = await createConeMesh();',
  'const cone = cm.cone();',
  "cm.cone({ radius: 'wide' });",
  'cm.cone({ radious: 1 });',
  "cm.cone({ up: 'w' });",
  'cm.cone({ direction: [1, 2] });',
  "cm.cone({ caps: ['lid'] });",
  'cm.cone({ smooth: 1 });',
  "cone.export('dae');",
  "cone.export('stl', { unit: 'mm' });",
  'cone.positions = new Float32Array(0);',
  'const t: Float32Array = cone.tangents;',
];

let project;
before(() => {
  project = mkdtempSync(join(tmpdir(), 'cone-npm-types-'));
  mkdirSync(join(project, 'node_modules'));
  symlinkSync(join(NPM_DIR, 'package'), join(project, 'node_modules', 'cone-mesh-wasm'));
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'app', private: true, type: 'module' }));
  // No @types of its own: only the package's types and the DOM's.
  writeFileSync(join(project, 'tsconfig.json'), JSON.stringify({
    compilerOptions: {
      strict: true, noEmit: true, target: 'es2022', module: 'nodenext', moduleResolution: 'nodenext',
      lib: ['es2022', 'dom'], types: [],
    },
    files: ['main.ts'],
  }));
});
after(() => rmSync(project, { recursive: true, force: true }));

// tsc's errors for `source`, by line (tsconfig.json: --strict).
function typeErrors(source) {
  writeFileSync(join(project, 'main.ts'), source);
  const run = spawnSync(process.execPath, [TSC, '--project', 'tsconfig.json', '--pretty', 'false'],
    { cwd: project, encoding: 'utf8' });
  const lines = new Set();
  for (const match of run.stdout.matchAll(/^main\.ts\((\d+),\d+\): error/gm)) lines.add(Number(match[1]));
  return { status: run.status, lines, output: run.stdout };
}

test('tsc --strict accepts a right use of the package', () => {
  const { status, output } = typeErrors(RIGHT);
  assert.equal(status, 0, output);
});

test('tsc --strict refuses each wrong use, radius: "wide" among them', () => {
  const { lines, output } = typeErrors(WRONG.join('\n'));
  assert.deepEqual([...lines].sort((a, b) => a - b), WRONG.map((_, i) => i + 1).slice(3), output);
  assert.match(output, /main\.ts\(4,\d+\): error TS2322: Type 'string' is not assignable to type 'number'/);
});
