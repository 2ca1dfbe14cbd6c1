// scripts/web.sh --studio-screenshot FILE: the mesh page of DIR in headless
// Chromium, on a free port of 127.0.0.1, with a cone set in its address as a
// shared link would, saved as a PNG of the whole page once the preview is
// drawn. A page error, or a console error or warning but the compositor's
// note on reading WebGL frames back, fails it.
//   node tools/web/studio-screenshot.mjs DIR FILE
import { writeFileSync } from 'node:fs';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const [directory, file] = process.argv.slice(2);
if (!directory || !file) {
  console.error('Usage: node studio-screenshot.mjs DIR FILE');
  process.exit(2);
}
const CONE = 'radius=1&height=2&sectors=24&stacks=6&shading=flat&up=y&lines=1&inspector=1&inspect-step=101&inspect-normals=1';
const COMPOSITOR_NOTE = /GPU stall due to ReadPixels/;

const { server, url } = await serve(directory, 0);
const browser = await launchChromium();
let status = 0;
const problems = [];
try {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if ((message.type() === 'error' || message.type() === 'warn') && !COMPOSITOR_NOTE.test(message.text())) {
      problems.push(`[console ${message.type()}] ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`[page error] ${error}`));
  await page.setViewport({ width: 1360, height: 720, deviceScaleFactor: 1 });
  await page.goto(`${url}studio.html#${CONE}`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('report').textContent.length > 0, { timeout: 30000 });
  writeFileSync(file, await page.screenshot({ type: 'png', fullPage: true }));
  if (problems.length > 0) throw new Error(problems.join('\n'));
} catch (error) {
  console.error(String(error.message || error));
  status = 1;
} finally {
  await browser.close();
  server.close();
}
if (status === 0) console.log(`Screenshot: ${file}`);
process.exit(status);
