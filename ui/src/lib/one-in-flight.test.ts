import { describe, expect, it } from "vitest";
import { oneInFlight } from "./one-in-flight";

/** A call whose flights the test lands one by one. */
function heldCall() {
  const flights: { resolve: (value: number) => void; reject: (error: unknown) => void }[] = [];
  const call = () => new Promise<number>((resolve, reject) => flights.push({ resolve, reject }));
  return { call, flights };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("one call in flight", () => {
  it("lets runs that start meanwhile share the one call made after the flight lands", async () => {
    const { call, flights } = heldCall();
    const run = oneInFlight(call);
    const first = run();
    const second = run();
    const third = run();
    expect(flights).toHaveLength(1);

    flights[0].resolve(1);
    await expect(first).resolves.toBe(1);
    await settle();
    expect(flights).toHaveLength(2);
    flights[1].resolve(2);
    await expect(Promise.all([second, third])).resolves.toEqual([2, 2]);
    await settle();
    expect(flights).toHaveLength(2);

    // Idle again: the next run calls at once.
    const fourth = run();
    expect(flights).toHaveLength(3);
    flights[2].reject("boom");
    await expect(fourth).rejects.toBe("boom");
  });

  it("makes no call for waiting runs that were all given up, and passes a failure on", async () => {
    const { call, flights } = heldCall();
    const run = oneInFlight(call);
    void run();
    const abandoned = new AbortController();
    const given = run({ signal: abandoned.signal });
    abandoned.abort("abandoned");
    await expect(given).rejects.toBe("abandoned");
    flights[0].resolve(1);
    await settle();
    expect(flights).toHaveLength(1);

    void run();
    const waiting = run();
    flights[1].reject("first failed");
    await settle();
    expect(flights).toHaveLength(3);
    flights[2].reject("Failed to fetch notes: boom");
    await expect(waiting).rejects.toBe("Failed to fetch notes: boom");
  });

  it("counts a call made before it as in flight: a run meanwhile waits and makes the next call", async () => {
    const { call, flights } = heldCall();
    let landEarly!: (value: number) => void;
    const early = new Promise<number>((resolve) => (landEarly = resolve));
    const run = oneInFlight(call, early);
    const meanwhile = run();
    expect(flights).toHaveLength(0);
    landEarly(0);
    await settle();
    expect(flights).toHaveLength(1);
    flights[0].resolve(1);
    await expect(meanwhile).resolves.toBe(1);
  });
});
