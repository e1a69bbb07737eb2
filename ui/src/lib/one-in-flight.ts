// Keeps one call of a command in flight at a time. The query cache may abandon a run that is
// still in flight and start another (after a mutation's success); the native side would still
// answer every abandoned call, and with a long list those answers pile up. Here a run that
// starts while a call is in flight waits for it to land and then shares the one call made
// next, so a newer run takes the place of a waiting one and never adds a call of its own.

interface Waiting<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
  /** Runs still waiting for this call; a call that nobody waits for any more is not made. */
  runs: number;
}

/** Where the run's caller says it gave up; read only when the run has to wait. */
export interface RunContext {
  readonly signal?: AbortSignal;
}

/** `inFlight`, when given, is a call of the same command already made, counted as in flight. */
export function oneInFlight<T>(call: () => Promise<T>, inFlight?: Promise<T>): (context?: RunContext) => Promise<T> {
  let flying = false;
  let waiting: Waiting<T> | null = null;

  const fly = (): Promise<T> => {
    flying = true;
    const flight = call();
    flight.then(land, land);
    return flight;
  };

  function land(): void {
    flying = false;
    const next = waiting;
    waiting = null;
    if (next && next.runs > 0) fly().then(next.resolve, next.reject);
  }

  if (inFlight) {
    flying = true;
    inFlight.then(land, land);
  }

  return (context) => {
    if (!flying) return fly();
    if (!waiting) {
      let resolve!: (value: T) => void;
      let reject!: (error: unknown) => void;
      const promise = new Promise<T>((yes, no) => {
        resolve = yes;
        reject = no;
      });
      waiting = { promise, resolve, reject, runs: 0 };
    }
    const next = waiting;
    next.runs += 1;
    const signal = context?.signal;
    return new Promise<T>((resolve, reject) => {
      const leave = () => {
        next.runs -= 1;
        reject(signal?.reason);
      };
      signal?.addEventListener("abort", leave, { once: true });
      next.promise.then(
        (value) => {
          signal?.removeEventListener("abort", leave);
          resolve(value);
        },
        (error) => {
          signal?.removeEventListener("abort", leave);
          reject(error);
        },
      );
    });
  };
}
