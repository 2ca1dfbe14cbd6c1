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
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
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
      if (done) {
        const bytes = readFileSync(done.path);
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
        assert.match(hash, /&fit=outside&max-error=0\.01$/);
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
    test(`${width} px wide: one column, no sideways scroll, every control at least 24 px tall, fields' text 16 px`, () => withStudio(use, { viewport: { ...PHONE, width } }, async (studio) => {
      const { page } = studio;
      assert.equal(await page.$eval('meta[name=viewport]', (m) => m.content), 'width=device-width, initial-scale=1');
      const layout = await page.evaluate(() => ({
        scroll: [document.documentElement.scrollWidth, window.innerWidth],
        columns: ['#cone-form', '#preview-section', 'section[aria-label="The cone"]'].map((selector) => {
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
  const STATES = [
    { title: 'as it starts', fragment: '' },
    { title: 'with two bad values in the alert', fragment: '#radius=-1&sectors=2' },
    { title: 'on a phone', fragment: '', viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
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
