// The native side as the page's unit tests see it: a stand-in for `window.__ornifen__` that
// records every command call. Given an answer, it answers each call with it (a thrown error or
// a rejected promise rejects the call); without one, every call waits until the test settles
// it through the call's own `resolve` or `reject`. The set-up removes it after every test.
import { vi } from "vitest";
import type { CommandArgs } from "@/lib/bridge";

export interface BridgeCall {
  cmd: string;
  args: CommandArgs;
  resolve: (reply: unknown) => void;
  reject: (error: unknown) => void;
}

type Answer = (cmd: string, args: CommandArgs) => unknown;

export function fakeBridge(answer?: Answer) {
  const calls: BridgeCall[] = [];
  const invoke = vi.fn(
    (cmd: string, args: CommandArgs) =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ cmd, args, resolve, reject });
        if (!answer) return;
        try {
          Promise.resolve(answer(cmd, args)).then(resolve, reject);
        } catch (error) {
          reject(error);
        }
      }),
  );
  window.__ornifen__ = { invoke };
  return {
    invoke,
    calls,
    /** The calls of one command, in the order they were made. */
    of: (cmd: string) => calls.filter((call) => call.cmd === cmd),
  };
}
