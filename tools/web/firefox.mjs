// Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver
// BiDi: the second browser the pages are tested in. Its WebGL runs on Mesa's
// processor renderer (llvmpipe) inside the content process, so no GPU or
// display is needed; without these settings Firefox headless turns WebGL off
// on a machine without a GPU.
import { HEIGHT, WIDTH, findBrowser, launchWithProfile } from './chromium.mjs';

export function findFirefox() {
  return findBrowser('CONE_FIREFOX', ['firefox-esr', 'firefox'], 'firefox-esr');
}

// Software GL through EGL, in the content process: the GPU process and GLX
// paths find no usable driver under a headless run.
const WEBGL_ENV = { LIBGL_ALWAYS_SOFTWARE: '1', MOZ_WEBGL_FORCE_EGL: '1' };
const WEBGL_PREFS = {
  'webgl.out-of-process': false,
  'webgl.force-enabled': true,
  // The machine may have no network: nothing but the page is fetched.
  'network.captive-portal-service.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'app.update.enabled': false,
};

// A new headless Firefox with a profile of its own, removed on close.
// `extraPrefs` are set in that profile after the usual ones.
export function launchFirefox(extraPrefs = {}) {
  return launchWithProfile('cone-firefox-', (profile) => ({
    browser: 'firefox',
    executablePath: findFirefox(),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { ...WEBGL_PREFS, ...extraPrefs },
    env: { ...process.env, ...WEBGL_ENV },
    args: [`--width=${WIDTH}`, `--height=${HEIGHT}`],
    defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1 },
  }));
}
