import { AppMenubar } from "@/app/AppMenubar";
import { NavTabs } from "@/app/NavTabs";
import { PageSplit } from "@/app/PageSplit";

// Stand-in until the sessions page lands.
export function SessionsPage() {
  return (
    <PageSplit
      left={
        <div className="flex h-full flex-col">
          <AppMenubar />
          <div className="flex-1" />
          <NavTabs />
        </div>
      }
      right={<div className="flex h-full items-center justify-center text-xl">No session selected</div>}
    />
  );
}
