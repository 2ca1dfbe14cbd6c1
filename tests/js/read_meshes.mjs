// Loads mesh files with three.js's own loaders, as a web page would, and
// prints what each gave as one JSON line: node read_meshes.mjs FILE...
// (.obj: OBJLoader; .ply: PLYLoader; .stl: STLLoader). A file a loader
// throws on gives {"file", "error"} instead, and the run goes on.
import { readFileSync } from 'node:fs';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { PLYLoader } from 'three/examples/jsm/loaders/PLYLoader.js';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';

function attributes(geometry) {
    return Object.keys(geometry.attributes).sort();
}

// Positions of the drawn elements in order: three.js's OBJ and STL
// geometries are not indexed, so each corner has its own position.
function describe(geometry) {
    return {
        attributes: attributes(geometry),
        positions: geometry.attributes.position ? geometry.attributes.position.count : 0,
        indices: geometry.index ? geometry.index.count : null,
    };
}

function read(file) {
    const bytes = readFileSync(file);
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    if (file.endsWith('.obj')) {
        const group = new OBJLoader().parse(bytes.toString('utf8'));
        return {
            objects: group.children.map((child) => ({
                name: child.name,
                type: child.type,
                ...describe(child.geometry),
            })),
        };
    }
    if (file.endsWith('.ply'))
        return describe(new PLYLoader().parse(buffer));
    if (file.endsWith('.stl'))
        return describe(new STLLoader().parse(buffer));
    throw new Error('no loader for this extension');
}

for (const file of process.argv.slice(2)) {
    let result;
    try {
        result = { file, ...read(file) };
    } catch (error) {
        result = { file, error: String(error && error.stack ? error.stack : error) };
    }
    process.stdout.write(JSON.stringify(result) + '\n');
}
