// Reads the notes list's JSON text into notes without holding the page's thread: a list
// fetched again is read record by record in slices of a few milliseconds, and input waiting
// meanwhile runs between them. A note whose JSON text is the same as in the list before is not parsed again:
// the list keeps it as the same object, so nothing that draws it draws again. Only the records
// that changed are parsed, and a list that did not change at all is the list before itself.
import type { ListReply } from "./bridge";
import type { Note } from "./records";

/** Where a list's notes lie in the text it was read from, found by id. */
interface ListSource {
  text: string;
  indexOf: Map<number, number>;
  starts: Int32Array;
  ends: Int32Array;
}

const sources = new WeakMap<Note[], ListSource>();

/** Thrown when the run that the list was read for has been given up. */
export class ListReadAbandoned extends Error {}

/** How long one slice of reading may hold the page's thread. */
const sliceMs = 8;
/** Changed records next to each other are parsed together, up to about this many characters. */
const batchChars = 1 << 16;

const recordStart = '{"id":';
// Inside a JSON string every quote is escaped, so this can only stand between two records of
// an array of flat objects whose first key is "id", as the native side writes the list.
const recordBoundary = '},{"id":';

const yieldChannel = typeof MessageChannel === "function" ? new MessageChannel() : null;
const resumes: (() => void)[] = [];
if (yieldChannel) yieldChannel.port1.onmessage = () => resumes.shift()?.();

/** Lets the tasks already queued, input among them, run before going on. */
function nextTask(): Promise<void> {
  return new Promise((resume) => {
    if (!yieldChannel) {
      setTimeout(resume, 0);
      return;
    }
    resumes.push(resume);
    yieldChannel.port2.postMessage(0);
  });
}

/** The record's id, read from the text after `{"id":` at `at`; null when it is not there. */
function idAt(text: string, at: number): number | null {
  if (!text.startsWith(recordStart, at)) return null;
  let i = at + recordStart.length;
  const negative = text.charCodeAt(i) === 45; // "-"
  if (negative) i++;
  const first = i;
  let value = 0;
  for (let code = text.charCodeAt(i); code >= 48 && code <= 57; code = text.charCodeAt(++i)) {
    value = value * 10 + (code - 48);
  }
  if (i === first || text.charCodeAt(i) !== 44) return null; // ","
  return negative ? -value : value;
}

/** A flat record with the id read from its text: nothing nested, so every boundary was one. */
function isNote(value: unknown, id: number): value is Note {
  if (typeof value !== "object" || value === null || Array.isArray(value) || (value as Note).id !== id) return false;
  for (const field of Object.values(value)) if (typeof field === "object" && field !== null) return false;
  return true;
}

function sameNote(a: Note, b: Note): boolean {
  for (const key of Object.keys(b) as (keyof Note)[]) if (a[key] !== b[key]) return false;
  return Object.keys(a).length === Object.keys(b).length;
}

/** The whole text parsed at once, with the notes equal to those of the list before kept. */
function readWhole(text: string, previous: Note[] | undefined): Note[] {
  const notes = JSON.parse(text) as Note[];
  if (!Array.isArray(notes) || !previous) return notes;
  const before = new Map(previous.map((note) => [note?.id, note]));
  let unchanged = notes.length === previous.length;
  const shared = notes.map((note, index) => {
    const old = note && typeof note === "object" ? before.get(note.id) : undefined;
    const kept = old && typeof old === "object" && sameNote(old, note) ? old : note;
    if (kept !== previous[index]) unchanged = false;
    return kept;
  });
  return unchanged ? previous : shared;
}

class NotRecords extends Error {}

/**
 * The notes of `text`, the JSON text of the list, with every note unchanged since `previous`
 * kept as the object it was. Rejects with ListReadAbandoned, between slices, once `signal`
 * is aborted; with the parse error when the text is not JSON.
 */
export async function readNotesList(text: string, previous?: Note[], signal?: AbortSignal): Promise<Note[]> {
  const last = text.length - 1;
  // The first list is read in one go: nothing is on screen yet that could wait for it, and
  // nothing could be kept from before. Read record by record, the next list keeps what it can.
  if (!previous || !text.startsWith("[" + recordStart) || !text.endsWith("}]")) return readWhole(text, previous);
  const old = previous ? sources.get(previous) : undefined;
  const notes: Note[] = [];
  const indexOf = new Map<number, number>();
  const starts: number[] = [];
  const ends: number[] = [];
  let unchanged = previous.length > 0;

  // Without the text of the list before (it was read in one go), a parsed note equal to the
  // one before is kept all the same.
  let previousById: Map<number, Note> | null = null;
  const keptOrParsed = (note: Note, index: number): Note => {
    if (old) return note;
    previousById ??= new Map(previous.map((before) => [before.id, before]));
    const before = previousById.get(note.id);
    const kept = before && sameNote(before, note) ? before : note;
    if (previous[index] !== kept) unchanged = false;
    return kept;
  };

  // Records not found unchanged, waiting to be parsed together.
  let batchFrom = -1;
  const batchIds: number[] = [];
  const parseBatch = () => {
    if (batchIds.length === 0) return;
    const batchTo = ends[ends.length - 1];
    let parsed: unknown[];
    try {
      parsed = JSON.parse("[" + text.slice(batchFrom, batchTo) + "]") as unknown[];
    } catch {
      throw new NotRecords(); // the whole text decides whether it is JSON at all
    }
    if (parsed.length !== batchIds.length) throw new NotRecords();
    const at = notes.length - batchIds.length;
    for (let i = 0; i < parsed.length; i++) {
      const note = parsed[i];
      if (!isNote(note, batchIds[i])) throw new NotRecords();
      notes[at + i] = keptOrParsed(note, at + i);
    }
    batchIds.length = 0;
    batchFrom = -1;
  };

  try {
    let since = performance.now();
    let at = 1;
    while (at < last) {
      if (performance.now() - since >= sliceMs) {
        parseBatch();
        await nextTask();
        if (signal?.aborted) throw new ListReadAbandoned("the list's run was given up");
        since = performance.now();
      }
      const id = idAt(text, at);
      if (id === null || indexOf.has(id)) throw new NotRecords();
      const index = notes.length;
      indexOf.set(id, index);
      starts.push(at);

      const oldIndex = old?.indexOf.get(id);
      let end = -1;
      if (oldIndex !== undefined) {
        const oldStart = old!.starts[oldIndex];
        const oldEnd = old!.ends[oldIndex];
        const candidate = at + (oldEnd - oldStart);
        const after = text.charCodeAt(candidate);
        if ((after === 44 || candidate === last) && text.startsWith(old!.text.slice(oldStart, oldEnd), at)) {
          end = candidate;
          parseBatch();
          notes.push(previous[oldIndex]);
          if (oldIndex !== index) unchanged = false;
        }
      }
      if (end < 0) {
        const boundary = text.indexOf(recordBoundary, at);
        end = boundary < 0 ? last : boundary + 1;
        if (batchFrom < 0) batchFrom = at;
        batchIds.push(id);
        notes.push(undefined as unknown as Note); // filled in when its batch is parsed
        if (old) unchanged = false;
      }
      ends.push(end);
      if (batchIds.length > 0 && end - batchFrom >= batchChars) parseBatch();
      at = end + 1;
    }
    parseBatch();
    if (at !== last + 1) throw new NotRecords();
  } catch (error) {
    if (error instanceof NotRecords) return readWhole(text, previous);
    throw error;
  }

  const source: ListSource = { text, indexOf, starts: Int32Array.from(starts), ends: Int32Array.from(ends) };
  if (unchanged && notes.length === previous.length) {
    // The same list: the text read now takes the place of the one before, which can go.
    sources.set(previous, source);
    return previous;
  }
  sources.set(notes, source);
  return notes;
}

/**
 * The lists the page holds as the native side numbered them: a reply may then name runs of
 * their notes by position instead of sending them again. The next call names the newest; a
 * few before it are kept too, since the call after a reply may go out before that reply is
 * read, naming the list before it. Number 0 holds nothing.
 */
export class HeldList {
  static readonly kept = 3;
  number = 0;
  private readonly lists = new Map<number, Note[]>();

  get notes(): Note[] {
    return this.lists.get(this.number) ?? [];
  }

  notesOf(number: number | undefined): Note[] | undefined {
    return number ? this.lists.get(number) : undefined;
  }

  hold(number: number | undefined, notes: Note[]): void {
    if (!number) {
      this.number = 0;
      this.lists.clear();
      return;
    }
    this.number = number;
    this.lists.set(number, notes);
    for (const older of this.lists.keys()) if (this.lists.size > HeldList.kept) this.lists.delete(older);
  }
}

/** Whether `notes` are `count` flat records, each read alone as it was in the whole list. */
async function areRecords(notes: Note[], count: number | undefined): Promise<boolean> {
  if (!Array.isArray(notes) || notes.length !== count) return false;
  let since = performance.now();
  for (let i = 0; i < notes.length; i++) {
    if ((i & 1023) === 0 && performance.now() - since >= sliceMs) {
      await nextTask();
      since = performance.now();
    }
    const note = notes[i];
    if (typeof note !== "object" || note === null || typeof note.id !== "number" || !isNote(note, note.id)) return false;
  }
  return true;
}

/** Thrown when a list's parts do not fit the list held: the call is to be made again. */
export class ListPartsUnfit extends Error {}

/** The lists put together from their parts as soon as they came, by the reply they came in. */
const putTogether = new WeakMap<ListReply, Note[]>();

/** The new list from its parts against the held list; `previous` itself when nothing changed. */
function fromParts(reply: ListReply, held: HeldList, previous: Note[] | undefined): Note[] {
  const notes = putTogether.get(reply) ?? notesFromParts(reply, held);
  if (previous && previous.length === notes.length && notes.every((note, i) => note === previous[i])) return previous;
  return notes;
}

function notesFromParts(reply: ListReply, held: HeldList): Note[] {
  const parts = reply.body;
  const base = held.notesOf(reply.listOf);
  if (!base || !Array.isArray(parts)) throw new ListPartsUnfit("the list's parts name a list not held");
  const notes: Note[] = [];
  for (const part of parts as unknown[]) {
    if (Array.isArray(part)) {
      const [from, count] = part as number[];
      if (!Number.isSafeInteger(from) || !Number.isSafeInteger(count) || from < 0 || count < 0 || from + count > base.length) {
        throw new ListPartsUnfit("the list's parts name notes it does not hold");
      }
      for (let i = from; i < from + count; i++) notes.push(base[i]);
    } else {
      const note = part as Note;
      if (typeof note !== "object" || note === null || !isNote(note, note.id)) throw new ListPartsUnfit("a part is not a note");
      notes.push(note);
    }
  }
  if (notes.length !== reply.records) throw new ListPartsUnfit("the list's parts do not add up");
  held.hold(reply.list, notes);
  putTogether.set(reply, notes);
  return notes;
}

/**
 * The notes of a reply asked for as a list, with `held` keeping the list read for the next
 * call to name. A whole list is read as readNotesList reads it; a list's parts are put
 * together from the held list's notes, which stay the same objects, and the changed ones.
 */
export async function readNotesReply(
  reply: ListReply,
  held: HeldList,
  previous?: Note[],
  signal?: AbortSignal,
): Promise<Note[]> {
  if (reply.listOf !== undefined) return fromParts(reply, held, previous);
  const notes = await readNotesList(reply.body as string, previous, signal);
  // The list is shown first; whether it can be held is checked after, between other tasks,
  // and it is held unless a newer list is by then. Until then the lists held before stay.
  const list = reply.list;
  if (list !== undefined) {
    void areRecords(notes, reply.records).then((fits) => {
      if (fits && list > held.number) held.hold(list, notes);
    });
  }
  return notes;
}

/**
 * Puts a list's parts together as soon as they come, whether or not a run of the query still
 * waits for them: the call made next names this list. A whole list is left to its run.
 */
export function keepUpWith(reply: ListReply, held: HeldList): void {
  if (reply.listOf === undefined) return;
  try {
    fromParts(reply, held, undefined);
  } catch {
    // Parts that do not fit are left to the run that reads them: the lists held stay as they were.
  }
}
