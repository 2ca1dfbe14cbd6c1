// The browser build's figures, measured, not asserted:
//  - the size of cone-demo.js and cone-demo.wasm, raw and gzip-compressed,
//    and what the .wasm holds (code against data);
//  - navigation to the first frame, for the demo and, in the same browser
//    and run, for two pages of one shaded triangle: the same Emscripten
//    GLFW set-up (build/wasm/bench-web) and plain JavaScript (plain.html);
//  - the demo's frame rate at the default cone in headless Chromium
//    (SwiftShader), at the browser's animation-frame rate and unthrottled,
//    and, with an X display, the desktop program's under llvmpipe (Mesa's
//    Gallium HUD, writing its frame rate to files without drawing it).
//   node bench/web/figures.mjs [RUNS]      after cmake --build --preset web
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launchChromium } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const WEB_DIR = join(ROOT, 'build', 'web');
const TRIANGLE_DIR = join(ROOT, 'build', 'wasm', 'bench-web');
const RUNS = Number(process.argv[2] || 7);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

function sizes() {
  const js = readFileSync(join(WEB_DIR, 'cone-demo.js'));
  const wasm = readFileSync(join(WEB_DIR, 'cone-demo.wasm'));
  const data = readFileSync(join(WEB_DIR, 'cone-demo.data'));
  const gz = (b) => gzipSync(b, { level: 9 }).length;
  console.log('== Sizes (gzip -9)');
  console.log(`cone-demo.js    ${kb(js.length)} raw, ${kb(gz(js))} gzip`);
  console.log(`cone-demo.wasm  ${kb(wasm.length)} raw, ${kb(gz(wasm))} gzip`);
  console.log(`together        ${kb(js.length + wasm.length)} raw, ${kb(gz(js) + gz(wasm))} gzip (${gz(js) + gz(wasm)} bytes)`);
  console.log(`cone-demo.data  ${kb(data.length)} raw, ${kb(gz(data))} gzip (apart)`);
  // The .wasm's sections: id, then a LEB128 size.
  const names = { 1: 'type', 2: 'import', 3: 'function', 5: 'memory', 6: 'global', 7: 'export',
                  9: 'element', 10: 'code', 11: 'data', 0: 'custom' };
  let at = 8;
  const parts = [];
  while (at < wasm.length) {
    const id = wasm[at++];
    let size = 0;
    let shift = 0;
    for (;;) {
      const byte = wasm[at++];
      size |= (byte & 0x7f) << shift;
      shift += 7;
      if (!(byte & 0x80)) break;
    }
    parts.push(`${names[id] ?? id} ${kb(size)} (gzip ${kb(gz(wasm.subarray(at, at + size)))})`);
    at += size;
  }
  console.log(`.wasm sections: ${parts.join(', ')}`);
}

// Milliseconds from the start of navigation to the end of the first
// animation frame that drew (the frame handed to the compositor).
async function firstFrame(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  await page.evaluateOnNewDocument(() => {
    let drew = false;
    for (const name of ['drawArrays', 'drawElements']) {
      const original = WebGL2RenderingContext.prototype[name];
      WebGL2RenderingContext.prototype[name] = function (...args) {
        drew = true;
        return original.apply(this, args);
      };
    }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      callback(time);
      if (drew && window.firstFrameMs === undefined) window.firstFrameMs = performance.now();
    });
  });
  await page.goto(url, { waitUntil: 'load' });
  let ms;
  for (let i = 0; i < 400 && ms === undefined; ++i) {
    ms = await page.evaluate(() => window.firstFrameMs);
    if (ms === undefined) await sleep(25);
  }
  await context.close();
  return ms;
}

// Animation frames a second over `seconds`, after one second to settle.
async function frameRate(browser, url, seconds = 5) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.frames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      window.frames += 1;
      callback(time);
    });
  });
  await page.goto(url, { waitUntil: 'load' });
  await sleep(1000);
  const start = await page.evaluate(() => [window.frames, performance.now()]);
  await sleep(seconds * 1000);
  const end = await page.evaluate(() => [window.frames, performance.now()]);
  await page.close();
  return ((end[0] - start[0]) * 1000) / (end[1] - start[1]);
}

// Mesa's own count of the desktop program's frames under the X display,
// one value a sample; the first second, start-up, is left out.
function desktopFrameRate(seconds = 6) {
  return new Promise((resolvePromise) => {
    if (!process.env.DISPLAY) return resolvePromise('not measured (no X display)');
    const folder = mkdtempSync(join(tmpdir(), 'cone-hud-'));
    const child = spawn(join(ROOT, 'build', 'bin', 'cone-demo'), [], {
      cwd: join(ROOT, 'data'),
      stdio: 'ignore',
      env: { ...process.env, GALLIUM_HUD: 'fps', GALLIUM_HUD_VISIBLE: 'false',
             GALLIUM_HUD_DUMP_DIR: folder },
    });
    setTimeout(() => child.kill(), seconds * 1000);
    child.on('exit', () => {
      let rates = [];
      try {
        rates = readFileSync(join(folder, 'fps'), 'utf8').trim().split('\n').map(Number);
      } catch {
        // no HUD: not Mesa's Gallium
      }
      rmSync(folder, { recursive: true, force: true });
      const settled = rates.slice(Math.max(1, Math.floor(rates.length / 5)));
      resolvePromise(settled.length ? `${median(settled).toFixed(1)} frames/s` : 'not measured (no Gallium HUD)');
    });
  });
}

sizes();

const demo = await serve(WEB_DIR, 0);
const triangle = await serve(TRIANGLE_DIR, 0);
const plain = await serve(fileURLToPath(new URL('.', import.meta.url)), 0);
const pages = { demo: demo.url, 'Emscripten triangle': triangle.url,
                'plain WebGL 2 triangle': plain.url + 'plain.html' };

let browser = await launchChromium();
const times = Object.fromEntries(Object.keys(pages).map((name) => [name, []]));
await firstFrame(browser, demo.url); // Chromium's own start-up work, not counted
for (let run = 0; run < RUNS; ++run) {
  for (const [name, url] of Object.entries(pages)) times[name].push(await firstFrame(browser, url));
}
console.log(`== Navigation to the first frame, median of ${RUNS} (each run in a new context, no cache)`);
for (const [name, values] of Object.entries(times)) {
  console.log(`${name.padEnd(24)} ${median(values).toFixed(0)} ms  (${values.map((v) => v.toFixed(0)).join(' ')})`);
}
const demoMs = median(times.demo);
console.log(`demo / Emscripten triangle: ${(demoMs / median(times['Emscripten triangle'])).toFixed(2)}x, ` +
            `demo / plain triangle: ${(demoMs / median(times['plain WebGL 2 triangle'])).toFixed(2)}x`);

console.log('== Frame rate at the default cone (1500 x 500)');
console.log(`browser, animation frames:  ${(await frameRate(browser, demo.url)).toFixed(1)} frames/s`);
await browser.close();
browser = await launchChromium(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
console.log(`browser, unthrottled:       ${(await frameRate(browser, demo.url)).toFixed(1)} frames/s (SwiftShader)`);
await browser.close();
const desktop = await desktopFrameRate();
console.log(`desktop, llvmpipe:          ${desktop}`);
for (const { server } of [demo, triangle, plain]) server.close();
