// With thousands of notes the list's call is the longest step of the page's start. When the
// page opens on the notes page, that call is made as the script starts, before the rest of
// the page is built; the first run of the notes query then takes it over instead of calling.
import { selectNotesReply } from "./api";
import type { ListReply } from "./bridge";

/** The paths whose page shows the note list. */
const notesPaths = new Set(["/", "/notes"]);

let early: Promise<ListReply> | null = null;
/** When the early call failed: the query's retries wait from then, not from the take-over. */
const failures = new WeakMap<Promise<ListReply>, number>();

/** Makes the notes list's call now when the page at `path` shows it. */
export function startNotesEarly(path: string): void {
  if (early || !notesPaths.has(path)) return;
  const call = selectNotesReply(0);
  early = call;
  // The run that takes the call over reports its failure.
  call.catch(() => failures.set(call, Date.now()));
}

/** The moment the early call `call` failed, or none while it has not. */
export function earlyFailureTime(call: Promise<ListReply>): number | undefined {
  return failures.get(call);
}

/** The call made early, handed over once. */
export function takeEarlyNotes(): Promise<ListReply> | null {
  const taken = early;
  early = null;
  return taken;
}
