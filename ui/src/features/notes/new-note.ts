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
  'title = "What is spaced repetition?"',
  'hint = "Think of the gaps between reviews"',
  'description = "A way of learning in which each card is reviewed again after longer and longer gaps."',
  'example = "A card you know well comes back after days, one you missed comes back in the next run."',
  "[[card]]",
  'title = "How is a card written in a note?"',
  'hint = "A fenced toml block"',
  'description = "As a [[card]] table with a title, a hint, a description and an example inside a toml code block."',
  'example = "This very note holds two such cards in one block."',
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
