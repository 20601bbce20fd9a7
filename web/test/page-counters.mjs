// What the page-measuring scripts (measure-*.mjs) count on a page: the frames
// it draws, and what our server sends it by file; and the median they report.

// Every drawn frame's time: the first WebGL draw after the page's last turn.
// Run in the page before its scripts (page.evaluateOnNewDocument(recordFrames));
// the times gather in window.drawnFrames.
export function recordFrames() {
  window.drawnFrames = [];
  let lastDraw = -1;
  for (const method of ['drawElements', 'drawArrays', 'clear']) {
    const plain = WebGLRenderingContext.prototype[method];
    WebGLRenderingContext.prototype[method] = function (...args) {
      const now = performance.now();
      if (now - lastDraw > 4) window.drawnFrames.push(now);
      lastDraw = now;
      return plain.apply(this, args);
    };
  }
}

// Counts what a server of web/serve.mjs sends, by file: a Map from the file's
// name to { requests, unchanged, bytes, encoding }. Each response is one
// writeHead() and its body in writes (large files are streamed) and an end(),
// counted as sent: compressed when the browser asked for it, none for a 304
// (unchanged: the browser had the file already). Headers are not counted.
export function countSent(server) {
  const sent = new Map();
  server.prependListener('request', (request, response) => {
    const name = request.url.split('?')[0].replace(/^\//, '') || 'index.html';
    const entry = sent.get(name) ?? { requests: 0, unchanged: 0, bytes: 0, encoding: 'none' };
    sent.set(name, entry);
    const { writeHead, write, end } = response;
    response.writeHead = function (status, headers, ...rest) {
      entry.requests += 1;
      if (status === 304) entry.unchanged += 1;
      else entry.encoding = headers?.['Content-Encoding'] ?? 'none';
      return writeHead.call(this, status, headers, ...rest);
    };
    response.write = function (chunk, ...rest) {
      entry.bytes += chunk?.length ?? 0;
      return write.call(this, chunk, ...rest);
    };
    response.end = function (body, ...rest) {
      entry.bytes += typeof body === 'function' ? 0 : body?.length ?? 0;
      return end.call(this, body, ...rest);
    };
  });
  return sent;
}

// The middle value of a list of numbers (the upper one of the two middle values
// of an even list).
export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
