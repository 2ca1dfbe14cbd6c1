// The browser build's deflate (detail/Deflate.cpp): pako, a port of zlib's
// deflate that makes the same bytes as the zlib of cone-mesh's native
// build for the same level, window, memory level, dictionary and flushes.
// pako itself comes before this, as conePako (cmake/Web.cmake wraps its
// deflate build), or, in the mesh page, as the global that its
// pako-deflate.js defines, which the page loads before its first 3MF.
mergeInto(LibraryManager.library, {
  $coneDeflaters: [],

  // A raw deflate stream that starts from the dictionary's bytes; -1 when
  // pako refuses the options.
  cone_deflate_begin__deps: ['$coneDeflaters'],
  cone_deflate_begin: function (level, windowBits, memoryLevel, dictionary, dictionarySize) {
    const options = {
      level: level, windowBits: windowBits, memLevel: memoryLevel, raw: true, chunkSize: 1 << 18,
    };
    if (dictionarySize > 0) options.dictionary = HEAPU8.slice(dictionary, dictionary + dictionarySize);
    let deflater;
    try {
      deflater = new conePako.Deflate(options);
    } catch (error) {
      return -1;
    }
    deflater.pending = [];
    // pako reuses its output buffer: what it hands over is copied.
    deflater.onData = function (chunk) { this.pending.push(chunk.slice()); };
    let handle = coneDeflaters.indexOf(null);
    if (handle < 0) handle = coneDeflaters.length;
    coneDeflaters[handle] = deflater;
    return handle;
  },

  // The text through the stream, ended with a sync flush (zlib's
  // Z_SYNC_FLUSH, 2) or, `last`, the stream's end (Z_FINISH, 4). The bytes
  // made, in memory from malloc that the caller frees, their count at
  // outSize; null when there is no memory for them.
  cone_deflate_push__deps: ['$coneDeflaters', 'malloc'],
  cone_deflate_push: function (handle, data, size, last, outSize) {
    const deflater = coneDeflaters[handle];
    deflater.push(HEAPU8.subarray(data, data + size), last ? 4 : 2);
    let total = 0;
    for (const chunk of deflater.pending) total += chunk.length;
    const out = _malloc(Math.max(total, 1));
    if (!out) return 0;
    // malloc may have grown the memory: HEAPU8 is looked up after it.
    let at = out;
    for (const chunk of deflater.pending) {
      HEAPU8.set(chunk, at);
      at += chunk.length;
    }
    deflater.pending = [];
    HEAPU32[outSize >> 2] = total;
    return out;
  },

  cone_deflate_end__deps: ['$coneDeflaters'],
  cone_deflate_end: function (handle) {
    if (handle >= 0) coneDeflaters[handle] = null;
  },
});
