import type { StudySession } from "@/lib/records";
import { useUiStore } from "@/lib/ui-store";
import { cn } from "@/lib/utils";
import { latestRunText } from "./run-time";

function LatestRun({ latestRun, selected }: { latestRun: string | null; selected: boolean }) {
  console.log(latestRun);
  return (
    <div className={cn("ml-auto shrink-0 text-xs", selected ? "text-foreground" : "text-muted-foreground")}>
      {latestRunText(latestRun)}
    </div>
  );
}

/** One entry per study session, newest first; clicking an entry selects that session. */
export function SessionList({ items }: { items: StudySession[] }) {
  const editingSession = useUiStore((state) => state.editingSession);
  const setEditingSession = useUiStore((state) => state.setEditingSession);

  return (
    <div className="flex flex-col gap-2 p-4 pt-2">
      {items.map((session) => {
        const selected = editingSession != null && editingSession.id === session.id;
        return (
          <button
            key={session.id}
            type="button"
            onClick={() => setEditingSession(session)}
            className={cn(
              "flex min-w-0 flex-col items-start gap-2 rounded-lg border p-3 text-left text-sm transition-all focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
              selected ? "bg-muted" : "hover:bg-accent",
            )}
          >
            <div className="flex w-full items-center gap-2">
              <div className="min-w-0 font-semibold [overflow-wrap:anywhere]">{session.title}</div>
              <LatestRun latestRun={session.latest_run} selected={selected} />
            </div>
            <div className="text-xs font-medium">Sessions run: {session.session_count}</div>
            <div className="line-clamp-2 text-xs text-muted-foreground">Cards summary:</div>
          </button>
        );
      })}
    </div>
  );
}
