// Orders the saves of each note. Command calls are not serialised by the native side, so
// two saves sent together may be stored in either order. Here each note has at most one
// save in flight; changes made meanwhile wait, and only the newest of them is sent once
// the flight lands. Every change is made on the whole note, so the newest pending note
// already carries the earlier ones, and the stored note always ends with the last change.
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

export class NoteSaveQueue {
  private readonly queues = new Map<number, NoteQueue>();

  constructor(private readonly send: Send) {}

  /** Saves the note; resolves with it once a save holding this change has been stored. */
  save(note: Note): Promise<Note> {
    let queue = this.queues.get(note.id);
    if (!queue) {
      queue = { inFlight: false, pending: null, waiters: [] };
      this.queues.set(note.id, queue);
    }
    const done = new Promise<Note>((resolve, reject) => queue.waiters.push({ resolve, reject }));
    queue.pending = note;
    if (!queue.inFlight) this.flush(note.id, queue);
    return done;
  }

  /** Drops the changes of a note that wait for their turn (the note is being deleted). */
  discard(id: number): void {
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
      (error) => waiters.forEach((waiter) => waiter.reject(error)),
    ).finally(() => {
      queue.inFlight = false;
      this.flush(id, queue);
    });
  }
}
