#!/usr/bin/env node
// web-test.mjs --site DIR --desktop PLOVANE --out DIR: plays the web build in headless Chromium.
// Serves DIR on 127.0.0.1 (a free port), drives Debian's chromium over the DevTools protocol on a
// pipe (no debugging port), with WebGL 2 on SwiftShader, in a fresh profile, and checks:
//   1. the home screen renders (screenshot; layout compared with the desktop build's home screen)
//      and its first frame comes within 4 s of page load;
//   2. a touch on Start starts the level, and lets the sound reach the audio output;
//   3. the built-in player passes three levels, the event lines arriving on the console, and every
//      sound file decodes;
//   4. a reload keeps the progress: the next run goes on from level 4, on the map chosen last;
//   5. a loopback configuration service (127.0.0.1:5000) choosing the second network is honoured,
//      on a phone-sized screen at twice the pixel density, where a mouse click starts a level too;
//   6. a bad option in the address ends the program with the usage status;
//   7. in Chinese, the home screen's texts are drawn (the shipped font holds their glyphs);
//   8. each replay of --replays (tests/replays) plays in the browser to the digest the desktop's
//      plays it to, and else the first event where the two builds part is named.
// Writes the screenshots and figures.txt to --out; ends with "N passed, N failed".
import { spawn, execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { startServer } from "./web-serve.mjs";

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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- Chromium over the DevTools pipe ------------------------------------------------------------------
function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-chromium-"));
  const args = [
    "--headless=new", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic", "--disable-extensions",
    "--disable-default-apps", "--mute-audio", "--hide-scrollbars", "--force-device-scale-factor=1",
    `--window-size=${WIDTH},${HEIGHT}`, "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const child = spawn(opt.browser, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const input = child.stdio[3], output = child.stdio[4];
  let nextId = 1, buffer = "";
  const waiting = new Map(), listeners = [];
  output.on("data", (chunk) => {
    buffer += chunk.toString("utf8");
    let end;
    while ((end = buffer.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (message.id && waiting.has(message.id)) {
        const { resolve, reject, method } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const l of listeners) l(message);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    input.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + "\0");
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const close = async () => {
    try { await Promise.race([send("Browser.close"), sleep(3000)]); } catch { /* gone already */ }
    if (!(await Promise.race([exited.then(() => true), sleep(5000)]))) child.kill();
    await exited;
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };
  return { send, on: (f) => listeners.push(f), close, stderr: () => stderr, child };
}

async function openPage(browser) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  const page = { send, lines: [], events: [], errors: [] };
  browser.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.consoleAPICalled") {
      const text = m.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
      page.lines.push(text);
      fs.appendFileSync(consoleLog, `${m.params.type} ${text}\n`);
      if (text.startsWith("{")) { try { page.events.push(JSON.parse(text)); } catch { /* not an event */ } }
    } else if (m.method === "Runtime.exceptionThrown") {
      const text = m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text;
      page.errors.push(text);
      fs.appendFileSync(consoleLog, `exception ${text}\n`);
    }
  });
  await send("Page.enable");
  await send("Runtime.enable");
  await send("Emulation.setDeviceMetricsOverride", { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true });
  await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  page.go = async (url) => {
    page.lines.length = 0;
    page.events.length = 0;
    fs.appendFileSync(consoleLog, `---- ${url}\n`);
    await send("Page.navigate", { url });
  };
  page.eval = async (expression) => (await send("Runtime.evaluate", { expression, returnByValue: true })).result.value;
  // What the page's audio output carries for `ms`: SDL's script processor is watched as it fills its
  // buffers (its state, how many buffers, their largest sample).
  page.listen = async (ms) => (await send("Runtime.evaluate", { awaitPromise: true, returnByValue: true, expression: `(async () => {
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (!node) return { state: "no audio", blocks: 0, peak: 0 };
    const fill = node.onaudioprocess;
    let blocks = 0, peak = 0;
    node.onaudioprocess = (e) => {
      fill(e);
      ++blocks;
      for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c)
        for (const v of e.outputBuffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
    };
    await new Promise((r) => setTimeout(r, ${ms}));
    node.onaudioprocess = fill;
    return { state: Module.SDL2.audioContext.state, blocks, peak };
  })()` })).result.value;
  page.screenshot = async (file) => {
    const { data } = await send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  };
  page.touch = async (x, y) => {
    await send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await sleep(80);
    await send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  // The first event (from now on, or since the page was opened) that `test` accepts.
  page.waitEvent = async (test, ms, from = 0) => {
    const until = Date.now() + ms;
    for (;;) {
      const found = page.events.slice(from).find(test);
      if (found) return found;
      if (Date.now() > until) return null;
      await sleep(100);
    }
  };
  page.waitFor = async (expression, ms) => {
    const until = Date.now() + ms;
    for (;;) {
      const value = await page.eval(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > until) return null;
      await sleep(100);
    }
  };
  return page;
}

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

// ---- The run ---------------------------------------------------------------------------------------
const site = await startServer({ root: opt.site, port: 0 });
const base = `http://127.0.0.1:${site.address().port}/`;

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
  // The touch let the sound start: the world's track and the run's cues reach the audio output.
  const heard = await page.listen(1500);
  figures.push(`sound after the first touch: audio ${heard.state}, ${heard.blocks} buffers in 1.5 s, peak ${heard.peak.toFixed(3)}`);
  check("sound reaches the audio output after the first touch",
    heard.state === "running" && heard.blocks > 0 && heard.peak > 0.01, `${heard.state}, peak ${heard.peak.toFixed(3)}`);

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
  const stored = await page.waitFor("Module.plovaneSavedAt > Module.plovaneLines[Module.plovaneLines.length - 1][0]", 5000);
  check("the saves are stored after the last change", !!stored);
  const soundFaults = fs.readFileSync(consoleLog, "utf8").split("\n").filter((l) => /plovane: (no sound|sound .* unreadable)/.test(l));
  check("every sound file decodes in the browser", soundFaults.length === 0, soundFaults.slice(0, 3).join("; "));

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

  // 8. The same game on both builds: each kept replay, played headless by the desktop and in the page
  //    (as fast as it goes), gives the same event digest; where they part, the first differing event says
  //    where to look.
  await page.send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: "en-US" });
  await checkReplays(page);

  if (page.errors.length) console.log("page errors:\n  " + page.errors.join("\n  "));
} catch (error) {
  check("the run finished", false, error.stack || String(error));
} finally {
  await browser.close();
  site.close();
  if (config) config.server.close();
}
fs.writeFileSync(path.join(opt.out, "figures.txt"), figures.join("\n") + "\n");
for (const f of figures) console.log("figure: " + f);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
