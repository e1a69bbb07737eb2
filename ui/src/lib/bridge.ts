// The one gate to the native side: every command call of the page goes through here.
// The host places `window.__ornifen__` in every page before the page's own scripts.

export type CommandArgs = Record<string, unknown>;

export interface OrnifenBridge {
  invoke(cmd: string, args: CommandArgs): Promise<unknown>;
}

declare global {
  interface Window {
    __ornifen__?: OrnifenBridge;
  }
}

/** Calls a native command; resolves with its JSON reply, rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: CommandArgs = {}): Promise<T> {
  const bridge = window.__ornifen__;
  if (!bridge) return Promise.reject(new Error("the native bridge is not available"));
  return bridge.invoke(cmd, args) as Promise<T>;
}
