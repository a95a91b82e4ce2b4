#!/usr/bin/env node
// web-test.mjs --site DIR --desktop PLOVANE --out DIR: plays the web build in headless Chromium.
// Serves DIR on 127.0.0.1 (a free port), drives Debian's chromium over the DevTools protocol on a
// pipe (no debugging port), with WebGL 2 on SwiftShader, in a fresh profile, and checks:
//   1. the home screen renders (screenshot; layout compared with the desktop build's home screen)
//      and its first frame comes within 4 s of page load;
//   2. a touch on Start starts the level;
//   3. the built-in player passes three levels, the event lines arriving on the console;
//   4. a reload keeps the progress: the next run goes on from level 4, on the map chosen last;
//   5. a loopback configuration service (127.0.0.1:5000) choosing the second network is honoured,
//      on a phone-sized screen at twice the pixel density, where a mouse click starts a level too;
//   6. a bad option in the address ends the program with the usage status;
//   7. in Chinese, the home screen's texts are drawn (the shipped font holds their glyphs);
//   8. a phone on its side is asked to turn upright, in Chinese and in English;
//   9. each replay of --replays (tests/replays) plays in the browser to the digest the desktop's
//      plays it to, and else the first event where the two builds part is named; a level recorded in
//      the page (?record) is offered as a download that the desktop plays to the same digest;
// and, on a phone (390 x 844 at ratio 3): the manifest and its icons; the drawing-buffer cap; a
// second visit's bytes (the service worker answers); an offline reload that reaches the home screen
// and plays a level; a new build taken at the next start; two tabs (the second shows a message and runs nothing; its button hands the game
// over, which goes on from the first tab's level and coins); the error page for a bad option, a bad
// settings text and a missing WebGL 2; vibrate called with the switch on and not with it off; a hidden
// page that gains no game time and suspends its audio; the safe-area layout.
// Writes the screenshots and figures.txt to --out; ends with "N passed, N failed".
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { startServer } from "./web-serve.mjs";
import { launchBrowser as launch, openPage as open, sleep, HOME_AT, countSent } from "./web-browser.mjs";

const opt = { site: "build/web", desktop: "build/play/plovane", out: "build/web-test", browser: "chromium",
  replays: "tests/replays" };
for (let i = 2; i < process.argv.length; i += 2) opt[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
fs.mkdirSync(opt.out, { recursive: true });
// Every console line of every page load, as it comes.
const consoleLog = path.join(opt.out, "console.txt");
fs.writeFileSync(consoleLog, "");

const WIDTH = 540, HEIGHT = 960;
const FIRST_FRAME_LIMIT_MS = 4000;
const LAYOUT_LIKENESS = 0.5;  // edge-map correlation: the same screen from the two builds measured 0.6, the run 0.4
const CONFIG_PORT = 5000;
const CONFIG_PATH = "/q5/sqzhuhkz/648";
const SECOND_NETWORK = "穿山甲";
// Where the middle of the home screen's Start button is, as a share of the screen: centred, anchored
// to the bottom, so higher up on a taller screen (seen on the screenshots); a level_started event
// shows that the touch or click did land on it.
const START_AT = { x: 0.5, y: 0.8 };         // 540 x 960
const START_AT_PHONE = { x: 0.5, y: 0.83 };  // 360 x 740

let passed = 0, failed = 0;
const figures = [];
function check(name, ok, detail = "") {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}
const launchBrowser = () => launch({ browser: opt.browser, width: WIDTH, height: HEIGHT });
const openPage = (browser, more = {}) => open(browser, { consoleLog, ...more });

// ---- The loopback configuration service -------------------------------------------------------------
async function startConfigService() {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const cors = { "Access-Control-Allow-Origin": "*" };
    if (req.url !== CONFIG_PATH) { res.writeHead(404, cors).end(); return; }
    res.writeHead(200, { ...cors, "Content-Type": "application/json; charset=utf-8" });
    res.end(JSON.stringify({ id: "1", game: "Plovane", type_android_en: SECOND_NETWORK, type_android_cn: SECOND_NETWORK,
      type_ios_en: SECOND_NETWORK, type_ios_cn: SECOND_NETWORK }));
  });
  // The game's port is fixed; another program's test may hold it for a moment: wait up to a minute.
  const listen = () => new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(CONFIG_PORT, "127.0.0.1", () => resolve({ server, requests }));
  });
  for (let tries = 0; ; ++tries) {
    try {
      return await listen();
    } catch (error) {
      if (error.code !== "EADDRINUSE" || tries >= 120) throw error;
      await sleep(500);
    }
  }
}

// ---- Layout: the web's home screen against the desktop's --------------------------------------------
function desktopHome(file) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-desktop-"));
  execFileSync(opt.desktop, ["--seed", "1", "--data-dir", data, "--screenshot", file, "--at", "4.5"],
    { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, stdio: "ignore" });
  fs.rmSync(data, { recursive: true, force: true });
}
// Layout likeness of two pictures: the correlation (1 same, 0 unrelated) of their edge maps, grey, at
// a quarter of the size and blurred, so that where things are counts and their shades do not.
function edges(file) {
  return execFileSync("convert", [file, "-colorspace", "Gray", "-resize", `${WIDTH / 2}x${HEIGHT / 2}!`, "-edge", "1",
    "-blur", "0x3", "-resize", `${WIDTH / 10}x${HEIGHT / 10}!`, "-depth", "8", "gray:-"]);
}
function layoutLikeness(a, b) {
  const x = edges(a), y = edges(b), n = x.length;
  let mx = 0, my = 0;
  for (let i = 0; i < n; ++i) { mx += x[i]; my += y[i]; }
  mx /= n; my /= n;
  let sxy = 0, sxx = 0, syy = 0;
  for (let i = 0; i < n; ++i) {
    const dx = x[i] - mx, dy = y[i] - my;
    sxy += dx * dy; sxx += dx * dx; syy += dy * dy;
  }
  return sxy / Math.sqrt(sxx * syy || 1);
}

// What the server sends for `name` to a browser that accepts Brotli and gzip: encoding and bytes.
function download(base, name) {
  return new Promise((resolve, reject) => {
    http.get(base + name, { headers: { "Accept-Encoding": "gzip, deflate, br" } }, (res) => {
      let bytes = 0;
      res.on("data", (d) => { bytes += d.length; });
      res.on("end", () => resolve({ encoding: res.headers["content-encoding"] || "identity", bytes,
        type: res.headers["content-type"] }));
    }).on("error", reject);
  });
}

// ---- Replays on both builds ------------------------------------------------------------------------
const DIGEST_LINE = /plovane: replay digest ([0-9a-f]{16})/;
// An event as the digest counts it: "t" in whole milliseconds, the keys sorted.
function reduced(e) {
  const copy = { ...e, t: Math.round(e.t * 1000) };
  return JSON.stringify(Object.fromEntries(Object.entries(copy).sort(([a], [b]) => (a < b ? -1 : 1))));
}
async function checkReplays(page) {
  const names = fs.readdirSync(opt.replays).filter((f) => f.endsWith(".jsonl")).sort();
  const served = path.join(opt.site, "test-replays");
  fs.mkdirSync(served, { recursive: true });
  try {
    for (const name of names) {
      const file = path.join(opt.replays, name);
      fs.copyFileSync(file, path.join(served, name));
      // Both builds play it whatever content it was recorded with: what is compared is their digests.
      const desktop = spawnSync(opt.desktop, ["--headless", "--replay", file, "--replay-anyway", "--events"],
        { encoding: "utf8" });
      const desktopDigest = (DIGEST_LINE.exec(desktop.stderr) || [])[1];
      const desktopEvents = desktop.stdout.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
      const started = Date.now();
      await page.go(base + `?replay=test-replays/${encodeURIComponent(name)}&replay-anyway&events&headless`);
      const status = await page.waitFor("Module.plovaneExitStatus !== undefined && String(Module.plovaneExitStatus)", 600000);
      const webDigest = (DIGEST_LINE.exec(page.lines.find((l) => DIGEST_LINE.test(l)) || "") || [])[1];
      figures.push(`replay ${name}: ${((Date.now() - started) / 1000).toFixed(1)} s in the browser, digest ${webDigest}`);
      let detail = `desktop ${desktopDigest} (status ${desktop.status}), browser ${webDigest} (status ${status})`;
      if (desktopDigest && webDigest && desktopDigest !== webDigest) {
        const a = desktopEvents.map(reduced), b = page.events.map(reduced);
        let i = 0;
        while (i < a.length && i < b.length && a[i] === b[i]) ++i;
        detail += `; first difference at event ${i + 1}: desktop ${a[i] || "(none)"}, browser ${b[i] || "(none)"}`;
      }
      check(`the replay ${name} plays the same game in the browser as on the desktop`,
        desktop.status === 0 && status === "0" && desktopDigest && desktopDigest === webDigest, detail);
    }
  } finally {
    fs.rmSync(served, { recursive: true, force: true });
  }
}

// ---- The phone: installable, offline, one game per device, errors, haptics, page life, safe areas ------
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
const BUSY = "Plovane is open in another tab.";
const SECOND_VISIT_LIMIT = 20000;  // bytes
// Before the page's own scripts: navigator.vibrate records its calls; "#no-webgl2" in the address takes
// WebGL 2 away, "#no-locks" the Web Locks; plovaneHide(true/false) hides and shows the page as a phone's browser does when the
// player switches apps.
const STAND_INS = `
  if (location.hash === "#no-locks") Object.defineProperty(Navigator.prototype, "locks", { configurable: true, get: () => undefined });
  window.plovaneVibrations = [];
  Object.defineProperty(navigator, "vibrate", { configurable: true, value: (p) => { window.plovaneVibrations.push(p); return true; } });
  if (location.hash === "#no-webgl2") {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === "webgl2" ? null : getContext.call(this, type, ...rest); };
  }
  window.plovaneHide = (hidden) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event("visibilitychange"));
  };`;
const MESSAGE = `(() => { const m = document.getElementById("message"); return getComputedStyle(m).display === "none" ? "" : m.innerText; })()`;
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
function fetchBytes(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, type: res.headers["content-type"], body: Buffer.concat(parts) }));
    }).on("error", reject);
  });
}
const clearSaves = (page) => page.send("Storage.clearDataForOrigin", { origin: base.slice(0, -1), storageTypes: "indexeddb" });

async function phoneCases(browser) {
  const page = await openPage(browser, { metrics: PHONE, beforeLoad: STAND_INS });

  // The manifest and its icons, as the browser reads them from the page.
  await page.go(base + "?seed=1&events");
  await page.waitFor(HOME_AT, 30000);
  {
    const got = await page.send("Page.getAppManifest");
    let manifest = {};
    try { manifest = JSON.parse(got.data); } catch { /* checked below */ }
    const icons = manifest.icons || [];
    const problems = [...(got.errors || []).map((e) => e.message)];
    for (const icon of icons) {
      const file = await fetchBytes(new URL(icon.src, got.url).href);
      const [w, h] = file.status === 200 ? pngSize(file.body) : [0, 0];
      if (file.type !== "image/png" || `${w}x${h}` !== icon.sizes) problems.push(`${icon.src}: ${file.type} ${w}x${h}, said ${icon.sizes}`);
    }
    const sizes = (purpose) => icons.filter((i) => (i.purpose || "any").split(" ").includes(purpose)).map((i) => parseInt(i.sizes, 10));
    const manifestFile = await fetchBytes(got.url);
    const loadingColour = await page.eval(`getComputedStyle(document.body).backgroundColor`);
    const ok = problems.length === 0 && manifest.name === "Plovane" && manifest.short_name &&
      ["standalone", "fullscreen"].includes(manifest.display) && manifest.orientation === "portrait" &&
      manifest.background_color === "#000000" && manifest.theme_color === "#000000" && loadingColour === "rgb(0, 0, 0)" &&
      Math.max(...sizes("any")) >= 512 && Math.min(...sizes("any")) <= 192 && Math.max(...sizes("maskable")) >= 512 &&
      manifestFile.type === "application/manifest+json";
    check("the manifest and its icons", ok, `${got.url}; ${icons.map((i) => `${i.src} ${i.sizes} ${i.purpose}`).join(", ")}` +
      (problems.length ? `; ${problems.join("; ")}` : ""));
  }

  // The drawing buffer at ratio 3: two device pixels per CSS pixel, the browser scales it up.
  {
    const [w, h, cssW, cssH, ratio] = await page.eval(`(() => { const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
      return [c.width, c.height, r.width, r.height, window.plovaneDevicePixelRatio()]; })()`);
    check("the drawing buffer is capped at 2 pixels per CSS pixel", ratio === 3 && w === cssW * 2 && h === cssH * 2 && cssW === PHONE.width,
      `${w} x ${h} for ${cssW} x ${cssH} CSS pixels at ratio ${ratio}`);
  }

  // Landscape: the page asks for the phone upright.
  {
    await page.setMetrics({ ...PHONE, width: PHONE.height, height: PHONE.width });
    await sleep(300);
    const upright = await page.eval(`[getComputedStyle(document.getElementById("upright")).display, document.getElementById("upright").innerText]`);
    check("a phone on its side is asked to turn upright", upright[0] === "flex" && upright[1].includes("Turn your phone upright"), upright.join(": "));
    const t1 = await page.eval("Module._plovane_web_game_seconds()");
    await sleep(1000);
    const t2 = await page.eval("Module._plovane_web_game_seconds()");
    await page.setMetrics(PHONE);
    await sleep(1000);
    const t3 = await page.eval("Module._plovane_web_game_seconds()");
    check("on its side the game waits under the message and goes on upright", t2 === t1 && t3 > t2,
      `game time ${t1.toFixed(2)} → ${t2.toFixed(2)} on its side, ${t3.toFixed(2)} upright again`);
  }

  // A second visit with nothing changed: the service worker's copy answers.
  {
    await page.waitFor("navigator.serviceWorker.ready.then((r) => !!r.active)", 15000);
    const from = sent();
    await page.go(base + "?seed=1&events");
    const home = await page.waitFor(HOME_AT, 30000);
    await sleep(2000);
    const bytes = sent() - from;
    const controlled = await page.eval("!!navigator.serviceWorker.controller");
    figures.push(`second visit: ${bytes} bytes from the server, home screen at ${Math.round(home)} ms`);
    check("a second visit transfers at most 20 KB", controlled && home && bytes <= SECOND_VISIT_LIMIT,
      `${bytes} bytes, ${controlled ? "" : "not "}controlled by the service worker`);
  }

  // Offline: the server gone, a reload reaches the home screen and the built-in player passes a level.
  {
    site.closeAllConnections();
    await new Promise((r) => site.close(r));
    await page.go(base + "?seed=1&events&autoplay&levels=1");
    const home = await page.waitFor(HOME_AT, 30000);
    const passedOffline = await page.waitEvent((e) => e.event === "level_passed", 120000);
    const network = page.events.find((e) => e.event === "ad_network");
    check("with the server stopped, a reload starts the game and plays a level", home && passedOffline && network && network.network === "Admob",
      (home ? (passedOffline ? `level ${passedOffline.level} passed` : "no level passed") : "no home screen") +
      `; ${network ? network.network : "no"} ad network`);
    site = await startServer({ root: opt.site, port: sitePort });
    sent = countSent(site);
  }

  // A new build: the first start after it still plays the kept version while the new one is fetched;
  // the next start plays the new one, and the kept copy of the old one is gone.
  {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-site-"));
    fs.cpSync(opt.site, copy, { recursive: true });
    const buildFile = path.join(copy, "plovane-build.js");
    for (const suffix of [".br", ".gz"]) fs.rmSync(buildFile + suffix, { force: true });
    const old = await page.eval("self.plovaneBuild.version");
    fs.writeFileSync(buildFile, fs.readFileSync(buildFile, "utf8").replace(`"version":"${old}"`, `"version":"${old}-next"`));
    const serve = async (root) => {
      site.closeAllConnections();
      await new Promise((r) => site.close(r));
      site = await startServer({ root, port: sitePort });
      sent = countSent(site);
    };
    await serve(copy);
    await page.go(base + "?seed=1&events");
    await page.waitFor(HOME_AT, 30000);
    const first = await page.eval("self.plovaneBuild.version");
    const swapped = await page.waitFor(`caches.keys().then((k) => k.join(",") === "plovane-${old}-next")`, 20000);
    await page.go(base + "?seed=1&events");
    await page.waitFor(HOME_AT, 30000);
    const next = await page.eval("self.plovaneBuild.version");
    check("a new build is fetched in the background, played from the next start, and the old copy deleted",
      first === old && swapped && next === `${old}-next`, `started ${first}, then ${next}; caches: ${await page.eval("caches.keys().then((k) => k.join(' '))")}`);
    await serve(opt.site);
    fs.rmSync(copy, { recursive: true, force: true });
  }

  // One game per device: tab A plays a level; tab B, the same address, shows the message and runs no
  // game; its button makes A store, stop and show the message, and B goes on from A's level and coins.
  // Then the same where the browser has no locks (a page at a plain http:// address of the network).
  let b = null;
  await clearSaves(page);
  await page.close();  // it holds the game
  for (const [how, hash] of [["", ""], [" (without locks)", "#no-locks"]]) {
    const a = await openPage(browser, { metrics: PHONE, beforeLoad: STAND_INS });
    await a.go(base + "?seed=1&events&autoplay&levels=1" + hash);
    const aPassed = await a.waitEvent((e) => e.event === "level_passed", 120000);
    await a.waitFor("Module.plovaneExitStatus !== undefined && !Module.plovaneSavesPending()", 30000);
    const aCoins = [...a.events].reverse().find((e) => e.event === "coins");
    b = await openPage(browser, { metrics: PHONE, beforeLoad: STAND_INS });
    await b.go(base + "?seed=1&events&autoplay&levels=1" + hash);
    await b.waitFor(MESSAGE, 10000);
    await sleep(1500);
    const bMessage = await b.eval(MESSAGE);
    const bRuns = await b.eval("typeof Module.FS !== 'undefined'");
    check("a second tab shows the message and runs no game" + how, bMessage.startsWith(BUSY) && !bRuns && b.events.length === 0,
      `"${bMessage.split("\n")[0]}", ${b.events.length} event lines`);
    await b.eval(`document.querySelector("#message button").click()`);
    const bStarted = await b.waitEvent((e) => e.event === "level_started", 60000);
    const bCoins = await b.waitEvent((e) => e.event === "coins", 120000);
    const aMessage = await a.waitFor(MESSAGE, 5000);
    const sameLevel = aPassed && bStarted && bStarted.level === aPassed.level + 1;
    const sameCoins = aCoins && bCoins && bCoins.total - bCoins.amount === aCoins.total;
    check("the tab that takes over goes on from the first tab's level and coins, and the first shows the message" + how,
      sameLevel && sameCoins && aMessage && aMessage.startsWith(BUSY),
      `A passed level ${aPassed && aPassed.level} with ${aCoins && aCoins.total} coins; B started level ` +
      `${bStarted && bStarted.level} from ${bCoins ? bCoins.total - bCoins.amount : "?"} coins; A: "${(aMessage || "").split("\n")[0]}"`);
    await b.waitFor("Module.plovaneExitStatus !== undefined", 120000);
    await a.close();
    await b.close();
  }
  b = await openPage(browser, { metrics: PHONE, beforeLoad: STAND_INS });

  // Errors on the page: whatever ends the program shows its line and what to do, within a second.
  for (const [what, address, status] of [
    ["a bad option", "?levels=0", 2],
    ["a bad settings text", "?settings=" + encodeURIComponent("{\"offline\": tru"), 2],
    ["no WebGL 2", "?seed=3#no-webgl2", 1],
  ]) {
    await b.go(base + address);
    const exited = await b.waitFor("Module.plovaneExitStatus !== undefined", 30000);
    await sleep(1000);
    const [exitStatus, exitedAt, shownAt, loadingShown] = await b.eval(`[Module.plovaneExitStatus, Module.plovaneExitedAt,
      Module.plovaneErrorShownAt, getComputedStyle(document.getElementById("loading")).display !== "none"]`);
    const message = await b.eval(MESSAGE);
    const firstLine = message.split("\n")[0];
    const printed = b.lines.some((l) => l === firstLine && l.startsWith("plovane:"));
    check(`the error page for ${what}`, exited && exitStatus === status && shownAt - exitedAt < 1000 && !loadingShown && printed &&
      message.split("\n").length >= 2, `status ${exitStatus}: "${message.replace(/\n+/g, " | ")}"`);
  }

  // Haptics: a crash into an obstacle vibrates for 300 ms with the switch on, and not at all with it off.
  {
    await clearSaves(b);
    await b.go(base + "?seed=1&events&stage=failure");
    await b.waitEvent((e) => e.event === "stage_reached", 60000);
    const on = await b.eval("window.plovaneVibrations");
    await b.go(base + "?seed=1&events&stage=settings-off");
    await b.waitEvent((e) => e.event === "stage_reached", 60000);
    await b.waitFor("!Module.plovaneSavesPending()", 5000);
    await b.go(base + "?seed=1&events&stage=failure");
    const failed = await b.waitEvent((e) => e.event === "stage_reached", 60000);
    const off = await b.eval("window.plovaneVibrations");
    check("vibrate is called with the switch on and not with it off", on.length === 1 && on[0] === 300 && failed && off.length === 0,
      `on: [${on}], off: [${off}]`);
  }

  // A hidden page: no game time passes, the audio context is suspended and the saves are stored.
  {
    await b.go(base + "?seed=1&events&autoplay");
    await b.waitEvent((e) => e.event === "level_started", 60000);
    await sleep(1000);
    const before = await b.eval("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
    await b.eval("plovaneHide(true)");
    await sleep(300);
    const t1 = await b.eval("Module._plovane_web_game_seconds()");
    await sleep(2000);
    const [t2, state, pending] = await b.eval("[Module._plovane_web_game_seconds(), Module.SDL2.audioContext.state, Module.plovaneSavesPending()]");
    await b.eval("plovaneHide(false)");
    await sleep(1000);
    const t3 = await b.eval("Module._plovane_web_game_seconds()");
    check("a hidden page gains no game time and suspends its audio", before === "running" && t2 === t1 && state === "suspended" &&
      !pending && t3 > t2, `audio ${before} then ${state}; game time ${t1.toFixed(2)} → ${t2.toFixed(2)} hidden, ${t3.toFixed(2)} shown again`);
  }

  // Safe areas of 47 px at the top and 34 px at the bottom: the game and the page's button keep out.
  {
    await b.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 47, bottom: 34 } });
    await b.go(base + "?seed=1&events");
    await b.waitFor(HOME_AT, 30000);
    await sleep(1500);
    await b.screenshot(path.join(opt.out, "safe-area-web.png"));
    const [canvasTop, canvasBottom, buttonTop] = await b.eval(`[document.getElementById("canvas").getBoundingClientRect().top,
      document.getElementById("canvas").getBoundingClientRect().bottom, document.getElementById("fullscreen").getBoundingClientRect().top]`);
    check("the safe-area layout keeps the game out of the insets", canvasTop >= 47 && canvasBottom <= PHONE.height - 34 && buttonTop >= 47,
      `canvas ${canvasTop} to ${canvasBottom} of ${PHONE.height}, button at ${buttonTop}`);
    await b.send("Emulation.setSafeAreaInsetsOverride", { insets: {} });
  }
  await b.close();
}

async function checkBrowserRecording(browser, page) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-downloads-"));
  try {
    await browser.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.go(base + "?record&seed=3&autoplay&levels=1&events");
    await page.waitFor("Module.plovaneExitStatus !== undefined && String(Module.plovaneExitStatus)", 300000);
    let file = null;
    for (let i = 0; i < 100 && !file; ++i, await sleep(100)) {
      const found = fs.readdirSync(downloads).find((f) => f.endsWith(".jsonl"));
      if (found) file = path.join(downloads, found);
    }
    const desktop = file ? spawnSync(opt.desktop, ["--headless", "--replay", file], { encoding: "utf8" }) : null;
    if (file) fs.copyFileSync(file, path.join(opt.out, "recorded-in-browser.jsonl"));
    check("a level recorded in the browser is offered as a download and plays the same on the desktop",
      desktop && desktop.status === 0 && /matches the recording/.test(desktop.stderr),
      file ? `${fs.statSync(file).size} bytes; desktop: ${desktop.stderr.trim()}` : "no download");
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
}

// ---- The run ---------------------------------------------------------------------------------------
let site = await startServer({ root: opt.site, port: 0 });
const sitePort = site.address().port;
const base = `http://127.0.0.1:${sitePort}/`;
let sent = countSent(site);

// The download: wasm and data, as sent, within 4 MB (and gzip alone would do too).
{
  const wasm = await download(base, "plovane.wasm"), data = await download(base, "plovane.data");
  const sent = wasm.bytes + data.bytes;
  const gzip = ["plovane.wasm", "plovane.data"].reduce((n, f) => n + fs.statSync(path.join(opt.site, f + ".gz")).size, 0);
  figures.push(`download of wasm + data: ${(sent / 1e6).toFixed(2)} MB as sent (${wasm.encoding}), ${(gzip / 1e6).toFixed(2)} MB with gzip, ` +
    `${((fs.statSync(path.join(opt.site, "plovane.wasm")).size + fs.statSync(path.join(opt.site, "plovane.data")).size) / 1e6).toFixed(2)} MB uncompressed`);
  check("wasm and data download compressed within 4 MB", sent <= 4e6 && gzip <= 4e6 && wasm.encoding !== "identity" &&
    wasm.type === "application/wasm", `${sent} bytes, ${wasm.encoding}, ${wasm.type}`);
}
const browser = launchBrowser();
let config = null;
try {
  const page = await openPage(browser);

  // 1. Home screen, first frame. (--seconds with a fraction: the browser's own number reading.)
  await page.go(base + "?seed=1&events&seconds=900.5");
  const home = await page.waitEvent((e) => e.event === "scene_loaded" && e.build_index >= 1, 30000);
  check("the home screen's scene loads", !!home, home ? home.scene : "no scene_loaded after the loading scene");
  const firstFrame = await page.waitFor("Module.plovaneFirstFrameAt", 1000);
  const homeAt = await page.eval(`(Module.plovaneLines.find(([, l]) => /"scene_loaded".*"build_index":[1-9]/.test(l)) || [])[0]`);
  await sleep(1800);  // the panels settle
  const webHome = path.join(opt.out, "home-web.png");
  await page.screenshot(webHome);
  figures.push(`first frame: ${Math.round(firstFrame)} ms after page load`);
  figures.push(`home screen scene active: ${Math.round(homeAt)} ms after page load (the loading scene lasts 2.55 s of game time)`);
  check("the first frame comes within 4 s of page load", firstFrame > 0 && firstFrame <= FIRST_FRAME_LIMIT_MS,
    `${Math.round(firstFrame)} ms`);
  const desktopShot = path.join(opt.out, "home-desktop.png");
  desktopHome(desktopShot);
  const likeness = layoutLikeness(desktopShot, webHome);
  execFileSync("convert", [desktopShot, webHome, "+append", path.join(opt.out, "home-desktop-web.png")]);
  figures.push(`home screen layout likeness to the desktop's: ${likeness.toFixed(3)} (edge-map correlation)`);
  check("the home screen is laid out as on the desktop", likeness >= LAYOUT_LIKENESS, `likeness ${likeness.toFixed(3)}`);
  const network = page.events.find((e) => e.event === "ad_network");
  check("without a configuration service the first network is used", network && network.network === "Admob",
    network ? network.network : "no ad_network event");

  // 2. A touch on Start.
  const before = page.events.length;
  await page.touch(WIDTH * START_AT.x, HEIGHT * START_AT.y);
  const started = await page.waitEvent((e) => e.event === "level_started", 5000, before);
  check("a touch on Start starts the level", !!started, started ? `map ${started.map}, level ${started.level}` : "no level_started");
  await sleep(1500);
  const runShot = path.join(opt.out, "run-web.png");
  await page.screenshot(runShot);
  // The measure tells screens apart: the run, without the home screen's controls, is less alike.
  const runLikeness = layoutLikeness(desktopShot, runShot);
  figures.push(`the run's likeness to the desktop's home screen: ${runLikeness.toFixed(3)}`);
  check("the run is told apart from the home screen", runLikeness < LAYOUT_LIKENESS, `likeness ${runLikeness.toFixed(3)}`);

  // 3. Three levels by the built-in player, on a fresh save.
  await page.send("Storage.clearDataForOrigin", { origin: base.slice(0, -1), storageTypes: "indexeddb" });
  const playStart = Date.now();
  await page.go(base + "?seed=1&events&autoplay&levels=3");
  if (await page.waitEvent((e) => e.event === "level_passed", 120000)) {
    await sleep(1500);  // the victory panel comes up
    await page.screenshot(path.join(opt.out, "victory-web.png"));
  }
  const exited = await page.waitFor("Module.plovaneExitStatus !== undefined", 300000);
  const passedLevels = page.events.filter((e) => e.event === "level_passed");
  const lastPassed = passedLevels[passedLevels.length - 1];
  figures.push(`three autoplayed levels: ${((Date.now() - playStart) / 1000).toFixed(1)} s of real time`);
  check("the built-in player passes three levels", exited && passedLevels.length === 3 &&
    !page.events.some((e) => e.event === "level_failed"), `${passedLevels.length} level_passed events`);
  check("the event lines reach the console", page.events.some((e) => e.event === "exit" && e.reason === "levels") &&
    page.events.some((e) => e.event === "pref"), `${page.events.length} event lines`);
  const stored = await page.waitFor("Module.plovaneSavedAt > 0 && !Module.plovaneSavesPending()", 5000);
  check("the saves are stored after the last change", !!stored);

  // 4. Reload: the progress is there.
  await page.go(base + "?seed=1&events&autoplay&levels=1");
  const next = await page.waitEvent((e) => e.event === "level_started", 30000);
  const nextScene = page.events.find((e) => e.event === "scene_loaded" && e.build_index >= 1);
  const warmFirst = await page.eval("Module.plovaneFirstFrameAt");
  const warmHome = await page.eval(`(Module.plovaneLines.find(([, l]) => /"scene_loaded".*"build_index":[1-9]/.test(l)) || [])[0]`);
  figures.push(`on a reload (code and data cached): first frame ${Math.round(warmFirst)} ms, home screen scene ${Math.round(warmHome)} ms`);
  check("a reload keeps the progress", next && lastPassed && next.level === lastPassed.level + 1 &&
    nextScene && nextScene.scene === `Map${lastPassed.next_map}`,
    next ? `level ${next.level} on ${nextScene && nextScene.scene}` : "no level_started");

  // 5. The configuration service chooses the second network; on a phone-sized screen at twice the
  //    pixel density, which the canvas fills at full resolution.
  config = await startConfigService();
  const phone = { width: 360, height: 740, deviceScaleFactor: 2 };
  await page.send("Emulation.setDeviceMetricsOverride", { ...phone, mobile: true });
  const settings = encodeURIComponent(JSON.stringify({ ad_config_host: "127.0.0.1", ad_config_timeout_s: 5 }));
  await page.go(base + `?seed=1&events&settings=${settings}`);
  const chosen = await page.waitEvent((e) => e.event === "ad_network", 20000);
  check("the configuration service's choice of the second network is honoured",
    chosen && chosen.network === "Pangle" && config.requests.includes(CONFIG_PATH),
    `${chosen ? chosen.network : "no ad_network event"}; service asked ${config.requests.length} time(s)`);
  await page.waitEvent((e) => e.event === "scene_loaded" && e.build_index >= 1, 20000);
  await sleep(1000);
  await page.screenshot(path.join(opt.out, "phone-web.png"));
  const canvasPixels = await page.eval("[Module.canvas.width, Module.canvas.height]");
  // A turned or resized screen while playing: the canvas follows.
  // (Up to 9:16 the canvas fills the screen; a wider one gets a 9:16 column in the middle.)
  const tall = async (width, height) => {
    await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 2, mobile: true });
    await sleep(700);
    return page.eval("[Module.canvas.width, Module.canvas.height]");
  };
  const resized = await tall(390, 844), wide = await tall(800, 600);
  check("the canvas follows a resized screen, in portrait", resized[0] === 780 && resized[1] === 1688 &&
    wide[0] === Math.round(600 * 9 / 16) * 2 && wide[1] === 1200, `${resized.join(" x ")}, then ${wide.join(" x ")} pixels`);
  await page.send("Emulation.setDeviceMetricsOverride", { ...phone, mobile: true });
  await sleep(700);
  // The mouse is a finger too: a click on Start.
  const clickFrom = page.events.length;
  const at = { x: phone.width * START_AT_PHONE.x, y: phone.height * START_AT_PHONE.y, button: "left", clickCount: 1 };
  await page.send("Input.dispatchMouseEvent", { type: "mousePressed", ...at });
  await sleep(80);
  await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...at });
  const clicked = await page.waitEvent((e) => e.event === "level_started", 5000, clickFrom);
  check("a mouse click on Start starts the level", !!clicked);
  check("the canvas fills a phone's screen at its pixel ratio",
    canvasPixels[0] === phone.width * 2 && canvasPixels[1] === phone.height * 2, `${canvasPixels.join(" x ")} pixels`);

  // 6. The address is the command line: a bad option ends the program with the usage status.
  await page.go(base + "?seconds=soon");
  const usage = await page.waitFor("Module.plovaneExitStatus", 30000);
  check("a bad option in the address ends with the usage status", usage === 2, `exit status ${usage}`);

  // 7. A phone set to Chinese: the home screen's texts come from the cut-down Chinese font. The Start
  //    button's middle holds the word in white; a font without its glyphs would leave it bare.
  await page.send("Emulation.setDeviceMetricsOverride", { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true });
  // The program reads LANG, which the page's runtime takes from the browser's first language.
  const { userAgent } = await browser.send("Browser.getVersion");
  await page.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: "zh-CN" });
  await page.go(base + "?seed=1&events");
  await page.waitEvent((e) => e.event === "scene_loaded" && e.build_index >= 1, 30000);
  await sleep(1800);
  const chinese = path.join(opt.out, "home-web-zh.png");
  await page.screenshot(chinese);
  const crop = `${WIDTH * 0.3}x${HEIGHT * 0.05}+${WIDTH * 0.35}+${HEIGHT * 0.775}`;
  const white = (file) => execFileSync("convert", [file, "-crop", crop, "+repage", "-fuzz", "25%", "-fill", "black",
    "+opaque", "white", "-fill", "white", "-opaque", "white", "-colorspace", "Gray", "-depth", "8", "gray:-"]);
  const zh = white(chinese), en = white(webHome);
  const whiteShare = zh.reduce((n, v) => n + (v > 127), 0) / zh.length;
  const changed = zh.reduce((n, v, i) => n + ((v > 127) !== (en[i] > 127)), 0) / zh.length;
  const language = await page.eval("navigator.languages[0]");
  check("Chinese texts are drawn with the shipped glyphs", language === "zh-CN" && whiteShare > 0.03 && changed > 0.03,
    `browser language ${language}; the Start label: ${whiteShare.toFixed(3)} white, ${changed.toFixed(3)} unlike the English`);

  // 8. Landscape, in Chinese: the page asks for the phone upright, in the device's language.
  await page.setMetrics({ width: 844, height: 390, deviceScaleFactor: 1 });
  await sleep(300);
  const uprightZh = await page.eval(`[getComputedStyle(document.getElementById("upright")).display, document.getElementById("upright").innerText]`);
  check("a phone on its side is asked, in Chinese, to turn upright", uprightZh[0] === "flex" && /竖/.test(uprightZh[1]), uprightZh.join(": "));
  await page.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: "en-US" });
  await page.setMetrics({ width: WIDTH, height: HEIGHT, deviceScaleFactor: 1 });
  // 9. The same game on both builds: each kept replay, played headless by the desktop and in the page
  //    (as fast as it goes), gives the same event digest; where they part, the first differing event says
  //    where to look.
  await checkReplays(page);
  await checkBrowserRecording(browser, page);

  if (page.errors.length) console.log("page errors:\n  " + page.errors.join("\n  "));
  await page.close();  // it holds the game: one per device
  await phoneCases(browser);
} catch (error) {
  check("the run finished", false, error.stack || String(error));
} finally {
  await browser.close();
  site.close();
  site.closeAllConnections();
  if (config) config.server.close();
}
fs.writeFileSync(path.join(opt.out, "figures.txt"), figures.join("\n") + "\n");
for (const f of figures) console.log("figure: " + f);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
