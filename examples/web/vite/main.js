// A frustum wedge from cone-mesh-wasm in three.js, and its STL as a
// download: the package's .wasm reaches the page through Vite's handling
// of `new URL(..., import.meta.url)`, with no setting here.
import * as THREE from 'three';
import createConeMesh, { toBufferGeometry } from 'cone-mesh-wasm';

const cm = await createConeMesh();
const cone = cm.cone({ topRadius: 0.5, sweep: 270, sectors: 48, stacks: 4 });

const canvas = document.getElementById('view');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setSize(canvas.clientWidth, canvas.clientHeight, false);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x202428);
scene.add(new THREE.HemisphereLight(0xffffff, 0x404040, 1.5));
const light = new THREE.DirectionalLight(0xffffff, 2);
light.position.set(3, 4, 5);
scene.add(light);
const camera = new THREE.PerspectiveCamera(40, canvas.clientWidth / canvas.clientHeight, 0.1, 100);
camera.position.set(0, 1.5, 6);
camera.lookAt(0, 0, 0);
const materials = cone.parts.map((_, i) => new THREE.MeshStandardMaterial({ color: new THREE.Color().setHSL(i / cone.parts.length, 0.6, 0.55) }));
const mesh = new THREE.Mesh(toBufferGeometry(THREE, cone), materials);
mesh.rotation.set(0.4, 0.8, 0);
scene.add(mesh);
renderer.render(scene, camera);
document.getElementById('counts').textContent = `${cone.triangles.length / 3} triangles`;

document.getElementById('stl').addEventListener('click', () => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([cone.export('stl')]));
  link.download = 'wedge.stl';
  link.click();
});
document.body.dataset.ready = 'true';
