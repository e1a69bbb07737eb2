import type { ReactNode } from "react";
import type { Layout } from "react-resizable-panels";
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from "@/components/ui/resizable";

const leftPanel = "left";
const rightPanel = "right";

/** Writes the split's two sizes in percent; nothing reads the cookie back. */
export function writeLayoutCookie(layout: Layout): void {
  const sizes = [layout[leftPanel], layout[rightPanel]];
  document.cookie = `split-panels:layout=${JSON.stringify(sizes)}`;
}

interface PageSplitProps {
  left: ReactNode;
  right: ReactNode;
}

/** The two-panel split of both pages: left 40 % (at least 30 %), right 60 %. */
export function PageSplit({ left, right }: PageSplitProps) {
  return (
    <main className="h-screen w-full">
      <ResizablePanelGroup orientation="horizontal" className="h-screen w-full" onLayoutChange={writeLayoutCookie}>
        <ResizablePanel id={leftPanel} defaultSize="40%" minSize="30%" className="h-screen">
          {left}
        </ResizablePanel>
        <ResizableHandle withHandle />
        <ResizablePanel id={rightPanel} defaultSize="60%" minSize="0%">
          {right}
        </ResizablePanel>
      </ResizablePanelGroup>
    </main>
  );
}
