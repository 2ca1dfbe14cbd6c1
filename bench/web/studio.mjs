// The mesh page's figures, measured, not asserted, in headless Chromium
// (SwiftShader):
//  - a change of a 360 x 180 cone (the shading, so that every array is made
//    again): the page's change handler, which regenerates the cone, fills
//    the preview's buffers and draws (the main thread's work in one task),
//    and the same until the frame is drawn (a one-pixel readPixels after it,
//    which waits for the GPU process);
//  - a 360 x 180 .glb download: from the click's handler to the file handed
//    to the browser (the exporter, the copy out of the memory file system,
//    the Blob), from puppeteer's click to Chromium's downloadWillBegin, and
//    from the click to the file complete in the download folder.
// One change and one download go first, unmeasured: the first of each
// grows the program's memory and compiles the code paths once.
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

const { server, url } = await serve(WEB_DIR, 0);
const browser = await launchChromium();
const downloads = mkdtempSync(join(tmpdir(), 'cone-studio-bench-'));
try {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  await page.goto(`${url}studio.html#sectors=360&stacks=180`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('report').textContent.length > 0);

  const change = [];
  const frame = [];
  for (let i = -1; i < RUNS; i++) {
    const [handler, drawn] = await page.evaluate(() => {
      const shading = document.getElementById('shading');
      const gl = document.getElementById('preview').getContext('webgl2');
      shading.value = shading.value === 'smooth' ? 'flat' : 'smooth';
      const started = performance.now();
      shading.dispatchEvent(new Event('change'));
      const handled = performance.now();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      return [handled - started, performance.now() - started];
    });
    if (i < 0) continue;
    change.push(handler);
    frame.push(drawn);
  }
  console.log(`360 x 180 change (smooth and flat in turn), ${RUNS} runs:`);
  console.log(`  regenerate, fill the buffers and draw (the handler): median ${ms(median(change))}, worst ${ms(worst(change))}`);
  console.log(`  ... until the frame is drawn:                        median ${ms(median(frame))}, worst ${ms(worst(frame))}`);

  // The downloads of the smooth cone, cone-mesh's default shading.
  await page.evaluate(() => {
    const shading = document.getElementById('shading');
    shading.value = 'smooth';
    shading.dispatchEvent(new Event('change'));
  });
  const inPage = [];
  const toBrowser = [];
  const toFile = [];
  for (let i = -1; i < RUNS; i++) {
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
    const begin = await willBegin;
    const end = await complete;
    cdp.off('Browser.downloadWillBegin', onBegin);
    cdp.off('Browser.downloadProgress', onProgress);
    if (i < 0) continue;
    toBrowser.push(begin - clicked);
    toFile.push(end - clicked);
    inPage.push(await page.evaluate(() => window.studioTimings.download));
  }
  const size = await page.$eval('#saved', (e) => e.textContent);
  console.log(`360 x 180 .glb download (${size.replace(/^Saved /, '')}), ${RUNS} runs:`);
  console.log(`  click handler to the file handed to the browser: median ${ms(median(inPage))}, worst ${ms(worst(inPage))}`);
  console.log(`  puppeteer's click to Chromium's downloadWillBegin: median ${ms(median(toBrowser))}, worst ${ms(worst(toBrowser))}`);
  console.log(`  puppeteer's click to the file complete on disk:    median ${ms(median(toFile))}, worst ${ms(worst(toFile))}`);
} finally {
  await browser.close();
  server.close();
  rmSync(downloads, { recursive: true, force: true });
}
