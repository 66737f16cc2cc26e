// What the browser tests share: the system's Chromium or a skip, and checks
// that are counted and reported at the end.
import { findChromium } from './static_site.mjs';

/// The first chromium on PATH; without one the test is skipped (status 77),
/// and fails in CI, where it must run.
export function chromiumOrSkip() {
  const browserPath = findChromium();
  if (!browserPath) {
    console.log('SKIP: no chromium on PATH');
    process.exit(process.env.CI === 'true' ? 1 : 77);
  }
  return browserPath;
}

let failures = 0;

/// Counts a failed check and says what failed.
export function fail(what, detail = '') {
  failures += 1;
  console.log(`FAIL: ${what}${detail ? `\n${detail}` : ''}`);
}

export function check(condition, what, detail) {
  if (!condition) fail(what, detail);
}

/// Ends the test: `passed` said when every check held, status 1 otherwise.
export function finish(passed) {
  if (failures === 0) console.log(passed);
  process.exit(failures > 0 ? 1 : 0);
}

/// Waits until `predicate(arg)`, which may be async, holds in the page;
/// throws after `timeout` ms. (page.waitForFunction takes the promise of
/// an async predicate for a true answer, and does not wait at all.)
export async function waitUntil(page, predicate, arg, { timeout = 10000 } = {}) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(predicate, arg))) {
    if (Date.now() > end) throw new Error(`waitUntil: not within ${timeout} ms: ${predicate}`);
    await new Promise(resolve => setTimeout(resolve, 50));
  }
}
