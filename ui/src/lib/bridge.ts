// The one gate to the native side: every command call of the page goes through here.
// The host places `window.__ornifen__` in every page before the page's own scripts.

export type CommandArgs = Record<string, unknown>;

/**
 * A reply asked for as a list: `body` as `invoke` gives it, unless `listOf` names the list
 * the page holds, when `body` is the new list's parts against it: `[from, count]` for a run
 * of that list's records, and each other record itself. `list` numbers the new list, of
 * `records` records, for the next call to name.
 */
export interface ListReply {
  body: unknown;
  list?: number;
  records?: number;
  listOf?: number;
}

export interface OrnifenBridge {
  invoke(cmd: string, args: CommandArgs): Promise<unknown>;
  /** The program's own host; a host without it is asked with `invoke`. */
  invokeList?(cmd: string, args: CommandArgs, held: number): Promise<ListReply>;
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

/** Calls a command whose reply is a list, naming the list the page holds (0 for none). */
export function invokeList(cmd: string, args: CommandArgs, held: number): Promise<ListReply> {
  const bridge = window.__ornifen__;
  if (bridge?.invokeList) return bridge.invokeList(cmd, args, held);
  return invoke(cmd, args).then((body) => ({ body }));
}
