// Thin wrappers around the nine commands: what the page sends and what it makes of each reply.
import { invoke, invokeList, type ListReply } from "./bridge";
import type { Note, StudySession } from "./records";

/** The notes list as the native side answers it: a text holding JSON. */
export function selectNotesText(): Promise<string> {
  return invoke<string>("note_select", {});
}

/** The notes list as the native side hands it over to a page holding list `held` (0: none). */
export function selectNotesReply(held: number): Promise<ListReply> {
  return invokeList("note_select", {}, held);
}

export function parseNotes(text: string): Note[] {
  return JSON.parse(text) as Note[];
}

export async function selectNotes(): Promise<Note[]> {
  return parseNotes(await selectNotesText());
}

export async function selectSessions(): Promise<StudySession[]> {
  const text = await invoke<string>("session_select", {});
  return JSON.parse(text) as StudySession[];
}

export async function insertNote(note: Note): Promise<Note> {
  const id = await invoke<string>("note_insert", { note });
  return { ...note, id: parseInt(id, 10) };
}

export async function updateNote(note: Note): Promise<Note> {
  await invoke("note_update", { note });
  return note;
}

export async function deleteNote(id: number): Promise<void> {
  await invoke("note_delete", { id });
}

export async function deleteSession(id: number): Promise<void> {
  await invoke("session_delete", { id });
}

export async function startStudySession(id: number): Promise<StudySession> {
  return invoke<StudySession>("start_study_session", { id });
}

/** Creates a session from a note's cards; the caller handles a rejection. */
export async function createStudySession(id: number): Promise<boolean> {
  const reply = await invoke<unknown>("create_study_session", { id });
  return (typeof reply === "string" ? JSON.parse(reply) : reply) as boolean;
}

/** Stores a finished run; a rejection is logged, never thrown. */
export async function finishStudySession(session: StudySession): Promise<void> {
  try {
    await invoke("finish_study_session", { session });
  } catch (error) {
    console.error("Error ending study session:", error);
  }
}
