// Debian's chromium, headless, driven by puppeteer-core (pinned in
// tests/js/package.json): the browser that scripts/web.sh --screenshot and
// the browser tests open the demo's page in. WebGL 2 comes from SwiftShader,
// Chromium's processor renderer, so no GPU or display is needed.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(new URL('../../tests/js/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

export const WIDTH = 1500;
export const HEIGHT = 500;

// The browser named by the environment variable `variable`, or the first of
// `names` on PATH; the error names the Debian package that brings it.
export function findBrowser(variable, names, debianPackage) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`${names[0]} not found: install the Debian package ${debianPackage}, or set ${variable}`);
}

export function findChromium() {
  return findBrowser('CONE_CHROMIUM', ['chromium', 'chromium-browser'], 'chromium');
}

// A headless browser launched with the puppeteer options that
// `launchOptions` gives for a new profile folder (named PREFIX...), which is
// removed once the browser has exited: it may still write there as it goes.
export async function launchWithProfile(prefix, launchOptions) {
  const profile = mkdtempSync(join(tmpdir(), prefix));
  const browser = await puppeteer.launch(launchOptions(profile));
  browser.process()?.once('exit', () => {
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    } catch {
      // left for the system's cleaning of its temporary folder
    }
  });
  return browser;
}

// A new headless browser with a profile of its own, removed on close.
// `extraArgs` go on Chromium's command line after the usual ones.
export function launchChromium(extraArgs = []) {
  return launchWithProfile('cone-chromium-', (profile) => {
    const args = [
      '--headless',
      '--disable-gpu',
      // WebGL 2 on SwiftShader, which Chromium otherwise keeps for trusted pages.
      '--enable-unsafe-swiftshader',
      // The machine may have no network: nothing but the page is fetched.
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${profile}`,
      `--window-size=${WIDTH},${HEIGHT}`,
    ];
    // Chromium refuses to run as root with its sandbox; users are not root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    args.push(...extraArgs);
    return {
      executablePath: findChromium(),
      headless: true,
      pipe: true,
      args,
      defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1 },
    };
  });
}

// The demo in a new page: its console lines (with their types) and page
// errors are gathered from the start.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const consoleLines = [];
  const pageErrors = [];
  page.on('console', (message) => consoleLines.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  return { page, consoleLines, pageErrors, started };
}

// Resolves once the console has a line for which `predicate` holds.
export async function waitForLine(consoleLines, predicate, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const line = consoleLines.find((entry) => predicate(entry.text));
    if (line) return line.text;
    if (Date.now() > deadline) {
      throw new Error('no such line on the console:\n' + consoleLines.map((l) => l.text).join('\n'));
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The canvas as a PNG, as the page shows it.
export async function canvasPng(page) {
  const canvas = await page.$('canvas');
  return canvas.screenshot({ type: 'png' });
}
