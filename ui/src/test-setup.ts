// Shared by every page test: on a busy machine a view may take seconds to settle, so the
// queries that wait for one wait up to 10 s before they count as failed.
import { configure } from "@testing-library/dom";
import { afterEach } from "vitest";

configure({ asyncUtilTimeout: 10_000 });

// No test's stand-in for the native side (test-bridge.ts) outlives it.
afterEach(() => {
  if (typeof window !== "undefined") delete window.__ornifen__;
});
