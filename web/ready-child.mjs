// Child processes that say on a stream of theirs when they are ready (the
// relay its listening line, Xvfb its display number): waiting for that with a
// deadline, and stopping them.

// Resolves to the match of `pattern` in what `child` has written on `stream`
// so far, once it is there. Rejects, with `what` and log() in the message,
// when the child fails to start, ends first, or `deadlineMs` passes (the child
// is then sent `timeoutSignal`).
export function whenReady(child, stream, pattern,
  { what, deadlineMs, timeoutSignal = 'SIGTERM', log = () => '' }) {
  return new Promise((resolve, reject) => {
    let seen = '';
    const settle = () => {
      clearTimeout(timer);
      stream.off('data', onData);
      child.off('exit', onExit);
      child.off('error', onError);
    };
    const fail = (why) => {
      settle();
      const told = log();
      reject(new Error(`${what} ${why}${told ? `: ${told}` : ''}`));
    };
    const timer = setTimeout(() => {
      child.kill(timeoutSignal);
      fail(`was not ready within ${deadlineMs} ms`);
    }, deadlineMs);
    const onExit = (code, signal) => fail(`ended (${code ?? signal}) before it was ready`);
    const onError = (error) => fail(error.message);
    const onData = (chunk) => {
      seen = (seen + chunk).slice(-4096);
      const m = pattern.exec(seen);
      if (!m) return;
      settle();
      resolve(m);
    };
    child.once('exit', onExit);
    child.once('error', onError);
    stream.on('data', onData);
  });
}

// Sends `child` `signal` (unless it has ended) and resolves once it has ended.
export function stopChild(child, signal = 'SIGTERM') {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done();
    child.once('exit', () => done());
    child.kill(signal);
  });
}
