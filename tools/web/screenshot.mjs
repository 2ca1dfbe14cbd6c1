// scripts/web.sh --screenshot FILE: the page of DIR in headless Chromium, on
// a free port of 127.0.0.1. Once the first frames are shown (and the frame
// rate has had time to settle) the canvas is saved as a PNG, Escape is
// pressed, and the page's console output is printed, as scripts/run.sh does
// for the desktop program without a display.
//   node tools/web/screenshot.mjs DIR FILE
import { writeFileSync } from 'node:fs';
import { canvasPng, launchChromium, openPage, waitForLine } from './chromium.mjs';
import { serve } from './serve.mjs';

const [directory, file] = process.argv.slice(2);
if (!directory || !file) {
  console.error('Usage: node screenshot.mjs DIR FILE');
  process.exit(2);
}

const { server, url } = await serve(directory, 0);
const browser = await launchChromium();
let status = 0;
let opened;
try {
  opened = await openPage(browser, url);
  await waitForLine(opened.consoleLines, (text) => text.startsWith('GLSL Version: '));
  // The frame-rate text is replaced after the first second.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  writeFileSync(file, await canvasPng(opened.page));
  await opened.page.keyboard.press('Escape');
  await waitForLine(opened.consoleLines, (text) => text === 'Terminate program', 10000);
} catch (error) {
  console.error(String(error.message || error));
  status = 1;
} finally {
  for (const { text } of opened?.consoleLines ?? []) console.log(text);
  for (const error of opened?.pageErrors ?? []) console.log(`[page error] ${error}`);
  await browser.close();
  server.close();
}
if (status === 0) console.log(`Screenshot: ${file}`);
process.exit(status);
