#!/usr/bin/env node
// web-icons.mjs LOGO.svg OUT: the home-screen icons of the web build, drawn from the game's logo
// (content/art/ui/logo.svg): icon-192.png and icon-512.png (the logo on a rounded tile) and
// icon-maskable-192.png and icon-maskable-512.png (a full square whose logo keeps inside the middle
// 80 %, which a launcher's mask never cuts). Rendered with rsvg-convert (librsvg2-bin).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [logoFile, out] = process.argv.slice(2);
const BACKGROUND = "#8ecae6";  // the sky of the game's scenes, a light blue
const logo = fs.readFileSync(logoFile, "utf8").replace(/<\?xml[^>]*\?>/, "").replace(/<!--[\s\S]*?-->/g, "").trim();
const box = /viewBox="([^"]+)"/.exec(logo)[1].split(/[\s,]+/).map(Number);
const aspect = box[3] / box[2];

function icon(share, rounded) {
  const w = 512 * share, h = w * aspect;
  const inner = logo.replace(/<svg\b([^>]*?)\swidth="[^"]*"\s+height="[^"]*"/, `<svg$1 x="${(512 - w) / 2}" y="${(512 - h) / 2}" width="${w}" height="${h}"`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">` +
    `<rect width="512" height="512" rx="${rounded ? 96 : 0}" fill="${BACKGROUND}"/>${inner}</svg>`;
}

fs.mkdirSync(out, { recursive: true });
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-icons-"));
try {
  for (const [name, share, rounded] of [["icon", 0.88, true], ["icon-maskable", 0.7, false]]) {
    const svg = path.join(dir, name + ".svg");
    fs.writeFileSync(svg, icon(share, rounded));
    for (const size of [192, 512])
      execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", path.join(out, `${name}-${size}.png`), svg]);
  }
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
