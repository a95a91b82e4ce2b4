#!/usr/bin/env node
// web-serve.mjs [DIR] [--host H] [--port P]: serves the web build (default build/web) over plain
// HTTP, on 127.0.0.1:8080 unless told otherwise. Each file goes with its type (application/wasm lets
// the browser compile while it downloads) and, when the browser accepts it and `make web` left one
// beside it, its .br or .gz copy. Every answer carries validators (an ETag from the file's size and
// time, and Last-Modified) and asks the browser to check them at each use (no-cache): an unchanged
// file costs a 304 with no body, a rebuilt one is seen on the next load. The page's service worker
// keeps its own copy for offline play. The build uses no threads, so no cross-origin isolation
// headers are needed.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".svg": "image/svg+xml", ".json": "application/json", ".ico": "image/x-icon",
  ".webmanifest": "application/manifest+json", ".txt": "text/plain; charset=utf-8", ".css": "text/css; charset=utf-8",
  ".br": "application/octet-stream", ".gz": "application/gzip",
};

export function startServer({ root, host = "127.0.0.1", port = 8080, log = false }) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    let file;
    try { file = path.normalize(path.join(root, decodeURIComponent(url.pathname))); }
    catch { res.writeHead(400).end(); return; }
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    if (file.endsWith(path.sep) || file === root) file = path.join(file, "index.html");
    let stat;
    try { stat = fs.statSync(file); } catch { res.writeHead(404).end("not found\n"); return; }
    if (!stat.isFile()) { res.writeHead(404).end("not found\n"); return; }
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
      "Vary": "Accept-Encoding",
      "Last-Modified": stat.mtime.toUTCString(),
    };
    if (path.basename(file) === "sw.js") headers["Service-Worker-Allowed"] = "/";
    const accepts = String(req.headers["accept-encoding"] || "");
    let body = file;
    for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (!accepts.includes(encoding)) continue;
      try {
        if (fs.statSync(file + suffix).mtimeMs >= stat.mtimeMs) {
          body = file + suffix;
          headers["Content-Encoding"] = encoding;
          break;
        }
      } catch { /* no compressed copy */ }
    }
    // One tag per file version and encoding (a .br and its file differ in bytes).
    headers["ETag"] = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}-${headers["Content-Encoding"] || "id"}"`;
    const since = Date.parse(req.headers["if-modified-since"] || "");
    const match = req.headers["if-none-match"];
    const unchanged = match !== undefined ? match.split(/\s*,\s*/).some((t) => t === headers["ETag"] || t === "*")
      : !Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) <= Math.floor(since / 1000);
    if (unchanged && (req.method === "GET" || req.method === "HEAD")) {
      if (log) console.log(`${req.method} ${url.pathname} 304`);
      delete headers["Content-Type"];
      res.writeHead(304, headers).end();
      return;
    }
    headers["Content-Length"] = fs.statSync(body).size;
    if (log) console.log(`${req.method} ${url.pathname} ${headers["Content-Encoding"] || "identity"}`);
    res.writeHead(200, headers);
    if (req.method === "HEAD") { res.end(); return; }
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let root = "build/web", host = "127.0.0.1", port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--host") host = args[++i];
    else if (args[i] === "--port") port = Number(args[++i]);
    else root = args[i];
  }
  const server = await startServer({ root, host, port, log: true });
  const { port: bound } = server.address();
  console.log(`web-serve: ${root} on http://${host}:${bound}/  (Ctrl-C ends)`);
}
