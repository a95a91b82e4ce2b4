// web-browser.mjs: Debian's Chromium, headless, driven over the DevTools protocol on a pipe (no
// debugging port), with WebGL 2 on SwiftShader, in a fresh profile: what web-test.mjs and
// web-figures.mjs play the web build in. A page is a phone: touch, a phone's screen, mobile layout.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function launchBrowser({ browser = "chromium", width = 540, height = 960 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "plovane-chromium-"));
  const args = [
    "--headless=new", "--remote-debugging-pipe", `--user-data-dir=${profile}`,
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic", "--disable-extensions",
    "--disable-default-apps", "--mute-audio", "--hide-scrollbars", "--force-device-scale-factor=1",
    "--autoplay-policy=no-user-gesture-required",
    `--window-size=${width},${height}`, "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const child = spawn(browser, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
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

// A new tab. `metrics` is its screen ({ width, height, deviceScaleFactor }); `beforeLoad` is script
// text run in the page before its own at every load (stand-ins for browser features, counters).
// page.bytes counts the bytes of every response as they came over the network since the last go().
export async function openPage(browser, { metrics, beforeLoad, consoleLog } = {}) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  const page = { send, targetId, lines: [], events: [], errors: [], bytes: 0, requests: 0 };
  browser.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.consoleAPICalled") {
      const text = m.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
      page.lines.push(text);
      if (consoleLog) fs.appendFileSync(consoleLog, `${m.params.type} ${text}\n`);
      if (text.startsWith("{")) { try { page.events.push(JSON.parse(text)); } catch { /* not an event */ } }
    } else if (m.method === "Runtime.exceptionThrown") {
      const text = m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text;
      page.errors.push(text);
      if (consoleLog) fs.appendFileSync(consoleLog, `exception ${text}\n`);
    } else if (m.method === "Network.loadingFinished") {
      page.bytes += m.params.encodedDataLength;
    } else if (m.method === "Network.responseReceived") {
      if (!m.params.response.fromServiceWorker && !m.params.response.fromDiskCache) ++page.requests;
    }
  });
  await send("Page.enable");
  await send("Runtime.enable");
  await send("Network.enable");
  if (beforeLoad) await send("Page.addScriptToEvaluateOnNewDocument", { source: beforeLoad });
  page.setMetrics = (m) => send("Emulation.setDeviceMetricsOverride", { deviceScaleFactor: 1, ...m, mobile: true });
  await page.setMetrics(metrics || { width: 540, height: 960 });
  await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  page.go = async (url) => {
    page.lines.length = 0;
    page.events.length = 0;
    page.bytes = 0;
    page.requests = 0;
    if (consoleLog) fs.appendFileSync(consoleLog, `---- ${url}\n`);
    await send("Page.navigate", { url });
  };
  page.eval = async (expression) => {
    const { result, exceptionDetails } = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
    return result.value;
  };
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
  // Closed once the browser has let the tab go (and with it the locks its page held).
  page.close = async () => {
    await browser.send("Target.closeTarget", { targetId });
    for (let i = 0; i < 100; ++i) {
      const { targetInfos } = await browser.send("Target.getTargets");
      if (!targetInfos.some((t) => t.targetId === targetId)) break;
      await sleep(50);
    }
    await sleep(300);
  };
  return page;
}

// The moment (ms after the page's start) that the home screen's scene was active, from the event lines
// the page keeps; undefined before.
export const HOME_AT = `(Module.plovaneLines.find(([, l]) => /"scene_loaded".*"build_index":[1-9]/.test(l)) || [])[0]`;

// Every byte `server` writes from now on, over all its connections: sent() gives the count so far.
export function countSent(server) {
  const sockets = new Set();
  let closed = 0;
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => { closed += s.bytesWritten; sockets.delete(s); });
  });
  return () => closed + [...sockets].reduce((n, s) => n + s.bytesWritten, 0);
}
