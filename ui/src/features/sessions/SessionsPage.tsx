import { AppMenubar } from "@/app/AppMenubar";
import { NavTabs } from "@/app/NavTabs";
import { PageSplit } from "@/app/PageSplit";
import { ScrollArea } from "@/components/ui/scroll-area";
import { useSessions } from "@/lib/queries";
import { useUiStore } from "@/lib/ui-store";
import { SessionDetail } from "./SessionDetail";
import { SessionList } from "./SessionList";

function PanelText({ children }: { children: string }) {
  return <div className="p-4">{children}</div>;
}

/** The study sessions: the list on the left, the selected session's detail on the right. */
export function SessionsPage() {
  const { data: sessions, isPending, isError } = useSessions();
  const editingSession = useUiStore((state) => state.editingSession);

  const left = (
    <div className="flex h-full flex-col">
      <AppMenubar />
      <ScrollArea className="min-h-0 flex-1">
        {sessions ? <SessionList items={sessions} /> : <PanelText>No Study Sessions</PanelText>}
      </ScrollArea>
      <NavTabs />
    </div>
  );

  let right;
  if (isError) right = <PanelText>Error loading note.</PanelText>;
  else if (isPending) right = <PanelText>Loading...</PanelText>;
  else right = <SessionDetail editingSession={editingSession} />;

  return <PageSplit left={left} right={right} />;
}
