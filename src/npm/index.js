// Cone meshes in JavaScript: cone-demo's generator and file writers, the
// ones the cone-mesh program runs, compiled to WebAssembly (cone-wasm.js
// and cone-wasm.wasm beside this file).
//
// The options of cone() are the rows of the generator's table of fields,
// as cone-mesh's options are: each value becomes the text cone-mesh's
// option would be given and is read and checked by the row itself, so the
// package takes and refuses what cone-mesh does, in its words. The names
// are the rows' in camelCase (top-radius as topRadius), the shading the
// boolean `smooth`, the up row's three numbers `direction`.
//
// A cone's arrays are JavaScript's own, copied out of the module's memory
// as soon as the cone is made: nothing is freed by hand, and no array
// is detached when that memory grows for a larger cone.
import createWasm from './cone-wasm.js';

// Bundlers that know this form (Vite, webpack) ship the file with what
// they build; Node.js reads it from the disk.
const WASM_URL = new URL('./cone-wasm.wasm', import.meta.url);

// The same file by the package's name (package.json.in), where Node.js
// finds it from a bundle in the project that installed the package.
const INSTALLED_WASM = 'cone-mesh-wasm/cone-wasm.wasm';

// Named apart so that no bundler for a browser tries to resolve it.
const NODE_FS = 'node:fs/promises';

const OK = 0;
const REFUSED = 1;

// cone::ExportOption's order.
const TAKES_TANGENTS = 4;

function typeName(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  return typeof value;
}

function isBytes(value) {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

function asBytes(value) {
  return value instanceof ArrayBuffer
    ? new Uint8Array(value)
    : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
}

// The compiled module from `source`: a WebAssembly.Module, the file's
// bytes, or its URL (the package's own file by default).
async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (isBytes(source)) return WebAssembly.compile(asBytes(source));
  // A URL given as text is the page's, as a link's would be.
  const url = new URL(source ?? WASM_URL, globalThis.document?.baseURI ?? WASM_URL);
  if (url.protocol === 'file:') {
    const { readFile } = await import(/* @vite-ignore */ /* webpackIgnore: true */ NODE_FS);
    try {
      return await WebAssembly.compile(await readFile(url));
    } catch (error) {
      // A bundle of this file (esbuild's for Node.js) runs from elsewhere:
      // the file is still in the installed package.
      if (error.code !== 'ENOENT' || source !== undefined || !import.meta.resolve) throw error;
      return WebAssembly.compile(await readFile(new URL(import.meta.resolve(INSTALLED_WASM))));
    }
  }
  const response = await fetch(url, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`cannot fetch ${url}: ${response.status} ${response.statusText}`);
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/wasm') && WebAssembly.compileStreaming) {
    return WebAssembly.compileStreaming(response);
  }
  // A server that answers the file's address with a page of its own (a
  // development server's index.html) would give a confusing compile error.
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d) {
    throw new Error(`${url} is not cone-wasm.wasm (the server sent ${type || 'no type'}): ` +
      'serve the package\'s cone-wasm.wasm at that address, or pass its URL or bytes as ' +
      'createConeMesh({ wasm })');
  }
  return WebAssembly.compile(bytes);
}

// The module's functions with texts in and out as JavaScript strings. A
// text goes in through the module's heap, not its stack, which a long text
// would overflow.
function bind(wasm) {
  const withText = (text, use) => {
    const size = wasm.lengthBytesUTF8(text) + 1;
    const pointer = wasm._malloc(size);
    if (pointer === 0) throw new Error(`out of memory for a text of ${size} bytes`);
    try {
      wasm.stringToUTF8(text, pointer, size);
      return use(pointer);
    } finally {
      wasm._free(pointer);
    }
  };
  const withBytes = (bytes, use) => {
    if (bytes === null) return use(0, 0);
    const pointer = wasm._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new Error(`out of memory for ${bytes.length} bytes`);
    try {
      wasm.HEAPU8.set(bytes, pointer);
      return use(pointer, bytes.length);
    } finally {
      wasm._free(pointer);
    }
  };
  const json = (pointer) => JSON.parse(wasm.UTF8ToString(pointer));
  // Copies of `count` elements at `pointer`, through the views of the
  // memory as it is now (they change when it grows).
  const floats = (pointer, count) => wasm.HEAPF32.slice(pointer >>> 2, (pointer >>> 2) + count);
  const indices = (pointer, count) => wasm.HEAPU32.slice(pointer >>> 2, (pointer >>> 2) + count);
  return { wasm, withText, withBytes, json, floats, indices, message: () => wasm.UTF8ToString(wasm._coneMessage()) };
}

// "top-radius" as "topRadius"; the shading is the boolean `smooth`.
function optionName(field) {
  if (field.kind === 'shading') return 'smooth';
  return field.name.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());
}

// The options of cone(), in the rows' order, in which they are read: the
// up row's axis word before its direction, which thus wins.
function makeOptions(fields) {
  const options = [];
  fields.forEach((field, row) => {
    options.push({ key: optionName(field), row, field, direction: false });
    if (field.kind === 'up') options.push({ key: 'direction', row, field, direction: true });
  });
  return options;
}

function wrongType(key, wanted, value) {
  return new TypeError(`cone() option '${key}' must be ${wanted}, not ${typeName(value)}`);
}

// The module reads texts up to their first NUL, which would cut the rest
// off unseen: no value may hold one (cone-mesh's arguments cannot).
function withoutNul(what, text) {
  if (text.includes('\0')) throw new RangeError(`${what} holds the character U+0000, which no value may hold`);
  return text;
}

// The text cone-mesh's option of the row would be given for `value`.
function optionText(option, value) {
  const { key, field } = option;
  if (option.direction) {
    if (!Array.isArray(value) && !ArrayBuffer.isView(value)) throw wrongType(key, 'three numbers', value);
    return Array.from(value, (n) => {
      if (typeof n !== 'number') throw wrongType(key, 'three numbers', n);
      return String(n);
    }).join(',');
  }
  switch (field.kind) {
    case 'number':
      if (typeof value !== 'number') throw wrongType(key, 'a number', value);
      return String(value);
    case 'count':
      if (typeof value !== 'number' && typeof value !== 'bigint') throw wrongType(key, 'a whole number', value);
      return String(value);
    case 'shading':
      if (typeof value !== 'boolean') throw wrongType(key, 'a boolean (true smooth, false flat)', value);
      return value ? 'smooth' : 'flat';
    case 'switch':
      if (typeof value !== 'boolean') throw wrongType(key, 'a boolean', value);
      return value ? '1' : '0';
    case 'tolerance':
      // null, as left out: none given.
      if (value === null) return '';
      if (typeof value !== 'number') throw wrongType(key, 'a number or null', value);
      return String(value);
    case 'caps':
      if (Array.isArray(value)) {
        if (value.some((word) => typeof word !== 'string')) throw wrongType(key, 'a string or an array of strings', value);
        return value.length === 0 ? 'none' : value.join(',');
      }
      if (typeof value !== 'string') throw wrongType(key, 'a string or an array of strings', value);
      return value;
    default:
      if (typeof value !== 'string') throw wrongType(key, 'a string', value);
      return value;
  }
}

// A row's text as the value of its option.
function optionValue(field, text) {
  switch (field.kind) {
    case 'number':
    case 'count':
      return Number(text);
    case 'shading':
      return text === 'smooth';
    case 'switch':
      return text === '1';
    case 'tolerance':
      return text === '' ? null : Number(text);
    default:
      return text;
  }
}

const EXPORT_OPTIONS = new Set(['ascii', 'lines', 'weld', 'exact', 'tangents', 'groups', 'texture', 'unit']);

function exportFlag(options, key) {
  const value = options[key];
  if (value === undefined) return false;
  if (typeof value !== 'boolean') throw new TypeError(`export() option '${key}' must be a boolean, not ${typeName(value)}`);
  return value;
}

// A cone: its arrays, parts, report and measures, made once. The arrays'
// contents are the caller's to change; the file is always the cone's.
class Cone {
  #exportFile;

  constructor(made, exportFile) {
    this.#exportFile = exportFile;
    Object.assign(this, made.arrays);
    this.parts = Object.freeze(made.parts.map(Object.freeze));
    this.report = made.report;
    this.bounds = Object.freeze(made.bounds);
    this.area = made.area;
    this.volume = made.volume;
    this.values = Object.freeze(made.values);
    Object.freeze(this);
  }

  // The file cone-mesh writes for this cone and these options, as bytes.
  export(format, options = {}) {
    return this.#exportFile(format, options);
  }
}

class ConeMesh {
  #api;
  #options;
  #tangentsRow;
  #upRow;

  constructor(api) {
    this.#api = api;
    const table = api.json(api.wasm._coneTable());
    this.#options = makeOptions(table.fields);
    this.#tangentsRow = table.fields.findIndex((field) => field.name === 'tangents');
    this.#upRow = table.fields.findIndex((field) => field.kind === 'up');
    this.formats = Object.freeze(table.formats);
    this.partNames = Object.freeze(table.parts);
    // The options as the table describes them, for a form of fields.
    this.options = Object.freeze(this.#options.map(({ key, field, direction }) => Object.freeze({
      name: key,
      option: field.name,
      kind: direction ? 'direction' : field.kind,
      words: direction ? 'X,Y,Z' : field.valueName || null,
      default: direction ? null : optionValue(field, field.default),
      help: field.help.replace(/\n/g, ' '),
    })));
  }

  cone(options = {}) {
    if (options === null || typeof options !== 'object') {
      throw new TypeError(`cone() takes an object of options, not ${typeName(options)}`);
    }
    for (const key of Object.keys(options)) {
      if (!this.#options.some((option) => option.key === key)) throw new TypeError(`cone() has no option '${key}'`);
    }
    const { wasm } = this.#api;
    wasm._coneBegin();
    for (const option of this.#options) {
      const value = options[option.key];
      if (value === undefined || (option.direction && value === null)) continue;
      this.#read(option.row, withoutNul(`cone() option '${option.key}'`, optionText(option, value)));
    }
    const status = wasm._coneMake();
    if (status !== OK) throw status === REFUSED ? new RangeError(this.#api.message()) : new Error(this.#api.message());
    try {
      const made = this.#made();
      const hasTangents = made.arrays.tangents !== null;
      return new Cone(made, (format, fileOptions) =>
        this.#exportFile(made.texts, made.direction, hasTangents, format, fileOptions));
    } finally {
      wasm._coneRelease();
    }
  }

  #read(row, text) {
    const { wasm } = this.#api;
    if (this.#api.withText(text, (pointer) => wasm._coneRead(row, pointer)) !== OK) {
      throw new RangeError(this.#api.message());
    }
  }

  #made() {
    const { wasm, floats, indices, json } = this.#api;
    const vertices = wasm._coneVertexCount();
    const tangents = wasm._coneArray(3);
    const arrays = {
      positions: floats(wasm._coneArray(0), 3 * vertices),
      normals: floats(wasm._coneArray(1), 3 * vertices),
      texcoords: floats(wasm._coneArray(2), 2 * vertices),
      tangents: tangents === 0 ? null : floats(tangents, 4 * vertices),
      interleaved: floats(wasm._coneArray(4), 8 * vertices),
      triangles: indices(wasm._coneArray(5), wasm._coneIndexCount()),
      lines: indices(wasm._coneArray(6), wasm._coneLineIndexCount()),
    };
    const measure = wasm._coneMeasure() >>> 3;
    const m = wasm.HEAPF64.slice(measure, measure + 9);
    const { texts, direction } = json(wasm._coneValues());
    const values = {};
    for (const option of this.#options) {
      values[option.key] = option.direction
        ? (direction === '' ? null : direction.split(',').map(Number))
        : optionValue(option.field, texts[option.row]);
    }
    return {
      arrays,
      parts: json(wasm._coneParts()),
      report: wasm.UTF8ToString(wasm._coneReport()),
      bounds: { min: [m[0], m[1], m[2]], max: [m[3], m[4], m[5]] },
      area: m[6],
      volume: m[8] === 1 ? m[7] : null,
      values,
      texts,
      direction,
    };
  }

  #exportFile(texts, direction, hasTangents, format, options) {
    const { wasm, withText, withBytes, message } = this.#api;
    if (typeof format !== 'string') throw new TypeError(`export() format must be a string, not ${typeName(format)}`);
    if (options === null || typeof options !== 'object') {
      throw new TypeError(`export() takes an object of options, not ${typeName(options)}`);
    }
    for (const key of Object.keys(options)) {
      if (!EXPORT_OPTIONS.has(key)) throw new TypeError(`export() has no option '${key}'`);
    }
    const formatIndex = withText(withoutNul('export() format', format), (pointer) => wasm._coneFormat(pointer));
    if (formatIndex < 0) throw new RangeError(message());
    const weld = exportFlag(options, 'weld');
    const exact = exportFlag(options, 'exact');
    if (weld && exact) throw new Error('weld and exact together: a file is one or the other');
    // Unless told, the file has the cone's tangents where the format takes
    // them, as cone-mesh --tangents writes them; elsewhere it is the file of
    // the cone without them, as cone-mesh writes it without --tangents.
    const tangents = options.tangents === undefined
      ? hasTangents && wasm._coneFormatTakes(formatIndex, TAKES_TANGENTS) === 1
      : exportFlag(options, 'tangents');
    let texture = null;
    if (options.texture !== undefined) {
      if (!isBytes(options.texture)) {
        throw new TypeError(`export() option 'texture' must be a BMP file's bytes, not ${typeName(options.texture)}`);
      }
      texture = asBytes(options.texture);
    }
    // The cone again from its values, with tangents only where the file
    // has them; asked for from a cone without, they are refused after the
    // format's rules.
    wasm._coneBegin();
    texts.forEach((text, row) => {
      this.#read(row, row === this.#tangentsRow ? (tangents && hasTangents ? '1' : '0') : text);
      if (direction !== '' && row === this.#upRow) this.#read(row, direction);
    });
    if (options.unit !== undefined && typeof options.unit !== 'string') {
      throw new TypeError(`export() option 'unit' must be a string, not ${typeName(options.unit)}`);
    }
    // The unit's word as cone-mesh's --unit takes it; "" for none.
    const unit = withoutNul("export() option 'unit'", options.unit ?? '');
    const status = withText(unit, (unitPointer) => withBytes(texture, (pointer, size) => wasm._coneExport(
      formatIndex, exportFlag(options, 'ascii'), exportFlag(options, 'lines'), exact ? 1 : weld ? 2 : 0,
      tangents ? 1 : 0, exportFlag(options, 'groups'), pointer, size, unitPointer)));
    try {
      if (status !== OK) throw new Error(message());
      const data = wasm._coneFileData();
      return wasm.HEAPU8.slice(data, data + wasm._coneFileSize());
    } finally {
      wasm._coneFileRelease();
    }
  }
}

// The generator, once its WebAssembly module is loaded. `wasm` is where the
// module comes from when it is not beside this file: its URL, its bytes or
// a compiled WebAssembly.Module.
export default async function createConeMesh({ wasm: source } = {}) {
  const compiled = await compile(source);
  let fail;
  const failed = new Promise((_, reject) => {
    fail = reject;
  });
  const wasm = await Promise.race([
    createWasm({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled), fail);
        return {};
      },
    }),
    failed,
  ]);
  return new ConeMesh(bind(wasm));
}

// A THREE.BufferGeometry of the cone, `THREE` being the caller's three.js:
// position, normal, uv (the texture coordinates as glTF has them, t from
// the top of the image: a texture for them wants flipY = false, as
// three.js's glTF loader sets it) and, when the cone has them, tangent; the
// triangles as its index, one group per part (material index i for the
// part parts[i], named in userData.parts). The arrays are shared, not
// copied.
export function toBufferGeometry(THREE, cone) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(cone.positions, 3));
  geometry.setAttribute('normal', new THREE.BufferAttribute(cone.normals, 3));
  geometry.setAttribute('uv', new THREE.BufferAttribute(cone.texcoords, 2));
  if (cone.tangents) geometry.setAttribute('tangent', new THREE.BufferAttribute(cone.tangents, 4));
  geometry.setIndex(new THREE.BufferAttribute(cone.triangles, 1));
  cone.parts.forEach((part, i) => geometry.addGroup(part.start, part.count, i));
  geometry.boundingBox = new THREE.Box3(new THREE.Vector3(...cone.bounds.min), new THREE.Vector3(...cone.bounds.max));
  geometry.userData.parts = cone.parts.map((part) => part.name);
  return geometry;
}
