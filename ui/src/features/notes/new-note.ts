// The note that the new-note button stores, and the sample text it starts with.
import type { Note } from "@/lib/records";
import { isoNow, longDateTime } from "@/lib/time";

const fence = "```";

/** Shows how cards are written; its two cards are those of the seeded sample note. */
export const newNoteSample = [
  "",
  "#Sample Markdown Note with Cards",
  "",
  "Card definition below",
  "",
  `${fence}toml`,
  "[[card]]",
  'title = "What is a flash card?"',
  'hint = "A card with two sides"',
  'description = "A flash card holds a question on its front and the answer on its back."',
  'example = "The front asks for the capital of France and the back says Paris."',
  "[[card]]",
  'title = "Why does spaced repetition work?"',
  'hint = "Think of the forgetting curve"',
  'description = "Reviewing a card just before it would be forgotten makes the memory last longer."',
  'example = "A card answered well comes back after days instead of minutes."',
  fence,
  "",
  "You can declare more card blocks",
  "",
].join("\n");

export function makeNewNote(): Note {
  return {
    id: 0,
    title: `New Note @ ${longDateTime(new Date())}`,
    text: newNoteSample,
    date: isoNow(),
    favorite: false,
    labels: "",
    language: "markdown",
    updated_at: isoNow(),
    created_at: isoNow(),
  };
}
