// The installed page's icons, drawn in the editor's colours: its dark
// ground, a block of the buttons' red, and a ring with a tail (the Q of the
// masthead) in the title's white. Written as PNG with node's own zlib; the
// drawing stays inside the middle 80 %, so that a launcher may cut the icon
// to a circle ("maskable").

import { deflateSync } from "node:zlib";

const kGround = [25, 25, 25];
const kButton = [111, 29, 28];
const kTitle = [236, 236, 236];
const kSamples = 4;  // per pixel and axis, for smooth edges

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
}

// RGB rows (each after its filter byte 0) as a PNG file.
function png(size, rgb) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header),
        chunk("IDAT", deflateSync(rgb, { level: 9 })),
        chunk("IEND", Buffer.alloc(0)),
    ]);
}

// The colour at a point of the unit square.
function colourAt(x, y) {
    const dx = x - 0.5, dy = y - 0.5;
    const radius = Math.hypot(dx, dy);
    const ring = Math.abs(radius - 0.17) < 0.045;
    // The tail: a short stroke down to the right from the ring.
    const along = (dx + dy) / Math.SQRT2, across = (dx - dy) / Math.SQRT2;
    const tail = along > 0.12 && along < 0.3 && Math.abs(across) < 0.04;
    if (ring || tail) return kTitle;
    const block = Math.max(Math.abs(dx), Math.abs(dy)) < 0.34;
    return block ? kButton : kGround;
}

export function appIcon(size) {
    const rgb = Buffer.alloc(size * (1 + 3 * size));
    for (let row = 0; row < size; ++row) {
        const line = row * (1 + 3 * size);
        rgb[line] = 0;
        for (let column = 0; column < size; ++column) {
            const sum = [0, 0, 0];
            for (let sy = 0; sy < kSamples; ++sy) {
                for (let sx = 0; sx < kSamples; ++sx) {
                    const colour = colourAt((column + (sx + 0.5) / kSamples) / size, (row + (sy + 0.5) / kSamples) / size);
                    for (let c = 0; c < 3; ++c) sum[c] += colour[c];
                }
            }
            for (let c = 0; c < 3; ++c) rgb[line + 1 + 3 * column + c] = Math.round(sum[c] / (kSamples * kSamples));
        }
    }
    return png(size, rgb);
}

export const kIconSizes = [192, 512];
