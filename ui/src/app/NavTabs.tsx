import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { Tabs, TabsList, TabsTrigger } from "@/components/ui/tabs";

const tabs = [
  { value: "/notes", label: "Notes" },
  { value: "/sessions", label: "Study Sessions" },
] as const;

/**
 * The tab chosen with the focus on the tabs, until the page it shows draws its own tabs: the
 * old page goes with the focused tab, so the new page's tab takes the focus over.
 */
let focusArriving: string | null = null;

/** The two page tabs at the bottom of the left panel; any path but "/sessions" shows Notes. */
export function NavTabs() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const active = tabs.some((tab) => tab.value === pathname) ? pathname : "/notes";
  const list = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    if (focusArriving !== active) return;
    focusArriving = null;
    const focused = document.activeElement;
    if (focused && focused !== document.body && focused.isConnected) return; // the user has moved on
    list.current?.querySelector<HTMLElement>("[role='tab'][data-state='active']")?.focus();
  }, [active]);

  const change = (value: string) => {
    if (value === active) return;
    console.log("change menu", value);
    focusArriving = list.current?.contains(document.activeElement) ? value : null;
    navigate(value);
  };

  return (
    <nav aria-label="Pages" className="w-full">
      <Tabs value={active} onValueChange={change} activationMode="manual" className="w-full">
        <TabsList ref={list} className="grid w-full grid-cols-2">
          {tabs.map((tab) => (
            // The routes draw the page itself, so a tab names no panel of its own.
            <TabsTrigger key={tab.value} value={tab.value} aria-controls={undefined}>
              {tab.label}
            </TabsTrigger>
          ))}
        </TabsList>
      </Tabs>
    </nav>
  );
}
