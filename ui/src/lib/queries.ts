// The cached queries and the mutations of the page, built on the command wrappers.
import { type QueryClient, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import {
  deleteNote,
  deleteSession,
  insertNote,
  selectNotesReply,
  selectSessions,
  startStudySession,
  updateNote,
} from "./api";
import { earlyFailureTime, takeEarlyNotes } from "./early-notes";
import { NoteSaveQueue } from "./note-saves";
import type { ListReply } from "./bridge";
import { HeldList, keepUpWith, ListPartsUnfit, readNotesReply } from "./notes-list";
import { oneInFlight } from "./one-in-flight";
import { retryDelaySince } from "./query-client";
import type { Note } from "./records";

export const notesKey = ["notes"] as const;
export const sessionsKey = ["sessions"] as const;
export const studySessionKey = (id: number | null | undefined) => ["session", id] as const;

/** One queue for the whole page, so saves from any editor instance are ordered together. */
export const noteSaves = new NoteSaveQueue(updateNote);

/**
 * The notes list is large: one `note_select` in flight at a time per cache, whatever it starts.
 * The gate holds the call alone, not the parsing of its reply, so the next call may go out
 * while the page still reads the last list.
 */
interface NotesFetching {
  gate: ReturnType<typeof oneInFlight<ListReply>>;
  /** The list's call made as the page started, until the first run takes it over. */
  early: Promise<ListReply> | null;
  /** The list last read, which the next call names so that only its changes come. */
  held: HeldList;
  /** Counts the runs started; only the newest one's reply can still reach the cache. */
  runs: number;
  /** When the last failed call failed; the early call may have failed long before its run. */
  failedAt: number;
}

const notesFetching = new WeakMap<QueryClient, NotesFetching>();

function notesFetchingOf(client: QueryClient): NotesFetching {
  let fetching = notesFetching.get(client);
  if (!fetching) {
    const early = takeEarlyNotes();
    const held = new HeldList();
    // Every reply that lands is kept up with, even one whose runs all gave up waiting for it.
    const select = () =>
      selectNotesReply(held.number).then((reply) => {
        keepUpWith(reply, held);
        return reply;
      });
    fetching = { gate: oneInFlight(select, early ?? undefined), early, held, runs: 0, failedAt: 0 };
    notesFetching.set(client, fetching);
  }
  return fetching;
}

/** What a run abandoned by the cache ends with instead of a list nobody will read. */
class SupersededRun extends Error {}

export function useNotes() {
  const client = useQueryClient();
  const fetching = notesFetchingOf(client);
  return useQuery({
    queryKey: notesKey,
    queryFn: async (context) => {
      // The cache starts a run of this one query only once it has abandoned the run before,
      // whose reply it then ignores: such a reply is not parsed, and one abandoned while it is
      // read is read no further.
      const run = ++fetching.runs;
      const early = fetching.early;
      fetching.early = null;
      const reply = await (early ?? fetching.gate(context)).catch((error: unknown) => {
        fetching.failedAt = (early && earlyFailureTime(early)) ?? Date.now();
        throw error;
      });
      if (run !== fetching.runs) throw new SupersededRun("a newer run of the notes list has started");
      try {
        return await readNotesReply(reply, fetching.held, client.getQueryData<Note[]>(notesKey), context.signal);
      } catch (error) {
        // Parts that do not fit the held list: the list is asked for whole again.
        if (error instanceof ListPartsUnfit) fetching.held.hold(0, []);
        throw error;
      }
    },
    retryDelay: (failures) => retryDelaySince(fetching.failedAt, failures),
    // The reading keeps every unchanged note, and an unchanged list, as it was; comparing
    // the lists again, by position, would cost a pass over every note after each insert.
    structuralSharing: false,
  });
}

export function useSessions() {
  return useQuery({ queryKey: sessionsKey, queryFn: selectSessions });
}

export function useStudySession(id: number | null | undefined) {
  return useQuery({
    queryKey: studySessionKey(id),
    queryFn: () => startStudySession(id as number),
    enabled: id != null && id !== 0,
  });
}

interface MutationCallbacks<T> {
  /** Runs after every successful call, even when several were started one after another. */
  onSuccess?: (result: T) => void;
}

export function useInsertNote(callbacks: MutationCallbacks<Note> = {}) {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: insertNote,
    onSuccess: (note) => {
      void client.invalidateQueries({ queryKey: notesKey });
      callbacks.onSuccess?.(note);
    },
  });
  return { insert: mutation.mutate, data: mutation.data };
}

export function useUpdateNote() {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: (note: Note) => noteSaves.save(note),
    onSuccess: () => void client.invalidateQueries({ queryKey: notesKey }),
  });
  return { update: mutation.mutate, data: mutation.data };
}

export function useDeleteNote() {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: (id: number) => {
      noteSaves.discard(id);
      return deleteNote(id);
    },
    onSuccess: () => void client.invalidateQueries({ queryKey: notesKey }),
  });
  return { remove: mutation.mutate, data: mutation.data };
}

export function useDeleteSession() {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationFn: deleteSession,
    onSuccess: () => void client.invalidateQueries({ queryKey: sessionsKey }),
  });
  return { remove: mutation.mutate, data: mutation.data };
}
