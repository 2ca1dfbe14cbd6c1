// Pictures of the canvas as RGB rows, top row first, and the comparisons the
// browser tests make between them and the desktop program's.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../js/package.json', import.meta.url));
const { PNG } = require('pngjs');

export const WIDTH = 1500;
export const HEIGHT = 500;

export class Picture {
  constructor(width, height, rgb) {
    this.width = width;
    this.height = height;
    this.rgb = rgb;
  }

  static fromPng(buffer) {
    const png = PNG.sync.read(buffer);
    const rgb = Buffer.alloc(png.width * png.height * 3);
    for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) {
      rgb[j] = png.data[i];
      rgb[j + 1] = png.data[i + 1];
      rgb[j + 2] = png.data[i + 2];
    }
    return new Picture(png.width, png.height, rgb);
  }

  static fromRgb(buffer) {
    return new Picture(WIDTH, HEIGHT, buffer);
  }

  toPng() {
    const png = new PNG({ width: this.width, height: this.height });
    for (let i = 0, j = 0; j < this.rgb.length; i += 4, j += 3) {
      png.data[i] = this.rgb[j];
      png.data[i + 1] = this.rgb[j + 1];
      png.data[i + 2] = this.rgb[j + 2];
      png.data[i + 3] = 255;
    }
    return PNG.sync.write(png);
  }

  // Brighter than the cleared background in any channel.
  lit(x, y) {
    const i = (y * this.width + x) * 3;
    return this.rgb[i] > 8 || this.rgb[i + 1] > 8 || this.rgb[i + 2] > 8;
  }

  countLit([x0, y0, x1, y1]) {
    let count = 0;
    for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) count += this.lit(x, y);
    return count;
  }
}

// Everything but the frame-rate text in the top-right corner, which
// changes by itself (as tests/e2e/harness.py leaves it out): 200 x 20
// window units, at `unit` pixels of the picture to a unit (1 for the
// desktop's 1500 x 500; a picture may say its own, see pixelsPerUnit).
export function inScene(x, y, width = WIDTH, unit = 1) {
  return !(y < 20 * unit && x >= width - 200 * unit);
}

// A picture's pixels per window unit: its own if it says, else as if its
// window were 1500 units wide.
function pixelsPerUnit(picture) {
  return picture.unit ?? picture.width / WIDTH;
}

// The cones, below the parameter lines and above the hint.
export const CONES = [0, 130, WIDTH, 470];

// The share of scene pixels whose channels differ by more than `levels`.
export function shareDiffering(a, b, levels = 3) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const unit = pixelsPerUnit(a);
  let differing = 0;
  let total = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (!inScene(x, y, a.width, unit)) continue;
      ++total;
      const i = (y * a.width + x) * 3;
      if (Math.abs(a.rgb[i] - b.rgb[i]) > levels || Math.abs(a.rgb[i + 1] - b.rgb[i + 1]) > levels ||
          Math.abs(a.rgb[i + 2] - b.rgb[i + 2]) > levels) {
        ++differing;
      }
    }
  }
  return differing / total;
}

// Line and point pictures come from two rasterisers (llvmpipe's polygon
// mode on the desktop, SwiftShader's lines and points in the browser), which
// may light a neighbouring pixel for the same edge. The share of `a`'s lit
// pixels in `region` with no lit pixel of `b` within `radius` pixels.
export function shareUnmatched(a, b, region, radius = 1) {
  const [x0, y0, x1, y1] = region;
  let lit = 0;
  let unmatched = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = x0; x < x1; ++x) {
      if (!a.lit(x, y)) continue;
      ++lit;
      let found = false;
      for (let dy = -radius; dy <= radius && !found; ++dy) {
        for (let dx = -radius; dx <= radius && !found; ++dx) {
          const nx = x + dx;
          const ny = y + dy;
          found = nx >= 0 && ny >= 0 && nx < b.width && ny < b.height && b.lit(nx, ny);
        }
      }
      unmatched += !found;
    }
  }
  return lit ? unmatched / lit : 0;
}

export function sameScene(a, b) {
  return shareDiffering(a, b, 0) === 0;
}
