// The npm package (build/npm) in Node.js against the real cone-mesh of the
// same run: each cone's arrays against cone-mesh's binary PLY of the same
// options over a table of shapes, bit for bit; its files byte for byte;
// every refusal in cone-mesh's own words (taken from its usage error); a
// cone's arrays whole after a larger cone grew the module's memory; the
// packed package installed as users install it, imported by its name, and
// bundled by esbuild; three.js's geometry of a cone.
//
//   CONE_NPM_DIR   the package (build/npm: package/ and the .tgz)
//   CONE_MESH      the Linux cone-mesh of the same run (build/bin/cone-mesh)
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const NPM_DIR = resolve(process.env.CONE_NPM_DIR || join(ROOT, 'build', 'npm'));
const PACKAGE_DIR = join(NPM_DIR, 'package');
const CONE_MESH = resolve(process.env.CONE_MESH || join(ROOT, 'build', 'bin', 'cone-mesh'));
const JS_DIR = join(ROOT, 'tests', 'js');
const TEXTURE = join(ROOT, 'data', 'grid512.bmp');
const requireTest = createRequire(join(JS_DIR, 'package.json'));

const { default: createConeMesh, toBufferGeometry } = await import(pathToFileURL(join(PACKAGE_DIR, 'index.js')).href);
const cm = await createConeMesh();

// cone-mesh's options for the options of cone(): each name in kebab case,
// `smooth` as --smooth or --flat, `direction` as --up X,Y,Z, a switch given
// when true.
function coneMeshOptions(options) {
  const args = [];
  for (const [key, value] of Object.entries(options)) {
    const name = key.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
    if (value === undefined) continue;
    if (key === 'smooth') args.push(value ? '--smooth' : '--flat');
    else if (key === 'direction') args.push('--up', value.join(','));
    else if (value === true) args.push(`--${name}`);
    else if (Array.isArray(value)) args.push(`--${name}`, value.length === 0 ? 'none' : value.join(','));
    else if (value !== false) args.push(`--${name}`, String(value));
  }
  return args;
}

// The same for export()'s options (the texture is data/grid512.bmp).
function exportOptions(format, options) {
  const args = ['--format', format];
  for (const [key, value] of Object.entries(options)) {
    if (key === 'texture') args.push('--texture', TEXTURE);
    else if (key === 'unit') args.push('--unit', value);
    else if (value) args.push(`--${key}`);
  }
  return args;
}

function coneMesh(args) {
  return spawnSync(CONE_MESH, args, { encoding: 'buffer', maxBuffer: 1 << 30 });
}

// cone-mesh's file for these options, and the cone's report (without what
// cone-mesh goes on to say of the file it made).
function coneMeshFile(args) {
  const run = coneMesh([...args, '-']);
  assert.equal(run.status, 0, `cone-mesh ${args.join(' ')}: ${run.stderr}`);
  const said = run.stderr.toString('latin1');
  return { bytes: new Uint8Array(run.stdout), report: said.slice(0, said.indexOf('        Bounds: ')) };
}

// cone-mesh's usage error for these options: its first line without the
// program's name.
function coneMeshRefusal(args) {
  const run = coneMesh(['-q', ...args, '-']);
  assert.equal(run.status, 2, `cone-mesh ${args.join(' ')} is a usage error`);
  return run.stderr.toString('utf8').split('\n')[0].replace(/^cone-mesh: /, '');
}

// A binary little-endian PLY's elements, each an array of records.
function readPly(bytes) {
  const buffer = Buffer.from(bytes);
  const end = buffer.indexOf('end_header\n') + 'end_header\n'.length;
  const elements = [];
  for (const line of buffer.subarray(0, end).toString('latin1').split('\n')) {
    const words = line.split(' ');
    if (words[0] === 'element') elements.push({ name: words[1], count: Number(words[2]), properties: [] });
    if (words[0] === 'property') elements.at(-1).properties.push(words.slice(1));
  }
  const view = new DataView(buffer.buffer, buffer.byteOffset, buffer.byteLength);
  let at = end;
  const result = {};
  for (const element of elements) {
    const values = [];
    for (let i = 0; i < element.count; ++i) {
      for (const property of element.properties) {
        if (property[0] === 'list') {
          const n = view.getUint8(at);
          at += 1;
          for (let k = 0; k < n; ++k, at += 4) values.push(view.getUint32(at, true));
        } else if (property[0] === 'float') {
          values.push(view.getFloat32(at, true));
          at += 4;
        } else {
          values.push(view.getInt32(at, true));
          at += 4;
        }
      }
    }
    result[element.name] = { names: element.properties.map((p) => p.at(-1)), values };
  }
  assert.equal(at, buffer.length, 'the PLY ends with its last element');
  return result;
}

// The columns of a PLY element whose properties are named `names`.
function columns(element, names) {
  const width = element.names.length;
  const picks = names.map((name) => element.names.indexOf(name));
  const out = new Float32Array((element.values.length / width) * names.length);
  for (let row = 0, k = 0; row < element.values.length / width; ++row) {
    for (const pick of picks) out[k++] = element.values[row * width + pick];
  }
  return out;
}

// The bits of each float, -0 as 0 as the files write it.
function fileBits(floats) {
  return Array.from(new Uint32Array(Float32Array.from(floats, (v) => (v === 0 ? 0 : v)).buffer));
}

const SHAPES = [
  ['the default cone', {}],
  ['a flat 7 x 4 along z', { sectors: 7, stacks: 4, smooth: false, up: 'z' }],
  ['a radius of 0.1, which no float holds', { radius: 0.1, height: 3, sectors: 5, stacks: 2 }],
  ['a frustum wedge from its base, with tangents', { topRadius: 0.5, sweep: 270, start: 30, origin: 'base', tangents: true, sectors: 9, stacks: 3 }],
  ['a cup, a hollow shell', { topRadius: 1.3, wall: 0.1, caps: ['base'], sectors: 12, stacks: 2 }],
  ['an open cone along a direction', { direction: [1, 2, 3], caps: 'none', dropZeroArea: true, sectors: 6, stacks: 3, smooth: false }],
  ['a tube fitted outside, its sectors from a max error', { topRadius: 1, wall: 0.2, caps: 'none', fit: 'outside', maxError: 0.01, stacks: 2 }],
];

describe('the arrays', () => {
  for (const [name, options] of SHAPES) {
    test(`are cone-mesh's PLY: ${name}`, () => {
      const cone = cm.cone(options);
      const { bytes, report } = coneMeshFile([...coneMeshOptions(options), '--format', 'ply', '--lines']);
      const ply = readPly(bytes);
      for (const [array, names] of [
        ['positions', ['x', 'y', 'z']],
        ['normals', ['nx', 'ny', 'nz']],
        ['texcoords', ['s', 't']],
      ]) {
        assert.ok(cone[array] instanceof Float32Array);
        assert.deepEqual(fileBits(cone[array]), fileBits(columns(ply.vertex, names)), array);
      }
      if (options.tangents) {
        assert.deepEqual(fileBits(cone.tangents), fileBits(columns(ply.vertex, ['tx', 'ty', 'tz', 'tw'])));
      } else {
        assert.equal(cone.tangents, null);
      }
      const vertices = cone.positions.length / 3;
      const interleaved = new Float32Array(8 * vertices);
      for (let i = 0; i < vertices; ++i) {
        interleaved.set(cone.positions.subarray(3 * i, 3 * i + 3), 8 * i);
        interleaved.set(cone.normals.subarray(3 * i, 3 * i + 3), 8 * i + 3);
        interleaved.set(cone.texcoords.subarray(2 * i, 2 * i + 2), 8 * i + 6);
      }
      assert.deepEqual(cone.interleaved, interleaved);
      assert.ok(cone.triangles instanceof Uint32Array && cone.lines instanceof Uint32Array);
      assert.deepEqual(Array.from(cone.triangles), ply.face.values);
      assert.deepEqual(Array.from(cone.lines), ply.edge.values);
      assert.equal(cone.report, report);
    });
  }

  test('parts cover the triangle list in order; bounds, area and volume are the mesh\'s', () => {
    const cup = cm.cone({ topRadius: 1.3, wall: 0.1, caps: 'base' });
    assert.deepEqual(cup.parts.map((p) => p.name), ['side', 'base', 'top', 'inner']);
    let next = 0;
    for (const part of cup.parts) {
      assert.equal(part.start, next);
      next += part.count;
    }
    assert.equal(next, cup.triangles.length);
    const box = cm.cone({ sectors: 4, stacks: 1, radius: Math.SQRT2, up: 'z' });
    for (let i = 0; i < 3; ++i) {
      assert.equal(box.bounds.min[i], Math.min(...box.positions.filter((_, k) => k % 3 === i)));
      assert.equal(box.bounds.max[i], Math.max(...box.positions.filter((_, k) => k % 3 === i)));
    }
    // A square pyramid of base 2 x 2 and height 2.
    assert.ok(Math.abs(box.volume - 8 / 3) < 1e-5, String(box.volume));
    assert.ok(Math.abs(box.area - (4 + 4 * Math.sqrt(5))) < 1e-5, String(box.area));
    assert.equal(cm.cone({ caps: 'none' }).volume, null);
  });

  test('values are every option the cone was made from, cone-mesh\'s defaults for the rest', () => {
    const cone = cm.cone({ radius: 0.1, direction: [0, 0, 2], caps: ['top', 'base'] });
    assert.equal(cone.values.radius, 0.1);
    assert.deepEqual(cone.values.direction, [0, 0, 2]);
    assert.equal(cone.values.caps, 'base,top');
    assert.equal(cone.values.sectors, 36);
    assert.equal(cone.values.smooth, true);
    for (const option of cm.options) assert.ok(option.name in cone.values, option.name);
  });
});

// The file formats and forms, each with cone-mesh's option words.
const FILES = [
  ['ply', {}], ['ply', { ascii: true, lines: true }], ['stl', {}], ['stl', { ascii: true }],
  ['stl', { exact: true }], ['obj', {}], ['obj', { weld: true, groups: true, lines: true }],
  ['glb', { groups: true }], ['gltf', { lines: true }], ['glb', { texture: true }],
  ['3mf', {}], ['3mf', { unit: 'inch' }],
];

describe('the files', () => {
  for (const [name, options] of SHAPES) {
    test(`are cone-mesh's bytes: ${name}`, () => {
      const cone = cm.cone(options);
      for (const [format, fileOptions] of FILES) {
        // 3MF holds closed solids: an open shape's is refused (below).
        if (format === '3mf' && cone.volume === null) continue;
        const given = { ...fileOptions };
        if (given.texture) given.texture = readFileSync(TEXTURE);
        const bytes = cone.export(format, given);
        assert.ok(bytes instanceof Uint8Array);
        // cone-mesh's --tangents asks for the file's tangents too, where
        // the format has them; the package's file follows the cone.
        const tangents = options.tangents && ['ply', 'glb', 'gltf'].includes(format);
        const shape = coneMeshOptions({ ...options, tangents });
        const expected = coneMeshFile([...shape, ...exportOptions(format, fileOptions)]).bytes;
        assert.ok(Buffer.from(bytes).equals(Buffer.from(expected)),
          `${format} ${JSON.stringify(fileOptions)}: ${bytes.length} bytes, cone-mesh ${expected.length}`);
      }
    });
  }

  test('a cone with tangents gives files without them where asked, and in any case of the format', () => {
    const cone = cm.cone({ tangents: true, sectors: 5, stacks: 1 });
    const plain = coneMeshFile(['--sectors', '5', '--stacks', '1', '--format', 'ply']).bytes;
    assert.ok(Buffer.from(cone.export('PLY', { tangents: false })).equals(Buffer.from(plain)));
  });
});

describe('refusals', () => {
  // cone()'s options and cone-mesh's for the same values.
  const VALUES = [
    [{ radius: -1 }], [{ radius: 0 }], [{ height: Number.NaN }], [{ radius: 1e39 }],
    [{ sectors: 2 }], [{ sectors: 2.5 }], [{ stacks: 0 }], [{ sectors: 1000, stacks: 100000 }],
    [{ sweep: 361 }], [{ up: 'w' }], [{ direction: [0, 0, 0] }], [{ direction: [1, 2] }],
    [{ caps: 'lid' }], [{ caps: [] , topRadius: -0.5 }], [{ origin: 'middle' }],
    [{ wall: 1 }], [{ wall: -0.1 }], [{ sweep: 1e-7, sectors: 1000 }],
    [{ fit: 'middle' }], [{ maxError: 0 }], [{ maxError: 0.01, sectors: 36 }], [{ maxError: 1e-30 }],
  ];
  for (const [options] of VALUES) {
    test(`says cone-mesh's words for ${JSON.stringify(options)}`, () => {
      assert.throws(() => cm.cone(options), (error) => {
        assert.ok(error instanceof RangeError, String(error));
        assert.equal(error.message, coneMeshRefusal(coneMeshOptions(options)));
        return true;
      });
    });
  }

  test('a value of the wrong type is a TypeError, as is an option that does not exist', () => {
    assert.throws(() => { cm.cone().positions = new Float32Array(0); }, TypeError, 'a cone is read-only');
    for (const options of [{ radius: 'wide' }, { sectors: '36' }, { smooth: 1 }, { tangents: 'yes' },
      { direction: 'x' }, { direction: [1, '2', 3] }, { caps: [1] }, { up: 2 }, { radious: 1 },
      { maxError: '0.01' }, { fit: true }]) {
      assert.throws(() => cm.cone(options), TypeError, JSON.stringify(options));
    }
    assert.throws(() => cm.cone(null), TypeError);
  });

  test('a NUL in a text is refused, not cut short where the module would stop reading', () => {
    assert.throws(() => cm.cone({ up: 'z\0x' }), { name: 'RangeError', message: "cone() option 'up' holds the character U+0000, which no value may hold" });
    assert.throws(() => cm.cone({ caps: ['base', 'top\0'] }), RangeError);
    assert.throws(() => cm.cone().export('stl\0ply'), RangeError);
  });

  test('export() says the export rules\' words, as cone-mesh does', () => {
    const cone = cm.cone({ sectors: 5, stacks: 1 });
    for (const [format, options] of [['stl', { lines: true }], ['ply', { groups: true }],
      ['glb', { ascii: true }], ['ply', { weld: true }], ['obj', { texture: true }], ['dae', {}],
      ['obj', { unit: 'inch' }], ['3mf', { lines: true }], ['3mf', { unit: 'mm' }]]) {
      const given = { ...options };
      if (given.texture) given.texture = readFileSync(TEXTURE);
      assert.throws(() => cone.export(format, given), (error) => {
        assert.equal(error.message, coneMeshRefusal(['--sectors', '5', '--stacks', '1', ...exportOptions(format, options)]));
        return true;
      }, `${format} ${JSON.stringify(options)}`);
    }
    assert.throws(() => cone.export('ply', { tangents: true }), { message: 'tangents need a cone made with tangents: true' });
    assert.throws(() => cone.export('obj', { weld: true, exact: true }), Error);
    assert.throws(() => cone.export('3mf', { unit: 2 }), TypeError);
    // An open shape, as cone-mesh refuses it.
    assert.throws(() => cm.cone({ caps: 'none', sectors: 5, stacks: 1 }).export('3mf'), {
      message: coneMeshRefusal(['--caps', 'none', '--sectors', '5', '--stacks', '1', '--format', '3mf']),
    });
    assert.throws(() => cone.export('glb', { texture: new Uint8Array([66, 77, 0]) }), /^Error: cannot read texture: /);
  });
});

test('a cone\'s arrays stay whole after a 2000 x 1000 cone grows the memory', () => {
  const small = cm.cone({ sectors: 5, stacks: 2, tangents: true });
  const kept = Object.fromEntries(['positions', 'normals', 'texcoords', 'tangents', 'interleaved', 'triangles', 'lines']
    .map((name) => [name, small[name].slice()]));
  const before = small.export('glb');
  const large = cm.cone({ sectors: 2000, stacks: 1000 });
  assert.equal(large.positions.length, 3 * 1001 * 2001 + 3 * 2001);
  assert.equal(large.positions[large.positions.length - 1], large.positions.at(-1));
  for (const [name, copy] of Object.entries(kept)) {
    assert.ok(small[name].buffer.byteLength > 0, `${name} is not detached`);
    assert.deepEqual(small[name], copy, name);
  }
  assert.deepEqual(small.export('glb'), before);
  assert.deepEqual(cm.cone({ sectors: 5, stacks: 2, tangents: true }).positions, kept.positions);
});

test('toBufferGeometry gives three.js a geometry with a group per part', async () => {
  const THREE = await import(pathToFileURL(join(JS_DIR, 'node_modules', 'three', 'build', 'three.module.js')).href);
  const cone = cm.cone({ sweep: 180, topRadius: 0.4, tangents: true });
  const geometry = toBufferGeometry(THREE, cone);
  assert.ok(geometry instanceof THREE.BufferGeometry);
  assert.equal(geometry.getAttribute('position').array, cone.positions);
  assert.equal(geometry.getAttribute('normal').count, cone.positions.length / 3);
  assert.equal(geometry.getAttribute('uv').itemSize, 2);
  assert.equal(geometry.getAttribute('tangent').itemSize, 4);
  assert.equal(geometry.getIndex().count, cone.triangles.length);
  assert.deepEqual(geometry.groups.map(({ start, count, materialIndex }) => [start, count, materialIndex]),
    cone.parts.map(({ start, count }, i) => [start, count, i]));
  assert.deepEqual(geometry.userData.parts, ['side', 'base', 'top', 'cuts']);
  const box = new THREE.Box3().setFromBufferAttribute(geometry.getAttribute('position'));
  assert.ok(box.equals(geometry.boundingBox));
  const mesh = new THREE.Mesh(geometry, cone.parts.map(() => new THREE.MeshStandardMaterial()));
  const ray = new THREE.Raycaster(new THREE.Vector3(0, 0, 5), new THREE.Vector3(0, 0, -1));
  assert.ok(ray.intersectObject(mesh).length > 0);
});

describe('the packed package', () => {
  let project;
  before(() => {
    project = mkdtempSync(join(tmpdir(), 'cone-npm-project-'));
    writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'app', private: true, type: 'module' }));
  });
  after(() => rmSync(project, { recursive: true, force: true }));

  const tarball = () => join(NPM_DIR, readdirSync(NPM_DIR).find((name) => name.endsWith('.tgz')));

  test('holds the module, its types, the README and the licence, and depends on nothing', () => {
    const files = execFileSync('tar', ['-tzf', tarball()], { encoding: 'utf8' }).trim().split('\n').sort();
    assert.deepEqual(files, ['LICENSE', 'README.md', 'cone-wasm.js', 'cone-wasm.wasm', 'index.d.ts', 'index.js', 'package.json']
      .map((name) => `package/${name}`));
    const manifest = JSON.parse(readFileSync(join(PACKAGE_DIR, 'package.json'), 'utf8'));
    assert.equal(manifest.dependencies, undefined);
    assert.equal(manifest.peerDependencies, undefined);
    assert.equal(manifest.type, 'module');
  });

  test('installed, is imported by its name and finds its .wasm itself', () => {
    execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', tarball()], { cwd: project, stdio: 'pipe' });
    const script = "import createConeMesh from 'cone-mesh-wasm';" +
      "const c = (await createConeMesh()).cone({ sectors: 4, stacks: 1 });" +
      'process.stdout.write(Buffer.from(c.export("stl")).toString("base64"));';
    const out = execFileSync(process.execPath, ['--input-type=module', '-e', script], { cwd: project, encoding: 'utf8' });
    const expected = coneMeshFile(['--sectors', '4', '--stacks', '1', '--format', 'stl']).bytes;
    assert.ok(Buffer.from(out, 'base64').equals(Buffer.from(expected)));
  });

  test('bundled by esbuild for Node.js, without a setting, still finds its .wasm', () => {
    writeFileSync(join(project, 'app.js'), "import createConeMesh from 'cone-mesh-wasm';" +
      "console.log((await createConeMesh()).cone({ sectors: 4, stacks: 1 }).triangles.length);");
    const esbuild = requireTest.resolve('esbuild/bin/esbuild');
    execFileSync(esbuild, ['app.js', '--bundle', '--platform=node', '--format=esm', '--outfile=dist/app.mjs', '--log-level=error'],
      { cwd: project, stdio: 'pipe' });
    const out = execFileSync(process.execPath, [join(project, 'dist', 'app.mjs')], { cwd: project, encoding: 'utf8' });
    assert.equal(out.trim(), '36');
  });
});
