// @vitest-environment jsdom
import { QueryObserver, onlineManager, type QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "./query-client";

let client: QueryClient;

beforeEach(() => {
  vi.useFakeTimers();
  client = createQueryClient();
  client.mount();
});

afterEach(() => {
  client.unmount();
  client.clear();
  onlineManager.setOnline(true);
  vi.useRealTimers();
});

/** A query function that fails the given number of times, then answers. */
function flaky(failures: number) {
  const attempts: number[] = [];
  const start = Date.now();
  const fn = vi.fn(async () => {
    attempts.push(Date.now() - start);
    if (attempts.length <= failures) throw "Failed to fetch notes: pool timed out while waiting for an open connection";
    return ["the list"];
  });
  return { fn, attempts };
}

function observe(queryFn: () => Promise<unknown>) {
  const observer = new QueryObserver(client, { queryKey: ["notes"], queryFn });
  const seen: string[] = [];
  const unsubscribe = observer.subscribe((result) => seen.push(result.status));
  return { observer, seen, unsubscribe };
}

function setDocumentShown(shown: boolean) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (shown ? "visible" : "hidden") });
  window.dispatchEvent(new Event("visibilitychange"));
}

describe("query cache policy", () => {
  it("retries a failing query after 1 s, 2 s and 4 s and shows no error when the fourth try answers", async () => {
    const { fn, attempts } = flaky(3);
    const { observer } = observe(fn);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(attempts).toEqual([0, 1000, 3000, 7000]);
    expect(observer.getCurrentResult().status).toBe("success");
    expect(observer.getCurrentResult().data).toEqual(["the list"]);
  });

  it("shows the error state with the command's text only after the fourth failure, about 7 s on", async () => {
    const { fn } = flaky(99);
    const { observer } = observe(fn);
    await vi.advanceTimersByTimeAsync(6_999);
    expect(observer.getCurrentResult().status).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(observer.getCurrentResult().status).toBe("error");
    expect(observer.getCurrentResult().error).toBe(
      "Failed to fetch notes: pool timed out while waiting for an open connection",
    );
    expect(fn).toHaveBeenCalledTimes(4);
  });

  it("runs again when the document is shown after being hidden, and when a new user mounts", async () => {
    const { fn } = flaky(0);
    const first = observe(fn);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);

    setDocumentShown(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    setDocumentShown(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(2);

    first.unsubscribe();
    observe(fn);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(3);
  });

  it("runs again when the machine reports its network back after an offline spell", async () => {
    const { fn } = flaky(0);
    observe(fn);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("offline"));
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(2);
  });

  it("makes its calls while the machine reports no network", async () => {
    onlineManager.setOnline(false);
    const { fn } = flaky(0);
    const { observer } = observe(fn);
    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult().status).toBe("success");
  });

  it("refetches a list in use when it is marked out of date, and drops an unused one after 5 minutes", async () => {
    const { fn } = flaky(0);
    const { unsubscribe } = observe(fn);
    await vi.advanceTimersByTimeAsync(0);
    await client.invalidateQueries({ queryKey: ["notes"] });
    expect(fn).toHaveBeenCalledTimes(2);

    unsubscribe();
    await vi.advanceTimersByTimeAsync(5 * 60_000 - 1);
    expect(client.getQueryData(["notes"])).toEqual(["the list"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryData(["notes"])).toBeUndefined();
  });

  it("never retries a mutation", async () => {
    const fn = vi.fn(async () => {
      throw "Failed to save note: error";
    });
    await expect(client.getMutationCache().build(client, { mutationFn: fn }).execute(undefined)).rejects.toBe(
      "Failed to save note: error",
    );
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fn).toHaveBeenCalledTimes(1);
  });
});
