// three.js's GLTFLoader, in node, over glTF files: prints one JSON line per
// file with what it built: the node's name, and for each drawable its kind,
// its name and the name and kind of the object that holds it, counts, attributes
// (SHA-256 of the values as little-endian float32, read through three's own
// accessors), index SHA-256 (as uint32), material (and its name) and
// texture (size, wrap and filters, SHA-256 of the decoded pixels).
//
// Node has no createImageBitmap (nor ProgressEvent), which GLTFLoader's image loader needs: the
// one below decodes PNG files (8-bit gray, gray and alpha, RGB, RGBA, not
// interlaced) with node's zlib, so the texture goes through the loader's
// own path, blob: URL and fetch included.
//
//   node load_gltf_three.mjs FILE...
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import { inflateSync } from "node:zlib";
import * as THREE from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";

globalThis.self = globalThis;
// FileLoader reports the progress of the data: URI it fetches.
globalThis.ProgressEvent ??= class ProgressEvent extends Event {
    constructor(type, init = {}) {
        super(type);
        Object.assign(this, init);
    }
};

const CHANNELS = { 0: 1, 4: 2, 2: 3, 6: 4 };

function decodePng(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const signature = [137, 80, 78, 71, 13, 10, 26, 10];
    signature.forEach((b, i) => {
        if (bytes[i] !== b) throw new Error("not a PNG file");
    });
    let offset = 8, width = 0, height = 0, channels = 0;
    const idat = [];
    while (offset < bytes.length) {
        const length = view.getUint32(offset);
        const type = String.fromCharCode(...bytes.subarray(offset + 4, offset + 8));
        const data = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            width = view.getUint32(offset + 8);
            height = view.getUint32(offset + 12);
            if (data[8] !== 8 || data[10] !== 0 || data[11] !== 0 || data[12] !== 0)
                throw new Error("unsupported PNG: bit depth, compression, filter or interlace");
            channels = CHANNELS[data[9]];
            if (!channels) throw new Error(`unsupported PNG colour type ${data[9]}`);
        } else if (type === "IDAT") {
            idat.push(data);
        }
        offset += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    if (raw.length !== height * (stride + 1)) throw new Error("PNG scanlines of the wrong size");
    const pixels = new Uint8Array(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = pixels.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? out[i - channels] : 0;
            const b = up[i];
            const c = i >= channels ? up[i - channels] : 0;
            let predicted;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) >> 1; break;
            case 4: {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: throw new Error(`bad PNG filter ${filter}`);
            }
            out[i] = (line[i] + predicted) & 0xff;
        }
    }
    return { width, height, channels, pixels };
}

globalThis.createImageBitmap = async (blob) => {
    const image = decodePng(new Uint8Array(await blob.arrayBuffer()));
    return { ...image, close() {} };
};

function sha256(array) {
    return createHash("sha256").update(Buffer.from(array.buffer, array.byteOffset, array.byteLength)).digest("hex");
}

// Float32 values through the attribute's own getters, interleaved or not.
function attributeValues(attribute) {
    const values = new Float32Array(attribute.count * attribute.itemSize);
    const getters = ["getX", "getY", "getZ", "getW"];
    for (let i = 0; i < attribute.count; ++i)
        for (let k = 0; k < attribute.itemSize; ++k)
            values[i * attribute.itemSize + k] = attribute[getters[k]](i);
    return values;
}

function describe(object) {
    const geometry = object.geometry;
    const attributes = {};
    for (const [name, attribute] of Object.entries(geometry.attributes)) {
        attributes[name] = {
            count: attribute.count,
            itemSize: attribute.itemSize,
            interleaved: attribute.isInterleavedBufferAttribute === true,
            stride: attribute.isInterleavedBufferAttribute ? attribute.data.stride : null,
            sha256: sha256(attributeValues(attribute)),
        };
    }
    const index = geometry.index;
    const material = object.material;
    const map = material.map;
    return {
        kind: object.isLineSegments ? "LineSegments" : object.isMesh ? "Mesh" : object.type,
        name: object.name,
        parent: { name: object.parent.name, type: object.parent.type },
        attributes,
        indexCount: index ? index.count : 0,
        indexType: index ? index.array.constructor.name : null,
        indexSha256: index ? sha256(Uint32Array.from(index.array)) : null,
        materialName: material.name,
        material: {
            type: material.type,
            color: material.color.toArray(),
            metalness: material.metalness ?? null,
            roughness: material.roughness ?? null,
        },
        texture: map ? {
            width: map.image.width,
            height: map.image.height,
            channels: map.image.channels,
            pixelsSha256: sha256(map.image.pixels),
            flipY: map.flipY,
            wrapS: map.wrapS === THREE.RepeatWrapping ? "repeat" : map.wrapS,
            wrapT: map.wrapT === THREE.RepeatWrapping ? "repeat" : map.wrapT,
            minFilter: map.minFilter === THREE.LinearMipmapLinearFilter ? "linear-mipmap-linear" : map.minFilter,
            magFilter: map.magFilter === THREE.LinearFilter ? "linear" : map.magFilter,
            generateMipmaps: map.generateMipmaps,
        } : null,
    };
}

const loader = new GLTFLoader();
for (const file of process.argv.slice(2)) {
    const bytes = await readFile(file);
    const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    const gltf = await loader.parseAsync(data, "");
    const nodes = [];
    gltf.scene.traverse((object) => {
        if (object !== gltf.scene && object.parent === gltf.scene) nodes.push(object.name);
    });
    const drawables = [];
    gltf.scene.traverse((object) => {
        if (object.isMesh || object.isLine || object.isPoints) drawables.push(describe(object));
    });
    console.log(JSON.stringify({ file, nodes, generator: gltf.asset.generator, drawables }));
}
