// The saves in the browser: the files of the save folder (the SQLite store and its journal, the
// content check) live in the virtual file system's memory and are kept in IndexedDB, written in
// proportion to each change.
//   const saves = plovaneSaves("/save");
//   saves.open(FS)     before the program starts: the folder as kept (a promise)
//   saves.store()      stores what changed (a promise, settled once durable); the page calls it when
//                      hidden or closed, the changes themselves call it after each frame
//   saves.pending()    true while a change is not yet durable
"use strict";

window.plovaneSaves = function (saveDir) {
  // The save folder lives in memory; each file is kept in IndexedDB as 4 KiB blocks, and after a change
  // only the blocks that differ from what is kept are written, with the file's size, in one
  // transaction. A change made by the game within a call from the browser (a frame) is stored in one
  // transaction when the call returns, so what is kept is always the folder as between two frames: a
  // store write is durable once that transaction completes. One transaction at a time; changes made
  // meanwhile go into the next one.
  const BLOCK = 4096;
  const SAVES_DB = "plovane-saves";
  let savesDb = null;
  const kept = new Map();       // path -> the bytes IndexedDB holds for it
  const dirty = new Set();      // paths changed since their last store
  let storing = null;           // the transaction under way (a promise), or null
  let storeQueued = false;
  const stats = window.plovaneSaveStats = { bytes: 0, transactions: 0 };  // what has been written, for figures
  let FS = null;

  const request = (r) => new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
  const done = (t) => new Promise((resolve, reject) => { t.oncomplete = resolve; t.onerror = t.onabort = () => reject(t.error || new Error("aborted")); });
  function openSavesDb() {
    const open = indexedDB.open(SAVES_DB, 1);
    open.onupgradeneeded = () => {
      open.result.createObjectStore("files");
      open.result.createObjectStore("blocks");
    };
    return request(open);
  }
  // The files as IndexedDB keeps them; the first time, what the older page kept (its whole-file copy of
  // the folder, in emscripten's IDBFS database "/save") is taken over.
  async function readSaves() {
    savesDb = await openSavesDb();
    const t = savesDb.transaction(["files", "blocks"], "readonly");
    const [names, sizes, blockKeys, blocks] = await Promise.all([request(t.objectStore("files").getAllKeys()),
      request(t.objectStore("files").getAll()), request(t.objectStore("blocks").getAllKeys()),
      request(t.objectStore("blocks").getAll())]);
    const files = new Map();
    names.forEach((name, i) => files.set(name, new Uint8Array(sizes[i].size)));
    blockKeys.forEach(([name, index], i) => {
      const file = files.get(name);
      if (file) file.set(blocks[i].subarray(0, Math.max(0, Math.min(BLOCK, file.length - index * BLOCK))), index * BLOCK);
    });
    if (!files.size) return readOlderSaves();
    return files;
  }
  async function readOlderSaves() {
    const files = new Map();
    if (indexedDB.databases && !(await indexedDB.databases()).some((d) => d.name === saveDir)) return files;
    try {
      const db = await request(indexedDB.open(saveDir));
      if (db.objectStoreNames.contains("FILE_DATA")) {
        const t = db.transaction("FILE_DATA", "readonly");
        const [keys, values] = await Promise.all([request(t.objectStore("FILE_DATA").getAllKeys()),
          request(t.objectStore("FILE_DATA").getAll())]);
        keys.forEach((key, i) => {
          if (values[i].contents && String(key).startsWith(saveDir + "/")) files.set(String(key), new Uint8Array(values[i].contents));
        });
      }
      db.close();
      for (const name of files.keys()) dirty.add(name);  // kept in the new form at the first store
      if (files.size) window.Module.plovaneOlderSavesTaken = files.size;
    } catch (error) {
      console.warn("plovane: the older saves could not be read:", error);
    }
    return files;
  }
  function putInFolder(files) {
    for (const [name, bytes] of files) {
      const parts = name.split("/").slice(1, -1);
      for (let i = 1; i <= parts.length; ++i) {
        const dir = "/" + parts.slice(0, i).join("/");
        try { FS.mkdir(dir); } catch { /* there */ }
      }
      FS.writeFile(name, bytes);
      if (!dirty.has(name)) kept.set(name, bytes.slice());
    }
  }
  const inSaves = (p) => typeof p === "string" && p.startsWith(saveDir + "/") && !p.endsWith("-shm");
  function savesFiles() {
    const found = [];
    (function walk(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const full = dir + "/" + name;
        const stat = FS.stat(full);
        if (FS.isDir(stat.mode)) walk(full);
        else if (FS.isFile(stat.mode) && inSaves(full)) found.push(full);
      }
    })(saveDir);
    return found;
  }
  // Every call that changes a file of the folder marks it; a rename or a removal marks the folder, whose
  // files are then compared with what is kept.
  function watchSaves() {
    const pathOf = (target) => typeof target === "string" ? target : typeof target === "number" ? FS.getStream(target)?.path
      : target && target.path ? target.path : target && target.node ? FS.getPath(target.node) : target ? FS.getPath(target) : null;
    for (const name of ["write", "truncate", "ftruncate", "unlink", "rename", "rmdir"]) {
      const original = FS[name];
      FS[name] = function (target, ...rest) {
        const result = original.call(this, target, ...rest);
        let where = null;
        try { where = pathOf(target); } catch { /* a stream already closed */ }
        if (name === "unlink" || name === "rename" || name === "rmdir") markAll();
        else if (inSaves(where)) savesChanged(where);
        return result;
      };
    }
  }
  let everything = false;
  function markAll() { everything = true; savesChanged(null); }
  function savesChanged(where) {
    if (where) dirty.add(where);
    if (storeQueued) return;
    storeQueued = true;
    setTimeout(() => { storeQueued = false; storeSaves(); }, 0);
  }
  // Stores what changed; the promise settles once it is durable (or has failed, to be tried again).
  function storeSaves() {
    if (!savesDb || !FS) return Promise.resolve();
    if (storing) {  // no two at once: this change goes with the next one
      storing.then(() => (dirty.size || everything) && savesChanged(null));
      return storing.then(() => storeSaves());
    }
    if (!dirty.size && !everything) return Promise.resolve();
    const paths = new Set(dirty);
    if (everything) {
      for (const p of savesFiles()) paths.add(p);
      for (const p of kept.keys()) paths.add(p);
    }
    dirty.clear();
    everything = false;
    const t = savesDb.transaction(["files", "blocks"], "readwrite");
    const filesStore = t.objectStore("files"), blocksStore = t.objectStore("blocks");
    const after = new Map();
    let bytes = 0;
    for (const path of paths) {
      let now = null;
      try { now = FS.readFile(path); } catch { /* gone */ }
      const before = kept.get(path);
      if (!now) {
        if (before) {
          filesStore.delete(path);
          blocksStore.delete(IDBKeyRange.bound([path, 0], [path, Infinity]));
          after.set(path, null);
        }
        continue;
      }
      for (let i = 0, n = Math.ceil(now.length / BLOCK); i < n; ++i) {
        const block = now.subarray(i * BLOCK, (i + 1) * BLOCK);
        const old = before ? before.subarray(i * BLOCK, (i + 1) * BLOCK) : null;
        if (old && old.length === block.length && old.every((v, k) => v === block[k])) continue;
        blocksStore.put(block.slice(), [path, i]);
        bytes += block.length;
      }
      if (!before || before.length !== now.length) {
        const from = Math.ceil(now.length / BLOCK);
        if (before && before.length > now.length) blocksStore.delete(IDBKeyRange.bound([path, from], [path, Infinity]));
        filesStore.put({ size: now.length }, path);
        bytes += 8;
      }
      after.set(path, now);
    }
    storing = done(t).then(() => {
      for (const [path, bytesNow] of after) { if (bytesNow) kept.set(path, bytesNow); else kept.delete(path); }
      stats.bytes += bytes;
      ++stats.transactions;
      window.Module.plovaneSavedAt = performance.now();
    }, (error) => {
      console.warn("plovane: saves not stored:", error);
      for (const path of paths) dirty.add(path);  // tried again with the next change, or in a second
      setTimeout(() => savesChanged(null), 1000);
    }).finally(() => { storing = null; });
    return storing;
  }

  return {
    open(fileSystem) {
      FS = fileSystem;
      return readSaves().then((files) => {
        putInFolder(files);
        watchSaves();
        if (dirty.size) storeSaves().then(() => { if (window.Module.plovaneOlderSavesTaken) indexedDB.deleteDatabase(saveDir); });
      }, (error) => {
        savesDb = null;
        throw error;
      });
    },
    store: storeSaves,
    pending: () => dirty.size > 0 || everything || storeQueued || !!storing,
  };
};
