// The demo's page on the devices it is opened on, in headless Chromium
// (WebGL 2 on SwiftShader) and Firefox ESR (WebGL 2 on llvmpipe): phones and
// tablets with touch, high pixel ratios, a context the browser takes away
// and gives back, a browser without WebGL 2, and what axe-core finds for
// assistive technology. Touches, keys and the mouse are real input events
// (puppeteer's touchscreen, keyboard and mouse). No test leaves a page error
// or a warning on the console.
//
//   CONE_WEB_DIR    the page (build/web)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchChromium, waitForLine } from '../../tools/web/chromium.mjs';
import { launchFirefox } from '../../tools/web/firefox.mjs';
import { serve } from '../../tools/web/serve.mjs';
import { Picture, sameScene, shareDiffering } from './pictures.mjs';

const HERE = fileURLToPath(new URL('.', import.meta.url));
const ROOT = resolve(HERE, '..', '..');
const WEB_DIR = process.env.CONE_WEB_DIR || join(ROOT, 'build', 'web');
const require = createRequire(new URL('../js/package.json', import.meta.url));
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Chromium's note on its own read-back of every WebGL frame for the
// headless screen (see demo.test.mjs): not about the page.
const COMPOSITOR_NOTE = /GL Driver Message \(OpenGL, Performance, GL_CLOSE_PATH_NV, High\): GPU stall due to ReadPixels/;

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TABLET = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1500, height: 800, deviceScaleFactor: 1 };
// The narrowest window the program takes (MainWindow.cpp): below it the
// picture is scaled down so that the overlay keeps its room, clear of the
// cones.
const MIN_WINDOW_WIDTH = 1080;

// Firefox gives a desktop page touch events only when asked.
const BROWSERS = [
  { name: 'Chromium', launch: ({ chromiumArgs = [] } = {}) => launchChromium(chromiumArgs) },
  {
    name: 'Firefox',
    launch: ({ firefoxPrefs = {} } = {}) =>
      launchFirefox({ 'dom.w3c_touch_events.enabled': 1, ...firefoxPrefs }),
  },
];

// The canvas's sizes on the page and the line the program prints for them:
// the window is its CSS size, but never narrower than the overlay's room.
function canvasLayout(page) {
  return page.evaluate(() => ({
    scrollWidth: document.documentElement.scrollWidth,
    pageWidth: document.documentElement.clientWidth,
    css: [canvas.clientWidth, canvas.clientHeight],
    buffer: [canvas.width, canvas.height],
    ratio: devicePixelRatio,
  }));
}

function resizeLine({ css: [width, height], buffer }) {
  const scale = windowWidth(width) / width;
  return `Framebuffer resized: ${buffer[0]}x${buffer[1]} ` +
         `(Window: ${Math.round(width * scale)}x${Math.round(height * scale)})`;
}

function windowWidth(cssWidth) {
  return Math.max(cssWidth, MIN_WINDOW_WIDTH);
}

const sleep = (ms) => new Promise((resolvePromise) => setTimeout(resolvePromise, ms));

let server;
let url;
const pages = [];

before(async () => {
  ({ server, url } = await serve(WEB_DIR, 0));
});

after(() => server?.close());

afterEach(async () => {
  for (const demo of pages.splice(0)) {
    assert.deepEqual(demo.pageErrors, [], 'page errors');
    const problems = demo.consoleLines.filter(
      ({ type, text }) => !COMPOSITOR_NOTE.test(text) &&
        (type === 'error' || type === 'warning' || type === 'warn' ||
         /^\[\.WebGL-|WebGL( warning)?: |GL_INVALID|GL ERROR/.test(text)));
    assert.deepEqual(problems, [], 'errors and warnings on the console');
    await demo.page.close().catch(() => {});
  }
});

// One page of the demo at a viewport, its console gathered from the start.
class Demo {
  static async load(browser, viewport) {
    const demo = new Demo();
    demo.page = await browser.newPage();
    demo.consoleLines = [];
    demo.pageErrors = [];
    demo.requests = [];
    demo.page.on('console', (message) => demo.consoleLines.push({ type: message.type(), text: message.text() }));
    demo.page.on('pageerror', (error) => demo.pageErrors.push(String(error)));
    demo.page.on('request', (request) => demo.requests.push(request.url()));
    pages.push(demo);
    await demo.page.setViewport(viewport);
    await demo.page.goto(url, { waitUntil: 'load' });
    return demo;
  }

  // Loaded and showing its first frames, at the size the page gives it.
  static async open(browser, viewport) {
    const demo = await Demo.load(browser, viewport);
    await waitForLine(demo.consoleLines, (text) => text.startsWith('GLSL Version: '));
    demo.first = await demo.picture();
    assert.ok(demo.first.countLit([0, 0, demo.first.width, demo.first.height]) > demo.first.width * 20,
              'the first frames show the cones');
    return demo;
  }

  lines() {
    return this.consoleLines.map((entry) => entry.text);
  }

  async box() {
    return (await this.page.$('canvas')).boundingBox();
  }

  // A point of the canvas, as shares of its width and height.
  async at(u, v) {
    const box = await this.box();
    return [Math.round(box.x + box.width * u), Math.round(box.y + box.height * v)];
  }

  // A page behind another gets no frames and, in Chromium, no input: the
  // tests that open two pages bring each forward before using it.
  front() {
    return this.page.bringToFront();
  }

  // The canvas once two pictures in a row show the same scene, with its
  // pixels per window unit (the overlay's scale).
  async picture(timeout = 15000) {
    await this.front();
    const canvas = await this.page.$('canvas');
    const shot = async () => {
      const picture = Picture.fromPng(await canvas.screenshot({ type: 'png' }));
      picture.unit = picture.width / windowWidth((await canvasLayout(this.page)).css[0]);
      return picture;
    };
    const deadline = Date.now() + timeout;
    let previous = await shot();
    for (;;) {
      await sleep(50);
      const current = await shot();
      if (sameScene(current, previous) || Date.now() > deadline) return current;
      previous = current;
    }
  }

  // Moves along integer points, so that the mouse and the touch versions of
  // a gesture pass through the same positions.
  static path([x0, y0], [dx, dy], steps) {
    return Array.from({ length: steps }, (_, i) => [x0 + (dx * (i + 1)) / steps, y0 + (dy * (i + 1)) / steps]);
  }

  async touchDrag(from, by, steps = 8) {
    await this.front();
    const touch = await this.page.touchscreen.touchStart(...from);
    for (const point of Demo.path(from, by, steps)) {
      await touch.move(...point);
      await sleep(20);
    }
    await touch.end();
    await sleep(100);
  }

  // Two fingers side by side about `centre`, spreading from `from` to `to`
  // CSS pixels apart.
  async pinch([cx, cy], from, to, steps = 4) {
    await this.front();
    const left = await this.page.touchscreen.touchStart(cx - from / 2, cy);
    const right = await this.page.touchscreen.touchStart(cx + from / 2, cy);
    for (let i = 1; i <= steps; ++i) {
      const half = (from + ((to - from) * i) / steps) / 2;
      await left.move(cx - half, cy);
      await right.move(cx + half, cy);
      await sleep(20);
    }
    await left.end();
    await right.end();
    await sleep(100);
  }

  async mouseDrag(button, from, by, steps = 8) {
    await this.front();
    const mouse = this.page.mouse;
    await mouse.move(...from);
    await mouse.down({ button });
    for (const point of Demo.path(from, by, steps)) {
      await mouse.move(...point);
      await sleep(20);
    }
    await mouse.up({ button });
    await sleep(100);
  }

  async key(...names) {
    await this.front();
    for (const name of names) await this.page.keyboard.press(name);
    await sleep(100);
  }

  notice() {
    return this.page.$eval('#notice', (element) => ({
      shown: !element.hidden && element.getBoundingClientRect().height > 0,
      role: element.getAttribute('role'),
      text: element.textContent,
    }));
  }
}

const litShare = (picture, [u0, v0, u1, v1]) => {
  const region = [u0 * picture.width, v0 * picture.height, u1 * picture.width, v1 * picture.height]
    .map(Math.round);
  return picture.countLit(region) / ((region[2] - region[0]) * (region[3] - region[1]));
};

// The middle cone, below the parameter lines and above the hint.
const MIDDLE_CONE = [0.36, 0.28, 0.64, 0.9];

// A picture at twice the size, each 2 x 2 block averaged.
function halved(picture) {
  const width = picture.width / 2;
  const height = picture.height / 2;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 3; ++c) {
        let sum = 0;
        for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
          sum += picture.rgb[((2 * y + dy) * picture.width + 2 * x + dx) * 3 + c];
        }
        rgb[(y * width + x) * 3 + c] = Math.round(sum / 4);
      }
    }
  }
  const result = new Picture(width, height, rgb);
  result.unit = picture.unit / 2;
  return result;
}

for (const { name, launch } of BROWSERS) {
  describe(`the demo page in ${name}`, { timeout: 180000 }, () => {
    let browser;
    before(async () => {
      browser = await launch();
    });
    after(async () => {
      await browser?.close();
    });

    test('draws the cones and answers Space and D', async () => {
      const demo = await Demo.open(browser, DESKTOP);
      await demo.key(' ');
      const stacks = await demo.picture();
      assert.ok(!sameScene(stacks, demo.first), 'Space changed the picture');
      await demo.key('d');
      const lines = await demo.picture();
      assert.ok(litShare(lines, MIDDLE_CONE) < litShare(demo.first, MIDDLE_CONE) / 2,
                'D draws lines, not filled faces');
    });

    test('the key buttons press Space and D: the pictures and the console lines of the keys', async () => {
      const keyed = await Demo.open(browser, PHONE);
      const tapped = await Demo.open(browser, PHONE);
      await keyed.key(' ', ' ', 'd');
      await tapped.front();
      for (const key of ['space', 'space', 'd']) {
        await tapped.page.tap(`button[data-key=${key}]`);
        await sleep(100);
      }
      const keys = await keyed.picture();
      assert.ok(!sameScene(keys, keyed.first), 'the keys changed the picture');
      assert.ok(sameScene(await tapped.picture(), keys), 'the buttons gave the keys\' picture');
      const lines = (demo) => demo.lines().filter((text) => !COMPOSITOR_NOTE.test(text));
      assert.deepEqual(lines(tapped), lines(keyed));
      // Space or Enter on a focused button is the button's press alone, and
      // a key the button does not take goes to the program as ever.
      const focused = await Demo.open(browser, PHONE);
      await focused.page.focus('button[data-key=space]');
      await focused.key(' ', ' ');
      await focused.page.focus('button[data-key=d]');
      await focused.key('Enter', 'd', 'd', 'd');
      assert.ok(sameScene(await focused.picture(), keys), 'one step for each press; D four times is once');
      assert.deepEqual(lines(focused), lines(keyed));
    });

    test('at 390 px the overlay is clear of the cones', async (t) => {
      // Space changes the ends of the parameter lines that reach farthest
      // into the picture, the nearest to the left cone (the digits of the
      // stacks, vertices and indices), but not the cones' pixels (their
      // normals and texture coordinates stay): the pixels it changes in the
      // left half are those glyphs, which must stand on the black
      // background, not on a cone.
      const demo = await Demo.open(browser, PHONE);
      await demo.key(' ');
      const stepped = await demo.picture();
      const [a, b] = [demo.first, stepped];
      let glyphs = 0;
      let overCone = 0;
      for (let y = 0; y < a.height; ++y) {
        for (let x = 0; x < a.width / 2; ++x) {
          const i = (y * a.width + x) * 3;
          const brightness = (picture) => picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2];
          if (Math.abs(brightness(a) - brightness(b)) < 150) continue;
          ++glyphs;
          // Where one picture has a glyph, the other shows what is behind it.
          if (Math.min(brightness(a), brightness(b)) > 60) ++overCone;
        }
      }
      t.diagnostic(`${glyphs} pixels of changed glyphs, ${overCone} of them over a cone`);
      assert.ok(glyphs > 50, 'Space changed the overlay\'s lines');
      assert.equal(overCone, 0, 'the glyphs stand on the background');
    });

    test('the link under the canvas opens the mesh page with the demo\'s cone', async () => {
      const demo = await Demo.open(browser, DESKTOP);
      await demo.key(' ', ' ', ' ');
      await Promise.all([demo.page.waitForNavigation({ waitUntil: 'load' }), demo.page.click('#mesh-link')]);
      assert.match(demo.page.url(), /\/studio\.html#/);
      await demo.page.waitForFunction(() => document.getElementById('report').textContent.length > 0,
                                      { timeout: 30000 });
      const fields = await demo.page.evaluate(() => ['radius', 'height', 'sectors', 'stacks', 'shading', 'up']
        .map((id) => document.getElementById(id).value));
      assert.deepEqual(fields, ['1', '2', '36', '3', 'smooth', 'y']);
      assert.equal(await demo.page.$eval('#inspector', (details) => details.open), true, 'the inspector is open');
      // The middle cone's report, as the demo prints it but for its stacks.
      assert.match(await demo.page.$eval('#report', (e) => e.textContent), /Stack Count: 3\n[^]*Vertex Count: 185\n/);
    });

    test('a one-finger drag turns the cones as a left drag does, and back', async (t) => {
      const touched = await Demo.open(browser, PHONE);
      const from = await touched.at(0.5, 0.5);
      await touched.touchDrag(from, [40, 24]);
      const turned = await touched.picture();
      const turnedShare = shareDiffering(turned, touched.first, 3);
      assert.ok(turnedShare > 0.05, 'the drag turned the cones');

      // The browser may merge moves under load, and the angles add up in
      // floats, so the same drag can end a rounding apart: far less than
      // a drag of another length does.
      const clicked = await Demo.open(browser, PHONE);
      await clicked.mouseDrag('left', from, [40, 24]);
      const share = shareDiffering(turned, await clicked.picture(), 3);
      await touched.touchDrag([from[0] + 40, from[1] + 24], [-40, -24]);
      const backShare = shareDiffering(await touched.picture(), touched.first, 3);
      t.diagnostic(`differing pixels: ${(turnedShare * 100).toFixed(2)}% turned against the first ` +
                   `picture, ${(share * 100).toFixed(2)}% against the mouse's turn, ` +
                   `${(backShare * 100).toFixed(2)}% turned back`);
      assert.ok(share < 0.002, `${(share * 100).toFixed(2)}% of the pixels differ from the mouse's turn`);
      assert.ok(backShare < 0.002, 'turned back');
      assert.deepEqual(await touched.page.evaluate(() => [visualViewport.scale, scrollX, scrollY]),
                       [1, 0, 0], 'the page neither zoomed nor scrolled');
    });

    test('a pinch brings the cones nearer as a right drag down does; the page keeps its scale', async (t) => {
      const pinched = await Demo.open(browser, PHONE);
      const centre = await pinched.at(0.5, 0.5);
      // Four CSS pixels, about one unit of eye distance at the phone's scale.
      await pinched.pinch(centre, 60, 64, 2);
      const nearer = await pinched.picture();
      assert.ok(litShare(nearer, MIDDLE_CONE) > litShare(pinched.first, MIDDLE_CONE) * 1.05,
                'the middle cone grew');
      assert.equal(await pinched.page.evaluate(() => visualViewport.scale), 1, 'the page did not zoom');
      assert.equal(await pinched.page.$eval('canvas', (canvas) => getComputedStyle(canvas).touchAction), 'none');

      const dragged = await Demo.open(browser, PHONE);
      await dragged.mouseDrag('right', centre, [0, 4], 2);
      const share = shareDiffering(nearer, await dragged.picture(), 3);
      t.diagnostic(`differing pixels: ${(shareDiffering(nearer, pinched.first, 3) * 100).toFixed(2)}% ` +
                   `pinched against the first picture, ${(share * 100).toFixed(2)}% against the right drag's`);
      assert.ok(share < 0.002, `${(share * 100).toFixed(2)}% of the pixels differ from the right drag's`);
    });

    // The window takes the canvas's CSS size but never less than the
    // overlay's room; the drawing buffer its device pixels.
    for (const [device, viewport] of [['phone', PHONE], ['tablet', TABLET]]) {
      test(`the ${device} layout: the page's width at 3:1, no sideways scrolling, a buffer at the pixel ratio`, async () => {
        const demo = await Demo.open(browser, viewport);
        const layout = await canvasLayout(demo.page);
        assert.ok(layout.scrollWidth <= layout.pageWidth, `scrolls sideways: ${JSON.stringify(layout)}`);
        const [width, height] = layout.css;
        // The page's width (the viewport's but for a classic scroll bar).
        assert.equal(width, layout.pageWidth);
        assert.ok(width > viewport.width - 20, `${width} of ${viewport.width}`);
        assert.ok(Math.abs(height - width / 3) <= 1, `3:1: ${width} x ${height}`);
        const ratio = viewport.deviceScaleFactor;
        assert.equal(layout.ratio, ratio);
        assert.deepEqual(layout.buffer, [Math.round(width * ratio), Math.round(height * ratio)]);
        assert.equal(demo.lines().filter((text) => text.startsWith('Framebuffer resized: ')).at(-1),
                     resizeLine(layout));

        const page = await demo.page.evaluate(() => ({
          controls: [...document.querySelectorAll('a, button, input, select, textarea')]
            .map((element) => [element.textContent.trim(), element.getBoundingClientRect().height]),
          viewport: document.querySelector('meta[name=viewport]')?.content,
        }));
        assert.equal(page.viewport, 'width=device-width, initial-scale=1');
        assert.ok(page.controls.length > 0);
        for (const [text, controlHeight] of page.controls) {
          assert.ok(controlHeight >= 24, `"${text}" is ${controlHeight} px tall`);
        }
      });
    }

    test('turning the phone resizes the window as a desktop resize does', async () => {
      const demo = await Demo.open(browser, PHONE);
      const upright = await canvasLayout(demo.page);
      await demo.page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
      await waitForLine(demo.consoleLines, (text) => text.startsWith('Framebuffer resized: ') &&
                        text !== resizeLine(upright));
      const turnedLayout = await canvasLayout(demo.page);
      assert.ok(turnedLayout.css[0] > PHONE.height - 20, JSON.stringify(turnedLayout));
      assert.equal(demo.lines().at(-1), resizeLine(turnedLayout));
      const turned = await demo.picture();
      assert.deepEqual([turned.width, turned.height], turnedLayout.buffer);
      assert.ok(litShare(turned, MIDDLE_CONE) > 0.2, 'the cones are drawn at the new size');
    });

    test('at a pixel ratio of 2 the framebuffer doubles and a drag turns as far as at 1', async () => {
      const sharp = await Demo.open(browser, { ...DESKTOP, deviceScaleFactor: 2 });
      assert.ok(sharp.lines().includes('GLFW window is created: 1500x500 (Framebuffer: 3000x1000)'),
                sharp.lines().join('\n'));
      assert.deepEqual(await sharp.page.evaluate(() => [canvas.width, canvas.height]), [3000, 1000]);
      assert.ok(!sharp.lines().some((text) => text.startsWith('Framebuffer resized: ')), 'no resize');
      assert.equal(sharp.first.width, 3000, 'the picture has the device pixels');

      const plain = await Demo.open(browser, DESKTOP);
      const from = await plain.at(0.5, 0.5);
      await sharp.mouseDrag('left', from, [30, 40]);
      await plain.mouseDrag('left', from, [30, 40]);
      const sharpTurned = halved(await sharp.picture());
      const plainTurned = await plain.picture();
      // The cones' edges and texture are sampled finer at 2, so pictures
      // of the same scene differ a little; a turn twice as far differs as
      // much as no turn does.
      const same = shareDiffering(sharpTurned, plainTurned, 24);
      const unturned = shareDiffering(plain.first, plainTurned, 24);
      assert.ok(same < 0.01 && unturned > 0.03,
                `${(same * 100).toFixed(2)}% differ from the same drag at 1, ` +
                `${(unturned * 100).toFixed(2)}% from no drag`);
    });

    test('a lost context is said in the page and comes back with the same picture', async () => {
      const demo = await Demo.open(browser, DESKTOP);
      // The extension object is kept: a lost context gives out none. A
      // listener after the program's sees whether it kept the default from
      // happening, which is what asks the browser for the context back.
      await demo.page.evaluate(() => {
        window.lossPrevented = [];
        canvas.addEventListener('webglcontextlost', (event) => window.lossPrevented.push(event.defaultPrevented));
        window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await sleep(300);
      const lost = await demo.notice();
      assert.ok(lost.shown, 'the message is shown');
      assert.equal(lost.role, 'alert', 'and announced');
      assert.match(lost.text, /picture is lost/);

      await demo.page.evaluate(() => window.loseContext.restoreContext());
      await sleep(300);
      assert.equal((await demo.notice()).shown, false, 'the message goes');
      const restored = await demo.picture();
      const share = shareDiffering(restored, demo.first, 3);
      assert.ok(share < 0.01, `${(share * 100).toFixed(2)}% of the pixels differ after the restore`);

      // The rebuilt buffers take new stacks and the render modes still work.
      await demo.key(' ');
      assert.ok(!sameScene(await demo.picture(), restored), 'Space after the restore');
      await demo.key('d');
      assert.ok(litShare(await demo.picture(), MIDDLE_CONE) < litShare(restored, MIDDLE_CONE) / 2, 'D');

      // Once the program has ended, a loss is nothing to it: it asks for no
      // context back, to make objects for a program that is gone.
      await demo.key('Escape');
      await waitForLine(demo.consoleLines, (text) => text === 'Terminate program');
      await demo.page.evaluate(() => window.loseContext.loseContext());
      await sleep(300);
      assert.deepEqual(await demo.page.evaluate(() => window.lossPrevented), [true, false]);
      assert.equal(demo.lines().filter((text) => !COMPOSITOR_NOTE.test(text)).at(-1), 'Terminate program');
    });

    for (const [viewportName, viewport] of [['desktop', DESKTOP], ['phone', PHONE]]) {
      test(`axe-core finds no violation (${viewportName})`, async () => {
        const demo = await Demo.open(browser, viewport);
        await demo.page.addScriptTag({ content: AXE_SOURCE });
        const violations = await demo.page.evaluate(async () => {
          const results = await window.axe.run(document, { resultTypes: ['violations'] });
          return results.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(', ')}`);
        });
        assert.deepEqual(violations, []);
        const landmarks = await demo.page.evaluate(() => ({
          main: document.querySelectorAll('main').length,
          header: document.querySelectorAll('header').length,
          h1: document.querySelectorAll('h1').length,
          canvasLabel: canvas.getAttribute('aria-label')?.length > 20 && canvas.getAttribute('role'),
        }));
        assert.deepEqual(landmarks, { main: 1, header: 1, h1: 1, canvasLabel: 'img' });
      });
    }
  });
}

// The browsers with WebGL 2 turned off: the page says so in words, and does
// not fetch a program that cannot draw.
const WITHOUT_WEBGL2 = {
  Chromium: { chromiumArgs: ['--disable-webgl2'] },
  Firefox: { firefoxPrefs: { 'webgl.enable-webgl2': false } },
};

describe('the demo page without WebGL 2', { timeout: 120000 }, () => {
  for (const { name, launch } of BROWSERS) {
    test(`${name} says so in the page`, async () => {
      const browser = await launch(WITHOUT_WEBGL2[name]);
      try {
        const demo = await Demo.load(browser, DESKTOP);
        await sleep(500);
        const notice = await demo.notice();
        assert.ok(notice.shown, 'a message is shown');
        assert.match(notice.text, /needs WebGL 2/);
        assert.equal(notice.role, 'alert');
        assert.ok(!demo.requests.some((request) => request.endsWith('cone-demo.js')), 'the program is not fetched');
        assert.equal(await demo.page.evaluate(() => canvas.getBoundingClientRect().height), 0,
                     'no empty picture in its place');
      } finally {
        // The pages' errors and console are checked after the test all the same.
        await browser.close();
      }
    });
  }
});
