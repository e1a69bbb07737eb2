// With thousands of notes the list's call is the longest step of the page's start. When the
// page opens on the notes page, that call is made as the script starts, before the rest of
// the page is built; the first run of the notes query then takes it over instead of calling.
import { selectNotesText } from "./api";

/** The paths whose page shows the note list. */
const notesPaths = new Set(["/", "/notes"]);

let early: Promise<string> | null = null;

/** Makes the notes list's call now when the page at `path` shows it. */
export function startNotesEarly(path: string): void {
  if (early || !notesPaths.has(path)) return;
  early = selectNotesText();
  early.catch(() => {}); // the run that takes the call over reports its failure
}

/** The call made early, handed over once. */
export function takeEarlyNotes(): Promise<string> | null {
  const taken = early;
  early = null;
  return taken;
}
