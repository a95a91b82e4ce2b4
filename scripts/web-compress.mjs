#!/usr/bin/env node
// web-compress.mjs DIR: writes DIR/plovane-build.js, the build's version (a digest of the bytes of
// every file the page uses) and those files with their sizes, which the service worker keeps for
// offline play and the loading bar counts; then a .br (Brotli, best) and a .gz (gzip -9) copy beside
// each file the page downloads, for web-serve to send to browsers that accept them, and prints the
// sizes; DIR/sizes.txt keeps them.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const dir = process.argv[2] || "build/web";
const files = ["index.html", "plovane-build.js", "plovane-saves.js", "plovane-page.js", "sw.js", "manifest.webmanifest", "plovane-data.js",
  "plovane.js", "plovane.wasm", "plovane.data"];
// What the offline copy holds (the service worker itself is the browser's to keep).
const kept = [...files.filter((f) => f !== "sw.js"),
  ...fs.readdirSync(dir).filter((f) => /^icon-.*\.png$/.test(f)).sort()];
{
  const digest = crypto.createHash("sha256");
  const sizes = {};
  for (const name of kept) {
    if (name === "plovane-build.js") continue;
    const bytes = fs.readFileSync(path.join(dir, name));
    digest.update(name + "\0" + bytes.length + "\0").update(bytes);
    sizes[name] = bytes.length;
  }
  const build = { version: digest.digest("hex").slice(0, 16), files: { "plovane-build.js": 0, ...sizes } };
  const text = "// Written by scripts/web-compress.mjs: this build's version and files (bytes).\n" +
    `self.plovaneBuild = ${JSON.stringify(build)};\n`;
  const file = path.join(dir, "plovane-build.js");
  if (!fs.existsSync(file) || fs.readFileSync(file, "utf8") !== text) fs.writeFileSync(file, text);
}
const lines = [];
const total = { raw: 0, br: 0, gz: 0 };
const heavy = { raw: 0, br: 0, gz: 0 };  // wasm + data
for (const name of files) {
  const file = path.join(dir, name);
  if (!fs.existsSync(file)) continue;
  const raw = fs.readFileSync(file);
  // Copies newer than their file are kept: Brotli at its best takes a while.
  const fresh = (copy) => fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= fs.statSync(file).mtimeMs;
  let br, gz;
  if (fresh(file + ".br") && fresh(file + ".gz")) {
    br = fs.readFileSync(file + ".br");
    gz = fs.readFileSync(file + ".gz");
  } else {
    br = zlib.brotliCompressSync(raw, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
    });
    gz = zlib.gzipSync(raw, { level: 9 });
    fs.writeFileSync(file + ".br", br);
    fs.writeFileSync(file + ".gz", gz);
  }
  for (const t of [total, ...(name.endsWith(".wasm") || name.endsWith(".data") ? [heavy] : [])]) {
    t.raw += raw.length; t.br += br.length; t.gz += gz.length;
  }
  lines.push(`${name.padEnd(18)} ${String(raw.length).padStart(10)} ${String(br.length).padStart(10)} ${String(gz.length).padStart(10)}`);
}
const row = (label, t) => `${label.padEnd(18)} ${String(t.raw).padStart(10)} ${String(t.br).padStart(10)} ${String(t.gz).padStart(10)}`;
const text = [`${"file".padEnd(18)} ${"bytes".padStart(10)} ${"brotli".padStart(10)} ${"gzip".padStart(10)}`,
  ...lines, row("wasm + data", heavy), row("all", total)].join("\n") + "\n";
fs.writeFileSync(path.join(dir, "sizes.txt"), text);
process.stdout.write(text);
