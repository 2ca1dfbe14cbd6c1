// The mesh page (build/web/studio.html) in headless Chromium and Firefox
// ESR, driven with real typing, key presses, clicks and touches: every
// download is saved by the browser itself into a temporary folder and must
// equal, byte for byte, what the real cone-mesh of the same build writes
// for the same options, run here beside it; bad values are said in
// cone-mesh's own words (taken from its usage error, not from this file);
// the preview follows good changes and keeps its picture on bad ones; the
// address restores a cone; the keyboard alone reaches a download; the page
// works on a phone's screen, under fingers, at any pixel ratio, through a
// lost WebGL context and without WebGL 2; and no page error, WebGL error or
// warning shows in any test.
//
//   CONE_WEB_DIR    the pages (build/web)
//   CONE_MESH       the Linux cone-mesh of the same run (build/bin/cone-mesh)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { launchChromium } from '../../tools/web/chromium.mjs';
import { launchFirefox } from '../../tools/web/firefox.mjs';
import { serve } from '../../tools/web/serve.mjs';

const HERE = fileURLToPath(new URL('.', import.meta.url));
const ROOT = resolve(HERE, '..', '..');
const WEB_DIR = process.env.CONE_WEB_DIR || join(ROOT, 'build', 'web');
const CONE_MESH = resolve(process.env.CONE_MESH || join(ROOT, 'build', 'bin', 'cone-mesh'));
const DATA_DIR = join(ROOT, 'data');
const AXE = createRequire(join(ROOT, 'tests', 'js', 'package.json')).resolve('axe-core/axe.min.js');

// Chromium's software compositor reads every WebGL frame back for the
// headless screen and ANGLE notes it as a performance message on any WebGL
// page; every other WebGL message is the page's own.
const COMPOSITOR_NOTE = /^\[\.WebGL-0x[0-9a-f]+\]GL Driver Message \(OpenGL, Performance, GL_CLOSE_PATH_NV, High\): GPU stall due to ReadPixels( \(this message will no longer repeat\))?$/;

const EXTENSION = { glb: 'glb', gltf: 'gltf', ply: 'ply', 'ply-ascii': 'ply', stl: 'stl', 'stl-ascii': 'stl', obj: 'obj',
  '3mf': '3mf' };
// The formats with no lines, whose files the page writes without them.
const WITHOUT_LINES = new Set(['stl', '3mf']);
const ALL_FORMATS = Object.keys(EXTENSION);

let server;
let baseUrl;

const TAKES_TANGENTS = new Set(['glb', 'gltf', 'ply']);

// cone-mesh's options for the values as the fields hold them (the shape's
// among them: `caps` lists the ticked caps, `direction` stands for the up
// axis) and the file's ticks that `format` takes, as the page applies them.
function coneMeshArgs(values, format, { lines = false, groups = false, textured = false } = {}) {
  const extension = EXTENSION[format];
  const args = ['--format', extension];
  // A field left empty is the option not given.
  for (const name of ['radius', 'top-radius', 'height', 'sectors', 'max-error', 'stacks', 'sweep', 'start', 'fit',
    'origin', 'wall']) {
    if (values[name] !== undefined && values[name] !== '') args.push(`--${name}`, String(values[name]));
  }
  if (values.shading) args.push(`--${values.shading}`);
  if (values.direction) args.push('--up', values.direction);
  else if (values.up) args.push('--up', values.up);
  if (values.caps) args.push('--caps', values.caps.length === 0 ? 'none' : values.caps.join(','));
  if (values['drop-zero-area']) args.push('--drop-zero-area');
  if (values.tangents && TAKES_TANGENTS.has(extension)) args.push('--tangents');
  if (format.endsWith('-ascii')) args.push('--ascii');
  if (lines && !WITHOUT_LINES.has(extension)) args.push('--lines');
  if (values.unit && extension === '3mf') args.push('--unit', values.unit);
  // The page refuses groups where the format has none, as cone-mesh does.
  if (groups) args.push('--groups');
  if (textured && (extension === 'glb' || extension === 'gltf')) args.push('--texture', 'grid512.bmp');
  return args;
}

// cone-mesh's file for these values, written by the real program into a
// temporary folder (from data/, so that --texture names grid512.bmp as the
// page's option says).
function coneMeshBytes(values, format, ticks = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'cone-studio-mesh-'));
  try {
    const output = join(dir, `out.${EXTENSION[format]}`);
    const args = ['-q', ...coneMeshArgs(values, format, ticks), output];
    const run = spawnSync(CONE_MESH, args, { cwd: DATA_DIR, encoding: 'buffer' });
    assert.equal(run.status, 0, `cone-mesh ${args.join(' ')}: ${run.stderr}`);
    return readFileSync(output);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// cone-mesh's report of the cone of these values, without what it goes on
// to say of the file it made.
function coneMeshReport(values) {
  const run = spawnSync(CONE_MESH, [...coneMeshArgs(values, 'ply'), '-'],
    { encoding: 'latin1', stdio: ['ignore', 'ignore', 'pipe'] });
  assert.equal(run.status, 0, run.stderr);
  return coneReport(run.stderr);
}

function coneReport(stderr) {
  return stderr.slice(0, stderr.indexOf('        Bounds: '));
}

// cone-mesh's usage error for these options (writing `format`): its first
// line, without the program's name.
function coneMeshUsage(options, format = 'ply') {
  const run = spawnSync(CONE_MESH, [...options, '-q', '--format', format, '-'], { encoding: 'utf8' });
  assert.equal(run.status, 2, `cone-mesh ${options.join(' ')} is a usage error`);
  return run.stderr.split('\n')[0].replace(/^cone-mesh: /, '');
}

// The same for one bad option.
function coneMeshMessage(option, value) {
  return coneMeshUsage([`--${option}=${value}`]);
}

// The browsers the page is tested in. Each saves the page's downloads into
// its own temporary folder: Chromium names each file by its download's id
// and says when it is complete; Firefox saves it under the page's name,
// beside a .part file until it is complete.
const BROWSERS = [
  {
    name: 'Chromium',
    withoutWebgl2: ['--disable-webgl2'],
    // A phone as Chromium emulates one, its touch and its viewport tag.
    phone: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    // A value near the longest address the browser takes (2 MB here,
    // 1 MB in Firefox): more than the program's stack holds as text.
    longValue: 1500000,
    launch: (downloadDir, extraArgs = []) => launchChromium(extraArgs),
    async watchDownloads(page, downloadDir) {
      const cdp = await page.createCDPSession();
      const downloads = new Map();
      cdp.on('Browser.downloadWillBegin', (event) => {
        downloads.set(event.guid, { name: event.suggestedFilename, done: false });
      });
      cdp.on('Browser.downloadProgress', (event) => {
        const entry = downloads.get(event.guid);
        if (entry && event.state === 'completed') entry.done = true;
        if (entry && event.state === 'canceled') entry.canceled = true;
      });
      await cdp.send('Browser.setDownloadBehavior', {
        behavior: 'allowAndName',
        downloadPath: downloadDir,
        eventsEnabled: true,
      });
      return {
        mark: () => new Set(downloads.keys()),
        // The finished download begun after `mark`, or null.
        finished(mark) {
          const guid = [...downloads.keys()].find((key) => !mark.has(key));
          const entry = guid && downloads.get(guid);
          if (entry?.canceled) throw new Error('the download was canceled');
          return entry?.done ? { path: join(downloadDir, guid), name: entry.name } : null;
        },
      };
    },
  },
  {
    name: 'Firefox ESR',
    withoutWebgl2: { 'webgl.enable-webgl2': false },
    // A window of a phone's size: Firefox emulates no touch screen here.
    phone: { width: 390, height: 844, deviceScaleFactor: 2 },
    longValue: 1000000,
    launch: (downloadDir, extraPrefs = {}) => launchFirefox({
      'browser.download.dir': downloadDir,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.alwaysOpenPanel': false,
      ...extraPrefs,
    }),
    async watchDownloads(page, downloadDir) {
      return {
        mark: () => new Set(readdirSync(downloadDir)),
        finished(mark) {
          const names = readdirSync(downloadDir).filter((name) => !mark.has(name));
          if (names.length !== 1 || names[0].endsWith('.part')) return null;
          if (readdirSync(downloadDir).some((name) => name.endsWith('.part'))) return null;
          return { path: join(downloadDir, names[0]), name: names[0] };
        },
      };
    },
  },
];
const [CHROMIUM] = BROWSERS;

// A browser of `kind` with a folder for its downloads, for one suite.
function useBrowser(kind, ...launchArgs) {
  const use = { kind };
  before(async () => {
    use.downloadDir = mkdtempSync(join(tmpdir(), 'cone-studio-downloads-'));
    use.browser = await kind.launch(use.downloadDir, ...launchArgs);
  });
  after(async () => {
    await use.browser?.close();
    if (use.downloadDir) rmSync(use.downloadDir, { recursive: true, force: true });
  });
  return use;
}

// The file's bytes, or null when it is not there (any more).
function readIfThere(path) {
  try {
    return readFileSync(path);
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// A new page with its console and errors gathered, its downloads saved by
// the browser into the suite's folder. `viewport` replaces the browser's
// own before the page loads. Ready once the page made its first cone or
// said why it made none.
async function openStudio(use, fragment = '', viewport = null) {
  const page = await use.browser.newPage();
  const consoleLines = [];
  const pageErrors = [];
  page.on('console', (message) => consoleLines.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  if (viewport) await page.setViewport(viewport);
  const watcher = await use.kind.watchDownloads(page, use.downloadDir);
  await page.goto(`${baseUrl}studio.html${fragment}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('report').textContent.length > 0 ||
    document.getElementById('alert').textContent.length > 0, { timeout: 30000 });
  const studio = { page, consoleLines, pageErrors };
  // The next download after `action`: its file's bytes and its name.
  studio.download = async (action) => {
    const mark = watcher.mark();
    await action();
    const deadline = Date.now() + 30000;
    for (;;) {
      const done = watcher.finished(mark);
      // Firefox may still rename a file it has written under a name of its
      // own: one gone before it is read is looked for again.
      const bytes = done && readIfThere(done.path);
      if (bytes) {
        rmSync(done.path);
        return { bytes, name: done.name };
      }
      if (Date.now() > deadline) throw new Error('no download within 30 s');
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  return studio;
}

// What no test may leave on the page: a page error, a console error or
// warning (WebGL's among them), but the compositor's own note and the lines
// that `allowed` matches.
function assertClean(studio, allowed = null) {
  assert.deepEqual(studio.pageErrors, [], 'page errors');
  const bad = studio.consoleLines.filter(
    (line) => (line.type === 'error' || line.type === 'warn' || line.type === 'warning' || /WebGL/.test(line.text)) &&
      !COMPOSITOR_NOTE.test(line.text) && !allowed?.test(line.text));
  assert.deepEqual(bad, [], 'console errors or warnings');
}

// `body` with a page of openStudio's (`options`: its fragment and viewport),
// which must end clean (assertClean with `options.allowed`); the page is
// closed whatever happened.
async function withStudio(use, options, body) {
  if (typeof options === 'function') [options, body] = [{}, options];
  const { fragment = '', viewport = null, allowed = null } = options;
  const studio = await openStudio(use, fragment, viewport);
  try {
    await body(studio);
    assertClean(studio, allowed);
  } finally {
    await studio.page.close();
  }
}

// Real typing: the field's text selected by a triple click and typed over,
// then Tab, which leaves the field and so applies it.
async function typeInto(page, id, text) {
  await page.click(`#${id}`, { count: 3 });
  await page.keyboard.press('End');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Home');
  await page.keyboard.up('Shift');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(String(text));
  await page.keyboard.press('Tab');
}

// A select set from the keyboard: focused by a click on its label, then the
// option's first letters typed, as a user picks one without opening it.
async function choose(page, id, value) {
  await page.click(`label[for=${id}]`);
  await page.keyboard.type(value);
  const now = await page.$eval(`#${id}`, (field) => field.value);
  assert.equal(now, value, `#${id} chose ${value} from the keyboard`);
}

async function setTick(page, id, on) {
  const checked = await page.$eval(`#${id}`, (field) => field.checked);
  if (checked !== on) await page.click(`#${id}`);
}

// The fields set to `values` (coneMeshArgs's keys) and the downloads' ticks
// for lines and groups, as a user sets them; the fields not named are left
// as they are.
async function setCone(page, values, lines, groups = false) {
  // The sectors before the max error, which stands in for them.
  for (const name of ['radius', 'top-radius', 'height', 'sectors', 'max-error', 'stacks', 'sweep', 'start', 'wall']) {
    if (values[name] !== undefined) await typeInto(page, name, values[name]);
  }
  if (values.fit) await choose(page, 'fit', values.fit);
  if (values.shading) await choose(page, 'shading', values.shading);
  if (values.direction) {
    await choose(page, 'up', 'direction');
    await typeInto(page, 'direction', values.direction);
  } else if (values.up) {
    await choose(page, 'up', values.up);
  }
  if (values.origin) await choose(page, 'origin', values.origin);
  if (values.caps) {
    for (const cap of ['base', 'top', 'cuts']) await setTick(page, `cap-${cap}`, values.caps.includes(cap));
  }
  if (values['drop-zero-area'] !== undefined) await setTick(page, 'drop-zero-area', values['drop-zero-area']);
  if (values.tangents !== undefined) await setTick(page, 'tangents', values.tangents);
  if (values.unit) await choose(page, 'unit', values.unit);
  await setTick(page, 'lines', lines);
  await setTick(page, 'groups', groups);
}

async function previewPixels(page) {
  return page.$eval('#preview', (canvas) => canvas.toDataURL('image/png'));
}

// How many of the preview's pixels the cone lights.
async function litPixels(page) {
  return page.$eval('#preview', (canvas) => {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, copy.width, copy.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 30) count++;
    return count;
  });
}

async function alertText(page) {
  return page.$eval('[role=alert]', (element) => element.textContent);
}

async function downloadsDisabled(page) {
  return page.$$eval('#downloads button[data-format]', (buttons) => buttons.map((b) => b.disabled));
}

// cone-mesh's ASCII PLY for these options: its vertex lines and its faces'
// vertices (each face line after its count), as the file lists them.
function coneMeshPly(options) {
  const run = spawnSync(CONE_MESH, [...options, '-q', '--ascii', '--format', 'ply', '-'],
    { encoding: 'latin1', maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, run.stderr);
  const lines = run.stdout.split('\n');
  const count = (element) => Number(lines.find((line) => line.startsWith(`element ${element} `)).split(' ')[2]);
  const body = lines.indexOf('end_header') + 1;
  const vertices = lines.slice(body, body + count('vertex'));
  const faces = lines.slice(body + vertices.length, body + vertices.length + count('face'))
    .map((line) => line.split(' ').slice(1).join(' '));
  return { vertices, faces };
}

// The parts of the triangle list in its order and their triangles: the
// primitives of cone-mesh's glTF with groups, each named by its material.
function coneMeshParts(options) {
  const run = spawnSync(CONE_MESH, [...options, '-q', '--groups', '--format', 'glb', '-'], { maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, String(run.stderr));
  const json = JSON.parse(run.stdout.subarray(20, 20 + run.stdout.readUInt32LE(12)).toString('utf8'));
  return json.meshes[0].primitives.map((primitive) => ({
    name: json.materials[primitive.material].name,
    triangles: json.accessors[primitive.indices].count / 3,
  }));
}

// Every row of an inspector table, [number, its cells after the number],
// gathered by scrolling it from the top to the bottom: the page makes only
// the rows in view.
async function tableRows(page, id) {
  return page.evaluate(async (id) => {
    const table = document.getElementById(id);
    const scroll = table.parentNode;
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const rows = new Map();
    for (let top = 0; ; top += scroll.clientHeight / 2) {
      scroll.scrollTop = top;
      await frame();
      for (const tr of table.tBodies[0].rows) {
        const number = tr.dataset.vertex ?? tr.dataset.triangle;
        if (number !== undefined) rows.set(Number(number), [...tr.cells].slice(1).map((c) => c.textContent).join(' '));
      }
      if (scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 1) break;
    }
    scroll.scrollTop = 0;
    await frame();
    return [...rows.entries()].sort((a, b) => a[0] - b[0]);
  }, id);
}

// The inspector's step: the range, its words, and the tables' marked rows
// ([number, cells, whether it is in its table's view]).
async function stepState(page) {
  return page.evaluate(() => {
    const inView = (tr) => {
      const scroll = tr.closest('.table-scroll');
      const box = scroll.getBoundingClientRect();
      const row = tr.getBoundingClientRect();
      const head = tr.closest('table').tHead.getBoundingClientRect();
      return row.top >= head.bottom - 0.5 && row.bottom <= box.top + scroll.clientTop + scroll.clientHeight + 0.5;
    };
    const marked = (selector, key) => [...document.querySelectorAll(selector)].map((tr) =>
      [Number(tr.dataset[key]), [...tr.cells].slice(1).map((c) => c.textContent).join(' '), inView(tr)]);
    return {
      value: Number(document.getElementById('inspect-step').value),
      info: document.getElementById('inspect-info').textContent,
      triangles: marked('#index-table tr.current', 'triangle'),
      vertices: marked('#vertex-table tr.current', 'vertex'),
    };
  });
}

// A table's row chosen with a click on its number: the table scrolled to
// show it in its middle and itself in the page's, as a user brings it in
// view, then clicked.
async function chooseRow(page, kind, number) {
  const table = kind === 'vertex' ? '#vertex-table' : '#index-table';
  await page.$eval(table, async (element, index) => {
    const scroll = element.parentNode;
    const row = element.tBodies[0].querySelector('tr[data-vertex], tr[data-triangle]');
    const height = row.getBoundingClientRect().height;
    scroll.scrollTop = element.tBodies[0].offsetTop + index * height - scroll.clientHeight / 2;
    scroll.scrollIntoView({ block: 'center' });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, kind === 'vertex' ? number : number - 1);
  await page.click(`${table} tr[data-${kind}="${number}"] button`);
}

// Two pictures of the preview (data: URLs) compared in the page: the pixels
// that differ by more than a little, those among them farther than `reach`
// from `box` (colourBox's), and the lit pixels of each.
async function comparePictures(page, first, second, box = null, reach = 0) {
  return page.evaluate(async (first, second, box, reach) => {
    const pixels = async (url) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const copy = document.createElement('canvas');
      copy.width = image.width;
      copy.height = image.height;
      const context = copy.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, copy.width, copy.height);
    };
    const [a, b] = [await pixels(first), await pixels(second)];
    const result = { differing: 0, outside: 0, lit: 0, litSecond: 0 };
    for (let i = 0; i < a.data.length; i += 4) {
      const sum = (d) => d[i] + d[i + 1] + d[i + 2];
      result.lit += sum(a.data) > 30;
      result.litSecond += sum(b.data) > 30;
      const change = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]),
                              Math.abs(a.data[i + 2] - b.data[i + 2]));
      if (change <= 24) continue;
      ++result.differing;
      const [x, y] = [(i / 4) % a.width, Math.floor(i / 4 / a.width)];
      if (box && (x < box.min[0] - reach || x > box.max[0] + reach || y < box.min[1] - reach || y > box.max[1] + reach)) {
        ++result.outside;
      }
    }
    return result;
  }, first, second, box, reach);
}

// The pixels of a picture of the preview in one of the inspector's colours
// (the untextured cone is gray, which none of them is): how many, their
// bounding box and their middle, in the drawing buffer's pixels.
const COLOURS = {
  yellow: [[200, 255], [160, 255], [0, 120]],
  blue: [[0, 150], [150, 255], [200, 255]],
  orange: [[200, 255], [90, 190], [0, 110]],
  magenta: [[200, 255], [0, 150], [200, 255]],
};
async function colourBox(page, url, colour) {
  return page.evaluate(async (url, ranges) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const copy = document.createElement('canvas');
    copy.width = image.width;
    copy.height = image.height;
    const context = copy.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data, width } = context.getImageData(0, 0, copy.width, copy.height);
    const box = { count: 0, min: [Infinity, Infinity], max: [-Infinity, -Infinity], centre: [0, 0] };
    for (let i = 0; i < data.length; i += 4) {
      if (!ranges.every(([low, high], c) => data[i + c] >= low && data[i + c] <= high)) continue;
      const [x, y] = [(i / 4) % width, Math.floor(i / 4 / width)];
      ++box.count;
      box.min = [Math.min(box.min[0], x), Math.min(box.min[1], y)];
      box.max = [Math.max(box.max[0], x), Math.max(box.max[1], y)];
      box.centre = [box.centre[0] + x, box.centre[1] + y];
    }
    box.centre = [box.centre[0] / box.count, box.centre[1] / box.count];
    return box;
  }, url, COLOURS[colour]);
}

// A command line of the page run in a shell, in a folder of its own with
// the grid beside it (as its --texture names grid512.bmp) and the real
// cone-mesh first on the path: the bytes of the file `name` it writes.
function runCommand(line, name) {
  const dir = mkdtempSync(join(tmpdir(), 'cone-studio-command-'));
  try {
    mkdirSync(join(dir, 'bin'));
    symlinkSync(CONE_MESH, join(dir, 'bin', 'cone-mesh'));
    copyFileSync(join(DATA_DIR, 'grid512.bmp'), join(dir, 'grid512.bmp'));
    const run = spawnSync('sh', ['-c', line], { cwd: dir, encoding: 'utf8',
      env: { ...process.env, PATH: `${join(dir, 'bin')}:${process.env.PATH}` } });
    assert.equal(run.status, 0, `${line}: ${run.stderr}`);
    return readFileSync(join(dir, name));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

before(async () => {
  assert.ok(existsSync(join(WEB_DIR, 'studio.html')), `${WEB_DIR}/studio.html: build it with scripts/web.sh --build-only`);
  assert.ok(existsSync(CONE_MESH), `${CONE_MESH}: the Linux cone-mesh`);
  ({ server, url: baseUrl } = await serve(WEB_DIR, 0));
});

after(() => {
  server?.close();
});

// Values as the fields take them (and cone-mesh's options), the
// downloads made of each, the ticks, and the name of the file (before what
// it holds besides the mesh).
const CASES = [
  { title: "cone-mesh's defaults, untouched", values: {}, formats: ALL_FORMATS, lines: false,
    name: 'cone-36x18-smooth-y' },
  { title: '3 x 1 flat on x with lines', values: { sectors: 3, stacks: 1, shading: 'flat', up: 'x' },
    formats: ALL_FORMATS, lines: true, name: 'cone-3x1-flat-x' },
  { title: '7 x 4 smooth on z, radius and height typed, lines, textured',
    values: { radius: '0.5', height: '3.25', sectors: 7, stacks: 4, shading: 'smooth', up: 'z' },
    formats: ['glb', 'gltf', 'obj', 'ply'], lines: true, textured: true, name: 'cone-r0.5-h3.25-7x4-smooth-z' },
  { title: '360 x 180 flat on y, textured', values: { sectors: 360, stacks: 180, shading: 'flat', up: 'y' },
    formats: ['glb', 'gltf', 'ply', 'stl'], lines: false, textured: true, name: 'cone-360x180-flat-y' },
  { title: '360 x 180 smooth on z with lines, the text forms',
    values: { radius: '1e3', sectors: 360, stacks: 180, shading: 'smooth', up: 'z' },
    formats: ['ply-ascii', 'stl-ascii', 'obj', 'glb'], lines: true, name: 'cone-r1e3-h2-360x180-smooth-z' },
  { title: 'a flat frustum with lines', values: { 'top-radius': '0.5', sectors: 12, stacks: 3, shading: 'flat' },
    formats: ALL_FORMATS, lines: true, name: 'cone-t0.5-12x3-flat-y' },
  { title: 'a wedge of 90 degrees from 30, smooth on x',
    values: { sweep: '90', start: '30', sectors: 16, stacks: 4, up: 'x' },
    formats: ALL_FORMATS, lines: true, name: 'cone-16x4-smooth-x-sweep90-start30' },
  { title: 'an open frustum wedge: no caps at all',
    values: { 'top-radius': '0.25', sweep: '200', sectors: 9, stacks: 2, caps: [] },
    formats: ['glb', 'stl', 'stl-ascii', 'obj', 'ply'], lines: true, name: 'cone-t0.25-9x2-smooth-y-sweep200-caps-none' },
  { title: 'a flat wedge frustum with its top disc and cut faces but no base',
    values: { 'top-radius': '1.5', sweep: '120', sectors: 6, stacks: 2, shading: 'flat', caps: ['top', 'cuts'] },
    formats: ['gltf', 'stl', 'ply-ascii', 'obj'], lines: true, name: 'cone-t1.5-6x2-flat-y-sweep120-caps-top_cuts' },
  { title: 'the origin at the base, along a direction of its own',
    values: { origin: 'base', direction: '1,2,3', sectors: 10, stacks: 3, shading: 'flat' },
    formats: ALL_FORMATS, lines: false, name: 'cone-10x3-flat-up1_2_3-origin-base' },
  { title: 'the origin at the top of a frustum, up along -z as a direction',
    values: { origin: 'top', direction: '0,0,-1', 'top-radius': '0.75', sectors: 8, stacks: 2 },
    formats: ['glb', 'ply', 'stl'], lines: false, name: 'cone-t0.75-8x2-smooth-up0_0_-1-origin-top' },
  { title: 'tangents, where the format takes them, textured',
    values: { tangents: true, 'top-radius': '0.5', sweep: '270', sectors: 12, stacks: 3 },
    formats: ALL_FORMATS, lines: true, textured: true, name: 'cone-t0.5-12x3-smooth-y-sweep270' },
  { title: 'no triangles without area, flat with lines',
    values: { 'drop-zero-area': true, sectors: 8, stacks: 3, shading: 'flat' },
    formats: ALL_FORMATS, lines: true, name: 'cone-8x3-flat-y-no-zero-area' },
  { title: '180 x 90 frustum wedge with everything, from -45 degrees, textured',
    values: { 'top-radius': '0.3', sweep: '300', start: '-45', sectors: 180, stacks: 90, tangents: true,
      'drop-zero-area': true, origin: 'base', direction: '-1,1,0.5' },
    formats: ['glb', 'gltf', 'ply', 'stl', 'obj'], lines: true, textured: true,
    name: 'cone-t0.3-180x90-smooth-up-1_1_0.5-sweep300-start-45-origin-base-no-zero-area' },
  { title: 'a cup: a hollow frustum wider at the top, a floor and a ring at its rim',
    values: { 'top-radius': '1.3', wall: '0.1', caps: ['base'] },
    formats: ALL_FORMATS, lines: true, name: 'cone-t1.3-36x18-smooth-y-wall0.1-caps-base' },
  { title: 'a sealed hollow frustum wedge with tangents, textured',
    values: { 'top-radius': '0.5', sweep: '270', wall: '0.1', tangents: true },
    formats: ALL_FORMATS, lines: true, textured: true, name: 'cone-t0.5-36x18-smooth-y-sweep270-wall0.1' },
  { title: 'a flat hollow cone with open cuts, no triangles without area',
    values: { wall: '0.25', sweep: '120', start: '10', sectors: 10, stacks: 4, shading: 'flat', caps: ['base'],
      'drop-zero-area': true },
    formats: ['glb', 'ply-ascii', 'stl', 'obj'], lines: false,
    name: 'cone-10x4-flat-y-sweep120-start10-wall0.25-caps-base-no-zero-area' },
  { title: 'a cup to print in inches: 3MF in its unit beside STL',
    values: { 'top-radius': '1.3', wall: '0.1', caps: ['base'], sectors: 48, stacks: 2, unit: 'inch' },
    formats: ['3mf', 'stl', 'obj'], lines: true, name: 'cone-t1.3-48x2-smooth-y-wall0.1-caps-base' },
  { title: 'groups of a plain cone', values: {}, formats: ['glb', 'gltf', 'obj'], lines: false, groups: true,
    name: 'cone-36x18-smooth-y' },
  { title: 'groups of every part, a hollow frustum wedge, with lines, textured',
    values: { 'top-radius': '0.5', sweep: '270', wall: '0.1', sectors: 9, stacks: 2, shading: 'flat' },
    formats: ['glb', 'gltf', 'obj'], lines: true, groups: true, textured: true,
    name: 'cone-t0.5-9x2-flat-y-sweep270-wall0.1' },
  { title: 'fitted outside: a flat hollow frustum wedge whose every ring holds its circle',
    values: { fit: 'outside', 'top-radius': '0.5', sweep: '270', wall: '0.1', sectors: 9, stacks: 2, shading: 'flat' },
    formats: ALL_FORMATS, lines: true, name: 'cone-t0.5-9x2-flat-y-sweep270-wall0.1-fit-outside' },
  { title: 'a bore to print to size: the sectors from a max error, fitted outside, the Sectors field left empty',
    values: { radius: '5', 'top-radius': '5', height: '10', sectors: '', 'max-error': '0.05', fit: 'outside' },
    formats: ['stl', 'glb', 'ply-ascii'], lines: false,
    name: 'cone-r5-h10-t5-23x18-smooth-y-max-error0.05-fit-outside' },
];

// The address of the cone of `values` (coneMeshArgs's keys), as the page
// writes it.
function fragmentOf(values) {
  const fields = { ...values };
  delete fields.caps;
  if (values.caps) for (const cap of ['base', 'top', 'cuts']) fields[`cap-${cap}`] = values.caps.includes(cap);
  if (values.direction) fields.up = 'direction';
  return '#' + Object.entries(fields)
    .map(([id, value]) => `${id}=${encodeURIComponent(typeof value === 'boolean' ? (value ? '1' : '0') : value)}`)
    .join('&');
}

// The file's name for one format of a case: what the file holds besides
// the mesh follows the case's name.
function expectedFileName(c, format) {
  const extension = EXTENSION[format];
  const gltf = extension === 'glb' || extension === 'gltf';
  let name = c.name;
  if (c.lines && !WITHOUT_LINES.has(extension)) name += '-lines';
  if (c.groups) name += '-groups';
  if (c.values.tangents && TAKES_TANGENTS.has(extension)) name += '-tangents';
  if (c.textured && gltf) name += '-textured';
  if (format.endsWith('-ascii')) name += '-ascii';
  if (extension === '3mf' && c.values.unit) name += `-${c.values.unit}`;
  return `${name}.${extension}`;
}

// Every browser: the downloads, the fields, the preview, the address, the
// keyboard.
for (const kind of BROWSERS) {
  describe(`in ${kind.name}`, () => {
    const use = useBrowser(kind);

    describe('downloads equal cone-mesh', () => {
      for (const c of CASES) {
        test(c.title, () => withStudio(use, async (studio) => {
          const { page } = studio;
          await setCone(page, c.values, c.lines, Boolean(c.groups));
          await setTick(page, 'textured', Boolean(c.textured));
          assert.equal(await alertText(page), '');
          assert.equal(await page.$eval('#report', (e) => e.textContent), coneMeshReport(c.values));
          for (const format of c.formats) {
            const { bytes, name } = await studio.download(() => page.click(`button[data-format="${format}"]`));
            assert.equal(name, expectedFileName(c, format));
            const expected = coneMeshBytes(c.values, format, { lines: c.lines, groups: c.groups, textured: c.textured });
            assert.ok(bytes.equals(expected),
              `${format}: ${bytes.length} bytes from the page, ${expected.length} from cone-mesh`);
          }
        }));
      }
    });

    describe('the page', () => {
      test('shows the counts and the report as cone-mesh prints it', () => withStudio(use, async (studio) => {
        await setCone(studio.page, { sectors: 7, stacks: 4, shading: 'flat', up: 'x' }, false);
        const run = spawnSync(CONE_MESH, ['--sectors', '7', '--stacks', '4', '--flat', '--up', 'x', '--format', 'ply', '-'],
          { encoding: 'latin1' });
        assert.equal(run.status, 0);
        assert.equal(await studio.page.$eval('#report', (e) => e.textContent), coneReport(run.stderr));
        const counts = await studio.page.$$eval(['#vertices', '#triangles', '#indices'].join(','),
          (elements) => elements.map((e) => e.textContent));
        // Flat 7 x 4: 4nm + n + 1 vertices, 2nm + n triangles.
        assert.deepEqual(counts, ['120', '63', '189']);
        // A welded STL leaves out the triangles without area, and the page
        // says so in cone-mesh's line; an exact PLY leaves none out.
        const stl = spawnSync(CONE_MESH, ['--sectors', '7', '--stacks', '4', '--flat', '--up', 'x', '--format', 'stl', '-'],
          { encoding: 'latin1' });
        const leftOut = stl.stderr.split('\n').find((line) => line.includes('Left Out:')).trim();
        await studio.download(() => studio.page.click('button[data-format="stl"]'));
        assert.match(await studio.page.$eval('#saved', (e) => e.textContent), new RegExp(` ${leftOut}\\.$`));
        await studio.download(() => studio.page.click('button[data-format="ply"]'));
        assert.doesNotMatch(await studio.page.$eval('#saved', (e) => e.textContent), /Left Out/);
        // Every field has its label.
        const unlabelled = await studio.page.$$eval('input, select',
          (fields) => fields.filter((f) => f.labels.length === 0).map((f) => f.id));
        assert.deepEqual(unlabelled, []);
      }));

      test('bad values are said in cone-mesh words, keep the preview and disable the downloads', () => withStudio(use, async (studio) => {
        const { page } = studio;
        const BAD = [
          ['radius', 'radius', '-1'],
          ['radius', 'radius', 'abc'],
          ['height', 'height', 'nan'],
          ['sectors', 'sectors', '3355444'],
          ['stacks', 'stacks', '1000000'],
          ['stacks', 'stacks', '0'],
          ['top-radius', 'top-radius', '-0.5'],
          ['top-radius', 'top-radius', '1e39'],
          ['sweep', 'sweep', '0'],
          ['sweep', 'sweep', '360.1'],
          ['start', 'start', 'inf'],
          ['direction', 'up', '0,0,0'],
          ['direction', 'up', '1,2'],
          ['direction', 'up', '1,nan,0'],
          ['direction', 'up', 'w'],
          ['wall', 'wall', '-1'],
          ['wall', 'wall', 'inf'],
          // No cavity: a wall as thick as the radius.
          ['wall', 'wall', '1'],
          ['max-error', 'max-error', '0'],
          ['max-error', 'max-error', '-0.01'],
          ['max-error', 'max-error', 'nan'],
        ];
        const GOOD = { radius: '1', height: '2', sectors: '36', stacks: '18', 'top-radius': '0', sweep: '360',
          start: '0', direction: '0,1,0', wall: '0', 'max-error': '' };
        const picture = await previewPixels(page);
        for (const [field, option, text] of BAD) {
          // The direction field counts once the up select asks for it;
          // +y as a direction is the cone of the word y, bit for bit.
          if (field === 'direction') await choose(page, 'up', 'direction');
          await typeInto(page, field, text);
          assert.equal(await alertText(page), coneMeshMessage(option, text), `${field} ${text}`);
          assert.ok((await downloadsDisabled(page)).every(Boolean), `downloads disabled for ${field} ${text}`);
          assert.equal(await page.$eval(`#${field}`, (f) => f.getAttribute('aria-invalid')), 'true');
          assert.equal(await previewPixels(page), picture, `the preview keeps the last good cone (${field} ${text})`);
          // A good change elsewhere while a value is bad keeps the alert.
          await typeInto(page, field, GOOD[field]);
          assert.equal(await alertText(page), '', `mended ${field}`);
          assert.ok((await downloadsDisabled(page)).every((d) => !d), `downloads back after ${field}`);
        }
        // Two bad values at once: both said, in cone-mesh's order.
        await typeInto(page, 'height', '0');
        await typeInto(page, 'radius', 'x');
        assert.equal(await alertText(page), `${coneMeshMessage("radius", "x")}\n${coneMeshMessage("height", "0")}`);
        await typeInto(page, 'radius', '1');
        assert.equal(await alertText(page), coneMeshMessage('height', '0'));
        await typeInto(page, 'height', '2');
        assert.equal(await alertText(page), '');
        // A direction left bad counts no more once an axis is chosen.
        await typeInto(page, 'direction', '0,0,0');
        assert.equal(await alertText(page), coneMeshMessage('up', '0,0,0'));
        await choose(page, 'up', 'z');
        assert.equal(await alertText(page), '');
        assert.equal(await page.$eval('#direction', (f) => f.disabled), true);
        // The stacks' bound is the shape's: a frustum wedge holds fewer
        // stacks of 1000 sectors than a cone (no cone that large is made).
        await typeInto(page, 'top-radius', '0.5');
        await typeInto(page, 'sweep', '90');
        await typeInto(page, 'sectors', '1000');
        await typeInto(page, 'stacks', '4190');
        assert.equal(await alertText(page), coneMeshUsage(['--top-radius', '0.5', '--sweep', '90', '--sectors', '1000',
          '--stacks', '4190']));
        assert.match(await alertText(page), /, 4189$/);
        await typeInto(page, 'stacks', '4');
        assert.equal(await alertText(page), '');
        // So is the sectors' bound, which the right cone's sectors pass.
        await typeInto(page, 'sectors', '3355443');
        assert.equal(await alertText(page), coneMeshUsage(['--top-radius', '0.5', '--sweep', '90', '--sectors',
          '3355443', '--stacks', '4']));
        assert.match(await alertText(page), /^sector count '3355443' is above the largest for this shape, /);
        await typeInto(page, 'sectors', '1000');
        assert.equal(await alertText(page), '');
      }));

      // cone-mesh takes one of --sectors and --max-error: so does the page,
      // whose Sectors field left empty is the option not given.
      test('a max error stands in for the sectors, refused beside them, kept in the address', () => withStudio(use, async (studio) => {
        const { page } = studio;
        const invalid = () => page.$$eval('#sectors, #max-error',
          (fields) => fields.filter((f) => f.getAttribute('aria-invalid') === 'true').map((f) => f.id));
        await typeInto(page, 'max-error', '0.01');
        assert.equal(await alertText(page), coneMeshUsage(['--sectors', '36', '--max-error', '0.01']));
        assert.match(await alertText(page), /^max error '0\.01' and sector count '36' are both given/);
        assert.deepEqual(await invalid(), ['max-error']);
        assert.ok((await downloadsDisabled(page)).every(Boolean));
        await typeInto(page, 'sectors', '');
        assert.equal(await alertText(page), '');
        assert.deepEqual(await invalid(), []);
        const values = { sectors: '', 'max-error': '0.01', fit: 'outside' };
        await choose(page, 'fit', 'outside');
        const report = await page.$eval('#report', (e) => e.textContent);
        assert.equal(report, coneMeshReport(values));
        assert.match(report, /  Sector Count: 23\n/);
        assert.match(report, /           Fit: Outside\n$/);
        const { bytes, name } = await studio.download(() => page.click('button[data-format="ply"]'));
        assert.equal(name, 'cone-23x18-smooth-y-max-error0.01-fit-outside.ply');
        assert.ok(bytes.equals(coneMeshBytes(values, 'ply')));
        // A tolerance that needs more sectors than the shape holds, in
        // cone-mesh's words, on the max error's field.
        await typeInto(page, 'max-error', '1e-30');
        assert.equal(await alertText(page), coneMeshUsage(['--fit', 'outside', '--max-error', '1e-30']));
        assert.deepEqual(await invalid(), ['max-error']);
        await typeInto(page, 'max-error', '0.01');
        // The address keeps both fields and the empty count.
        const hash = await page.evaluate(() => location.hash);
        assert.match(hash, /&sectors=&/);
        assert.match(hash, /&fit=outside&max-error=0\.01(&|$)/);
        await withStudio(use, { fragment: hash }, async (other) => {
          assert.equal(await other.page.$eval('#fit', (f) => f.value), 'outside');
          assert.equal(await other.page.$eval('#max-error', (f) => f.value), '0.01');
          assert.equal(await other.page.$eval('#report', (e) => e.textContent), report);
        });
        // Both left out: cone-mesh's 36 sectors.
        await typeInto(page, 'max-error', '');
        assert.equal(await alertText(page), '');
        assert.equal(await page.$eval('#report', (e) => e.textContent), coneMeshReport({ fit: 'outside' }));
      }));

      // What the values refuse together (a wall without a cavity, a sweep
      // too thin for its sectors) depends on the others: it is said once
      // each value is good, on the field it quotes, while each value's own
      // range is said beside the others'. From the address, as a shared
      // link opens it.
      const TOGETHER = [
        { fragment: '#wall=1', options: [['--wall=1']], invalid: ['wall'] },
        { fragment: '#wall=-1', options: [['--wall=-1']], invalid: ['wall'] },
        { fragment: '#radius=0.4&wall=0.5', options: [['--radius=0.4', '--wall=0.5']], invalid: ['wall'] },
        { fragment: '#height=0.9&wall=0.5', options: [['--height=0.9', '--wall=0.5']], invalid: ['wall'] },
        { fragment: '#radius=x&wall=-1', options: [['--radius=x'], ['--wall=-1']], invalid: ['radius', 'wall'] },
        { fragment: '#radius=x&wall=1', options: [['--radius=x']], invalid: ['radius'] },
        { fragment: '#sectors=100&sweep=1e-9', options: [['--sectors=100', '--sweep=1e-9']], invalid: ['sweep'] },
      ];
      for (const c of TOGETHER) {
        test(`${c.fragment} is refused as cone-mesh refuses it`, () => withStudio(use, { fragment: c.fragment }, async (studio) => {
          const { page } = studio;
          assert.equal(await alertText(page), c.options.map((options) => coneMeshUsage(options)).join('\n'));
          const marked = await page.$$eval('#radius, #height, #sectors, #sweep, #wall',
            (fields) => fields.filter((f) => f.getAttribute('aria-invalid') === 'true').map((f) => f.id));
          assert.deepEqual(marked, c.invalid);
          assert.ok((await downloadsDisabled(page)).every(Boolean));
          // Mended, the cone is the hollow one of the wall typed.
          const values = { radius: '1', height: '2', sectors: '36', sweep: '360', wall: '0.2' };
          await setCone(page, values, false);
          assert.equal(await alertText(page), '');
          const { bytes, name } = await studio.download(() => page.click('button[data-format="obj"]'));
          assert.equal(name, 'cone-36x18-smooth-y-wall0.2.obj');
          assert.ok(bytes.equals(coneMeshBytes(values, 'obj')));
        }));
      }

      test('3MF: an open shape refused in the export rule\'s words, a closed one written', () => withStudio(use, async (studio) => {
        const { page } = studio;
        await setCone(page, { sectors: 6, stacks: 2, caps: [] }, false);
        await page.click('button[data-format="3mf"]');
        assert.equal(await alertText(page), coneMeshUsage(['--caps', 'none'], '3mf'));
        await setCone(page, { sectors: 6, stacks: 2, caps: ['base'] }, false);
        const { bytes, name } = await studio.download(() => page.click('button[data-format="3mf"]'));
        assert.equal(name, 'cone-6x2-smooth-y-caps-base.3mf');
        assert.ok(bytes.equals(coneMeshBytes({ sectors: 6, stacks: 2, caps: ['base'] }, '3mf')));
        assert.equal(await alertText(page), '');
      }));

      test('groups: refused where the format has none, in the export rule\'s words; written by glTF and OBJ', () => withStudio(use, async (studio) => {
        const { page } = studio;
        await setCone(page, { sectors: 6, stacks: 2 }, false, true);
        const saved = () => page.$eval('#saved', (e) => e.textContent);
        await studio.download(() => page.click('button[data-format="glb"]'));
        for (const format of ['ply', 'ply-ascii', 'stl', 'stl-ascii', '3mf']) {
          await page.click(`button[data-format="${format}"]`);
          const ascii = format.endsWith('-ascii') ? ['--ascii'] : [];
          assert.equal(await alertText(page), coneMeshUsage(['--groups', ...ascii], EXTENSION[format]), format);
          assert.equal(await saved(), '', `${format}: no file said saved`);
          assert.ok((await downloadsDisabled(page)).every((d) => !d), 'the other downloads stay');
        }
        // A download the format takes clears the refusal.
        const { bytes, name } = await studio.download(() => page.click('button[data-format="obj"]'));
        assert.equal(name, 'cone-6x2-smooth-y-groups.obj');
        assert.ok(bytes.equals(coneMeshBytes({ sectors: 6, stacks: 2 }, 'obj', { groups: true })));
        assert.equal(await alertText(page), '');
        // So does a change, and without the tick each format is written.
        await page.click('button[data-format="stl"]');
        assert.notEqual(await alertText(page), '');
        await setTick(page, 'groups', false);
        assert.equal(await alertText(page), '');
        const stl = await studio.download(() => page.click('button[data-format="stl"]'));
        assert.equal(stl.name, 'cone-6x2-smooth-y.stl');
        assert.ok(stl.bytes.equals(coneMeshBytes({ sectors: 6, stacks: 2 }, 'stl')));
      }));

      test('the preview follows each good change, the mouse and its own controls', () => withStudio(use, async (studio) => {
        const { page } = studio;
        let last = await previewPixels(page);
        const changed = async (what) => {
          const now = await previewPixels(page);
          assert.notEqual(now, last, `the preview changed: ${what}`);
          last = now;
        };
        await typeInto(page, 'sectors', '5');
        await changed('sectors');
        await choose(page, 'shading', 'flat');
        await changed('shading');
        await choose(page, 'up', 'x');
        await changed('up axis');
        await typeInto(page, 'radius', '0.3');
        await changed('radius');
        await setTick(page, 'texture', false);
        await changed('texture off');
        await page.select('#mode', 'line');
        await changed('lines');
        // A new cone while lines are drawn, and the lines of a cone made in
        // fill mode: each has its edges (a missing one is a WebGL error).
        await typeInto(page, 'sectors', '9');
        await changed('sectors, drawn as lines');
        await page.select('#mode', 'fill');
        await typeInto(page, 'stacks', '3');
        await page.select('#mode', 'line');
        await changed('stacks, then lines');
        await page.select('#mode', 'point');
        await changed('points');
        await page.select('#mode', 'fill');
        await changed('fill');
        const box = await (await page.$('#preview')).boundingBox();
        const x = box.x + box.width / 2;
        const y = box.y + box.height / 2;
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + 40, y + 10, { steps: 4 });
        await page.mouse.up();
        await changed('left drag');
        await page.mouse.move(x, y);
        await page.mouse.down({ button: 'right' });
        await page.mouse.move(x, y + 40, { steps: 4 });
        await page.mouse.up({ button: 'right' });
        await changed('right drag');
        await page.mouse.wheel({ deltaY: 300 });
        await changed('wheel');
        // The preview shows a cone, not a cleared canvas: some pixels are lit.
        const lit = await litPixels(page);
        assert.ok(lit > 500, `${lit} lit pixels`);
      }));

      test('the address restores the cone, its shape and the ticks after a reload', () => withStudio(use, async (studio) => {
        const { page } = studio;
        const values = { radius: '0.75', sectors: 9, stacks: 3, shading: 'flat', 'top-radius': '0.25', sweep: '300',
          start: '15', origin: 'top', direction: '1,0,1', caps: ['base', 'cuts'], tangents: true,
          'drop-zero-area': true, wall: '0.2' };
        await setCone(page, values, true, true);
        assert.equal(await alertText(page), '');
        const report = await page.$eval('#report', (e) => e.textContent);
        const hash = await page.evaluate(() => location.hash);
        assert.match(hash, /sectors=9/);
        assert.match(hash, /&wall=0\.2&/);
        assert.match(hash, /&groups=1(&|$)/);
        const IDS = ['radius', 'top-radius', 'height', 'sectors', 'stacks', 'sweep', 'start', 'shading', 'up',
          'direction', 'origin', 'wall', 'cap-base', 'cap-top', 'cap-cuts', 'drop-zero-area', 'lines', 'tangents',
          'groups'];
        const fields = (p) => p.evaluate((ids) => ids.map((id) => {
          const field = document.getElementById(id);
          return field.type === 'checkbox' ? field.checked : field.value;
        }), IDS);
        const expected = ['0.75', '0.25', '2', '9', '3', '300', '15', 'flat', 'direction', '1,0,1', 'top', '0.2', true,
          false, true, true, true, true, true];
        assert.deepEqual(await fields(page), expected);
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => document.getElementById('report').textContent.length > 0);
        assert.deepEqual(await fields(page), expected);
        assert.equal(await page.$eval('#report', (e) => e.textContent), report);
        // A shared link opens the same cone in a new page.
        await withStudio(use, { fragment: hash }, async (other) => {
          assert.deepEqual(await fields(other.page), expected);
          assert.equal(await other.page.$eval('#report', (e) => e.textContent), report);
          for (const format of ['glb', 'obj']) {
            const { bytes } = await other.download(() => other.page.click(`button[data-format="${format}"]`));
            assert.ok(bytes.equals(coneMeshBytes(values, format, { lines: true, groups: true })), format);
          }
        });
      }));

      // What the preview's draw calls ask for, from the page's first frame:
      // the fill mode must draw every index of the cone's list, whatever
      // the shape, and the line mode two for each of them (a triangle's
      // three edges).
      test('the preview draws every triangle of every shape', async () => {
        const page = await use.browser.newPage();
        const pageErrors = [];
        page.on('pageerror', (error) => pageErrors.push(String(error)));
        try {
          await page.evaluateOnNewDocument(() => {
            window.drawnCounts = [];
            const drawElements = WebGL2RenderingContext.prototype.drawElements;
            WebGL2RenderingContext.prototype.drawElements = function (mode, count, type, offset) {
              window.drawnCounts.push([mode, count]);
              return drawElements.call(this, mode, count, type, offset);
            };
          });
          await page.goto(`${baseUrl}studio.html`, { waitUntil: 'load' });
          await page.waitForFunction(() => document.getElementById('report').textContent.length > 0, { timeout: 30000 });
          let plain = null;
          for (const c of CASES.filter((k) => k.values.sectors !== 360)) {
            const values = { radius: '1', height: '2', sectors: 36, stacks: 18, shading: 'smooth', up: 'y',
              'top-radius': '0', sweep: '360', start: '0', origin: 'center', caps: ['base', 'top', 'cuts'],
              tangents: false, 'drop-zero-area': false, wall: '0', fit: 'inside', 'max-error': '', ...c.values };
            await page.evaluate((fragment) => { location.hash = fragment; }, fragmentOf(values));
            await page.waitForFunction((n) => document.getElementById('sectors').value === String(n) &&
              document.getElementById('alert').textContent === '', {}, values.sectors);
            const indices = Number(await page.$eval('#indices', (e) => e.textContent));
            const GL_TRIANGLES = 4, GL_LINES = 1;
            await page.select('#mode', 'fill');
            const fill = await page.evaluate(() => window.drawnCounts.at(-1));
            assert.deepEqual(fill, [GL_TRIANGLES, indices], c.title);
            const picture = await previewPixels(page);
            assert.ok(await litPixels(page) > 500, `${c.title}: the cone is drawn`);
            if (plain !== null && c.values['top-radius'] !== undefined) assert.notEqual(picture, plain, c.title);
            plain ??= picture;
            await page.select('#mode', 'line');
            assert.deepEqual(await page.evaluate(() => window.drawnCounts.at(-1)), [GL_LINES, 2 * indices], c.title);
          }
          assert.deepEqual(pageErrors, []);
        } finally {
          await page.close();
        }
      });

      test('the keyboard alone sets a cone and reaches a download', () => withStudio(use, async (studio) => {
        const { page } = studio;
        // Tab until the focus is on `selector`.
        const tabTo = async (selector) => {
          for (let i = 0; i < 60; i++) {
            if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
            await page.keyboard.press('Tab');
          }
          throw new Error(`Tab never reached ${selector}`);
        };
        const selectAllAndType = async (text) => {
          await page.keyboard.down('Control');
          await page.keyboard.press('a');
          await page.keyboard.up('Control');
          await page.keyboard.type(text);
        };
        await tabTo('#sectors');
        await selectAllAndType('12');
        await tabTo('#stacks');
        await selectAllAndType('5');
        await tabTo('#shading');
        await page.keyboard.type('flat');
        await tabTo('#up');
        await page.keyboard.type('z');
        await tabTo('#lines');
        await page.keyboard.press(' ');
        // The preview turns and zooms from the keyboard too.
        await tabTo('#preview');
        const picture = await previewPixels(page);
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('+');
        assert.notEqual(await previewPixels(page), picture, 'arrow keys and + move the preview');
        await page.keyboard.down('Shift');
        await tabTo('button[data-format="ply-ascii"]');
        await page.keyboard.up('Shift');
        const { bytes, name } = await studio.download(() => page.keyboard.press('Enter'));
        assert.equal(name, 'cone-12x5-flat-z-lines-ascii.ply');
        assert.ok(bytes.equals(coneMeshBytes({ sectors: '12', stacks: '5', shading: 'flat', up: 'z' }, 'ply-ascii',
          { lines: true })));
      }));
    });

    describe('values the page refuses itself', () => {
      // A NUL would cut the value short of what the field shows (the cone
      // of "1" written under the name of "1\0" + "2"); every control
      // character is refused alike, in the page's words, from the address
      // as from the keyboard.
      const REFUSED = [
        { title: 'a NUL in the address', fragment: '#radius=1%002', field: 'radius', value: '1\u00002',
          line: 'radius holds the control character U+0000 (character 2), which no value may hold' },
        { title: 'a tab in the address', fragment: '#sectors=%0936', field: 'sectors', value: '\t36',
          line: 'sector count holds the control character U+0009 (character 1), which no value may hold' },
        { title: 'DEL typed', typed: '2\u007f', field: 'height', value: '2\u007f',
          line: 'height holds the control character U+007F (character 2), which no value may hold' },
        { title: 'a C1 control typed', typed: '1\u00858', field: 'stacks', value: '1\u00858',
          line: 'stack count holds the control character U+0085 (character 2), which no value may hold' },
      ];
      for (const c of REFUSED) {
        test(c.title, () => withStudio(use, { fragment: c.fragment ?? '' }, async (studio) => {
          const { page } = studio;
          if (c.typed) {
            await page.click(`#${c.field}`, { count: 3 });
            await page.keyboard.press('Backspace');
            // As text is pasted or put in by an input method: characters,
            // not keys.
            for (const character of c.typed) await page.keyboard.sendCharacter(character);
            await page.keyboard.press('Tab');
          }
          assert.equal(await page.$eval(`#${c.field}`, (f) => f.value), c.value);
          assert.equal(await alertText(page), c.line);
          assert.equal(await page.$eval(`#${c.field}`, (f) => f.getAttribute('aria-invalid')), 'true');
          assert.ok((await downloadsDisabled(page)).every(Boolean), 'downloads disabled');
          // With another bad value: both said, in the fields' order.
          const other = c.field === 'radius' ? ['height', 'height', '0'] : ['radius', 'radius', '-1'];
          await typeInto(page, other[0], other[2]);
          const both = [c.line, coneMeshMessage(other[1], other[2])];
          if (other[0] === 'radius') both.reverse();
          assert.equal(await alertText(page), both.join('\n'));
          await typeInto(page, other[0], other[0] === 'radius' ? '1' : '2');
          // Mended, the download is the cone of the value typed, under a
          // clean name.
          await typeInto(page, c.field, '3');
          assert.equal(await alertText(page), '');
          const { bytes, name } = await studio.download(() => page.click('button[data-format="ply"]'));
          const values = { radius: c.field === 'radius' ? '3' : '1', height: c.field === 'height' ? '3' : '2',
            sectors: c.field === 'sectors' ? '3' : '36', stacks: c.field === 'stacks' ? '3' : '18' };
          assert.match(name, /^cone-[0-9a-z.-]+\.ply$/);
          assert.ok(bytes.equals(coneMeshBytes(values, 'ply')), name);
        }));
      }

      // A long value is quoted whole, and wraps inside the alert, on a wide
      // screen and on a phone's; one longer than the page hands over is
      // refused before it reaches the program.
      const LONG = '9'.repeat(10240);
      for (const viewport of [null, { width: 390, height: 844, deviceScaleFactor: 1 }]) {
        test(`a 10 KB value wraps inside the alert, a far longer one is refused (${viewport ? 'phone' : 'wide'})`, () => withStudio(use, { fragment: `#height=${LONG}`, viewport }, async (studio) => {
          const { page } = studio;
          assert.equal(await alertText(page), coneMeshMessage('height', LONG));
          const sizes = await page.$eval('[role=alert]', (alert) => ({
            alert: [alert.scrollWidth, alert.clientWidth],
            page: [document.documentElement.scrollWidth, window.innerWidth],
          }));
          assert.ok(sizes.alert[0] <= sizes.alert[1], `the alert overflows: ${sizes.alert}`);
          assert.ok(sizes.page[0] <= sizes.page[1], `the page scrolls sideways: ${sizes.page}`);
          await page.evaluate((n) => { location.hash = `#height=${'9'.repeat(n)}`; }, kind.longValue);
          await page.waitForFunction(() => document.getElementById('alert').textContent.length < 1000);
          assert.equal(await alertText(page), `height is ${kind.longValue} characters long; the page takes 65536 at most`);
        }));
      }
    });

    test('a lost context is said, the downloads work on, and the preview comes back as it was', () => withStudio(use, { allowed: kind.contextLossNote }, async (studio) => {
      const { page } = studio;
      const status = () => page.$eval('#preview-status', (e) => e.textContent);
      // Lines: the edges, which only the line mode's buffer holds, must
      // come back too.
      await page.select('#mode', 'line');
      const picture = await previewPixels(page);
      await page.evaluate(() => {
        window.contextLoss = document.getElementById('preview').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.contextLoss.loseContext();
      });
      await page.waitForFunction(() => document.getElementById('preview-status').textContent !== '');
      assert.match(await status(), /^The preview lost its WebGL context/);
      // A new cone and its download while the context is away.
      await typeInto(page, 'stacks', '5');
      assert.equal(await alertText(page), '');
      assert.equal(await page.$eval('#vertices', (e) => e.textContent), '259');
      const { bytes } = await studio.download(() => page.click('button[data-format="glb"]'));
      assert.ok(bytes.equals(coneMeshBytes({ stacks: '5' }, 'glb')));
      await typeInto(page, 'stacks', '18');
      await page.evaluate(() => window.contextLoss.restoreContext());
      await page.waitForFunction(() => document.getElementById('preview-status').textContent === '');
      assert.equal(await previewPixels(page), picture, 'the picture before the loss');
      // The rebuilt objects draw new cones too, as a page that never lost
      // its context does.
      await page.select('#mode', 'fill');
      await typeInto(page, 'sectors', '7');
      const fresh = await openStudio(use, await page.evaluate(() => location.hash));
      try {
        assert.equal(await previewPixels(page), await previewPixels(fresh.page));
      } finally {
        await fresh.page.close();
      }
    }));
  });

  describe(`the inspector, in ${kind.name}`, () => {
    const use = useBrowser(kind);
    // A flat frustum wedge with tangents: every part but a shell's inner
    // one, a vertex row with all four columns, and no cut face seen edge on.
    const SMALL = { values: { sectors: 5, stacks: 2, shading: 'flat', 'top-radius': '0.5', sweep: '300', tangents: true } };
    SMALL.fragment = `${fragmentOf(SMALL.values)}&inspector=1`;
    const OPTIONS = coneMeshArgs(SMALL.values, 'ply').slice(2);

    test("each step's words and rows are cone-mesh's ASCII PLY's; step 0 draws nothing, the last the whole cone", () => withStudio(use, { fragment: SMALL.fragment }, async (studio) => {
      const { page } = studio;
      const ply = coneMeshPly(OPTIONS);
      const parts = coneMeshParts(OPTIONS);
      const count = ply.faces.length;
      assert.deepEqual(parts.map((p) => p.name), ['side', 'base', 'top', 'cuts']);
      assert.equal(parts.reduce((sum, p) => sum + p.triangles, 0), count);
      // The whole tables, row by row, as the file lists them.
      assert.deepEqual(await tableRows(page, 'vertex-table'), ply.vertices.map((line, v) => [v, line]));
      assert.deepEqual(await tableRows(page, 'index-table'), ply.faces.map((face, t) => [t + 1, face]));
      assert.equal(await page.$eval('#inspect-step', (range) => [range.max, range.value].join()), `${count},${count}`);

      const whole = await previewPixels(page);
      await page.focus('#inspect-step');
      await page.keyboard.press('Home');
      assert.deepEqual(await stepState(page), { value: 0, info: `step 0 of ${count}: no triangle drawn`, triangles: [], vertices: [] });
      assert.equal(await litPixels(page), 0, 'step 0 draws nothing');
      for (let k = 1; k <= count; ++k) {
        await page.keyboard.press('ArrowRight');
        const corners = ply.faces[k - 1].split(' ').map(Number);
        let first = 0;
        let part = parts[0];
        while (k > first + part.triangles) [first, part] = [first + part.triangles, parts[parts.indexOf(part) + 1]];
        const state = await stepState(page);
        assert.equal(state.value, k);
        assert.equal(state.info, `triangle ${k} of ${count}: vertices ${corners.join(', ')} ` +
          `(indices ${3 * k - 3}-${3 * k - 1}); part: ${part.name}`);
        assert.deepEqual(state.triangles, [[k, ply.faces[k - 1], true]], `triangle ${k}'s row, in view`);
        // The corners' rows, the first of them at least in view.
        for (const [v, text] of state.vertices) {
          assert.ok(corners.includes(v), `vertex ${v} marked for triangle ${k}`);
          assert.equal(text, ply.vertices[v]);
        }
        const seen = state.vertices.filter(([, , inView]) => inView).map(([v]) => v);
        assert.ok(seen.includes(corners[0]), `triangle ${k}: vertex ${corners[0]} in view (${seen})`);
      }
      // The last step is the whole cone, as the closed inspector shows it,
      // with its last triangle marked.
      assert.equal(await previewPixels(page), whole);
      await page.click('#inspector summary');
      // Closing redraws, then writes the address.
      await page.waitForFunction(() => /&inspector=0&/.test(location.hash));
      const closed = await previewPixels(page);
      const mark = await colourBox(page, whole, 'yellow');
      const difference = await comparePictures(page, closed, whole, mark, 2);
      assert.ok(difference.differing > 0 && difference.outside === 0,
                `the last step differs from the whole cone by its mark alone: ${JSON.stringify(difference)}`);
      assert.ok(difference.litSecond >= difference.lit, 'and hides nothing of it');
    }));

    test('normals, tangents and vertex numbers are drawn at the drawn vertices', () => withStudio(use, { fragment: `${SMALL.fragment}&inspect-step=1` }, async (studio) => {
      const { page } = studio;
      const tick = (id, on) => setTick(page, id, on);
      const stepTo = async (k) => {
        await page.focus('#inspect-step');
        await page.keyboard.press('Home');
        for (let i = 0; i < k; ++i) await page.keyboard.press('ArrowRight');
      };
      const turn = async (key, times) => {
        await page.focus('#preview');
        for (let i = 0; i < times; ++i) await page.keyboard.press(key);
      };
      // The gray cone alone: none of the inspector's colours is in it.
      await tick('texture', false);
      const plain = await previewPixels(page);
      // Step 1's corners: the current triangle's bright yellow outline
      // and points.
      const box = await colourBox(page, plain, 'yellow');
      assert.ok(box.count > 0, 'triangle 1 is marked');
      const reach = await page.$eval('#preview', (canvas) => 0.12 * canvas.height);
      for (const [id, colour] of [['inspect-normals', 'blue'], ['inspect-tangents', 'orange']]) {
        await tick(id, true);
        const drawn = await previewPixels(page);
        const difference = await comparePictures(page, plain, drawn, box, reach);
        assert.ok(difference.differing > 10, `${id}: lines drawn`);
        assert.equal(difference.outside, 0, `${id}: only from triangle 1's corners`);
        const lines = await colourBox(page, drawn, colour);
        assert.ok(lines.count > 10, `${id}: in their colour`);
        await stepTo(0);
        assert.equal(await litPixels(page), 0, `${id}: no line at step 0, where no vertex is drawn`);
        await stepTo(1);
        await tick(id, false);
        assert.equal(await previewPixels(page), plain, `${id} off`);
      }

      // The numbers: the drawn vertices that face the eye, each where the
      // preview marks it once its row is chosen.
      const ply = coneMeshPly(OPTIONS);
      // Where each number points, on the picture in CSS pixels.
      const labels = () => page.$$eval('.vertex-number:not([hidden])', (spans) => spans.map((span) => {
        const box = span.getBoundingClientRect();
        const picture = document.getElementById('preview').getBoundingClientRect();
        return { vertex: Number(span.dataset.vertex), text: span.textContent, x: box.left - 2 - picture.left,
                 y: box.top + 6 - picture.top, width: picture.width, height: picture.height };
      }));
      await tick('inspect-numbers', true);
      await stepTo(0);
      assert.deepEqual(await labels(), []);
      // Step by step, only the corners of the triangles drawn.
      const drawn = new Set();
      let numbered = 0;
      for (let k = 1; k <= ply.faces.length && numbered === 0; ++k) {
        await page.keyboard.press('ArrowRight');
        for (const v of ply.faces[k - 1].split(' ')) drawn.add(Number(v));
        const now = await labels();
        assert.ok(now.every((l) => drawn.has(l.vertex) && l.text === String(l.vertex)), `step ${k}: ${JSON.stringify(now)}`);
        numbered = now.length;
      }
      assert.ok(numbered > 0, 'a step whose drawn vertices face the eye');
      await page.keyboard.press('End');
      const all = await labels();
      assert.ok(all.length > numbered && all.length < ply.vertices.length, `${all.length} numbers`);
      for (const label of all) {
        assert.ok(label.x >= 0 && label.x <= label.width && label.y >= 0 && label.y <= label.height,
                  `${label.vertex} on the picture`);
      }
      // Turned half a turn, the vertices that faced the eye face away, but
      // for the top's, which it sees from above both times.
      await turn('ArrowRight', 36);
      const turned = new Set((await labels()).map((l) => l.vertex));
      const shared = all.filter((l) => turned.has(l.vertex)).length;
      assert.ok(shared < all.length / 2, `${shared} of ${all.length} numbers on both sides`);
      await turn('ArrowLeft', 36);
      const [label] = await labels();
      await chooseRow(page, 'vertex', label.vertex);
      const mark = await colourBox(page, await previewPixels(page), 'magenta');
      const ratio = await page.$eval('#preview', (canvas) => canvas.width / canvas.getBoundingClientRect().width);
      const [mx, my] = [mark.centre[0] / ratio, mark.centre[1] / ratio];
      assert.ok(Math.hypot(mx - label.x, my - label.y) < 4, `vertex ${label.vertex}'s mark at ${mx},${my}, its number at ${label.x},${label.y}`);
      await tick('inspect-numbers', false);
      assert.deepEqual(await labels(), []);
      // Without tangents in the cone there are none to show.
      await setTick(page, 'tangents', false);
      assert.equal(await page.$eval('#inspect-tangents', (box) => box.disabled), true);
    }));

    test('choosing rows marks the preview and the texture square; the address keeps it all', () => withStudio(use, { fragment: `${SMALL.fragment}&inspect-step=7&inspect-normals=1` }, async (studio) => {
      const { page } = studio;
      await setTick(page, 'texture', false);
      const before = await previewPixels(page);
      const square = () => page.$eval('#uv-view', (canvas) => canvas.toDataURL());
      const squareBefore = await square();
      await chooseRow(page, 'triangle', 20);
      assert.equal(await page.$eval('tr[data-triangle="20"] button', (b) => b.getAttribute('aria-pressed')), 'true');
      const marked = await previewPixels(page);
      assert.ok((await colourBox(page, marked, 'magenta')).count > 20, 'triangle 20 marked');
      assert.notEqual(await square(), squareBefore, 'and in the texture square');
      await chooseRow(page, 'vertex', 3);
      const both = await previewPixels(page);
      assert.notEqual(both, marked);
      // The address holds the inspector: a new page shows the same.
      const hash = await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(location.hash), 400)));
      assert.match(hash, /&inspector=1&inspect-step=7&.*inspect-normals=1&.*inspect-vertex=3&inspect-triangle=20$/);
      await withStudio(use, { fragment: hash }, async (other) => {
        await setTick(other.page, 'texture', false);
        assert.equal(await previewPixels(other.page), both);
        assert.equal(await other.page.$eval('#inspect-info', (e) => e.textContent), await page.$eval('#inspect-info', (e) => e.textContent));
      });
      // Chosen again, the marks go.
      await chooseRow(page, 'vertex', 3);
      await chooseRow(page, 'triangle', 20);
      assert.equal(await previewPixels(page), before);
      assert.equal(await square(), squareBefore);
    }));

    test('play steps on at its speed and pauses; a new cone keeps the step at its end or within the count', () => withStudio(use, { fragment: SMALL.fragment }, async (studio) => {
      const { page } = studio;
      const value = () => page.$eval('#inspect-step', (range) => Number(range.value));
      const count = await value();
      await page.select('#inspect-speed', '10');
      // At the end, Play starts again from the first triangle.
      await page.click('#inspect-play');
      await page.waitForFunction(() => Number(document.getElementById('inspect-step').value) >= 2, { timeout: 10000 });
      await page.click('#inspect-play');
      assert.equal(await page.$eval('#inspect-play', (b) => b.textContent), 'Play');
      const paused = await value();
      assert.ok(paused >= 2 && paused < count, `paused at ${paused}`);
      await new Promise((resolve) => setTimeout(resolve, 400));
      assert.equal(await value(), paused, 'pause holds the step');
      await page.select('#inspect-speed', '1000');
      await page.click('#inspect-play');
      await page.waitForFunction(() => document.getElementById('inspect-play').textContent === 'Play', { timeout: 10000 });
      assert.equal(await value(), count, 'play stops at the last triangle');
      // A new cone: a step at the end stays at the end; another stays.
      await typeInto(page, 'stacks', '3');
      const more = await value();
      assert.equal(more, await page.$eval('#triangles', (e) => Number(e.textContent)));
      await page.focus('#inspect-step');
      await page.keyboard.press('Home');
      for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowLeft');
      assert.equal(await value(), 3, 'the arrow keys move one step');
      await typeInto(page, 'sectors', '7');
      assert.equal(await value(), 3);
      assert.match(await page.$eval('#inspect-info', (e) => e.textContent), /^triangle 3 of /);
    }));

    test("the command line writes each download's bytes and follows the fields", () => withStudio(use, async (studio) => {
      const { page } = studio;
      const command = () => page.$eval('#command', (e) => e.textContent);
      const COMMANDS = [
        { values: {}, formats: ['glb', 'stl'] },
        { values: { sectors: 7, stacks: 3, shading: 'flat', 'top-radius': '0.5', sweep: '270', start: '-45', origin: 'base',
                    direction: '-1,1,0.5', tangents: true }, lines: true, textured: true, formats: ['ply-ascii', 'obj', 'gltf'] },
        { values: { radius: '1e3', wall: '0.1', caps: ['base'], 'drop-zero-area': true, sectors: 36, stacks: 18,
                    shading: 'smooth', 'top-radius': '0', sweep: '360', start: '0', origin: 'center', up: 'y', tangents: false },
          groups: true, formats: ['obj', 'glb', 'stl-ascii'] },
      ];
      for (const c of COMMANDS) {
        await setCone(page, c.values, Boolean(c.lines), Boolean(c.groups));
        await setTick(page, 'textured', Boolean(c.textured));
        for (const format of c.formats) {
          await page.select('#command-format', format);
          const line = await command();
          if (c.groups && EXTENSION[format] === 'stl') {
            assert.equal(line, `No file: cone-mesh refuses it (${coneMeshUsage(['--groups', '--ascii'], 'stl')}).`);
            assert.equal(await page.$eval('#copy-command', (b) => b.disabled), true);
            continue;
          }
          assert.match(line, /^cone-mesh /);
          const { bytes, name } = await studio.download(() => page.click(`button[data-format="${format}"]`));
          assert.equal(line.split(' ').at(-1), name, 'the command writes the download\'s name');
          assert.ok(bytes.equals(runCommand(line, name)), `${format}: ${line}`);
        }
      }
      // A value refused: no command, until it is mended.
      await typeInto(page, 'sectors', '2');
      assert.equal(await command(), 'No file: the values above are refused.');
      assert.equal(await page.$eval('#copy-command', (b) => b.disabled), true);
      await typeInto(page, 'sectors', '9');
      await page.select('#command-format', 'obj');
      assert.equal(await command(), 'cone-mesh --radius 1000 --sectors 9 --caps base --wall 0.1 --drop-zero-area ' +
        '--groups cone-r1e3-h2-9x18-smooth-y-wall0.1-caps-base-no-zero-area-groups.obj');
      // Copied as it is shown.
      if (kind === CHROMIUM) {
        await use.browser.defaultBrowserContext().overridePermissions(new URL(baseUrl).origin,
          ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      }
      await page.click('#copy-command');
      await page.waitForFunction(() => document.getElementById('command-copied').textContent !== '');
      const copied = await page.$eval('#command-copied', (e) => e.textContent);
      if (kind === CHROMIUM) {
        assert.equal(copied, 'Copied.');
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await command());
      } else {
        assert.match(copied, /^(Copied\.|Selected: copy it with the keyboard or the menu\.)$/);
      }
    }));

    test('a large cone: only the rows in view are made, and numbers wait for a nearer view', () => withStudio(use, { fragment: '#sectors=100&stacks=60&inspector=1&inspect-numbers=1' }, async (studio) => {
      const { page } = studio;
      const vertices = await page.$eval('#vertices', (e) => Number(e.textContent));
      const rows = () => page.$$eval('#vertex-table tbody tr[data-vertex]', (trs) => trs.map((tr) => Number(tr.dataset.vertex)));
      assert.ok((await rows()).length < 60, `${(await rows()).length} rows made of ${vertices}`);
      const ply = coneMeshPly(['--sectors', '100', '--stacks', '60']);
      await page.$eval('#vertex-scroll', (scroll) => { scroll.scrollTop = scroll.scrollHeight; });
      await page.waitForFunction((last) => document.querySelector(`#vertex-table tr[data-vertex="${last}"]`), {}, vertices - 1);
      const last = await page.$eval(`#vertex-table tr[data-vertex="${vertices - 1}"]`, (tr) => [...tr.cells].slice(1).map((c) => c.textContent).join(' '));
      assert.equal(last, ply.vertices[vertices - 1]);
      const note = () => page.$eval('#inspect-note', (e) => e.textContent);
      assert.equal(await note(), 'More than 2000 vertices face the view, too many to number: zoom in or use fewer sectors.');
      assert.equal(await page.$$eval('.vertex-number:not([hidden])', (spans) => spans.length), 0);
      await page.focus('#preview');
      for (let i = 0; i < 16 && await note() !== ''; ++i) await page.keyboard.press('+');
      assert.equal(await note(), '', 'a nearer view');
      assert.ok(await page.$$eval('.vertex-number:not([hidden])', (spans) => spans.length) > 0);
    }));

    test('a table too long for one box of the browser still reaches every row', () => withStudio(use, { fragment: '#sectors=360&stacks=220&shading=flat&inspector=1' }, async (studio) => {
      // 317 161 vertices: more rows than the tallest box the page makes
      // gives room to at their height.
      const { page } = studio;
      const ply = coneMeshPly(['--sectors', '360', '--stacks', '220', '--flat']);
      const count = ply.vertices.length;
      assert.ok(count * 26 > 8e6, `${count} vertices`);
      const rowsAt = async (share) => {
        await page.$eval('#vertex-scroll', async (scroll, share) => {
          scroll.scrollTop = share * (scroll.scrollHeight - scroll.clientHeight);
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        }, share);
        return page.$$eval('#vertex-table tbody tr[data-vertex]', (trs) => trs.map((tr) =>
          [Number(tr.dataset.vertex), [...tr.cells].slice(1).map((c) => c.textContent).join(' ')]));
      };
      for (const share of [0, 0.5, 1]) {
        const rows = await rowsAt(share);
        assert.ok(rows.length > 5, `${rows.length} rows at ${share}`);
        rows.forEach(([v, text], i) => {
          assert.equal(v, rows[0][0] + i, 'rows in order');
          assert.equal(text, ply.vertices[v]);
        });
        if (share === 1) assert.equal(rows.at(-1)[0], count - 1, 'the last row');
        if (share === 0.5) assert.ok(Math.abs(rows[0][0] - count / 2) < count / 100, `${rows[0][0]} at the middle`);
      }
      // The current triangle's corners are brought into view there too.
      await page.focus('#inspect-step');
      await page.keyboard.press('Home');
      await page.keyboard.press('End');
      const state = await stepState(page);
      assert.ok(state.vertices.some(([, , inView]) => inView), JSON.stringify(state.vertices));
    }));
  });

  describe(`on a phone's screen, in ${kind.name}`, () => {
    const use = useBrowser(kind);
    // While a field far down the page is changed, the preview is where the
    // eye is: above the fields on a phone held upright (and in view over
    // them as they scroll), beside them on one turned. Each field of the
    // cone is reached with Tab, as a keyboard reaches it, and the browser
    // scrolls it into view.
    for (const viewport of [kind.phone, { ...kind.phone, width: kind.phone.height, height: kind.phone.width }]) {
      const size = `${viewport.width} x ${viewport.height}`;
      test(`${size}: the preview stays in view, and clear of the field, while each field changes`, () => withStudio(use, { viewport }, async (studio) => {
        const { page } = studio;
        const where = () => page.evaluate(() => {
          const box = (element) => {
            const r = element.getBoundingClientRect();
            return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
          };
          const focused = document.activeElement;
          return { id: focused.id || focused.textContent, field: box(focused), canvas: box(document.getElementById('preview')),
                   section: box(document.getElementById('preview-section')), height: innerHeight,
                   inForm: document.getElementById('cone-form').contains(focused) &&
                     !document.getElementById('downloads').contains(focused) };
        });
        await page.focus('#radius');
        const seen = [];
        for (let place = await where(); place.inForm; await page.keyboard.press('Tab'), place = await where()) {
          seen.push(place.id);
          assert.ok(place.canvas.top >= 0 && place.canvas.bottom <= place.height, `${place.id}: the preview in view ${JSON.stringify(place)}`);
          assert.ok(place.field.top >= 0 && place.field.bottom <= place.height, `${place.id}: in view ${JSON.stringify(place)}`);
          const apart = place.field.top >= place.section.bottom || place.field.bottom <= place.section.top ||
            place.field.left >= place.section.right || place.field.right <= place.section.left;
          assert.ok(apart, `${place.id}: not under the preview ${JSON.stringify(place)}`);
        }
        assert.ok(seen.includes('radius') && seen.includes('wall') && seen.includes('drop-zero-area'), seen.join());
        // A change down there shows at once in the picture in view.
        const before = await previewPixels(page);
        await typeInto(page, 'sweep', '200');
        assert.notEqual(await previewPixels(page), before);
        const place = await where();
        assert.ok(place.canvas.top >= 0 && place.canvas.bottom <= place.height, 'the changed preview in view');
      }));

      test(`${size}: a link with a bad value shows the alert in view, and the default cone`, async () => {
        const shared = await openStudio(use, '#top-radius=-1', viewport);
        const plain = await openStudio(use, '', viewport);
        try {
          await shared.page.bringToFront();
          assert.equal(await alertText(shared.page), coneMeshMessage('top-radius', '-1'));
          const place = await shared.page.evaluate(() => {
            const alert = document.getElementById('alert').getBoundingClientRect();
            return [alert.top, alert.bottom, innerHeight, scrollY];
          });
          assert.ok(place[0] >= 0 && place[1] <= place[2] && place[1] > place[0], `the alert at ${place}`);
          assert.equal(await previewPixels(shared.page), await previewPixels(plain.page), 'the default cone');
          assert.equal(await shared.page.$eval('#vertices', (e) => e.textContent), '740');
          assertClean(shared);
          assertClean(plain);
        } finally {
          await shared.page.close();
          await plain.page.close();
        }
      });
    }
  });

  describe(`without WebGL 2, in ${kind.name}`, () => {
    const use = useBrowser(kind, kind.withoutWebgl2);

    test('the preview says it needs WebGL 2; the values, the report and every download work', () => withStudio(use, async (studio) => {
      const { page } = studio;
      assert.match(await page.$eval('#preview-status', (e) => e.textContent), /^The preview needs WebGL 2/);
      assert.equal(await page.$eval('#preview', (c) => c.getBoundingClientRect().height), 0, 'no empty canvas shown');
      const values = { radius: '0.5', sectors: 7, stacks: 4, shading: 'flat', up: 'z' };
      await setCone(page, values, true);
      await setTick(page, 'textured', true);
      assert.equal(await alertText(page), '');
      for (const format of ALL_FORMATS) {
        const { bytes } = await studio.download(() => page.click(`button[data-format="${format}"]`));
        assert.ok(bytes.equals(coneMeshBytes(values, format, { lines: true, textured: true })), format);
      }
      const run = spawnSync(CONE_MESH, ['--radius', '0.5', '--sectors', '7', '--stacks', '4', '--flat', '--up', 'z',
        '--format', 'ply', '-'], { encoding: 'latin1' });
      assert.equal(await page.$eval('#report', (e) => e.textContent), coneReport(run.stderr));
      await typeInto(page, 'sectors', '2');
      assert.equal(await alertText(page), coneMeshMessage('sectors', '2'));
      assert.ok((await downloadsDisabled(page)).every(Boolean));
      // The view's keys and drags have nothing to draw and fail nothing.
      await page.keyboard.press('+');
    }));
  });
}

// A phone's screen and fingers, and screens of any pixel ratio (Chromium:
// its touch events and pixel ratios are emulated through its own protocol).
describe('on phones and high-DPI screens', () => {
  const use = useBrowser(CHROMIUM);
  const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

  // Touch points moved together, step by step, as the browser's own touch
  // events: `steps` lists each step's points (one per finger).
  async function touch(page, steps) {
    const cdp = await page.createCDPSession();
    const points = (step) => step.map(([x, y], id) => ({ x, y, id }));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(steps[0]) });
    for (const step of steps.slice(1)) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(step) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  // The preview in the middle of the screen; its centre.
  async function previewCentre(page) {
    await page.$eval('#preview', (canvas) => canvas.scrollIntoView({ block: 'center' }));
    const box = await (await page.$('#preview')).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  }

  const pageState = (page) => page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);

  test('one finger turns as the left drag does, two fingers zoom as + does, and the page stays put', async () => {
    const touched = await openStudio(use, '', PHONE);
    const moused = await openStudio(use, '', PHONE);
    try {
      // Each page in front while it takes its gestures: a page behind
      // another is not drawn, and takes no touch.
      await touched.page.bringToFront();
      const [x, y] = await previewCentre(touched.page);
      const still = await pageState(touched.page);
      const first = await previewPixels(touched.page);
      // Downwards and sideways: a page would scroll under this finger.
      await touch(touched.page, [[[x, y]], [[x + 10, y + 40]], [[x + 20, y + 80]], [[x + 30, y + 120]]]);
      assert.deepEqual(await pageState(touched.page), still, 'the page neither scrolled nor zoomed');
      const turned = await previewPixels(touched.page);
      assert.notEqual(turned, first);
      await moused.page.bringToFront();
      const [mx, my] = await previewCentre(moused.page);
      await moused.page.mouse.move(mx, my);
      await moused.page.mouse.down();
      await moused.page.mouse.move(mx + 30, my + 120, { steps: 3 });
      await moused.page.mouse.up();
      assert.equal(turned, await previewPixels(moused.page), 'the same turn as the mouse');
      // Fingers from 100 to 110 pixels apart: the cone grows as by one +.
      await touched.page.bringToFront();
      await touch(touched.page, [[[x - 50, y], [x + 50, y]], [[x - 55, y], [x + 55, y]]]);
      assert.deepEqual(await pageState(touched.page), still, 'the page neither scrolled nor zoomed');
      await moused.page.bringToFront();
      await moused.page.focus('#preview');
      await moused.page.keyboard.press('+');
      const pinched = await previewPixels(touched.page);
      assert.notEqual(pinched, turned);
      assert.equal(pinched, await previewPixels(moused.page), 'the same zoom as +');
      assertClean(touched);
      assertClean(moused);
    } finally {
      await touched.page.close();
      await moused.page.close();
    }
  });

  for (const width of [390, 320]) {
    test(`${width} px wide: one column, the preview first, no sideways scroll, every control at least 24 px tall, fields' text 16 px`, () => withStudio(use, { viewport: { ...PHONE, width }, fragment: '#inspector=1' }, async (studio) => {
      const { page } = studio;
      assert.equal(await page.$eval('meta[name=viewport]', (m) => m.content), 'width=device-width, initial-scale=1');
      const layout = await page.evaluate(() => ({
        scroll: [document.documentElement.scrollWidth, window.innerWidth],
        columns: ['#preview-section', '#cone-form', '#inspector-section', 'section[aria-label="The cone"]'].map((selector) => {
          const r = document.querySelector(selector).getBoundingClientRect();
          return { selector, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        }),
        short: [...document.querySelectorAll('input, select, button')]
          .map((e) => [e.id || e.textContent, e.getBoundingClientRect().height])
          .filter(([, height]) => height < 24),
        // A phone's browser zooms into a field of smaller text when it
        // takes the focus.
        smallText: [...document.querySelectorAll('input[type=text], select')]
          .map((e) => [e.id, parseFloat(getComputedStyle(e).fontSize)])
          .filter(([, size]) => size < 16),
      }));
      assert.ok(layout.scroll[0] <= layout.scroll[1], `the page scrolls sideways: ${layout.scroll}`);
      for (let i = 1; i < layout.columns.length; i++) {
        const [above, below] = [layout.columns[i - 1], layout.columns[i]];
        assert.ok(below.top >= above.bottom, `${below.selector} below ${above.selector}`);
      }
      for (const column of layout.columns) assert.ok(column.right <= width, `${column.selector} fits`);
      assert.deepEqual(layout.short, [], 'controls under 24 px');
      assert.deepEqual(layout.smallText, [], 'fields of text under 16 px');
    }));
  }

  test("the drawing buffer is the preview's CSS size times the pixel ratio", async () => {
    const lit = {};
    for (const ratio of [1, 1.5, 2, 3]) {
      await withStudio(use, { viewport: { width: 1500, height: 500, deviceScaleFactor: ratio } }, async ({ page }) => {
        const sizes = await page.$eval('#preview', (canvas) => {
          const rect = canvas.getBoundingClientRect();
          return [canvas.width, canvas.height, rect.width * window.devicePixelRatio, rect.height * window.devicePixelRatio];
        });
        assert.deepEqual(sizes.slice(0, 2), [Math.round(sizes[2]), Math.round(sizes[3])], `ratio ${ratio}`);
        assert.equal(sizes[2], 640 * ratio);
        lit[ratio] = await litPixels(page);
      });
    }
    // The cone fills the larger buffer as it filled the small one.
    for (const ratio of [1.5, 2, 3]) {
      const share = lit[ratio] / (lit[1] * ratio * ratio);
      assert.ok(share > 0.95 && share < 1.05, `${ratio}: ${lit[ratio]} lit pixels against ${lit[1]}`);
    }
  });
});

// axe-core's every rule (its best practices among them) on the page as it
// starts, with an alert, and on a phone; and the landmarks and text
// alternative it cannot judge alone.
describe('accessibility', () => {
  const use = useBrowser(CHROMIUM);
  const INSPECTED = '#sectors=8&stacks=2&tangents=1&inspector=1&inspect-step=5&inspect-normals=1&inspect-tangents=1' +
    '&inspect-numbers=1&inspect-vertex=3&inspect-triangle=4';
  const STATES = [
    { title: 'as it starts', fragment: '' },
    { title: 'with two bad values in the alert', fragment: '#radius=-1&sectors=2' },
    { title: 'on a phone', fragment: '', viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
    { title: 'with the inspector open, its marks, numbers and chosen rows', fragment: INSPECTED },
    { title: 'with the inspector open on a phone', fragment: INSPECTED,
      viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  ];
  for (const state of STATES) {
    test(`axe-core finds no violation ${state.title}`, () => withStudio(use, { fragment: state.fragment, viewport: state.viewport }, async (studio) => {
      const { page } = studio;
      await page.addScriptTag({ path: AXE });
      const violations = await page.evaluate(async () => {
        const results = await window.axe.run(document, { resultTypes: ['violations'] });
        return results.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      });
      assert.deepEqual(violations, []);
      const landmarks = await page.evaluate(() => ({
        h1: document.querySelectorAll('h1').length,
        main: document.querySelectorAll('main').length,
        header: document.querySelectorAll('body > header').length,
      }));
      assert.deepEqual(landmarks, { h1: 1, main: 1, header: 1 });
    }));
  }

  test("the preview's text alternative says which cone it shows", () => withStudio(use, async (studio) => {
    const { page } = studio;
    const label = () => page.$eval('#preview', (c) => [c.getAttribute('role'), c.getAttribute('aria-label')]);
    assert.deepEqual(await label(), ['img',
      'Preview of the cone: smooth, radius 1, height 2, 36 sectors by 18 stacks, y up; ' +
      'drag or use the arrow keys to turn it, + and - to zoom']);
    await setCone(page, { sectors: 5, shading: 'flat', up: 'z' }, false);
    assert.match((await label())[1], /^Preview of the cone: flat, radius 1, height 2, 5 sectors by 18 stacks, z up;/);
    await typeInto(page, 'wall', '0.2');
    assert.match((await label())[1], /^Preview of the cone: flat, radius 1, height 2, 5 sectors by 18 stacks, hollow, its wall 0\.2 thick, z up;/);
    // A bad value leaves the cone, and so its words.
    await typeInto(page, 'sectors', '2');
    assert.match((await label())[1], /5 sectors by 18 stacks/);
  }));
});

// A browser that lets the page's memory grow to 512 MiB only (V8's limit on
// a WebAssembly memory): the largest cones do not fit there.
describe('a cone that does not fit', () => {
  const use = useBrowser(CHROMIUM, ['--js-flags=--wasm-max-mem-pages=8192']);

  test("is said in cone-mesh's words, and the page keeps its cone and works on", async () => {
    const page = await use.browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(String(error)));
    try {
      await page.goto(`${baseUrl}studio.html#sectors=7&stacks=4`, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('report').textContent.length > 0, { timeout: 30000 });
      for (const [sectors, stacks] of [['1000', '4194'], ['3355443', '1']]) {
        // cone-mesh's own words for it, under a limit of its address space.
        const limited = spawnSync('sh', ['-c', 'ulimit -v 400000; exec "$0" "$@"', CONE_MESH,
          '--sectors', sectors, '--stacks', stacks, '--flat', '-q', '--format', 'ply', '-'], { encoding: 'latin1' });
        assert.equal(limited.status, 1, limited.stderr);
        const words = limited.stderr.trim().replace(/^cone-mesh: /, '');
        await choose(page, 'shading', 'flat');
        await typeInto(page, 'stacks', stacks);
        const report = await page.$eval('#report', (e) => e.textContent);
        const picture = await previewPixels(page);
        await typeInto(page, 'sectors', sectors);
        const alert = await alertText(page);
        assert.ok(alert.startsWith(`${words} (`), `${alert} | ${words}`);
        assert.match(alert, /the page's memory grows to 2048 MiB at most/);
        assert.ok((await downloadsDisabled(page)).every(Boolean));
        assert.equal(await page.$eval('#report', (e) => e.textContent), report);
        assert.equal(await previewPixels(page), picture, 'the preview keeps its last cone');
        await typeInto(page, 'sectors', '7');
        assert.equal(await alertText(page), '');
        assert.ok((await downloadsDisabled(page)).every((d) => !d));
        await typeInto(page, 'stacks', '4');
        await choose(page, 'shading', 'smooth');
      }
      await typeInto(page, 'sectors', '360');
      await typeInto(page, 'stacks', '180');
      assert.equal(await alertText(page), '');
      assert.equal(await page.$eval('#vertices', (e) => e.textContent), '65702');
      assert.deepEqual(pageErrors, []);
    } finally {
      await page.close();
    }
  });
});
