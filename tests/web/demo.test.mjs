// The demo's page in headless Chromium (WebGL 2 on SwiftShader), driven with
// real key and mouse events, held to the desktop program under the test
// run's X server (desktop_pictures.py): the same first picture, the same
// fill, line and point pictures, the same picture after Space; drags that
// turn and zoom; the start-up transcript on the console; Escape's release of
// the GPU objects and its last line; and no page error, WebGL error or
// warning in any test.
//
//   CONE_WEB_DIR    the page (build/web)
//   CONE_DEMO       the desktop program (build/bin/cone-demo); with DISPLAY
//                   unset the tests that compare with it are skipped
//   CONE_SCREENSHOT_DIR  where a failed comparison leaves its pictures
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { canvasPng, launchChromium, openPage, waitForLine } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';
import {
  CONES,
  HEIGHT,
  Picture,
  WIDTH,
  sameScene,
  shareDiffering,
  shareUnmatched,
} from './pictures.mjs';

const HERE = fileURLToPath(new URL('.', import.meta.url));
const ROOT = resolve(HERE, '..', '..');
const WEB_DIR = process.env.CONE_WEB_DIR || join(ROOT, 'build', 'web');
const DESKTOP_PROGRAM = process.env.CONE_DEMO || join(ROOT, 'build', 'bin', 'cone-demo');
const SCREENSHOT_DIR =
  process.env.CONE_SCREENSHOT_DIR || join(tmpdir(), 'cone-web-screenshots');

// Chromium's software compositor reads every WebGL frame back for the
// headless screen, and ANGLE notes that as a performance message, four
// times, on any WebGL page (a page with one triangle gets the same four).
// It says nothing about the page's own use of WebGL; every other WebGL
// message does.
const COMPOSITOR_NOTE = /^\[\.WebGL-0x[0-9a-f]+\]GL Driver Message \(OpenGL, Performance, GL_CLOSE_PATH_NV, High\): GPU stall due to ReadPixels( \(this message will no longer repeat\))?$/;

const REPORT = [
  '===== Cone =====',
  '   Base Radius: 1',
  '        Height: 2',
  '  Sector Count: 36',
  '   Stack Count: 18',
  'Smooth Shading: true',
  '       Up Axis: Y',
  'Triangle Count: 1332',
  '   Index Count: 3996',
  '  Vertex Count: 740',
  '  Normal Count: 740',
  'TexCoord Count: 740',
];

const sleep = (ms) => new Promise((resolvePromise) => setTimeout(resolvePromise, ms));

let server;
let url;
let browser;
let desktop = null; // the desktop program's pictures and transcript
let desktopSkip = false;
const pages = [];

before(async () => {
  ({ server, url } = await serve(WEB_DIR, 0));
  browser = await launchChromium();
  if (!process.env.DISPLAY) {
    desktopSkip = 'no X display (DISPLAY unset) for the desktop program to compare with';
    return;
  }
  const folder = mkdtempSync(join(tmpdir(), 'cone-desktop-pictures-'));
  const run = spawnSync('/usr/bin/python3', [join(HERE, 'desktop_pictures.py'), folder], {
    env: { ...process.env, CONE_DEMO: DESKTOP_PROGRAM, CONE_DATA_DIR: join(ROOT, 'data'),
           PYTHONDONTWRITEBYTECODE: '1' },
    encoding: 'utf8',
    timeout: 120000,
  });
  assert.equal(run.status, 0, `the desktop program's pictures: ${run.stdout}${run.stderr}`);
  const picture = (name) => Picture.fromRgb(readFileSync(join(folder, `${name}.rgb`)));
  desktop = {
    first: picture('first'),
    lines: picture('lines'),
    points: picture('points'),
    filled: picture('filled'),
    stacks1: picture('stacks1'),
    transcript: readFileSync(join(folder, 'transcript.txt'), 'utf8').trimEnd().split('\n'),
  };
  rmSync(folder, { recursive: true, force: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// One page of the demo per test, showing its first frames.
class Demo {
  static async open() {
    const demo = new Demo();
    const page = await browser.newPage();
    // What the page deletes of its GL objects, and whether the canvas's
    // context menu was suppressed, seen from outside the program.
    await page.evaluateOnNewDocument(() => {
      window.deletedGlObjects = { buffer: 0, vertexArray: 0, texture: 0, program: 0 };
      for (const kind of Object.keys(window.deletedGlObjects)) {
        const name = 'delete' + kind[0].toUpperCase() + kind.slice(1);
        const original = WebGL2RenderingContext.prototype[name];
        WebGL2RenderingContext.prototype[name] = function (object) {
          if (object) window.deletedGlObjects[kind] += 1;
          return original.call(this, object);
        };
      }
      window.contextMenus = [];
      window.addEventListener('contextmenu', (event) => window.contextMenus.push(event.defaultPrevented));
    });
    demo.page = page;
    demo.consoleLines = [];
    demo.pageErrors = [];
    page.on('console', (message) => demo.consoleLines.push({ type: message.type(), text: message.text() }));
    page.on('pageerror', (error) => demo.pageErrors.push(String(error)));
    pages.push(demo);
    await page.goto(url, { waitUntil: 'load' });
    await waitForLine(demo.consoleLines, (text) => text.startsWith('GLSL Version: '));
    demo.first = await demo.screenshot();
    assert.ok(demo.first.countLit(CONES) > 10000, 'the first frames show the cones');
    return demo;
  }

  lines() {
    return this.consoleLines.map((entry) => entry.text);
  }

  // The canvas once two pictures in a row show the same scene, so that the
  // last event's frame is on it.
  async screenshot(timeout = 15000) {
    const deadline = Date.now() + timeout;
    let previous = Picture.fromPng(await canvasPng(this.page));
    for (;;) {
      await sleep(50);
      const current = Picture.fromPng(await canvasPng(this.page));
      if ((sameScene(current, previous) && current.countLit([0, 0, WIDTH, HEIGHT]) > 0) ||
          Date.now() > deadline) {
        return current;
      }
      previous = current;
    }
  }

  async key(...names) {
    for (const name of names) await this.page.keyboard.press(name);
    await sleep(100);
  }

  // From and to points of the canvas (the page's heading is above it).
  async drag(button, [cx0, cy0], [cx1, cy1], steps = 10) {
    const box = await (await this.page.$('canvas')).boundingBox();
    const [x0, y0, x1, y1] = [box.x + cx0, box.y + cy0, box.x + cx1, box.y + cy1];
    const mouse = this.page.mouse;
    await mouse.move(x0, y0);
    await mouse.down({ button });
    for (let i = 1; i <= steps; ++i) {
      await mouse.move(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps);
      await sleep(20);
    }
    await mouse.up({ button });
    await sleep(100);
  }
}

// Saves the pictures of a failed comparison and names them.
function saved(name, pictures) {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  return Object.entries(pictures)
    .map(([which, picture]) => {
      const path = join(SCREENSHOT_DIR, `${name}-${which}.png`);
      writeFileSync(path, picture.toPng());
      return path;
    })
    .join(', ');
}

// Each comparison's figures go to the test's diagnostics.
let diagnostic = () => {};

function assertLikeDesktop(name, web, desk) {
  // All but a tiny share of the pixels within a few levels: the two drivers
  // round a few edge and texture pixels apart.
  const share = shareDiffering(web, desk, 3);
  diagnostic(`${name}: ${(share * 100).toFixed(4)}% of the pixels differ from the desktop's by ` +
             `more than 3 levels, ${(shareDiffering(web, desk, 0) * 100).toFixed(4)}% at all`);
  assert.ok(share < 0.001, `${name}: ${(share * 100).toFixed(3)}% of the pixels differ by more ` +
            `than 3 levels (${saved(name, { web, desktop: desk })})`);
}

function assertLinesLikeDesktop(name, web, desk) {
  const webLit = web.countLit(CONES);
  const deskLit = desk.countLit(CONES);
  const webAlone = shareUnmatched(web, desk, CONES);
  const deskAlone = shareUnmatched(desk, web, CONES);
  diagnostic(`${name}: ${webLit} lit pixels (desktop ${deskLit}); unmatched within one pixel: ` +
             `${(webAlone * 100).toFixed(2)}% of the page's, ${(deskAlone * 100).toFixed(2)}% of ` +
             `the desktop's; exactly the same lit pixels: ` +
             `${(shareUnmatched(web, desk, CONES, 0) * 100).toFixed(2)}% unmatched`);
  const where = () => saved(name, { web, desktop: desk });
  assert.ok(Math.abs(webLit - deskLit) < 0.05 * deskLit,
            `${name}: ${webLit} lit pixels against the desktop's ${deskLit} (${where()})`);
  assert.ok(webAlone < 0.02 && deskAlone < 0.02,
            `${name}: ${(webAlone * 100).toFixed(1)}% of the page's lit pixels and ` +
            `${(deskAlone * 100).toFixed(1)}% of the desktop's have no lit pixel of the other ` +
            `within one pixel (${where()})`);
}

afterEach(() => {
  diagnostic = () => {};
  // Whatever a test did, the page said nothing wrong.
  for (const demo of pages.splice(0)) {
    assert.deepEqual(demo.pageErrors, [], 'page errors');
    const problems = demo.consoleLines.filter(
      ({ type, text }) => !COMPOSITOR_NOTE.test(text) &&
        (type === 'error' || type === 'warning' || type === 'warn' ||
         /^\[\.WebGL-|^WebGL: |GL_INVALID|GL ERROR/.test(text)));
    assert.deepEqual(problems, [], 'errors and warnings on the console');
    demo.page.close().catch(() => {});
  }
});

describe('the demo in the browser', { timeout: 120000 }, () => {
  test('the console carries the start-up transcript', async () => {
    const demo = await Demo.open();
    const lines = demo.lines().filter((text) => !COMPOSITOR_NOTE.test(text));
    assert.deepEqual(lines.slice(0, REPORT.length + 1),
                     [...REPORT, 'GLFW window is created: 1500x500 (Framebuffer: 1500x500)']);
    assert.match(lines[REPORT.length + 1], /^OpenGL Version: OpenGL ES 3\.0 \(WebGL 2\.0/);
    assert.match(lines[REPORT.length + 2], /^GLSL Version: OpenGL ES GLSL ES 3\.00 /);
    assert.equal(lines.length, REPORT.length + 3, 'nothing else: ' + lines.join('\n'));
  });

  test('the first picture is the desktop program\'s', async (t) => {
    if (desktopSkip) return t.skip(desktopSkip);
    diagnostic = (text) => t.diagnostic(text);
    const demo = await Demo.open();
    assert.deepEqual(desktop.transcript.slice(0, REPORT.length + 1), demo.lines().slice(0, REPORT.length + 1));
    assertLikeDesktop('first', demo.first, desktop.first);
  });

  test('D gives the desktop\'s line, point and again fill pictures', async (t) => {
    if (desktopSkip) return t.skip(desktopSkip);
    diagnostic = (text) => t.diagnostic(text);
    const demo = await Demo.open();
    await demo.key('d');
    const lines = await demo.screenshot();
    await demo.key('d');
    const points = await demo.screenshot();
    await demo.key('d');
    const filled = await demo.screenshot();

    assert.ok(lines.countLit(CONES) < demo.first.countLit(CONES) / 2, 'lines are not filled');
    assert.ok(points.countLit(CONES) < lines.countLit(CONES), 'points light less than lines');
    assertLinesLikeDesktop('lines', lines, desktop.lines);
    assertLinesLikeDesktop('points', points, desktop.points);
    assertLikeDesktop('filled', filled, desktop.filled);
    assert.ok(sameScene(filled, demo.first), 'fill again is the first picture');
  });

  test('Space changes the overlay\'s stack line and the mesh, as on the desktop', async (t) => {
    diagnostic = (text) => t.diagnostic(text);
    const demo = await Demo.open();
    await demo.key('Space');
    const stacks1 = await demo.screenshot();
    // The parameter lines are 20 pixels apart from the top: base radius,
    // height, sector count, stack count, vertex count, index count.
    const band = (picture, line) => {
      const rows = [];
      for (let y = 20 * line; y < 20 * (line + 1); ++y) {
        rows.push(picture.rgb.subarray(y * WIDTH * 3, (y * WIDTH + 300) * 3).toString('hex'));
      }
      return rows.join('');
    };
    for (const line of [0, 1, 2]) assert.equal(band(stacks1, line), band(demo.first, line), `line ${line}`);
    for (const line of [3, 4, 5]) assert.notEqual(band(stacks1, line), band(demo.first, line), `line ${line}`);
    const mesh = (picture) => picture.rgb.subarray(CONES[1] * WIDTH * 3, CONES[3] * WIDTH * 3);
    assert.notDeepEqual(mesh(stacks1), mesh(demo.first), 'the mesh changed');
    if (desktopSkip) return t.skip(desktopSkip);
    assertLikeDesktop('stacks1', stacks1, desktop.stacks1);
    await demo.key(...Array(17).fill('Space'));
    assert.ok(sameScene(await demo.screenshot(), demo.first), '18 presses come back');
  });

  test('a left drag turns the cones and dragging back restores them', async () => {
    const demo = await Demo.open();
    await demo.drag('left', [750, 250], [840, 280]);
    const turned = await demo.screenshot();
    assert.ok(!sameScene(turned, demo.first), 'turned');
    await demo.drag('left', [840, 280], [750, 250]);
    assert.ok(sameScene(await demo.screenshot(), demo.first), 'turned back');
  });

  test('a right drag down brings the cones nearer, with no context menu', async () => {
    const demo = await Demo.open();
    await demo.drag('right', [750, 200], [750, 205]);
    const nearer = await demo.screenshot();
    const middle = [520, 40, 980, 480];
    assert.ok(nearer.countLit(middle) > demo.first.countLit(middle) * 1.1,
              `${nearer.countLit(middle)} lit pixels against ${demo.first.countLit(middle)}`);
    const menus = await demo.page.evaluate(() => window.contextMenus);
    assert.ok(menus.length > 0, 'the right button raised a contextmenu event');
    assert.ok(menus.every((prevented) => prevented), 'the page suppressed the menu');
  });

  test('Escape releases the GPU objects as on the desktop and ends with "Terminate program"', async () => {
    const demo = await Demo.open();
    const before = await demo.page.evaluate(() => ({ ...window.deletedGlObjects }));
    await demo.key('Escape');
    await waitForLine(demo.consoleLines, (text) => text === 'Terminate program', 10000);
    const deleted = await demo.page.evaluate(() => window.deletedGlObjects);
    // The cones' four buffers and two vertex arrays and the grid texture,
    // then the font's buffer, vertex array, atlas and program; the lighting
    // program goes with the context.
    assert.deepEqual(
      { buffer: deleted.buffer - before.buffer, vertexArray: deleted.vertexArray - before.vertexArray,
        texture: deleted.texture - before.texture, program: deleted.program - before.program },
      { buffer: 5, vertexArray: 3, texture: 2, program: 1 });
    // The loop has ended: no frame is drawn any more, and GLFW's shutdown
    // leaves the canvas empty (black) where the page keeps its place.
    await sleep(300);
    const afterwards = Picture.fromPng(await canvasPng(demo.page));
    assert.equal(afterwards.countLit([0, 0, afterwards.width, afterwards.height]), 0);
    const lines = demo.lines();
    assert.equal(lines.at(-1), 'Terminate program');
    assert.equal(lines.filter((text) => text === 'Terminate program').length, 1);
  });
});
