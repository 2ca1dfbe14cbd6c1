// What the pages weigh on the wire and how the project's server compresses
// them: each page's whole first load in Chromium, counted by the DevTools
// protocol, stays within 300 KB; the server answers Accept-Encoding with
// Brotli, gzip or the plain bytes, says so (Content-Encoding, Vary), and
// never sends a stale copy; the build's .br and .gz copies hold their files.
//
//   CONE_WEB_DIR    the pages (build/web)
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, brotliDecompressSync, gunzipSync } from 'node:zlib';

import { launchChromium, waitForLine } from '../../tools/web/chromium.mjs';
import { serve } from '../../tools/web/serve.mjs';

const HERE = fileURLToPath(new URL('.', import.meta.url));
const ROOT = resolve(HERE, '..', '..');
const WEB_DIR = process.env.CONE_WEB_DIR || join(ROOT, 'build', 'web');

const MAX_FIRST_LOAD = 300 * 1000;

const DECODE = { br: brotliDecompressSync, gzip: gunzipSync, none: (bytes) => bytes };

// The raw answer: node's http client, unlike fetch, leaves the body as sent.
function get(url, headers = {}, method = 'GET') {
  return new Promise((resolvePromise, reject) => {
    const req = request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolvePromise({
        status: response.statusCode,
        headers: response.headers,
        body: Buffer.concat(chunks),
      }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the server compresses by Accept-Encoding', () => {
  let folder;
  let server;
  let url;
  // Text that compresses, so that a wrong encoding cannot pass as another.
  const script = Buffer.from('var cone = "cone";\n'.repeat(500));
  const picture = Buffer.from('\x89PNG not compressed again'.repeat(50));

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'cone-serve-'));
    writeFileSync(join(folder, 'page.js'), script);
    writeFileSync(join(folder, 'page.png'), picture);
    ({ server, url } = await serve(folder, 0));
  });

  after(() => {
    server?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  const cases = [
    { accept: 'gzip, deflate, br, zstd', encoding: 'br' },
    { accept: 'gzip', encoding: 'gzip' },
    { accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip' },
    { accept: 'br;q=0, *;q=0.1', encoding: 'gzip' },
    { accept: '*', encoding: 'br' },
    { accept: 'identity', encoding: 'none' },
    { accept: 'gzip;q=0, br;q=0', encoding: 'none' },
    { accept: null, encoding: 'none' },
  ];
  for (const { accept, encoding } of cases) {
    test(`Accept-Encoding ${accept === null ? '(none)' : JSON.stringify(accept)}: ${encoding}`, async () => {
      const headers = accept === null ? {} : { 'Accept-Encoding': accept };
      const answer = await get(`${url}page.js`, headers);
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], encoding === 'none' ? undefined : encoding);
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      assert.equal(Number(answer.headers['content-length']), answer.body.length);
      assert.deepEqual(DECODE[encoding](answer.body), script);
      if (encoding !== 'none') assert.ok(answer.body.length < script.length / 10, 'compressed');

      const head = await get(`${url}page.js`, headers, 'HEAD');
      assert.equal(head.headers['content-length'], answer.headers['content-length']);
      assert.equal(head.headers['content-encoding'], answer.headers['content-encoding']);
      assert.equal(head.body.length, 0);
    });
  }

  test('other files go as they are, whatever the browser accepts', async () => {
    const answer = await get(`${url}page.png`, { 'Accept-Encoding': 'br, gzip' });
    assert.equal(answer.headers['content-encoding'], undefined);
    assert.equal(answer.headers.vary, undefined);
    assert.deepEqual(answer.body, picture);
  });

  test('a copy beside the file is sent while it is as new, and never once the file is newer', async () => {
    // A copy that says something else shows which bytes were sent.
    const other = Buffer.from('var copy = 1;\n');
    writeFileSync(join(folder, 'page.js.br'), brotliCompressSync(other));
    const fresh = await get(`${url}page.js`, { 'Accept-Encoding': 'br' });
    assert.deepEqual(brotliDecompressSync(fresh.body), other);

    const longAgo = new Date(Date.now() - 3600 * 1000);
    utimesSync(join(folder, 'page.js.br'), longAgo, longAgo);
    const stale = await get(`${url}page.js`, { 'Accept-Encoding': 'br' });
    assert.deepEqual(brotliDecompressSync(stale.body), script);
    rmSync(join(folder, 'page.js.br'));
  });

  test('a file changed while served is compressed again', async () => {
    const first = await get(`${url}page.js`, { 'Accept-Encoding': 'gzip' });
    assert.deepEqual(gunzipSync(first.body), script);
    const changed = Buffer.from('var cone = "changed";\n'.repeat(400));
    writeFileSync(join(folder, 'page.js'), changed);
    const later = new Date(Date.now() + 2000);
    utimesSync(join(folder, 'page.js'), later, later);
    const second = await get(`${url}page.js`, { 'Accept-Encoding': 'gzip' });
    assert.deepEqual(gunzipSync(second.body), changed);
    writeFileSync(join(folder, 'page.js'), script);
  });
});

describe('the build\'s compressed copies', () => {
  const files = ['index.html', 'cone-demo.js', 'cone-demo.wasm', 'cone-demo.data',
                 'studio.html', 'cone-studio.js', 'cone-studio.wasm', 'cone-studio.data'];
  test('each page file has a .br and a .gz copy that decode to it', () => {
    for (const file of files) {
      const bytes = readFileSync(join(WEB_DIR, file));
      for (const [suffix, decode] of [['.br', brotliDecompressSync], ['.gz', gunzipSync]]) {
        assert.ok(existsSync(join(WEB_DIR, file + suffix)), `${file}${suffix}`);
        assert.ok(decode(readFileSync(join(WEB_DIR, file + suffix))).equals(bytes), `${file}${suffix} holds ${file}`);
      }
    }
  });
});

describe('each page\'s first load on the wire', { timeout: 120000 }, () => {
  let server;
  let url;
  let browser;

  before(async () => {
    ({ server, url } = await serve(WEB_DIR, 0));
    browser = await launchChromium();
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  // Every response's bytes as received (headers and body), by the DevTools
  // protocol, until `ready` says the page is up.
  async function firstLoad(path, ready) {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', { cacheDisabled: true });
    const requests = new Map();
    session.on('Network.responseReceived', ({ requestId, response }) => {
      requests.set(requestId, { url: response.url, encoding: response.headers['content-encoding'] ??
                                response.headers['Content-Encoding'] });
    });
    const finished = new Map();
    session.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      finished.set(requestId, encodedDataLength);
    });
    const consoleLines = [];
    page.on('console', (message) => consoleLines.push({ type: message.type(), text: message.text() }));
    await page.goto(url + path, { waitUntil: 'load' });
    await ready(page, consoleLines);
    await page.waitForNetworkIdle({ idleTime: 300 });
    await page.close();
    return [...requests].map(([id, response]) => ({ ...response, bytes: finished.get(id) ?? 0 }));
  }

  const pages = [
    {
      path: '',
      ready: (page, consoleLines) => waitForLine(consoleLines, (text) => text.startsWith('GLSL Version: ')),
      large: ['cone-demo.js', 'cone-demo.wasm', 'cone-demo.data'],
    },
    {
      path: 'studio.html',
      ready: (page) => page.waitForFunction(() => document.getElementById('report').textContent.length > 0,
                                            { timeout: 30000 }),
      large: ['cone-studio.js', 'cone-studio.wasm', 'cone-studio.data'],
    },
  ];
  for (const { path, ready, large } of pages) {
    test(`${path || 'index.html'} within ${MAX_FIRST_LOAD / 1000} KB`, async (t) => {
      const responses = await firstLoad(path, ready);
      const total = responses.reduce((sum, response) => sum + response.bytes, 0);
      t.diagnostic(responses.map((r) => `${r.url.slice(url.length) || 'index.html'}: ${r.bytes} bytes` +
                                 (r.encoding ? ` (${r.encoding})` : '')).join(', ') +
                   `; ${total} bytes in all`);
      for (const name of large) {
        const response = responses.find((r) => r.url.endsWith(name));
        assert.ok(response, `${name} was loaded`);
        assert.equal(response.encoding, 'br', `${name} came as Brotli`);
      }
      assert.ok(total <= MAX_FIRST_LOAD, `${total} bytes on the wire`);
    });
  }
});
