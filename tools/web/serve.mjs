// A static file server for build/web, on 127.0.0.1 only: what scripts/web.sh
// serves the page with, and what the browser tests and the screenshot start
// on a free port. WebAssembly must come as application/wasm, or the browser
// compiles it the slow way and says so on the console. The program, its
// loader, its data and the pages go compressed as the browser accepts
// (compress.mjs): a fresh copy beside the file (FILE.br, FILE.gz, which the
// build writes) as it is, or else compressed here once and kept in memory.
//   node tools/web/serve.mjs DIR [PORT]      (PORT 0: any free port)
import { createReadStream, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chooseEncoding, isCompressed } from './compress.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

function statOrNull(file) {
  try {
    return statSync(file);
  } catch {
    return null;
  }
}

// Resolves with the server and its address once it listens.
export function serve(directory, port = 0) {
  const root = resolve(directory);
  // file -> { key, encodings: { name: bytes } }, for files without a fresh
  // copy on disk: each is compressed once per change.
  const compressedInMemory = new Map();

  // The bytes to send for a file of these stats in this encoding: its copy
  // on disk when that is at least as new, read whole so that the length
  // sent is the length of what is sent.
  function encodedBytes(file, stats, encoding) {
    const copy = statOrNull(file + encoding.suffix);
    if (copy && copy.isFile() && copy.mtimeMs >= stats.mtimeMs) {
      return readFileSync(file + encoding.suffix);
    }
    const key = `${stats.mtimeMs}:${stats.size}`;
    let entry = compressedInMemory.get(file);
    if (!entry || entry.key !== key) {
      entry = { key, encodings: {} };
      compressedInMemory.set(file, entry);
    }
    entry.encodings[encoding.name] ??= encoding.compress(readFileSync(file));
    return entry.encodings[encoding.name];
  }

  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    let file = resolve(join(root, path));
    // Nothing outside the folder, whatever the path says.
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(404).end();
      return;
    }
    let stats;
    try {
      stats = statSync(file);
      if (stats.isDirectory()) {
        file = join(file, 'index.html');
        stats = statSync(file);
      }
    } catch {
      stats = null;
    }
    if (!stats || !stats.isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found\n');
      return;
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      // A rebuilt page is seen at the next load.
      'Cache-Control': 'no-cache',
    };
    let bytes = null;
    if (isCompressed(file)) {
      // Caches must keep the plain and the compressed answers apart.
      headers.Vary = 'Accept-Encoding';
      const encoding = chooseEncoding(request.headers['accept-encoding']);
      if (encoding) {
        try {
          bytes = encodedBytes(file, stats, encoding);
          headers['Content-Encoding'] = encoding.name;
        } catch {
          // unreadable now: the plain file's own error follows below
        }
      }
    }
    headers['Content-Length'] = bytes ? bytes.length : stats.size;
    if (request.method === 'HEAD') {
      response.writeHead(200, headers).end();
      return;
    }
    if (bytes) {
      response.writeHead(200, headers).end(bytes);
      return;
    }
    const stream = createReadStream(file);
    stream.once('open', () => {
      response.writeHead(200, headers);
      stream.pipe(response);
    });
    stream.once('error', () => {
      if (!response.headersSent) response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end();
    });
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolvePromise({ server, url: `http://127.0.0.1:${actual}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [directory, port = '8000'] = process.argv.slice(2);
  if (!directory) {
    console.error('Usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    const { url } = await serve(directory, Number(port));
    console.log(`Serving ${resolve(directory)} on ${url} (Ctrl+C stops)`);
  } catch (error) {
    console.error(`Cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  }
}
