import { useVirtualizer } from "@tanstack/react-virtual";
import { Heart } from "lucide-react";
import { memo, useRef } from "react";
import { ScrollArea } from "@/components/ui/scroll-area";
import { noteSaves } from "@/lib/queries";
import type { Note } from "@/lib/records";
import { relativeTime } from "@/lib/time";
import { useUiStore } from "@/lib/ui-store";
import { cn } from "@/lib/utils";

const previewLength = 300;
/** A guess at an entry's height before it is measured: one title line and two preview lines. */
const estimatedEntryHeight = 92;
const entryGap = 8;
/** Entries drawn beyond each edge of the area, so a short scroll shows no blank. */
const entriesBeyondView = 6;

function noteAge(date: string): string {
  try {
    return relativeTime(date);
  } catch {
    return ""; // not a date: no relative time
  }
}

interface NoteEntryProps {
  note: Note;
  selected: boolean;
  /** The minute the entry's relative time was read in; a new minute draws it again. */
  minute: number;
}

// An entry is drawn again only when its note, its selection or the minute changes: a list
// fetched again hands unchanged notes over as the same objects.
const NoteEntry = memo(function NoteEntry({ note, selected }: NoteEntryProps) {
  const setEditingNote = useUiStore((state) => state.setEditingNote);
  return (
    <button
      type="button"
      // The list's copy is older than the editor's until a refetch shows the latest change.
      onClick={() => setEditingNote(noteSaves.freshest(note))}
      className={cn(
        "flex w-full min-w-0 flex-col items-start gap-2 rounded-lg border p-3 text-left text-sm transition-all focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
        selected ? "bg-muted" : "hover:bg-accent",
      )}
    >
      <div className="flex w-full min-w-0 items-center gap-2">
        <span className="min-w-0 font-semibold [overflow-wrap:anywhere]">{note.title}</span>
        <Heart
          aria-hidden
          className={cn("h-4 w-4 shrink-0", note.favorite ? "fill-[rgb(220,38,38)] text-[rgb(220,38,38)]" : "text-foreground")}
        />
        <span className={cn("ml-auto shrink-0 text-xs", selected ? "text-foreground" : "text-muted-foreground")}>
          {noteAge(note.date)}
        </span>
      </div>
      <div className="line-clamp-2 w-full min-w-0 text-xs text-muted-foreground [overflow-wrap:anywhere]">
        {note.text.substring(0, previewLength)}
      </div>
    </button>
  );
});

/**
 * Every note as an entry, newest first, in a scroll area of its own. Only the entries in
 * view (and a few beyond) are in the page, so a list of thousands costs what a screenful does.
 */
export function NoteList({ items, className }: { items: Note[]; className?: string }) {
  const editingId = useUiStore((state) => state.editingNote?.id);
  const viewport = useRef<HTMLDivElement | null>(null);
  const list = useVirtualizer({
    count: items.length,
    getScrollElement: () => viewport.current,
    estimateSize: () => estimatedEntryHeight,
    getItemKey: (index) => items[index].id,
    gap: entryGap,
    paddingEnd: 16,
    overscan: entriesBeyondView,
  });
  const minute = Math.floor(Date.now() / 60_000);

  return (
    <ScrollArea className={className} viewportRef={viewport}>
      <div className="relative w-full" style={{ height: list.getTotalSize() }}>
        {list.getVirtualItems().map((row) => {
          const note = items[row.index];
          return (
            <div
              key={row.key}
              data-index={row.index}
              ref={list.measureElement}
              className="absolute left-0 top-0 w-full px-4"
              style={{ transform: `translateY(${row.start}px)` }}
            >
              <NoteEntry note={note} selected={editingId === note.id} minute={minute} />
            </div>
          );
        })}
      </div>
    </ScrollArea>
  );
}
