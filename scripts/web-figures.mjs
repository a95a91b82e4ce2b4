#!/usr/bin/env node
// web-figures.mjs --site DIR [--out FILE]: measures the web build as a phone player meets it, in one
// sitting, in headless Chromium (scripts/web-browser.mjs): the bytes the server sends and the time to
// the home screen on a first and a second visit, plain and throttled to 9 Mbit/s with 60 ms latency,
// and the longest the loading bar stood still meanwhile (and a first visit at 1.6 Mbit/s, 300 ms);
// frames per second while playing at device pixel ratio 3 (390 x 844); the bytes written to IndexedDB
// per level (two levels of the built-in player from a fresh start); the wasm and data sizes. Prints
// the figures and writes them to --out. --serve FILE: the web-serve.mjs to serve with.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { launchBrowser, openPage, sleep, HOME_AT, countSent } from "./web-browser.mjs";

const opt = { site: "build/web", out: "", browser: "chromium", serve: new URL("./web-serve.mjs", import.meta.url).href };
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const figures = [];
const say = (line) => { figures.push(line); console.log(line); };

// (--serve names another web-serve.mjs, as an older build shipped it.)
const { startServer } = await import(opt.serve.includes("://") ? opt.serve : path.resolve(opt.serve));
// Every byte the server writes, over all its connections.
const site = await startServer({ root: opt.site, port: 0 });
const sent = countSent(site);
const base = `http://127.0.0.1:${site.address().port}/`;

// IndexedDB writes, counted in the page: the bytes of every value put.
const COUNT_IDB = `(() => {
  const size = (v, depth = 0) => v == null || depth > 4 ? 0 : ArrayBuffer.isView(v) || v instanceof ArrayBuffer ? v.byteLength :
    typeof v === "string" ? v.length : typeof v === "number" || typeof v === "boolean" ? 8 :
    typeof v === "object" ? Object.entries(v).reduce((n, [k, x]) => n + k.length + size(x, depth + 1), 0) : 0;
  window.plovaneIdb = { bytes: 0, puts: 0 };
  for (const name of ["put", "add"]) {
    const original = IDBObjectStore.prototype[name];
    IDBObjectStore.prototype[name] = function (value, key) {
      window.plovaneIdb.bytes += size(value) + size(key); ++window.plovaneIdb.puts;
      return original.apply(this, arguments);
    };
  }
})();`;

// The loading bar's width as it changes, until the game's first frame hides it.
const WATCH_BAR = `window.plovaneBar = []; const plovaneBarTimer = setInterval(() => {
  const bar = document.querySelector("#bar > div"), loading = document.getElementById("loading");
  if (!bar || !loading) return;
  if (loading.style.display === "none") { clearInterval(plovaneBarTimer); return; }
  const last = window.plovaneBar[window.plovaneBar.length - 1];
  if (!last || last[1] !== bar.style.width) window.plovaneBar.push([performance.now(), bar.style.width]);
}, 20);`;
// The longest the bar stood still between its first move and the first frame, and where.
const BAR_STALL = `(() => { const b = window.plovaneBar, end = Module.plovaneFirstFrameAt || performance.now(); let worst = [0, ""];
  for (let i = 0; i < b.length; ++i) { const until = i + 1 < b.length ? b[i + 1][0] : end; if (until - b[i][0] > worst[0]) worst = [until - b[i][0], b[i][1]]; }
  return worst; })()`;

async function visits(label, throttle, which = ["first", "second"]) {
  const browser = launchBrowser({ browser: opt.browser });
  try {
    const page = await openPage(browser, { metrics: { width: 390, height: 844, deviceScaleFactor: 3 }, beforeLoad: WATCH_BAR });
    if (throttle)
      await page.send("Network.emulateNetworkConditions", { offline: false, latency: throttle.ms,
        downloadThroughput: throttle.bits / 8, uploadThroughput: throttle.bits / 8 });
    for (const visit of which) {
      const from = sent();
      await page.go(base + "?seed=1&events");
      const home = await page.waitFor(HOME_AT, 60000);
      const stall = await page.eval(BAR_STALL);
      await sleep(4000);  // what the page fetches after it starts (the offline copy) counts too
      say(`${label}, ${visit} visit: ${((sent() - from) / 1e3).toFixed(1)} kB sent by the server, ` +
        `home screen at ${home ? Math.round(home) + " ms" : "never"}; the loading bar stood still at most ` +
        `${Math.round(stall[0])} ms (at ${stall[1]})`);
    }
  } finally {
    await browser.close();
  }
}

try {
  for (const name of ["plovane.wasm", "plovane.data"]) {
    const raw = fs.readFileSync(path.join(opt.site, name));
    const br = fs.existsSync(path.join(opt.site, name + ".br")) ? fs.statSync(path.join(opt.site, name + ".br")).size
      : zlib.brotliCompressSync(raw).length;
    say(`${name}: ${(raw.length / 1e6).toFixed(2)} MB, ${(br / 1e6).toFixed(2)} MB with Brotli`);
  }
  await visits("plain", false);
  await visits("9 Mbit/s, 60 ms", { bits: 9e6, ms: 60 });
  await visits("1.6 Mbit/s, 300 ms", { bits: 1.6e6, ms: 300 }, ["first"]);

  const browser = launchBrowser({ browser: opt.browser });
  try {
    // Frames per second while the built-in player plays, at ratio 3.
    const page = await openPage(browser, { metrics: { width: 390, height: 844, deviceScaleFactor: 3 }, beforeLoad: COUNT_IDB });
    await page.go(base + "?seed=1&events&autoplay&levels=1");
    await page.waitEvent((e) => e.event === "level_started", 60000);
    await sleep(1500);
    const fps = await page.eval(`new Promise((done) => { let n = 0; const t0 = performance.now();
      const tick = () => { ++n; if (performance.now() - t0 < 5000) requestAnimationFrame(tick); else done(n * 1000 / (performance.now() - t0)); };
      requestAnimationFrame(tick); })`);
    const buffer = await page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
    say(`frames per second at ratio 3 (390 x 844): ${fps.toFixed(1)}, drawing buffer ${buffer.join(" x ")}`);

    // IndexedDB bytes per level, from a fresh start.
    await page.send("Storage.clearDataForOrigin", { origin: base.slice(0, -1), storageTypes: "indexeddb" });
    await page.setMetrics({ width: 390, height: 844, deviceScaleFactor: 1 });
    await page.go(base + "?seed=1&events&autoplay&levels=2");
    await page.waitFor("Module.plovaneExitStatus !== undefined", 300000);
    await sleep(2000);
    const idb = await page.eval("window.plovaneIdb");
    say(`IndexedDB writes over two levels from a fresh start: ${(idb.bytes / 1e3).toFixed(1)} kB in ${idb.puts} puts, ` +
      `${(idb.bytes / 2e3).toFixed(1)} kB per level`);
  } finally {
    await browser.close();
  }
} finally {
  site.close();
  site.closeAllConnections?.();
}
if (opt.out) fs.writeFileSync(opt.out, figures.join("\n") + "\n");
