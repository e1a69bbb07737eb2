// Orders the saves of each note. Command calls are not serialised by the native side, so
// two saves sent together may be stored in either order. Here each note has at most one
// save in flight; changes made meanwhile wait, and only the newest of them is sent once
// the flight lands. Every change is made on the whole note, so the newest pending note
// already carries the earlier ones, and the stored note always ends with the last change.
//
// It also remembers each note's newest change until a list shows it: the list is fetched
// again only after a save lands, so until then its copy of the note is older than the edit.
import type { Note } from "./records";

type Send = (note: Note) => Promise<unknown>;

interface Waiter {
  resolve: (note: Note) => void;
  reject: (error: unknown) => void;
}

interface NoteQueue {
  inFlight: boolean;
  pending: Note | null;
  waiters: Waiter[];
}

/** Whether two copies of a note hold the same fields. */
function sameNote(a: Note, b: Note): boolean {
  return (Object.keys(a) as (keyof Note)[]).every((field) => a[field] === b[field]);
}

export class NoteSaveQueue {
  private readonly queues = new Map<number, NoteQueue>();
  /** Each note's newest change that no list has shown yet, and whose save has not failed. */
  private readonly newest = new Map<number, Note>();

  constructor(private readonly send: Send) {}

  /** Saves the note; resolves with it once a save holding this change has been stored. */
  save(note: Note): Promise<Note> {
    let queue = this.queues.get(note.id);
    if (!queue) {
      queue = { inFlight: false, pending: null, waiters: [] };
      this.queues.set(note.id, queue);
    }
    const done = new Promise<Note>((resolve, reject) => queue.waiters.push({ resolve, reject }));
    this.newest.set(note.id, note);
    queue.pending = note;
    if (!queue.inFlight) this.flush(note.id, queue);
    return done;
  }

  /**
   * The copy of a note to open when a list holding `listed` is chosen: the newest change while
   * the list does not show it yet (its save waits, is in flight, or landed before the list's
   * refetch answered), otherwise the list's own copy. After a failed save the list's copy is
   * what is stored, so it is the one to open.
   */
  freshest(listed: Note): Note {
    const edited = this.newest.get(listed.id);
    if (!edited) return listed;
    if (!sameNote(edited, listed)) return edited;
    this.newest.delete(listed.id);
    return listed;
  }

  /** Drops the changes of a note that wait for their turn (the note is being deleted). */
  discard(id: number): void {
    this.newest.delete(id);
    const queue = this.queues.get(id);
    if (!queue || !queue.pending) return;
    const error = new Error("the note was deleted");
    queue.pending = null;
    for (const waiter of queue.waiters.splice(0)) waiter.reject(error);
    if (!queue.inFlight) this.queues.delete(id);
  }

  private flush(id: number, queue: NoteQueue): void {
    const note = queue.pending;
    if (!note) {
      this.queues.delete(id);
      return;
    }
    queue.pending = null;
    queue.inFlight = true;
    const waiters = queue.waiters.splice(0);
    this.send(note).then(
      () => waiters.forEach((waiter) => waiter.resolve(note)),
      (error) => {
        if (this.newest.get(id) === note) this.newest.delete(id);
        waiters.forEach((waiter) => waiter.reject(error));
      },
    ).finally(() => {
      queue.inFlight = false;
      this.flush(id, queue);
    });
  }
}
