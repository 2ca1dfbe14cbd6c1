// The pages' files compressed as browsers accept them: Brotli first (the
// smallest), then gzip. serve.mjs compresses with these on the fly, and the
// build writes FILE.br and FILE.gz beside each file with the command below,
// for static hosts that serve such copies themselves.
//   node tools/web/compress.mjs FILE...
import { renameSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

// What is worth compressing: the program, its loader, its preloaded files
// (the grid picture is mostly runs) and the page.
export const COMPRESSED_TYPES = new Set(['.html', '.js', '.wasm', '.data']);

// In the order they are preferred, with the suffix of the copies on disk.
export const ENCODINGS = [
  {
    name: 'br',
    suffix: '.br',
    compress: (bytes) =>
      brotliCompressSync(bytes, {
        params: {
          [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
          [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        },
      }),
  },
  { name: 'gzip', suffix: '.gz', compress: (bytes) => gzipSync(bytes, { level: 9 }) },
];

export function isCompressed(file) {
  return COMPRESSED_TYPES.has(extname(file));
}

// The encoding to send for an Accept-Encoding header: the first of ENCODINGS
// that it accepts (q above 0, by name or through *), or null for the plain
// bytes.
export function chooseEncoding(acceptEncoding) {
  const accepted = new Map();
  for (const part of String(acceptEncoding || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    let quality = 1;
    for (const parameter of parameters) {
      const [key, value] = parameter.trim().split('=');
      if (key === 'q') quality = Number(value);
    }
    accepted.set(name, Number.isFinite(quality) ? quality : 0);
  }
  const wildcard = accepted.get('*');
  for (const encoding of ENCODINGS) {
    const quality = accepted.has(encoding.name) ? accepted.get(encoding.name) : wildcard;
    if (quality > 0) return encoding;
  }
  return null;
}

// Writes FILE.br and FILE.gz beside FILE, each first under a private name
// in the same folder and then renamed over the old copy, so that a server
// never sends half a copy.
export function writeCompressedCopies(file) {
  const bytes = readFileSync(file);
  for (const encoding of ENCODINGS) {
    const target = file + encoding.suffix;
    const partial = join(dirname(target), `.${basename(target)}.${process.pid}.partial`);
    try {
      writeFileSync(partial, encoding.compress(bytes), { mode: 0o644 });
      renameSync(partial, target);
    } catch (error) {
      rmSync(partial, { force: true });
      throw error;
    }
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('Usage: node compress.mjs FILE...');
    process.exit(2);
  }
  for (const file of files) {
    try {
      writeCompressedCopies(file);
    } catch (error) {
      console.error(`compress.mjs: ${file}: ${error.message}`);
      process.exit(1);
    }
  }
}
