import { Heart } from "lucide-react";
import type { Note } from "@/lib/records";
import { relativeTime } from "@/lib/time";
import { useUiStore } from "@/lib/ui-store";
import { cn } from "@/lib/utils";

const previewLength = 300;

function noteAge(date: string): string {
  try {
    return relativeTime(date);
  } catch {
    return ""; // not a date: no relative time
  }
}

export function NoteList({ items }: { items: Note[] }) {
  const editingNote = useUiStore((state) => state.editingNote);
  const setEditingNote = useUiStore((state) => state.setEditingNote);

  return (
    <div className="flex flex-col gap-2 p-4 pt-0">
      {items.map((note) => {
        const selected = editingNote?.id === note.id;
        return (
          <button
            key={note.id}
            type="button"
            onClick={() => setEditingNote(note)}
            className={cn(
              "flex flex-col items-start gap-2 rounded-lg border p-3 text-left text-sm transition-all",
              selected ? "bg-muted" : "hover:bg-accent",
            )}
          >
            <div className="flex w-full items-center gap-2">
              <span className="font-semibold">{note.title}</span>
              <Heart
                aria-hidden
                className={cn("h-4 w-4 shrink-0", note.favorite ? "fill-[rgb(220,38,38)] text-[rgb(220,38,38)]" : "text-foreground")}
              />
              <span className={cn("ml-auto shrink-0 text-xs", selected ? "text-foreground" : "text-muted-foreground")}>
                {noteAge(note.date)}
              </span>
            </div>
            <div className="line-clamp-2 w-full break-words text-xs text-muted-foreground">
              {note.text.substring(0, previewLength)}
            </div>
          </button>
        );
      })}
    </div>
  );
}
