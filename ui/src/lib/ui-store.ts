// The page's one global store: the selected note and the selected study session.
// It lives as long as the page and is never persisted.
import { create } from "zustand";
import type { Note, StudySession } from "./records";

export interface UiStore {
  editingNote: Note | null;
  setEditingNote: (note: Note | null) => void;
  editingSession: StudySession | null;
  setEditingSession: (session: StudySession | null) => void;
}

export const useUiStore = create<UiStore>()((set) => ({
  editingNote: null,
  setEditingNote: (note) => {
    console.log("set editing note", note);
    set({ editingNote: note });
  },
  editingSession: null,
  setEditingSession: (session) => {
    console.log("set editing session", session);
    set({ editingSession: session });
  },
}));
