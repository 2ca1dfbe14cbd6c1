// The npm package in headless Chromium and Firefox ESR, as web developers
// use it: examples/web/three (three.js and the package through an import
// map, no build step) and examples/web/vite (built by Vite from its locked
// packages with the packed package installed, and served by Vite's
// development server), each drawing its cone with three.js and saving,
// through the browser's own download, the bytes the real cone-mesh writes
// for the same values. The fields are typed into and the buttons clicked
// with real key and mouse events; no page error shows.
//
//   CONE_NPM_DIR   the package (build/npm: package/ and the .tgz)
//   CONE_MESH      the Linux cone-mesh of the same run (build/bin/cone-mesh)
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launchChromium } from '../../tools/web/chromium.mjs';
import { launchFirefox } from '../../tools/web/firefox.mjs';
import { serve } from '../../tools/web/serve.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const NPM_DIR = resolve(process.env.CONE_NPM_DIR || join(ROOT, 'build', 'npm'));
const CONE_MESH = resolve(process.env.CONE_MESH || join(ROOT, 'build', 'bin', 'cone-mesh'));
const JS_DIR = join(ROOT, 'tests', 'js');
const { PNG } = createRequire(join(JS_DIR, 'package.json'))('pngjs');

// The pages' background, scene.background in both examples.
const BACKGROUND = [0x20, 0x24, 0x28];

function coneMeshFile(args) {
  const run = spawnSync(CONE_MESH, ['-q', ...args, '-'], { encoding: 'buffer' });
  assert.equal(run.status, 0, `cone-mesh ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

function coneMeshRefusal(args) {
  const run = spawnSync(CONE_MESH, ['-q', ...args, '-'], { encoding: 'utf8' });
  assert.equal(run.status, 2);
  return run.stderr.split('\n')[0].replace(/^cone-mesh: /, '');
}

// The share of the canvas's pixels that are not the background.
async function drawnShare(page) {
  const canvas = await page.$('canvas');
  const png = PNG.sync.read(Buffer.from(await canvas.screenshot({ type: 'png' })));
  let drawn = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    const far = BACKGROUND.some((value, c) => Math.abs(png.data[i + c] - value) > 24);
    if (far) drawn += 1;
  }
  return drawn / (png.width * png.height);
}

const BROWSERS = [
  {
    name: 'Chromium',
    launch: () => launchChromium(),
    async watchDownloads(page, downloadDir) {
      const cdp = await page.createCDPSession();
      const done = new Map();
      cdp.on('Browser.downloadProgress', (event) => {
        if (event.state === 'completed') done.set(event.guid, join(downloadDir, event.guid));
      });
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloadDir, eventsEnabled: true });
      return { mark: () => new Set(done.keys()), finished: (mark) => [...done].find(([guid]) => !mark.has(guid))?.[1] };
    },
  },
  {
    name: 'Firefox ESR',
    launch: (downloadDir) => launchFirefox({
      'browser.download.dir': downloadDir,
      'browser.download.folderList': 2,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.alwaysOpenPanel': false,
    }),
    async watchDownloads(page, downloadDir) {
      return {
        mark: () => new Set(readdirSync(downloadDir)),
        finished(mark) {
          const names = readdirSync(downloadDir).filter((name) => !mark.has(name));
          if (names.length !== 1 || names.some((name) => name.endsWith('.part'))) return null;
          if (readdirSync(downloadDir).some((name) => name.endsWith('.part'))) return null;
          return join(downloadDir, names[0]);
        },
      };
    },
  },
];

// The site: the three.js example with its import map's node_modules
// (three.js of tests/js, the package as built), and the Vite example's
// build; beside it the Vite project itself, for its development server.
let site;
let server;
let baseUrl;
let viteBuildServer;
let viteBuildUrl;
let viteServer;
let viteUrl;

before(async () => {
  site = mkdtempSync(join(tmpdir(), 'cone-npm-site-'));
  const three = join(site, 'three');
  mkdirSync(join(three, 'node_modules'), { recursive: true });
  cpSync(join(ROOT, 'examples', 'web', 'three', 'index.html'), join(three, 'index.html'));
  symlinkSync(join(JS_DIR, 'node_modules', 'three'), join(three, 'node_modules', 'three'));
  symlinkSync(join(NPM_DIR, 'package'), join(three, 'node_modules', 'cone-mesh-wasm'));

  // The Vite project as a user has it: its locked packages, then the
  // packed package installed into it.
  const project = join(site, 'vite-project');
  mkdirSync(project);
  for (const file of ['package.json', 'package-lock.json', 'index.html', 'main.js']) {
    cpSync(join(ROOT, 'examples', 'web', 'vite', file), join(project, file));
  }
  const npm = (...args) => execFileSync('npm', [...args, '--prefer-offline', '--no-audit', '--no-fund', '--ignore-scripts'],
    { cwd: project, stdio: 'pipe' });
  npm('ci');
  const tarball = readdirSync(NPM_DIR).find((name) => name.endsWith('.tgz'));
  npm('install', '--no-save', join(NPM_DIR, tarball));
  const vite = await import(pathToFileURL(join(project, 'node_modules', 'vite', 'dist', 'node', 'index.js')).href);
  await vite.build({ root: project, logLevel: 'error', build: { outDir: join(site, 'vite') } });
  // Served at the root, where its base ('/') puts it.
  ({ server: viteBuildServer, url: viteBuildUrl } = await serve(join(site, 'vite'), 0));
  viteServer = await vite.createServer({ root: project, logLevel: 'error', server: { host: '127.0.0.1', port: 0 } });
  await viteServer.listen();
  viteUrl = viteServer.resolvedUrls.local[0];

  ({ server, url: baseUrl } = await serve(site, 0));
});

after(async () => {
  await viteServer?.close();
  server?.close();
  viteBuildServer?.close();
  if (site) rmSync(site, { recursive: true, force: true });
});

for (const kind of BROWSERS) {
  describe(kind.name, () => {
    let browser;
    let downloadDir;
    before(async () => {
      downloadDir = mkdtempSync(join(tmpdir(), 'cone-npm-downloads-'));
      browser = await kind.launch(downloadDir);
    });
    after(async () => {
      await browser?.close();
      rmSync(downloadDir, { recursive: true, force: true });
    });

    // The page at `url` once it has drawn, with its errors gathered and a
    // download() that gives the bytes the browser saved after `action`.
    async function open(url) {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(String(error)));
      page.on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
      });
      const watcher = await kind.watchDownloads(page, downloadDir);
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.body.dataset.ready === 'true', { timeout: 30000 });
      const download = async (action) => {
        const mark = watcher.mark();
        await action();
        const deadline = Date.now() + 30000;
        for (let file = null; ; await new Promise((r) => setTimeout(r, 20))) {
          file = watcher.finished(mark);
          if (file) {
            const bytes = readFileSync(file);
            rmSync(file);
            return bytes;
          }
          if (Date.now() > deadline) throw new Error('no download within 30 s');
        }
      };
      return { page, errors, download };
    }

    // Replaces a field's text by typing, and leaves it with Tab.
    async function type(page, id, text) {
      await page.click(`#${id}`, { clickCount: 3 });
      await page.keyboard.press('End');
      for (let i = 0; i < 8; ++i) await page.keyboard.press('Backspace');
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    }

    test('the three.js page draws the cone, takes typed values, says refusals and downloads cone-mesh\'s STL', async () => {
      const { page, errors, download } = await open(`${baseUrl}three/index.html`);
      assert.ok(await drawnShare(page) > 0.02, 'the cone is drawn');
      await type(page, 'sectors', '7');
      await type(page, 'wall', '0.1');
      await page.waitForFunction(() => document.getElementById('counts').textContent.includes('triangles'));
      const stl = await download(() => page.click('#stl'));
      assert.ok(stl.equals(coneMeshFile(['--sectors', '7', '--wall', '0.1', '--format', 'stl'])));
      const glb = await download(() => page.click('#glb'));
      assert.ok(glb.equals(coneMeshFile(['--sectors', '7', '--wall', '0.1', '--format', 'glb'])));
      await type(page, 'radius', '-1');
      await page.waitForFunction(() => document.getElementById('message').textContent !== '');
      assert.equal(await page.$eval('#message', (element) => element.textContent),
        coneMeshRefusal(['--radius', '-1']));
      assert.ok(await drawnShare(page) > 0.02, 'the last good cone stays');
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('the Vite build draws its cone and downloads cone-mesh\'s STL', async () => {
      const { page, errors, download } = await open(viteBuildUrl);
      assert.ok(await drawnShare(page) > 0.02, 'the cone is drawn');
      const stl = await download(() => page.click('#stl'));
      assert.ok(stl.equals(coneMeshFile(['--top-radius', '0.5', '--sweep', '270', '--sectors', '48', '--stacks', '4', '--format', 'stl'])));
      assert.deepEqual(errors, []);
      await page.close();
    });

    test('Vite\'s development server serves the package with no setting', async () => {
      const { page, errors } = await open(viteUrl);
      assert.ok(await drawnShare(page) > 0.02, 'the cone is drawn');
      assert.deepEqual(errors, []);
      await page.close();
    });
  });
}
