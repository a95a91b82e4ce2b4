// The page around the game: its command line from the URL, the saves on IndexedDB, the SVG art
// decoded by the browser, the loading bar and the full-screen button. Loaded before plovane.js.
//   ?seed=1&autoplay&events&levels=3    each parameter is the option --name [value]
//   ?settings={"ad_config_host":"..."}  a settings file, as JSON text
//   ?record                             keeps a replay of the run; offered as a download when the run
//                                       ends, or at any time from the page's "Save replay" button
//   ?replay=replays/bug.jsonl           plays that replay (an address on this site) from its own saves
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const statusLine = document.getElementById("status");
  const bar = document.querySelector("#bar > div");
  const saveDir = "/save";
  const settingsPath = "/tmp/settings.json";
  const recordPath = "/tmp/plovane-replay.jsonl", replayPath = "/tmp/replay.jsonl";

  // The command line: saves on IndexedDB, unless the URL says otherwise (a later option wins). A
  // replay plays from the saves it holds, in a fresh folder of its own.
  const params = new URLSearchParams(location.search);
  const args = params.has("replay") ? [] : ["--data-dir", saveDir];
  let settingsText = null, replayAddress = null;
  for (const [name, value] of params) {
    if (name === "settings") {
      settingsText = value;
      args.push("--settings", settingsPath);
      continue;
    }
    if (name === "record") {
      args.push("--record", recordPath);
      continue;
    }
    if (name === "replay") {
      // Only a file of this site: the page fetches nothing from elsewhere.
      const address = new URL(value, location.href);
      if (address.origin === location.origin) replayAddress = address.href;
      else console.warn("plovane: a replay from another site is not played: " + value);
      args.push("--replay", replayPath);
      continue;
    }
    args.push("--" + name);
    if (value !== "") args.push(value);
  }

  // Saves: the folder lives in memory and is copied to IndexedDB after each change to its files (a
  // committed transaction is a few writes in one frame: one copy after the frame), at most one copy
  // at a time, and when the page is hidden or closed.
  let syncing = false, again = false, pending = false;
  function storeSaves() {
    if (!Module.FS) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.warn("plovane: saves not stored:", error);
      else Module.plovaneSavedAt = performance.now();
      if (again) { again = false; storeSaves(); }
    });
  }
  function savesChanged() {
    if (pending) return;
    pending = true;
    setTimeout(() => { pending = false; storeSaves(); }, 0);
  }
  function watchSaves(FS) {
    const inSaves = (p) => typeof p === "string" && (p === saveDir || p.startsWith(saveDir + "/"));
    for (const name of ["write", "truncate", "ftruncate", "unlink", "rename"]) {
      const original = FS[name];
      FS[name] = function (target, ...rest) {
        const result = original.call(this, target, ...rest);
        const where = typeof target === "object" && target ? target.path : typeof target === "number" ? FS.getStream(target)?.path : target;
        if (inSaves(where)) savesChanged();
        return result;
      };
    }
  }
  setInterval(() => { if (again && !syncing) storeSaves(); }, 1000);

  // A recording (?record): the file as it stands, offered as a download.
  function offerReplay() {
    let bytes;
    try { bytes = Module.FS.readFile(recordPath); } catch { return; }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/jsonl" }));
    link.download = "plovane-" + new Date().toISOString().replace(/[:.]/g, "-") + ".jsonl";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }
  const saveReplay = document.getElementById("save-replay");
  if (params.has("record")) {
    saveReplay.style.display = "block";
    saveReplay.addEventListener("click", offerReplay);
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) storeSaves(); });
  addEventListener("pagehide", storeSaves);

  // SVG art: decoded once before the game starts; drawn on demand at any size.
  const svgs = {};
  function readAspect(text) {
    const root = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
    const box = (root.getAttribute("viewBox") || "").trim().split(/[\s,]+/).map(Number);
    const w = box.length === 4 ? box[2] : parseFloat(root.getAttribute("width")) || 1;
    const h = box.length === 4 ? box[3] : parseFloat(root.getAttribute("height")) || 1;
    const par = (root.getAttribute("preserveAspectRatio") || "xMidYMid meet").trim().split(/\s+/);
    return { w, h, align: par[0], slice: par[1] === "slice" };
  }
  function prepareArt(dir) {
    const FS = Module.FS, jobs = [];
    (function walk(path) {
      for (const name of FS.readdir(path)) {
        if (name === "." || name === "..") continue;
        const full = path + "/" + name;
        if (FS.isDir(FS.stat(full).mode)) walk(full);
        else if (name.endsWith(".svg")) {
          const text = FS.readFile(full, { encoding: "utf8" });
          const image = new Image();
          image.src = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
          jobs.push(image.decode().then(() => { svgs[full] = { image, ...readAspect(text) }; },
                                        () => console.warn("plovane: the browser cannot draw " + full)));
        }
      }
    })(dir);
    return Promise.all(jobs);
  }
  let artCanvas = null, art = null;
  function drawSvg(path, width, height, out) {
    const svg = svgs[path];
    if (!svg) return 0;
    if (!artCanvas) {
      artCanvas = document.createElement("canvas");
      art = artCanvas.getContext("2d", { willReadFrequently: true });
    }
    artCanvas.width = width;
    artCanvas.height = height;
    art.clearRect(0, 0, width, height);
    // The viewBox placed in the pixels as preserveAspectRatio says.
    let x = 0, y = 0, w = width, h = height;
    if (svg.align !== "none") {
      const sx = width / svg.w, sy = height / svg.h;
      const s = svg.slice ? Math.max(sx, sy) : Math.min(sx, sy);
      w = svg.w * s; h = svg.h * s;
      const fx = svg.align.includes("xMin") ? 0 : svg.align.includes("xMax") ? 1 : 0.5;
      const fy = svg.align.includes("YMin") ? 0 : svg.align.includes("YMax") ? 1 : 0.5;
      x = (width - w) * fx; y = (height - h) * fy;
    }
    art.drawImage(svg.image, x, y, w, h);
    Module.HEAPU8.set(art.getImageData(0, 0, width, height).data, out);
    return 1;
  }

  // The canvas fills the frame that the style sizes, at the device's pixel ratio (SDL sizes it).
  const frame = document.getElementById("frame");
  function canvasSize() {
    const r = frame.getBoundingClientRect();
    return [Math.max(1, Math.round(r.width)), Math.max(1, Math.round(r.height))];
  }

  function setProgress(share, text) {
    bar.style.width = Math.round(Math.min(1, Math.max(0, share)) * 100) + "%";
    if (text) statusLine.textContent = text;
  }

  window.Module = {
    canvas,
    arguments: args,
    plovaneLines: [],  // [performance.now(), line] of every stdout line, for tests and figures
    print(line) {
      Module.plovaneLines.push([performance.now(), line]);
      console.log(line);
    },
    printErr(line) { console.warn(line); },
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) setProgress(0.1 + 0.8 * (Number(m[1]) / Number(m[2])), "Loading…");
    },
    monitorRunDependencies(left) { if (left === 0) setProgress(0.95, "Starting…"); },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(saveDir);
      FS.mount(Module.IDBFS, {}, saveDir);
      watchSaves(FS);
      if (settingsText !== null) FS.writeFile(settingsPath, settingsText);
      if (replayAddress) {
        Module.addRunDependency("replay");
        fetch(replayAddress).then((r) => r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status + " " + r.statusText)))
          .then((bytes) => FS.writeFile(replayPath, new Uint8Array(bytes)))
          .catch((error) => console.warn("plovane: the replay " + replayAddress + " cannot be fetched: " + error.message))
          .finally(() => Module.removeRunDependency("replay"));
      }
      Module.addRunDependency("saves");
      FS.syncfs(true, (error) => {
        if (error) console.warn("plovane: saves not read:", error);
        Module.removeRunDependency("saves");
      });
    }],
    onRuntimeInitialized() { Module.plovaneRuntimeAt = performance.now(); },
    plovanePrepareArt(dir) {
      return prepareArt(dir).then(() => { Module.plovaneArtAt = performance.now(); });
    },
    plovaneSvgs: svgs,
    plovaneDrawSvg: drawSvg,
    plovaneCanvasSize: canvasSize,
    plovaneSavesChanged: storeSaves,
    plovaneFirstFrame() {
      Module.plovaneFirstFrameAt = performance.now();
      loading.style.display = "none";
      console.log(`plovane: first frame at ${Math.round(Module.plovaneFirstFrameAt)} ms (runtime ready at ` +
        `${Math.round(Module.plovaneRuntimeAt)} ms, art decoded at ${Math.round(Module.plovaneArtAt)} ms, game ` +
        `started at ${Math.round(Module.plovaneStartedAt)} ms)`);
    },
    plovaneExited(status) {
      Module.plovaneExitStatus = status;
      if (params.has("record")) offerReplay();
      console.log("plovane: exit status " + status);
    },
  };
  setProgress(0.05, "Loading…");

  // Browsers let sound start only after a touch or a key; SDL resumes its audio then, and so do we.
  const resumeAudio = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
  };
  for (const type of ["pointerdown", "touchend", "keydown"]) addEventListener(type, resumeAudio, true);

  const fullscreen = document.getElementById("fullscreen");
  if (!document.documentElement.requestFullscreen) fullscreen.style.display = "none";
  fullscreen.addEventListener("click", () => {
    document.documentElement.requestFullscreen({ navigationUI: "hide" })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
      .catch(() => {});
  });
})();
