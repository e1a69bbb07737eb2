// Records for the page's unit tests: a note as the native side sends one, blank but for the
// fields a test gives.
import type { Note } from "@/lib/records";

export const blankNote = (fields: Partial<Note> = {}): Note => ({
  id: 0,
  title: "",
  text: "",
  date: "",
  favorite: false,
  labels: "",
  language: "markdown",
  updated_at: "",
  created_at: "",
  ...fields,
});
