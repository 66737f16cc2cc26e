// What the web test and the web benchmark share: the system's Chromium, and a
// plain static server of their own on a free port.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

/// The first chromium on PATH, or null.
export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.woff2': 'font/woff2', '.txt': 'text/plain',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml' };

/// Serves the files of `site` on 127.0.0.1 at a port the system picks.
/// With `lastModified`, as a plain static server does (Python's, `make
/// serve`): each file's Last-Modified, no Cache-Control, and 304 to a
/// request whose If-Modified-Since is no older than the file.
/// Resolves to { url, close }.
export async function serveSite(site, { lastModified = false } = {}) {
  const root = path.resolve(site);
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(root + path.sep)) {
        response.writeHead(404);
        response.end();
        return;
      }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
      if (lastModified) {
        const modified = Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000;
        headers['Last-Modified'] = new Date(modified).toUTCString();
        const since = Date.parse(request.headers['if-modified-since'] || '');
        if (since >= modified) {
          response.writeHead(304, headers);
          response.end();
          return;
        }
      }
      response.writeHead(200, headers);
      response.end(data);
    });
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  // close() also drops the connections kept alive, so that nothing more is served.
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}
