// The page around the game: its command line from the URL, one running game per device, the saves on
// IndexedDB (plovane-saves.js), the SVG art decoded by the browser, the loading bar, the page's own messages (another tab
// plays, the program ended with an error, the phone is held sideways), pause while hidden, haptics, the
// offline copy and the full-screen button. index.html loads it after plovane-build.js and
// plovane-saves.js; it loads the game's scripts once this tab may play.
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
  const messageBox = document.getElementById("message");
  const saveDir = "/save";
  const settingsPath = "/tmp/settings.json";
  const recordPath = "/tmp/plovane-replay.jsonl", replayPath = "/tmp/replay.jsonl";
  const build = window.plovaneBuild || { version: "unknown", files: {} };
  const saves = window.plovaneSaves(saveDir);

  // ---- The page's words, in the device's language (the game reads the same one) ----------------------
  const chinese = /^zh\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || "");
  const words = chinese ? {
    loading: "加载中…", starting: "启动中…",
    busy: "Plovane 已在另一个标签页中打开。", playHere: "在这里玩", waiting: "正在等待另一个标签页保存…",
    reload: "重新加载", plain: "打开不带选项的地址", upright: "请把手机竖过来玩。",
    advice: {
      1: "这个浏览器无法运行游戏：它需要 WebGL 2。请换一个浏览器，或打开浏览器的硬件加速后重新加载。",
      2: "地址中的选项有误：请检查地址（每个参数就是一个命令行选项），或打开不带选项的地址。",
      3: "游戏的文件不完整或已损坏：请重新加载页面。",
      4: "无法使用存档：请重新加载；如果仍然如此，请确认浏览器允许这个网站存储数据。",
      download: "游戏无法下载：请检查网络连接后重新加载。",
      other: "游戏意外停止：请重新加载页面。",
    },
  } : {
    loading: "Loading…", starting: "Starting…",
    busy: "Plovane is open in another tab.", playHere: "Play here", waiting: "Waiting for the other tab to save…",
    reload: "Reload", plain: "Open the plain address", upright: "Turn your phone upright to play.",
    advice: {
      1: "This browser cannot run the game: it needs WebGL 2. Try another browser, or turn on its hardware acceleration, and reload.",
      2: "An option in the address is wrong: check the address (each parameter is a command-line option), or open the plain address.",
      3: "The game's files are incomplete or damaged: reload the page.",
      4: "The saves cannot be used: reload; if that does not help, check that the browser lets this site store data.",
      download: "The game could not be downloaded: check the connection and reload.",
      other: "The game stopped unexpectedly: reload the page.",
    },
  };
  document.documentElement.lang = chinese ? "zh" : "en";
  document.getElementById("upright-text").textContent = words.upright;

  // ---- The page's messages: they replace the loading screen and cover the game ------------------------
  // buttons: [label, action] pairs.
  function showMessage(lines, advice, buttons) {
    loading.style.display = "none";
    messageBox.replaceChildren();
    for (const line of lines) {
      const p = document.createElement("p");
      p.className = lines.length > 1 || advice ? "line" : "title";
      p.textContent = line;
      messageBox.append(p);
    }
    if (advice) {
      const p = document.createElement("p");
      p.className = "advice";
      p.textContent = advice;
      messageBox.append(p);
    }
    for (const [label, action] of buttons) {
      const button = document.createElement("button");
      button.textContent = label;
      button.addEventListener("click", action);
      messageBox.append(button);
    }
    messageBox.style.display = "flex";
    document.body.classList.add("stopped");
  }
  const reload = () => location.reload();
  const plainAddress = () => { location.href = location.pathname; };

  // What ends the program shows on the page: the lines it wrote on stderr and what to do.
  const stderrLines = [];
  function showError(status, detail) {
    if (Module.plovaneErrorShown) return;
    Module.plovaneErrorShown = true;
    Module.plovaneErrorShownAt = performance.now();
    let lines = detail ? [detail] : lastParagraph();
    if (!lines.length) lines = [`plovane: exit status ${status}`];
    const advice = words.advice[status] || words.advice.other;
    showMessage(lines.slice(0, 6), advice, status === 2 ? [[words.plain, plainAddress], [words.reload, reload]]
      : [[words.reload, reload]]);
  }
  // The program's message: its last paragraph on stderr, unless that is the usage text that a command
  // line error prints after its one line.
  function lastParagraph() {
    const paragraphs = [[]];
    for (const line of stderrLines) {
      if (line.trim() === "") { if (paragraphs[paragraphs.length - 1].length) paragraphs.push([]); }
      else paragraphs[paragraphs.length - 1].push(line);
    }
    while (paragraphs.length && !paragraphs[paragraphs.length - 1].length) paragraphs.pop();
    let last = paragraphs.pop() || [];
    if (last.length && /^usage:/.test(last[0]) && paragraphs.length) last = paragraphs.pop();
    return last;
  }

  // ---- The command line: saves under /save, unless the URL says otherwise (a later option wins) ---------
  // A replay plays from the saves it holds, in a fresh folder of its own.
  const params = new URLSearchParams(location.search);
  const replaying = params.has("replay");
  const args = replaying ? [] : ["--data-dir", saveDir];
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

  // ---- SVG art: decoded once before the game starts; drawn on demand at any size ----------------------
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

  // ---- The drawing buffer: at most 2 device pixels per CSS pixel --------------------------------------
  // The canvas fills the frame that the style sizes (inside the safe area); SDL sizes its buffer at the
  // pixel ratio it reads, which is the device's up to the cap: a phone at ratio 3 pays 2.25 times
  // fewer pixels, and the browser scales the picture up.
  const MAX_PIXEL_RATIO = 2;
  const ratioProperty = Object.getOwnPropertyDescriptor(window, "devicePixelRatio");
  if (ratioProperty && ratioProperty.get && ratioProperty.configurable) {
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true, enumerable: true,
      get() { return Math.min(MAX_PIXEL_RATIO, ratioProperty.get.call(window) || 1); },
    });
    window.plovaneDevicePixelRatio = () => ratioProperty.get.call(window);
  }
  const frame = document.getElementById("frame");
  function canvasSize() {
    const r = frame.getBoundingClientRect();
    return [Math.max(1, Math.round(r.width)), Math.max(1, Math.round(r.height))];
  }

  // ---- The loading bar: the wasm and the data as they arrive, by their bytes ---------------------------
  const wasmBytes = build.files["plovane.wasm"] || 0, dataBytes = build.files["plovane.data"] || 0;
  const progress = { wasm: 0, data: 0 };
  function showProgress() {
    const total = wasmBytes + dataBytes;
    const share = total ? (progress.wasm * wasmBytes + progress.data * dataBytes) / total : (progress.wasm + progress.data) / 2;
    setProgress(0.02 + 0.93 * share);
  }
  function setProgress(share, text) {
    bar.style.width = (Math.min(1, Math.max(0, share)) * 100).toFixed(1) + "%";
    if (text) statusLine.textContent = text;
  }
  // The wasm is compiled while it downloads; the bytes are counted on their way to the compiler.
  function instantiateWasm(imports, receive) {
    fetch("plovane.wasm", { credentials: "same-origin" }).then((response) => {
      if (!response.ok) throw new Error(`plovane.wasm: HTTP ${response.status}`);
      const reader = response.body.getReader();
      let received = 0;
      const counted = new ReadableStream({
        async pull(controller) {
          const { done: end, value } = await reader.read();
          if (end) { progress.wasm = 1; showProgress(); controller.close(); return; }
          received += value.length;
          progress.wasm = wasmBytes ? Math.min(1, received / wasmBytes) : 0.5;
          showProgress();
          controller.enqueue(value);
        },
      });
      return WebAssembly.instantiateStreaming(new Response(counted, { headers: { "Content-Type": "application/wasm" } }), imports);
    }).then((result) => receive(result.instance, result.module), (error) => {
      console.warn("plovane: " + error);
      showError("download", "plovane: " + (error.message || error));
    });
    return {};
  }

  // ---- The game's module -------------------------------------------------------------------------------
  const Module = window.Module = {
    canvas,
    arguments: args,
    plovaneLines: [],  // [performance.now(), line] of every stdout line, for tests and figures
    print(line) {
      Module.plovaneLines.push([performance.now(), line]);
      console.log(line);
    },
    printErr(line) {
      stderrLines.push(line);
      console.warn(line);
    },
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) { progress.data = Math.min(1, Number(m[1]) / Number(m[2])); showProgress(); }
    },
    monitorRunDependencies(left) { if (left === 0) setProgress(0.97, words.starting); },
    instantiateWasm,
    onAbort(what) { showError("other", "plovane: " + (what || "aborted")); },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(saveDir);
      if (settingsText !== null) FS.writeFile(settingsPath, settingsText);
      if (replayAddress) {
        Module.addRunDependency("replay");
        fetch(replayAddress).then((r) => r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status + " " + r.statusText)))
          .then((bytes) => FS.writeFile(replayPath, new Uint8Array(bytes)))
          .catch((error) => console.warn("plovane: the replay " + replayAddress + " cannot be fetched: " + error.message))
          .finally(() => Module.removeRunDependency("replay"));
      }
      Module.addRunDependency("saves");
      saves.open(FS).catch((error) => {
        // Without IndexedDB (a private window may refuse it) the game plays and keeps nothing.
        console.warn("plovane: saves not read:", error);
      }).finally(() => Module.removeRunDependency("saves"));
    }],
    onRuntimeInitialized() { Module.plovaneRuntimeAt = performance.now(); },
    plovanePrepareArt(dir) {
      return prepareArt(dir).then(() => { Module.plovaneArtAt = performance.now(); });
    },
    plovaneSvgs: svgs,
    plovaneDrawSvg: drawSvg,
    plovaneCanvasSize: canvasSize,
    plovaneSavesChanged() { saves.store(); },
    plovaneSavesPending: () => saves.pending(),
    plovaneVibrate(ms) {
      if (typeof navigator.vibrate === "function") navigator.vibrate(ms);
    },
    plovaneFirstFrame() {
      Module.plovaneFirstFrameAt = performance.now();
      loading.style.display = "none";
      console.log(`plovane: first frame at ${Math.round(Module.plovaneFirstFrameAt)} ms (runtime ready at ` +
        `${Math.round(Module.plovaneRuntimeAt)} ms, art decoded at ${Math.round(Module.plovaneArtAt)} ms, game ` +
        `started at ${Math.round(Module.plovaneStartedAt)} ms)`);
      keepOffline();
    },
    plovaneExited(status) {
      Module.plovaneExitStatus = status;
      Module.plovaneExitedAt = performance.now();
      if (params.has("record")) offerReplay();
      console.log("plovane: exit status " + status);
      saves.store();
      if (status !== 0) showError(status);
    },
    plovaneStopped: false,
  };
  setProgress(0.02, words.loading);

  function loadScript(src) {
    const script = document.createElement("script");
    script.src = src;
    script.onerror = () => showError("download", `plovane: ${src} could not be downloaded`);
    document.body.append(script);
  }
  let started = false;
  function startGame() {
    if (started) return;
    started = true;
    messageBox.style.display = "none";
    document.body.classList.remove("stopped");
    loading.style.display = "";
    loadScript("plovane-data.js");
    loadScript("plovane.js");
  }
  // The game stops for good in this tab (another one takes over): the saves are stored first.
  function stopGame() {
    Module.plovaneStopped = true;
    if (Module._plovane_web_stop) Module._plovane_web_stop();
    suspendAudio();
    return saves.store().then(() => saves.store());
  }

  // ---- One game per device ------------------------------------------------------------------------------
  // The tab that plays holds the lock "plovane-game"; another one shows a message with a button to play
  // there, which asks the playing tab (over the channel "plovane") to store its saves, stop and let go.
  // Where the browser offers no locks (they need a secure page: https, or this computer's own address)
  // the channel alone decides: a new tab asks who plays and plays when no one answers in a moment.
  const LOCK = "plovane-game";
  const ANSWER_MS = 300;       // how long a new tab waits for a playing tab to answer, without locks
  const LET_GO_MS = 5000;      // how long a tab taking over waits for the playing one, without locks
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("plovane") : null;
  const locks = navigator.locks && typeof navigator.locks.request === "function" ? navigator.locks : null;
  let letGo = null;  // hands the game over (releases the lock), while this tab plays
  function play() {
    startGame();
    return new Promise((resolve) => { letGo = resolve; });
  }
  function showBusy() {
    showMessage([words.busy], null, [[words.playHere, takeOver]]);
  }
  function takeOver() {
    if (started) {  // this tab's game has stopped: a fresh page takes over
      sessionStorage.setItem("plovane-take-over", "1");
      location.reload();
      return;
    }
    showMessage([words.waiting], null, []);
    channel.postMessage({ type: "take-over" });
    if (locks) {
      locks.request(LOCK, play);
    } else {
      const timer = setTimeout(() => play(), LET_GO_MS);  // the playing tab has gone without a word
      waitingForLetGo = () => { clearTimeout(timer); play(); };
    }
  }
  let waitingForLetGo = null;
  let whoPlaysHeard = null;  // without locks: called when a playing tab answers
  if (channel) {
    channel.onmessage = (event) => {
      const type = event.data && event.data.type;
      if (type === "who-plays" && letGo) channel.postMessage({ type: "i-play" });
      else if (type === "i-play" && whoPlaysHeard) whoPlaysHeard();
      else if (type === "let-go" && waitingForLetGo) { const go = waitingForLetGo; waitingForLetGo = null; go(); }
      else if (type === "take-over" && letGo) {
        const release = letGo;
        letGo = null;
        stopGame().finally(() => {
          showBusy();
          release();
          if (!locks) channel.postMessage({ type: "let-go" });
        });
      }
    };
  }
  function takeOverAsked() {
    const asked = sessionStorage.getItem("plovane-take-over");
    sessionStorage.removeItem("plovane-take-over");
    return !!asked;
  }
  if (replaying) {
    startGame();  // a replay plays from its own saves, beside whatever game the device runs
  } else if (locks && channel) {
    locks.request(LOCK, { ifAvailable: true }, (lock) => {
      if (lock) return play();
      if (takeOverAsked()) takeOver();
      else showBusy();
      return undefined;
    });
  } else if (channel) {
    const timer = setTimeout(() => { whoPlaysHeard = null; play(); }, ANSWER_MS);
    whoPlaysHeard = () => {
      whoPlaysHeard = null;
      clearTimeout(timer);
      if (takeOverAsked()) takeOver();
      else showBusy();
    };
    channel.postMessage({ type: "who-plays" });
  } else {
    startGame();  // a browser without locks or channels: nothing to guard with
  }

  // ---- Page life: hidden, the game pauses and stores its saves ------------------------------------------
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function suspendAudio() {
    const context = audioContext();
    if (context && context.state === "running") context.suspend();
  }
  // Held on its side (the page's "turn upright" message is up), the run waits under the message as it
  // does in a hidden page: a player who turns the phone mid-run does not crash unseen.
  const sideways = matchMedia("(orientation: landscape) and (max-height: 540px)");
  function resumeAudio() {
    const context = audioContext();
    if (context && context.state === "suspended" && !document.hidden && !sideways.matches && !Module.plovaneStopped)
      context.resume();
  }
  function followVisibility() {
    const hidden = document.visibilityState === "hidden" || sideways.matches;
    if (Module._plovane_web_pause && !Module.plovaneStopped) Module._plovane_web_pause(hidden ? 1 : 0);
    if (hidden) {
      suspendAudio();
      saves.store();
    } else {
      resumeAudio();
    }
  }
  document.addEventListener("visibilitychange", followVisibility);
  sideways.addEventListener("change", followVisibility);
  addEventListener("pagehide", () => { saves.store(); });
  Module.plovaneFollowVisibility = followVisibility;
  // Browsers let sound start only after a touch or a key; SDL resumes its audio then, and so do we.
  for (const type of ["pointerdown", "touchend", "keydown"]) addEventListener(type, resumeAudio, true);

  // ---- Offline: the service worker keeps this version once the game runs --------------------------------
  // Registered after the first frame, so that its copy comes from what the page has just downloaded.
  function keepOffline() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js").then((registration) => { Module.plovaneWorker = registration; },
      (error) => console.warn("plovane: no offline copy:", error));
  }

  // ---- Full screen ----------------------------------------------------------------------------------------
  const fullscreen = document.getElementById("fullscreen");
  if (!document.documentElement.requestFullscreen) fullscreen.style.display = "none";
  fullscreen.addEventListener("click", () => {
    document.documentElement.requestFullscreen({ navigationUI: "hide" })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
      .catch(() => {});
  });
})();
