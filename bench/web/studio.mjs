// The mesh page's figures, measured, not asserted, in headless Chromium
// (SwiftShader):
//  - a change of a 360 x 180 cone (the shading, so that every array is made
//    again), smooth and flat apart: the page's change handler, which
//    regenerates the cone, fills the preview's buffers and draws (the main
//    thread's work in one task), and the same until the frame is drawn (a
//    one-pixel readPixels after it, which waits for the GPU process); and
//    the frame drawn again alone, which is SwiftShader's share;
//  - a 360 x 180 .glb download: from the click's handler to the file handed
//    to the browser (the exporter, the copy out of the memory file system,
//    the Blob), from puppeteer's click to Chromium's downloadWillBegin, and
//    from the click to the file complete in the download folder;
//  - a drag frame of the 360 x 180 cone in the inspector with its normals
//    shown, and without: from the mouse's move to its frame drawn (the
//    page's handler, the draw and the normals' 130 000 lines, and the frame
//    waited for as above).
// One change and one download go first, unmeasured: the first of each
// grows the program's memory and compiles the code paths once. Chromium
// holds back a page's downloads after ten or so in a row (its limiter of
// automatic downloads), so the downloads take a fresh page every few runs.
//   node bench/web/studio.mjs [RUNS]      after scripts/web.sh --build-only
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const WEB_DIR = join(ROOT, 'build', 'web');
const RUNS = Number(process.argv[2] || 21);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const worst = (values) => Math.max(...values);
const ms = (value) => `${value.toFixed(1)} ms`;
const DOWNLOADS_PER_PAGE = 6;

// A wait that fails the run instead of hanging it.
function within(promise, what, timeout = 30000) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${timeout / 1000} s`)), timeout);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A screen tall enough for the whole 640 x 480 preview beside the fields.
const SCREEN = { width: 1500, height: 800, deviceScaleFactor: 1 };

// The page with a 360 x 180 cone of this shading, its downloads saved in
// `folder`.
async function openStudio(browser, url, folder, shading) {
  const page = await browser.newPage();
  await page.setViewport(SCREEN);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  await page.goto(`${url}studio.html#sectors=360&stacks=180&shading=${shading}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('report').textContent.length > 0);
  return { page, cdp };
}

const { server, url } = await serve(WEB_DIR, 0);
const browser = await launchChromium();
const downloads = mkdtempSync(join(tmpdir(), 'cone-studio-bench-'));
try {
  let { page, cdp } = await openStudio(browser, url, downloads, 'smooth');

  // By the shading set: a flat cone has four times the vertices.
  const change = { smooth: [], flat: [] };
  const frame = { smooth: [], flat: [] };
  const redraw = [];
  for (let i = -1; i < 2 * RUNS; i++) {
    const [shadingSet, handler, drawn, redrawn] = await page.evaluate(() => {
      const shading = document.getElementById('shading');
      const gl = document.getElementById('preview').getContext('webgl2');
      const sync = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      shading.value = shading.value === 'smooth' ? 'flat' : 'smooth';
      const started = performance.now();
      shading.dispatchEvent(new Event('change'));
      const handled = performance.now();
      sync();
      const drawnAt = performance.now();
      // The same frame again, without the regeneration: what the renderer
      // alone takes for this cone.
      Module.ccall('studioDraw', null, ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
                   [640, 480, 0, 20, 1, 1, 0]);
      sync();
      return [shading.value, handled - started, drawnAt - started, performance.now() - drawnAt];
    });
    if (i < 0) continue;
    change[shadingSet].push(handler);
    frame[shadingSet].push(drawn);
    if (shadingSet === 'smooth') redraw.push(redrawn);
  }
  for (const shading of ['smooth', 'flat']) {
    console.log(`360 x 180 ${shading} cone made from a change of the shading, ${RUNS} runs:`);
    console.log(`  regenerate, fill the buffers and draw (the handler): median ${ms(median(change[shading]))}, worst ${ms(worst(change[shading]))}`);
    console.log(`  ... until the frame is drawn:                        median ${ms(median(frame[shading]))}, worst ${ms(worst(frame[shading]))}`);
  }
  console.log(`  (the smooth cone redrawn alone, until drawn:          median ${ms(median(redraw))}, worst ${ms(worst(redraw))})`);

  // The downloads of the smooth cone, cone-mesh's default shading.
  await page.close();
  const inPage = [];
  const toBrowser = [];
  const toFile = [];
  let size = '';
  while (toFile.length < RUNS) {
    ({ page, cdp } = await openStudio(browser, url, downloads, 'smooth'));
    for (let i = -1; i < DOWNLOADS_PER_PAGE && toFile.length < RUNS; i++) {
      let begun;
      let completed;
      const willBegin = new Promise((resolvePromise) => { begun = resolvePromise; });
      const complete = new Promise((resolvePromise) => { completed = resolvePromise; });
      const onBegin = () => begun(performance.now());
      const onProgress = (event) => { if (event.state === 'completed') completed(performance.now()); };
      cdp.on('Browser.downloadWillBegin', onBegin);
      cdp.on('Browser.downloadProgress', onProgress);
      const clicked = performance.now();
      await page.click('button[data-format="glb"]');
      const begin = await within(willBegin, 'download');
      const end = await within(complete, 'completed download');
      cdp.off('Browser.downloadWillBegin', onBegin);
      cdp.off('Browser.downloadProgress', onProgress);
      if (i < 0) continue;
      toBrowser.push(begin - clicked);
      toFile.push(end - clicked);
      inPage.push(await page.evaluate(() => window.studioTimings.download));
    }
    size = await page.$eval('#saved', (e) => e.textContent);
    await page.close();
  }
  console.log(`360 x 180 .glb download (${size.replace(/^Saved /, '')}), ${RUNS} runs:`);
  console.log(`  click handler to the file handed to the browser: median ${ms(median(inPage))}, worst ${ms(worst(inPage))}`);
  console.log(`  puppeteer's click to Chromium's downloadWillBegin: median ${ms(median(toBrowser))}, worst ${ms(worst(toBrowser))}`);
  console.log(`  puppeteer's click to the file complete on disk:    median ${ms(median(toFile))}, worst ${ms(worst(toFile))}`);

  // Drag frames, the mouse moved a pixel at a time across the preview.
  for (const normals of [1, 0]) {
    const dragged = await browser.newPage();
    await dragged.setViewport(SCREEN);
    await dragged.goto(`${url}studio.html#sectors=360&stacks=180&inspector=1&inspect-normals=${normals}`, { waitUntil: 'load' });
    await dragged.waitForFunction(() => document.getElementById('report').textContent.length > 0);
    await dragged.evaluate(() => {
      const canvas = document.getElementById('preview');
      const gl = canvas.getContext('webgl2');
      window.dragFrames = [];
      let started = 0;
      // Before the page's own handler, and after it.
      window.addEventListener('pointermove', () => { started = performance.now(); }, true);
      canvas.addEventListener('pointermove', () => {
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
        window.dragFrames.push(performance.now() - started);
      });
    });
    const box = await (await dragged.$('#preview')).boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await dragged.mouse.move(x, y);
    await dragged.mouse.down();
    for (let i = 0; i <= RUNS; i++) await dragged.mouse.move(x + i + 1, y);
    await dragged.mouse.up();
    const frames = (await dragged.evaluate(() => window.dragFrames)).slice(1);
    console.log(`360 x 180 cone dragged in the inspector${normals ? ' with its normals shown' : ''}, ${frames.length} frames:`);
    console.log(`  the mouse's move until its frame is drawn:       median ${ms(median(frames))}, worst ${ms(worst(frames))}`);
    await dragged.close();
  }
} finally {
  await browser.close();
  server.close();
  rmSync(downloads, { recursive: true, force: true });
}
