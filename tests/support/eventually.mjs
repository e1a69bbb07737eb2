// The one "retry until it holds" of the end-to-end suites (tests/page-e2e, tests/window-e2e):
// the page and the native side answer in their own time, so a check is tried again until it
// passes or the time is up, and its last failure explains the time-out.

/** Runs `check` until it returns without throwing; gives what it returned. */
export async function eventually(check, timeout = 15000, every = 100) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((done) => setTimeout(done, every));
    }
  }
}
